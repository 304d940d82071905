#pragma once
// A clean world for the task board: the fake servers with the stateful business work fake on the
// business server, user 1 signed in, English texts, a fresh chat engine, the preload guard reset,
// and a window with a navigator that hosts pushed pages and message bars.
#include "api/work/work_api.h"
#include "chat/engine/chat_controller.h"
#include "core/api_test_env.h"
#include "core/text/app_lang.h"
#include "shell/navigator.h"
#include "shell/routes.h"
#include "support/fake_business_work.h"
#include "support/wait_until.h"
#include "widgets/overlay.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace quilta::test {

struct TaskBoardEnv {
    ApiTestEnv api;
    FakeBusinessWork work;
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;

    explicit TaskBoardEnv(bool seed = true) {
        QStandardPaths::setTestModeEnabled(true);
        setAnimationsEnabled(false);
        AppLang::resetForTest();
        AppLang::setDeviceLanguageSource([] { return QStringLiteral("en"); });
        AppLang::code().set(QStringLiteral("en"));
        Routes::resetForTest();
        Routes::setUrlOpener([](const QUrl&) { return true; });
        ChatController::resetForTest();
        WorkApi::resetForTest();
        work.today = QDate(2025, 3, 12);
        if (seed) work.seedDemo();
        work.install(dorvex());
        api.signIn(QStringLiteral("work-token"), 1);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(window.get());
        layout->addWidget(nav);
        messengerKey().attach(window.get());
    }

    ~TaskBoardEnv() {
        messengerKey().attach(nullptr);
        window.reset();
        ChatController::resetForTest();
        WorkApi::resetForTest();
        Routes::resetForTest();
        AppLang::resetForTest();
    }

    FakeHttpServer& dorvex() { return api.servers.dorvex(); }
    Route boardRoute() const { return Route::endpointAction("GET", QString::fromLatin1(FakeBusinessWork::kWorkPath), QStringLiteral("tasks")); }
    int boardRequests() { return dorvex().requestCount(boardRoute()); }
};

}  // namespace quilta::test
