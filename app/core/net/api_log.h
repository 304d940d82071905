#pragma once
// The log category of the HTTP client ("quilta-api"), shared by its parts.
#include <QtCore/QLoggingCategory>

namespace quilta {
Q_DECLARE_LOGGING_CATEGORY(lcApi)
}  // namespace quilta
