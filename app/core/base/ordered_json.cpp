/*
 * Holds the pairs in a list, so that they are written in insertion order, and keeps the ordered
 * form of nested objects in a second list tied to the first by key. An entry's own value is always
 * plain JSON, which lookups and toJsonObject use, while toJsonText prefers the ordered form where
 * there is one. Inserting or removing a key first drops its ordered form, which keeps the two
 * lists in step. The writers further down append to one byte buffer and recurse into nested
 * values.
 */
#include "core/base/ordered_json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QLocale>
#include <QtCore/QVariant>

namespace quilta {

OrderedJsonObject::OrderedJsonObject(std::initializer_list<Entry> entries) {
    // Going through insert keeps keys unique: the entries a=1, b=2, a=3 end as a=3, b=2.
    for (const Entry& e : entries) insert(e.first, e.second);
}

OrderedJsonObject OrderedJsonObject::fromJsonObject(const QJsonObject& object) {
    OrderedJsonObject out;
    out.entries_.reserve(object.size());
    // Appends without searching for the key, since a QJsonObject cannot hold one twice. Objects
    // nested inside stay plain and so are written with sorted keys.
    for (auto it = object.begin(); it != object.end(); ++it) out.entries_.append({it.key(), it.value()});
    return out;
}

qsizetype OrderedJsonObject::indexOf(const QString& key) const {
    for (qsizetype i = 0; i < entries_.size(); ++i)
        if (entries_[i].first == key) return i;
    return -1;
}

void OrderedJsonObject::insert(const QString& key, const QJsonValue& value) {
    // Must happen for a plain value too: a leftover ordered form would win in toJsonText, and the
    // old object would be written in place of the new value.
    dropNested(key);
    const qsizetype i = indexOf(key);
    if (i >= 0) entries_[i].second = value;
    else entries_.append({key, value});
}

void OrderedJsonObject::insert(const QString& key, const OrderedJsonObject& object) {
    // The plain form goes in first because that insert drops any ordered form of the key.
    // Appending to nested_ before it would lose the new form at once.
    insert(key, QJsonValue(object.toJsonObject()));
    nested_.append({key, false, {object}});
}

void OrderedJsonObject::insert(const QString& key, const QList<OrderedJsonObject>& list) {
    QJsonArray plain;
    for (const OrderedJsonObject& o : list) plain.append(o.toJsonObject());
    insert(key, QJsonValue(plain));
    nested_.append({key, true, list});
}

// The pointer leads into nested_ and holds only until that list changes.
const OrderedJsonObject::Nested* OrderedJsonObject::nestedOf(const QString& key) const {
    for (const Nested& n : nested_)
        if (n.key == key) return &n;
    return nullptr;
}

void OrderedJsonObject::dropNested(const QString& key) {
    nested_.removeIf([&](const Nested& n) { return n.key == key; });
}

bool OrderedJsonObject::operator==(const OrderedJsonObject& other) const {
    // Entries compare position by position, so the same pairs in another order are not equal.
    // Ordered forms are looked up by key instead, because replacing one moves it to the end of
    // nested_. With equal sizes and one form per key, checking in one direction is enough.
    if (entries_ != other.entries_ || nested_.size() != other.nested_.size()) return false;
    for (const Nested& n : nested_) {
        const Nested* o = other.nestedOf(n.key);
        if (!o || !(*o == n)) return false;
    }
    return true;
}

void OrderedJsonObject::remove(const QString& key) {
    dropNested(key);
    const qsizetype i = indexOf(key);
    if (i >= 0) entries_.removeAt(i);
}

QJsonValue OrderedJsonObject::value(const QString& key) const {
    const qsizetype i = indexOf(key);
    // Undefined marks a missing key, which keeps it distinct from a key stored with null.
    return i >= 0 ? entries_[i].second : QJsonValue(QJsonValue::Undefined);
}

QStringList OrderedJsonObject::keys() const {
    QStringList out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out << e.first;
    return out;
}

void OrderedJsonObject::overlay(const OrderedJsonObject& other) {
    for (const Entry& e : other.entries_) {
        // Each value is inserted again in the form it had, so nested key order survives. A nested
        // object replaces the old value whole; its keys are not merged.
        const Nested* n = other.nestedOf(e.first);
        if (!n) insert(e.first, e.second);
        else if (n->isList) insert(e.first, n->items);
        else insert(e.first, n->items.value(0));
    }
}

QJsonObject OrderedJsonObject::toJsonObject() const {
    QJsonObject out;
    // QJsonObject treats inserting Undefined as removing the key, so such an entry is absent here,
    // while toJsonText writes it as null.
    for (const Entry& e : entries_) out.insert(e.first, e.second);
    return out;
}

namespace {

void appendHexEscape(QByteArray& out, char16_t u) {
    static const char hex[] = "0123456789abcdef";
    out += "\\u";
    out += hex[(u >> 12) & 0xF];
    out += hex[(u >> 8) & 0xF];
    out += hex[(u >> 4) & 0xF];
    out += hex[u & 0xF];
}

// Writes a JSON string the way Qt's own writer does: UTF-8, short escapes, \u for other
// control characters and for unpaired surrogates.
void appendString(QByteArray& out, const QString& s) {
    out += '"';
    // The length comes from size(), so a zero character inside the text is escaped and does not
    // end it.
    const qsizetype n = s.size();
    const char16_t* d = reinterpret_cast<const char16_t*>(s.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = d[i];
        if (u < 0x80) {
            switch (u) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (u < 0x20) appendHexEscape(out, u);
                else out += char(u);
            }
        } else if (u < 0x800) {
            // Two bytes, with the top five bits in the first: U+00E9 becomes C3 A9.
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(d[i + 1])) {
            // The increment consumes the low half, which would otherwise be escaped as unpaired on
            // the next turn. The pair D83D DE00 is U+1F600 and becomes F0 9F 98 80.
            const char32_t cp = QChar::surrogateToUcs4(u, d[++i]);
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else if (QChar::isSurrogate(u)) {
            // Has to be tested after the pair and before the three-byte case, since a lone
            // surrogate has no valid UTF-8 form.
            appendHexEscape(out, u);
        } else {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    out += '"';
}

void appendValue(QByteArray& out, const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: out += "null"; return;
    case QJsonValue::Bool: out += value.toBool() ? "true" : "false"; return;
    case QJsonValue::String: appendString(out, value.toString()); return;
    case QJsonValue::Double: {
        // Whole numbers are held as 64-bit integers; write them without a fraction.
        if (value.toVariant().metaType().id() == QMetaType::LongLong) {
            // Taking the integer directly keeps digits a double would round: 9007199254740993
            // would turn into 9007199254740992.
            out += QByteArray::number(value.toInteger());
        } else {
            const double d = value.toDouble();
            // JSON has no way to write NaN or infinity, so both become null.
            out += qIsFinite(d) ? QByteArray::number(d, 'g', QLocale::FloatingPointShortest) : QByteArray("null");
        }
        return;
    }
    case QJsonValue::Array: {
        out += '[';
        bool first = true;
        for (const QJsonValue& v : value.toArray()) {
            if (!first) out += ',';
            first = false;
            appendValue(out, v);
        }
        out += ']';
        return;
    }
    case QJsonValue::Object: {
        const QJsonObject o = value.toObject();
        out += '{';
        bool first = true;
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!first) out += ',';
            first = false;
            appendString(out, it.key());
            out += ':';
            appendValue(out, it.value());
        }
        out += '}';
        return;
    }
    }
}

}  // namespace

QByteArray compactJson(const QJsonValue& value) {
    QByteArray out;
    appendValue(out, value);
    return out;
}

QByteArray OrderedJsonObject::toJsonText() const {
    QByteArray out = "{";
    bool first = true;
    for (const Entry& e : entries_) {
        if (!first) out += ',';
        first = false;
        appendString(out, e.first);
        out += ':';
        // The ordered form takes precedence: an object built as b, a is written in that order,
        // where the plain value in e.second would give a, b. An empty nested list still writes its
        // brackets.
        const Nested* n = nestedOf(e.first);
        if (!n) {
            appendValue(out, e.second);
        } else if (!n->isList) {
            out += n->items.value(0).toJsonText();
        } else {
            out += '[';
            for (qsizetype i = 0; i < n->items.size(); ++i) {
                if (i) out += ',';
                out += n->items[i].toJsonText();
            }
            out += ']';
        }
    }
    out += '}';
    return out;
}

}  // namespace quilta
