#pragma once
// Installs the purchase requests board into the shell: the route kind "my_purchases".
#include "app_export.h"

namespace quilta {

QUILTA_APP_EXPORT void installPurchasesPage();

}  // namespace quilta
