#pragma once
// Installs the Tasks tab and the Calendar tab into the shell: the page builders of the route
// kinds "tasks" (the shell's target "tab:1") and "calendar_body" (the body of "tab:2").
#include "app_export.h"

namespace quilta {

QUILTA_APP_EXPORT void installTasksPages();

}  // namespace quilta
