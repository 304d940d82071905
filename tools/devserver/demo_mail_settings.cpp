// Small web pages the mail settings open in the browser: the DORVEX pages for linking a Google
// sign-in and managing credentials, and the webmail's settings page ("/#config").
#include "demo_mail.h"

namespace quilta::devserver {

namespace {
// Title and text are plain text: both are escaped here, so markup passed in would show as literal
// characters. The two-argument arg() fills the markers in one pass, which lets the title appear
// twice and keeps a "%2" inside a title from being replaced by the text.
quilta::test::Reply demoSettingsPage(const QString& title, const QString& text) {
    const QString html = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                                        "<style>body{font:15px/1.5 sans-serif;margin:48px auto;max-width:560px;color:#202124}"
                                        "h1{font-size:22px}</style></head><body><h1>%1</h1><p>%2</p>"
                                        "<p><small>Demo server page</small></p></body></html>")
                             .arg(title.toHtmlEscaped(), text.toHtmlEscaped());
    // The bytes must be UTF-8, because both the meta tag and the content type announce it.
    return quilta::test::Reply::text(html.toUtf8(), "text/html; charset=utf-8");
}
}  // namespace

// Each page is built once, at installation, and the finished reply is handed to its route.
void installDemoMailSettingsPages(quilta::test::FakeServers& servers) {
    using quilta::test::Route;
    servers.dorvex().on(Route::get(QStringLiteral("auth/google/start.php")),
                        demoSettingsPage(QStringLiteral("Link Google sign-in"),
                                         QStringLiteral("Here DORVEX would send you to Google to link your Google account with your DORVEX sign-in.")));
    servers.dorvex().on(Route::get(QStringLiteral("modules/profile/index.php")),
                        demoSettingsPage(QStringLiteral("Sign-in and credentials"),
                                         QStringLiteral("Your DORVEX profile: password, linked Google account and active sign-ins.")));
    // A browser keeps the part after "#" to itself, so opening "/#config" reaches the server as a
    // plain "/".
    servers.mail().on(Route::get(QStringLiteral("/")),
                      demoSettingsPage(QStringLiteral("Webmail settings"),
                                       QStringLiteral("Outside connections: Google calendar and contacts are connected and renewed here.")));
}

}  // namespace quilta::devserver
