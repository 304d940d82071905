#pragma once
// A clean world for the settings, profile and workspace pages: the engine world (fake servers with
// the stateful chat backend, a fresh ChatController, preferences and database in a temporary
// directory), the chat server's settings and the business server's workspace on top, the desktop
// services reset, English texts, no motion, and a window that hosts the page, its dialogs and
// its message bars.
#include "core/net/app_messenger.h"
#include "core/store/office_preferences.h"
#include "core/text/app_lang.h"
#include "core/text/text_scale.h"
#include "desktop/desktop_startup.h"
#include "desktop/desktop_window.h"
#include "chat/engine/engine_test_env.h"
#include "kits/lang_picker/lang_picker_look.h"
#include "kits/settings/settings_kit_look.h"
#include "screens/settings/settings_screen.h"
#include "support/fake_business_workspace.h"
#include "support/fake_chat_settings.h"
#include "support/page_test_env.h"
#include "widgets/overlay.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace quilta::test {

struct SettingsTestEnv : PageTestBasics, TestWindow {
    EngineTestEnv world;
    FakeChatSettings settings;
    FakeBusinessWorkspace company = FakeBusinessWorkspace::sample();

    SettingsTestEnv()
        : PageTestBasics({.catchUrls = false, .testPaths = false}),
          TestWindow({.pushHost = true, .objectName = QStringLiteral("settings-test-window")}) {
        settingskit::setAnimations(false);
        langpicker::setAnimations(false);
        TextScale::resetForTest();
        TextScale::setUserIdSource([] { return Session::I().userId(); });
        DesktopWindow::resetForTest(windowEnv());
        DesktopStartup::resetForTest();
        OfficePreferences::resetForTest();
        SettingsScreen::resetTabsForTest();
        SettingsScreen::setMenuProbe({});
        settings.install(world.api.servers.chat());
        company.install(world.api.servers.dorvex());
    }

    ~SettingsTestEnv() {
        closeWindow();
        SettingsScreen::setMenuProbe({});
        SettingsScreen::resetTabsForTest();
        setAppMessenger(nullptr);
        DesktopWindow::resetForTest();
        DesktopStartup::resetForTest();
        OfficePreferences::resetForTest();
        TextScale::setUserIdSource({});
        TextScale::resetForTest();
    }

    static DesktopWindow::Env windowEnv() {
        DesktopWindow::Env env;
        env.screens = [] { return QList<QRect>{QRect(0, 0, 1440, 900)}; };
        env.trayAvailable = [] { return false; };
        env.badge = [](int, const QString&) {};
        env.quitApp = [] {};
        return env;
    }

    ChatController& engine() { return world.e(); }
    FakeHttpServer& chat() { return world.api.servers.chat(); }
    FakeHttpServer& dorvex() { return world.api.servers.dorvex(); }

    // Any child named `key`, shown or not.
    template <typename W = QWidget>
    W* find(const QString& key) const {
        return window->findChild<W*>(key);
    }

    QList<RecordedRequest> sent(const QString& action) { return chat().requests(Route::chatAction(action)); }
};

// Where renders go: $QUILTA_RENDER_DIR, else a folder in the temporary directory.
inline QString settingsShot(const QString& name) {
    QString dir = qEnvironmentVariable("QUILTA_RENDER_DIR");
    if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("quilta-settings-shots"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}

}  // namespace quilta::test
