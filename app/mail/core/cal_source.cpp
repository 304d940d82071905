/*
 * Turns the "calendar/events" reply into CalendarData: fetchCalendar() awaits the cached GET and
 * passes the object with its stale flag to readCalendar(), which checks the shapes before it
 * builds the events.
 */
#include "mail/core/cal_source.h"

#include "mail/core/api.h"
#include "mail/core/app_state.h"

#include <QtCore/QJsonArray>

namespace lettra::cal {

CalendarData readCalendar(const QJsonObject& reply, bool stale) {
    CalendarData out;
    out.stale = stale;
    const QJsonValue events = reply.value(QLatin1String("events"));
    // Null is treated like a missing key; toArray() then gives an empty list for both.
    if (!events.isUndefined() && !events.isNull() && !events.isArray()) throw MailTypeError(QStringLiteral("events"));
    // An element that is no object is skipped and does not fail the reply.
    for (const QJsonValue& v : events.toArray())
        if (v.isObject()) out.events.append(Ev::fromJson(v.toObject()));
    const QJsonValue audiences = reply.value(QLatin1String("audiences"));
    if (!audiences.isUndefined() && !audiences.isNull() && !audiences.isObject()) throw MailTypeError(QStringLiteral("audiences"));
    out.audiences = audiences.toObject();
    return out;
}

QCoro::Task<CalendarData> fetchCalendar(AppState& state) {
    const QString path = QStringLiteral("calendar/events");
    const CachedResult r = co_await state.api().getCached(path);
    co_return readCalendar(r.data, r.stale);
}

}  // namespace lettra::cal
