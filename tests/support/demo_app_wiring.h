#pragma once
// The application's services as app_entry wires them (engine hooks, screen factories, fresh
// deep links, sign-in providers, home plug-ins and lists, push, updates, start-up hooks), for one
// test that builds the whole app; everything is reset again when it goes.
#include "chat/engine/chat_controller.h"
#include "desktop/deep_links.h"
#include "desktop/desktop_notify.h"
#include "desktop/desktop_updater.h"
#include "desktop/push_service.h"
#include "kits/login/login_providers.h"
#include "screens/home/home_shell.h"
#include "screens/home/lists/home_lists_hub.h"
#include "assembly/screen_factories.h"
#include "shell/app_startup.h"
#include "shell/engine_wiring.h"
#include "shell/quilta_app.h"
#include "shell/quilta_whats_new.h"
#include "screens/sign_in/login_screen.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>

#include <functional>

namespace quilta::test {

struct DemoAppWiring {
    // `resetMore` resets a test's own services after the app's and before the engine and screens
    // are wired to them; `tearDown` puts them back first when the wiring goes.
    explicit DemoAppWiring(std::function<void()> resetMore = {}, std::function<void()> tearDown = {})
        : tearDown_(std::move(tearDown)) {
        DeepLinks::resetForTest();
        VarenoLoginProviders::resetForTest();
        ChatController::resetForTest();
        HomeShell::plugins() = {};
        HomeListsHub::resetForTest();
        PushService::resetForTest();
        DesktopUpdater::resetForTest();
        StartupHooks::I() = {};
        QuiltaWhatsNew::resetForTest();
        if (resetMore) resetMore();
        connectEngine();
        installScreenFactories();
    }

    ~DemoAppWiring() {
        if (tearDown_) tearDown_();
        DesktopNotify::resetForTest();
        DesktopUpdater::resetForTest();
        PushService::resetForTest();
        StartupHooks::I() = {};
        HomeShell::plugins() = {};
        HomeListsHub::resetForTest();
        ChatController::resetForTest();
        QuiltaWhatsNew::resetForTest();
        DeepLinks::resetForTest();
        VarenoLoginProviders::resetForTest();
    }

    DemoAppWiring(const DemoAppWiring&) = delete;
    DemoAppWiring& operator=(const DemoAppWiring&) = delete;

private:
    std::function<void()> tearDown_;
};

// Signs in on the app's sign-in page as the demo user, as a person types it, and waits for the
// home page and its conversations; false when either does not come within `ms`.
inline bool signInAsDemoUser(QuiltaApp& app, int ms = 30000) {
    auto* login = qobject_cast<LoginScreen*>(app.content());
    if (!login) return false;
    QTest::keyClicks(login->emailField(), QStringLiteral("demo@quilta.test"));
    QTest::keyClicks(login->passwordField(), QStringLiteral("quilta-demo"));
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    return waitUntil([&app] { return app.contentKey().startsWith(QStringLiteral("home-")); }, ms) &&
           waitUntil([] { return !ChatController::I().conversations.value().isEmpty(); }, ms);
}

}  // namespace quilta::test
