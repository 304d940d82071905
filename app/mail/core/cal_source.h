#pragma once
// The mail calendar's one read: every event of the mailbox's calendar and the publishing choices
// ("audiences"), through the module's cached GET "calendar/events" (no query).
#include "app_export.h"
#include "mail/core/cal_dates.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>

namespace lettra {

class AppState;

namespace cal {

struct QUILTA_APP_EXPORT CalendarData {
    QList<Ev> events;       // the object elements of "events", in reply order
    QJsonObject audiences;  // "audiences", empty when absent
    bool stale = false;     // served from the offline copy
};

// The reply read: "events" absent gives none; "events" not a list or "audiences" not an object
// throws MailTypeError.
QUILTA_APP_EXPORT CalendarData readCalendar(const QJsonObject& reply, bool stale);
// Throws ApiError (or MailTypeError for a malformed reply).
QUILTA_APP_EXPORT QCoro::Task<CalendarData> fetchCalendar(AppState& state);

}  // namespace cal
}  // namespace lettra
