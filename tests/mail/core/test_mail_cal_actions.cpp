// The event editor's state and request body, the duplicate's body, the e-mail invitation, the
// read-only sheet's time label and the addresses the calendar opens.
#include "core/text/app_lang.h"
#include "mail/core/cal_actions.h"
#include "mail/l10n/l.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using namespace lettra;
using namespace lettra::cal;

namespace {

// Feeds raw JSON through Ev::fromJson() and EventDraft::make(), edits the draft as a user would,
// and compares what body() would save; the copy, invitation and label helpers work straight from
// the Ev. No server is involved, and the app language is the one shared state, set before each
// test and reset after it. The choices built here are uneven: calendar 1 cannot be added to,
// calendar 2 has its id as text, and one entry is not an object at all. The draft has to cope with
// these, and many expected ids below follow from them.
QJsonObject calAudiences() {
    return QJsonObject{{"calendars", QJsonArray{QJsonObject{{"id", 1}, {"name", "Company"}, {"canContribute", false}},
                                                QJsonObject{{"id", "2"}, {"name", "Sales"}, {"canContribute", true}},
                                                QJsonObject{{"id", 3}, {"name", "Ops"}, {"canContribute", true}}, "junk"}},
                       {"departments", QJsonArray{QJsonObject{{"id", 10}, {"name", "Sales"}}, QJsonObject{{"id", 20}, {"name", "Logistics"}}}},
                       {"people", QJsonArray{QJsonObject{{"id", 11}, {"name", "Akira"}}, QJsonObject{{"id", 12}, {"name", "Maria"}}}},
                       {"canPublish", true},
                       {"manageUrl", "https://dorvex.example/calendars"}};
}

// Bodies are compared as text, so the order of the keys is checked along with their values.
QString calJson(const quilta::OrderedJsonObject& o) { return QString::fromUtf8(o.toJsonText()); }

}  // namespace

class MailCalActionsTest : public QObject {
    Q_OBJECT
private slots:
    // Copied titles and invitations are worded in the app language, so the expected English texts
    // need it fixed here. Rows in another language switch it themselves, and cleanup() undoes
    // that.
    void init() { quilta::AppLang::set(QStringLiteral("en")); }
    void cleanup() { quilta::AppLang::resetForTest(); }

    void newDraft() {
        // No event means a new one on the given day.
        const EventDraft d = EventDraft::make(std::nullopt, QDate(2025, 3, 5), calAudiences());
        QVERIFY(d.allDay);
        QCOMPARE(d.color, QStringLiteral("#1a73e8"));
        QCOMPARE(d.scope, QStringLiteral("personal"));
        QCOMPARE(d.audience, QStringLiteral("everyone"));
        QCOMPARE(d.calendarId, 2);  // the first writable calendar
        QVERIFY(!d.endDate);
        QVERIFY(d.showsVisibility());
        // Calendars 2 and 3 remain: the first one does not let the user contribute, and the stray
        // text entry is skipped.
        QCOMPARE(d.writable().size(), 2);
        EventDraft off = d;
        // A new draft starts as all day; switching that off gives it one hour from nine o'clock.
        off.setAllDay(false);
        QCOMPARE(off.start, QStringLiteral("09:00"));
        QCOMPARE(off.end, QStringLiteral("10:00"));
    }

