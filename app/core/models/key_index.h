#pragma once
// The values of a JSON map by known key, gathered in one walk over the map. A record that reads
// thirty keys, most of them aliases that are absent, pays one walk over the dozen or so entries
// present instead of thirty binary searches. Private to the record readers.
//
//   #define USER_KEYS(X) X(Id, "id") X(Name, "name")
//   enum UserKey { QUILTA_KEY_ENUM_LIST(USER_KEYS) kUserKeyCount };
//   const KeyIndex<kUserKeyCount> v(map, keyTable<kUserKeyCount>({QUILTA_KEY_NAME_LIST(USER_KEYS)}));
//   asStr(v[kName]);
//
// A map of a parsed reply (fast_json.h) is gathered the same way into FastValues, which the
// lenient readers read as they read QJsonValues; keys nobody reads are never converted.
#include "core/models/fast_json.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <array>
#include <cstddef>
#include <initializer_list>

#define QUILTA_KEY_ENUM_ITEM(name, text) k##name,
#define QUILTA_KEY_NAME_ITEM(name, text) text,
#define QUILTA_KEY_ENUM_LIST(KEYS) KEYS(QUILTA_KEY_ENUM_ITEM)
#define QUILTA_KEY_NAME_LIST(KEYS) KEYS(QUILTA_KEY_NAME_ITEM)

namespace quilta::detail {

// Key text -> slot, in the order the names are given.
template <std::size_t N>
QHash<QString, int> keyTable(std::initializer_list<const char*> names) {
    static_assert(N > 0);
    Q_ASSERT(names.size() == N);
    QHash<QString, int> table;
    table.reserve(qsizetype(N));
    int i = 0;
    for (const char* name : names) table.insert(QString::fromLatin1(name), i++);
    return table;
}

template <std::size_t N, class Value = QJsonValue>
class KeyIndex {
public:
    // A map of a parsed reply (Value is FastValue); a repeated key keeps its last value, as Qt's
    // reader does.
    KeyIndex(simdjson::dom::object map, const FastKeyTable& known) {
        for (const simdjson::dom::key_value_pair field : map) {
            const int slot = known.find(field.key);
            if (slot >= 0) values_[std::size_t(slot)] = Value(field.value);
        }
    }
    KeyIndex(const QJsonObject& map, const QHash<QString, int>& known) {
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            const auto slot = known.constFind(it.key());
            if (slot != known.constEnd()) values_[std::size_t(*slot)] = it.value();
        }
    }
    // JSON null (none) where the map has no such key (every reader treats null as absent).
    const Value& operator[](int key) const { return values_[std::size_t(key)]; }

private:
    std::array<Value, N> values_;
};

}  // namespace quilta::detail
