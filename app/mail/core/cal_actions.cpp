/*
 * Holds the state of the event form and turns events into request bodies, invitation texts and
 * labels. EventDraft::make() fills a draft from an event or from defaults, the setters keep the
 * times usable, and body() builds what is sent. body() checks nothing itself, so problem() has to
 * be asked first. The calendar and department are resolved against the audiences object when they
 * are needed, so a stored id may differ from the one shown and sent.
 */
#include "mail/core/cal_actions.h"

#include "mail/core/util.h"
#include "mail/l10n/l.h"

#include <QtCore/QJsonArray>
#include <QtCore/QUrl>

namespace lettra::cal {

namespace {

// Gives 0 for anything that is not a whole number, the same value the draft uses for no calendar.
int calDraftId(const QJsonObject& o) {
    bool ok = false;
    const int n = rd::text(o.value(QLatin1String("id"))).trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString calHm(int hour, int minute) {
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

QString calLongDate(const QString& key, const QString& pattern) {
    // A date that cannot be parsed is shown as it came instead of leaving a gap.
    const std::optional<QDate> d = parseYmd(key);
    return d ? fmt(pattern, *d) : key;
}

}  // namespace

// The first entry is the default colour. Entries must stay in lower case, because make() lowers an
// event's colour before it looks it up here.
const QStringList& swatches() {
    static const QStringList list{QStringLiteral("#1a73e8"), QStringLiteral("#188038"), QStringLiteral("#e37400"),
                                  QStringLiteral("#d93025"), QStringLiteral("#9334e6"), QStringLiteral("#12b5cb"),
                                  QStringLiteral("#e52592"), QStringLiteral("#5f6368")};
    return list;
}

bool isWebUrl(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // Requiring a host turns away texts such as "https:" that parse but lead nowhere.
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

EventDraft EventDraft::make(const std::optional<Ev>& event, const QDate& date, const QJsonObject& audiences) {
    EventDraft d;
    d.event = event;
    d.audiences = audiences;
    d.date = date;
    if (event) {
        const CalEvent& e = event->event;
        d.title = e.title;
        d.location = e.location;
        d.notes = e.notes;
        // An event whose date cannot be parsed keeps the date passed by the caller.
        if (const std::optional<QDate> p = parseYmd(e.date)) d.date = *p;
        // The end date stays unset for a one-day event, and body() then sends it as an empty text.
        if (event->multi()) d.endDate = parseYmd(event->last());
        d.allDay = e.allDay;
        d.start = e.start;
        d.end = e.end;
        const QString lower = e.color.trimmed().toLower();
        // "#1A73E8" matches the first swatch after lowering. A colour outside the list becomes the
        // first swatch too, and body() sends that one.
        d.color = swatches().contains(lower) ? lower : swatches().first();
        d.scope = event->isDorvex() ? QStringLiteral("dorvex") : QStringLiteral("personal");
        d.audience = event->audience();
        d.departmentId = event->departmentId();
        d.people = event->userIds();
        d.calendarId = event->calendarId();
    } else {
        d.allDay = true;
        d.color = swatches().first();
        d.scope = QStringLiteral("personal");
        d.audience = QStringLiteral("everyone");
        // Works because d.audiences was set above; writable() reads its calendar list from there.
        const QList<QJsonObject> w = d.writable();
        d.calendarId = w.isEmpty() ? 0 : calDraftId(w.first());
    }
    return d;
}

// A missing key or a value that is not an array gives an empty list, and array items that are not
// objects are skipped.
QList<QJsonObject> EventDraft::listOf(const QString& key) const {
    QList<QJsonObject> out;
    const QJsonValue v = audiences.value(key);
    if (!v.isArray()) return out;
    for (const QJsonValue& e : v.toArray())
        if (e.isObject()) out.append(e.toObject());
    return out;
}

QList<QJsonObject> EventDraft::writable() const {
    // The event's own calendar stays in the list even when the user may not contribute to it.
    // Without that, shownCalendarId() would fall to another calendar and saving would move the
    // event.
    const int own = event ? event->calendarId() : 0;
    QList<QJsonObject> out;
    for (const QJsonObject& c : listOf(QStringLiteral("calendars")))
        if (rd::boolean(c.value(QLatin1String("canContribute"))) || calDraftId(c) == own) out.append(c);
    return out;
}

bool EventDraft::canPublish() const { return rd::boolean(audiences.value(QLatin1String("canPublish"))); }

QString EventDraft::manageUrl() const {
    const QString url = rd::text(audiences.value(QLatin1String("manageUrl"))).trimmed();
    return isWebUrl(url) ? url : QString();
}

// Keeps the stored id while it is in the list and otherwise answers the first entry: with
// calendars 3 and 5 and a stored 7 it gives 3. The field itself is not changed, and with an empty
// list the stored id is returned.
int EventDraft::shownCalendarId() const {
    const QList<QJsonObject> w = writable();
    for (const QJsonObject& c : w)
        if (calDraftId(c) == calendarId) return calendarId;
    return w.isEmpty() ? calendarId : calDraftId(w.first());
}

// Follows the same rule as shownCalendarId(), over the departments.
int EventDraft::shownDepartmentId() const {
    const QList<QJsonObject> deps = listOf(QStringLiteral("departments"));
    for (const QJsonObject& c : deps)
        if (calDraftId(c) == departmentId) return departmentId;
    return deps.isEmpty() ? departmentId : calDraftId(deps.first());
}

void EventDraft::setAllDay(bool on) {
    allDay = on;
    // Default times are filled in only when there is no start; an end is then overwritten as well.
    // Switching back to all-day keeps the times in the draft, and body() leaves them out.
    if (!on && start.isEmpty()) {
        start = QStringLiteral("09:00");
        end = QStringLiteral("10:00");
    }
}

void EventDraft::pickStart(int hour, int minute) {
    start = calHm(hour, minute);
    // An end at or before the new start moves to one hour after it: with the end at 14:00, picking
    // 14:30 gives 15:30. A later end stays.
    if (end.isEmpty() || toMin(end) <= toMin(start)) end = fmtMin(toMin(start) + 60);
}

// Unlike pickStart(), this corrects nothing; an end before the start is left for problem() to
// report.
void EventDraft::pickEnd(int hour, int minute) { end = calHm(hour, minute); }

void EventDraft::togglePerson(int id) {
    // Removes every occurrence, so an id listed twice in the event is gone after one toggle.
    if (people.contains(id)) people.removeAll(id);
    else people.append(id);
}

// Returns the key of a message, or an empty text when the draft can be sent. The times are
// compared only without an end date, since 22:00 to 06:00 is fine across two days. An end equal to
// the start passes.
QString EventDraft::problem() const {
    if (title.trimmed().isEmpty()) return QStringLiteral("cal_ev_need_title");
    // An event that ends before it starts on its one day would be stored as it is; say so.
    if (!allDay && !hasEndDate() && !start.isEmpty() && !end.isEmpty() && toMin(end) < toMin(start))
        return QStringLiteral("cal_ev_end_before_start");
    return {};
}

quilta::OrderedJsonObject EventDraft::body() const {
    quilta::OrderedJsonObject b;
    // Only a draft made from an existing event carries an id.
    if (event) b.insert(QStringLiteral("id"), event->event.id);
    b.insert(QStringLiteral("title"), title.trimmed());
    b.insert(QStringLiteral("date"), ymd(date));
    b.insert(QStringLiteral("endDate"), hasEndDate() ? ymd(*endDate) : QString());
    b.insert(QStringLiteral("allDay"), allDay);
    b.insert(QStringLiteral("start"), allDay ? QString() : start);
    b.insert(QStringLiteral("end"), allDay ? QString() : end);
    b.insert(QStringLiteral("location"), location.trimmed());
    b.insert(QStringLiteral("notes"), notes);
    b.insert(QStringLiteral("color"), color);
    b.insert(QStringLiteral("scope"), scope);
    // Sends the calendar the form shows, not the raw field, so that the user gets what is on
    // screen. Other scopes send 0.
    b.insert(QStringLiteral("calendarId"), scope == QLatin1String("dorvex") ? shownCalendarId() : 0);
    b.insert(QStringLiteral("audience"), audience);
    QJsonArray ids;
    // The chosen people stay in the draft when the audience changes, but go out only for "people";
    // otherwise the array is empty.
    if (audience == QLatin1String("people"))
        for (int id : people) ids.append(id);
    b.insert(QStringLiteral("userIds"), ids);
    b.insert(QStringLiteral("departmentId"), audience == QLatin1String("department") ? shownDepartmentId() : 0);
    return b;
}

// Copies from the event directly and not through a draft, so a colour outside the swatches and a
// date that cannot be parsed survive. There is no id.
quilta::OrderedJsonObject duplicateBody(const Ev& ev) {
    const CalEvent& e = ev.event;
    quilta::OrderedJsonObject b;
    b.insert(QStringLiteral("title"), QString(e.title + L::t(QStringLiteral("cal_copy_suffix"))));
    b.insert(QStringLiteral("date"), e.date);
    b.insert(QStringLiteral("endDate"), ev.multi() ? ev.last() : QString());
    b.insert(QStringLiteral("allDay"), e.allDay);
    b.insert(QStringLiteral("start"), e.start);
    b.insert(QStringLiteral("end"), e.end);
    b.insert(QStringLiteral("location"), e.location);
    b.insert(QStringLiteral("notes"), e.notes);
    b.insert(QStringLiteral("color"), e.color.isEmpty() ? QStringLiteral("#1a73e8") : e.color);
    b.insert(QStringLiteral("scope"), ev.isDorvex() ? QStringLiteral("dorvex") : QStringLiteral("personal"));
    b.insert(QStringLiteral("calendarId"), ev.calendarId());
    b.insert(QStringLiteral("audience"), ev.audience());
    QJsonArray ids;
    for (int id : ev.userIds()) ids.append(id);
    b.insert(QStringLiteral("userIds"), ids);
    // The department travels with the copy when the event names one.
    if (ev.raw.contains(QLatin1String("departmentId"))) b.insert(QStringLiteral("departmentId"), ev.departmentId());
    return b;
}

QString invitationSubject(const Ev& ev) { return L::t(QStringLiteral("cal_invite")) + ev.event.title; }

// Builds the invitation as plain lines, where an empty text stands for a blank line. Location and
// notes appear only when the event has them.
QStringList invitationLines(const Ev& ev) {
    const CalEvent& e = ev.event;
    const QString pattern = QStringLiteral("EEEE, dd MMMM y");
    QString when = calLongDate(e.date, pattern);
    if (ev.multi()) when += QStringLiteral(" – ") + calLongDate(ev.last(), pattern);
    // A timed event without a start is worded as all-day. With 09:00 and 10:00 the date is
    // followed by the "at" text and "09:00–10:00"; without an end only the start is shown.
    if (!e.allDay && !e.start.isEmpty()) {
        when += L::t(QStringLiteral("cal_at")) + e.start;
        if (!e.end.isEmpty()) when += QStringLiteral("–") + e.end;
    } else {
        when += L::t(QStringLiteral("cal_allday_paren"));
    }
    QStringList lines{L::t(QStringLiteral("cal_hello")), QString(), invitationSubject(ev), L::t(QStringLiteral("cal_when")) + when};
    if (!e.location.isEmpty()) lines.append(L::t(QStringLiteral("cal_where")) + e.location);
    if (!e.notes.isEmpty()) {
        lines.append(QString());
        lines.append(e.notes);
    }
    lines.append(QString());
    return lines;
}

QString invitationHtml(const Ev& ev) {
    QStringList escaped;
    for (const QString& line : invitationLines(ev)) {
        // Escaping comes first; done later, it would also escape the break tags added below.
        QString html = escapeHtml(line);
        // The notes' own line breaks would vanish in HTML.
        html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        // Must follow the replacement of the two-character line ends, or each of those would leave
        // a stray carriage return before its break.
        html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        escaped.append(html);
    }
    return escaped.join(QStringLiteral("<br>"));
}

// Each part begins with its own separator, so the label can be put straight after other text. A
// one-day all-day event gives an empty text, a timed one " · 09:00–10:00", and a longer one starts
// with its first and last dates.
QString timeLabel(const Ev& ev) {
    const CalEvent& e = ev.event;
    QString out;
    if (ev.multi()) out = QStringLiteral(" · ") + e.date + QStringLiteral(" – ") + ev.last();
    if (e.allDay || e.start.isEmpty()) return out;
    out += QStringLiteral(" · ") + e.start;
    if (!e.end.isEmpty()) out += QStringLiteral("–") + e.end;
    return out;
}

}  // namespace lettra::cal
