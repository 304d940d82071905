/*
 * Looks up the fields of an event in two JSON objects, the event and its data part. The text and
 * number readers share one search, while plain and dataFirst take a single name and return the raw
 * JSON value. Both objects are copied at construction and never changed, so lookups can run in any
 * order.
 */
#include "chat/engine/event_fields.h"

#include "core/base/json.h"

namespace quilta {

namespace {

std::optional<qint64> wholeNumberOf(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool present(const QJsonValue& value) { return !value.isNull() && !value.isUndefined(); }

}  // namespace

EventFields::EventFields(const QJsonObject& event)
    : EventFields(event, asMap(event.value(QLatin1String("data")))) {}

EventFields::EventFields(const QJsonObject& event, const QJsonObject& data) : event_(event), data_(data) {}

QString EventFields::search(Keys keys, bool trimmed) const {
    for (const char* k : keys) {
        const QLatin1String key(k);
        // Both places are tried for one name before the next name: with keys a and b, an a inside
        // data wins over a top-level b.
        for (const QJsonObject* source : {&event_, &data_}) {
            const QString value = trimmed ? asStr(source->value(key)).trimmed() : asStr(source->value(key));
            if (!value.isEmpty() && value != QLatin1String("null")) return value;
        }
    }
    return {};
}

QString EventFields::text(Keys keys) const { return search(keys, false); }

QString EventFields::trimmedText(Keys keys) const { return search(keys, true); }

// The search does not look for a number: a first key holding "abc" gives none even when a later
// key holds 7.
std::optional<qint64> EventFields::wholeNumber(Keys keys) const { return wholeNumberOf(text(keys)); }

std::optional<qint64> EventFields::trimmedWholeNumber(Keys keys) const { return wholeNumberOf(trimmedText(keys)); }

QJsonValue EventFields::plain(const char* key) const {
    const QLatin1String k(key);
    const QJsonValue top = event_.value(k);
    return present(top) ? top : data_.value(k);
}

QJsonValue EventFields::dataFirst(const char* key) const {
    const QLatin1String k(key);
    const QJsonValue inData = data_.value(k);
    return asStr(inData).isEmpty() ? event_.value(k) : inData;
}

}  // namespace quilta
