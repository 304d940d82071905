#pragma once
// A clean world for the business calendar: the fake servers with the business work fake (tasks
// and the calendar seeded around 12 March 2025) on the business server, user 1 signed in,
// English texts, a fresh chat engine, the business clock held at noon of that day in Japan, and
// a window with a navigator that hosts pushed pages and sheets.
#include "api/work/work_api.h"
#include "chat/engine/chat_controller.h"
#include "core/api_test_env.h"
#include "core/base/clock.h"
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

struct BizCalEnv {
    // 2025-03-12 03:00 UTC: noon in Japan.
    static constexpr qint64 kNoonMs = 1741748400000LL;
    ApiTestEnv api;
    FakeBusinessWork work;
    ManualClock clock{kNoonMs};
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;

    explicit BizCalEnv(bool seed = true) {
        QStandardPaths::setTestModeEnabled(true);
        setAnimationsEnabled(false);
        Clock::setForTest(&clock);
        AppLang::resetForTest();
        AppLang::setDeviceLanguageSource([] { return QStringLiteral("en"); });
        AppLang::code().set(QStringLiteral("en"));
        Routes::resetForTest();
        Routes::setUrlOpener([](const QUrl&) { return true; });
        ChatController::resetForTest();
        WorkApi::resetForTest();
        work.today = QDate(2025, 3, 12);
        if (seed) {
            work.seedDemo();
            work.seedCalendarDemo();
        }
        work.install(dorvex());
        api.signIn(QStringLiteral("cal-token"), 1);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(window.get());
        layout->addWidget(nav);
        messengerKey().attach(window.get());
    }

    ~BizCalEnv() {
        messengerKey().attach(nullptr);
        window.reset();
        ChatController::resetForTest();
        WorkApi::resetForTest();
        Routes::resetForTest();
        AppLang::resetForTest();
        Clock::setForTest(nullptr);
    }

    FakeHttpServer& dorvex() { return api.servers.dorvex(); }
    Route rangeRoute() const {
        return Route::endpointAction("GET", QString::fromLatin1(FakeBusinessWork::kWorkPath), QStringLiteral("calendar"));
    }
    Route yearRoute() const {
        return Route::endpointAction("GET", QString::fromLatin1(FakeBusinessWork::kWorkPath), QStringLiteral("calendar_year"));
    }
    int rangeRequests() { return dorvex().requestCount(rangeRoute()); }
    int yearRequests() { return dorvex().requestCount(yearRoute()); }
};

}  // namespace quilta::test