    void existingDraft_data() {
        QTest::addColumn<QJsonObject>("raw");
        QTest::addColumn<QJsonObject>("audiences");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("scope");
        // The calendar id expected in the saved body, which is 0 for a personal event.
        QTest::addColumn<int>("savedCalendar");
        QTest::addColumn<bool>("visibility");
        const QJsonObject base{{"id", "e1"}, {"title", "T"}, {"date", "2025-03-05"}, {"start", "09:00"}, {"end", "10:00"}};
        // Lays the given keys over the base event; a key that is already there is replaced.
        auto with = [&](std::initializer_list<std::pair<QString, QJsonValue>> kv) {
            QJsonObject o = base;
            for (const auto& [k, v] : kv) o.insert(k, v);
            return o;
        };
        // Swatches are matched without regard to case, and the draft holds the lower-case form.
        QTest::newRow("upper-case swatch") << with({{"color", "#1A73E8"}}) << calAudiences() << "#1a73e8" << "personal" << 0 << true;
        // A colour that is not one of the swatches falls back to the default blue, so opening and
        // saving such an event changes its colour.
        QTest::newRow("foreign colour") << with({{"color", "#123456"}}) << calAudiences() << "#1a73e8" << "personal" << 0 << true;
        QTest::newRow("second swatch") << with({{"color", "#188038"}}) << calAudiences() << "#188038" << "personal" << 0 << true;
        // The company event's own calendar stays choosable although the user may not add to it.
        QTest::newRow("company event, own calendar") << with({{"source", "dorvex"}, {"calendarId", 1}}) << calAudiences() << "#1a73e8" << "dorvex" << 1 << true;
        // With no choices at all there is nothing to mend towards, so calendar 7 is saved as it
        // came. The visibility part is hidden, as nothing says that the user may publish.
        QTest::newRow("company event, no publishing") << with({{"source", "dorvex"}, {"calendarId", 7}}) << QJsonObject{} << "#1a73e8" << "dorvex" << 7 << false;
        // Mend: a calendar that is not among the choices is saved as the first shown one.
        QTest::newRow("company event, unknown calendar") << with({{"source", "dorvex"}, {"calendarId", 99}}) << calAudiences() << "#1a73e8" << "dorvex" << 2 << true;
    }
    void existingDraft() {
        QFETCH(QJsonObject, raw);
        QFETCH(QJsonObject, audiences);
        // The fallback day is years away from the event's own date, so the check on the date below
        // shows that the event's date wins.
        const EventDraft d = EventDraft::make(Ev::fromJson(raw), QDate(2030, 1, 1), audiences);
        QTEST(d.color, "color");
        QTEST(d.scope, "scope");
        QCOMPARE(d.date, QDate(2025, 3, 5));
        QTEST(d.body().value("calendarId").toInt(), "savedCalendar");
        QTEST(d.showsVisibility(), "visibility");
    }

    void body_data() {
        // Names the edit that body() makes to the loaded event before saving; an empty name means
        // no edit beyond the texts.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("json");
        const QString head = R"J({"id":"e1","title":"Sync","date":"2025-03-05",)J";
        // Title and location lose the blanks around them while the notes keep theirs. The event's
        // own colour, #123456, is not a swatch and is saved as the default.
        QTest::newRow("as loaded") << ""
                                   << head + R"J("endDate":"","allDay":false,"start":"09:00","end":"10:00","location":"Room 2","notes":"  keep  ","color":"#1a73e8","scope":"personal","calendarId":0,"audience":"everyone","userIds":[],"departmentId":0})J";
        // The event still had 09:00 and 10:00 when all day was switched on; neither time may be
        // sent.
        QTest::newRow("all day clears times") << "allday"
                                              << head + R"J("endDate":"","allDay":true,"start":"","end":"","location":"Room 2","notes":"  keep  ","color":"#1a73e8","scope":"personal","calendarId":0,"audience":"everyone","userIds":[],"departmentId":0})J";
        QTest::newRow("end date") << "end"
                                  << head + R"J("endDate":"2025-03-07","allDay":false,"start":"09:00","end":"10:00","location":"Room 2","notes":"  keep  ","color":"#1a73e8","scope":"personal","calendarId":0,"audience":"everyone","userIds":[],"departmentId":0})J";
        // An end date on the start day adds nothing, so it is saved as empty, just like an event
        // without one.
        QTest::newRow("end date equal to start") << "endsame"
                                                 << head + R"J("endDate":"","allDay":false,"start":"09:00","end":"10:00","location":"Room 2","notes":"  keep  ","color":"#1a73e8","scope":"personal","calendarId":0,"audience":"everyone","userIds":[],"departmentId":0})J";
        // The ids keep the order in which people were picked, 12 before 11. Person 13 was toggled
        // twice and is out again.
        QTest::newRow("company, people") << "people"
                                         << head + R"J("endDate":"","allDay":false,"start":"09:00","end":"10:00","location":"Room 2","notes":"  keep  ","color":"#1a73e8","scope":"dorvex","calendarId":2,"audience":"people","userIds":[12,11],"departmentId":0})J";
        // The people picked earlier are not sent once the audience is everyone, although the draft
        // still holds them.
        QTest::newRow("company, people then everyone") << "peopleoff"
                                                       << head + R"J("endDate":"","allDay":false,"start":"09:00","end":"10:00","location":"Room 2","notes":"  keep  ","color":"#1a73e8","scope":"dorvex","calendarId":2,"audience":"everyone","userIds":[],"departmentId":0})J";
        // No department was ever picked, so the first choice, 10, is saved.
        QTest::newRow("department untouched") << "department"
                                              << head + R"J("endDate":"","allDay":false,"start":"09:00","end":"10:00","location":"Room 2","notes":"  keep  ","color":"#1a73e8","scope":"dorvex","calendarId":2,"audience":"department","userIds":[],"departmentId":10})J";
    }
    void body() {
        QFETCH(QString, change);
        const QJsonObject raw{{"id", "e1"}, {"title", "Old"}, {"date", "2025-03-05"}, {"start", "09:00"}, {"end", "10:00"}, {"color", "#123456"}};
        // The event carries no source, so the draft starts as personal; the company rows change
        // the scope below.
        EventDraft d = EventDraft::make(Ev::fromJson(raw), QDate(2030, 1, 1), calAudiences());
        d.title = QStringLiteral("  Sync ");
        d.location = QStringLiteral(" Room 2 ");
        d.notes = QStringLiteral("  keep  ");
        if (change == "allday") d.setAllDay(true);
        if (change == "end") d.endDate = QDate(2025, 3, 7);
        if (change == "endsame") d.endDate = QDate(2025, 3, 5);
        if (change.startsWith("people") || change == "department") d.scope = QStringLiteral("dorvex");
        // Matches "peopleoff" as well: that row first picks people here and then changes the
        // audience back further down.
        if (change.startsWith("people")) {
            d.audience = QStringLiteral("people");
            d.togglePerson(12);
            d.togglePerson(11);
            d.togglePerson(13);
            d.togglePerson(13);
        }
        if (change == "peopleoff") d.audience = QStringLiteral("everyone");
        if (change == "department") d.audience = QStringLiteral("department");
        QTEST(calJson(d.body()), "json");
        if (change == "peopleoff") QCOMPARE(d.people, (QList<int>{12, 11}));  // kept for a switch back
    }

