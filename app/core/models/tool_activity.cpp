/*
 * Reads a reply's tool activity leniently, dropping entries that are not maps and giving an item's
 * kind, name and status fallback texts, but returns either at least one item or nothing at all.
 */
#include "tool_activity.h"

#include "core/base/json.h"

namespace quilta {

std::optional<ToolActivity> ToolActivity::fromJson(const QJsonValue& value) {
    const QJsonObject map = asMap(value);
    if (map.isEmpty()) return std::nullopt;
    const QJsonValue rawItems = map.value(QLatin1String("items"));
    if (!rawItems.isArray()) return std::nullopt;

    ToolActivity out;
    for (const QJsonValue& element : rawItems.toArray()) {
        if (!element.isObject()) continue;
        const QJsonObject o = element.toObject();
        ToolActivityItem item;
        item.kind = asStr(o.value(QLatin1String("kind")), QStringLiteral("tool"));
        item.name = asStr(o.value(QLatin1String("name")), QStringLiteral("tool"));
        item.label = asStr(o.value(QLatin1String("label")));
        item.status = asStr(o.value(QLatin1String("status")), QStringLiteral("completed"));
        item.summary = asStr(o.value(QLatin1String("summary")));
        out.items.append(std::move(item));
    }
    if (out.items.isEmpty()) return std::nullopt;
    out.count = asInt(map.value(QLatin1String("count")));
    // Needs the finished list: three items sent with a count of 0 give 3, while a count of 7 stays
    // 7.
    if (out.count < 1) out.count = out.items.size();
    return out;
}

}  // namespace quilta
