#pragma once
// Lenient readers: turn any decoded JSON value into a text, integer, boolean, map or list
// without ever failing, falling back to a default. Every record reads server JSON through them.
#include "app_export.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace quilta {

QUILTA_APP_EXPORT QString asStr(const QJsonValue& v, const QString& fallback = {});
QUILTA_APP_EXPORT qint64 asInt(const QJsonValue& v, qint64 fallback = 0);
QUILTA_APP_EXPORT bool asBool(const QJsonValue& v, bool fallback = false);
QUILTA_APP_EXPORT QJsonObject asMap(const QJsonValue& v);
QUILTA_APP_EXPORT QJsonArray asList(const QJsonValue& v);
// A time as local date-time, or none for an empty or unreadable value.
QUILTA_APP_EXPORT std::optional<QDateTime> parseTs(const QJsonValue& v);
// A signed image address without its "sig"/"expires" parameters, for caching.
QUILTA_APP_EXPORT QString stableImageCacheKey(const QString& address);

}  // namespace quilta
