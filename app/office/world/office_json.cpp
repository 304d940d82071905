#include "office/world/office_json.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>
#include <QtCore/QVariant>

#include <algorithm>
#include <cmath>

namespace quilta::office {
namespace {

QString officeDoubleText(double d) {
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const double a = std::fabs(d);
    if (a != 0 && (a >= 1e21 || a < 1e-6)) {
        QString s = QString::number(d, 'e', QLocale::FloatingPointShortest);  // "1e+21", "1.5e-07"
        // Exponents without leading zeros: "1.5e-7".
        const qsizetype e = s.indexOf(QLatin1Char('e'));
        if (e >= 0 && e + 2 < s.size()) {
            qsizetype z = e + 2;
            while (z + 1 < s.size() && s[z] == QLatin1Char('0')) s.remove(z, 1);
        }
        return s;
    }
    QString s = QString::number(d, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.'))) s += QStringLiteral(".0");
    if (s == QLatin1String("-0.0") && !std::signbit(d)) s = QStringLiteral("0.0");
    return s;
}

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
    return QStringLiteral("nothing");
}

[[noreturn]] void wrongKind(QLatin1StringView key, const char* wanted, const QJsonValue& got) {
    throw OTypeError(QStringLiteral("\"%1\" must be %2, not %3").arg(key, QLatin1String(wanted), kindName(got)));
}

}  // namespace

QString oText(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return QStringLiteral("null");
    case QJsonValue::String: return v.toString();
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        if (v.toVariant().metaType().id() == QMetaType::LongLong) return QString::number(v.toInteger());
        return officeDoubleText(v.toDouble());
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return QStringLiteral("null");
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
        if (!v.isObject()) wrongKind(what, "a list of objects", v);
        out.push_back(v.toObject());
    }
    return out;
}

int oTrunc(double v) {
    if (std::isnan(v)) return 0;
    return int(std::trunc(std::clamp(v, -1e9, 1e9)));
}

}  // namespace quilta::office
