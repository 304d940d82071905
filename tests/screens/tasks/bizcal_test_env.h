#pragma once
// A clean world for the business calendar: the fake servers with the business work fake (tasks
// and the calendar seeded around 12 March 2025) on the business server, user 1 signed in,
// English texts, a fresh chat engine, the business clock held at noon of that day in Japan, and
// a window with a navigator that hosts pushed pages and sheets.
#include "api/work/work_api.h"
#include "chat/engine/chat_controller.h"
#include "core/net/api_test_env.h"
#include "core/base/clock.h"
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

struct BizCalEnv : PageTestBasics, TestWindow {
    // 2025-03-12 03:00 UTC: noon in Japan.
    static constexpr qint64 kNoonMs = 1741748400000LL;
    ApiTestEnv api;
    FakeBusinessWork work;
    ManualClock clock{kNoonMs};

    explicit BizCalEnv(bool seed = true) : TestWindow({.dialogHost = false, .barMs = 0}) {
        Clock::setForTest(&clock);
        ChatController::resetForTest();
        WorkApi::resetForTest();
        work.today = QDate(2025, 3, 12);
        if (seed) {
            work.seedDemo();
            work.seedCalendarDemo();
        }
        work.install(dorvex());
        api.signIn(QStringLiteral("cal-token"), 1);
    }

    ~BizCalEnv() {
        closeWindow();
        ChatController::resetForTest();
        WorkApi::resetForTest();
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
