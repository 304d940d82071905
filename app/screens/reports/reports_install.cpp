/*
 * Registers two page builders with the shell, each creating a new screen per call from one field
 * of the page arguments, label or id.
 */
#include "screens/reports/reports_install.h"

#include "screens/reports/report_center_screen.h"
#include "screens/reports/report_view_screen.h"
#include "shell/routes.h"

namespace quilta {

void installReportsPages() {
    Routes::setPageBuilder(QStringLiteral("report_center"), [](const PageArgs& a) -> QWidget* { return new ReportCenterScreen(a.label); });
    Routes::setPageBuilder(QStringLiteral("report"), [](const PageArgs& a) -> QWidget* { return new ReportViewScreen(a.id); });
}

}  // namespace quilta
