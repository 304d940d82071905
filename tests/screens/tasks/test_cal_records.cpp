// The business calendar's records and clock: dorvexWall and dorvexNow (held clock, the machine
// set to other zones), the item and range readers with bad input, and the two requests of the
// work client against the business work fake (query order, kept copies, refusals).
#include "api/work/calendar_records.h"
#include "api/work/work_api.h"
#include "screens/tasks/bizcal_test_env.h"
#include "core/net/api_exception.h"
#include "core/text/format.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <ctime>

using namespace quilta;
using namespace quilta::test;

namespace {

// JSON written with single quotes (none of the test texts holds one).
QJsonObject crObj(const char* json) { return QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).object(); }

// Runs with the machine's zone set to `zone`, then puts the old one back.
struct CrZone {
    // qgetenv gives an empty array both for an unset variable and for one set to nothing, so the
    // flag is needed to tell which state to put back.
    QByteArray old;
    bool had;
    // Both members are filled before the body runs, so they hold the machine's own setting. tzset
    // then makes the C library take up the new value.
    explicit CrZone(const char* zone) : old(qgetenv("TZ")), had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    // Doing this in the destructor matters because a failing QCOMPARE or QVERIFY returns from the
    // test at once. The zone is put back on that path too, and later tests don't run in the wrong
    // one.
    ~CrZone() {
        if (had) qputenv("TZ", old);
        else qunsetenv("TZ");
        tzset();
    }
};

}  // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data, so a new case
// is usually just a new row.
class CalRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void wall_data() {
        // An invalid QDateTime in the second column means that the text must be refused; wall()
        // compares its validity with whether a value came back.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime at(QDate(2024, 3, 5), QTime(14, 30));
        QTest::newRow("T separator") << "2024-03-05T14:30" << at;
        // The clock digits are kept as written. With the +09:00 applied, 14:30 would turn into
        // another hour on a machine outside that offset.
        QTest::newRow("offset ignored") << "2024-03-05 14:30:00+09:00" << at;
        QTest::newRow("fraction and Z, blanks") << "  2024-03-05 14:30:00.000Z  " << at;
        QTest::newRow("seconds read") << "2024-03-05 14:30:45" << QDateTime(QDate(2024, 3, 5), QTime(14, 30, 45));
        // Days past the end of a month carry over instead of being refused: April has 30 days, so
        // 31 April reads as 1 May.
        QTest::newRow("day 31 of a 30-day month") << "2024-04-31 08:00" << QDateTime(QDate(2024, 5, 1), QTime(8, 0));
        // The carry runs through every field: minute 60 makes 24:00, which moves the day, the
        // month and the year to 2025-01-01 00:00.
        QTest::newRow("minute 60 carries") << "2024-12-31 23:60" << QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        QTest::newRow("date only") << "2024-03-05" << QDateTime();
        QTest::newRow("other order") << "05/03/2024 14:30" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("text before") << "at 2024-03-05 14:30" << QDateTime();
    }
    void wall() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> got = dorvexWall(text);
        QCOMPARE(got.has_value(), expected.isValid());
        // A wrong has_value has already ended the test above, so this line is left with the rows
        // where both sides hold a date.
        if (got) QCOMPARE(*got, expected);
    }

    void wallIgnoresTheMachineZone() {
        CrZone zone("America/Sao_Paulo");
        const std::optional<QDateTime> got = dorvexWall(QStringLiteral("2024-03-05 14:30"));
        QVERIFY(got);
        // Time and date are compared apart, so the check is on the digits alone and not on the
        // moment they would name in some zone.
        QCOMPARE(got->time(), QTime(14, 30));
        QCOMPARE(got->date(), QDate(2024, 3, 5));
    }

    void now_data() {
        // No expected column: the answer must be the same for every zone. The Tokyo row alone
        // would prove little, since a clock that wrongly used the machine's zone would pass it as
        // well.
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("Sao Paulo") << QByteArray("America/Sao_Paulo");
        QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo");
    }
    void now() {
        QFETCH(QByteArray, zone);
        CrZone tz(zone.constData());
        // 2024-12-31 20:00:00.750 UTC.
        ManualClock clock(QDateTime(QDate(2024, 12, 31), QTime(20, 0), Qt::UTC).toMSecsSinceEpoch() + 750);
        // The test clock is a local object known by its address. It is taken out again before the
        // comparisons, because a failing one returns at once and would leave the pointer aimed at
        // a dead object.
        Clock::setForTest(&clock);
        const QDateTime now = dorvexNow();
        Clock::setForTest(nullptr);
        // Japan is nine hours ahead of UTC: 20:00 on 31 December plus 9 is 05:00 on 1 January, so
        // day, month and year all change.
        QCOMPARE(now.date(), QDate(2025, 1, 1));
        // The 750 milliseconds of the held clock must be cut off, as this QTime has none.
        QCOMPARE(now.time(), QTime(5, 0, 0));
    }

    void itemType_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("type");
        QTest::newRow("calendarType wins") << "{'calendarType':'demand','type':'task'}" << "demand";
        QTest::newRow("type without calendarType") << "{'type':'task'}" << "task";
        // A null counts as missing, so the reader goes on to the next key; with neither key usable
        // the type is "event".
        QTest::newRow("null calendarType") << "{'calendarType':null,'type':'visit'}" << "visit";
        QTest::newRow("neither") << "{}" << "event";
        QTest::newRow("number as text") << "{'calendarType':7}" << "7";
    }
    void itemType() {
        QFETCH(QString, json);
        QFETCH(QString, type);
        QCOMPARE(CalItem(crObj(json.toUtf8().constData())).type(), type);
    }

    void itemFlags_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<bool>("hasTime");
        // Blanks at the ends of the time text are dropped before it is compared, but those around
        // the dash are part of the match, as the next row shows.
        QTest::newRow("all day with blanks") << "{'time':'  00:00 - 23:59 ','timeLabel':''}" << true << false;
        QTest::newRow("no blanks around the dash") << "{'time':'00:00-23:59'}" << false << false;
        QTest::newRow("timed") << "{'time':'09:00 - 10:00','timeLabel':'09:00','startAt':'2025-03-01 09:00'}" << false << true;
        // A start time alone isn't enough for hasTime; the label decides.
        QTest::newRow("start without label") << "{'startAt':'2025-03-01 09:00'}" << false << false;
        // Values of the wrong type must not break the readers. A list as time is simply not all
        // day, while an object as label still counts as one, unlike the empty text in the first
        // row.
        QTest::newRow("wrong types") << "{'time':[1],'timeLabel':{}}" << false << true;
    }
    void itemFlags() {
        QFETCH(QString, json);
        QFETCH(bool, allDay);
        QFETCH(bool, hasTime);
        const CalItem item(crObj(json.toUtf8().constData()));
        QCOMPARE(item.allDay(), allDay);
        QCOMPARE(item.hasTime(), hasTime);
    }

    void itemReaders() {
        // One item with a bad or oddly typed value in nearly every field. Each reader has to
        // convert it or use its own fallback, without spoiling the others.
        const CalItem bad(crObj("{'accent':'blue','statusText':'#0a0','statusBg':'rgba(220, 38, 38, 0.12)',"
"'surface':'transparent','sourceId':'12','isClosed':'true','id':41,'startAt':'x'}"));
        // Colour names aren't read, so "blue" gives the fallback accent and not pure blue.
        QCOMPARE(bad.accent(), QRgb(0xFF1D4ED8));
        QCOMPARE(bad.statusFg(), QRgb(0xFF00AA00));
        // The alpha is a fraction of 255: 0.12 × 255 = 30.6, rounded to 31.
        QCOMPARE(bad.statusBg(), QRgb(qRgba(220, 38, 38, 31)));
        // "transparent" isn't read as a colour either; the result is the fallback accent's blue
        // with alpha 0x1F, which is 31.
        QCOMPARE(bad.surface(), QRgb(0x1F1D4ED8));
        QCOMPARE(bad.sourceId(), qint64(12));
        QVERIFY(bad.closed());
        QCOMPARE(bad.id(), QString("41"));
        QVERIFY(!bad.start());
        QVERIFY(!bad.end());
        const CalItem empty;
        QCOMPARE(empty.title(), QString());
        QCOMPARE(empty.statusFg(), QRgb(0xFF475569));
        QCOMPARE(empty.statusBg(), QRgb(0x1F475569));
        QVERIFY(!empty.closed());
    }

    void webUrl_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("url");
        // An empty view_url is still an answer and hides site_url; a null or missing one lets
        // site_url through.
        QTest::newRow("view_url empty wins") << "{'view_url':'','site_url':'https://s'}" << "";
        QTest::newRow("view_url null falls back") << "{'view_url':null,'site_url':'https://s'}" << "https://s";
        QTest::newRow("no view_url") << "{'site_url':'https://s'}" << "https://s";
        QTest::newRow("neither") << "{}" << "";
    }
    void webUrl() {
        QFETCH(QString, json);
        QFETCH(QString, url);
        QCOMPARE(CalItem(crObj(json.toUtf8().constData())).webUrl(), url);
    }

    void openWeekdays_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QList<int>>("days");
        // Values from 0 to 6 are kept, also when written as text. Here 7 is out of range, "word"
        // is no number and the second 6 is a duplicate, which leaves 0, 3 and 6.
        QTest::newRow("mixed") << "{'open_weekdays':[0,6,7,'3','word',6]}" << QList<int>{0, 3, 6};
        QTest::newRow("empty list") << "{'open_weekdays':[]}" << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("missing") << "{}" << QList<int>{1, 2, 3, 4, 5};
        // A list with no usable day is treated like an empty one, so the result is 1 to 5 and
        // never an empty week.
        QTest::newRow("only 9") << "{'open_weekdays':[9]}" << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("not a list") << "{'open_weekdays':'1,2'}" << QList<int>{1, 2, 3, 4, 5};
    }
    void openWeekdays() {
        QFETCH(QString, json);
        QFETCH(QList<int>, days);
        QList<int> got = CalendarRange(crObj(json.toUtf8().constData())).openWeekdays().values();
        // Sorted so that the comparison doesn't depend on the order in which values() hands the
        // days out.
        std::sort(got.begin(), got.end());
        QCOMPARE(got, days);
    }

    void rangeReaders() {
        const CalendarRange r(crObj("{'events':[{'id':'a'},'junk',{'id':'b'}],"
"'sources':[{'type':'task','label':'Tarefas','accent':'nope','surface':'#fff'}],"
"'labels':{'x':'Xis','n':null,'e':''},'caps':{'create':'1'},'web_url':'https://w','holidays':{'2025-03-20':{'name':'Spring'},'2025-03-21':5}}"));
        // An entry that is no object stays in the list as an empty item, so positions still match
        // the reply: index 1 is the text "junk" and has no id.
        QCOMPARE(r.events().size(), 3);
        QCOMPARE(r.events().at(1).id(), QString());
        QCOMPARE(r.sources().first().accent(), QRgb(0xFF64748B));
        QCOMPARE(r.l("x", "fb"), QString("Xis"));
        // A label that is null or empty gives way to the caller's fallback, so a blank caption
        // can't reach the screen this way.
        QCOMPARE(r.l("n", "fb"), QString("fb"));
        QCOMPARE(r.l("e", "fb"), QString("fb"));
        QVERIFY(r.canCreate());
        QCOMPARE(r.webUrl(), QString("https://w"));
        QCOMPARE(r.holidays().value("2025-03-20").value("name").toString(), QString("Spring"));
        QVERIFY(r.holidays().value("2025-03-21").isEmpty());
        QVERIFY(!CalendarRange().canCreate());
    }

    void skeletons_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("skeleton");
        QTest::addColumn<QString>("expected");
        // The skeleton names only the wanted fields; order, commas and words such as "de" must
        // come from the locale. 9 March 2026 is a Monday.
        QTest::newRow("en yMMMEd") << "en_US" << "yMMMEd" << "Mon, Mar 9, 2026";
        QTest::newRow("ja yMMMEd") << "ja" << "yMMMEd" << "2026年3月9日(月)";
        QTest::newRow("es yMMMMEEEEd") << "es" << "yMMMMEEEEd" << "lunes, 9 de marzo de 2026";
        QTest::newRow("zh yMMMMEEEEd") << "zh_CN" << "yMMMMEEEEd" << "2026年3月9日星期一";
    }
    void skeletons() {
        QFETCH(QString, locale);
        QFETCH(QString, skeleton);
        QFETCH(QString, expected);
        QCOMPARE(formatDatePattern(QDate(2026, 3, 9), skeletonPattern(locale, skeleton), QLocale(locale)), expected);
    }

    void rangeRequestSendsItsQueryInOrder() {
        BizCalEnv env;
        const CalendarRange r = runTask(WorkApi::calendar(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31")));
        const RecordedRequest req = env.dorvex().requests(env.rangeRoute()).last();
        QStringList keys;
        // Joined in the order received, so the comparison below fails on a changed order as well
        // as on a wrong value.
        for (const auto& f : req.query) keys << f.first + '=' + f.second;
        QCOMPARE(keys, (QStringList{"action=calendar", "from=2025-03-01", "to=2025-03-31", "ui_lang=en"}));
        QVERIFY(r.events().size() > 10);
        QVERIFY(r.canCreate());
        QCOMPARE(r.holidays().size(), 3);
    }

    void keptCopyComesFirstThenTheFreshReply() {
        BizCalEnv env;
        const QString from = QStringLiteral("2025-03-01"), to = QStringLiteral("2025-03-31");
        runTask(WorkApi::calendar(from, to));
        // The fake now holds one item fewer than the copy kept from the first call, which lets the
        // two answers be told apart by their size.
        env.work.calendarItems.removeFirst();
        // Stays at -1 if the callback is never called; the final check then fails, since the live
        // size plus one is at least 1.
        int cached = -1;
        const CalendarRange live = runTask(WorkApi::calendar(from, to, [&](const CalendarRange& kept) { cached = int(kept.events().size()); }));
        QCOMPARE(cached, int(live.events().size()) + 1);
    }

    void yearRequestAndRefusal() {
        BizCalEnv env;
        // An empty std::function: the year request must work when nobody wants the kept copy.
        std::function<void(const QJsonObject&)> none;
        const QJsonObject doc = runTask(WorkApi::calendarYear(2025, none));
        const RecordedRequest req = env.dorvex().requests(env.yearRoute()).last();
        QStringList keys;
        for (const auto& f : req.query) keys << f.first + '=' + f.second;
        QCOMPARE(keys, (QStringList{"action=calendar_year", "year=2025", "ui_lang=en"}));
        QVERIFY(doc.value("counts").toObject().contains("2025-03-12"));
        QVERIFY(doc.value("holidays").toObject().contains("2025-01-01"));
        // The same year has just been answered well, yet the refusal must come out as an exception
        // and not be covered by the earlier reply.
        env.work.calendarYearStatus = 403;
        bool refused = false;
        try {
            runTask(WorkApi::calendarYear(2025, none));
        } catch (const ApiException& e) {
            // An ApiException with another status leaves the flag false and fails the check; an
            // exception of another type isn't caught here.
            refused = e.status() == 403;
        }
        QVERIFY(refused);
    }
};

QUILTA_TEST(CalRecordsTest)
#include "test_cal_records.moc"
