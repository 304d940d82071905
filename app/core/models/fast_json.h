#pragma once
// The fast reading of big server replies (the workspace bootstrap): the reply parsed once by
// simdjson, and the record readers reading straight from that document instead of from a tree of
// QJsonObjects. A value converted to Qt's JSON reads exactly as QJsonDocument::fromJson makes it,
// so a record read either way is the same record.
//
// Include this only where replies are read (it brings simdjson's large header).
#include "app_export.h"
#include "core/base/json.h"
#include "core/models/lazy_json.h"

#include <simdjson.h>

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace quilta {

// A parsed JSON document. Its values stay readable, from any thread, while it is held.
class QUILTA_APP_EXPORT FastJsonDoc {
public:
    // The document of the text, or null where simdjson does not read it (invalid JSON, invalid
    // UTF-8, a lone surrogate escape, a number out of 64-bit range): Qt's reader then decides.
    static std::shared_ptr<const FastJsonDoc> parse(const char* data, qsizetype size);
    static std::shared_ptr<const FastJsonDoc> parse(const QByteArray& text) { return parse(text.constData(), text.size()); }

    simdjson::dom::element root() const { return root_; }

private:
    simdjson::dom::document doc_;
    simdjson::dom::element root_;
};

// One value of a parsed document with the document it lives in (what a record keeps to make its
// source map later).
struct FastJsonValue {
    std::shared_ptr<const FastJsonDoc> doc;
    simdjson::dom::element element;
};

inline QString fastText(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The value as QJsonDocument::fromJson gives it: a whole number that fits in 64 signed bits is an
// integer, any other number a double; a repeated key keeps its last value.
QUILTA_APP_EXPORT QJsonValue toQJsonValue(simdjson::dom::element e);
QUILTA_APP_EXPORT QJsonObject toQJsonObject(simdjson::dom::object o);
QUILTA_APP_EXPORT QJsonArray toQJsonArray(simdjson::dom::array a);

// One value of a parsed map as the record readers read it, or none (the key is absent). The
// lenient readers below follow asStr, asInt and asBool of core/base/json.h exactly: the common
// cases (a text read as text, a whole number as a number, a boolean as a boolean) are read here,
// every other one through the QJsonValue Qt's reader would have made.
class FastValue {
public:
    FastValue() = default;
    FastValue(simdjson::dom::element e) : e_(e), present_(true) {}  // NOLINT: an element is a value

    bool isNone() const { return !present_ || e_.is_null(); }
    bool isObject() const { return present_ && e_.is_object(); }
    simdjson::dom::element element() const { return e_; }
    QJsonValue toJson() const { return present_ ? toQJsonValue(e_) : QJsonValue(QJsonValue::Null); }

private:
    simdjson::dom::element e_;
    bool present_ = false;
};

// A map of a parsed reply, or none (the value was not a map).
class FastMap {
public:
    FastMap() = default;
    explicit FastMap(simdjson::dom::object o) : o_(o), valid_(true) {}

    bool isEmpty() const { return !valid_ || o_.size() == 0; }
    // The last value of the key, or none.
    FastValue value(std::string_view key) const;
    QJsonObject toJson() const { return valid_ ? toQJsonObject(o_) : QJsonObject(); }
    // f(key, value) for each entry in the text's order, a repeated key each time.
    template <class F>
    void forEach(F f) const {
        if (!valid_) return;
        for (const simdjson::dom::key_value_pair field : o_) f(field.key, FastValue(field.value));
    }

private:
    simdjson::dom::object o_;
    bool valid_ = false;
};

QUILTA_APP_EXPORT QString asStr(const FastValue& v, const QString& fallback = {});
// As asStr, for the values that a few texts repeat across many records (a role, a status, a
// kind): the last few such texts read on this thread are kept and shared. Qt's values read as asStr.
QUILTA_APP_EXPORT QString asWord(const FastValue& v, const QString& fallback = {});
inline QString asWord(const QJsonValue& v, const QString& fallback = {}) { return asStr(v, fallback); }
QUILTA_APP_EXPORT qint64 asInt(const FastValue& v, qint64 fallback = 0);
QUILTA_APP_EXPORT bool asBool(const FastValue& v, bool fallback = false);
inline FastMap asMap(const FastValue& v) {
    simdjson::dom::object o;
    if (v.isNone() || v.element().get_object().get(o) != simdjson::SUCCESS) return {};
    return FastMap(o);
}

// Key text -> slot, for the record readers' key tables (see key_index.h): an open-addressed
// table, since a workspace's records look up a few hundred thousand keys.
class QUILTA_APP_EXPORT FastKeyTable {
public:
    // Slots in the order the names are given; the names are literals (kept as views).
    explicit FastKeyTable(std::initializer_list<const char*> names);
    // The key's slot, or -1.
    int find(std::string_view key) const {
        const Ends k = ends(key);
        for (quint32 i = hash(key.size(), k) & mask_;; i = (i + 1) & mask_) {
            const Entry& e = entries_[i];
            if (e.slot < 0) return -1;
            if (e.name.size() == key.size() && sameEnds(key, e.name, k, e.ends)) return e.slot;
        }
    }

    // A short text's hash and equality from a few whole-word loads, for the look-ups of a
    // workspace's few hundred thousand keys and words (a byte-by-byte hash costs more than the rest
    // of the look-up).
    static quint32 hash(std::string_view text) { return hash(text.size(), ends(text)); }
    static bool same(std::string_view a, std::string_view b) {
        return a.size() == b.size() && sameEnds(a, b, ends(a), ends(b));
    }

private:
    // The first and last eight bytes of a text (four each below eight bytes, each byte below
    // four): for up to sixteen bytes they hold every byte.
    struct Ends {
        quint64 first = 0;
        quint64 last = 0;
        bool operator==(const Ends&) const = default;
    };
    static Ends ends(std::string_view s) {
        const char* p = s.data();
        const std::size_t n = s.size();
        Ends e;
        if (n >= 8) {
            std::memcpy(&e.first, p, 8);
            std::memcpy(&e.last, p + n - 8, 8);
        } else if (n >= 4) {
            quint32 a = 0, b = 0;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            e.first = a;
            e.last = b;
        } else {
            for (std::size_t i = 0; i < n; ++i) e.first = (e.first << 8) | quint8(p[i]);
        }
        return e;
    }
    static quint32 hash(std::size_t size, Ends e) {
        return quint32(((e.first ^ (e.last * 0x9E3779B97F4A7C15ull) ^ size) * 0xFF51AFD7ED558CCDull) >> 32);
    }
    // Two texts of one size with these ends.
    static bool sameEnds(std::string_view a, std::string_view b, Ends ea, Ends eb) {
        return ea == eb && (a.size() <= 16 || std::memcmp(a.data(), b.data(), a.size()) == 0);
    }
    struct Entry {
        std::string_view name;
        Ends ends;
        int slot = -1;
    };
    std::vector<Entry> entries_;
    quint32 mask_ = 0;
};

// A record's source map made from the parsed reply on first use (see lazy_json.h); the reply is
// let go once the map is made.
class QUILTA_APP_EXPORT FastLazyObject final : public LazyJsonObject {
public:
    FastLazyObject(std::shared_ptr<const FastJsonDoc> doc, simdjson::dom::object map);

private:
    QJsonObject make() const override;
    mutable std::shared_ptr<const FastJsonDoc> doc_;
    simdjson::dom::object map_;
};

}  // namespace quilta
