#pragma once
// The Language & text tab of the settings screen: the UI language list (with "Follow device")
// and the note on the automatically translated languages; the text size choices with a preview.
//
// Keys: "settings-language-list" (its rows "vareno-lang-" + code), "settings-language-note",
// "text-size-0" … "text-size-3", "text-size-preview".
#include "app_export.h"

#include <QtCore/QStringList>

class QWidget;

namespace quilta {

class SettingsScreen;

QUILTA_APP_EXPORT QWidget* buildLanguageTab(SettingsScreen& screen);
// The codes of the language list, in order: "" (follow the device), then the seven UI languages.
QUILTA_APP_EXPORT QStringList settingsLanguageCodes();

}  // namespace quilta
