// The details dialog's small routines: durations, clock times, hour series and the hours read
// from event texts, and the bars of the hour charts.
#include "office/details/details_model.h"
#include "support/test_registry.h"

#include <QtCore/QTimeZone>
#include <QtTest/QtTest>

using namespace quilta::office;

namespace {

// Hour series with one value set and 23 zeros. The hour is used as an index unchecked, so it must
// be 0 to 23.
std::vector<int> fmtOneAt(int hour, int value) {
    std::vector<int> v(24, 0);
    v[size_t(hour)] = value;
    return v;
}

// 2025-03-04 10:30 in Japan.
QDateTime fmtNow() { return QDateTime(QDate(2025, 3, 4), QTime(10, 30), QTimeZone(9 * 3600)); }

}  // namespace

class OfficeDetailsFormatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void durations_data();
    void durations();

    void clockTimesInJapan_data();
    void clockTimesInJapan();

    void hourSeriesNeedExactly24Values();

    // Clock texts of world events: H or HH (0–23) before ":MM", am/pm applied, anything else skipped.
    void clockHours_data();
    void clockHours();

    void agentEventsCountTodaysHours_data();
    void agentEventsCountTodaysHours();

    void roomEventsCountByFocus();

    // One shared scale, at least 3 px; later hours faded.
    void barsShareOneScale();

    void chartKeepsOnly24ValueSeries();
};

// Durations round down to whole minutes: 3725 s is 1 h and 125 s, so "1h02". Hours do not roll
// over into days: 90000 / 3600 gives "25h00". The qint64 casts are needed, since Qt Test stops
// when a value's type differs from its column's.
void OfficeDetailsFormatTest::durations_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative") << qint64(-5) << "0min";
    QTest::newRow("59 s") << qint64(59) << "0min";
    QTest::newRow("a minute") << qint64(60) << "1min";
    QTest::newRow("3599") << qint64(3599) << "59min";
    QTest::newRow("an hour") << qint64(3600) << "1h00";
    QTest::newRow("3725") << qint64(3725) << "1h02";
    QTest::newRow("25 hours") << qint64(90000) << "25h00";
}

void OfficeDetailsFormatTest::durations() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(officeDuration(seconds), text);
}

// 0 means no time and gives an empty text, while 1 is a real time: one second into 1970 is 09:00
// in Japan. 1700000000 is 22:13 UTC, nine hours later 07:13.
void OfficeDetailsFormatTest::clockTimesInJapan_data() {
    QTest::addColumn<qint64>("epoch");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "";
    QTest::newRow("one") << qint64(1) << "09:00";
    QTest::newRow("1.7e9") << qint64(1700000000) << "07:13";
}

void OfficeDetailsFormatTest::clockTimesInJapan() {
    QFETCH(qint64, epoch);
    QFETCH(QString, text);
    QCOMPARE(officeClockTime(epoch), text);
}

// Values are cut, not rounded (1.9 gives 1), and null or a text counts as 0 without spoiling the
// series. The length is strict: 23 values give an empty vector, not a padded one, and so does
// anything that is not an array.
void OfficeDetailsFormatTest::hourSeriesNeedExactly24Values() {
    QJsonArray full;
    full.append(1.9);
    full.append(QJsonValue::Null);
    full.append(QStringLiteral("7"));
    for (int i = 3; i < 24; ++i) full.append(i);
    const std::vector<int> h = officeHourSeries(full);
    QCOMPARE(int(h.size()), 24);
    QCOMPARE(h[0], 1);
    QCOMPARE(h[1], 0);
    QCOMPARE(h[2], 0);  // a text is not a number
    QCOMPARE(h[23], 23);
    QJsonArray short23 = full;
    short23.removeLast();
    QVERIFY(officeHourSeries(short23).empty());
    QVERIFY(officeHourSeries(QJsonValue()).empty());
    QVERIFY(officeHourSeries(QJsonObject{{"0", 1}}).empty());
}

