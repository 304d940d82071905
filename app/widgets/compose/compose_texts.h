#pragma once
// The texts of the composer's helpers: reply modes, reply suggestions, the translation panel and
// the translate-before-send strip.
#include "app_export.h"

#include <QtCore/QString>

namespace quilta::ComposeTexts {

// Reply modes.
QUILTA_APP_EXPORT QString replyModeTip(const QString& label);  // "Reply mode: " + label
QUILTA_APP_EXPORT QString replyModeTitle();
QUILTA_APP_EXPORT QString followDefault();
QUILTA_APP_EXPORT QString settingsWith(const QString& label);  // "Settings: " + label
QUILTA_APP_EXPORT QString inHouseAi();
QUILTA_APP_EXPORT QString setBy(const QString& name);
QUILTA_APP_EXPORT QString setAtJoiner();  // " · ", "・" in Japanese
QUILTA_APP_EXPORT QString agentBanner();
QUILTA_APP_EXPORT QString takeOver();
QUILTA_APP_EXPORT QString ok();

// Reply suggestions.
QUILTA_APP_EXPORT QString suggestionsThinking();
QUILTA_APP_EXPORT QString suggestionsNone();
QUILTA_APP_EXPORT QString suggestionsUnavailable();
QUILTA_APP_EXPORT QString otherSuggestions();

// Translation panel and strip.
QUILTA_APP_EXPORT QString translationTitle();
QUILTA_APP_EXPORT QString automaticTranslation();
QUILTA_APP_EXPORT QString followDefaultOnOff(bool on);
QUILTA_APP_EXPORT QString always();
QUILTA_APP_EXPORT QString never();
QUILTA_APP_EXPORT QString translateTo();
QUILTA_APP_EXPORT QString myLanguage();
QUILTA_APP_EXPORT QString translateWhatISend();
QUILTA_APP_EXPORT QString translateWhatISendHint();
QUILTA_APP_EXPORT QString sendIn();
QUILTA_APP_EXPORT QString sendingIn(const QString& language);
QUILTA_APP_EXPORT QString sendOriginal();
QUILTA_APP_EXPORT QString translating();
QUILTA_APP_EXPORT QString translateFailed();
QUILTA_APP_EXPORT QString retry();
QUILTA_APP_EXPORT QString translation();

// "ja" → "日本語", "pt" → "Português", "en" → "English"; anything else → "My language".
QUILTA_APP_EXPORT QString trLangName(const QString& code);

}  // namespace quilta::ComposeTexts
