#pragma once
// Installs the generic record pages into the shell: the page builder of the route kind
// "module_list" (PageArgs.text: the module key, PageArgs.label: the title) and of the route kind
// "attachment" when no other viewer installed one (PageArgs.text: the address, label: the name).
#include "app_export.h"

namespace quilta {

QUILTA_APP_EXPORT void installModulePages();

}  // namespace quilta
