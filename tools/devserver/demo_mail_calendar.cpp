// The demo mailbox's calendar: timed and all-day events this month and next, one across a
// weekend, one across the year end, a weekly review, company events (one read-only with its
// owner and address, one the user may change), a linked Google event, and the publishing
// choices with a calendar management page. Saves and deletes stay while the server runs.
#include "demo_mail.h"

#include <QtCore/QDate>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace quilta::devserver {

namespace {

QString demoCalKey(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// An empty start is what makes an event all-day, so callers pass {} for both times. The source is
// "personal" until a caller overwrites it, and an end date is not set here: callers insert
// "endDate" for events longer than a day. The number n must differ for each event, as the id is
// built from it.
QJsonObject demoCalEvent(int n, const QString& title, const QDate& day, const QString& start, const QString& end,
                         const QString& color, const QString& location = {}, const QString& notes = {}) {
    QJsonObject e{{QStringLiteral("id"), QStringLiteral("demo-%1").arg(n)},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("date"), demoCalKey(day)},
                  {QStringLiteral("start"), start},
                  {QStringLiteral("end"), end},
                  {QStringLiteral("allDay"), start.isEmpty()},
                  {QStringLiteral("location"), location},
                  {QStringLiteral("notes"), notes},
                  {QStringLiteral("color"), color},
                  {QStringLiteral("source"), QStringLiteral("personal")}};
    return e;
}

// Returns the given day itself when it already falls on that weekday, otherwise a day at most six
// later. The loop ends only on a match, so the date must be valid and the weekday within 1 to 7.
QDate demoCalNext(const QDate& from, int weekday) {  // 1 = Monday … 7 = Sunday
    QDate d = from;
    while (d.dayOfWeek() != weekday) d = d.addDays(1);
    return d;
}

}  // namespace

