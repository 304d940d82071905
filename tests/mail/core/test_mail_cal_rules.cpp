// The mail calendar's rules without a server: the event reader, the Japanese holidays, times and
// weekdays by language, week segments and lanes, chips and the current-time line, the period
// step and title, the year counts and columns, the editor's state and body, the duplicate, the
// invitation and the read-only sheet's time label.
#include "core/text/app_lang.h"
#include "mail/core/cal_actions.h"
#include "mail/core/cal_layout.h"
#include "mail/core/cal_source.h"
#include "mail/core/jp_holidays.h"
#include "mail/l10n/l.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using namespace lettra;
using namespace lettra::cal;

namespace {

// Events are built through Ev::fromJson, so every test here takes the same reading path as a
// server reply. The title falls back to the id when none is given. endDate is left out when empty,
// which gives an event without that key; start and end are written even when empty.
Ev calEv(const QString& id, const QString& date, const QString& endDate = {}, const QString& start = {}, const QString& end = {},
         bool allDay = false, const QString& title = {}) {
    QJsonObject o{{"id", id}, {"title", title.isEmpty() ? id : title}, {"date", date}, {"start", start}, {"end", end}, {"allDay", allDay}};
    if (!endDate.isEmpty()) o.insert("endDate", endDate);
    return Ev::fromJson(o);
}

QString calBodyText(const quilta::OrderedJsonObject& o) { return QString::fromUtf8(o.toJsonText()); }

}  // namespace