// With am/pm, 12 is the special case: 12:10 am is hour 0 and 12:10 pm stays 12, while 7:30 pm
// becomes 7 + 12 = 19. "123:45" must not be read as 23:45, so a third digit before the colon rules
// the text out.
void OfficeDetailsFormatTest::clockHours_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hour");  // -1: none
    QTest::newRow("7:30 pm") << "7:30 pm" << 19;
    QTest::newRow("19:05") << "19:05" << 19;
    QTest::newRow("at 9:15") << "at 9:15" << 9;
    QTest::newRow("12:10 am") << "12:10 am" << 0;
    QTest::newRow("12:10 pm") << "12:10 pm" << 12;
    QTest::newRow("7:30:12 PM") << "7:30:12 PM" << 19;
    QTest::newRow("25:10") << "25:10" << -1;
    QTest::newRow("123:45") << "123:45" << -1;
    QTest::newRow("no colon") << "1930" << -1;
    QTest::newRow("one minute digit") << "9:5" << -1;
    QTest::newRow("empty") << "" << -1;
}

void OfficeDetailsFormatTest::clockHours() {
    QFETCH(QString, text);
    QFETCH(int, hour);
    const std::optional<int> got = officeClockHour(text);
    // -1 stands for "no hour" and cannot be mistaken for a result, as hours start at 0.
    QCOMPARE(got.value_or(-1), hour);
}

void OfficeDetailsFormatTest::agentEventsCountTodaysHours_data() {
    QTest::addColumn<QJsonValue>("createdAt");
    QTest::addColumn<int>("hour");  // -1: counted nowhere
    QTest::newRow("09:15 today") << QJsonValue("2025-03-04 09:15:00") << 9;
    QTest::newRow("T separator") << QJsonValue("2025-03-04T23:59:00") << 23;
    QTest::newRow("another day") << QJsonValue("2025-03-03 09:15:00") << -1;
    QTest::newRow("one-digit hour") << QJsonValue("2025-03-04 9:15") << -1;
    QTest::newRow("date alone") << QJsonValue("2025-03-04") << -1;
    QTest::newRow("hour 24") << QJsonValue("2025-03-04 24:00") << -1;
    QTest::newRow("a number") << QJsonValue(20250304) << -1;
}

void OfficeDetailsFormatTest::agentEventsCountTodaysHours() {
    QFETCH(QJsonValue, createdAt);
    QFETCH(int, hour);
    // The first event carries the row's time. The other three must never count for agent 7: one
    // belongs to agent 8, one has its uid as the text "7", and one is a bare number. So the total
    // is 1 or 0.
    const QJsonObject live{{"events", QJsonArray{QJsonObject{{"agent_uid", 7}, {"created_at", createdAt}},
                                                 QJsonObject{{"agent_uid", 8}, {"created_at", "2025-03-04 10:00:00"}},
                                                 QJsonObject{{"agent_uid", "7"}, {"created_at", "2025-03-04 11:00:00"}}, 5}}};
    const std::vector<int> counts = officeAgentEventHours(live, 7, fmtNow());
    QCOMPARE(int(counts.size()), 24);
    int total = 0;
    for (int v : counts) total += v;
    QCOMPARE(total, hour < 0 ? 0 : 1);
    if (hour >= 0) QCOMPARE(counts[size_t(hour)], 1);
    // Today is taken in Japan: 2025-03-03 20:00 UTC is already the 4th there.
    QCOMPARE(officeAgentEventHours(live, 7, QDateTime(QDate(2025, 3, 3), QTime(20, 0), QTimeZone::utc())), counts);
}

