// Location with the chat engine, end to end against the fake servers: a session start shows the
// company notice, "Got it" acknowledges it and the first ping follows; realtime "location_update"
// events reach the store, and one that says a share ended stops this device's run.
#include "core/location/live_shares.h"
#include "core/location/location_api.h"
#include "chat/engine/engine_test_env.h"
#include "core/location/location_test_env.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

// The engine, the location services and the fake servers run together here; only the platform and
// the prompts are replaced. location_ plays the server's side of location: it records pings and
// sends share events back through the realtime server.
class LocationSessionTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineTestEnv> env_;
    std::shared_ptr<FakeLocationPlatform> platform_;
    std::shared_ptr<FakeLocationPrompts> prompts_;
    std::unique_ptr<FakeChatLocation> location_;

    void startSession() {
        env_->signIn();
        QVERIFY(env_->startAndSync());
        // Signing in and syncing are not enough for these tests: an event pushed right afterwards
        // needs an open realtime connection to arrive on.
        QVERIFY(waitUntil([this] { return env_->e().realtime().state().value() == Realtime::kConnected; }, 5000));
    }

private slots:
    void init() {
        env_ = std::make_unique<EngineTestEnv>();
        platform_ = std::make_shared<FakeLocationPlatform>();
        // With no stream to open, the search for a position goes straight to the single fix below
        // and need not wait for better ones.
        platform_->streamsOpen = false;
        platform_->single = fixAt(35.6812, 139.7671, 6);
        prompts_ = std::make_shared<FakeLocationPrompts>();
        LocationPlatform::install(platform_);
        LocationPrompts::install(prompts_);
        location_ = std::make_unique<FakeChatLocation>();
        // Connects the fake's announcements to the realtime server, so that endShare reaches the
        // engine in the same way as an event pushed by hand.
        location_->announce = [this](const QJsonObject& event) { env_->api.servers.pushRealtimeEvent(event); };
        location_->install(env_->api.servers.chat());
        env_->backend.setBlock("realtime", env_->api.servers.realtimeBlock("rt"));
    }
    void cleanup() {
        // The engine and its servers go first, while the fakes they use still exist.
        env_.reset();
        location_.reset();
        LocationPrompts::resetForTest();
        LocationPlatform::resetForTest();
    }

    void sessionStartShowsTheNoticeThenPings() {
        startSession();
        QVERIFY(waitUntil([this] { return prompts_->notices == 1; }, 5000));
        // The notice is open but unanswered, so nothing may have been sent yet.
        QCOMPARE(location_->pings.size(), 0);
        prompts_->noticeAck.settle(true);
        QVERIFY(waitUntil([this] { return location_->pings.size() == 1; }, 5000));
        QCOMPARE(env_->requests("location_notice_ack"), 1);
        const FakeChatLocation::Ping ping = location_->pings.first();
        QCOMPARE(ping.value("reason"), QString("open"));
        QCOMPARE(ping.value("lat").toDouble(), 35.6812);
        QCOMPARE(ping.value("platform"), QString("macos"));
        QCOMPARE(env_->api.servers.chat().requests(Route::chatAction("location_ping")).first().bearerToken(), QByteArray("tok"));

        // Stopping the engine must also stop the pings, or they would go on after the session has
        // ended.
        runTask(env_->e().stop());
        QVERIFY(!ConnectionLocation::I().isRunning());
    }

    void realtimeUpdatesReachTheStoreAndEndRuns() {
        // Set before the session starts, because the start acts on them. With recording off under
        // a personal policy, the checks at the end expect neither a notice nor a ping.
        location_->defaults.insert("policy", "personal");
        location_->defaults.insert("enabled", false);
        startSession();
        QCOMPARE(env_->api.servers.pushRealtimeEvent(QJsonObject{
                     {"type", "location_update"}, {"conversation_id", 42},
                     {"data", QJsonObject{{"share_id", 90}, {"conversation_id", 42}, {"lat", 1.5}, {"lng", 2.5}, {"active", true}}}}),
                 1);
        // The share id 90 was not started by this device, which shows that the store takes in
        // shares it has not seen before.
        QVERIFY(waitUntil([] { return LocationStore::I().byId(90).has_value(); }, 5000));
        QCOMPARE(LocationStore::I().byId(90)->lat(), std::optional<double>(1.5));

        // A live share of this device, ended elsewhere: the server's event stops the run here.
        const QJsonObject started = runTask(LocationApi::start(42, fixAt(35.0, 139.0, 5), true, 30));
        const LiveShare share = LiveShare::fromJson(started.value("share"));
        // LocationApi::start only creates the share on the server; the run on this device begins
        // with this call.
        runTask(LiveShareService::I().start(share));
        QVERIFY(LiveShareService::I().isRunning(share.id()));
        location_->endShare(share.id());
        QVERIFY(waitUntil([&] { return !LiveShareService::I().isRunning(share.id()); }, 5000));
        QCOMPARE(LocationStore::I().byId(share.id())->active(), false);
        // The server already knows that the share has ended, so the run stops without sending a
        // stop request of its own.
        QCOMPARE(env_->requests("location_share_stop"), 0);
        QCOMPARE(location_->pings.size(), 0);  // personal policy, recording off
        QCOMPARE(prompts_->notices, 0);
    }
};

QUILTA_TEST(LocationSessionTest)
#include "test_location_session.moc"
