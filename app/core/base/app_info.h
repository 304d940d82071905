#pragma once
#include "app_export.h"

#include <QtCore/QString>

namespace quilta {

// The application version text and build number, as fixed by the build. Read once at start-up
// into `appVersionText` / `appBuildNumber`; they keep these initial values if the reading fails.
QUILTA_APP_EXPORT QString builtVersionText();
QUILTA_APP_EXPORT QString builtBuildNumber();

QUILTA_APP_EXPORT extern QString appVersionText;
QUILTA_APP_EXPORT extern QString appBuildNumber;

}  // namespace quilta
