// Connection-location reporting: the preferences' clamps, when pings are due, the company notice
// and its acknowledgement, the personal policy in the background, the IP fallback and failures.
#include "core/location/connection_location.h"
#include "core/location/location_test_env.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

const QString kPing = QStringLiteral("location_ping");
constexpr qint64 kMinute = 60000;

QString agoIso(qint64 ms) { return FakeChatLocation::isoUtc(LocationTestEnv::kStartMs - ms); }

}  // namespace

class ConnectionLocationTest : public QObject {
    Q_OBJECT
    std::unique_ptr<LocationTestEnv> env_;
    LocationTestEnv& env() { return *env_; }
    ConnectionLocation& cl() { return ConnectionLocation::I(); }

    QJsonObject& prefs() { return env().location.prefsFor(7); }
    void personal(bool enabled) {
        prefs().insert("policy", "personal");
        prefs().insert("enabled", enabled);
    }
    void companyAcked() {
        prefs().insert("policy", "company");
        prefs().insert("notice_ack_at", "2026-09-01T08:00:00Z");
    }
    // The position comes at once from the single request (no stream).
    void quickFix() {
        env().platform->streamsOpen = false;
        env().platform->single = fixAt(35.6812, 139.7671, 9);
    }
    void startAndLoad() {
        cl().start();
        QVERIFY(waitUntil([&] { return cl().loaded(); }, 5000));
        env().settle();
    }
    int pings() { return int(env().location.pings.size()); }
    bool waitPings(int n) { return waitUntil([&] { return pings() >= n; }, 5000); }

private slots:
    void init() { env_ = std::make_unique<LocationTestEnv>(); }
    void cleanup() { env_.reset(); }

    void preferencesAreClamped_data() {
        QTest::addColumn<QJsonValue>("interval");
        QTest::addColumn<QJsonValue>("retention");
        QTest::addColumn<int>("intervalMin");
        QTest::addColumn<int>("retentionDays");
        QTest::newRow("in range") << QJsonValue(30) << QJsonValue(90) << 30 << 90;
        QTest::newRow("too small") << QJsonValue(2) << QJsonValue(0) << 5 << 1;
        QTest::newRow("too large") << QJsonValue(1000) << QJsonValue(400) << 240 << 365;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QJsonValue(QJsonValue::Undefined) << 15 << 30;
        QTest::newRow("as text") << QJsonValue("60") << QJsonValue("7") << 60 << 7;
    }
    void preferencesAreClamped() {
        QFETCH(QJsonValue, interval);
        QFETCH(QJsonValue, retention);
        QFETCH(int, intervalMin);
        QFETCH(int, retentionDays);
        personal(false);
        prefs().remove("interval_min");
        prefs().remove("retention_days");
        if (!interval.isUndefined()) prefs().insert("interval_min", interval);
        if (!retention.isUndefined()) prefs().insert("retention_days", retention);
        startAndLoad();
        QCOMPARE(cl().intervalMin(), intervalMin);
        QCOMPARE(cl().retentionDays(), retentionDays);
        QVERIFY(!cl().company());
        QVERIFY(!cl().enabled());
        QCOMPARE(pings(), 0);
    }

    void firstPingTimedFromTheLastRecord_data() {
        QTest::addColumn<qint64>("lastAgoMs");
        QTest::addColumn<qint64>("firstPingAfterMs");
        QTest::newRow("no last record: at once") << qint64(-1) << qint64(0);
        QTest::newRow("20 min ago: at once") << 20 * kMinute << qint64(0);
        QTest::newRow("5 min ago: 14 min after it") << 5 * kMinute << 9 * kMinute;
    }
    void firstPingTimedFromTheLastRecord() {
        QFETCH(qint64, lastAgoMs);
        QFETCH(qint64, firstPingAfterMs);
        personal(true);
        quickFix();
        if (lastAgoMs >= 0) prefs().insert("last", QJsonObject{{"created_at", agoIso(lastAgoMs)}});
        startAndLoad();
        if (firstPingAfterMs == 0) {
            QVERIFY(waitPings(1));
            QCOMPARE(env().location.pings.first().value("reason"), QString("open"));
            return;
        }
        for (qint64 t = kMinute; t < firstPingAfterMs; t += kMinute) env().advance(kMinute);
        env().settle(20);
        QCOMPARE(pings(), 0);
        env().advance(kMinute);
        QVERIFY(waitPings(1));
        QCOMPARE(env().location.pings.first().value("reason"), QString("interval"));
        QCOMPARE(env().location.pings.first().value("lat").toDouble(), 35.6812);
    }

