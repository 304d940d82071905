#pragma once
// Installs the report pages into the shell: the route kinds "report_center" (PageArgs.label: the
// title) and "report" (PageArgs.id: the report).
#include "app_export.h"

namespace quilta {

QUILTA_APP_EXPORT void installReportsPages();

}  // namespace quilta
