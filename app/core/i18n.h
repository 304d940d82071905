#pragma once
// The UI language and the built-in text look-ups.
#include "app_export.h"
#include "observable.h"

#include <QtCore/QString>

namespace quilta {

// The language of the user interface: one of "pt", "ja", "en", "tl", "zh", "vi", "es".
class QUILTA_APP_EXPORT AppLang {
public:
    static Observable<QString>& code();
    static QString current() { return code().value(); }
};

// An inline Portuguese/Japanese/English triple; extra languages translate the English text.
QUILTA_APP_EXPORT QString tr(const QString& pt, const QString& ja, const QString& en);

}  // namespace quilta
