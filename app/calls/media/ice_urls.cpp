/*
 * Turns ICE server URLs as browsers write them into the forms webrtcbin accepts. splitIceUrl()
 * cuts a URL into parts, and the STUN and TURN builders put those together again with an explicit
 * port. webrtcIceConfig() tries each URL as STUN first, then as TURN, and skips those that fit
 * neither.
 */
#include "calls/media/ice_urls.h"

#include <QtCore/QUrl>

#include <optional>

namespace quilta {

namespace {

struct IceUrlParts {
    QString scheme;    // "stun", "stuns", "turn", "turns"
    QString user;      // credentials written into the URL, decoded
    QString password;
    bool hasUserInfo = false;
    QString host;      // IPv6 with its brackets
    int port = 0;      // 0: none given
    QString query;     // after "?", without it
};

// For example, "turn:bob:pw@host:3479?transport=udp" gives scheme "turn", query "transport=udp",
// user "bob", password "pw", host "host" and port 3479.
std::optional<IceUrlParts> splitIceUrl(const QString& text) {
    const QString url = text.trimmed();
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    if (colon <= 0) return std::nullopt;
    IceUrlParts p;
    p.scheme = url.left(colon).toLower();
    QString rest = url.mid(colon + 1);
    if (rest.startsWith(QLatin1String("//"))) rest = rest.mid(2);
    // The query goes first, so that an "@" or ":" inside it isn't read as part of the credentials
    // or the port.
    const qsizetype q = rest.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        p.query = rest.mid(q + 1);
        rest = rest.left(q);
    }
    // The last "@" ends the credentials, so an unencoded one in the password stays there. The
    // first ":" then parts user from password, which may itself hold colons.
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString info = rest.left(at);
        rest = rest.mid(at + 1);
        const qsizetype c = info.indexOf(QLatin1Char(':'));
        p.user = QUrl::fromPercentEncoding(info.left(c < 0 ? info.size() : c).toUtf8());
        if (c >= 0) p.password = QUrl::fromPercentEncoding(info.mid(c + 1).toUtf8());
        p.hasUserInfo = true;
    }
    // The colons inside an IPv6 address must not be taken for the port mark: "[::1]:3478" gives
    // host "[::1]" and port 3478.
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) return std::nullopt;
        p.host = rest.left(close + 1);
        rest = rest.mid(close + 1);
        if (rest.startsWith(QLatin1Char(':'))) rest = rest.mid(1);
        else if (!rest.isEmpty()) return std::nullopt;
    } else {
        const qsizetype c = rest.lastIndexOf(QLatin1Char(':'));
        p.host = c < 0 ? rest : rest.left(c);
        rest = c < 0 ? QString() : rest.mid(c + 1);
    }
    // A bare "host:" also leaves nothing here and counts as having no port.
    if (!rest.isEmpty()) {
        bool ok = false;
        const int port = rest.toInt(&ok);
        if (!ok || port <= 0 || port > 65535) return std::nullopt;
        p.port = port;
    }
    if (p.host.isEmpty() || p.host == QLatin1String("[]")) return std::nullopt;
    return p;
}

QString percentEncoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

}  // namespace

QString webrtcStunUrl(const QString& url) {
    const std::optional<IceUrlParts> p = splitIceUrl(url);
    if (!p || p->scheme != QLatin1String("stun")) return {};
    return QStringLiteral("stun://") + p->host + QLatin1Char(':') + QString::number(p->port ? p->port : 3478);
}

QString webrtcTurnUrl(const QString& url, const QString& username, const QString& credential) {
    const std::optional<IceUrlParts> p = splitIceUrl(url);
    if (!p || (p->scheme != QLatin1String("turn") && p->scheme != QLatin1String("turns"))) return {};
    // Credentials in the URL replace both arguments together: "turn:bob@host" gets an empty
    // password, not `credential`.
    const QString user = p->hasUserInfo ? p->user : username;
    const QString password = p->hasUserInfo ? p->password : credential;
    QString out = p->scheme + QStringLiteral("://");
    // Encoding keeps separators in the credentials from splitting the URL: user "a:b" with
    // password "p@q" becomes "a%3Ab:p%40q@".
    if (!user.isEmpty()) out += percentEncoded(user) + QLatin1Char(':') + percentEncoded(password) + QLatin1Char('@');
    const int port = p->port ? p->port : (p->scheme == QLatin1String("turns") ? 5349 : 3478);
    out += p->host + QLatin1Char(':') + QString::number(port);
    if (!p->query.isEmpty()) out += QLatin1Char('?') + p->query;
    return out;
}

WebrtcIceConfig webrtcIceConfig(const QList<CallIceServer>& servers) {
    WebrtcIceConfig config;
    for (const CallIceServer& server : servers) {
        for (const QString& url : server.urls) {
            const QString stun = webrtcStunUrl(url);
            if (!stun.isEmpty()) {
                // Later STUN URLs are dropped, but still skip the TURN attempt.
                if (config.stunServer.isEmpty()) config.stunServer = stun;
                continue;
            }
            const QString turn = webrtcTurnUrl(url, server.username, server.credential);
            if (!turn.isEmpty()) config.turnServers << turn;
        }
    }
    return config;
}

}  // namespace quilta
