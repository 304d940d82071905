/*
 * Reads tasks and calendar events whose fields arrive under varying names, and writes them back
 * under one fixed set of keys. Each fromJson hands firstNonEmpty a list of candidate keys, and the
 * order of that list is the precedence. Ids go through idFromText on the way in and idValue on the
 * way out, so a missing id stays distinct from 0. Each key that toJson writes is also one its
 * fromJson accepts; keep the two in step when renaming a key, or the field is lost on reading
 * back.
 */
#include "task_records.h"

#include "core/base/json.h"

#include <initializer_list>

namespace quilta {
namespace {

using Keys = std::initializer_list<const char*>;

// The first key whose text is non-empty; JSON null and empty texts are passed over.
QString firstNonEmpty(const QJsonObject& map, Keys keys) {
    // An empty text does not end the search: {"title": "", "name": "Call"} gives "Call" for a
    // title.
    for (const char* key : keys) {
        QString text = asStr(map.value(QLatin1String(key)));
        if (!text.isEmpty()) return text;
    }
    return {};
}

// An integer literal ("12", " 0x1A ") or none ("", "12.0", "abc").
std::optional<qint64> idFromText(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const QJsonValue v(text);
    // Parsing twice with different fallbacks tells a real 0 from a failure: "0" gives 0 both
    // times, while "abc" gives 0 and then 1 and is rejected.
    const qint64 a = asInt(v, 0);
    if (a != asInt(v, 1)) return std::nullopt;  // the fallback came through: not a literal
    return a;
}

// Null rather than 0 for a missing id: firstNonEmpty passes over null, so the id is missing again
// after a round trip.
QJsonValue idValue(const std::optional<qint64>& id) { return id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null); }

}  // namespace

QString TaskItem::normalizeStatus(const QString& status) {
    // Lowercasing also lets the stored forms "DONE" and "DOING" match their own entries when a
    // written task is read again.
    const QString s = status.toLower();
    static const QLatin1String done[] = {QLatin1String("done"), QLatin1String("completed"), QLatin1String("complete"),
                                         QLatin1String("concluida"), QLatin1String("concluded"), QLatin1String("closed"),
                                         QLatin1String("resolved"), QLatin1String("finished")};
    static const QLatin1String doing[] = {QLatin1String("doing"), QLatin1String("in_progress"), QLatin1String("in progress"),
                                          QLatin1String("ongoing"), QLatin1String("andamento"), QLatin1String("progress"),
                                          QLatin1String("inprogress")};
    for (const auto& d : done)
        if (s == d) return QStringLiteral("DONE");
    for (const auto& d : doing)
        if (s == d) return QStringLiteral("DOING");
    // Empty and unknown statuses land here too, so the result is one of exactly three values.
    return QStringLiteral("TODO");
}

TaskItem TaskItem::fromJson(const QJsonValue& value, qint64 index) {
    const QJsonObject m = asMap(value);
    TaskItem t;
    // The title must be read before the id, because the substitute id contains it: index 3 with
    // "Buy milk" becomes "task-3-Buy milk". The index keeps apart entries without ids that share a
    // title.
    t.title = firstNonEmpty(m, {"title", "name", "task", "subject"});
    t.id = firstNonEmpty(m, {"id", "task_id"});
    if (t.id.isEmpty()) t.id = QStringLiteral("task-") + QString::number(index) + QLatin1Char('-') + t.title;
    t.description = firstNonEmpty(m, {"description", "details", "body", "subtitle"});
    t.status = normalizeStatus(firstNonEmpty(m, {"status", "statusKey", "status_key", "state", "column"}));
    t.dueDate = firstNonEmpty(m, {"due_date", "dueAt", "due_at", "deadline"});
    t.siteUrl = firstNonEmpty(m, {"site_url", "view_url", "public_url", "url", "link"});
    t.priority = firstNonEmpty(m, {"priorityKey", "priority_key", "priority"});
    t.kind = firstNonEmpty(m, {"category", "itemKind", "kind", "calendarType"});
    t.assignedUserId = idFromText(firstNonEmpty(m, {"assignedUserId", "assigned_user_id", "owner_user_id"}));
    t.assignedUserName = firstNonEmpty(m, {"assignedUserName", "assigned_user_name", "owner_name"});
    t.createdByUserId = idFromText(firstNonEmpty(m, {"createdByUserId", "created_by_user_id", "created_by", "author_id"}));
    t.startAt = firstNonEmpty(m, {"startAt", "start_at"});
    t.updatedAt = firstNonEmpty(m, {"updatedAt", "updated_at"});
    return t;
}

