// What scripts/run shows: the demo user signs in under the company's policy, sees the notice,
// and "Got it" sends the acknowledgement and a ping with the demo feed's position, read through
// the QtPositioning service from the demo server's NMEA feed.
#include "core/location/connection_location.h"
#include "core/location/live_shares.h"
#include "core/location/location_api.h"
#include "core/net/api.h"
#include <QtCore/QJsonArray>
#include "core/location/location_test_env.h"
#include "support/demo_engine_env.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

// Both tests talk to a demo server that init starts anew, with the QtPositioning platform
// installed and only the prompts faked. Qt Test runs init before and cleanup after each test slot,
// so a test begins with new prompts and a new environment.
class LocationDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DemoEngineEnv> env_;
    std::shared_ptr<FakeLocationPrompts> prompts_;

private slots:
    void init() {
        env_ = std::make_unique<DemoEngineEnv>();
        QVERIFY2(env_->start(), qPrintable(env_->error));
        // The name with its equals sign is 23 bytes long, so mid(23) leaves just the value. If the
        // server's text has no such line, nothing is set here, and the check below fails unless
        // the process already had the variable.
        for (const QByteArray& line : env_->server->envFileText().split('\n'))
            if (line.startsWith("QUILTA_POSITION_SOURCE=")) qputenv("QUILTA_POSITION_SOURCE", line.mid(23));
        QVERIFY(qEnvironmentVariableIsSet("QUILTA_POSITION_SOURCE"));
        resetLocationServices();
        LocationPlatform::install(makeQtLocationPlatform());
        prompts_ = std::make_shared<FakeLocationPrompts>();
        LocationPrompts::install(prompts_);
    }
    void cleanup() {
        // The engine stops while the server and the location services still exist. The null checks
        // matter because cleanup also runs after an init that failed halfway.
        if (env_ && env_->engine) runTask(env_->engine->stop());
        resetLocationServices();
        env_.reset();
        LocationPrompts::resetForTest();
        LocationPlatform::resetForTest();
        qunsetenv("QUILTA_POSITION_SOURCE");
    }

    void noticeThenAPingWithTheFeedsPosition() {
        FakeHttpServer& chat = env_->server->servers().chat();
        runTask(env_->engine->start());
        QVERIFY(waitUntil([this] { return prompts_->notices == 1; }, 10000));
        QCOMPARE(prompts_->noticeInterval, 5);
        // No ping may go out while the notice is open; settling noticeAck below is what lets the
        // first one through.
        QCOMPARE(chat.requestCount(Route::chatAction("location_ping")), 0);
        prompts_->noticeAck.settle(true);
        QVERIFY(chat.waitForRequests(Route::chatAction("location_ping"), 1, 30000));
        const RecordedRequest ping = chat.requests(Route::chatAction("location_ping")).first();
        // Counted once the ping has arrived, so this also shows that the acknowledgement was sent
        // by then, and not twice.
        QCOMPARE(chat.requestCount(Route::chatAction("location_notice_ack")), 1);
        QCOMPARE(ping.formValue("reason"), QString("open"));
        // A tolerance of 0.01 degrees, roughly a kilometre, lets the feed's position move a little
        // between runs while still telling it from another place.
        QVERIFY2(std::abs(ping.formValue("lat").toDouble() - 35.683) < 0.01, qPrintable(ping.formValue("lat")));
        QVERIFY2(std::abs(ping.formValue("lng").toDouble() - 139.764) < 0.01, qPrintable(ping.formValue("lng")));
        QVERIFY(ping.formValue("accuracy").toDouble() > 0);
        // The next ping follows the demo's 5-minute interval.
        const qint64 sentAt = QDateTime::currentMSecsSinceEpoch();
        // sentAt is taken after the ping arrived, so five minutes from the ping falls slightly
        // before sentAt plus five. Asking for four leaves a minute of slack and still rules out a
        // much shorter interval.
        QVERIFY(waitUntil([sentAt] { return ConnectionLocation::I().nextMs() >= sentAt + 4 * 60000; }, 5000));

        // The ping is in My history today, named by its place.
        const QJsonObject today = runTask(LocationApi::historyDays(QString(), std::nullopt, QStringLiteral("today"), QString(), std::nullopt));
        // The comparisons inside the loops run only for a matching item. Without this flag an
        // empty history would pass.
        bool found = false;
        for (const QJsonValue& day : today.value("days").toArray())
            for (const QJsonValue& group : day.toObject().value("groups").toArray())
                for (const QJsonValue& item : group.toObject().value("items").toArray()) {
                    const QJsonObject i = item.toObject();
                    const qint64 at = QDateTime::fromString(i.value("created_at").toString(), Qt::ISODate).toMSecsSinceEpoch();
                    // History may hold other entries, so the ping is recognised by its app and by
                    // a time within a minute of sentAt.
                    if (std::abs(at - sentAt) < 60000 && i.value("app").toString() == QLatin1String("quilta_app")) {
                        found = true;
                        QCOMPARE(group.toObject().value("place").toString(), QStringLiteral("Marunouchi, Chiyoda, Tokyo"));
                        QCOMPARE(i.value("os").toString(), ping.formValue("platform"));
                    }
                }
        QVERIFY(found);
    }

    // A stopped live share is stopped in its message too: the conversation read again (as after
    // a restart) shows it ended.
    void stoppedShareEndsItsMessage() {
        PositionFix fix;
        fix.lat = 35.6812;
        fix.lng = 139.7671;
        fix.accuracyM = 12;
        fix.timeMs = QDateTime::currentMSecsSinceEpoch();
        const QJsonObject started = runTask(LocationApi::start(101, fix, true, 15));
        const qint64 shareId = started.value("share").toObject().value("share_id").toInteger();
        QVERIFY(shareId > 0);
        // Asks the server again at each call, so the two uses see the message before and after the
        // stop. It gives an empty object when no message carries the share's id.
        const auto messageOf = [shareId]() -> QJsonObject {
            const QJsonObject reply = runTask(Api::I().chat(QStringLiteral("open_conversation"), ApiParams{{QStringLiteral("conversation_id"), 101}}));
            // The message points to its share through media_id: share 7 is looked up as "loc:7".
            for (const QJsonValue& m : reply.value("messages").toArray())
                if (m.toObject().value("media_id").toString() == QStringLiteral("loc:%1").arg(shareId)) return m.toObject();
            return {};
        };
        QCOMPARE(messageOf().value("location").toObject().value("active").toBool(), true);
        runTask(LocationApi::stop(shareId));
        const QJsonObject after = messageOf();
        QVERIFY(!after.isEmpty());
        // The default of true makes a missing "active" field fail here; with the usual default of
        // false it would look like an ended share.
        QCOMPARE(after.value("location").toObject().value("active").toBool(true), false);
    }
};

QUILTA_TEST(LocationDemoTest)
#include "test_location_demo.moc"
