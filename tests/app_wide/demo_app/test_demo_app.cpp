// The whole application against the local demo server, as scripts/run shows it: sign in with the
// demo account, see the lists, open a conversation and send a text. Saves pictures for a look.
#include "chat/engine/chat_controller.h"
#include "core/net/session.h"
#include "demo_server.h"
#include "desktop/deep_links.h"
#include "desktop_test_env.h"
#include "kits/login/login_providers.h"
#include "kits/release_notes/vareno_whats_new.h"
#include "screens/chat/chat_room_screen.h"
#include "screens/chat/composer/composer.h"
#include "screens/home/home_shell.h"
#include "screens/home/lists/home_list_pane.h"
#include "screens/home/lists/home_lists_hub.h"
#include "assembly/screen_factories.h"
#include "shell/engine_wiring.h"
#include "shell/quilta_whats_new.h"
#include "screens/sign_in/login_screen.h"
#include "support/demo_app_wiring.h"
#include "support/demo_server_env.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

using namespace quilta;
using namespace quilta::test;

namespace {

// `name` includes the file extension, from which the picture format is taken. QUILTA_RENDER_DIR
// replaces the default folder, which is created when absent.
void save(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("QUILTA_RENDER_DIR", QStringLiteral("/tmp/quilta-render"));
    QDir().mkpath(dir);
    w.grab().save(dir + QLatin1Char('/') + name);
}

}  // namespace

class DemoAppTest : public QObject {
    Q_OBJECT
private slots:
    // The steps build on each other: the conversation needs the signed-in shell, and sending needs
    // the open room. A failed QVERIFY returns at once, so clean-up rests on the destructors of the
    // local objects.
    void signInReadAndSend() {
        DesktopTestEnv env;
        Clock::setForTest(nullptr);  // the demo server's pace, in real time
        DemoServerEnv server;
        QVERIFY2(server.start(), qPrintable(server.error));
        DemoAppWiring wiring;
        // As the start-up does first: a new installation settles its own version (no "What's new").
        QuiltaWhatsNew::resetForTest();
        QuiltaWhatsNew::I().prime();

        {
            // Made before the application so that its very first requests are counted. The inner
            // block destroys the application and this counter while wiring, server and environment
            // still exist.
            RequestsOut out;
            QuiltaApp app;
            app.resize(1280, 800);
            app.show();
            QVERIFY(QTest::qWaitForWindowExposed(&app));
            QVERIFY(signInAsDemoUser(app));
            // Waits until no request is out, so the picture shows loaded lists rather than a
            // half-filled screen.
            QVERIFY(out.waitNone());
            save(app, QStringLiteral("demo-home.png"));

            HomeShell* shell = app.content()->findChild<HomeShell*>();
            // findChild() searches only below the content widget, so the content itself is tried
            // when it is the shell.
            if (!shell) shell = qobject_cast<HomeShell*>(app.content());
            QVERIFY(shell);
            const qint64 first = 101;  // the demo user's direct conversation with Aiko, a long history
            shell->openConversation(first);
            ChatRoomScreen* room = nullptr;
            // Opening is asynchronous: the room must be visible for this conversation and its
            // messages must have arrived. The search runs anew on each pass, and `room` keeps the
            // match for the steps below.
            QVERIFY(spin([&] {
                for (ChatRoomScreen* r : app.findChildren<ChatRoomScreen*>())
                    if (r->conversationId() == first && r->isVisible()) room = r;
                return room && !ChatController::I().messagesFor(first).value().isEmpty();
            }));
            QVERIFY(out.waitNone());
            save(app, QStringLiteral("demo-conversation.png"));

            auto* composer = qobject_cast<Composer*>(room->composer());
            QVERIFY(composer);
            auto* field = composer->findChild<QPlainTextEdit*>();
            QVERIFY(field);
            // The text goes in as key presses, so it takes the same path as typing, and Return
            // sends it.
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("Hello from the demo test"));
            QTest::keyClick(field, Qt::Key_Return);
            // The text alone is not enough: an entry with an id of 0 or less does not count, and
            // the wait goes on until one with a positive id appears.
            QVERIFY(spin([first] {
                for (const Message& m : ChatController::I().messagesFor(first).value())
                    if (m.body() == QStringLiteral("Hello from the demo test") && m.id() > 0) return true;
                return false;
            }));
            QVERIFY(out.waitNone());
            save(app, QStringLiteral("demo-sent.png"));
            // Stops the chat controller while the application, the wiring and the demo server are
            // still alive.
            runTask(ChatController::I().stop());
        }
    }
};

// The class is declared in a source file, so its generated moc code has to be included below it.
QUILTA_TEST(DemoAppTest)
#include "test_demo_app.moc"
