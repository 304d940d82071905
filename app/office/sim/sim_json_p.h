#pragma once
// Lenient readers of the live and world documents used inside the simulation.
#include "office/world/office_json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <vector>

namespace quilta::office::simjson {

// The map entries of a list; a list of the wrong kind counts as empty and entries that are not
// maps are skipped, each noted in `problems` when given.
inline std::vector<QJsonObject> objectList(const QJsonObject& doc, const char* key, QStringList* problems) {
    std::vector<QJsonObject> out;
    const QJsonValue v = doc.value(QLatin1String(key));
    if (oIsNone(v)) return out;
    if (!v.isArray()) {
        if (problems) *problems << QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key));
        return out;
    }
    const QJsonArray list = v.toArray();
    out.reserve(size_t(list.size()));
    for (const QJsonValue& e : list) {
        if (e.isObject()) out.push_back(e.toObject());
        else if (problems) *problems << QStringLiteral("an entry of \"%1\" that is not a map was skipped").arg(QLatin1String(key));
    }
    return out;
}

// A number taken as an integer; `fallback` for anything else.
inline qint64 intOr(const QJsonValue& v, qint64 fallback) { return v.isDouble() ? qint64(v.toDouble()) : fallback; }

// The text form of a value; `fallback` when missing or null.
inline QString textOr(const QJsonValue& v, const QString& fallback) { return oIsNone(v) ? fallback : oText(v); }

inline bool isFalse(const QJsonValue& v) { return v.isBool() && !v.toBool(); }

// A number equal to the integer (a text never matches).
inline bool numEq(const QJsonValue& v, qint64 n) { return v.isDouble() && v.toDouble() == double(n); }

}  // namespace quilta::office::simjson