void OfficeDetailsFormatTest::roomEventsCountByFocus() {
    const QJsonObject world{{"events", QJsonArray{QJsonObject{{"focus", "hub"}, {"time", "7:30 pm"}},
                                                  QJsonObject{{"focus", "hub"}, {"time", "19:05"}},
                                                  QJsonObject{{"focus", "hub"}, {"time", "25:10"}},
                                                  QJsonObject{{"focus", "hub"}, {"time", "noon"}},
                                                  QJsonObject{{"focus", "lobby"}, {"time", "08:00"}},
                                                  QJsonObject{{"time", "08:00"}}, QJsonValue("junk")}}};
    // "7:30 pm" and "19:05" both fall in hour 19. "25:10" and "noon" hold no valid hour, and the
    // entries without a focus or without an object are passed over.
    const std::vector<int> counts = officeRoomEventHours(world, QStringLiteral("hub"));
    QCOMPARE(counts[19], 2);
    int total = 0;
    for (int v : counts) total += v;
    QCOMPARE(total, 2);
    QCOMPARE(officeRoomEventHours(world, QStringLiteral("lobby"))[8], 1);
    // Events that are no array give 24 zeros here, whereas officeHourSeries() answers bad input
    // with an empty vector.
    QCOMPARE(officeRoomEventHours(QJsonObject{{"events", "none"}}, QStringLiteral("hub")), std::vector<int>(24, 0));
}

void OfficeDetailsFormatTest::barsShareOneScale() {
    // The largest value over both series sets the scale: 4 fills 30 px, so 1 gets 30 / 4 = 7.5. At
    // a width of 240 each hour has a 10 px column with a 4 px bar 3 px in. Hours of 0 get no bar,
    // hence two bars from 48 values.
    const std::vector<OHourSeries> kept{{"a", fmtOneAt(9, 1)}, {"b", fmtOneAt(9, 4)}};
    const std::vector<OHourBar> bars = hourBars(kept, 12, 240);
    QCOMPARE(int(bars.size()), 2);
    QCOMPARE(bars[0].rect.height(), 7.5);
    QCOMPARE(bars[1].rect.height(), 30.0);
    QCOMPARE(bars[0].rect.bottom(), 48.0);
    QCOMPARE(bars[1].rect.bottom(), 102.0);
    QCOMPARE(bars[0].rect.left(), 9 * 10.0 + 3);
    QCOMPARE(bars[0].rect.width(), 4.0);
    QVERIFY(!bars[0].faded);

    std::vector<int> low(24, 0);
    low[2] = 1;
    low[20] = 40;
    // 1 out of 40 would be 30 / 40 = 0.75 px and is raised to 3 px. With hour 0 as the current
    // one, hours 2 and 20 both lie ahead and are faded; with 23 below, hour 20 is past.
    const std::vector<OHourBar> small = hourBars({{"c", low}}, 0, 96);
    QCOMPARE(small[0].rect.height(), 3.0);  // not 0.75
    QCOMPARE(small[0].rect.width(), 2.0);    // columns of 4 px, bars of 2
    QVERIFY(small[0].faded);
    QVERIFY(small[1].faded);
    QVERIFY(!hourBars({{"c", low}}, 23, 96)[1].faded);
}

void OfficeDetailsFormatTest::chartKeepsOnly24ValueSeries() {
    OHoursChart chart;
    chart.series = {{"ok", fmtOneAt(3, 2)}, {"short", std::vector<int>(23, 1)}, {"none", {}}};
    chart.emptyText = "ov3_today_none";
    QCOMPARE(int(chart.kept().size()), 1);
    QCOMPARE(chart.description(), QStringLiteral("ok: 2"));
    QCOMPARE(chart.total(), 2);
    OHoursChart only;
    // With no series of 24 values left, the chart's texts are the empty text followed by the note.
    only.series = {{"short", std::vector<int>(23, 1)}};
    only.emptyText = "ov3_today_none";
    only.note = "note";
    QCOMPARE(OElem::hours(only).texts(), QStringList({"ov3_today_none", "note"}));
}


QUILTA_TEST(OfficeDetailsFormatTest)
#include "test_office_details_format.moc"
