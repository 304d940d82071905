// From the sign-in page to the home shell through the root view, against the fake business server.
#include "chat/engine/chat_controller.h"
#include "core/net/session.h"
#include "desktop/deep_links.h"
#include "desktop_test_env.h"
#include "kits/login/login_providers.h"
#include "screens/chat/chat_room_screen.h"
#include "screens/chat/composer/composer.h"
#include "screens/home/home_shell.h"
#include "screens/home/lists/home_header.h"
#include "screens/home/lists/home_list_pane.h"
#include "screens/home/lists/home_lists_hub.h"
#include "assembly/screen_factories.h"
#include "shell/routes.h"
#include "screens/sign_in/login_screen.h"
#include "support/fake_business_auth.h"
#include "support/test_registry.h"

#include <QtWidgets/QLineEdit>

using namespace quilta;
using namespace quilta::test;

namespace {

// Finishes without suspending, so the engine's start and stop can be swapped for functions that do
// nothing but log the call.
QCoro::Task<void> nothing() { co_return; }

}  // namespace

class SignInToHomeTest : public QObject {
    Q_OBJECT
private slots:
    // Signs in through the real page with typed keys and follows the root view from "sign-in" to
    // the home. The engine is reduced to a log of its start and stop calls, so no chat engine has
    // to run behind the shell.
    void passwordSignInReachesTheHome() {
        DesktopTestEnv env;
        DeepLinks::resetForTest();
        VarenoLoginProviders::resetForTest();
        FakeBusinessAuth auth(env.api.servers);
        auth.addAccount(QStringLiteral("ana@quilta.test"), QStringLiteral("correct horse"),
                        QJsonObject{{QStringLiteral("id"), 42}, {QStringLiteral("name"), QStringLiteral("Ana")}});
        QStringList engine;
        EngineLink::Ops ops;
        ops.start = [&engine] { engine << QStringLiteral("start"); return nothing(); };
        ops.stop = [&engine] { engine << QStringLiteral("stop"); return nothing(); };
        EngineLink::I().setOps(ops);
        // The plug-ins are emptied before the factories are installed, because installing fills
        // them again: the other test calls the conversation plug-in straight afterwards. In the
        // reverse order the shell would come up without its plug-ins.
        HomeShell::plugins() = {};
        HomeListsHub::resetForTest();
        installScreenFactories();

        QuiltaApp app;
        app.resize(1000, 760);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QCOMPARE(app.contentKey(), QStringLiteral("sign-in"));
        QVERIFY(DeepLinks::I().started());
        auto* page = qobject_cast<LoginScreen*>(app.content());
        QVERIFY(page);

        QTest::keyClicks(page->emailField(), QStringLiteral("ana@quilta.test"));
        QTest::keyClicks(page->passwordField(), QStringLiteral("correct horse"));
        QTest::keyClick(page->passwordField(), Qt::Key_Return);
        // The key is built from the account's id and the language, so id 42 from the account added
        // above gives "home-42-en". A plain "home" check would not notice the wrong user.
        QVERIFY(spin([&app] { return app.contentKey() == QStringLiteral("home-42-en"); }, 5000));
        QVERIFY(Session::I().isLoggedIn());
        // findChild searches below a widget and never returns the widget itself, so both cases are
        // tried: the content is the shell, or it wraps the shell.
        QVERIFY(qobject_cast<HomeShell*>(app.content()) || app.content()->findChild<HomeShell*>());
        // The real lists and header, bound to this shell.
        QVERIFY(spin([&app] { return app.content()->findChild<HomeListPane*>() != nullptr; }, 5000));
        QVERIFY(app.content()->findChild<HomeHeader*>());
        QVERIFY(bool(HomeListsHub::I().selectTab));
        // The engine's start may come after the shell is already built, so this waits for the log
        // entry instead of reading it once.
        QVERIFY(spin([&engine] { return engine.contains(QStringLiteral("start")); }, 5000));

        HomeShell::plugins() = {};
        HomeListsHub::resetForTest();
        DeepLinks::resetForTest();
        VarenoLoginProviders::resetForTest();
    }

    // A conversation page can be made in two ways, by the named route and by the home shell's
    // plug-in. Both must give a room whose composer is bound to the same conversation as the room.
    void conversationPagesCarryTheComposer() {
        DesktopTestEnv env;
        ChatController::resetForTest();
        HomeShell::plugins() = {};
        installScreenFactories();
        PageArgs args;
        args.id = 12;
        // Neither page is given a parent here, so the unique pointers own them.
        std::unique_ptr<QWidget> routed(Routes::build(QStringLiteral("chat_room"), args));
        std::unique_ptr<QWidget> embedded(HomeShell::plugins().conversation(34));
        // Both pairs need the same type to stand in one braced list, and qint64 also lets QCOMPARE
        // match the ids without a conversion.
        for (const auto& [page, id] : {std::pair{routed.get(), qint64(12)}, std::pair{embedded.get(), qint64(34)}}) {
            auto* room = qobject_cast<ChatRoomScreen*>(page);
            QVERIFY(room);
            QCOMPARE(room->conversationId(), id);
            auto* composer = qobject_cast<Composer*>(room->composer());
            QVERIFY(composer);
            QCOMPARE(composer->conversationId(), id);
        }
        QVERIFY(qobject_cast<ChatRoomScreen*>(embedded.get())->embedded());
        // The pages go before the controller is reset, so no room is left alive across the reset.
        routed.reset();
        embedded.reset();
        HomeShell::plugins() = {};
        ChatController::resetForTest();
    }
};

QUILTA_TEST(SignInToHomeTest)
#include "test_sign_in_to_home.moc"
