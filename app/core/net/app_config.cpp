/*
 * Resolves the base addresses of the servers and of the update feed, builds absolute addresses
 * from them and tells whether a URL belongs to one of the servers. The first call that needs an
 * address fills a static cache from the environment or the built-in values, and later calls read
 * that cache until resetForTest() empties it. Addresses are built by joining texts, while the
 * origin checks compare URLs parsed when the cache was filled.
 */
#include "core/net/app_config.h"

#include <QtCore/QByteArray>

#include <optional>

#ifndef QUILTA_CHAT_BASE_URL
#define QUILTA_CHAT_BASE_URL "https://chat.vareno.example/"
#endif
#ifndef QUILTA_DORVEX_BASE_URL
#define QUILTA_DORVEX_BASE_URL "https://dorvex.vareno.example/"
#endif
#ifndef QUILTA_VESTO_BASE_URL
#define QUILTA_VESTO_BASE_URL "https://vesto.vareno.example/"
#endif
#ifndef QUILTA_UPDATE_FEED_BASE_URL
#define QUILTA_UPDATE_FEED_BASE_URL "https://updates.vareno.example/quilta/linux/"
#endif

namespace quilta {

namespace {

// The texts are for joining paths, the parsed URLs for comparing origins. The update feed is never
// compared, so it has only a text.
struct Bases {
    QString chat;
    QString dorvex;
    QString vesto;
    QString updateFeed;
    QUrl chatUrl;
    QUrl dorvexUrl;
    QUrl vestoUrl;
};

QString withSlash(QString base) {
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return base;
}

QString fromEnv(const char* name, const char* builtIn) {
    // A variable that is set but blank counts as unset and leaves the built-in address in force.
    const QByteArray v = qgetenv(name).trimmed();
    return withSlash(v.isEmpty() ? QString::fromUtf8(builtIn) : QString::fromUtf8(v));
}

std::optional<Bases>& cached() {
    static std::optional<Bases> bases;
    return bases;
}

// The reference points into the cache, so it must not be kept across resetForTest().
const Bases& bases() {
    auto& b = cached();
    if (!b) {
        Bases n;
        n.chat = fromEnv("QUILTA_CHAT_URL", QUILTA_CHAT_BASE_URL);
        n.dorvex = fromEnv("QUILTA_DORVEX_URL", QUILTA_DORVEX_BASE_URL);
        n.vesto = fromEnv("QUILTA_VESTO_URL", QUILTA_VESTO_BASE_URL);
        n.updateFeed = fromEnv("QUILTA_UPDATE_FEED_URL", QUILTA_UPDATE_FEED_BASE_URL);
        n.chatUrl = QUrl(n.chat);
        n.dorvexUrl = QUrl(n.dorvex);
        n.vestoUrl = QUrl(n.vesto);
        // The set is completed in a local object first, so the cache never holds a half-filled
        // one.
        b = std::move(n);
    }
    return *b;
}

QString join(const QString& base, const QString& path) {
    qsizetype end = base.size();
    while (end > 0 && base.at(end - 1) == QLatin1Char('/')) --end;
    qsizetype start = 0;
    while (start < path.size() && path.at(start) == QLatin1Char('/')) ++start;
    return base.left(end) + QLatin1Char('/') + path.mid(start);
}

int effectivePort(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    const int fallback = scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? 443 : 80;
    return url.port(fallback);
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    // A relative address has no host and so never matches a server.
    if (!a.isValid() || !b.isValid() || a.host().isEmpty()) return false;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && effectivePort(a) == effectivePort(b);
}

}  // namespace

QString AppConfig::chatBase() { return bases().chat; }
QString AppConfig::dorvexBase() { return bases().dorvex; }
QString AppConfig::vestoBase() { return bases().vesto; }

QString AppConfig::chat(const QString& path) { return join(bases().chat, path); }
QString AppConfig::dorvex(const QString& path) { return join(bases().dorvex, path); }
QString AppConfig::vesto(const QString& path) { return join(bases().vesto, path); }

QString AppConfig::updateFeedBase() { return bases().updateFeed; }
QUrl AppConfig::updateFeedUrl() { return QUrl(join(bases().updateFeed, QStringLiteral("latest.json"))); }

QString AppConfig::absChat(const QString& url) {
    if (url.isEmpty()) return url;
    if (url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"))) return url;
    return chat(url);
}

QString AppConfig::dorvexHost() { return bases().dorvexUrl.host(); }

bool AppConfig::isDorvex(const QUrl& url) { return sameOrigin(url, bases().dorvexUrl); }

bool AppConfig::isConfiguredServer(const QUrl& url) {
    const Bases& b = bases();
    // The update feed is not in this list, so a feed on a host of its own gives false.
    return sameOrigin(url, b.chatUrl) || sameOrigin(url, b.dorvexUrl) || sameOrigin(url, b.vestoUrl);
}

void AppConfig::resetForTest() { cached().reset(); }

// Trimming comes first, so a text of blanks counts as empty and stays empty instead of turning
// into the chat base address.
QString absAttachmentUrl(const QString& address) { return AppConfig::absChat(address.trimmed()); }

}  // namespace quilta
