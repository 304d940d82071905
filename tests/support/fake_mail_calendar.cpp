// The mail server's calendar routes: the events with the publishing choices, saving and deleting.
#include "support/fake_mail_backend.h"

namespace quilta::test {

// Handles two paths and returns nullopt for the rest, including a GET on the delete path. On
// "calendar/events" a GET lists and any other method saves, so create and edit share one branch
// and differ only in whether the body carries an id.
std::optional<Reply> FakeMailBackend::calendarRoute(const RecordedRequest& r, const QString& path) {
    const bool isGet = r.method == "GET";
    const bool list = path == QLatin1String("calendar/events");
    const bool remove = path == QLatin1String("calendar/events/delete") && !isGet;
    if (!list && !remove) return std::nullopt;
    // Counted down only after the path has matched, so requests to other routes don't use up a
    // planned failure. With 2 set, the next two calendar requests fail and the third is served.
    if (failCalendar > 0) {
        --failCalendar;
        return Reply::error(calendarFailStatus, QStringLiteral("calendar_failed"));
    }
    if (list && isGet) {
        QJsonObject out{{QStringLiteral("events"), calendarEvents}};
        if (calendarAudiences) out.insert(QStringLiteral("audiences"), *calendarAudiences);
        Reply reply = Reply::json(calendarReplyOverride ? *calendarReplyOverride : out);
        // Each list reply takes one delay off the front; once the list is empty, replies carry no
        // delay.
        if (!calendarDelays.isEmpty()) reply.after(calendarDelays.takeFirst());
        return reply;
    }
    const QJsonObject body = r.json.toObject();
    const QString id = body.value(QStringLiteral("id")).toString();
    if (remove) {
        for (qsizetype i = 0; i < calendarEvents.size(); ++i) {
            if (calendarEvents.at(i).toObject().value(QStringLiteral("id")).toString() == id) {
                calendarEvents.removeAt(i);
                return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
            }
        }
        return Reply::error(404, QStringLiteral("not_found"));
    }
    // Save: the stored event takes the body's fields.
    QJsonObject event;
    qsizetype at = -1;
    for (qsizetype i = 0; i < calendarEvents.size(); ++i)
        if (!id.isEmpty() && calendarEvents.at(i).toObject().value(QStringLiteral("id")).toString() == id) at = i;
    // An unknown id is refused instead of creating an event; only an empty or missing id creates
    // one.
    if (!id.isEmpty() && at < 0) return Reply::error(404, QStringLiteral("not_found"));
    if (at >= 0) event = calendarEvents.at(at).toObject();
    else event.insert(QStringLiteral("id"), QStringLiteral("ev-%1").arg(++nextEventId_));
    // Laid over the stored copy, so fields the body omits keep their old value. The id stays the
    // stored one, and scope is turned into "source" below.
    for (auto it = body.begin(); it != body.end(); ++it)
        if (it.key() != QLatin1String("id") && it.key() != QLatin1String("scope")) event.insert(it.key(), it.value());
    // The exception to that merge: leaving endDate out of the body clears a stored one.
    if (body.value(QStringLiteral("endDate")).toString().isEmpty()) event.remove(QStringLiteral("endDate"));
    const bool company = body.value(QStringLiteral("scope")).toString() == QLatin1String("dorvex");
    event.insert(QStringLiteral("source"), company ? QStringLiteral("dorvex") : QStringLiteral("personal"));
    if (company) {
        const int calId = body.value(QStringLiteral("calendarId")).toInt();
        QString name;
        if (calendarAudiences)
            for (const QJsonValue& c : calendarAudiences->value(QStringLiteral("calendars")).toArray())
                if (c.toObject().value(QStringLiteral("id")).toInt() == calId) name = c.toObject().value(QStringLiteral("name")).toString();
        event.insert(QStringLiteral("calendarName"), name);
    } else {
        // Runs after the merge, so an event moved from company to personal loses its old
        // publishing fields, and any the body sent are dropped too.
        for (const char* key : {"calendarName", "calendarOwner", "calendarId", "audience", "userIds", "departmentId"})
            event.remove(QString::fromLatin1(key));
    }
    if (at >= 0) calendarEvents.replace(at, event);
    else calendarEvents.append(event);
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("event"), event}});
}

}  // namespace quilta::test