// A substitute id is written like a real one, so a task read back keeps it whatever its new index.
OrderedJsonObject TaskItem::toJson() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("description"), description},
            {QStringLiteral("status"), status},
            {QStringLiteral("due_date"), dueDate},
            {QStringLiteral("site_url"), siteUrl},
            {QStringLiteral("priority"), priority},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("assigned_user_id"), idValue(assignedUserId)},
            {QStringLiteral("assigned_user_name"), assignedUserName},
            {QStringLiteral("created_by_user_id"), idValue(createdByUserId)},
            {QStringLiteral("start_at"), startAt},
            {QStringLiteral("updated_at"), updatedAt}};
}

CalendarEvent CalendarEvent::fromJson(const QJsonValue& value, qint64 index) {
    const QJsonObject m = asMap(value);
    CalendarEvent e;
    e.title = firstNonEmpty(m, {"title", "name", "subject"});
    e.id = firstNonEmpty(m, {"id", "event_id"});
    if (e.id.isEmpty()) e.id = QStringLiteral("event-") + QString::number(index) + QLatin1Char('-') + e.title;
    // The location is the last resort for the description, so an event carrying only "location":
    // "Room 2" has that text in both fields.
    e.description = firstNonEmpty(m, {"description", "details", "body", "subtitle", "location"});

    e.dateKey = firstNonEmpty(m, {"dateKey"});
    if (e.dateKey.isEmpty()) {
        const QString startAt = firstNonEmpty(m, {"startAt"});
        // The first ten characters of an ISO date-time are its date: "2024-05-01T10:45:00" gives
        // "2024-05-01", with no time zone conversion. A shorter start, such as "2024-05", is
        // ignored in favour of the plain date keys, whose text is taken whole.
        e.dateKey = startAt.size() >= 10 ? startAt.left(10) : firstNonEmpty(m, {"date", "event_date"});
    }

    e.time = firstNonEmpty(m, {"timeLabel", "time", "event_time", "hour"});
    e.siteUrl = firstNonEmpty(m, {"site_url", "view_url", "public_url", "url", "link"});
    for (const char* key : {"isMine", "is_mine", "mine", "related_to_me"}) {
        const QJsonValue v = m.value(QLatin1String(key));
        // Only absent or null keys are passed over; an explicit false counts as an answer, so
        // {"isMine": false, "mine": true} gives false. When no key answers, the member keeps its
        // default.
        if (v.isNull() || v.isUndefined()) continue;
        e.isMine = asBool(v);
        break;
    }
    e.assignedUserId = idFromText(firstNonEmpty(m, {"assignedUserId", "assigned_user_id", "owner_user_id"}));
    e.assignedUserName = firstNonEmpty(m, {"assignedUserName", "assigned_user_name", "subtitle", "owner_name"});

    // A full date-time ("2024-05-01T10:45:00") keeps only its hours and minutes.
    e.endTime = firstNonEmpty(m, {"endTimeLabel", "end_time", "endAt"});
    // Reaching the minutes takes 16 characters, hence the length test: "2024-05-01T10:45" just
    // qualifies and gives "10:45", while a label such as "10:45" passes unchanged.
    if (e.endTime.size() > 15 && e.endTime.contains(QLatin1Char('T'))) e.endTime = e.endTime.mid(11, 5);

    e.location = firstNonEmpty(m, {"location", "place", "local"});
    e.typeLabel = firstNonEmpty(m, {"typeLabel", "type_label", "calendarType", "type"});
    // "owner_user_id" is also the last candidate for the assignee, so an event whose only id is
    // that one names the same user as assignee and creator.
    e.createdByUserId = idFromText(firstNonEmpty(m, {"createdByUserId", "created_by_user_id", "created_by", "owner_user_id"}));
    return e;
}

// "dateKey" keeps its camel case because fromJson knows no other spelling of it; as "date_key" the
// day would be lost on reading back.
OrderedJsonObject CalendarEvent::toJson() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("description"), description},
            {QStringLiteral("dateKey"), dateKey},
            {QStringLiteral("time"), time},
            {QStringLiteral("site_url"), siteUrl},
            {QStringLiteral("is_mine"), isMine},
            {QStringLiteral("assigned_user_id"), idValue(assignedUserId)},
            {QStringLiteral("assigned_user_name"), assignedUserName},
            {QStringLiteral("end_time"), endTime},
            {QStringLiteral("location"), location},
            {QStringLiteral("typeLabel"), typeLabel},
            {QStringLiteral("created_by_user_id"), idValue(createdByUserId)}};
}

}  // namespace quilta
