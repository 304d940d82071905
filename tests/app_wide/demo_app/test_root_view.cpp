#include "core/net/session.h"
#include "desktop_test_env.h"
#include "shell/desktop_shell.h"
#include "shell/placeholder_pages.h"
#include "support/test_registry.h"

#include <QtCore/QDir>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QVBoxLayout>

using namespace quilta;
using namespace quilta::test;

namespace {

// The co_return makes this a coroutine, so it yields a real task with nothing to wait for; the
// start and stop hooks need one to return.
QCoro::Task<void> finished() { co_return; }

// Records what the root view asks of the chat engine.
struct EngineRecorder {
    QStringList calls;
    // Empty means no conversation is open. The hook reads it when called, so a test may set it
    // after install().
    std::optional<qint64> open;
    QList<qint64> opened;

    // The hooks capture this recorder, so it must outlive whatever calls the engine link. The
    // tests declare it before the app, which is therefore destroyed first.
    void install() {
        EngineLink::Ops ops;
        // This lambda is not itself a coroutine: the name is recorded at the moment of the call,
        // even if the returned task is never awaited.
        ops.start = [this] { calls << QStringLiteral("start"); return finished(); };
        ops.stop = [this] { calls << QStringLiteral("stop"); return finished(); };
        ops.onForeground = [this] { calls << QStringLiteral("foreground"); };
        ops.onBackground = [this] { calls << QStringLiteral("background"); };
        ops.openConversationId = [this] { return open; };
        ops.openConversation = [this](qint64 id) { opened << id; };
        ops.initNotifications = [this] { calls << QStringLiteral("notifications"); };
        EngineLink::I().setOps(ops);
    }
};

// Records the sign-in screens the root view builds.
struct SignInRecorder {
    QList<SignInContext> contexts;
    void install() {
        // Keeps a copy of the context before building the page, so a test can later read its
        // expiry flag or invoke its sign-in callback directly.
        QuiltaApp::factories().signIn = [this](const SignInContext& ctx) {
            contexts << ctx;
            return new SignInPlaceholder(ctx);
        };
    }
};

}  // namespace

class RootViewTest : public QObject {
    Q_OBJECT
private slots:
    void storedTokenGoesStraightHome() {
        DesktopTestEnv env;
        env.api.signIn(QStringLiteral("stored-token"), 7);
        // Dropping the session and loading it again makes the login come from what was stored, not
        // from what signIn() left in memory.
        Session::resetForTest();
        runTask(Session::I().load());
        QVERIFY(Session::I().isLoggedIn());
        EngineRecorder engine;
        engine.install();
        SignInRecorder signIn;
        signIn.install();
        QuiltaApp app;
        pumpEvents();
        // The key joins the page, the user id and the language, so a change of user or language
        // gives another key: home-8-en, home-7-pt.
        QCOMPARE(app.contentKey(), QStringLiteral("home-7-en"));
        QVERIFY(qobject_cast<HomePlaceholder*>(app.content()));
        QVERIFY(signIn.contexts.isEmpty());
        // Compares the whole list: start comes before notifications, and any further engine call
        // during start-up would fail here.
        QCOMPARE(engine.calls, (QStringList{"start", "notifications"}));
        QCOMPARE(Navigator::root(), app.navigator());
    }

    void storedSessionThatFailedToLoadMeansSignedOut() {
        DesktopTestEnv env;
        env.api.signIn(QStringLiteral("stored-token"), 7);
        EngineRecorder engine;
        engine.install();
        // The session itself is signed in, but the false passed here makes the view disregard it:
        // the sign-in page shows and the engine is not touched.
        QuiltaApp app(nullptr, false);
        QCOMPARE(app.contentKey(), QStringLiteral("sign-in"));
        QVERIFY(engine.calls.isEmpty());
        // Signing in again makes the session count.
        env.api.signIn(QStringLiteral("fresh"), 7);
        app.onSignedIn();
        QCOMPARE(app.contentKey(), QStringLiteral("home-7-en"));
    }

