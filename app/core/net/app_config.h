#pragma once
// The servers of the platform: the chat server, the business (DORVEX) server and the card (Vesto)
// server, each reached through a base address fixed at build time, and the folder of the desktop
// update feed. For development and tests the environment variables QUILTA_CHAT_URL,
// QUILTA_DORVEX_URL, QUILTA_VESTO_URL and QUILTA_UPDATE_FEED_URL replace them; they are read once,
// at first use.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace quilta {

class QUILTA_APP_EXPORT AppConfig {
public:
    // The platform word sent to the servers in the User-Agent and in error reports. The servers
    // know this client under the platform name "macOS" whatever it runs on, so the word stays.
    static constexpr const char* kPlatformWord = "macOS";
    // The same platform as the lower-case id of the chat actions' "platform" fields.
    static constexpr const char* kPlatformId = "macos";

    // Base addresses, each ending in "/".
    static QString chatBase();
    static QString dorvexBase();
    static QString vestoBase();

    // The absolute address of `path` on a server: the base without its trailing "/", one "/",
    // and `path` without its leading "/".
    static QString chat(const QString& path);
    static QString dorvex(const QString& path);
    static QString vesto(const QString& path);
    static QUrl chatUrl(const QString& path) { return QUrl(chat(path)); }
    static QUrl dorvexUrl(const QString& path) { return QUrl(dorvex(path)); }
    static QUrl vestoUrl(const QString& path) { return QUrl(vesto(path)); }

    // The folder of the update feed (ends in "/") and the feed document "latest.json" in it.
    static QString updateFeedBase();
    static QUrl updateFeedUrl();

    // An address sent by the chat server, made absolute: "" stays "", an address beginning with
    // "http://" or "https://" (exact case) is kept, anything else is a path on the chat server.
    static QString absChat(const QString& url);

    // The host name of the business base address.
    static QString dorvexHost();

    // Whether `url` goes to the business server: same scheme, host (case ignored) and port as
    // its base address. Only such requests carry the business session cookie.
    static bool isDorvex(const QUrl& url);
    // Whether `url` goes to one of the three configured servers (same scheme, host and port).
    // The session token is sent nowhere else.
    static bool isConfiguredServer(const QUrl& url);

    // Reads the environment again at the next use (tests point the app at their fake servers).
    static void resetForTest();
};

// An attachment address made absolute: http(s) addresses stay, an empty text stays empty, any
// other path is joined to the chat server's address (AppConfig::absChat of the trimmed text).
QUILTA_APP_EXPORT QString absAttachmentUrl(const QString& address);

}  // namespace quilta