    void departmentMend() {
        QJsonObject raw{{"id", "e1"}, {"title", "T"}, {"date", "2025-03-05"}, {"source", "dorvex"}, {"calendarId", 3},
                        {"audience", "department"}, {"departmentId", 20}};
        EventDraft d = EventDraft::make(Ev::fromJson(raw), QDate(), calAudiences());
        // Department 20 is among the choices, so it is saved unchanged.
        QCOMPARE(d.body().value("departmentId").toInt(), 20);
        raw.insert("departmentId", 77);  // not among the choices: the first shown one is saved
        d = EventDraft::make(Ev::fromJson(raw), QDate(), calAudiences());
        QCOMPARE(d.body().value("departmentId").toInt(), 10);
    }

    // Picking a start moves the end to one hour later when the end is empty or not after the new
    // start. A later end is left alone.
    void startTimeRule_data() {
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("newEnd");
        // 10:00 is before 23:30, so the end becomes 23:30 plus one hour, taken round the clock to
        // 00:30. The end date is not part of this rule's check.
        QTest::newRow("wraps past midnight") << "10:00" << 23 << 30 << "00:30";
        QTest::newRow("empty end") << "" << 8 << 15 << "09:15";
        QTest::newRow("end equal") << "11:00" << 11 << 0 << "12:00";
        QTest::newRow("end later stays") << "18:00" << 9 << 0 << "18:00";
    }
    void startTimeRule() {
        EventDraft d = EventDraft::make(std::nullopt, QDate(2025, 3, 5), {});
        // The draft starts as all day, so timed mode is switched on before a start is picked.
        d.setAllDay(false);
        QFETCH(QString, end);
        QFETCH(int, hour);
        QFETCH(int, minute);
        d.end = end;
        d.pickStart(hour, minute);
        // Hours and minutes are padded to two digits, so 8 and 15 give 08:15.
        QCOMPARE(d.start, QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0')));
        QTEST(d.end, "newEnd");
    }

    void problems_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("multi");
        // A text key for the message to show; empty means that nothing stands in the way of
        // saving.
        QTest::addColumn<QString>("problem");
        // A title made of blanks counts as missing.
        QTest::newRow("blank title") << "   " << true << "" << "" << false << "cal_ev_need_title";
        QTest::newRow("end before start") << "T" << false << "10:00" << "09:00" << false << "cal_ev_end_before_start";
        // Times left over from before all day was switched on are not compared.
        QTest::newRow("end before start, all day") << "T" << true << "10:00" << "09:00" << false << "";
        // With the end on the next day, 02:00 comes after 22:00, so comparing the clock times
        // alone would be wrong.
        QTest::newRow("end before start over days") << "T" << false << "22:00" << "02:00" << true << "";
        // The order can be judged just when both times are there.
        QTest::newRow("start only") << "T" << false << "10:00" << "" << false << "";
        QTest::newRow("fine") << "T" << false << "09:00" << "10:00" << false << "";
    }
    void problems() {
        EventDraft d = EventDraft::make(std::nullopt, QDate(2025, 3, 5), {});
        QFETCH(QString, title);
        QFETCH(bool, allDay);
        QFETCH(bool, multi);
        d.title = title;
        d.allDay = allDay;
        QFETCH(QString, start);
        QFETCH(QString, end);
        d.start = start;
        d.end = end;
        if (multi) d.endDate = QDate(2025, 3, 6);
        QTEST(d.problem(), "problem");
        // Every language has the inline text.
        for (const QString code : {"en", "pt", "ja", "fil", "zh", "vi", "es"})
            QVERIFY(L::textIn(code, "cal_ev_end_before_start") != QLatin1String("cal_ev_end_before_start"));
    }

