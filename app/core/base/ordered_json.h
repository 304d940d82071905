#pragma once
// A JSON object that keeps its keys in insertion order. QJsonObject sorts its keys; where the
// order of written keys matters (cache rows, request bodies, overlays on a raw server map) build
// the object with this and write it with toJsonText().
#include "app_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <initializer_list>

namespace quilta {

class QUILTA_APP_EXPORT OrderedJsonObject {
public:
    using Entry = QPair<QString, QJsonValue>;

    OrderedJsonObject() = default;
    OrderedJsonObject(std::initializer_list<Entry> entries);
    // Entries in the object's own iteration order.
    static OrderedJsonObject fromJsonObject(const QJsonObject& object);

    // A key already present keeps its place and takes the new value; a new key is appended.
    void insert(const QString& key, const QJsonValue& value);
    // Nested objects that keep their own key order when written: one object, or a list of them.
    // value() and toJsonObject() still see them (as plain, sorted JSON).
    void insert(const QString& key, const OrderedJsonObject& object);
    void insert(const QString& key, const QList<OrderedJsonObject>& list);
    void remove(const QString& key);
    bool contains(const QString& key) const { return indexOf(key) >= 0; }
    QJsonValue value(const QString& key) const;
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const QList<Entry>& entries() const { return entries_; }
    QStringList keys() const;

    // Lays `other` over this object: existing keys keep their place, new ones are appended.
    void overlay(const OrderedJsonObject& other);

    QJsonObject toJsonObject() const;
    // Compact JSON text with the keys in this object's order.
    QByteArray toJsonText() const;

    bool operator==(const OrderedJsonObject& other) const;

private:
    // The ordered form of a nested value; the entry itself holds the plain one.
    struct Nested {
        QString key;
        bool isList = false;
        QList<OrderedJsonObject> items;
        bool operator==(const Nested& o) const { return key == o.key && isList == o.isList && items == o.items; }
    };
    qsizetype indexOf(const QString& key) const;
    const Nested* nestedOf(const QString& key) const;
    void dropNested(const QString& key);
    QList<Entry> entries_;
    QList<Nested> nested_;
};

// Compact JSON text of any value (keys of plain QJsonObjects in their sorted order).
QUILTA_APP_EXPORT QByteArray compactJson(const QJsonValue& value);

}  // namespace quilta
