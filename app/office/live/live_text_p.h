#pragma once
// Small readers and text cuts shared by the live work layer's sources.
#include "office/world/office_json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quilta::office::livetext {

// The text form of a value; `fallback` when missing or null.
inline QString str(const QJsonValue& v, const QString& fallback = QString()) { return oIsNone(v) ? fallback : oText(v); }
inline QString str(const QJsonObject& o, const char* key, const QString& fallback = QString()) {
    return str(o.value(QLatin1String(key)), fallback);
}

// A number truncated toward zero; `fallback` for anything that is not a finite number.
inline qint64 num(const QJsonValue& v, qint64 fallback = 0) {
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return fallback;
    return qint64(std::trunc(std::clamp(v.toDouble(), -9e15, 9e15)));
}
inline qint64 num(const QJsonObject& o, const char* key, qint64 fallback = 0) { return num(o.value(QLatin1String(key)), fallback); }

inline QJsonObject map(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toObject(); }

// The map entries of a list (the sections are cleaned before the steps read them).
inline std::vector<QJsonObject> maps(const QJsonObject& o, const char* key) {
    std::vector<QJsonObject> out;
    for (const QJsonValue& e : o.value(QLatin1String(key)).toArray())
        if (e.isObject()) out.push_back(e.toObject());
    return out;
}

inline bool isTrue(const QJsonObject& o, const char* key) { return oIsTrue(o.value(QLatin1String(key))); }

// The first `n` characters (code points), never splitting a surrogate pair.
inline QString firstChars(const QString& s, qsizetype n) {
    qsizetype i = 0;
    for (qsizetype k = 0; k < n && i < s.size(); ++k) i += (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
    return s.left(i);
}

// Number of characters (code points).
inline qsizetype charCount(const QString& s) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++n) i += (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
    return n;
}

// The coded team name part of a key: a key of more than five characters is cut to its
// characters 1 to 4 (from 0); upper case.
inline QString keyCode(const QString& key) {
    QString k = key;
    if (charCount(k) > 5) {
        const QString tail = k.mid(firstChars(k, 1).size());
        k = firstChars(tail, 4);
    }
    return k.toUpper();
}

}  // namespace quilta::office::livetext