    // In openAtExpiry, 0 stands for no open conversation, since the test copies only positive ids
    // to the recorder. Conversation 42 is expected back only when user 7 returns; user 8 gets an
    // empty list.
    void expiryThenSignInReopensTheConversation_data() {
        QTest::addColumn<qint64>("openAtExpiry");
        QTest::addColumn<qint64>("nextUser");
        QTest::addColumn<QList<qint64>>("reopened");
        QTest::newRow("same user") << qint64(42) << qint64(7) << QList<qint64>{42};
        QTest::newRow("another user") << qint64(42) << qint64(8) << QList<qint64>{};
        QTest::newRow("nothing open") << qint64(0) << qint64(7) << QList<qint64>{};
    }
    void expiryThenSignInReopensTheConversation() {
        QFETCH(qint64, openAtExpiry);
        QFETCH(qint64, nextUser);
        QFETCH(QList<qint64>, reopened);
        DesktopTestEnv env;
        env.api.signIn(QStringLiteral("token-a"), 7);
        EngineRecorder engine;
        engine.install();
        if (openAtExpiry > 0) engine.open = openAtExpiry;
        SignInRecorder signIn;
        signIn.install();
        QuiltaApp app;
        // Raises the navigator's depth to 2, so the later depth of 1 shows that expiry also
        // removes pushed pages.
        app.navigator()->push(new QWidget(), QStringLiteral("chat_room/42"));

        emit SessionExpiryBus::I().expired();
        QTRY_COMPARE(app.contentKey(), QStringLiteral("sign-in"));
        // The emptiness test must come first: last() on an empty list is invalid, and this
        // condition is evaluated repeatedly while waiting.
        QTRY_VERIFY(!signIn.contexts.isEmpty() && signIn.contexts.last().sessionExpired);
        QVERIFY(!Session::I().isLoggedIn());
        QCOMPARE(app.navigator()->depth(), 1);
        QVERIFY(engine.calls.contains(QStringLiteral("stop")));
        auto* page = qobject_cast<SignInPlaceholder*>(app.content());
        QVERIFY(page && page->showsExpiryBanner());

        // A second expiry while signed out changes nothing.
        const int built = signIn.contexts.size();
        emit SessionExpiryBus::I().expired();
        pumpEvents();
        QCOMPARE(signIn.contexts.size(), built);

        env.api.signIn(QStringLiteral("token-b"), nextUser);
        // Signs in through the callback the page was given, so the app learns of it the way it
        // would from the page. The token must already be set for nextUser.
        signIn.contexts.last().onSignedIn();
        QCOMPARE(engine.opened, reopened);
        QVERIFY(!app.sessionExpired());
        // The remembered conversation is used up by any sign-in, also by another user's, so 42
        // cannot reopen at some later one.
        QVERIFY(!app.rememberedConversation());
        QCOMPARE(app.contentKey(), QStringLiteral("home-%1-en").arg(nextUser));
        QCOMPARE(engine.calls.count(QStringLiteral("start")), 2);
        QCOMPARE(engine.calls.count(QStringLiteral("notifications")), 1);  // once per process
    }

    void languageChangeGivesANewHome() {
        DesktopTestEnv env;
        env.api.signIn(QStringLiteral("token"), 7);
        EngineRecorder engine;
        engine.install();
        QuiltaApp app;
        // A QPointer turns null when its widget is destroyed, so the checks below prove that the
        // old home and shell are deleted and not merely hidden.
        QPointer<QWidget> home = app.content();
        QPointer<DesktopShell> shell = app.shell();
        QCOMPARE(shell->menuBar()->actions().at(1)->text(), QStringLiteral("Chat"));
        AppLang::set(QStringLiteral("pt"));
        pumpEvents();
        QCOMPARE(app.contentKey(), QStringLiteral("home-7-pt"));
        QVERIFY(!home);
        QVERIFY(!shell);
        QCOMPARE(app.shell()->menuBar()->actions().at(1)->text(), QStringLiteral("Conversa"));
        QVERIFY(Session::I().isLoggedIn());
        // Still the one start from building the app: a new language replaces the widgets without
        // restarting the engine.
        QCOMPARE(engine.calls.count(QStringLiteral("start")), 1);
        QCOMPARE(Navigator::root(), app.navigator());
        AppLang::set(QString());
    }

    void unreadTotalReachesTheBadgeAtOnce() {
        DesktopTestEnv env;
        env.api.signIn(QStringLiteral("token"), 7);
        EngineRecorder engine;
        engine.install();
        QWidget window;
        runTask(DesktopWindow::I().init(&window, {}));
        // Set before the app exists, so the first badge has to come from the current value and not
        // from a change signal.
        EngineLink::I().unreadTotal().set(5);
        QuiltaApp app;
        QCOMPARE(env.badges, (QList<QPair<int, QString>>{{5, "5"}}));
        // Above 99 only the text is capped: the badge gets the number 130 with the text 99+.
        EngineLink::I().unreadTotal().set(130);
        QCOMPARE(env.badges.last(), qMakePair(130, QStringLiteral("99+")));
        // Signed out: the engine keeps its last total, the sign-in page shows none of it.
        runTask(Session::I().logout());
        pumpEvents();
        QCOMPARE(EngineLink::I().unreadTotal().value(), 130);
        QCOMPARE(env.badges.last().first, 0);
    }