    // The copy has no id of its own, and its title gets a suffix in the app language.
    void duplicate_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QJsonObject>("raw");
        QTest::addColumn<QString>("json");
        // The times are carried as they stand, even for an all-day event and even when one is not
        // a time. This differs from the editor's body, which clears them. The missing colour
        // becomes the default.
        QTest::newRow("all day, no colour") << "en"
                                            << QJsonObject{{"id", "a"}, {"title", "Off"}, {"date", "2025-03-05"}, {"allDay", true}, {"start", "09:00"}, {"end", "x"}}
                                            << R"J({"title":"Off (copy)","date":"2025-03-05","endDate":"","allDay":true,"start":"09:00","end":"x","location":"","notes":"","color":"#1a73e8","scope":"personal","calendarId":0,"audience":"everyone","userIds":[]})J";
        // Ids that came as text, "4" and "6", go out as numbers, and the read-only mark is not
        // carried over.
        QTest::newRow("company event, ja") << "ja"
                                           << QJsonObject{{"id", "b"}, {"title", "会議"}, {"date", "2025-03-05"}, {"endDate", "2025-03-06"}, {"color", "#d93025"},
                                                          {"source", "dorvex"}, {"calendarId", "4"}, {"audience", "people"}, {"userIds", QJsonArray{5, "6"}}, {"readonly", true}}
                                           << R"J({"title":"会議（コピー）","date":"2025-03-05","endDate":"2025-03-06","allDay":false,"start":"","end":"","location":"","notes":"","color":"#d93025","scope":"dorvex","calendarId":4,"audience":"people","userIds":[5,6]})J";
        // A copy of a Google event becomes a personal one and keeps its colour.
        QTest::newRow("google event") << "en" << QJsonObject{{"id", "g"}, {"title", "G"}, {"date", "2025-03-05"}, {"source", "google"}, {"color", "#188038"}}
                                      << R"J({"title":"G (copy)","date":"2025-03-05","endDate":"","allDay":false,"start":"","end":"","location":"","notes":"","color":"#188038","scope":"personal","calendarId":0,"audience":"everyone","userIds":[]})J";
        // The department key is added at the end for this audience; the other rows have no such
        // key, whereas the editor's body sends it as 0.
        QTest::newRow("department carried") << "en"
                                            << QJsonObject{{"id", "d"}, {"title", "D"}, {"date", "2025-03-05"}, {"source", "dorvex"}, {"calendarId", 2}, {"audience", "department"}, {"departmentId", 20}}
                                            << R"J({"title":"D (copy)","date":"2025-03-05","endDate":"","allDay":false,"start":"","end":"","location":"","notes":"","color":"#1a73e8","scope":"dorvex","calendarId":2,"audience":"department","userIds":[],"departmentId":20})J";
    }
    void duplicate() {
        QFETCH(QString, code);
        QFETCH(QJsonObject, raw);
        // The language has to be set before the copy is made, as the title suffix is chosen at
        // that moment.
        quilta::AppLang::set(code);
        QTEST(calJson(duplicateBody(Ev::fromJson(raw))), "json");
    }

    void invitation_data() {
        QTest::addColumn<QJsonObject>("raw");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("html");
        // The place has its own line, which the rows without a location leave out.
        QTest::newRow("timed, the English example")
            << QJsonObject{{"title", "Team sync"}, {"date", "2025-03-05"}, {"start", "09:00"}, {"end", "10:00"}, {"location", "Room 2"}}
            << "Invitation: Team sync"
            << "Hello!<br><br>Invitation: Team sync<br>When: Wednesday, 05 March 2025 at 09:00–10:00<br>Where: Room 2<br>";
        // The subject is plain text and keeps its markup characters, while the HTML escapes them.
        // Line breaks in the notes become br tags, and notes are set off by an empty line.
        QTest::newRow("all day over days, notes with breaks and markup")
            << QJsonObject{{"title", "Trip <A&B>"}, {"date", "2025-03-05"}, {"endDate", "2025-03-07"}, {"allDay", true}, {"notes", "line 1\nline \"2\""}}
            << "Invitation: Trip <A&B>"
            << "Hello!<br><br>Invitation: Trip &lt;A&amp;B&gt;<br>When: Wednesday, 05 March 2025 – Friday, 07 March 2025 (all day)<br><br>"
               "line 1<br>line &quot;2&quot;<br>";
        // A date that cannot be read is shown as it was written. With no end time, the start
        // stands alone without a dash.
        QTest::newRow("date that does not parse")
            << QJsonObject{{"title", "X"}, {"date", "soon"}, {"start", "09:00"}} << "Invitation: X"
            << "Hello!<br><br>Invitation: X<br>When: soon at 09:00<br>";
    }
    void invitation() {
        QFETCH(QJsonObject, raw);
        const Ev ev = Ev::fromJson(raw);
        QTEST(invitationSubject(ev), "subject");
        QTEST(invitationHtml(ev), "html");
    }

    // The label begins with its own separator, so it can be put straight after other text, and it
    // is empty when there is nothing to add.
    void timeLabels_data() {
        QTest::addColumn<QJsonObject>("raw");
        QTest::addColumn<QString>("label");
        QTest::newRow("one day") << QJsonObject{{"date", "2025-03-05"}, {"start", "09:00"}, {"end", "10:00"}} << " · 09:00–10:00";
        // The dates are part of the label when the event runs over several days; a one-day event
        // shows just its times.
        QTest::newRow("three days") << QJsonObject{{"date", "2025-03-05"}, {"endDate", "2025-03-07"}, {"start", "09:00"}, {"end", "10:00"}}
                                    << " · 2025-03-05 – 2025-03-07 · 09:00–10:00";
        // A start time left in an all-day event is not shown.
        QTest::newRow("all day") << QJsonObject{{"date", "2025-03-05"}, {"allDay", true}, {"start", "09:00"}} << "";
        QTest::newRow("start only") << QJsonObject{{"date", "2025-03-05"}, {"start", "09:00"}} << " · 09:00";
    }
    void timeLabels() {
        QFETCH(QJsonObject, raw);
        QTEST(timeLabel(Ev::fromJson(raw)), "label");
    }

    void webAddresses_data() {
        QTest::addColumn<QString>("address");
        // True for http and https addresses with a host, in whatever case the scheme is written.
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://dorvex.example/e/1" << true;
        QTest::newRow("http") << "http://dorvex.example" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://dorvex.example" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("no scheme") << "dorvex.example/e/1" << false;
        QTest::newRow("empty") << "" << false;
        // The scheme alone is not enough: without a host there is nothing to open.
        QTest::newRow("no host") << "https://" << false;
    }
    void webAddresses() {
        QFETCH(QString, address);
        QTEST(isWebUrl(address), "opens");
        // The same address is passed in as the calendar's management link, which comes back empty
        // when isWebUrl() refuses it, so both paths must agree.
        EventDraft d = EventDraft::make(std::nullopt, QDate(2025, 3, 5), QJsonObject{{"manageUrl", address}});
        QFETCH(bool, opens);
        QCOMPARE(d.manageUrl().isEmpty(), !opens);
    }
};

QUILTA_TEST(MailCalActionsTest)
#include "test_mail_cal_actions.moc"
