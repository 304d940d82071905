#pragma once
// The record pages' world (fake servers, signed-in user 7, English, a navigator window) with the
// case, quote and quote-form fakes installed.
#include "screens/modules/modules_test_env.h"
#include "support/fake_business_vudizu.h"
#include "support/run_task.h"

namespace quilta::test {

inline const Route kCasesRoute = Route::get(QStringLiteral("api/mobile/dorvex/v1/cases_page.php"));
inline const Route kQuotesRoute = Route::get(QStringLiteral("api/mobile/dorvex/v1/quotes_page.php"));
inline const Route kCaseRoute = Route::get(QStringLiteral("api/mobile/dorvex/v1/vudizu_case.php"));
inline const Route kTicketRoute = Route::get(QStringLiteral("api/mobile/dorvex/v1/tickets.php"));
inline const Route kQuoteFormGet = Route::get(QStringLiteral("api/mobile/quote_create.php"));
inline const Route kQuoteFormPost = Route::post(QStringLiteral("api/mobile/quote_create.php"));

struct VudizuTestEnv : ModulesTestEnv {
    FakeBusinessVudizu vudizu = FakeBusinessVudizu::sample();
    VudizuTestEnv() { vudizu.install(dorvex()); }
};

}  // namespace quilta::test
