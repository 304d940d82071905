#pragma once
// The local demo server with its bundled workspace, a fresh client world in a temporary folder,
// the demo user signed in and a new chat engine: what scripts/run shows after sign-in.
#include "chat/engine/chat_controller.h"
#include "core/net/api_test_env.h"
#include "core/media/media_auto_download.h"
#include "core/net/api.h"
#include "core/net/app_config.h"
#include "support/demo_server_env.h"

#include <QtCore/QTemporaryDir>

#include <memory>

namespace quilta::test {

struct DemoEngineEnv {
    QTemporaryDir dir;
    DemoServerEnv server;
    std::unique_ptr<ChatController> engine;
    QString error;

    // False (with `error`) when the workspace or the server could not start.
    bool start() {
        if (!server.start()) {
            error = server.error;
            return false;
        }
        server->setPeersAnswer(false);  // tests that want the colleagues' answers turn them on
        Prefs::resetForTest(dir.filePath(QStringLiteral("prefs.ini")));
        LocalDb::resetForTest(dir.filePath(QStringLiteral("quilta.db")));
        SecureStore::resetForTest(std::make_unique<MemorySecureStoreBackend>());
        Session::resetForTest();
        Api::resetForTest();
        MediaAutoDownload::resetForTest();

        const ApiParams form{{QStringLiteral("email"), QStringLiteral("demo@quilta.test")},
                             {QStringLiteral("password"), QStringLiteral("quilta-demo")}};
        DorvexPostOptions options;
        options.auth = false;
        options.form = form;
        const QJsonObject reply = runTask(Api::I().dorvexPost(QStringLiteral("system/api/mobile/login.php"), options));
        runTask(Session::I().login(reply.value(QStringLiteral("token")).toString(),
                                   ChatUser::fromJson(reply.value(QStringLiteral("user")))));
        engine = std::make_unique<ChatController>();
        return true;
    }

    ~DemoEngineEnv() {
        engine.reset();
        MediaAutoDownload::resetForTest();
        Api::resetForTest();
        Session::resetForTest();
        LocalDb::resetForTest();
        Prefs::resetForTest();
    }
};

}  // namespace quilta::test
