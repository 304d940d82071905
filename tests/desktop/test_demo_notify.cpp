// The whole application against the local demo server, as scripts/run shows it: with the window
// in the background, a colleague's answer raises a notification titled with their name, a
// second answer replaces it, a click brings the window forward on that conversation and opening
// it removes the notification; 20 s after start the banner offers the demo's newer version and
// opens its release page.
#include "chat/engine/chat_controller.h"
#include "core/base/app_info.h"
#include "core/net/session.h"
#include "demo_server.h"
#include "desktop/deep_links.h"
#include "desktop/desktop_notify.h"
#include "app_wide/demo_app/desktop_test_env.h"
#include "desktop/desktop_updater.h"
#include "desktop/freedesktop_notifications.h"
#include "desktop/push_service.h"
#include "kits/login/login_providers.h"
#include "desktop/fake_notification_server.h"
#include "screens/home/home_shell.h"
#include "screens/home/lists/home_banners.h"
#include "screens/home/lists/home_lists_hub.h"
#include "assembly/screen_factories.h"
#include "shell/app_startup.h"
#include "shell/engine_wiring.h"
#include "screens/sign_in/login_screen.h"
#include "support/demo_app_wiring.h"
#include "support/demo_server_env.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtWidgets/QLineEdit>

using namespace quilta;
using namespace quilta::test;

namespace {

constexpr qint64 kAikoConversation = 101;

}  // namespace

class DemoNotifyTest : public QObject {
    Q_OBJECT
private slots:
    void aColleaguesAnswerIsNotified() {
        if (!PrivateNotificationBus::available()) QSKIP("dbus-daemon is not installed: no private bus for the stand-in server");
        PrivateNotificationBus bus;
        bus.server.caps = {QStringLiteral("actions"), QStringLiteral("body")};
        QVERIFY2(bus.start(), qPrintable(bus.error()));
        DesktopTestEnv env;
        Clock::setForTest(nullptr);  // the demo server's pace, in real time
        bool focused = false;
        int attention = 0;
        DesktopWindow::Env windowEnv;
        windowEnv.screens = [] { return QList<QRect>{QRect(0, 0, 1440, 900)}; };
        windowEnv.trayAvailable = [] { return false; };
        windowEnv.focused = [&focused] { return focused; };
        windowEnv.attention = [&attention] { ++attention; };
        DesktopWindow::resetForTest(windowEnv);
        DemoServerEnv server;
        QVERIFY2(server.start(), qPrintable(server.error));
        server->setPeerDelays(10, 50);
        DemoAppWiring wiring;
        DesktopNotify::resetForTest(std::make_unique<FreedesktopNotifications>(bus.clientName));

        {
            QuiltaApp app;
            app.resize(1280, 800);
            app.show();
            QVERIFY(QTest::qWaitForWindowExposed(&app));
            runTask(DesktopWindow::I().init(&app, {}));
            QVERIFY(signInAsDemoUser(app));
            QVERIFY(spin([] { return DesktopNotify::I().initialised(); }));
            const auto& shown = bus.server.shown;

            // In the background: the answer is notified, titled with the colleague's name.
            ChatController::I().sender().sendText(kAikoConversation, QStringLiteral("Are you there?"));
            QVERIFY(spin([&] { return shown.size() == 1; }));
            QCOMPARE(shown.at(0).summary, QStringLiteral("Aiko Tanaka"));
            QVERIFY(!shown.at(0).body.isEmpty());
            QCOMPARE(attention, 1);

            // A second answer takes the first one's place.
            ChatController::I().sender().sendText(kAikoConversation, QStringLiteral("Still there?"));
            QVERIFY(spin([&] { return shown.size() == 2; }));
            QCOMPARE(shown.at(1).replacesId, shown.at(0).id);

            // A click brings the window forward on that conversation, which removes the notification.
            app.hide();
            bus.server.click(shown.at(1).id);
            QVERIFY(spin([&] { return app.isVisible() && ChatController::I().openConversationId == kAikoConversation; }));
            QVERIFY(spin([&] { return bus.server.closed.contains(shown.at(1).id); }));
            QVERIFY(!PushService::I().openRequest().value());
            runTask(ChatController::I().stop());
        }
    }

    void theDemoFeedOffersItsNewerVersion() {
        DesktopTestEnv env;
        DemoServerEnv server;
        QVERIFY2(server.start(), qPrintable(server.error));
        appVersionText = QStringLiteral("0.1.0");
        appBuildNumber = QStringLiteral("1");
        DemoAppWiring wiring;
        QList<QUrl> opened;
        Routes::setUrlOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        QVERIFY(StartupHooks::I().startUpdater);
        runTask(StartupHooks::I().startUpdater());
        env.clock->advance(DesktopUpdater::kFirstCheckMs);
        QVERIFY(spin([] { return DesktopUpdater::I().state().value().has_value(); }));
        const QJsonObject offer = *DesktopUpdater::I().state().value();
        QCOMPARE(offer.value("state").toString(), QStringLiteral("download"));
        QCOMPARE(offer.value("version").toString(), QStringLiteral("0.2.0"));
        QCOMPARE(QUrl(offer.value("url").toString()), server->servers().updates().url("releases/0.2.0.html"));

        std::unique_ptr<HomeBanners> banners(buildHomeBanners());
        QCOMPARE(banners->shown().first().title, QStringLiteral("New version 0.2.0 available — download"));
        banners->activate(banners->shown().first());
        QCOMPARE(opened, QList<QUrl>{server->servers().updates().url("releases/0.2.0.html")});

        appVersionText = builtVersionText();
        appBuildNumber = builtBuildNumber();
    }
};
QUILTA_TEST(DemoNotifyTest)

#include "test_demo_notify.moc"
