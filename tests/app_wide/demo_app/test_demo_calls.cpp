// The whole application against the local demo server, as scripts/run shows it: a call to Aiko
// from the conversation's route rings, she answers with her tone and the call page is on top;
// her hang-up ends it here. "video call me" makes her call back with her picture; Bruno declines,
// Chen is busy.
#include "calls/call_peer_pair.h"
#include "calls/call_controller.h"
#include "calls/call_history.h"
#include "calls/screens/calls_list_model.h"
#include "calls/screens/calls_page_state.h"
#include "calls/screens/calls_screen.h"
#include "calls/call_overlay_host.h"
#include "calls/incoming_call_screen.h"
#include "chat/engine/chat_controller.h"
#include "demo_calls.h"
#include "demo_server.h"
#include "app_wide/demo_app/desktop_test_env.h"
#include "kits/login/login_providers.h"
#include "screens/home/home_pages.h"
#include "screens/home/home_shell.h"
#include "screens/home/lists/home_lists_hub.h"
#include "assembly/screen_factories.h"
#include "shell/app_startup.h"
#include "shell/engine_wiring.h"
#include "screens/sign_in/login_screen.h"
#include "desktop/deep_links.h"
#include "desktop/push_service.h"
#include "desktop/desktop_updater.h"
#include "core/base/fire_and_forget.h"
#include "core/net/api_exception.h"
#include "support/demo_app_wiring.h"
#include "support/demo_engine_env.h"
#include "support/demo_server_env.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtWidgets/QLineEdit>

using namespace quilta;
using namespace quilta::test;

namespace {

// The application's services as app_entry wires them, with fresh calls on loopback media.
struct DemoCallWiring : DemoAppWiring {
    DemoCallWiring()
        : DemoAppWiring(
              [] {
                  DesktopCalls::resetForTest(loopbackCallOptions());
                  CallController::resetForTest();
              },
              [] {
                  CallController::resetForTest();
                  DesktopCalls::resetForTest(loopbackCallOptions());
              }) {}
};

bool callPageOnTop() {
    Navigator* root = Navigator::root();
    return root && qobject_cast<CallPage*>(root->top());
}

}  // namespace

