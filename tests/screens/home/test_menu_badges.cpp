// The badge counters' poll under a hand-driven clock: timing, stop on 403/404, pause and resume.
#include "core/net/api_test_env.h"
#include "screens/home/menu_fixtures.h"
#include "screens/home/menu/menu_badges.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {


// Scripts a fake server's answers for the badge request and checks how the MenuBadges singleton
// fetches, stores and clears its counters. The timing tests install a manual clock before calling
// start(), then advance it and wait for the server's request count to reach the expected total.
// The other tests run refresh() directly, so no timer takes part. Since the counters live in one
// shared object, each test builds its own MenuWorld before touching them.
Reply counters(const QJsonObject& c) { return Reply::json(QJsonObject{{"counters", c}}); }

// Lets a started refresh reach the server and its answer come back.
bool settled(MenuWorld& world, int requests) {
    // The request is awaited first because isInFlight() is also false before a refresh has begun;
    // checking it alone could pass too early. `requests` is the running total for this world, not
    // the number since the last call.
    return world.dorvex().waitForRequests(kBadges, requests) &&
           waitUntil([] { return !MenuBadges::I().isInFlight(); }, 5000);
}

}  // namespace

class MenuBadgesTest : public QObject {
    Q_OBJECT
private slots:
    void pollsEveryThirtySeconds() {
        MenuWorld world;
        ManualClock& clock = world.env.useManualClock(1'700'000'000'000LL);
        world.dorvex().on(kBadges, counters({{"tasks", 2}}));
        MenuBadges::I().start();
        QVERIFY(settled(world, 1));
        QCOMPARE(MenuBadges::I().of("tasks"), 2);
        QCOMPARE(world.dorvex().requests(kBadges).first().bearerToken(), QByteArray("tok-a"));

        // One millisecond short of the period must send nothing. settled() can't show that, as it
        // waits for a request, so the events are pumped and the total compared. The next single
        // millisecond completes the period.
        clock.advance(MenuBadges::kPollMs - 1);
        QCoreApplication::processEvents();
        QCOMPARE(world.dorvex().requestCount(kBadges), 1);
        clock.advance(1);
        QVERIFY(settled(world, 2));
        clock.advance(MenuBadges::kPollMs);
        QVERIFY(settled(world, 3));
        // A second start does not add a second timer; it only refreshes now.
        MenuBadges::I().start();
        QVERIFY(settled(world, 4));
        QCOMPARE(clock.pendingTimers(), 1);
        // With one timer a full period adds exactly one request: start, two ticks, the second
        // start and this tick make 5.
        clock.advance(MenuBadges::kPollMs);
        QVERIFY(settled(world, 5));
        QCOMPARE(world.dorvex().requestCount(kBadges), 5);
    }

