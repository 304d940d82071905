/*
 * Turns loosely typed JSON into the types the office code needs. The list, object and number
 * readers share one path: take the value by key, return the empty default if it is none, and throw
 * through wrongKind if its type does not fit. They hold no state, so they can be called in any
 * order.
 */
#include "office/world/office_json.h"

#include <algorithm>
#include <cmath>

namespace quilta::office {
namespace {

QString kindName(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("boolean");
    case QJsonValue::Double: return QStringLiteral("number");
    case QJsonValue::String: return QStringLiteral("text");
    case QJsonValue::Array: return QStringLiteral("list");
    case QJsonValue::Object: return QStringLiteral("object");
    case QJsonValue::Undefined: break;
    }
    // Reached for Undefined; kept outside the switch so that each path returns a text.
    return QStringLiteral("nothing");
}

// Never returns, so the readers can convert the value right after their check.
[[noreturn]] void wrongKind(QLatin1StringView key, const char* wanted, const QJsonValue& got) {
    throw OTypeError(QStringLiteral("\"%1\" must be %2, not %3").arg(key, QLatin1String(wanted), kindName(got)));
}

}  // namespace

QString oText(const QJsonValue& v) {
    static const JsonTextRules rules{0, QStringLiteral("null"), true};
    return jsonText(v, rules);
}

QJsonArray oList(const QJsonObject& doc, QLatin1StringView key) {
    const QJsonValue v = doc.value(key);
    if (oIsNone(v)) return {};
    if (!v.isArray()) wrongKind(key, "a list", v);
    return v.toArray();
}

QJsonObject oMap(const QJsonObject& doc, QLatin1StringView key) {
    const QJsonValue v = doc.value(key);
    if (oIsNone(v)) return {};
    if (!v.isObject()) wrongKind(key, "an object", v);
    return v.toObject();
}

std::optional<double> oNumber(const QJsonObject& doc, QLatin1StringView key) {
    const QJsonValue v = doc.value(key);
    if (oIsNone(v)) return std::nullopt;
    if (!v.isDouble()) wrongKind(key, "a number", v);
    return v.toDouble();
}

std::vector<QJsonObject> oObjects(const QJsonArray& list, QLatin1StringView what) {
    std::vector<QJsonObject> out;
    out.reserve(size_t(list.size()));
    for (const QJsonValue& v : list) {
        // Stops at the first element that does not fit, nulls included; no partial list is
        // returned.
        if (!v.isObject()) wrongKind(what, "a list of objects", v);
        out.push_back(v.toObject());
    }
    return out;
}

int oTrunc(double v) {
    // NaN must go first, because clamp would let it through and casting it to int is undefined.
    // The clamp does the same for large values: infinity ends as 1000000000, and −2.7 gives −2.
    if (std::isnan(v)) return 0;
    return int(std::trunc(std::clamp(v, -1e9, 1e9)));
}

}  // namespace quilta::office
