// The running application's link to the chat engine: the root view sees the engine's unread
// total (also the one it already had) and its short messages, and drives its lifecycle.
#include "chat/engine/chat_controller.h"
#include "desktop_test_env.h"
#include "screens/shell/engine_wiring.h"
#include "support/test_registry.h"

#include <QtTest/QSignalSpy>

using namespace quilta;
using namespace quilta::test;

// Each test resets the engine, calls connectEngine(), then acts on one side of the link and checks
// the other: ChatController for the engine, EngineLink for the root view. Both are reached through
// a shared instance, so state set in one test would be visible in the next without the reset.
class EngineWiringTest : public QObject {
    Q_OBJECT
private slots:
    void unreadTotalAndToastsReachTheRootView() {
        DesktopTestEnv env;
        ChatController::resetForTest();
        // Set before connecting, so the 5 arrives only if connectEngine() passes on the present
        // value; the 9 needs later changes to follow as well.
        ChatController::I().unreadTotal.set(5);
        connectEngine();
        QCOMPARE(EngineLink::I().unreadTotal().value(), 5);
        ChatController::I().unreadTotal.set(9);
        QCOMPARE(EngineLink::I().unreadTotal().value(), 9);

        QSignalSpy toasts(&EngineLink::I(), &EngineLink::toast);
        ChatController::I()._say(QStringLiteral("Saved"));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("Saved"));
    }

    void foregroundAndBackgroundReachTheEngine() {
        DesktopTestEnv env;
        ChatController::resetForTest();
        connectEngine();
        EngineLink::I().foreground();
        QVERIFY(ChatController::I().inForeground());
        QVERIFY(EngineLink::I().inForeground());
        EngineLink::I().background();
        QVERIFY(!ChatController::I().inForeground());
        ChatController::I().openConversationId = 42;
        // The id was set after connecting, so a value copied once by connectEngine() would not do.
        QCOMPARE(EngineLink::I().openConversationId(), std::optional<qint64>(42));
        ChatController::resetForTest();
    }

    void photosAreReducedBeforeSending() {
        DesktopTestEnv env;
        ChatController::resetForTest();
        QVERIFY(!ChatController::I().preparePhotoUpload);
        connectEngine();
        QVERIFY(bool(ChatController::I().preparePhotoUpload));
        ChatController::resetForTest();
    }
};

QUILTA_TEST(EngineWiringTest)
#include "test_engine_wiring.moc"
