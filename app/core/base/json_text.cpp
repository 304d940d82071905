/*
 * Picks the text of a JSON value by its type, with the caller's rules deciding numbers, nulls and
 * nested values. Numbers pass through numberText, which chooses between integer, shortest and
 * fixed-precision forms, and lists and objects go to compactJson.
 */
#include "core/base/json_text.h"

#include "core/base/ordered_json.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QVariant>

#include <cmath>

namespace quilta {
namespace {

QString numberText(const QJsonValue& v, int digits) {
    if (digits <= 0) {
        // Qt keeps whole numbers written without a point or exponent as 64-bit integers.
        if (v.toVariant().metaType().id() == QMetaType::LongLong) return QString::number(v.toInteger());
        return shortestRealText(v.toDouble());
    }
    const double d = v.toDouble();
    // Below 9e15 a double holds whole numbers exactly and fits qint64, so the cast loses nothing:
    // 2.0 gives "2", while 1e20 falls through to 'g' and gives "1e+20". The finite test comes
    // first because casting an infinity is undefined.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return QString::number(qint64(d));
    return QString::number(d, 'g', digits);
}

}  // namespace

QString shortestRealText(double d) {
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const double a = std::fabs(d);
    // Zero is excluded because it is below 1e-6 and would otherwise get an exponent; it reads
    // "0.0".
    if (a != 0 && (a >= 1e21 || a < 1e-6)) {
        QString s = QString::number(d, 'e', QLocale::FloatingPointShortest);  // "1e+21", "1.5e-07"
        // Exponents without leading zeros: "1.5e-7".
        static const QRegularExpression zeros(QStringLiteral("e([+-])0+(\\d)"));
        s.replace(zeros, QStringLiteral("e\\1\\2"));
        return s;
    }
    QString s = QString::number(d, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.'))) s += QStringLiteral(".0");
    if (s == QLatin1String("-0.0") && !std::signbit(d)) s = QStringLiteral("0.0");
    return s;
}

QString jsonText(const QJsonValue& v, const JsonTextRules& rules) {
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return rules.none;
    case QJsonValue::String: return v.toString();
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return numberText(v, rules.digits);
    case QJsonValue::Array:
    // With nested off the result is an empty text, not rules.none, even when the caller set one.
    case QJsonValue::Object: return rules.nested ? QString::fromUtf8(compactJson(v)) : QString();
    }
    return rules.none;
}

}  // namespace quilta
