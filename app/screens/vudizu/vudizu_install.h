#pragma once
// Installs the case and quote pages into the shell: the route kinds "vudizu_cases" and
// "vudizu_quotes" (PageArgs.label: the title), "vudizu_case" (PageArgs.id: the case), and the
// module list's quote form.
#include "app_export.h"

namespace quilta {

QUILTA_APP_EXPORT void installVudizuPages();

}  // namespace quilta
