#pragma once
// The text shown for a failed business-record call: the server's own message in the UI language
// when its reply carries one ("message_jp" in Japanese, "message_en" in English, else "message";
// "message" when the language's own is blank), else the common text for the failure.
#include "app_export.h"

#include <QtCore/QString>

#include <exception>

namespace quilta {

QUILTA_APP_EXPORT QString moduleErrorText(std::exception_ptr error);

// Whether a failure is an ApiException with status 403 / 401.
QUILTA_APP_EXPORT bool isForbiddenError(std::exception_ptr error);
QUILTA_APP_EXPORT bool isUnauthorizedError(std::exception_ptr error);
// The HTTP status of an ApiException failure, -1 for anything else.
QUILTA_APP_EXPORT int apiStatusOf(std::exception_ptr error);

}  // namespace quilta