    void nextPingFollowsTheServer_data() {
        QTest::addColumn<qint64>("nextInS");  // -1: left out
        QTest::addColumn<qint64>("waitS");
        QTest::newRow("10 s waits a minute") << qint64(10) << qint64(60);
        QTest::newRow("200,000 s waits a day") << qint64(200000) << qint64(86400);
        QTest::newRow("600 s") << qint64(600) << qint64(600);
        QTest::newRow("none: the interval") << qint64(-1) << qint64(20 * 60);
    }
    void nextPingFollowsTheServer() {
        QFETCH(qint64, nextInS);
        QFETCH(qint64, waitS);
        personal(true);
        prefs().insert("interval_min", 20);
        quickFix();
        if (nextInS < 0) env().location.sendNextInS = false;
        else env().location.nextInS = nextInS;
        startAndLoad();
        QVERIFY(waitPings(1));
        QVERIFY(waitUntil([&] { return cl().nextMs() > 0; }, 3000));
        QCOMPARE(cl().nextMs(), LocationTestEnv::kStartMs + waitS * 1000);
    }

    void companyNoticeComesBeforeAnyPing() {
        quickFix();  // defaults: company policy, no "active" (on), notice not acknowledged
        env().location.nextInS = 900;
        startAndLoad();
        QVERIFY(cl().company());
        QVERIFY(cl().enabled());
        QVERIFY(!cl().noticeAcked());
        QCOMPARE(env().prompts->notices, 1);
        QCOMPARE(env().prompts->noticeInterval, 15);
        QCOMPARE(env().prompts->noticeRetention, 30);
        env().advance(2 * kMinute);
        QCOMPARE(pings(), 0);
        QCOMPARE(env().prompts->notices, 1);  // one notice at a time
        QCOMPARE(env().requests("location_notice_ack"), 0);

        env().prompts->noticeAck.settle(true);  // "Got it"
        QVERIFY(waitPings(1));
        const auto ack = env().chat().requests(Route::chatAction("location_notice_ack"));
        const auto ping = env().chat().requests(Route::chatAction(kPing));
        QCOMPARE(ack.size(), 1);
        QVERIFY(ack.first().sequence < ping.first().sequence);
        QCOMPARE(env().location.pings.first().value("reason"), QString("open"));
        QVERIFY(env().location.pings.first().has("lat"));
        QVERIFY(cl().noticeAcked());
        QVERIFY(!prefs().value("notice_ack_at").toString().isEmpty());
    }

    void noticeWaitsForTheWindow() {
        env().prompts->windowReady = false;
        startAndLoad();
        QCOMPARE(env().prompts->notices, 0);
        env().prompts->windowReady = true;
        env().advance(3000);
        QCOMPARE(env().prompts->notices, 1);
    }

    void personalPolicyPausesInTheBackground() {
        personal(true);
        quickFix();
        cl().setForeground(false);
        startAndLoad();
        env().advance(2 * kMinute);
        QCOMPARE(pings(), 0);
        cl().setForeground(true);
        QVERIFY(waitPings(1));
        QCOMPARE(env().location.pings.first().value("reason"), QString("interval"));
    }

    void companyPolicyRunsInTheBackground() {
        companyAcked();
        quickFix();
        cl().setForeground(false);
        startAndLoad();
        QVERIFY(waitPings(1));
    }

