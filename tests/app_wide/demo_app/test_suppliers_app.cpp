// The whole application against the demo server, as scripts/run shows it: the Suppliers tab in
// the home shell, its creation sheet, and the AI agents page opened from the rail, at 1280x800
// and 800x600. Saves pictures for a look (under $QUILTA_RENDER_DIR, else
// /tmp/quilta-suppliers-app).
#include "chat/engine/chat_controller.h"
#include "demo_server.h"
#include "desktop/deep_links.h"
#include "app_wide/demo_app/desktop_test_env.h"
#include "kits/login/login_providers.h"
#include "screens/agents/agents_screen.h"
#include "screens/chat/chat_room_screen.h"
#include "screens/home/context/context_creator.h"
#include "screens/home/context/context_row.h"
#include "screens/home/context/context_tab.h"
#include "screens/home/home_shell.h"
#include "screens/home/lists/home_lists_hub.h"
#include "assembly/screen_factories.h"
#include "shell/engine_wiring.h"
#include "screens/sign_in/login_screen.h"
#include "support/demo_app_wiring.h"
#include "support/demo_server_env.h"
#include "support/test_registry.h"

#include "widgets/controls.h"

#include <QtCore/QFile>
#include <QtWidgets/QLineEdit>

using namespace quilta;
using namespace quilta::test;

namespace {

// The size tag is part of the name passed in, so the two data rows write separate pictures, such
// as "suppliers-1280x800.png" and "suppliers-800x600.png". A second run overwrites them.
void suppliersShot(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("QUILTA_RENDER_DIR", QStringLiteral("/tmp/quilta-suppliers-app"));
    QDir().mkpath(dir);
    w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace

class SuppliersAppTest : public QObject {
    Q_OBJECT
private slots:
    // The same walk runs once per row. Steps that depend on the layout ask the shell whether it is
    // wide instead of comparing the size.
    void suppliersAndAgents_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x600") << QSize(800, 600);
    }
    void suppliersAndAgents() {
        QFETCH(QSize, size);
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        DesktopTestEnv env;
        Clock::setForTest(nullptr);  // the demo server's pace, in real time
        DemoServerEnv server;
        QVERIFY2(server.start(), qPrintable(server.error));
        server->setPeersAnswer(false);
        DemoAppWiring wiring;
        {
            // The inner block makes the application go away before the wiring, the server and the
            // environment declared above it. Inside it, this object is declared before the
            // application and so outlives it.
            RequestsOut out;
            QuiltaApp app;
            app.resize(size);
            app.show();
            QVERIFY(QTest::qWaitForWindowExposed(&app));
            QVERIFY(signInAsDemoUser(app));
            // The shell may lie below the content or be the content itself, and findChild covers
            // only the first case.
            HomeShell* shell = app.content()->findChild<HomeShell*>();
            if (!shell) shell = qobject_cast<HomeShell*>(app.content());
            QVERIFY(shell);

            // The Suppliers tab.
            shell->selectTab(HomeTab::context);
            ContextTab* tab = nullptr;
            // The tab is looked up again on each pass because it may not exist yet; the pointer
            // that satisfied the last pass is used from here on.
            QVERIFY(spin([&] {
                tab = app.findChild<ContextTab*>();
                return tab && tab->isVisible() && tab->rows().size() >= 4;
            }));
            // Requests are left to settle before each picture, so that it does not catch a
            // half-filled page.
            QVERIFY(out.waitNone());
            suppliersShot(app, "suppliers-" + tag);

            // A row opens its conversation in the home shell.
            emit tab->rowFor(7101)->tapped();
            // More than one room can exist at a time, so each is checked, and a hidden one with
            // the right id does not count.
            QVERIFY(spin([&] {
                for (ChatRoomScreen* r : app.findChildren<ChatRoomScreen*>())
                    if (r->conversationId() == 7101 && r->isVisible()) return true;
                return false;
            }));
            QVERIFY(out.waitNone());
            suppliersShot(app, "suppliers-open-" + tag);
            // In the narrow layout the open conversation has to be left before the tab can be used
            // again.
            if (!shell->isWide()) {
                // The navigator is asked to pop only if the shell did not handle the step back;
                // doing both could leave one page too many.
                QVERIFY(shell->handleBack() || Navigator::root()->maybePop());
                QVERIFY(spin([&] { return tab->isVisible(); }));
            }

            // The creation sheet.
            tab->newButton()->click();
            ContextCreator* creator = nullptr;
            // The sheet searches on its own after opening. Choosing earlier would work on an empty
            // or changing list.
            QVERIFY(spin([&] {
                creator = app.findChild<ContextCreator*>();
                return creator && !creator->searching() && !creator->results().isEmpty();
            }));
            // A demand without a conversation yet.
            for (int i = 0; i < creator->results().size(); ++i)
                if (creator->results()[i].value("code").toString() == QLatin1String("OS-2075")) creator->chooseResult(i);
            // If no result carries the wanted code, the loop above chooses nothing and the test
            // stops here rather than in create().
            QVERIFY(creator->selected());
            creator->toggleMember(2);
            QVERIFY(out.waitNone());
            suppliersShot(app, "suppliers-sheet-" + tag);
            creator->create();
            // Waits until the sheet is destroyed, not merely hidden, because findChild would still
            // return a hidden one.
            QVERIFY(spin([&] { return !app.findChild<ContextCreator*>(); }));
            // The new conversation's id is not fixed, only its lower bound. The bound of 7301
            // keeps the room opened earlier, 7101, from passing as the new one.
            QVERIFY(spin([&] {
                for (ChatRoomScreen* r : app.findChildren<ChatRoomScreen*>())
                    if (r->conversationId() >= 7301 && r->isVisible()) return true;
                return false;
            }));
            // The result is ignored on purpose: with nothing to pop the walk can go on just the
            // same.
            if (!shell->isWide()) Navigator::root()->maybePop();

            // The AI agents page from the rail's entry.
            Routes::pageOrPush(QStringLiteral("screen:ai"), Routes::build(QStringLiteral("agents"), {}));
            AgentsScreen* agents = nullptr;
            // Both agents must have their rows before the last one is tapped, otherwise "last"
            // could mean a different agent.
            QVERIFY(spin([&] {
                agents = app.findChild<AgentsScreen*>();
                return agents && agents->isVisible() && agents->rowWidgets().size() == 2;
            }));
            emit agents->rowWidgets().last()->tapped();  // Quote Drafter: a new conversation
            QVERIFY(spin([&] {
                for (ChatRoomScreen* r : app.findChildren<ChatRoomScreen*>())
                    if (r->conversationId() >= 5000 && r->isVisible()) return true;
                return false;
            }));
            QVERIFY(out.waitNone());
            suppliersShot(app, "agents-" + tag);
            // The engine is stopped and awaited while the application and the server still exist,
            // so its shutdown does not run against destroyed objects.
            runTask(ChatController::I().stop());
        }
        // Comes after the block, when no page of the application is left that could use the
        // routes.
        Routes::resetForTest();
    }
};

QUILTA_TEST(SuppliersAppTest)
#include "test_suppliers_app.moc"
