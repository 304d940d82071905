// Whether the chat server answers: what the HTTP client's replies say about it, the grace after a
// lost realtime channel, the back-off attempts while it does not answer, and the one "back".
#include "core/net/api_test_env.h"
#include "core/net/server_reach.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// The route scripted on the test server and the action sent by ping() must name the same thing, or
// the request would miss the reply set up for it.
const Route kPing = Route::chatAction(QStringLiteral("ping"));

// Makes one chat request and drops the failure. A cut connection or an error status may throw
// here, but the tests look only at what ServerReach made of the outcome.
void ping() {
    try {
        runTask(Api::I().chat(QStringLiteral("ping")));
    } catch (const ApiException&) {
    }
}

}  // namespace

// The tests share the ServerReach::I() singleton, and each builds its own ApiTestEnv before
// touching it.
class ServerReachTest : public QObject {
    Q_OBJECT
private slots:
    void chatRepliesDecide_data() {
        QTest::addColumn<int>("status");  // 0: the connection is cut without an answer
        QTest::addColumn<bool>("reachable");
        QTest::newRow("cut without an answer") << 0 << false;
        QTest::newRow("an error status is an answer") << 500 << true;
        QTest::newRow("a refusal is an answer") << 403 << true;
        QTest::newRow("ok") << 200 << true;
    }
    void chatRepliesDecide() {
        QFETCH(int, status);
        QFETCH(bool, reachable);
        ApiTestEnv env;
        // Status 0 cuts the connection, 200 sends a JSON body and the rest send an error, so the
        // 403 row goes through Reply::error(403, "nope") and must still count as an answer.
        env.servers.chat().on(kPing, status == 0     ? Reply::drop()
                                     : status == 200 ? Reply::json(QJsonObject{{"ok", true}})
                                                     : Reply::error(status, "nope"));
        ping();
        QCOMPARE(ServerReach::I().isReachable(), reachable);
    }

    void timeoutCountsAsNoAnswerAndTheNextReplyIsBackOnce() {
        ApiTestEnv env;
        QSignalSpy back(&ServerReach::I(), &ServerReach::back);
        env.servers.chat().on(kPing, Reply::hang());
        try {
            // The hanging reply never comes, so the limit of 150 is what ends this request.
            runTask(Api::I().chat(QStringLiteral("ping"), {}, 150));
        } catch (const ApiException&) {
        }
        QVERIFY(!ServerReach::I().isReachable());
        QCOMPARE(back.count(), 0);

        env.servers.chat().on(kPing, Reply::json(QJsonObject{{"ok", true}}));
        ping();
        // The second reply finds the server already reachable. The count of 1 below shows that
        // back() marks the change, not each answer.
        ping();
        QVERIFY(ServerReach::I().isReachable());
        QCOMPARE(back.count(), 1);
    }

    void otherServersAndCancelledRequestsSayNothing() {
        ApiTestEnv env;
        env.servers.dorvex().on(Route::get(QStringLiteral("api/drop.php")), Reply::drop());
        try {
            runTask(Api::I().dorvexGet(QStringLiteral("api/drop.php")));
        } catch (const ApiException&) {
        }
        QVERIFY(ServerReach::I().isReachable());

        env.servers.chat().on(kPing, Reply::hang());
        ApiCancel cancel;
        auto task = Api::I().chat(QStringLiteral("ping"), {}, std::nullopt, cancel);
        // The request has to reach the server before it is cancelled, otherwise the test would
        // cover a request that was never sent.
        QVERIFY(env.servers.chat().waitForRequests(kPing, 1));
        cancel.cancel();
        try {
            runTask(std::move(task));
        } catch (const ApiException&) {
        }
        QVERIFY(ServerReach::I().isReachable());
    }

    void attemptsBackOffWhileTheServerDoesNotAnswer() {
        ApiTestEnv env;
        ManualClock& clock = env.useManualClock(1'000'000);
        ServerReach& reach = ServerReach::I();
        reach.noteUnreachable();
        QCOMPARE(clock.pendingTimers(), 0);  // nobody would make the attempt
        // Returns to the reachable state, so that the next noteUnreachable() is a new loss, this
        // time with the spy connected to retryDue.
        reach.noteAnswered();
        QSignalSpy due(&reach, &ServerReach::retryDue);
        reach.noteUnreachable();
        reach.noteUnreachable();  // already known: no second schedule
        QCOMPARE(clock.nextDueIn(), ServerReach::kRetryDelaysMs[0]);
        clock.advance(ServerReach::kRetryDelaysMs[0]);
        QCOMPARE(due.count(), 1);
        QCOMPARE(clock.nextDueIn(), ServerReach::kRetryDelaysMs[1]);
        // Each step jumps to the next due time and fires one attempt: 1 before the loop and 10 in
        // it make 11. By then the delay has settled on the last entry of the table.
        for (int i = 0; i < 10; ++i) clock.advance(clock.nextDueIn());
        QCOMPARE(due.count(), 11);
        QCOMPARE(clock.nextDueIn(), ServerReach::kRetryDelaysMs[std::size(ServerReach::kRetryDelaysMs) - 1]);

        reach.noteAnswered();
        QCOMPARE(reach.retryAttempt(), 0);
        // Far more time than a leftover timer needs, so an unchanged count shows that the answer
        // ended the schedule.
        clock.advance(120'000);
        QCOMPARE(due.count(), 11);
    }

    void aLostChannelCountsOnlyAfterItsGrace() {
        ApiTestEnv env;
        ManualClock& clock = env.useManualClock(1'000'000);
        ServerReach& reach = ServerReach::I();
        reach.noteChannelDropped();
        clock.advance(ServerReach::kDropGraceMs - 1);
        reach.noteAnswered();  // back within the grace: nothing happened
        // Together with the step above this passes the end of the first grace, so a timer that the
        // answer had not stopped would have fired by now.
        clock.advance(ServerReach::kDropGraceMs);
        QVERIFY(reach.isReachable());

        reach.noteChannelDropped();
        clock.advance(ServerReach::kDropGraceMs);
        QVERIFY(!reach.isReachable());
    }

    void whenBackRunsOnceWhileItsContextLives() {
        ApiTestEnv env;
        ServerReach& reach = ServerReach::I();
        int runs = 0;
        auto context = std::make_unique<QObject>();
        reach.whenBack(context.get(), [&runs] { ++runs; });
        int orphanRuns = 0;
        {
            // This context dies before the server is back, so its action must never run.
            QObject gone;
            reach.whenBack(&gone, [&orphanRuns] { ++orphanRuns; });
        }
        reach.noteUnreachable();
        reach.noteAnswered();
        QCOMPARE(runs, 0);  // from the event loop, not inside the signal
        QVERIFY(waitUntil([&runs] { return runs == 1; }, 5000));
        // A second loss and return: the action was used up by the first one and runs stays at 1.
        reach.noteUnreachable();
        reach.noteAnswered();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
        QCOMPARE(orphanRuns, 0);

        // A context gone between the signal and the loop's turn drops the action.
        auto later = std::make_unique<QObject>();
        int laterRuns = 0;
        reach.whenBack(later.get(), [&laterRuns] { ++laterRuns; });
        reach.noteUnreachable();
        reach.noteAnswered();
        // The signal has been sent but the event loop has not turned yet, which is the gap this
        // case needs.
        later.reset();
        QCoreApplication::processEvents();
        QCOMPARE(laterRuns, 0);
    }
};
QUILTA_TEST(ServerReachTest)

#include "test_server_reach.moc"
