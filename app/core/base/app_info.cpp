/*
 * Returns the version and build texts fixed at compile time, and defines the start-up defaults of
 * both.
 */
#include "core/base/app_info.h"

#include "quilta_build_info.h"

namespace quilta {

QString builtVersionText() { return QStringLiteral(QUILTA_VERSION_TEXT); }
QString builtBuildNumber() { return QStringLiteral(QUILTA_BUILD_NUMBER_TEXT); }

QString appVersionText = QStringLiteral("1.0.0");
QString appBuildNumber = QStringLiteral("1");

}  // namespace quilta
