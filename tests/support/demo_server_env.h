#pragma once
// The local demo server with its bundled workspace on a free port, the app's configuration pointed
// at it; the configuration is restored when it goes. What scripts/run talks to, for tests that
// drive the real app or engine against it.
#include "core/net/api.h"
#include "core/net/app_config.h"
#include "demo_server.h"

#include <QtCore/QFile>

#include <memory>

namespace quilta::test {

struct DemoServerEnv {
    std::unique_ptr<devserver::DemoServer> server;
    QString error;

    // False (with `error`) when the workspace or the server could not start.
    bool start() {
        QFile file(QStringLiteral(":/demo/workspace.json"));
        if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("no bundled demo workspace"));
        auto workspace = devserver::DemoWorkspace::load(file.readAll(), &error);
        if (!workspace) return false;
        server = std::make_unique<devserver::DemoServer>(std::move(*workspace), 0);
        if (!server->ok()) return fail(QStringLiteral("demo server did not start"));
        server->servers().setLogging(false);
        server->servers().applyEnvironment();
        AppConfig::resetForTest();
        Api::resetForTest();
        return true;
    }

    ~DemoServerEnv() {
        if (!server) return;
        server->servers().restoreEnvironment();
        AppConfig::resetForTest();
        Api::resetForTest();
        server.reset();
    }

    devserver::DemoServer* operator->() const { return server.get(); }
    devserver::DemoServer* get() const { return server.get(); }

private:
    bool fail(const QString& why) {
        error = why;
        return false;
    }
};

}  // namespace quilta::test
