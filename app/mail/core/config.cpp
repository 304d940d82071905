/*
 * Decides which server address the mail module uses and builds and checks addresses against it.
 * baseUrl() resolves the address at first use and keeps it in one static, so host(), apiUrl() and
 * isMailOrigin() agree until resetForTest() clears it.
 */
#include "mail/core/config.h"

#include "core/base/loopback_host.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QUrl>

#include <optional>

#ifndef QUILTA_MAIL_BASE_URL
#define QUILTA_MAIL_BASE_URL "https://mail.vareno.example"
#endif

Q_LOGGING_CATEGORY(lcMailConfig, "LETTRA-CONFIG")

namespace lettra {

namespace {

std::optional<QString>& mailBaseCache() {
    static std::optional<QString> base;
    return base;
}

QString mailStripSlash(QString base) {
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base;
}

QString mailResolveBase() {
    const QString builtIn = mailStripSlash(QString::fromUtf8(QUILTA_MAIL_BASE_URL));
    const QByteArray env = qgetenv("QUILTA_MAIL_URL").trimmed();
    if (env.isEmpty()) return builtIn;
    const QString candidate = mailStripSlash(QString::fromUtf8(env));
    const QUrl url(candidate);
    const bool https = url.scheme() == QLatin1String("https");
    const bool loopHttp = url.scheme() == QLatin1String("http") && quilta::isLoopbackHost(url.host());
    // A refused value falls back to the built-in address with a warning that does not print the
    // value.
    if (!url.isValid() || url.host().isEmpty() || !(https || loopHttp)) {
        qCWarning(lcMailConfig) << "QUILTA_MAIL_URL ignored: https, or http to a loopback host, only";
        return builtIn;
    }
    return candidate;
}

}  // namespace

QString AppConfig::builtInBase() { return mailStripSlash(QString::fromUtf8(QUILTA_MAIL_BASE_URL)); }

QString AppConfig::baseUrl() {
    auto& cache = mailBaseCache();
    if (!cache) cache = mailResolveBase();
    return *cache;
}

QString AppConfig::host() { return QUrl(baseUrl()).host(); }

QUrl AppConfig::apiUrl(const QString& path) {
    QString p = path;
    while (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
    // The base ends without a slash and the path starts without one, so the join has exactly one:
    // "/free/me" ends up as "/api/mobile/v1/free/me".
    return QUrl(baseUrl() + QStringLiteral("/api/mobile/v1/") + p);
}

bool AppConfig::isMailOrigin(const QUrl& url) {
    const QUrl base(baseUrl());
    // The scheme's default port is filled in on both sides, so an https address with :443 written
    // out matches one without a port.
    return url.scheme() == base.scheme() && url.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
           url.port(url.scheme() == QLatin1String("https") ? 443 : 80) ==
               base.port(base.scheme() == QLatin1String("https") ? 443 : 80);
}

void AppConfig::resetForTest() { mailBaseCache().reset(); }

}  // namespace lettra
