#include "core/models/fast_json.h"

#include "core/base/json.h"

#include <array>
#include <cstring>

namespace quilta {

namespace {
// A parser keeps work buffers of a few times the text's size (and a copy of it) until it goes:
// one per thread is kept for texts up to this size, a bigger text gets a parser of its own.
constexpr qsizetype kKeptParserBytes = 1 << 20;
}  // namespace

std::shared_ptr<const FastJsonDoc> FastJsonDoc::parse(const char* data, qsizetype size) {
    auto doc = std::make_shared<FastJsonDoc>();
    const auto into = [&](simdjson::dom::parser& parser) {
        return parser.parse_into_document(doc->doc_, data, size_t(size)).get(doc->root_) == simdjson::SUCCESS;
    };
    bool ok = false;
    if (size > kKeptParserBytes) {
        simdjson::dom::parser own;
        ok = into(own);
    } else {
        thread_local simdjson::dom::parser kept;
        ok = into(kept);
    }
    return ok ? doc : nullptr;
}

QJsonValue toQJsonValue(simdjson::dom::element e) {
    using T = simdjson::dom::element_type;
    switch (e.type()) {
    case T::OBJECT: return toQJsonObject(e.get_object().value_unsafe());
    case T::ARRAY: return toQJsonArray(e.get_array().value_unsafe());
    case T::STRING: return fastText(e.get_string().value_unsafe());
    case T::INT64: return QJsonValue(qint64(e.get_int64().value_unsafe()));
    // Past the signed range Qt's reader keeps a double.
    case T::UINT64: return QJsonValue(double(e.get_uint64().value_unsafe()));
    case T::DOUBLE: return QJsonValue(e.get_double().value_unsafe());
    case T::BOOL: return QJsonValue(e.get_bool().value_unsafe());
    case T::NULL_VALUE: break;
    }
    return QJsonValue(QJsonValue::Null);
}

QJsonObject toQJsonObject(simdjson::dom::object o) {
    QJsonObject out;
    for (const simdjson::dom::key_value_pair field : o) out.insert(fastText(field.key), toQJsonValue(field.value));
    return out;
}

QJsonArray toQJsonArray(simdjson::dom::array a) {
    QJsonArray out;
    for (const simdjson::dom::element e : a) out.append(toQJsonValue(e));
    return out;
}

FastKeyTable::FastKeyTable(std::initializer_list<const char*> names) {
    quint32 size = 16;
    while (size < names.size() * 4) size *= 2;
    entries_.resize(size);
    mask_ = size - 1;
    int slot = 0;
    for (const char* name : names) {
        const std::string_view key(name);
        quint32 i = hash(key) & mask_;
        while (entries_[i].slot >= 0) i = (i + 1) & mask_;
        entries_[i] = {key, ends(key), slot++};
    }
}

namespace {
bool isAscii(std::string_view text) {
    unsigned char any = 0;
    for (char c : text) any |= quint8(c);
    return any < 0x80;
}
// Whether the ASCII text, lowered, is `lower`.
bool equalsLowered(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i]) return false;
    }
    return true;
}

// A map's first key lives at a place of its own in the document: it names the map.
const void* placeOf(simdjson::dom::object map) { return map.size() == 0 ? nullptr : (*map.begin()).key.data(); }
}  // namespace

FastLazyObject::FastLazyObject(std::shared_ptr<const FastJsonDoc> doc, simdjson::dom::object map)
    : LazyJsonObject(map.size() == 0, placeOf(map)), doc_(std::move(doc)), map_(map) {}

QJsonObject FastLazyObject::make() const {
    QJsonObject out = toQJsonObject(map_);
    doc_.reset();
    return out;
}

FastValue FastMap::value(std::string_view key) const {
    FastValue found;
    if (!valid_) return found;
    for (const simdjson::dom::key_value_pair field : o_)
        if (field.key == key) found = field.value;
    return found;
}

QString asStr(const FastValue& v, const QString& fallback) {
    if (v.isNone()) return fallback;
    std::string_view text;
    if (v.element().get_string().get(text) != simdjson::SUCCESS) return asStr(v.toJson(), fallback);
    if (text == "null") return fallback;
    // Never a null text, as asStr.
    return text.empty() ? QString(QLatin1String("")) : fastText(text);
}

QString asWord(const FastValue& v, const QString& fallback) {
    constexpr std::size_t kLongest = 32;
    std::string_view text;
    if (v.isNone() || v.element().get_string().get(text) != simdjson::SUCCESS || text.empty() || text == "null"
        || text.size() > kLongest)
        return asStr(v, fallback);
    // Kept by the text's hash, one text a place: a directory's few dozen departments, roles and
    // statuses stay kept together.
    struct Kept {
        std::array<char, kLongest> bytes{};
        std::size_t size = 0;
        QString text;
    };
    constexpr std::size_t kKept = 128;
    thread_local std::array<Kept, kKept> kept;
    Kept& slot = kept[FastKeyTable::hash(text) % kKept];
    if (FastKeyTable::same(std::string_view(slot.bytes.data(), slot.size), text)) return slot.text;
    std::memcpy(slot.bytes.data(), text.data(), text.size());
    slot.size = text.size();
    slot.text = fastText(text);
    return slot.text;
}

qint64 asInt(const FastValue& v, qint64 fallback) {
    if (v.isNone()) return fallback;
    const simdjson::dom::element e = v.element();
    if (e.type() == simdjson::dom::element_type::INT64) return qint64(e.get_int64().value_unsafe());
    return asInt(v.toJson(), fallback);
}

bool asBool(const FastValue& v, bool fallback) {
    if (v.isNone()) return fallback;
    const simdjson::dom::element e = v.element();
    if (e.is_bool()) return e.get_bool().value_unsafe();
    if (e.type() == simdjson::dom::element_type::INT64) return e.get_int64().value_unsafe() != 0;
    // A text in ASCII lowers as Qt's reader lowers it; any other goes through Qt's value.
    std::string_view text;
    if (e.get_string().get(text) == simdjson::SUCCESS && isAscii(text)) {
        if (text.empty() || text == "0" || equalsLowered(text, "false")) return false;
        if (text == "1" || equalsLowered(text, "true")) return true;
        return fallback;
    }
    return asBool(v.toJson(), fallback);
}

}  // namespace quilta
