#pragma once
// The engine world (engine_test_env.h) plus the stateful business and catalogue fakes.
#include "chat/engine/engine_test_env.h"
#include "support/fake_business_tasks.h"

namespace quilta::test {

struct TasksTestEnv : EngineTestEnv {
    FakeBusinessTasks business;
    TasksTestEnv() {
        business.installBusiness(api.servers.dorvex());
        business.installChat(api.servers.chat());
    }
    FakeHttpServer& chat() { return api.servers.chat(); }
    FakeHttpServer& dorvex() { return api.servers.dorvex(); }
    // The texts said through _say, in order.
    QStringList toasts;
    void recordToasts() {
        QObject::connect(engine.get(), &ChatController::toast, engine.get(), [this](const QString& t) { toasts << t; });
    }
};

}  // namespace quilta::test
