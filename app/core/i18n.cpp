/*
 * Keeps the interface language in one static observable, "en" at first, and picks the matching
 * inline text, English for other codes.
 */
#include "i18n.h"

namespace quilta {

Observable<QString>& AppLang::code() {
    static Observable<QString> value(QStringLiteral("en"));
    return value;
}

QString tr(const QString& pt, const QString& ja, const QString& en) {
    const QString c = AppLang::current();
    if (c == QLatin1String("ja")) return ja;
    if (c == QLatin1String("en")) return en;
    if (c == QLatin1String("pt")) return pt;
    return en;
}

}  // namespace quilta
