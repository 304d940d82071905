#pragma once
// Qt's own texts (the file dialog, standard buttons, the line edit's menu) in the app's language:
// the translations Qt ships (Debian: qt6-translations-l10n) are loaded for the UI language and
// follow every change of it. A language Qt has no translation for leaves Qt's English.
#include "app_export.h"

#include <QtCore/QString>

namespace quilta {

class QUILTA_APP_EXPORT QtOwnTexts {
public:
    // Loads the translation of the current UI language and follows AppLang::code() from now on
    // (once per process; later calls only load again).
    static void follow();
    // The language whose translation is installed now ("" when none is).
    static QString installed();
};

}  // namespace quilta
