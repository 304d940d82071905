#pragma once
// Where the mail module's server lives. The base address is fixed at build time (https, no
// trailing "/"); for development and tests the environment variable QUILTA_MAIL_URL replaces it,
// read once at first use. Plain http is accepted from the environment only for a loopback host.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace lettra {

class QUILTA_APP_EXPORT AppConfig {
public:
    // The distribution channel reported to the business platform's mail calls.
    static constexpr const char* kDistHeader = "store";
    // The platform word of the module's User-Agent and of the ticket exchange.
    static constexpr const char* kPlatform = "macos";

    // The mail server's base address, without a trailing "/".
    static QString baseUrl();
    // The mail server's host name.
    static QString host();
    // baseUrl() + "/api/mobile/v1/" + path (a leading "/" of path is dropped).
    static QUrl apiUrl(const QString& path);
    // Whether `url` has the mail server's scheme, host and port. The mail token goes nowhere else.
    static bool isMailOrigin(const QUrl& url);
    // The built-in address, for tests.
    static QString builtInBase();
    // Reads the environment again at the next use.
    static void resetForTest();
};

}  // namespace lettra
