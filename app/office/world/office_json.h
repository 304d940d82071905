#pragma once
// Readers for the office documents (layout, live, world, work queue): a missing or null value
// takes its default, texts are taken through their text form, and a value of the wrong kind where
// a list, object or number is required throws OTypeError, which ends the application of that
// document.
#include "core/base/json_text.h"
#include "office/art/office_errors.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace quilta::office {

// The text form of a value: a text as it is, a whole number in decimal ("12"), other numbers in
// their shortest form with a point or exponent ("1.5", "2.0", "1e+21"), true/false, "null" for a
// missing or null value, lists and objects as compact JSON.
QString oText(const QJsonValue& v);

// Whether the value is exactly the boolean true (not the text "true", not 1).
inline bool oIsTrue(const QJsonValue& v) { return jsonIsTrue(v); }

// Whether the value is missing or null.
inline bool oIsNone(const QJsonValue& v) { return jsonIsNone(v); }

// A list: empty when missing or null, else it must be a list.
QJsonArray oList(const QJsonObject& doc, QLatin1StringView key);
// An object: empty when missing or null, else it must be an object.
QJsonObject oMap(const QJsonObject& doc, QLatin1StringView key);
// A number: none when missing or null, else it must be a number.
std::optional<double> oNumber(const QJsonObject& doc, QLatin1StringView key);
// Every element of a list must be an object.
std::vector<QJsonObject> oObjects(const QJsonArray& list, QLatin1StringView what);

// A number truncated toward zero, far-off values held to ±1e9 first.
int oTrunc(double v);

}  // namespace quilta::office
