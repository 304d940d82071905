// The store of shares and this device's live shares: merges, send rules at their boundaries, the
// heartbeat, expiry, the server's ending codes, stop, stop-all and resumption.
#include "core/location/live_shares.h"
#include "core/location/location_api.h"
#include "core/location/location_test_env.h"
#include "platform/prefs.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

constexpr double kLat0 = 35.6812;
constexpr double kLng0 = 139.7671;
constexpr double kMetresPerDegree = 111195.0;

const QString kUpdate = QStringLiteral("location_share_update");
const QString kStop = QStringLiteral("location_share_stop");

QString liveIso(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate); }

// A fix `metres` north of the starting point.
PositionFix northBy(double metres, double accuracy = 8) { return fixAt(kLat0 + metres / kMetresPerDegree, kLng0, accuracy); }

QJsonArray storedRuns() {
    return QJsonDocument::fromJson(Prefs::I().getString(QString::fromLatin1(LiveShareService::kPrefsKey)).toUtf8()).array();
}

}  // namespace

class LiveSharesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<LocationTestEnv> env_;

    LocationTestEnv& env() { return *env_; }
    LiveShareService& service() { return LiveShareService::I(); }

    // A live share started on the server and on this device; returns its id.
    qint64 startLive(int minutes = 60) {
        const QJsonObject reply = runTask(LocationApi::start(42, northBy(0), true, minutes));
        const LiveShare share = LiveShare::fromJson(reply.value("share"));
        runTask(service().start(share));
        return share.id();
    }
    // Sends a fix and waits until its update (when one is expected) was answered.
    void sendAndSettle(const PositionFix& fix, int expectUpdates) {
        env().platform->emitFix(fix);
        if (expectUpdates > env().requests(kUpdate)) QVERIFY(env().waitRequests(kUpdate, expectUpdates));
        QVERIFY(waitUntil([&] { return storeMatchesServer(); }, 3000));
        env().settle();
        QCOMPARE(env().requests(kUpdate), expectUpdates);
    }
    // The answer of the last update reached the store (share 1, the first of a test).
    bool storeMatchesServer() {
        if (env().requests(kUpdate) == 0) return true;
        const auto stored = LocationStore::I().byId(1);
        return stored && stored->lat() == std::optional<double>(env().location.share(1).value("lat").toDouble());
    }

