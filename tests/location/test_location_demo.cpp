// What scripts/run shows: the demo user signs in under the company's policy, sees the notice,
// and "Got it" sends the acknowledgement and a ping with the demo feed's position, read through
// the QtPositioning service from the demo server's NMEA feed.
#include "core/location/connection_location.h"
#include "core/location/live_shares.h"
#include "location/location_test_env.h"
#include "support/demo_engine_env.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

// Runs the whole flow against a demo engine with its own demo server, while the prompts are fakes
// that the test answers by hand. init() has to install the position source, the platform and the
// prompts before the test starts the engine. The test then holds the notice's answer back until it
// has checked that no ping went out, and settles it to let the flow go on. cleanup() stops the
// engine before the services and fakes under it are reset.
class LocationDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DemoEngineEnv> env_;
    std::shared_ptr<FakeLocationPrompts> prompts_;

private slots:
    void init() {
        env_ = std::make_unique<DemoEngineEnv>();
        QVERIFY2(env_->start(), qPrintable(env_->error));
        // The prefix with its equals sign is 23 characters long, so mid(23) leaves just the value,
        // including any further equals signs in it.
        for (const QByteArray& line : env_->server->envFileText().split('\n'))
            if (line.startsWith("QUILTA_POSITION_SOURCE=")) qputenv("QUILTA_POSITION_SOURCE", line.mid(23));
        QVERIFY(qEnvironmentVariableIsSet("QUILTA_POSITION_SOURCE"));
        resetLocationServices();
        LocationPlatform::install(makeQtLocationPlatform());
        prompts_ = std::make_shared<FakeLocationPrompts>();
        LocationPrompts::install(prompts_);
    }
    void cleanup() {
        // The null checks cover an init() that failed before there was an engine to stop.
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
        // The notice is on screen but not yet answered, so no position may have left the device.
        QCOMPARE(chat.requestCount(Route::chatAction("location_ping")), 0);
        prompts_->noticeAck.settle(true);
        QVERIFY(chat.waitForRequests(Route::chatAction("location_ping"), 1, 30000));
        const RecordedRequest ping = chat.requests(Route::chatAction("location_ping")).first();
        QCOMPARE(chat.requestCount(Route::chatAction("location_notice_ack")), 1);
        QCOMPARE(ping.formValue("reason"), QString("open"));
        // A tolerance of 0.01 degrees is about 1.1 km of latitude.
        QVERIFY2(std::abs(ping.formValue("lat").toDouble() - 35.683) < 0.01, qPrintable(ping.formValue("lat")));
        QVERIFY2(std::abs(ping.formValue("lng").toDouble() - 139.764) < 0.01, qPrintable(ping.formValue("lng")));
        QVERIFY(ping.formValue("accuracy").toDouble() > 0);
        // The next ping follows the demo's 5-minute interval.
        const qint64 sentAt = QDateTime::currentMSecsSinceEpoch();
        // sentAt is read after the ping has arrived, so the next time may be slightly under five
        // minutes away; four minutes leaves room for that. The wait allows for the schedule being
        // set after the server has recorded the request.
        QVERIFY(waitUntil([sentAt] { return ConnectionLocation::I().nextMs() >= sentAt + 4 * 60000; }, 5000));
    }
};

QUILTA_TEST(LocationDemoTest)
#include "test_location_demo.moc"