// Qt Test runs each private slot as a test and pairs a slot with its _data slot by name, one run
// for each row. Renaming one half of a pair therefore breaks the link between them.
class MailCalRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each row as well as before each test, so rows that don't pass a language code
    // start from English whatever ran before.
    void init() { quilta::AppLang::set(QStringLiteral("en")); }
    // Called even after a failed check, so the language that titles() switches to can't leak into
    // the next test.
    void cleanup() { quilta::AppLang::resetForTest(); }

    // Each row changes at most one key of the base event, so a failing row points at the rule for
    // that key. The start minute stays 570 (9 * 60 + 30) unless the row concerns the start or the
    // all-day flag.
    void eventReader_data() {
        QTest::addColumn<QJsonObject>("raw");
        QTest::addColumn<QList<int>>("userIds");
        QTest::addColumn<int>("calendarId");
        QTest::addColumn<QString>("audience");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<int>("startMin");
        QTest::addColumn<bool>("readonly");
        const QJsonObject base{{"date", "2025-03-05"}, {"start", "09:30"}};
        // insert() replaces an existing key, which is how the "no start" row turns the base's
        // "09:30" into a JSON null.
        auto with = [&](std::initializer_list<std::pair<QString, QJsonValue>> kv) {
            QJsonObject o = base;
            for (const auto& [k, v] : kv) o.insert(k, v);
            return o;
        };
        QTest::newRow("plain") << base << QList<int>{} << 0 << "everyone" << "2025-03-05" << false << 570 << false;
        // Ids may come as numbers or as numeric text, in the order given. Of "12", 7, "x", -3 and
        // 0 only 12 and 7 remain: text that is no number is dropped, and so are zero and
        // negatives.
        QTest::newRow("mixed user ids") << with({{"userIds", QJsonArray{"12", 7, "x", -3, 0}}}) << QList<int>{12, 7} << 0 << "everyone"
                                        << "2025-03-05" << false << 570 << false;
        QTest::newRow("user ids not a list") << with({{"userIds", "12"}}) << QList<int>{} << 0 << "everyone" << "2025-03-05" << false << 570 << false;
        QTest::newRow("calendar id as text") << with({{"calendarId", "15"}}) << QList<int>{} << 15 << "everyone" << "2025-03-05" << false << 570 << false;
        // 0 stands for no calendar, so an id that can't be parsed gives the same result as a
        // missing one.
        QTest::newRow("calendar id unparsable") << with({{"calendarId", "abc"}}) << QList<int>{} << 0 << "everyone" << "2025-03-05" << false << 570 << false;
        QTest::newRow("audience") << with({{"audience", "people"}}) << QList<int>{} << 0 << "people" << "2025-03-05" << false << 570 << false;
        // endDate is inclusive: 5 to 7 March has 7 March as its last day and counts as three days.
        QTest::newRow("three days") << with({{"endDate", "2025-03-07"}}) << QList<int>{} << 0 << "everyone" << "2025-03-07" << true << 570 << false;
        QTest::newRow("end equal") << with({{"endDate", "2025-03-05"}}) << QList<int>{} << 0 << "everyone" << "2025-03-05" << false << 570 << false;
        // An end before the start is ignored and last() falls back to the start date, so last()
        // doesn't precede the event's date and the event stays a single day.
        QTest::newRow("end earlier") << with({{"endDate", "2025-03-01"}}) << QList<int>{} << 0 << "everyone" << "2025-03-05" << false << 570 << false;
        QTest::newRow("end empty") << with({{"endDate", ""}}) << QList<int>{} << 0 << "everyone" << "2025-03-05" << false << 570 << false;
        // The all-day flag wins over the start time: the base still carries "09:30", yet the start
        // minute is -1, the same value as for a missing start.
        QTest::newRow("all day") << with({{"allDay", true}}) << QList<int>{} << 0 << "everyone" << "2025-03-05" << false << -1 << false;
        // Flags must be real JSON booleans. The text "true" counts as false here and for readonly,
        // unlike ids, where text is accepted.
        QTest::newRow("all day as text") << with({{"allDay", "true"}}) << QList<int>{} << 0 << "everyone" << "2025-03-05" << false << 570 << false;
        QTest::newRow("no start") << with({{"start", QJsonValue::Null}}) << QList<int>{} << 0 << "everyone" << "2025-03-05" << false << -1 << false;
        QTest::newRow("readonly") << with({{"readonly", true}}) << QList<int>{} << 0 << "everyone" << "2025-03-05" << false << 570 << true;
        QTest::newRow("readonly as text") << with({{"readonly", "true"}}) << QList<int>{} << 0 << "everyone" << "2025-03-05" << false << 570 << false;
    }
    // All seven getters are checked for every row, so a change to the reading of one key that
    // disturbs another field shows up too.
    void eventReader() {
        QFETCH(QJsonObject, raw);
        const Ev e = Ev::fromJson(raw);
        QTEST(e.userIds(), "userIds");
        QTEST(e.calendarId(), "calendarId");
        QTEST(e.audience(), "audience");
        QTEST(e.last(), "last");
        QTEST(e.multi(), "multi");
        QTEST(e.startMin(), "startMin");
        QTEST(e.readonly(), "readonly");
    }

    // The replies are raw JSON text so that rows can hold wrong types. A missing or null list
    // means no events, but a container of the wrong kind refuses the whole reply.
    void readReply_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("events");  // -1: refused
        QTest::newRow("no events") << QByteArray(R"J({})J") << 0;
        QTest::newRow("events null") << QByteArray(R"J({"events":null})J") << 0;
        // Wrong elements inside a proper list are skipped one by one: of five elements the two
        // objects are kept, and the number, the text and the null are dropped without an error.
        QTest::newRow("objects only") << QByteArray(R"J({"events":[{"id":"a"},1,"x",null,{"id":"b"}]})J") << 2;
        QTest::newRow("events an object") << QByteArray(R"J({"events":{"id":"a"}})J") << -1;
        QTest::newRow("audiences a list") << QByteArray(R"J({"events":[],"audiences":[]})J") << -1;
        QTest::newRow("audiences an object") << QByteArray(R"J({"events":[{"id":"a"}],"audiences":{"canPublish":true}})J") << 1;
    }
    void readReply() {
        QFETCH(QByteArray, json);
        QFETCH(int, events);
        const QJsonObject reply = QJsonDocument::fromJson(json).object();
        if (events < 0) {
            QVERIFY_THROWS_EXCEPTION(MailTypeError, readCalendar(reply, false));
            return;
        }
        // The second argument says whether the reply is an offline copy; it has to come back
        // unchanged in d.stale.
        const CalendarData d = readCalendar(reply, true);
        QCOMPARE(d.events.size(), events);
        QVERIFY(d.stale);
    }

    // The events are listed out of order on purpose, so the expected order can only come from
    // forDay() itself.
    void forDayAndSort() {
        const QList<Ev> evs{calEv("late", "2025-03-06", {}, "15:00"), calEv("trip", "2025-03-05", "2025-03-07"),
                            calEv("early", "2025-03-06", {}, "08:00"), calEv("allday", "2025-03-06", {}, {}, {}, true)};
        QCOMPARE(forDay(evs, "2025-03-05").size(), 1);
        QStringList ids;
        for (const Ev& e : forDay(evs, "2025-03-06")) ids << e.event.id;
        // "trip" runs through this day from the day before and comes ahead of "allday", although
        // the titles alone would put "allday" first. Timed events follow by start time.
        QCOMPARE(ids, (QStringList{"trip", "allday", "early", "late"}));
        QCOMPARE(forDay(evs, "2025-03-07").first().event.id, QStringLiteral("trip"));
        QVERIFY(forDay(evs, "2025-03-08").isEmpty());
        // sortDay() is a "comes before" test. In this pair and the next the titles point the other
        // way, which proves that all-day beats 07:00 and that 09:00 beats 10:00 before titles are
        // looked at. Only equal times, as in the third pair, leave the order to what comes after.
        QVERIFY(sortDay(calEv("u", "d", {}, {}, {}, true, "b"), calEv("t", "d", {}, "07:00", {}, false, "a")));
        QVERIFY(sortDay(calEv("a", "d", {}, "09:00", {}, false, "z"), calEv("b", "d", {}, "10:00", {}, false, "a")));
        QVERIFY(sortDay(calEv("a", "d", {}, "09:00", {}, false, "a"), calEv("b", "d", {}, "09:00", {}, false, "b")));
    }

    // Day keys are plain "yyyy-MM-dd" text. Their fixed width, with year 987 padded to "0987",
    // makes text order the same as date order.
    void dayHelpers() {
        QCOMPARE(ymd(QDate(987, 3, 5)), QStringLiteral("0987-03-05"));
        // 2025 is no leap year. The parser answers with no value and doesn't roll over to 1 March.
        QCOMPARE(parseYmd("2025-02-29"), std::optional<QDate>());
        QCOMPARE(parseYmd("2024-02-29"), std::optional<QDate>(QDate(2024, 2, 29)));
        QCOMPARE(parseYmd("soon"), std::optional<QDate>());
        QCOMPARE(toMin("09:30"), 570);
        // toMin() doesn't fail on bad text: an hour that can't be read counts as 0, leaving the 15
        // minutes, and text without a colon is taken as hours, so "7" gives 7 * 60 = 420.
        QCOMPARE(toMin("x:15"), 15);
        QCOMPARE(toMin("7"), 420);
        // Minutes past midnight wrap round: 1410 + 60 = 1470, less the 1440 of a day, leaves 30,
        // shown as "00:30".
        QCOMPARE(fmtMin(23 * 60 + 30 + 60), QStringLiteral("00:30"));
        QCOMPARE(fmtMin(65), QStringLiteral("01:05"));
        QCOMPARE(addDays("2024-12-30", 3), QStringLiteral("2025-01-02"));
    }

    // Japanese uses a twelve-hour clock with the half of the day in front. Both edge hours show as
    // 12, so 00:30 becomes 午前 12:30 and noon 午後 12:00, while 13:05 becomes 1:05. The other
    // languages here keep 24 hours and pad the hour to two digits.
    void times_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ja after midnight") << "ja" << "00:30" << "午前 12:30";
        QTest::newRow("ja afternoon") << "ja" << "13:05" << "午後 1:05";
        QTest::newRow("ja noon") << "ja" << "12:00" << "午後 12:00";
        QTest::newRow("en after midnight") << "en" << "00:30" << "00:30";
        QTest::newRow("pt short hour") << "pt" << "9:05" << "09:05";
        // Text without a colon isn't taken for a time and is shown as stored, even though toMin()
        // would read it as an hour.
        QTest::newRow("no colon") << "ja" << "9" << "9";
    }
    void times() {
        QFETCH(QString, code);
        QFETCH(QString, stored);
        QTEST(kTime(code, stored), "shown");
    }

    // Weekdays count from 0 for Sunday to 6 for Saturday, unlike QDate::dayOfWeek(), which runs
    // from 1 for Monday to 7 for Sunday. Portuguese and Spanish labels start with a capital and
    // drop the dot that often ends such short forms.
    void weekdays_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<QString>("label");
        QTest::newRow("en Wednesday") << "en" << 3 << "Wed";
        QTest::newRow("en Sunday") << "en" << 0 << "Sun";
        QTest::newRow("ja Wednesday") << "ja" << 3 << "水";
        QTest::newRow("ja Saturday") << "ja" << 6 << "土";
        QTest::newRow("pt Wednesday (no dot)") << "pt" << 3 << "Qua";
        QTest::newRow("es Monday (no dot)") << "es" << 1 << "Lun";
    }
    void weekdays() {
        QFETCH(QString, code);
        QFETCH(int, weekday);
        QTEST(kDow(code, weekday), "label");
    }

    // Each "present" entry joins a day and the id it must have, so a day that is a holiday for the
    // wrong reason fails as well.
    void holidays_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("present");  // "MM-DD=id"
        QTest::addColumn<QStringList>("absent");   // "MM-DD"
        QTest::addColumn<int>("count");            // -1: not checked
        // The year of the imperial succession. 1 May is an extra holiday, and 30 April and 2 May,
        // each caught between two holidays, become holidays too. 5 May, 11 August and 3 November
        // fall on Sundays, so the Mondays after them are substitutes. Neither emperor's birthday
        // falls in this year, which gives 22 days in all.
        QTest::newRow("2019") << 2019
                              << QStringList{"04-30=kokumin", "05-01=sokui", "05-02=kokumin", "05-06=furikae", "08-12=furikae", "11-04=furikae",
                                             "10-22=sokuirei", "10-14=taiiku"}
                              << QStringList{"12-23", "02-23"} << 22;
        // In 2020 and 2021 the sea, sports and mountain days were moved by special law. The usual
        // October Monday must then be absent, or the sports day would appear twice.
        QTest::newRow("2020") << 2020 << QStringList{"07-23=umi", "07-24=sports", "08-10=yama", "02-23=tenno", "02-24=furikae"}
                              << QStringList{"10-12", "12-23"} << -1;
        QTest::newRow("2021") << 2021 << QStringList{"07-22=umi", "07-23=sports", "08-08=yama", "08-09=furikae"} << QStringList{"10-11"} << -1;
        // 21 September is the third Monday and 23 September the equinox, so the single day between
        // them becomes a holiday. 2026 falls the same way.
        QTest::newRow("2015") << 2015 << QStringList{"09-21=keiro", "09-22=kokumin", "09-23=shubun"} << QStringList{} << -1;
        QTest::newRow("2026") << 2026 << QStringList{"09-21=keiro", "09-22=kokumin", "09-23=shubun"} << QStringList{} << -1;
        // The autumn equinox is a Sunday here, which makes the 23rd its substitute. The October
        // holiday has the id "sports" by now, where 2019 still had "taiiku".
        QTest::newRow("2024") << 2024 << QStringList{"03-20=shunbun", "09-22=shubun", "09-23=furikae", "10-14=sports"} << QStringList{} << -1;
        // In 2000 the sea day and the day for the aged still had fixed dates, while the January
        // and October ones had just moved to Mondays. The mountain day didn't exist yet, so 11
        // August must be absent.
        QTest::newRow("2000") << 2000 << QStringList{"01-10=seijin", "07-20=umi", "09-15=keiro", "10-09=taiiku", "12-23=tenno"}
                              << QStringList{"08-11"} << -1;
        // 2023: 1 January is a Sunday, 2 January its substitute.
        QTest::newRow("2023") << 2023 << QStringList{"01-01=ganjitsu", "01-02=furikae"} << QStringList{} << -1;
        // Years outside the covered range give an empty map, checked by a count of 0, and not an
        // error. 2100 is the same case at the other end.
        QTest::newRow("1999") << 1999 << QStringList{} << QStringList{"01-01"} << 0;
        QTest::newRow("2100") << 2100 << QStringList{} << QStringList{"01-01"} << 0;
    }
    void holidays() {
        QFETCH(int, year);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(int, count);
        // The map is kept by reference, because the last check compares addresses: the map of a
        // year must stay in one place between calls.
        const QMap<QString, QString>& map = jpHolidays(year);
        const QString y = QString::number(year);
        for (const QString& p : present) {
            const QString key = y + QLatin1Char('-') + p.section('=', 0, 0);
            QCOMPARE(map.value(key), p.section('=', 1));
        }
        for (const QString& a : absent) QVERIFY2(!map.contains(y + QLatin1Char('-') + a), qPrintable(a));
        if (count >= 0) QCOMPARE(map.size(), count);
        // Asked again, the same map comes from the cache.
        QCOMPARE(&jpHolidays(year), &map);
    }

    // Languages without names of their own, Chinese and Spanish here, get the Portuguese ones. A
    // day that is no holiday, a year that isn't a number and a year outside the range all give an
    // empty name.
    void holidayNames_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("zh gets pt") << "2025-01-01" << "zh" << "Ano-Novo";
        QTest::newRow("fil") << "2025-01-01" << "fil" << "Bagong Taon";
        QTest::newRow("ja") << "2019-10-22" << "ja" << "即位礼正殿の儀";
        QTest::newRow("en") << "2019-05-06" << "en" << "Substitute Holiday";
        QTest::newRow("es gets pt") << "2026-09-22" << "es" << "Feriado nacional";
        QTest::newRow("not a holiday") << "2025-01-03" << "en" << "";
        QTest::newRow("letters for a year") << "abcd-01-01" << "en" << "";
        QTest::newRow("out of range") << "2100-01-01" << "ja" << "";
    }
    void holidayNames() {
        QFETCH(QString, key);
        QFETCH(QString, code);
        QTEST(holName(key, code), "name");
    }

    // Columns count the visible days from 0, so column 0 is Sunday in a full week and Monday when
    // only weekdays show. contL and contR tell that the event goes on before or after the drawn
    // piece.
    void segments_data() {
        QTest::addColumn<QList<Ev>>("events");
        QTest::addColumn<QDate>("weekStart");
        QTest::addColumn<bool>("workdays");
        QTest::addColumn<QStringList>("segments");  // "id col span contL contR lane"
        // 2025-03-07 is a Friday; 2025-03-02 and 2025-03-09 are Sundays.
        const QList<Ev> friTue{calEv("ft", "2025-03-07", "2025-03-11")};
        // Friday is column 5, and the piece covers Friday and Saturday. The other three days,
        // Sunday to Tuesday, are drawn in the next week from column 0.
        QTest::newRow("fri-tue first week") << friTue << QDate(2025, 3, 2) << false << QStringList{"ft 5 2 0 1 0"};
        QTest::newRow("fri-tue second week") << friTue << QDate(2025, 3, 9) << false << QStringList{"ft 0 3 1 0 0"};
        // Without the weekend Friday is column 4 and the piece shrinks to one day, but it is still
        // marked as going on to the right. In the next week only Monday and Tuesday remain, marked
        // as coming from the left.
        QTest::newRow("fri-tue first week, weekdays") << friTue << QDate(2025, 3, 2) << true << QStringList{"ft 4 1 0 1 0"};
        QTest::newRow("fri-tue second week, weekdays") << friTue << QDate(2025, 3, 9) << true << QStringList{"ft 0 2 1 0 0"};
        const QList<Ev> weekend{calEv("we", "2025-03-08", "2025-03-09")};
        // An event with no visible day in the week gives no segment at all, not one with a span of
        // 0.
        QTest::newRow("weekend only, weekdays") << weekend << QDate(2025, 3, 2) << true << QStringList{};
        QTest::newRow("weekend only, next week, weekdays") << weekend << QDate(2025, 3, 9) << true << QStringList{};
        QTest::newRow("weekend only") << weekend << QDate(2025, 3, 2) << false << QStringList{"we 6 1 0 1 0"};
        // Three events start on the same Monday. The longest is placed first and takes lane 0, the
        // shorter ones lanes 1 and 2. "later" starts on Friday, after "long" has ended on
        // Thursday, so it can use lane 0 again.
        const QList<Ev> three{calEv("short", "2025-03-03", "2025-03-04"), calEv("long", "2025-03-03", "2025-03-06"),
                              calEv("mid", "2025-03-03", "2025-03-05"), calEv("later", "2025-03-07", "2025-03-08")};
        QTest::newRow("overlaps") << three << QDate(2025, 3, 2) << false
                                  << QStringList{"long 1 4 0 0 0", "mid 1 3 0 0 1", "short 1 2 0 0 2", "later 5 2 0 0 0"};
    }
    // Each segment is flattened to one line of text, so the order of the segments is checked along
    // with their numbers and a failure shows readable values.
    void segments() {
        QFETCH(QList<Ev>, events);
        QFETCH(QDate, weekStart);
        QFETCH(bool, workdays);
        QStringList got;
        for (const Segment& s : weekSegments(events, weekStart, workdays))
            got << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(s.e.event.id).arg(s.col).arg(s.span).arg(int(s.contL)).arg(int(s.contR)).arg(s.lane);
        QTEST(got, "segments");
    }

    // The row grows with its lanes up to a height of 220. From nine lanes on it stays there, and
    // each further lane takes the room of one chip: 3, 2, 1, 0. With twenty lanes the count stays
    // at 0 and doesn't go negative.
    void chipsByLanes_data() {
        QTest::addColumn<int>("lanes");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("chips");
        QTest::newRow("none") << 0 << 78 << 3;
        QTest::newRow("nine") << 9 << 220 << 3;
        QTest::newRow("ten") << 10 << 220 << 2;
        QTest::newRow("eleven") << 11 << 220 << 1;
        QTest::newRow("twelve") << 12 << 220 << 0;
        QTest::newRow("twenty") << 20 << 220 << 0;
    }
    void chipsByLanes() {
        QFETCH(int, lanes);
        QFETCH(int, height);
        QCOMPARE(rowHeight(lanes), height);
        QTEST(chipCount(height, lanes, 5), "chips");
        // The last argument is an upper limit: with one event to show, the count is 1 where there
        // is room and 0 where there is none.
        QCOMPARE(chipCount(height, lanes, 1), qMin(1, chipCount(height, lanes, 5)));
    }

    void gridAndNowLine() {
        QCOMPARE(gridStart(QDate(2026, 2, 14)), QDate(2026, 2, 1));  // February 2026 starts on a Sunday
        // The grid starts on the Sunday on or before the first of the month. 1 March 2025 is a
        // Saturday, so the grid goes back to 23 February.
        QCOMPARE(gridStart(QDate(2025, 3, 31)), QDate(2025, 2, 23));
        const QList<Ev> day{calEv("a", "d", {}, "08:00"), calEv("b", "d", {}, "10:00"), calEv("c", "d", {}, "15:00")};
        // The index says before which event the line is drawn. At 12:30 the events of 08:00 and
        // 10:00 are past, which gives 2; an index equal to the list's size puts the line after the
        // last event.
        QCOMPARE(nowLineIndex(day, 12 * 60 + 30), 2);
        QCOMPARE(nowLineIndex(day, 7 * 60), 0);
        QCOMPARE(nowLineIndex(day, 16 * 60), 3);
        const QList<Ev> allDay{calEv("x", "d", {}, {}, {}, true), calEv("y", "d", {}, "09:00", {}, true)};
        // All-day events count as being above the line even at minute 0, and a start time left on
        // one of them makes no difference.
        QCOMPARE(nowLineIndex(allDay, 0), 2);
    }

    // A month step caps the day at 28, the length of the shortest month: 30 January goes back to
    // 28 December although December has 31 days. The cap isn't undone by later steps. The list
    // view steps by month as well.
    void step_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QDate>("to");
        QTest::newRow("31 Jan next") << QDate(2025, 1, 31) << "month" << 1 << QDate(2025, 2, 28);
        QTest::newRow("28 Feb next") << QDate(2025, 2, 28) << "month" << 1 << QDate(2025, 3, 28);
        QTest::newRow("15 Dec next") << QDate(2025, 12, 15) << "month" << 1 << QDate(2026, 1, 15);
        QTest::newRow("January back") << QDate(2025, 1, 30) << "list" << -1 << QDate(2024, 12, 28);
        // 29 February has no match in 2025, so a year step goes to the 28th. Other days are kept.
        QTest::newRow("year forward") << QDate(2024, 2, 29) << "year" << 1 << QDate(2025, 2, 28);
        QTest::newRow("year back") << QDate(2025, 7, 10) << "year" << -1 << QDate(2024, 7, 10);
    }
    void step() {
        QFETCH(QDate, from);
        QFETCH(QString, view);
        QFETCH(int, delta);
        QTEST(stepAnchor(from, view, delta), "to");
    }

    void titles_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("title");
        QTest::newRow("ja year") << "ja" << "year" << "2025年";
        QTest::newRow("en year") << "en" << "year" << "2025";
        QTest::newRow("ja month") << "ja" << "month" << "2025.03";
        QTest::newRow("pt month") << "pt" << "month" << "Março de 2025";
        QTest::newRow("en list") << "en" << "list" << "March 2025";
        QTest::newRow("es month") << "es" << "month" << "Marzo 2025";
    }
    void titles() {
        QFETCH(QString, code);
        QFETCH(QString, view);
        // The language must be set before L::code() is read in the next line. Taking the code from
        // there tests the chosen language and the title together.
        quilta::AppLang::set(code);
        QTEST(periodTitle(view, L::code(), QDate(2025, 3, 5)), "title");
    }

    void yearCounting() {
        // "long" began 729 days before 30 December 2024 and is still counted there, so the
        // counting has to start inside the requested year and not at the event's own date. "bad"
        // has no readable date and adds nothing.
        const QList<Ev> evs{calEv("ye", "2024-12-30", "2025-01-01"), calEv("one", "2024-06-01"), calEv("x1", "2024-06-01"),
                            calEv("long", "2023-01-01", "2026-01-01"), calEv("bad", "someday")};
        const QHash<QString, int> c24 = yearCounts(evs, 2024);
        QCOMPARE(c24.value("2024-12-30"), 2);  // the year-end event and the long one
        QCOMPARE(c24.value("2024-12-31"), 2);
        QCOMPARE(c24.value("2024-06-01"), 3);
        const QHash<QString, int> c25 = yearCounts(evs, 2025);
        // The year-end event counts in both years, each time only with the days that fall in that
        // year; by 2 January only the long event is left.
        QCOMPARE(c25.value("2025-01-01"), 2);
        QCOMPARE(c25.value("2025-01-02"), 1);
        // At most 400 days of one event are counted.
        const QHash<QString, int> c23 = yearCounts({calEv("long", "2023-01-01", "2026-01-01")}, 2023);
        QCOMPARE(c23.size(), 365);
        // Counts are grouped into levels, so the shade rises more slowly than the count: 3 events
        // give level 2 and 5 give level 3.
        QCOMPARE(heatLevel(1), 1);
        QCOMPARE(heatLevel(3), 2);
        QCOMPARE(heatLevel(5), 3);
    }

    void yearColumns_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("workdays");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("circle");
        QTest::newRow("1280") << 1280.0 << false << 4 << 28.0;
        QTest::newRow("750") << 750.0 << false << 3 << 28.0;
        QTest::newRow("500") << 500.0 << false << 2 << 28.0;
        // The circle follows the width of a day cell: (400 - 28) / 2 = 186 for each month, divided
        // by 7 and less 3 gives about 23.6. The result is held between 16 and 28: a width of 250
        // would give about 12.9 and is raised to 16.
        QTest::newRow("400") << 400.0 << false << 2 << (((400.0 - 16 - 12) / 2) / 7 - 3);
        QTest::newRow("250") << 250.0 << false << 2 << 16.0;
        QTest::newRow("600 weekdays") << 600.0 << true << 3 << 28.0;
    }
    void yearColumns() {
        QFETCH(double, width);
        QFETCH(bool, workdays);
        // The namespace is needed: inside the class the slot of the same name hides the function
        // under test.
        QTEST(cal::yearColumns(width), "columns");
        QFETCH(double, circle);
        // QCOMPARE compares doubles with a small tolerance, so the expected value may be written
        // as a formula without matching the last bit.
        QCOMPARE(yearCircle(width, workdays), circle);
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
QUILTA_TEST(MailCalRulesTest)
#include "test_mail_cal_rules.moc"
