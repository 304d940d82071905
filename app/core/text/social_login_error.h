#pragma once
// The text the sign-in screen shows for the error code of a social (Google) sign-in.
#include "app_export.h"

#include <QtCore/QString>

namespace quilta {

// The text for a code (compared exactly, case included), or the empty text for an unknown code.
QUILTA_APP_EXPORT QString socialLoginError(const QString& code);

}  // namespace quilta
