#pragma once
// The text shown for a failed card operation: the common error text of a failure, with the card
// server's error codes turned into sentences.
#include "app_export.h"

#include <QtCore/QString>

#include <exception>

namespace quilta {

// "name_or_company_required", "invalid_image", "synced_visibility", "not_found" and "forbidden"
// become their sentences; any other text is shown as it is.
QUILTA_APP_EXPORT QString partnersErrorText(const QString& commonText);
QUILTA_APP_EXPORT QString partnersError(std::exception_ptr error);

}  // namespace quilta
