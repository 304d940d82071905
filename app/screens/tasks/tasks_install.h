#pragma once
// Installs the Tasks tab into the shell: the page builder of the route kind "tasks" (the shell's
// target "tab:1").
#include "app_export.h"

namespace quilta {

QUILTA_APP_EXPORT void installTasksPages();

}  // namespace quilta
