#pragma once
#include "app_export.h"

namespace quilta {

// Shows the workflow's actions bar under the header of website-visitor and portal conversations
// (the routes' conversation bar).
QUILTA_APP_EXPORT void installSiteFlow();

}  // namespace quilta
