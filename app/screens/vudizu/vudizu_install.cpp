/*
 * Registers three page builders with the shell's routes; no screen is built here, only when a
 * builder runs, and the lambdas capture nothing.
 */
#include "screens/vudizu/vudizu_install.h"

#include "screens/vudizu/vudizu_case_screen.h"
#include "screens/vudizu/vudizu_cases_screen.h"
#include "screens/vudizu/vudizu_quotes_screen.h"
#include "shell/routes.h"

namespace quilta {

void installVudizuPages() {
    Routes::setPageBuilder(QStringLiteral("vudizu_cases"), [](const PageArgs& a) -> QWidget* { return new VudizuCasesScreen(a.label); });
    Routes::setPageBuilder(QStringLiteral("vudizu_quotes"), [](const PageArgs& a) -> QWidget* { return new VudizuQuotesScreen(a.label); });
    // This way in, the case page gets the id alone, without a row or labels.
    Routes::setPageBuilder(QStringLiteral("vudizu_case"), [](const PageArgs& a) -> QWidget* { return new VudizuCaseScreen(a.id); });
}

}  // namespace quilta
