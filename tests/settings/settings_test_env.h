/*
 * Builds one process-wide test world in its constructor and takes it apart in its destructor, so a
 * test holds it as a local value for its whole run. Construction resets the static services,
 * installs the fakes on the servers, then creates the window and points the global messenger and
 * navigator keys at it. A test then shows a page, drives it, lets events settle, and reads back
 * widgets, the message bar or the requests the chat server recorded. Since the services are
 * static, two of these must not live at once.
 */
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
#include "engine/engine_test_env.h"
#include "kits/lang_picker/lang_picker_look.h"
#include "kits/settings/settings_kit_look.h"
#include "screens/settings/settings_screen.h"
#include "shell/navigator.h"
#include "shell/routes.h"
#include "support/fake_business_workspace.h"
#include "support/fake_chat_settings.h"
#include "widgets/overlay.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace quilta::test {

// Member order matters: `world` owns the servers the two fakes are installed on, so it is built
// first and, as members go in reverse order, destroyed last.
struct SettingsTestEnv {
    EngineTestEnv world;
    FakeChatSettings settings;
    FakeBusinessWorkspace company = FakeBusinessWorkspace::sample();
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;

    SettingsTestEnv() {
        setAnimationsEnabled(false);
        settingskit::setAnimations(false);
        langpicker::setAnimations(false);
        AppLang::resetForTest();
        AppLang::setDeviceLanguageSource([] { return QStringLiteral("en"); });
        AppLang::code().set(QStringLiteral("en"));
        TextScale::resetForTest();
        // Set after the reset and read on each call, so a change of signed-in user is seen without
        // setting the source again.
        TextScale::setUserIdSource([] { return Session::I().userId(); });
        DesktopWindow::resetForTest(windowEnv());
        DesktopStartup::resetForTest();
        OfficePreferences::resetForTest();
        Routes::resetForTest();
        SettingsScreen::resetTabsForTest();
        SettingsScreen::setMenuProbe({});
        settings.install(world.api.servers.chat());
        company.install(world.api.servers.dorvex());
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("settings-test-window"));
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(window.get());
        layout->addWidget(nav);
        messengerKey().attach(window.get());
        // A minute keeps a bar from timing out before a slow test reads it; the destructor sets
        // 3000 again.
        messengerKey().setDisplayMs(60000);
        navigatorKey().attach(window.get());
        navigatorKey().attachNavigator(nav);
    }

    ~SettingsTestEnv() {
        // The global keys let go before the window is deleted, otherwise they would still refer to
        // destroyed widgets.
        messengerKey().attach(nullptr);
        messengerKey().setDisplayMs(3000);
        navigatorKey().attach(nullptr);
        navigatorKey().attachNavigator(nullptr);
        // Deletes the navigator too, as a child of the window, so `nav` dangles from here on.
        window.reset();
        SettingsScreen::setMenuProbe({});
        SettingsScreen::resetTabsForTest();
        Routes::resetForTest();
        setAppMessenger(nullptr);
        DesktopWindow::resetForTest();
        DesktopStartup::resetForTest();
        OfficePreferences::resetForTest();
        TextScale::setUserIdSource({});
        TextScale::resetForTest();
        AppLang::setDeviceLanguageSource({});
        AppLang::resetForTest();
        // Deleting one object can queue the deletion of another, hence several passes.
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One 1440x900 screen and no tray, whatever the machine has; badge and quit do nothing, so a
    // page that quits the app cannot end the test run.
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

    // Shows `page` as the navigator's base page in a window of `size`.
    template <typename Page>
    Page* show(Page* page, QSize size = QSize(1280, 800)) {
        nav->setFirst(page, QStringLiteral("page"));
        window->resize(size);
        window->show();
        settle();
        return page;
    }

    void resize(QSize size) {
        window->resize(size);
        settle();
    }

    // processEvents() leaves deferred deletes queued, so each round sends them itself; further
    // rounds handle what earlier ones posted.
    static void settle(int rounds = 4) {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The message bar shown now, or "".
    static QString toastText() {
        QWidget* bar = messengerKey().currentBar();
        return bar ? bar->accessibleName() : QString();
    }

    template <typename W = QWidget>
    W* find(const QString& key) const {
        // Searches all descendants by object name, and gives null when none matches or the match
        // is not a `W`.
        return window->findChild<W*>(key);
    }

    QList<RecordedRequest> sent(const QString& action) { return chat().requests(Route::chatAction(action)); }
};

// Where renders go: $QUILTA_RENDER_DIR, else a folder in the temporary directory.
inline QString settingsShot(const QString& name) {
    QString dir = qEnvironmentVariable("QUILTA_RENDER_DIR");
    // A variable set to an empty string counts as unset.
    if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("quilta-settings-shots"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}

}  // namespace quilta::test
