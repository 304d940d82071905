#pragma once
// The mail calendar's event record and its day and time helpers. Day keys are "YYYY-MM-DD"
// texts, compared as plain text; times of day are "HH:MM" texts as stored by the server. Weeks
// start on Sunday; weekdays are numbered 0 = Sunday … 6 = Saturday. No widgets.
#include "app_export.h"
#include "mail/core/models.h"

#include <QtCore/QDate>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

namespace lettra::cal {

// One event as the calendar shows it: the record and the JSON object it was read from.
struct QUILTA_APP_EXPORT Ev {
    CalEvent event;
    QJsonObject raw;

    static Ev fromJson(const QJsonObject& raw);

    bool isDorvex() const;
    QList<int> userIds() const;    // "userIds": each entry's text as an integer, only those > 0
    int calendarId() const;        // "calendarId" as an integer, 0 when absent or unparsable
    int departmentId() const;      // "departmentId" read like calendarId
    QString audience() const;      // "audience", "everyone" when absent
    QString endDate() const;       // "endDate", empty when absent
    QString last() const;          // the last day: endDate when after the start date, else the start date
    bool multi() const;            // last differs from the start date
    int startMin() const;          // -1 for all-day or no start, else toMin(start)
    bool readonly() const;         // "readonly" is the boolean true
    bool untimed() const { return event.allDay || event.start.isEmpty(); }
    QString calendarName() const;
    QString url() const;
    QString calendarOwner() const;
};

QUILTA_APP_EXPORT QString ymd(const QDate& date);
// The date of a YYYY-MM-DD text (one or two digits for month and day); none when it is no date.
QUILTA_APP_EXPORT std::optional<QDate> parseYmd(const QString& text);
QUILTA_APP_EXPORT int toMin(const QString& text);
QUILTA_APP_EXPORT QString fmtMin(int minutes);
// The key `days` days after `key` (an unparsable key counts as today).
QUILTA_APP_EXPORT QString addDays(const QString& key, int days);

// The events by start date, each day's list ordered by startMin.
QUILTA_APP_EXPORT QMap<QString, QList<Ev>> byDay(const QList<Ev>& events);
// What a day lists: the multi-day events covering it (in list order), then its one-day events.
QUILTA_APP_EXPORT QList<Ev> forDay(const QList<Ev>& events, const QString& key);
// The month grid's order of one day's single-day events: untimed first, then start, then title.
QUILTA_APP_EXPORT bool sortDay(const Ev& a, const Ev& b);

// The locale the calendar formats dates in: the module's date locale.
QUILTA_APP_EXPORT QLocale calLocale();
// A date in a date pattern ("EEEE, d MMMM y", "MMMM", "d MMM", …) in the module's locale.
QUILTA_APP_EXPORT QString fmt(const QString& pattern, const QDate& date);
// The first character upper-cased.
QUILTA_APP_EXPORT QString capFirst(const QString& text);
// A stored HH:MM for display in a language: "午前/午後 h:mm" in "ja", the stored form elsewhere.
QUILTA_APP_EXPORT QString kTime(const QString& code, const QString& text);
QUILTA_APP_EXPORT QString kTime(const QString& text);
// The short weekday label (0 = Sunday) in a language.
QUILTA_APP_EXPORT QString kDow(const QString& code, int weekday);
QUILTA_APP_EXPORT QString kDow(int weekday);
// 0 = Sunday … 6 = Saturday.
inline int weekday0(const QDate& d) { return d.dayOfWeek() % 7; }

// The calendar's clock readings (the module's injectable clock, local time).
QUILTA_APP_EXPORT QDateTime calNow();

}  // namespace lettra::cal
