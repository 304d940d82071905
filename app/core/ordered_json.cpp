/*
 * Keeps JSON members in insertion order as a flat list of key and value pairs, which QJsonObject
 * cannot do. Lookups scan that list through indexOf, so their cost grows with the member count,
 * and insert uses the same scan to keep a key single. toJsonText writes the members in list order
 * with the help of compactJson.
 */
#include "ordered_json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace quilta {

OrderedJsonObject::OrderedJsonObject(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) insert(e.first, e.second);
}

// Appends without a search, since the keys of a QJsonObject are already unique; they arrive in its
// sorted order, not in that of the source text.
OrderedJsonObject OrderedJsonObject::fromJsonObject(const QJsonObject& object) {
    OrderedJsonObject out;
    out.entries_.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) out.entries_.append({it.key(), it.value()});
    return out;
}

qsizetype OrderedJsonObject::indexOf(const QString& key) const {
    for (qsizetype i = 0; i < entries_.size(); ++i)
        if (entries_[i].first == key) return i;
    return -1;
}

void OrderedJsonObject::insert(const QString& key, const QJsonValue& value) {
    const qsizetype i = indexOf(key);
    // A known key keeps its place: inserting a=3 into a=1, b=2 gives a=3, b=2.
    if (i >= 0) entries_[i].second = value;
    else entries_.append({key, value});
}

void OrderedJsonObject::remove(const QString& key) {
    const qsizetype i = indexOf(key);
    if (i >= 0) entries_.removeAt(i);
}

QJsonValue OrderedJsonObject::value(const QString& key) const {
    const qsizetype i = indexOf(key);
    return i >= 0 ? entries_[i].second : QJsonValue(QJsonValue::Undefined);
}

QStringList OrderedJsonObject::keys() const {
    QStringList out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out << e.first;
    return out;
}

void OrderedJsonObject::overlay(const OrderedJsonObject& other) {
    for (const Entry& e : other.entries_) insert(e.first, e.second);
}

QJsonObject OrderedJsonObject::toJsonObject() const {
    QJsonObject out;
    for (const Entry& e : entries_) out.insert(e.first, e.second);
    return out;
}

QByteArray compactJson(const QJsonValue& value) {
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: wrap it in an array and take the text between the brackets.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

QByteArray OrderedJsonObject::toJsonText() const {
    QByteArray out = "{";
    bool first = true;
    for (const Entry& e : entries_) {
        if (!first) out += ',';
        first = false;
        // The key goes through compactJson as a string value, which adds the quotes and escapes.
        out += compactJson(QJsonValue(e.first));
        out += ':';
        out += compactJson(e.second);
    }
    out += '}';
    return out;
}

}  // namespace quilta
