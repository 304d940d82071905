#pragma once
// The fields of one realtime event. The chat server puts a field either at the event's top level
// or inside its "data" object, sometimes under one of several names; every place in the engine
// that reads an event reads it through this class.
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <initializer_list>
#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT EventFields {
public:
    using Keys = std::initializer_list<const char*>;

    // The event and its own "data" object (an empty one when "data" is not an object).
    explicit EventFields(const QJsonObject& event);
    // The event and a "data" object already taken apart (a synchronisation passes one object as both).
    EventFields(const QJsonObject& event, const QJsonObject& data);

    const QJsonObject& event() const { return event_; }
    const QJsonObject& data() const { return data_; }

    // The first of `keys` whose text form (top level first, then in "data") is neither empty nor
    // "null"; numbers and booleans count through their text form. The text comes back as sent, so a
    // value of blanks is found and stops the search.
    QString text(Keys keys) const;
    // The same search over the texts without their surrounding white space: a value of blanks (or
    // " null ") is passed over like an empty one.
    QString trimmedText(Keys keys) const;
    // text() and trimmedText() read as a whole number; none when that text is not one.
    std::optional<qint64> wholeNumber(Keys keys) const;
    std::optional<qint64> trimmedWholeNumber(Keys keys) const;

    // The top-level value when present and not null, otherwise the value in "data".
    QJsonValue plain(const char* key) const;
    // The value in "data" when its text there is not empty, otherwise the top-level value.
    QJsonValue dataFirst(const char* key) const;

private:
    QString search(Keys keys, bool trimmed) const;

    QJsonObject event_;
    QJsonObject data_;
};

}  // namespace quilta
