#pragma once
// The demo workspace's navigation menu and its badge counters on the business server: the rail
// menu ("api/mobile/quilta_rail.php"), the older menu path and "api/mobile/menu_badges.php".
#include "support/fake_http_server.h"

#include <QtCore/QJsonObject>

#include <functional>

namespace quilta::devserver {

// The menu the demo server sends, its labels in `lang` (one of the seven UI languages, else
// English); the client translates the keyed ones itself.
QJsonObject demoMenu(const QString& lang = QStringLiteral("en"));
// The language a menu request asks for: its "ui_lang", else its "lang".
QString demoMenuLang(const quilta::test::RecordedRequest& request);
// The counters of the demo menu's badge keys, with this many unread announcements and open tasks.
QJsonObject demoMenuBadges(int unreadAnnouncements = 150, int openTasks = 3);

// Answers the menu and badge paths on `dorvex`; `authorized` tells a signed-in request, and
// `badges` (when set) the counters of the user signed in with it (the announcements not read yet,
// the open tasks), so that each user sees their own and they go down as they are dealt with.
void installDemoMenu(quilta::test::FakeHttpServer& dorvex,
                     std::function<bool(const quilta::test::RecordedRequest&)> authorized,
                     std::function<QJsonObject(const quilta::test::RecordedRequest&)> badges = {});

}  // namespace quilta::devserver
