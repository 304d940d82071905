#pragma once
// Installs the personal-contacts pages into the shell: the page builders of the route kinds
// "contacts" (the contacts page) and "add_by_code" (PageArgs.text: the contact code).
#include "app_export.h"

namespace quilta {

QUILTA_APP_EXPORT void installContactsPages();

}  // namespace quilta
