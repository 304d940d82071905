#pragma once
// The text form of a decoded JSON value, for readers that keep a server's value as text. The
// readers of the different servers agree on texts and booleans but not on numbers, nulls and
// nested values; each names its own JsonTextRules so that every caller keeps what it has always
// read.
#include "app_export.h"

#include <QtCore/QJsonValue>
#include <QtCore/QString>

namespace quilta {

struct JsonTextRules {
    // How a number reads. 0: a whole number as it was written without a point ("12"), any other
    // in its shortest form with a point or an exponent ("1.5", "2.0", "1e+21", "1.5e-7").
    // Otherwise a whole number below 9e15 in decimal ("2.0" reads "2") and any other with this
    // many significant digits ("1e+20", "0.1").
    int digits = 0;
    // The text of a missing or null value.
    QString none;
    // Lists and objects as compact JSON; false: as an empty text.
    bool nested = true;
};

// The text of `v` under `rules`. A text reads as it is; true and false as "true" and "false".
QUILTA_APP_EXPORT QString jsonText(const QJsonValue& v, const JsonTextRules& rules = {});

// The shortest text that reads back as the same double, always with a point or an exponent
// ("2.0", "0.1", "1e+21", "1.5e-7", "NaN", "-Infinity").
QUILTA_APP_EXPORT QString shortestRealText(double d);

// Whether the value is missing or null.
inline bool jsonIsNone(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }
// Whether the value is exactly the boolean true (not the text "true", not 1).
inline bool jsonIsTrue(const QJsonValue& v) { return v.isBool() && v.toBool(); }

}  // namespace quilta