    void personalPolicyNeedsThePermission() {
        personal(true);
        quickFix();
        env().platform->permission = LocationPermission::denied;
        startAndLoad();
        env().settle(20);
        QCOMPARE(pings(), 0);
        QCOMPARE(cl().nextMs(), qint64(0));  // no new retry time
        QCOMPARE(env().platform->permissionRequests, 0);
        QVERIFY(env().prompts->asked.isEmpty());
    }

    void personalPolicyWithoutAFixRetriesIn5Min() {
        personal(true);
        env().platform->streamsOpen = false;  // no stream, no single fix, no last known
        startAndLoad();
        env().advance(10000);
        QVERIFY(waitUntil([&] { return cl().nextMs() > 0; }, 3000));
        QCOMPARE(cl().nextMs(), LocationTestEnv::kStartMs + 10000 + 300000);
        QCOMPARE(pings(), 0);
    }

    void companyFallsBackToTheAddress_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<qint64>("pingAtMs");
        QTest::newRow("permission refused") << 0 << qint64(0);
        QTest::newRow("location off") << 1 << qint64(0);
        QTest::newRow("no answer within 45 s") << 2 << qint64(45000);
    }
    void companyFallsBackToTheAddress() {
        QFETCH(int, how);
        QFETCH(qint64, pingAtMs);
        companyAcked();
        env().platform->permission = LocationPermission::denied;
        env().platform->answer = how == 0 ? LocationPermission::deniedForever : LocationPermission::whileInUse;
        env().platform->serviceOn = how != 1;
        env().platform->requestHangs = how == 2;
        startAndLoad();
        if (pingAtMs > 0) {
            env().advance(pingAtMs - 1);
            QCOMPARE(pings(), 0);
            env().advance(1);
        }
        QVERIFY(waitPings(1));
        const FakeChatLocation::Ping ping = env().location.pings.first();
        QCOMPARE(ping.value("source"), QString("ip"));
        QVERIFY(!ping.has("lat"));
        QCOMPARE(ping.value("reason"), QString("open"));
    }

    void disabledStopsPingingUntilTheNextRead() {
        personal(true);
        quickFix();
        env().location.failWith(kPing, 403, "disabled");
        startAndLoad();
        QVERIFY(waitUntil([&] { return !cl().enabled(); }, 5000));
        env().advance(30 * kMinute);
        QCOMPARE(env().requests(kPing), 1);
        env().location.failWith(kPing, 0);
        cl().setEnabledLocally(true);
        env().advance(kMinute);
        QVERIFY(waitPings(1));
    }

    void failedPingRetriesIn5Min() {
        personal(true);
        quickFix();
        env().location.failWith(kPing, 500);
        startAndLoad();
        QVERIFY(env().waitRequests(kPing, 1));
        QVERIFY(waitUntil([&] { return cl().nextMs() > 0; }, 3000));
        QCOMPARE(cl().nextMs(), LocationTestEnv::kStartMs + 300000);
        QVERIFY(cl().enabled());
    }

    void failedPreferencesReadIsRetriedByTheTick() {
        env().location.failWith("location_prefs", 500);
        cl().start();
        QVERIFY(env().waitRequests("location_prefs", 1));
        // the failed answer is taken in before the clock moves (replies are decoded on a worker)
        QVERIFY(waitUntil([&] { return !cl().refreshing(); }, 5000));
        QVERIFY(!cl().loaded());
        env().location.failWith("location_prefs", 0);
        env().advance(kMinute);
        QVERIFY(waitUntil([&] { return cl().loaded(); }, 5000));
    }

    void stopForgetsThePolicy() {
        companyAcked();
        quickFix();
        startAndLoad();
        QVERIFY(waitPings(1));
        cl().stop();
        QVERIFY(!cl().isRunning());
        QVERIFY(!cl().enabled());
        QVERIFY(!cl().loaded());
        env().advance(60 * kMinute);
        QCOMPARE(pings(), 1);
        QCOMPARE(env().requests("location_prefs"), 1);
    }
};

QUILTA_TEST(ConnectionLocationTest)
#include "test_connection_location.moc"
