#pragma once
// The mail calendar's event actions without widgets: the editor's state and its request body,
// the duplicate's body, the e-mail invitation and the read-only sheet's time label.
#include "app_export.h"
#include "core/base/ordered_json.h"
#include "mail/core/cal_dates.h"

#include <QtCore/QDate>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace lettra::cal {

// The eight colours offered, "#1a73e8" first.
QUILTA_APP_EXPORT const QStringList& swatches();
// True for an absolute http or https address with a host.
QUILTA_APP_EXPORT bool isWebUrl(const QString& address);

// The event editor's state: what the page shows and saves.
struct QUILTA_APP_EXPORT EventDraft {
    std::optional<Ev> event;  // none: a new event
    QJsonObject audiences;

    QString title, location, notes;
    QDate date;
    std::optional<QDate> endDate;
    bool allDay = true;
    QString start, end;
    QString color;
    QString scope;
    QString audience;
    int calendarId = 0;
    int departmentId = 0;
    QList<int> people;  // in insertion order
    bool saving = false;

    // The initial state for an event (or none) on a day, with the last load's audiences.
    static EventDraft make(const std::optional<Ev>& event, const QDate& date, const QJsonObject& audiences);

    // The object entries of a list under `key` of the audiences.
    QList<QJsonObject> listOf(const QString& key) const;
    // Calendars the user may add to, and the event's own calendar.
    QList<QJsonObject> writable() const;
    bool canPublish() const;
    bool showsVisibility() const { return canPublish() && !writable().isEmpty(); }
    QString manageUrl() const;  // "manageUrl" when it is an http(s) address, else empty
    // The calendar and department the drop-downs show (the first choice when the stored one is
    // not among them); these are also what is saved.
    int shownCalendarId() const;
    int shownDepartmentId() const;
    // Whether an end date after the start date is set.
    bool hasEndDate() const { return endDate && *endDate > date; }

    void setAllDay(bool on);
    // A picked start time: the end follows one hour later when it is empty or not after it.
    void pickStart(int hour, int minute);
    void pickEnd(int hour, int minute);
    void togglePerson(int id);

    // The key of the text that stops a save ("cal_ev_need_title", "cal_ev_end_before_start"),
    // empty when the draft may be sent.
    QString problem() const;
    // The request body, keys in the order the server reads them.
    quilta::OrderedJsonObject body() const;
};

// The body that creates a copy of an event.
QUILTA_APP_EXPORT quilta::OrderedJsonObject duplicateBody(const Ev& ev);
// The invitation's subject, its lines and the HTML body (lines escaped, joined with "<br>").
QUILTA_APP_EXPORT QString invitationSubject(const Ev& ev);
QUILTA_APP_EXPORT QStringList invitationLines(const Ev& ev);
QUILTA_APP_EXPORT QString invitationHtml(const Ev& ev);
// " · 09:00–10:00", " · 2025-03-05 – 2025-03-07 · 09:00–10:00", "" for a one-day all-day event.
QUILTA_APP_EXPORT QString timeLabel(const Ev& ev);

}  // namespace lettra::cal
