// The engine against the local demo server: what scripts/run shows after sign-in.
#include "core/api.h"
#include "core/api_test_env.h"
#include "core/app_config.h"
#include "core/chat_controller.h"
#include "core/media_auto_download.h"
#include "demo_server.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;
using quilta::devserver::DemoServer;
using quilta::devserver::DemoWorkspace;

// Each test gets its own demo server and a signed-in engine from init(), and cleanup() takes them
// down in the opposite direction.
class EngineDemoServerTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Declared before engine_, so that if both are still set when the object is destroyed, the
    // engine goes first and the server after it.
    std::unique_ptr<DemoServer> server_;
    std::unique_ptr<ChatController> engine_;

private slots:
    void init() {
        QFile file(":/demo/workspace.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString error;
        auto workspace = DemoWorkspace::load(file.readAll(), &error);
        QVERIFY2(workspace, qPrintable(error));
        server_ = std::make_unique<DemoServer>(std::move(*workspace), 0);
        QVERIFY(server_->ok());
        server_->servers().setLogging(false);
        // The environment is changed before AppConfig is reset, so a configuration built after the
        // reset meets the demo server's values. cleanup() keeps the same order when it puts the
        // old environment back.
        server_->servers().applyEnvironment();
        AppConfig::resetForTest();
        // Preferences and database live in the temporary folder and secrets in a memory backend,
        // so a run neither reads nor changes the user's own data.
        Prefs::resetForTest(dir_.filePath("prefs.ini"));
        LocalDb::resetForTest(dir_.filePath("quilta.db"));
        SecureStore::resetForTest(std::make_unique<MemorySecureStoreBackend>());
        Session::resetForTest();
        Api::resetForTest();
        MediaAutoDownload::resetForTest();

        ApiParams form{{"email", "demo@quilta.test"}, {"password", "quilta-demo"}};
        const QString path = QStringLiteral("system/api/mobile/login.php");
        DorvexPostOptions options;
        // No session exists yet at this point: the token that later calls depend on comes out of
        // this very reply.
        options.auth = false;
        options.form = form;
        const QJsonObject reply = runTask(Api::I().dorvexPost(path, options));
        runTask(Session::I().login(reply.value("token").toString(), ChatUser::fromJson(reply.value("user"))));
        // Created last, once the session has its token and user.
        engine_ = std::make_unique<ChatController>();
    }
    void cleanup() {
        // The engine goes before the shared objects it works with, and the server last, after
        // everything that could still talk to it.
        engine_.reset();
        MediaAutoDownload::resetForTest();
        Api::resetForTest();
        Session::resetForTest();
        LocalDb::resetForTest();
        Prefs::resetForTest();
        server_->servers().restoreEnvironment();
        AppConfig::resetForTest();
        server_.reset();
    }

    void workspaceQueueAndMediaRules() {
        runTask(engine_->start());
        // Both conditions are needed: syncing alone could read false before any list has arrived.
        QVERIFY(waitUntil([this] { return !engine_->syncing.value() && !engine_->conversations.value().isEmpty(); }, 5000));
        QVERIFY(!engine_->contacts.value().isEmpty());
        QVERIFY(engine_->externalQueue.value().has_value());
        QCOMPARE(engine_->externalQueue.value()->items().size(), 2);
        QVERIFY(engine_->queuePollRunning());
        QCOMPARE(MediaAutoDownload::I().globalKinds("mobile"), QSet<QString>{"photo"});
        // Kept from the first pass, so the second can be compared with it.
        const auto conversations = engine_->conversations.value();

        // A second pass reports its revisions and gets the same lists back.
        runTask(engine_->refreshWorkspace(true));
        QVERIFY(!engine_->syncStale.value().has_value());
        QCOMPARE(engine_->conversations.value().size(), conversations.size());

        // A result without a value is the success case here. The reset and reload that follow make
        // the next comparison look at what was stored, not at what was just set in memory.
        QVERIFY(!runTask(MediaAutoDownload::I().saveNetwork("mobile", {"photo", "video"})).has_value());
        MediaAutoDownload::I().reset();
        runTask(MediaAutoDownload::I().reload());
        QCOMPARE(MediaAutoDownload::I().globalKinds("mobile"), (QSet<QString>{"photo", "video"}));

        runTask(engine_->updatePresence("busy"));
        QCOMPARE(engine_->me().manualPresence(), QString("busy"));
        // Stops the engine while its server and session are still there; cleanup() only destroys
        // it.
        runTask(engine_->stop());
    }
};

QUILTA_TEST(EngineDemoServerTest)
#include "test_engine_demo_server.moc"
