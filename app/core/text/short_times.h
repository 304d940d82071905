#pragma once
// Short time texts shared by the stories and the location views, in local time:
// - hmText: "HH:mm" (09:05); empty without a time.
// - whenText: hmText for a time of today, else "M/d HH:mm" without padding (3/7 09:05).
// "Today" is the date of `now` (the process clock when not given).
#include "app_export.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace quilta {

QUILTA_APP_EXPORT QString hmText(const std::optional<QDateTime>& time);
QUILTA_APP_EXPORT QString whenText(const std::optional<QDateTime>& time, const std::optional<QDateTime>& now = std::nullopt);

}  // namespace quilta
