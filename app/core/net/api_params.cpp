/*
 * Keeps request parameters as an ordered list of name and value pairs and turns them into JSON, a
 * form body or a query text. Both text encoders drop absent values through isNullParam, get the
 * text from formValueText and escape it with formEncodeComponent. paramJsonValue serves the JSON
 * side, and encodeQuery also uses it to recognise lists. The type id held by the QVariant picks
 * the text, so integers and whole-valued reals must not be converted into each other on the way.
 */
#include "core/net/api_params.h"

#include "core/base/json_text.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonValue>
#include <QtCore/QLocale>

#include <cmath>

namespace quilta {

namespace {

bool isRealType(int id) { return id == QMetaType::Double || id == QMetaType::Float; }

// The char types count as integers, so their variants are sent as numbers and not as letters.
bool isIntegerType(int id) {
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Scalars give an empty result, so callers check for an object or array, or for a map or list
// type, before they come here.
QByteArray compact(const QJsonValue& v) {
    if (v.isObject()) return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    return {};
}

}  // namespace

// Going through set() keeps names unique: {a:1, b:2, a:3} becomes a=3, b=2, with a still in first
// place.
ApiParams::ApiParams(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) set(e.first, e.second);
}

// QJsonObject iterates in its own key order, so the parameters follow that and not the order of a
// source text. Values stay wrapped as QJsonValue, which is why the functions below have a branch
// for that type.
ApiParams ApiParams::fromJsonObject(const QJsonObject& object) {
    ApiParams p;
    for (auto it = object.begin(); it != object.end(); ++it) p.set(it.key(), QVariant::fromValue(it.value()));
    return p;
}

ApiParams& ApiParams::set(const QString& name, const QVariant& value) {
    const qsizetype i = indexOf(name);
    if (i >= 0) entries_[i].second = value;
    else entries_.append({name, value});
    return *this;
}

void ApiParams::remove(const QString& name) {
    const qsizetype i = indexOf(name);
    if (i >= 0) entries_.removeAt(i);
}

QVariant ApiParams::value(const QString& name) const {
    const qsizetype i = indexOf(name);
    return i >= 0 ? entries_.at(i).second : QVariant();
}

QJsonObject ApiParams::toJsonObject() const {
    QJsonObject o;
    for (const Entry& e : entries_) o.insert(e.first, paramJsonValue(e.second));
    return o;
}

// A linear, case-sensitive search. The first match is the only one, because set() never appends a
// name that is already present.
qsizetype ApiParams::indexOf(const QString& name) const {
    for (qsizetype i = 0; i < entries_.size(); ++i)
        if (entries_.at(i).first == name) return i;
    return -1;
}

bool isNullParam(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return true;
    const int id = value.metaType().id();
    // A QVariant that holds a JSON null is itself neither invalid nor null, so the JSON value has
    // to be unwrapped to see it. Zero, false and an empty text are not absent and are sent.
    if (id == QMetaType::QJsonValue) {
        const QJsonValue j = value.toJsonValue();
        return j.isNull() || j.isUndefined();
    }
    return id == QMetaType::Nullptr;
}

QJsonValue paramJsonValue(const QVariant& value) {
    if (isNullParam(value)) return QJsonValue(QJsonValue::Null);
    const int id = value.metaType().id();
    if (id == QMetaType::QJsonValue) return value.toJsonValue();
    if (id == QMetaType::QJsonObject) return value.toJsonObject();
    if (id == QMetaType::QJsonArray) return value.toJsonArray();
    if (id == QMetaType::Bool) return value.toBool();
    if (isIntegerType(id)) return QJsonValue(value.toLongLong());
    if (isRealType(id)) return value.toDouble();
    if (id == QMetaType::QString || id == QMetaType::QByteArray) return value.toString();
    // Maps, lists and other types without a branch above rely on Qt's own conversion.
    return QJsonValue::fromVariant(value);
}

QString formValueText(const QVariant& value) {
    if (isNullParam(value)) return {};
    const int id = value.metaType().id();
    switch (id) {
    case QMetaType::QString: {
        QString s = value.toString();
        // In Qt 6 a variant holding a null QString does not count as null, so it gets this far. It
        // becomes an empty but non-null text, because a null result means "absent" to the caller.
        if (s.isNull()) s = QString(QLatin1String(""));
        return s;
    }
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray:
        return QString::fromUtf8(compact(QJsonValue::fromVariant(value)));
    case QMetaType::QJsonValue: {
        const QJsonValue j = value.toJsonValue();
        // A JSON text goes out without quotes, the same as a plain QString; only objects and
        // arrays are sent as JSON text.
        if (j.isString()) return j.toString();
        if (j.isBool()) return j.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        if (j.isObject() || j.isArray()) return QString::fromUtf8(compact(j));
        if (j.isDouble()) {
            // Qt keeps a number written without point or exponent as an integer.
            if (j.toVariant().metaType().id() == QMetaType::LongLong) return QString::number(j.toInteger());
            return shortestRealText(j.toDouble());
        }
        return {};
    }
    default:
        break;
    }
    if (isIntegerType(id)) {
        // Unsigned 64-bit values need their own conversion: 18446744073709551615 read through
        // toLongLong() would come out as -1.
        if (id == QMetaType::ULongLong || id == QMetaType::ULong) return QString::number(value.toULongLong());
        return QString::number(value.toLongLong());
    }
    // Reals must be caught before the general toString() below, which would write 2.0 as "2".
    if (isRealType(id)) return shortestRealText(value.toDouble());
    return value.toString();
}

QByteArray formEncodeComponent(const QString& text) {
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : utf8) {
        // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed,
        // and c >> 4 would index outside the hex table. "é" is the bytes C3 A9 and becomes
        // "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            out += char(c);
        } else if (c == ' ') {
            // A literal plus sign falls into the escape branch and becomes "%2B", so it can't be
            // confused with an encoded space.
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

QByteArray encodeForm(const ApiParams& params) {
    QByteArray out;
    for (const auto& e : params.entries()) {
        if (isNullParam(e.second)) continue;
        // Testing the output and not the loop index keeps separators right when leading entries
        // are skipped: {a:null, b:1, c:"x y"} gives "b=1&c=x+y".
        if (!out.isEmpty()) out += '&';
        out += formEncodeComponent(e.first);
        out += '=';
        out += formEncodeComponent(formValueText(e.second));
    }
    return out;
}

QByteArray encodeQuery(const ApiParams& params) {
    QByteArray out;
    auto add = [&out](const QString& name, const QVariant& v) {
        if (isNullParam(v)) return;
        if (!out.isEmpty()) out += '&';
        out += formEncodeComponent(name);
        out += '=';
        out += formEncodeComponent(formValueText(v));
    };
    for (const auto& e : params.entries()) {
        // The JSON form only decides whether the value is a list. A value that is not a list is
        // added from the original variant, which keeps its exact type for formValueText.
        const QJsonValue j = paramJsonValue(e.second);
        if (j.isArray()) {
            // A list [1, 2] under the name a gives "a=1&a=2". An empty list adds nothing, null
            // elements are skipped, and a nested list is sent as one compact JSON text.
            for (const QJsonValue& element : j.toArray()) add(e.first, QVariant::fromValue(element));
        } else {
            add(e.first, e.second);
        }
    }
    return out;
}

}  // namespace quilta
