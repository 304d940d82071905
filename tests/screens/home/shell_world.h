#pragma once
// A fresh world for the home shell tests: the desktop world (fake servers, hand-driven clock,
// English, fresh pane state and routes), a signed-in user 7, empty menu stores, a fresh engine,
// no deep link, no plugins.
#include "chat/engine/chat_controller.h"
#include "core/store/office_preferences.h"
#include "desktop/deep_links.h"
#include "desktop/push_service.h"
#include "app_wide/demo_app/desktop_test_env.h"
#include "screens/home/menu_fixtures.h"
#include "screens/home/home_shell.h"
#include "screens/home/menu/menu_badges.h"
#include "screens/home/menu/menu_store.h"

namespace quilta::test {

struct ShellWorld {
    DesktopTestEnv desktop;

    explicit ShellWorld(bool guest = false) {
        MenuBadges::resetForTest();
        MenuStore::resetForTest();
        ChatController::resetForTest();
        DeepLinks::resetForTest();
        PushService::resetForTest();
        OfficePreferences::resetForTest();
        HomeShell::plugins() = {};
        ChatUser::Fields f;
        f.id = 7;
        f.name = QStringLiteral("Ana Souza");
        f.isGuest = guest;
        runTask(Session::I().login(QStringLiteral("tok-a"), ChatUser(f)));
    }
    ~ShellWorld() {
        HomeShell::plugins() = {};
        MenuStore::resetForTest();
        MenuBadges::resetForTest();
        ChatController::resetForTest();
        DeepLinks::resetForTest();
        PushService::resetForTest();
        OfficePreferences::resetForTest();
        pumpEvents();
    }
    FakeHttpServer& dorvex() { return desktop.api.servers.dorvex(); }
    ManualClock& clock() { return *desktop.clock; }

    // Loads `menu` (and badge counters) into the stores through the fake business server.
    void loadMenu(const QJsonObject& menu, const QJsonObject& counters = {}) {
        dorvex().on(Route::get(QStringLiteral("api/mobile/quilta_rail.php")), Reply::json(menu));
        dorvex().on(Route::get(QStringLiteral("api/mobile/menu_badges.php")),
                    Reply::json(QJsonObject{{QStringLiteral("counters"), counters}}));
        runTask(MenuStore::I().load(true));
        runTask(MenuBadges::I().refresh());
    }
};

}  // namespace quilta::test