private slots:
    void init() { env_ = std::make_unique<LocationTestEnv>(); }
    void cleanup() { env_.reset(); }

    // ---- LocationStore ----

    void storeApply_data() {
        QTest::addColumn<QJsonObject>("incoming");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<double>("lat");
        const QJsonObject base{{"share_id", 5}, {"position_at", "2026-09-21T10:00:00Z"}, {"lat", 1.0}, {"lng", 1.0}, {"active", true}};
        QTest::newRow("id missing") << QJsonObject{{"lat", 9.0}} << false << 1.0;
        QTest::newRow("id 0") << QJsonObject{{"share_id", 0}, {"lat", 9.0}} << false << 1.0;
        QTest::newRow("newer position") << QJsonObject{{"share_id", 5}, {"position_at", "2026-09-21T10:00:05Z"}, {"lat", 2.0}} << true << 2.0;
        QTest::newRow("older position, still active")
            << QJsonObject{{"share_id", 5}, {"position_at", "2026-09-21T09:59:00Z"}, {"lat", 3.0}, {"active", true}} << false << 1.0;
        QTest::newRow("older position, nothing said about active")
            << QJsonObject{{"share_id", 5}, {"position_at", "2026-09-21T09:59:00Z"}, {"lat", 3.0}} << false << 1.0;
        QTest::newRow("older position, no longer active")
            << QJsonObject{{"share_id", 5}, {"position_at", "2026-09-21T09:59:00Z"}, {"lat", 3.0}, {"active", false}} << true << 3.0;
        QTest::newRow("unparsable time") << QJsonObject{{"share_id", "5"}, {"position_at", "later"}, {"lat", 4.0}} << true << 4.0;
    }
    void storeApply() {
        QFETCH(QJsonObject, incoming);
        QFETCH(bool, changes);
        QFETCH(double, lat);
        LocationStore& store = LocationStore::I();
        store.apply(QJsonObject{{"share_id", 5}, {"conversation_id", 42}, {"position_at", "2026-09-21T10:00:00Z"}, {"lat", 1.0}, {"lng", 1.0},
                                {"active", true}});
        QSignalSpy spy(&store, &LocationStore::changed);
        store.apply(incoming);
        QCOMPARE(spy.count(), changes ? 1 : 0);
        QCOMPARE(store.byId(5)->lat(), std::optional<double>(lat));
        QCOMPARE(store.byId(5)->conversationId(), 42);
        QCOMPARE(store.shares().size(), 1);
    }

    void storeKeepsArrivalOrderPerConversation() {
        LocationStore& store = LocationStore::I();
        store.apply(QJsonObject{{"share_id", 9}, {"conversation_id", 1}});
        store.apply(QJsonObject{{"share_id", 3}, {"conversation_id", 2}});
        store.apply(QJsonObject{{"share_id", 4}, {"conversation_id", 1}});
        store.apply(QJsonObject{{"share_id", 9}, {"conversation_id", 1}, {"lat", 2}});
        QList<qint64> ids;
        for (const LiveShare& s : store.forConversation(1)) ids.append(s.id());
        QCOMPARE(ids, (QList<qint64>{9, 4}));
        QVERIFY(!store.byId(7));
    }

    void inactiveCopyEndsTheLocalRun() {
        const qint64 id = startLive();
        QVERIFY(service().isRunning(id));
        LocationStore::I().apply(QJsonObject{{"share_id", id}, {"active", false}});
        env().settle();
        QVERIFY(!service().isRunning(id));
        QVERIFY(!service().streaming());
        QCOMPARE(env().requests(kStop), 0);
    }

    // ---- start ----

    void startRules_data() {
        QTest::addColumn<QJsonObject>("share");
        QTest::addColumn<bool>("runs");
        const qint64 now = LocationTestEnv::kStartMs;
        QTest::newRow("live and active") << QJsonObject{{"share_id", 8}, {"active", true}, {"expires_at", liveIso(now + 60000)}} << true;
        QTest::newRow("static") << QJsonObject{{"share_id", 8}, {"kind", "static"}, {"active", true}} << false;
        QTest::newRow("expired") << QJsonObject{{"share_id", 8}, {"active", true}, {"expires_at", liveIso(now - 1)}} << false;
        QTest::newRow("id 0") << QJsonObject{{"share_id", 0}, {"active", true}} << false;
    }
    void startRules() {
        QFETCH(QJsonObject, share);
        QFETCH(bool, runs);
        QSignalSpy spy(&service(), &LiveShareService::changed);
        runTask(service().start(LiveShare(share)));
        QCOMPARE(service().isRunning(8), runs);
        QCOMPARE(service().streaming(), runs);
        QCOMPARE(service().heartbeatRunning(), runs);
        QCOMPARE(storedRuns().size(), runs ? 1 : 0);
        runTask(service().start(LiveShare(share)));  // a second start of the same share changes nothing
        QCOMPARE(spy.count(), runs ? 1 : 0);
    }

    void shareWithoutExpiryRunsOneHour() {
        runTask(service().start(LiveShare(QJsonObject{{"share_id", 8}, {"active", true}})));
        const QJsonObject entry = storedRuns().at(0).toObject();
        QCOMPARE(entry.value("id").toInt(), 8);
        QCOMPARE(entry.value("uid").toInt(), 7);
        const QDateTime exp = QDateTime::fromString(entry.value("exp").toString(), Qt::ISODateWithMs);
        QCOMPARE(exp.timeSpec(), Qt::LocalTime);
        QCOMPARE(exp.toMSecsSinceEpoch(), LocationTestEnv::kStartMs + 3600 * 1000);
        QCOMPARE(env().platform->liveStreams().first()->settings.distanceFilterM, 5);
    }

    // ---- send rules ----

    void sendRules_data() {
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<bool>("sent");
        QTest::newRow("10 m after 20 s") << 20000 << 10.0 << 8.0 << false;
        QTest::newRow("10 m after 29.9 s") << 29900 << 10.0 << 8.0 << false;
        QTest::newRow("10 m after 30 s") << 30000 << 10.0 << 8.0 << true;
        QTest::newRow("14.9 m after 6 s") << 6000 << 14.9 << 8.0 << false;
        QTest::newRow("15 m after 6 s") << 6000 << 15.0 << 8.0 << true;
        QTest::newRow("50 m after 3 s") << 3000 << 50.0 << 8.0 << false;
        QTest::newRow("50 m after 4.9 s") << 4900 << 50.0 << 8.0 << false;
        QTest::newRow("50 m after 5 s") << 5000 << 50.0 << 8.0 << true;
        QTest::newRow("accuracy 0") << 40000 << 50.0 << 0.0 << false;
        QTest::newRow("accuracy 2,500 m") << 40000 << 50.0 << 2500.0 << false;
        QTest::newRow("accuracy 2,000 m") << 40000 << 50.0 << 2000.0 << true;
    }
    void sendRules() {
        QFETCH(int, afterMs);
        QFETCH(double, metres);
        QFETCH(double, accuracy);
        QFETCH(bool, sent);
        const qint64 id = startLive();
        env().advance(1000);  // off the heartbeat's beat, so it never resends within 43 s
        sendAndSettle(northBy(0), 1);
        QCOMPARE(LocationStore::I().byId(id)->lat(), std::optional<double>(kLat0));
        env().advance(afterMs);
        QCOMPARE(env().requests(kUpdate), 1);
        sendAndSettle(northBy(metres, accuracy), sent ? 2 : 1);
        if (sent) {
            const RecordedRequest last = env().chat().requests(Route::chatAction(kUpdate)).last();
            QCOMPARE(last.formValue("share_id"), QString::number(id));
            QCOMPARE(last.formValue("accuracy").toDouble(), accuracy);
        }
    }

    void heartbeatResendsTheLastFixEvery30s() {
        startLive();
        env().advance(1000);
        sendAndSettle(northBy(0), 1);
        env().advance(29000);  // heartbeats at 15 s and 30 s after the start: 14 s and 29 s since the update
        QCOMPARE(env().requests(kUpdate), 1);
        env().advance(15000);  // 44 s since it: the heartbeat resends
        QVERIFY(env().waitRequests(kUpdate, 2));
        const RecordedRequest again = env().chat().requests(Route::chatAction(kUpdate)).last();
        QCOMPARE(again.formValue("lat").toDouble(), kLat0);
    }

    void expiredRunEndsWithoutAStopRequest() {
        const qint64 id = startLive(1);
        env().advance(45000);
        QVERIFY(service().isRunning(id));
        env().advance(15000);  // the heartbeat at 60 s sees the expiry
        QVERIFY(!service().isRunning(id));
        QVERIFY(!service().streaming());
        QVERIFY(!service().heartbeatRunning());
        QCOMPARE(env().requests(kStop), 0);
        QCOMPARE(storedRuns().size(), 0);
    }

    void serverEndings_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stillRuns");
        QTest::newRow("share_ended") << "ended" << false;
        QTest::newRow("share_not_found") << "unknown" << false;
        QTest::newRow("other server error") << "error" << true;
    }
    void serverEndings() {
        QFETCH(QString, how);
        QFETCH(bool, stillRuns);
        qint64 id = 0;
        if (how == "unknown") {
            id = 77;
            runTask(service().start(LiveShare(QJsonObject{{"share_id", id}, {"active", true}})));
        } else {
            id = startLive();
        }
        if (how == "ended") env().location.endShare(id);
        if (how == "error") env().location.failWith(kUpdate, 500);
        env().platform->emitFix(northBy(0));
        QVERIFY(env().waitRequests(kUpdate, 1));
        QVERIFY(waitUntil([&] { return service().isRunning(id) != true || stillRuns; }, 3000));
        env().settle(20);
        QCOMPARE(service().isRunning(id), stillRuns);
        QCOMPARE(env().requests(kStop), 0);
        if (how == "ended") QCOMPARE(LocationStore::I().byId(id)->active(), false);
    }

    // ---- stop and stopAll ----

    void stopAskesTheServerAfterEndingLocally() {
        const qint64 id = startLive();
        auto running = startTask(service().stop(id));
        QVERIFY(!service().isRunning(id));  // before the server answered
        QVERIFY(waitUntil([&] { return running->done; }, 5000));
        QCOMPARE(running->value, std::optional<bool>(true));
        QCOMPARE(LocationStore::I().byId(id)->active(), false);
        QVERIFY(env().prompts->toasts.isEmpty());
    }

    void failedRemoteStopToastsAndReportsFalse() {
        const qint64 id = startLive();
        env().location.failWith(kStop, 500);
        QCOMPARE(runTask(service().stop(id)), false);
        QVERIFY(!service().isRunning(id));
        QCOMPARE(env().prompts->toasts, QStringList{"Could not stop right now. Try again."});
        QCOMPARE(runTask(service().stop(id, false)), true);
    }

    void stopAllClearsRunsBeforeWaiting() {
        const qint64 a = startLive();
        const qint64 b = startLive();
        env().location.failWith(kStop, 500);
        auto running = startTask(quietStopAll());
        QVERIFY(!service().isRunning(a));
        QVERIFY(!service().isRunning(b));
        QVERIFY(!service().streaming());
        QVERIFY(!service().heartbeatRunning());
        QVERIFY(waitUntil([&] { return running->done; }, 5000));
        QCOMPARE(env().requests(kStop), 2);
        QCOMPARE(storedRuns().size(), 0);
        QVERIFY(env().prompts->toasts.isEmpty());
    }

    // ---- resume ----

    void resume_data() {
        QTest::addColumn<QJsonArray>("stored");
        QTest::addColumn<QList<qint64>>("resumed");
        const qint64 now = LocationTestEnv::kStartMs;
        const QJsonObject mine{{"id", 5}, {"exp", liveIso(now + 600000)}, {"uid", 7}};
        QTest::newRow("own share") << QJsonArray{mine} << QList<qint64>{5};
        QTest::newRow("id as text, local expiry")
            << QJsonArray{QJsonObject{{"id", "6"}, {"exp", QDateTime::fromMSecsSinceEpoch(now + 600000).toString(Qt::ISODateWithMs)}, {"uid", "7"}}}
            << QList<qint64>{6};
        QTest::newRow("other user dropped") << QJsonArray{mine, QJsonObject{{"id", 9}, {"exp", liveIso(now + 600000)}, {"uid", 8}}}
                                            << QList<qint64>{5};
        QTest::newRow("expired dropped") << QJsonArray{QJsonObject{{"id", 9}, {"exp", liveIso(now)}, {"uid", 7}}, mine} << QList<qint64>{5};
        QTest::newRow("id 0 dropped") << QJsonArray{QJsonObject{{"id", 0}, {"exp", liveIso(now + 600000)}, {"uid", 7}}} << QList<qint64>{};
        QTest::newRow("null expiry dropped") << QJsonArray{QJsonObject{{"id", 9}, {"exp", "null"}, {"uid", 7}}, mine} << QList<qint64>{5};
        QTest::newRow("not an object") << QJsonArray{42, mine} << QList<qint64>{5};
    }
    void resume() {
        QFETCH(QJsonArray, stored);
        QFETCH(QList<qint64>, resumed);
        Prefs::I().setString(LiveShareService::kPrefsKey, QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
        runTask(service().resume());
        QCOMPARE(service().runningIds(), resumed);
        QCOMPARE(service().streaming(), !resumed.isEmpty());
        const QJsonArray rewritten = storedRuns();
        QCOMPARE(rewritten.size(), resumed.size());
        for (int i = 0; i < resumed.size(); ++i) QCOMPARE(rewritten.at(i).toObject().value("id").toInteger(), resumed.at(i));
    }

    void resumeWithoutPermissionDeletesTheList() {
        Prefs::I().setString(LiveShareService::kPrefsKey,
                             QStringLiteral("[{\"id\":5,\"exp\":\"%1\",\"uid\":7}]").arg(liveIso(LocationTestEnv::kStartMs + 600000)));
        env().platform->permission = LocationPermission::denied;
        runTask(service().resume());
        QVERIFY(service().runningIds().isEmpty());
        QVERIFY(!Prefs::I().contains(LiveShareService::kPrefsKey));
        QCOMPARE(env().platform->permissionRequests, 0);
    }

    void unreadableListIsLeftAlone() {
        Prefs::I().setString(LiveShareService::kPrefsKey, QStringLiteral("[{\"id\":5,\"exp\""));
        runTask(service().resume());
        QVERIFY(service().runningIds().isEmpty());
        QCOMPARE(Prefs::I().getString(LiveShareService::kPrefsKey), QStringLiteral("[{\"id\":5,\"exp\""));
    }

    // ---- the position stream ----

    void streamFailureToastsAndRetriesAfter20s() {
        startLive();
        QCOMPARE(env().platform->streamsOpened, 1);
        env().platform->failStreams();
        env().settle();
        QVERIFY(!service().streaming());
        QVERIFY(service().heartbeatRunning());
        QCOMPARE(env().prompts->toasts, QStringList{"Location stopped responding. Sharing resumes when the signal is back."});
        env().advance(19000);
        QCOMPARE(env().platform->streamsOpened, 1);
        env().advance(1000);
        QCOMPARE(env().platform->streamsOpened, 2);
        QVERIFY(service().streaming());
    }

private:
    QCoro::Task<bool> quietStopAll() {
        co_await service().stopAll();
        co_return true;
    }
};

QUILTA_TEST(LiveSharesTest)
#include "test_live_shares.moc"
