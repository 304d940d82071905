/*
 * Turns a link kind and a typed value into an address to open. The kind is tested first for phone,
 * mail and map; what remains is treated as a web address or a server path.
 */
#include "api/partners/partner_links.h"

#include "core/net/app_config.h"

#include <QtCore/QUrl>

#ifndef QUILTA_MAP_SEARCH_BASE_URL
#define QUILTA_MAP_SEARCH_BASE_URL "https://www.google.com/"
#endif

namespace quilta {

QString partnerMapSearchBase() {
    QString base = QString::fromUtf8(qgetenv("QUILTA_MAP_SEARCH_URL").trimmed());
    if (base.isEmpty()) base = QStringLiteral(QUILTA_MAP_SEARCH_BASE_URL);
    // The map path is appended directly, so the base has to end in a slash.
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return base;
}

QString partnerLinkAddress(const QString& kind, const QString& value) {
    const QString v = value.trimmed();
    if (v.isEmpty()) return {};
    if (kind == QLatin1String("tel")) {
        QString digits;
        // Spaces, brackets and dashes fall away: "+12 (3) 4-5" becomes "tel:+12345".
        for (const QChar c : v)
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('#') ||
                c == QLatin1Char('*'))
                digits += c;
        return QStringLiteral("tel:") + digits;
    }
    if (kind == QLatin1String("mail")) return QStringLiteral("mailto:") + v;
    // Encoding keeps the value inside one query parameter: "A & B" becomes "A%20%26%20B".
    if (kind == QLatin1String("map"))
        return partnerMapSearchBase() + QStringLiteral("maps/search/?api=1&query=") + QString::fromLatin1(QUrl::toPercentEncoding(v));
    if (v.startsWith(QLatin1String("http"))) return v;
    if (kind == QLatin1String("dorvex")) return AppConfig::dorvex(v);
    return QStringLiteral("https://") + v;
}

}  // namespace quilta