class DemoCallsTest : public QObject {
    Q_OBJECT
private slots:
    void theDemoColleaguesTakeCalls() {
        DesktopTestEnv env;
        Clock::setForTest(nullptr);  // the demo's pace, in real time
        DemoServerEnv server;
        QVERIFY2(server.start(), qPrintable(server.error));
        devserver::DemoCalls::Timing timing;
        timing.answerMs = 300;
        timing.declineMs = 300;
        timing.callBackMs = 300;
        timing.hangUpMs = 2500;
        server->calls().setTiming(timing);
        DemoCallWiring wiring;
        {
            QuiltaApp app;
            app.resize(1280, 800);
            app.show();
            QVERIFY(QTest::qWaitForWindowExposed(&app));
            QVERIFY(signInAsDemoUser(app));
            CallController& calls = CallController::I();
            QVERIFY(calls.attached());
            // The home shell runs the missed-calls badge: three missed calls wait in the demo.
            QVERIFY(spin([] { return CallHistoryBadge::I().count.value() == 3; }));

            // Aiko answers, her tone arrives, and she hangs up after a while.
            Routes::startCall(101, false);
            QVERIFY(spin([&] { return calls.active.value().has_value(); }));
            QVERIFY(spin(callPageOnTop));
            QVERIFY(spin([&] { return calls.media.value().connectedAt.has_value(); }));
            CallEngine* engine = DesktopCalls::I().engine();
            QVERIFY(engine);
            QVERIFY(spin([&] { return engine->stats().recentAudioPeak > 1000; }));
            QVERIFY(spin([&] { return !calls.active.value(); }));
            QVERIFY(spin([] { return !callPageOnTop(); }));

            // "video call me": she calls back; the ringing screen comes up full screen.
            ChatController::I().sender().sendText(101, QStringLiteral("video call me"));
            QVERIFY(spin([&] { return calls.incoming.value().has_value(); }));
            QVERIFY(calls.incoming.value()->video);
            QCOMPARE(calls.incoming.value()->name, QStringLiteral("Aiko Tanaka"));
            QVERIFY(spin([] { return callPageOnTop() && qobject_cast<CallPage*>(Navigator::root()->top())->incomingScreen(); }));
            fireAndForget(calls.acceptIncomingCall());
            QVERIFY(spin([&] { return calls.media.value().connectedAt.has_value(); }));
            QVERIFY(spin([&] { return calls.engine.value() && calls.engine.value()->remoteVideo; }));
            calls.clearActiveCall();
            QVERIFY(spin([&] { return server->calls().server().lastSession()->status == QLatin1String("ended"); }));

            // Bruno declines; Chen is on another call.
            Routes::startCall(102, false);
            QVERIFY(spin([&] { return calls.active.value().has_value(); }));
            QVERIFY(spin([&] { return !calls.active.value(); }));
            QCOMPARE(server->calls().server().lastSession()->status, QStringLiteral("declined"));
            const int sessions = int(server->calls().server().sessions().size());
            Routes::startCall(103, false);
            QVERIFY(spin([&] { return !calls.active.value() && calls.outcome.value(); }));
            QCOMPARE(int(server->calls().server().sessions().size()), sessions);

            // Each call of this run is in the call history, newest first; the busy one is not.
            const QList<QJsonObject> history = server->calls().history().records();
            QVERIFY(history.size() >= 3);
            QCOMPARE(history[0].value("peer_name").toString(), QStringLiteral("Bruno Costa"));
            QCOMPARE(history[0].value("disposition").toString(), QStringLiteral("declined"));
            QCOMPARE(history[1].value("disposition").toString(), QStringLiteral("incoming"));
            QCOMPARE(history[1].value("mode").toString(), QStringLiteral("video"));
            QCOMPARE(history[1].value("conversation_id").toInteger(), 101);
            QCOMPARE(history[2].value("disposition").toString(), QStringLiteral("outgoing"));
            QCOMPARE(history[2].value("mode").toString(), QStringLiteral("audio"));
            QVERIFY(history[2].value("duration_seconds").toInteger() >= 1);

            // The calls page lists them at the top and marks the missed calls seen.
            HomeShell* shell = app.findChild<HomeShell*>();
            QVERIFY(shell);
            shell->pages()->openPage(QStringLiteral("screen:calls"));
            CallsScreen* page = nullptr;
            QVERIFY(spin([&] {
                page = app.findChild<CallsScreen*>();
                return page && page->state()->records().size() == history.size() && !page->state()->isLoading();
            }));
            QCOMPARE(page->model()->recordAt(0).name(), QStringLiteral("Bruno Costa"));
            QVERIFY(spin([] { return CallHistoryBadge::I().count.value() == 0; }));
            QCOMPARE(server->calls().history().missedUnseen(), 0);
            runTask(ChatController::I().stop());
        }
    }
};
QUILTA_TEST(DemoCallsTest)

// The demo's call history for a colleague never called: an empty history, not an unknown one.
class DemoCallHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void aColleagueNeverCalledHasAnEmptyHistory() {
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        // Dana (5) has no direct conversation yet: New call makes one, as the picker does.
        const std::optional<qint64> conversation = runTask(env.engine->ops().openDirectWith(5));
        QVERIFY(conversation && *conversation > 0);
        const QJsonObject contact =
            runTask(Api::I().callHistory(QStringLiteral("contact"), ApiParams{{QStringLiteral("conversation_id"), *conversation}}));
        QCOMPARE(contact.value("ok").toBool(), true);
        const QJsonObject item = contact.value("item").toObject();
        QCOMPARE(item.value("conversation_id").toInteger(), *conversation);
        QCOMPARE(item.value("peer_user_id").toInteger(), 5);
        QVERIFY(!item.value("peer_name").toString().isEmpty());
        QCOMPARE(item.value("can_call").toBool(), true);
        const QJsonObject list = runTask(Api::I().callHistory(
            QStringLiteral("list"), ApiParams{{QStringLiteral("limit"), 50}, {QStringLiteral("conversation_id"), *conversation}}));
        QVERIFY(list.value("items").toArray().isEmpty());
        // A conversation that does not exist stays unknown.
        bool unknownOk = false;
        try {
            const QJsonObject unknown =
                runTask(Api::I().callHistory(QStringLiteral("contact"), ApiParams{{QStringLiteral("conversation_id"), 987654}}));
            unknownOk = unknown.value("ok").toBool(false);
        } catch (const ApiException&) {
        }
        QVERIFY(!unknownOk);
    }
};
QUILTA_TEST(DemoCallHistoryTest)

#include "test_demo_calls.moc"
