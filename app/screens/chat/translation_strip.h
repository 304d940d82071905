#pragma once
// The translation strip under a message row: a "Translate" / "Show translation" link, or the box
// with the translation, its source language and "See original" / "Retry". What it shows is worked
// out from the translation store and the conversation's translation settings; the row painter
// draws it under the bubble.
#include "app_export.h"
#include "chat/engine/translation_prefs.h"
#include "chat/engine/translation_store.h"
#include "screens/chat/message_bubble.h"

#include <functional>
#include <memory>
#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT TranslationStripView {
    enum class Kind { None, Link, Box };
    Kind kind = Kind::None;
    QString linkText;              // Link: "Translate" or "Show translation"
    TranslationState state;        // Box: the entry as displayed
    QString target;                // the effective target language
    bool own = false;              // under the user's own message
    bool needsAutoRun = false;     // the automatic translation should start after this frame

    bool operator==(const TranslationStripView&) const = default;
};

// Nothing at all for messages that are not on the server, deleted, empty, notifications, notes,
// automatic messages to the client or lost legacy files.
QUILTA_APP_EXPORT bool showsTranslationStrip(const Message& message);

// What the strip shows. `stored`: the store's entry under the message's key for the effective
// target; `worth`: whether the body is worth translating into that target (asked only when needed).
QUILTA_APP_EXPORT TranslationStripView translationStripView(const Message& message, const EffectiveTranslation& effective,
                                                            const std::optional<TranslationState>& stored,
                                                            const std::function<bool()>& worth);

// The strip's texts.
struct QUILTA_APP_EXPORT TranslationStripTexts {
    static QString translate();
    static QString showTranslation();
    static QString translating();
    static QString failed();
    static QString sameLanguage();
    static QString translatedFrom(const QString& languageName);
    static QString translatedTo(const QString& languageName);
    static QString seeOriginal();
    static QString retry();
};

// The row's layout with the strip under it (the row above keeps its own layout and hits).
// Hits on the strip are RowHit::Kind::Translate with value "toggle", "original" or "retry".
QUILTA_APP_EXPORT std::shared_ptr<const MessageRowLayout> withTranslationStrip(std::shared_ptr<const MessageRowLayout> row,
                                                                               const TranslationStripView& strip,
                                                                               double width);

}  // namespace quilta
