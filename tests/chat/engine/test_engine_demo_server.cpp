// The engine against the local demo server: what scripts/run shows after sign-in.
#include "chat/engine/chat_controller.h"
#include "support/demo_engine_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;
using quilta::devserver::DemoServer;

// Takes the engine through one session on a fresh demo server: first sync, repeated sync, a saved
// download rule and a presence change. The steps build on each other in a single test, so their
// order matters. `MediaAutoDownload` is reached through a shared instance and not through the
// engine.
class EngineDemoServerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DemoEngineEnv> env_;
    DemoServer* server_ = nullptr;
    ChatController* engine_ = nullptr;

private slots:
    void init() {
        env_ = std::make_unique<DemoEngineEnv>();
        QVERIFY2(env_->start(), qPrintable(env_->error));
        server_ = env_->server.get();
        engine_ = env_->engine.get();
    }
    void cleanup() { env_.reset(); }

    void workspaceQueueAndMediaRules() {
        runTask(engine_->start());
        // Needs both conditions, since "not syncing" alone could also hold before the first sync
        // has begun.
        QVERIFY(waitUntil([this] { return !engine_->syncing.value() && !engine_->conversations.value().isEmpty(); }, 5000));
        QVERIFY(!engine_->contacts.value().isEmpty());
        QVERIFY(engine_->site().externalQueue.value().has_value());
        QCOMPARE(engine_->site().externalQueue.value()->items().size(), 5);
        QVERIFY(engine_->site().queuePollRunning());
        QCOMPARE(MediaAutoDownload::I().globalKinds("mobile"), QSet<QString>{"photo"});
        const auto conversations = engine_->conversations.value();

        // A second pass reports its revisions and gets the same lists back.
        runTask(engine_->refreshWorkspace(true));
        QVERIFY(!engine_->syncStale.value().has_value());
        QCOMPARE(engine_->conversations.value().size(), conversations.size());

        // The returned optional has a value when saving failed, so an empty one means success.
        QVERIFY(!runTask(MediaAutoDownload::I().saveNetwork("mobile", {"photo", "video"})).has_value());
        // Drops the rules held locally, so the two kinds checked below must have been stored by
        // the server and read back by `reload`.
        MediaAutoDownload::I().reset();
        runTask(MediaAutoDownload::I().reload());
        QCOMPARE(MediaAutoDownload::I().globalKinds("mobile"), (QSet<QString>{"photo", "video"}));

        runTask(engine_->presenceStore().update("busy"));
        QCOMPARE(engine_->me().manualPresence(), QString("busy"));
        runTask(engine_->stop());
    }
};

QUILTA_TEST(EngineDemoServerTest)
#include "test_engine_demo_server.moc"
