#pragma once
// Tasks and calendar entries of the business server. Its endpoints name the same facts
// differently, so each field is read from an ordered list of alternative keys (first non-empty
// text wins). Both records are also cached in the form their toJson writes and read back by the
// same reader.
#include "app_export.h"
#include "core/base/ordered_json.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT TaskItem {
    QString id;  // "task-<index>-<title>" when the server gave none
    QString title;
    QString description;
    QString status = QStringLiteral("TODO");  // "TODO", "DOING" or "DONE"
    QString dueDate;
    QString siteUrl;
    QString priority;
    QString kind;
    std::optional<qint64> assignedUserId;
    QString assignedUserName;
    std::optional<qint64> createdByUserId;
    QString startAt;
    QString updatedAt;

    // `index` is the item's position among the map entries of the list being read; it only
    // makes an id for an item without one.
    static TaskItem fromJson(const QJsonValue& value, qint64 index = 0);
    static QString normalizeStatus(const QString& status);

    OrderedJsonObject toJson() const;
    QJsonObject toJsonObject() const { return toJson().toJsonObject(); }

    bool operator==(const TaskItem&) const = default;
};

struct QUILTA_APP_EXPORT CalendarEvent {
    QString id;  // "event-<index>-<title>" when the server gave none
    QString title;
    QString description;
    QString dateKey;  // year-month-day
    QString time;     // start time label, as found
    QString siteUrl;
    bool isMine = false;
    std::optional<qint64> assignedUserId;
    QString assignedUserName;
    QString endTime;
    QString location;
    QString typeLabel;
    std::optional<qint64> createdByUserId;

    static CalendarEvent fromJson(const QJsonValue& value, qint64 index = 0);

    OrderedJsonObject toJson() const;
    QJsonObject toJsonObject() const { return toJson().toJsonObject(); }

    bool operator==(const CalendarEvent&) const = default;
};

}  // namespace quilta
