/*
 * Checks the start-up sequence at two levels: the runner with made-up steps, and the standard
 * steps with a real window. The runner takes a list of steps in order and returns a report of what
 * ran and what failed; a step is awaited, guarded or merely started. The helper coroutines below
 * stand for steps that succeed, throw, or stay suspended until a gate opens. The standard steps
 * share one StartupState, which carries the render view in and brings the root view and the
 * session failure flag out.
 */
#include "desktop_test_env.h"
#include "shell/app_startup.h"
#include "support/test_registry.h"

#include <QCoro/QCoroSignal>
#include <QtWidgets/QVBoxLayout>

#include <stdexcept>

using namespace quilta;
using namespace quilta::test;

namespace {

// Takes the name by value because a coroutine keeps its own copy of such a parameter; the log is a
// pointer, so it must outlive the task.
QCoro::Task<void> record(QStringList* log, QString name) {
    *log << name;
    co_return;
}

// Logs first and throws afterwards, so the log proves that the step was entered although it
// failed.
QCoro::Task<void> fail(QStringList* log, QString name) {
    *log << name;
    throw std::runtime_error("step broke");
    // Never reached, but its presence makes the function a coroutine. Without it the exception
    // would leave the call itself instead of being held in the task until that is awaited.
    co_return;
}

// A service that runs until the test lets it go.
struct Gate : QObject {
    Q_OBJECT
public:
    void open() { emit opened(); }
signals:
    void opened();
};

// Suspends between its two log entries. A signal is not kept for later listeners, so the gate may
// be opened only once this coroutine is waiting at it.
QCoro::Task<void> waitAtGate(QStringList* log, Gate* gate) {
    *log << QStringLiteral("service started");
    co_await qCoro(gate, &Gate::opened);
    *log << QStringLiteral("service finished");
}

QCoro::Task<void> brokenService() {
    throw std::runtime_error("service broke");
    co_return;
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void standardOrder() {
        auto state = std::make_shared<StartupState>();
        const QList<StartupStep> steps = AppStartup::standardSteps(state);
        QStringList names;
        QString kinds;
        for (const StartupStep& s : steps) {
            names << s.name;
            // One letter per step keeps names and kinds comparable by position: the tenth letter,
            // "s", belongs to "connectivity", and the fifth, "g", to "version".
            kinds += s.kind == StartupStep::Kind::Awaited ? QLatin1Char('a') : s.kind == StartupStep::Kind::Guarded ? QLatin1Char('g') : QLatin1Char('s');
        }
        QCOMPARE(names, (QStringList{"ui_binding", "error_reporter", "release_notes", "system_bars", "version", "ui_language",
                                     "date_formats", "session", "text_scale", "connectivity", "media_auto_download",
                                     "desktop_window", "update_checker", "root_view"}));
        // Awaited, except the guarded release notes and version, and the three started services.
        QCOMPARE(kinds, QStringLiteral("aagagaaaassasa"));
    }

    // Mixes good, failing and suspended steps of the three kinds and puts "root" last, so its log
    // entry shows that nothing before it stopped the sequence.
    void aFailingStepIsLoggedAndStartupGoesOn() {
        QStringList log;
        Gate gate;
        QList<StartupStep> steps;
        using K = StartupStep::Kind;
        bool meaningApplied = false;
        steps << StartupStep{"first", K::Awaited, [&log] { return record(&log, "first"); }, {}};
        // The last member is called when the step fails; it lets a step say what its failure means
        // for the rest of the application.
        steps << StartupStep{"broken", K::Awaited, [&log] { return fail(&log, "broken"); }, [&meaningApplied] { meaningApplied = true; }};
        steps << StartupStep{"guarded", K::Guarded, [&log] { return fail(&log, "guarded"); }, {}};
        steps << StartupStep{"service", K::Started, [&log, &gate] { return waitAtGate(&log, &gate); }, {}};
        steps << StartupStep{"crashing service", K::Started, [] { return brokenService(); }, {}};
        steps << StartupStep{"root", K::Awaited, [&log] { return record(&log, "root"); }, {}};
        // Expected messages have to be announced before the run, and Qt Test fails the test if one
        // of them does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("start-up step broken failed"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("crashing service failed"));
        const StartupReport report = runTask(AppStartup::run(steps));
        QCOMPARE(report.ran, (QStringList{"first", "broken", "guarded", "service", "crashing service", "root"}));
        // A started service that breaks is only warned about and does not count as failed, while a
        // guarded step that throws does.
        QCOMPARE(report.failed, (QStringList{"broken", "guarded"}));
        QVERIFY(meaningApplied);
        // The started service did not hold up the root.
        QCOMPARE(log, (QStringList{"first", "broken", "guarded", "service started", "root"}));
        gate.open();
        QTRY_COMPARE(log.last(), QStringLiteral("service finished"));
    }

    // Runs the standard steps unchanged except for the updater, which is made to throw in order to
    // show that a broken service neither stops the start nor enters the failed list.
    void theWholeSequenceEndsInTheRootView() {
        DesktopTestEnv env;
        env.api.signIn(QStringLiteral("stored"), 7);
        // The session object starts afresh after the sign-in, so user 7 in the home key below has
        // to come from what the sequence loads.
        Session::resetForTest();
        QWidget window;
        window.resize(900, 700);
        auto* renderView = new QWidget(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(renderView);
        auto state = std::make_shared<StartupState>();
        state->renderView = renderView;
        state->arguments = QStringList{QStringLiteral("quilta")};
        StartupHooks::I().startUpdater = [] { return brokenService(); };
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("update_checker failed"));
        const StartupReport report = runTask(AppStartup::run(AppStartup::standardSteps(state)));
        // Cleared before the checks, since a failing QVERIFY returns at once and would leave the
        // broken updater to later tests.
        StartupHooks::I() = {};
        QVERIFY2(report.failed.isEmpty(), qPrintable(report.failed.join(',')));
        QVERIFY(state->root);
        QCOMPARE(state->root->parentWidget(), renderView);
        QCOMPARE(state->root->contentKey(), QStringLiteral("home-7-en"));
        QVERIFY(DesktopWindow::I().initialised());
        // The test never shows the window, so it is the sequence that made it visible.
        QVERIFY(window.isVisible());
    }

    void aSessionThatFailsToLoadStartsSignedOut() {
        DesktopTestEnv env;
        env.api.signIn(QStringLiteral("stored"), 7);
        QWidget window;
        auto* renderView = new QWidget(&window);
        auto state = std::make_shared<StartupState>();
        state->renderView = renderView;
        QList<StartupStep> steps = AppStartup::standardSteps(state);
        for (StartupStep& step : steps) {
            // Only the work is replaced; the step keeps its name, its kind and its reaction to
            // failure, which the flag checked below depends on.
            if (step.name == QLatin1String("session")) step.run = [] { return brokenService(); };
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("start-up step session failed"));
        const StartupReport report = runTask(AppStartup::run(steps));
        QCOMPARE(report.failed, QStringList{"session"});
        QVERIFY(state->sessionLoadFailed);
        QVERIFY(state->root);
        // A sign-in for user 7 is stored here too, yet a session that cannot be loaded must lead
        // to the sign-in page and not to a half-loaded home.
        QCOMPARE(state->root->contentKey(), QStringLiteral("sign-in"));
    }
};

QUILTA_TEST(StartupTest)
#include "test_startup.moc"