    void focusDrivesForegroundAndBackground() {
        DesktopTestEnv env;
        env.api.signIn(QStringLiteral("token"), 7);
        EngineRecorder engine;
        engine.install();
        QuiltaApp app;
        // Drops the calls made while the app was built, so the exact list below holds focus and
        // visibility changes only.
        engine.calls.clear();
        DesktopWindow& w = DesktopWindow::I();
        w.focused().set(false);
        w.focused().set(true);
        // The window still has focus here: hiding it is enough for background, and showing it
        // again is enough for foreground.
        w.hidden().set(true);
        w.hidden().set(false);
        QCOMPARE(engine.calls, (QStringList{"background", "foreground", "background", "foreground"}));
        // Signed out: nothing.
        runTask(Session::I().logout());
        // Forgets whatever the logout recorded; an empty list afterwards then means that losing
        // focus sent nothing.
        engine.calls.clear();
        w.focused().set(false);
        QVERIFY(engine.calls.isEmpty());
    }

    void engineMessagesBecomeToasts() {
        DesktopTestEnv env;
        QWidget window;
        window.resize(800, 600);
        auto* app = new QuiltaApp(&window);
        app->resize(800, 600);
        window.show();
        pumpEvents();
        EngineLink::I().postToast(QStringLiteral("Conversation pinned"));
        QVERIFY(messengerKey().currentBar());
        EngineLink::I().postToast(QStringLiteral("   "));
        QVERIFY(messengerKey().currentBar());
    }

    // The factor is system times value, held between 0.8 and 2.2: 2.0 × 1.3 = 2.6 becomes 2.2, and
    // 0.85 × 0.9 = 0.765 becomes 0.8. A value of 1.0 passes the system scale through without
    // limits, so 0.5 stays 0.5.
    void textScaleFactor_data() {
        QTest::addColumn<double>("system");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("factor");
        QTest::newRow("1.3 of 2.0 clamped") << 2.0 << 1.3 << 2.2;
        QTest::newRow("0.9 of 0.85 clamped") << 0.85 << 0.9 << 0.8;
        QTest::newRow("1.0 leaves 1.7") << 1.7 << 1.0 << 1.7;
        QTest::newRow("1.0 leaves 0.5") << 0.5 << 1.0 << 0.5;
        QTest::newRow("1.15 of 1.0") << 1.0 << 1.15 << 1.15;
    }
    void textScaleFactor() {
        QFETCH(double, system);
        QFETCH(double, value);
        QFETCH(double, factor);
        DesktopTestEnv env;
        QCOMPARE(AppTextScale::factorFor(system, value), factor);
        AppTextScale::setSystemScale(system);
        auto* child = new QWidget();
        AppTextScale scale(child);
        TextScale::value().set(value);
        QCOMPARE(scale.factor(), factor);
        // At 1.0 the child must have no font of its own and go on inheriting. Otherwise its size
        // is the application font times factor / system, since that font already carries the
        // system scale: for 2.0 and 1.3 that is 2.2 / 2.0 = 1.1.
        if (value == 1.0) QVERIFY(!child->testAttribute(Qt::WA_SetFont));
        else QCOMPARE(child->font().pointSizeF(), QApplication::font().pointSizeF() * factor / system);
        // The system scale is static and would otherwise carry over into the next row and the
        // tests after it.
        AppTextScale::setSystemScale(1.0);
    }

    void rendersTheFrame() {
        DesktopTestEnv env;
        env.api.signIn(QStringLiteral("token"), 7);
        const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("frame_shots"));
        QDir().mkpath(dir);
        struct Shot {
            QSize size;
            const char* name;
        };
        // One size on each side of the 820 pixel limit: 1280 gives the wide layout, 800 the narrow
        // one.
        for (const Shot& shot : {Shot{QSize(1280, 800), "home_1280x800.png"}, Shot{QSize(800, 600), "home_800x600.png"}}) {
            QWidget window;
            window.resize(shot.size);
            auto* layout = new QVBoxLayout(&window);
            // Without margins the app gets the full window width, the figure that the wide check
            // below is based on.
            layout->setContentsMargins(0, 0, 0, 0);
            auto* app = new QuiltaApp(&window);
            layout->addWidget(app);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            pumpEvents();
            const bool wide = shot.size.width() >= 820;
            QCOMPARE(DesktopPane::I().wide, wide);
            Routes::openConversation(app->content(), 42);
            Routes::openChatInfo(app->content(), 42);
            pumpEvents();
            // The chat info is checked in the side pane in the wide layout only.
            if (wide) QVERIFY(DesktopPane::I().side().value());
            const QImage image = window.grab().toImage();
            QVERIFY(image.save(QDir(dir).filePath(QString::fromLatin1(shot.name))));
        }
        runTask(Session::I().logout());
        QWidget window;
        window.resize(800, 600);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SignInPlaceholder({true, {}}));
        window.show();
        pumpEvents();
        QVERIFY(window.grab().toImage().save(QDir(dir).filePath(QStringLiteral("sign_in_expired_800x600.png"))));
    }
};

QUILTA_TEST(RootViewTest)
#include "test_root_view.moc"
