#pragma once
// A clean world for the task board: the fake servers with the stateful business work fake on the
// business server, user 1 signed in, English texts, a fresh chat engine, the preload guard reset,
// and a window with a navigator that hosts pushed pages and message bars.
#include "api/work/work_api.h"
#include "chat/engine/chat_controller.h"
#include "core/net/api_test_env.h"
#include "core/text/app_lang.h"
#include "support/fake_business_work.h"
#include "support/page_test_env.h"
#include "support/wait_until.h"
#include "widgets/overlay.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace quilta::test {

struct TaskBoardEnv : PageTestBasics, TestWindow {
    ApiTestEnv api;
    FakeBusinessWork work;

    explicit TaskBoardEnv(bool seed = true) : TestWindow({.dialogHost = false, .barMs = 0}) {
        ChatController::resetForTest();
        WorkApi::resetForTest();
        work.today = QDate(2025, 3, 12);
        if (seed) work.seedDemo();
        work.install(dorvex());
        api.signIn(QStringLiteral("work-token"), 1);
    }

    ~TaskBoardEnv() {
        closeWindow();
        ChatController::resetForTest();
        WorkApi::resetForTest();
    }

    FakeHttpServer& dorvex() { return api.servers.dorvex(); }
    Route boardRoute() const { return Route::endpointAction("GET", QString::fromLatin1(FakeBusinessWork::kWorkPath), QStringLiteral("tasks")); }
    int boardRequests() { return dorvex().requestCount(boardRoute()); }
};

}  // namespace quilta::test
