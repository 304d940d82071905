#include "engine_records.h"

#include "core/base/json.h"

namespace quilta {

std::optional<RealtimeConfig> RealtimeConfig::fromJson(const QJsonValue& value) {
    const QJsonObject map = asMap(value);
    // A present "node_url" wins even when empty: a present key is not passed over.
    QJsonValue url = map.value(QLatin1String("node_url"));
    if (url.isNull() || url.isUndefined()) url = map.value(QLatin1String("url"));
    RealtimeConfig c;
    c.url = asStr(url);
    c.token = asStr(map.value(QLatin1String("token")));
    if (c.url.isEmpty() || c.token.isEmpty()) return std::nullopt;
    c.tokenTtlSeconds = asInt(map.value(QLatin1String("token_ttl_seconds")), 3600);
    return c;
}

}  // namespace quilta