// The dates are worked out once, from the day of the call, and do not move on while the server
// keeps running. The call replaces the backend's events and audiences, and registers the two pages
// that its DORVEX links lead to.
void installDemoCalendar(quilta::test::FakeServers& servers, quilta::test::FakeMailBackend& backend) {
    const QDate today = QDate::currentDate();
    // Offsets from the first of a month are one less than the day number: addDays(4) is the 5th.
    // The events placed from m0 end by the 28th at the latest, so they stay inside the month even
    // in February.
    const QDate m0(today.year(), today.month(), 1);
    const QDate m1 = m0.addMonths(1);
    QJsonArray events;
    // Incremented before each use, so the ids start at "demo-1". The weekly review adds eight or
    // nine events depending on the months, so ids handed out after it can differ between runs in
    // different months.
    int n = 0;
    events.append(demoCalEvent(++n, QStringLiteral("Stand-up"), today, QStringLiteral("09:00"), QStringLiteral("09:15"), QStringLiteral("#1a73e8"),
                               QStringLiteral("Room 2")));
    events.append(demoCalEvent(++n, QStringLiteral("Customer call — Harbor Supply"), today, QStringLiteral("14:00"), QStringLiteral("15:00"),
                               QStringLiteral("#e37400"), QStringLiteral("Video call"),
                               QStringLiteral("Agenda:\n- reefer slots for January\n- customs paperwork <draft>")));
    events.append(demoCalEvent(++n, QStringLiteral("Quarter close"), today, {}, {}, QStringLiteral("#188038")));
    events.append(demoCalEvent(++n, QStringLiteral("Team sync"), m0.addDays(4), QStringLiteral("10:00"), QStringLiteral("11:00"), QStringLiteral("#1a73e8"),
                               QStringLiteral("Room 2")));
    events.append(demoCalEvent(++n, QStringLiteral("Office closed — inventory"), m0.addDays(11), {}, {}, QStringLiteral("#5f6368")));
    // A busy day: five events.
    const QDate busy = m0.addDays(15);
    const QStringList busyTitles{QStringLiteral("Pier inspection"), QStringLiteral("Freight quote review"), QStringLiteral("Lunch with Wei"),
                                 QStringLiteral("Invoice run"), QStringLiteral("Shift handover")};
    // Starts are two hours apart and each event lasts thirty minutes: the first runs 08:00 to
    // 08:30, the fifth 16:00 to 16:30. The padding to two digits keeps "08" in the same form as
    // the other times.
    for (int i = 0; i < busyTitles.size(); ++i)
        events.append(demoCalEvent(++n, busyTitles.at(i), busy, QStringLiteral("%1:00").arg(8 + 2 * i, 2, 10, QLatin1Char('0')),
                                   QStringLiteral("%1:30").arg(8 + 2 * i, 2, 10, QLatin1Char('0')), QStringLiteral("#9334e6")));
    // Friday to Tuesday across a weekend.
    const QDate fri = demoCalNext(m0.addDays(17), 5);
    QJsonObject trip = demoCalEvent(++n, QStringLiteral("Trip to Nagoya port"), fri, {}, {}, QStringLiteral("#12b5cb"), QStringLiteral("Nagoya"));
    // "endDate" names the last day itself, not the day after: Friday plus four is Tuesday. It goes
    // in before the append, which stores a copy that later changes to trip would not reach.
    trip.insert(QStringLiteral("endDate"), demoCalKey(fri.addDays(4)));
    events.append(trip);
    // Across the year end.
    QJsonObject shutdown = demoCalEvent(++n, QStringLiteral("Year-end shutdown"), QDate(today.year(), 12, 29), {}, {}, QStringLiteral("#d93025"));
    // The year is raised by hand because the end lies in the next one: 29 December to 3 January.
    shutdown.insert(QStringLiteral("endDate"), demoCalKey(QDate(today.year() + 1, 1, 3)));
    events.append(shutdown);
    // A weekly review on the Mondays of both months.
    for (QDate d = demoCalNext(m0, 1); d < m1.addMonths(1); d = d.addDays(7))
        events.append(demoCalEvent(++n, QStringLiteral("Weekly ops review"), d, QStringLiteral("16:00"), QStringLiteral("16:45"), QStringLiteral("#188038")));
    // Next month.
    events.append(demoCalEvent(++n, QStringLiteral("Port authority audit"), m1.addDays(7), QStringLiteral("10:00"), QStringLiteral("12:00"),
                               QStringLiteral("#d93025"), QStringLiteral("Berth 4 office")));
    QJsonObject training = demoCalEvent(++n, QStringLiteral("Training: customs forms"), m1.addDays(19), {}, {}, QStringLiteral("#e52592"));
    // Day offsets 19 to 21 make this a three-day event, from the 20th to the 22nd.
    training.insert(QStringLiteral("endDate"), demoCalKey(m1.addDays(21)));
    events.append(training);
    events.append(demoCalEvent(++n, QStringLiteral("Supplier visit"), m1.addDays(12), {}, {}, QStringLiteral("#e37400")));
    // Company events: read-only, and one the user may change.
    QJsonObject allHands = demoCalEvent(++n, QStringLiteral("All-hands meeting"), m0.addDays(17), QStringLiteral("15:00"), QStringLiteral("16:00"),
                                        QStringLiteral("#1a73e8"), QStringLiteral("Main hall"), QStringLiteral("Results of the year and plans."));
    // This replaces the "personal" that demoCalEvent wrote. The calendar id and name repeat the
    // first entry of the audiences below, where "canContribute" is false to go with the read-only
    // flag; keep the two places in step.
    allHands.insert(QStringLiteral("source"), QStringLiteral("dorvex"));
    allHands.insert(QStringLiteral("readonly"), true);
    allHands.insert(QStringLiteral("calendarId"), 1);
    allHands.insert(QStringLiteral("calendarName"), QStringLiteral("Harbourline company"));
    allHands.insert(QStringLiteral("calendarOwner"), QStringLiteral("Akira Sato"));
    // The trailing slash is stripped so that the joined path does not get a double one. The path
    // has to agree with the event route registered at the end of this function.
    allHands.insert(QStringLiteral("url"), QString(servers.dorvexUrl().toString(QUrl::StripTrailingSlash) + QStringLiteral("/calendar/event/881")));
    events.append(allHands);
    QJsonObject sales = demoCalEvent(++n, QStringLiteral("Sales planning"), m0.addDays(20), QStringLiteral("11:00"), QStringLiteral("12:00"),
                                     QStringLiteral("#9334e6"), QStringLiteral("Room 5"));
    // No "readonly" key is set here, and calendar 2 has "canContribute" true below, which makes
    // this the company event that can be changed.
    sales.insert(QStringLiteral("source"), QStringLiteral("dorvex"));
    sales.insert(QStringLiteral("calendarId"), 2);
    sales.insert(QStringLiteral("calendarName"), QStringLiteral("Sales team"));
    sales.insert(QStringLiteral("audience"), QStringLiteral("people"));
    // These ids refer to the first two entries of the "people" list below.
    sales.insert(QStringLiteral("userIds"), QJsonArray{11, 12});
    events.append(sales);
    // The one event without a colour of its own: the empty braces leave "color" as an empty
    // string.
    QJsonObject dentist = demoCalEvent(++n, QStringLiteral("Dentist"), m0.addDays(8), QStringLiteral("08:30"), QStringLiteral("09:00"), {});
    dentist.insert(QStringLiteral("source"), QStringLiteral("google"));
    dentist.insert(QStringLiteral("readonly"), true);
    dentist.insert(QStringLiteral("url"), QStringLiteral("https://calendar.google.com/calendar/event?eid=demo"));
    events.append(dentist);
    backend.calendarEvents = events;

    const QString manage = servers.dorvexUrl().toString(QUrl::StripTrailingSlash) + QStringLiteral("/calendar/manage");
    // The ids in these lists are what events refer to through "calendarId" and "userIds", so
    // renumbering an entry means changing the events above too.
    backend.calendarAudiences = QJsonObject{
        {QStringLiteral("calendars"), QJsonArray{QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("Harbourline company")}, {QStringLiteral("canContribute"), false}},
                                                 QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("name"), QStringLiteral("Sales team")}, {QStringLiteral("canContribute"), true}},
                                                 QJsonObject{{QStringLiteral("id"), 3}, {QStringLiteral("name"), QStringLiteral("Operations")}, {QStringLiteral("canContribute"), true}}}},
        {QStringLiteral("departments"), QJsonArray{QJsonObject{{QStringLiteral("id"), 10}, {QStringLiteral("name"), QStringLiteral("Sales")}},
                                                   QJsonObject{{QStringLiteral("id"), 20}, {QStringLiteral("name"), QStringLiteral("Logistics")}},
                                                   QJsonObject{{QStringLiteral("id"), 30}, {QStringLiteral("name"), QStringLiteral("Finance")}}}},
        {QStringLiteral("people"), QJsonArray{QJsonObject{{QStringLiteral("id"), 11}, {QStringLiteral("name"), QStringLiteral("Akira Sato")}},
                                              QJsonObject{{QStringLiteral("id"), 12}, {QStringLiteral("name"), QStringLiteral("Maria Santos")}},
                                              QJsonObject{{QStringLiteral("id"), 13}, {QStringLiteral("name"), QStringLiteral("Pedro Alves")}},
                                              QJsonObject{{QStringLiteral("id"), 14}, {QStringLiteral("name"), QStringLiteral("Ana Ribeiro")}}}},
        {QStringLiteral("canPublish"), true},
        {QStringLiteral("manageUrl"), manage}};
    using quilta::test::Reply;
    using quilta::test::Route;
    // Routes are written without the leading slash that the links built above carry. The page is
    // fixed text, so a calendar added to the audiences has to be added here by hand as well.
    servers.dorvex().on(Route::get(QStringLiteral("calendar/manage")),
                        Reply::text("<!doctype html><html><body style=\"font-family: sans-serif\"><h1>DORVEX calendars</h1>"
                                    "<p>Harbourline company (read only) · Sales team · Operations</p></body></html>",
                                    "text/html"));
    servers.dorvex().on(Route::get(QStringLiteral("calendar/event/881")),
                        Reply::text("<!doctype html><html><body style=\"font-family: sans-serif\"><h1>All-hands meeting</h1>"
                                    "<p>Main hall · owner Akira Sato</p></body></html>",
                                    "text/html"));
}

}  // namespace quilta::devserver