    void stopsForGood_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stops");
        QTest::newRow("403") << 403 << true;
        QTest::newRow("404") << 404 << true;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("401") << 401 << false;
        QTest::newRow("429") << 429 << false;
    }
    void stopsForGood() {
        QFETCH(int, status);
        QFETCH(bool, stops);
        MenuWorld world;
        ManualClock& clock = world.env.useManualClock(1'700'000'000'000LL);
        // The first answer succeeds and stores 5, so that the check after the failed second answer
        // can tell kept counters from ones that were never loaded.
        world.dorvex().once(kBadges, counters({{"tasks", 5}}));
        world.dorvex().on(kBadges, Reply::error(status, "no"));
        MenuBadges::I().start();
        QVERIFY(settled(world, 1));
        clock.advance(MenuBadges::kPollMs);
        QVERIFY(settled(world, 2));
        QCOMPARE(MenuBadges::I().isStopped(), stops);
        QCOMPARE(MenuBadges::I().isPolling(), !stops);
        QCOMPARE(MenuBadges::I().of("tasks"), 5);  // failures keep the counters

        // After 403 or 404, neither elapsed time, start() nor a direct refresh() may send
        // anything, so the total stays at 2. After the other statuses the next period brings
        // request 3.
        if (stops) {
            clock.advance(MenuBadges::kPollMs * 3);
            MenuBadges::I().start();
            runTask(MenuBadges::I().refresh());
            QCOMPARE(world.dorvex().requestCount(kBadges), 2);
            QCOMPARE(clock.pendingTimers(), 0);
        } else {
            clock.advance(MenuBadges::kPollMs);
            QVERIFY(settled(world, 3));
        }

        // Sign-out lifts the stop; the next user's start polls again.
        MenuBadges::I().clear();
        QVERIFY(!MenuBadges::I().isStopped());
        QVERIFY(!MenuBadges::I().isPolling());
        QCOMPARE(MenuBadges::I().of("tasks"), 0);
        world.dorvex().on(kBadges, counters({{"tasks", 1}}));
        // The total is 2 or 3 here, depending on the branch taken above, so the next wait is
        // relative to it.
        const int before = world.dorvex().requestCount(kBadges);
        MenuBadges::I().start();
        QVERIFY(settled(world, before + 1));
        QCOMPARE(MenuBadges::I().of("tasks"), 1);
    }

    void pauseAndResume() {
        MenuWorld world;
        ManualClock& clock = world.env.useManualClock(1'700'000'000'000LL);
        world.dorvex().on(kBadges, counters({{"a", 1}}));
        MenuBadges::I().start();
        QVERIFY(settled(world, 1));
        // stop() is only a pause: polling ends, but isStopped() stays false, so a later start()
        // works without clear().
        MenuBadges::I().stop();
        QVERIFY(!MenuBadges::I().isPolling());
        QVERIFY(!MenuBadges::I().isStopped());
        clock.advance(MenuBadges::kPollMs * 4);
        QCoreApplication::processEvents();
        QCOMPARE(world.dorvex().requestCount(kBadges), 1);
        // The four periods missed during the pause are not made up: resuming sends one request at
        // once, then one per period.
        MenuBadges::I().start();
        QVERIFY(settled(world, 2));
        clock.advance(MenuBadges::kPollMs);
        QVERIFY(settled(world, 3));
    }

    void sameCountersDoNotNotify() {
        MenuWorld world;
        world.dorvex().on(kBadges, counters({{"a", 1}, {"b", "7"}}));
        QSignalSpy spy(&MenuBadges::I().counters(), &ObservableBase::changed);
        runTask(MenuBadges::I().refresh());
        runTask(MenuBadges::I().refresh());
        // The first answer changes the empty counters and notifies; the identical second one does
        // not. Changing b from 7 to 8 later brings the count to 2.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(MenuBadges::I().of("b"), 7);
        world.dorvex().on(kBadges, counters({{"a", 1}, {"b", 8}}));
        runTask(MenuBadges::I().refresh());
        QCOMPARE(spy.count(), 2);
    }

    void oneRefreshAtATime() {
        MenuWorld world;
        world.dorvex().on(kBadges, counters({{"a", 1}}).after(100));
        // refresh() is in flight as soon as it is called, before its task is run. The delayed
        // answer keeps it so while the second refresh() finishes without a request of its own.
        auto first = MenuBadges::I().refresh();
        QVERIFY(MenuBadges::I().isInFlight());
        runTask(MenuBadges::I().refresh());
        runTask(std::move(first));
        QCOMPARE(world.dorvex().requestCount(kBadges), 1);
        QVERIFY(!MenuBadges::I().isInFlight());
    }

    void counterValues_data() {
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("key");
        // QtTest needs the row values to match the column type exactly, hence the qint64 casts in
        // the rows.
        QTest::addColumn<qint64>("expected");
        QTest::newRow("number") << QJsonValue(QJsonObject{{"counters", QJsonObject{{"k", 3}}}}) << "k" << qint64(3);
        QTest::newRow("text") << QJsonValue(QJsonObject{{"counters", QJsonObject{{"k", "12"}}}}) << "k" << qint64(12);
        QTest::newRow("garbage") << QJsonValue(QJsonObject{{"counters", QJsonObject{{"k", "x"}}}}) << "k" << qint64(0);
        QTest::newRow("null") << QJsonValue(QJsonObject{{"counters", QJsonObject{{"k", QJsonValue()}}}}) << "k" << qint64(0);
        // 1e300 is beyond the qint64 range and is clamped to its maximum.
        QTest::newRow("huge") << QJsonValue(QJsonObject{{"counters", QJsonObject{{"k", 1e300}}}}) << "k"
                              << std::numeric_limits<qint64>::max();
        QTest::newRow("absent key") << QJsonValue(QJsonObject{{"counters", QJsonObject{{"k", 3}}}}) << "other" << qint64(0);
        // The empty key reads as 0 even though the server sent 3 for it.
        QTest::newRow("empty key") << QJsonValue(QJsonObject{{"counters", QJsonObject{{"", 3}}}}) << "" << qint64(0);
        QTest::newRow("counters not a map") << QJsonValue(QJsonObject{{"counters", QJsonArray{1}}}) << "k" << qint64(0);
        QTest::newRow("list body") << QJsonValue(QJsonArray{1, 2}) << "k" << qint64(0);
    }
    void counterValues() {
        QFETCH(QJsonValue, body);
        QFETCH(QString, key);
        QFETCH(qint64, expected);
        MenuWorld world;
        world.dorvex().on(kBadges, Reply::json(body));
        runTask(MenuBadges::I().refresh());
        QCOMPARE(MenuBadges::I().of(key), expected);
    }

    void answerAfterClearIsDropped() {
        MenuWorld world;
        world.dorvex().on(kBadges, counters({{"a", 9}}).after(150));
        auto task = MenuBadges::I().refresh();
        // The request must have reached the server before clear(), so that an answer really is on
        // its way. The task is then run to its end, since checking earlier would give 0 merely
        // because the 9 had not arrived.
        QVERIFY(world.dorvex().waitForRequests(kBadges, 1));
        MenuBadges::I().clear();
        runTask(std::move(task));
        QCOMPARE(MenuBadges::I().of("a"), 0);
    }
};
QUILTA_TEST(MenuBadgesTest)

#include "test_menu_badges.moc"
