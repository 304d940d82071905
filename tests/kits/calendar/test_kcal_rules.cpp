// The calendar kit's date rules, item order and label texts.
#include "kits/calendar/kcal_labels.h"
#include "kits/calendar/kcal_model.h"
#include "support/test_registry.h"

#include <QtCore/QTimeZone>
#include <QtTest/QtTest>

#include <algorithm>

using namespace quilta;

namespace {

// Checks the calendar kit's date functions, item order and label texts as plain values, with no
// widget involved. The table-driven tests come in pairs: Qt Test calls the _data slot first, then
// runs the slot of the same name once per row, so column names and types must agree with the
// QFETCH lines. One class feeds days, views and items to the date rules; the other picks a label
// set by language code and compares what it returns. The two builders here supply local times and
// items. The daylight-saving test also changes the process-wide TZ variable.
QDateTime kcalAt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// The title doubles as the id, so a sort test can't tell which of the two broke a tie. timed is
// always the reverse of allDay, so an item that is neither can't be made here. Without an end the
// item holds nullopt, which is a different case from an end equal to the start.
KCalItem kcalMade(const QString& title, const QDateTime& start, bool allDay = false, bool deadline = false,
                  std::optional<QDateTime> end = std::nullopt) {
    KCalItem i;
    i.id = title;
    i.title = title;
    i.start = start;
    i.end = end;
    i.allDay = allDay;
    i.timed = !allDay;
    i.deadline = deadline;
    return i;
}

}  // namespace

// Date arithmetic and item order. Qt Test finds the private slots through the meta-object, which
// is why the class needs Q_OBJECT and the .cpp must include its own .moc at the bottom.
class KCalDateRulesTest : public QObject {
    Q_OBJECT
private slots:
    void key_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("key");
        // Padding the year to four digits keeps text order equal to date order: "0987-03-05" sorts
        // before "2025-12-31", while "987-03-05" would sort after it.
        QTest::newRow("padded year") << QDate(987, 3, 5) << "0987-03-05";
        QTest::newRow("plain") << QDate(2025, 12, 31) << "2025-12-31";
    }
    void key() {
        QFETCH(QDate, date);
        QFETCH(QString, key);
        QCOMPARE(kcalKey(date), key);
        // The date-time overload must give the same key as the date: 23:59 still belongs to its
        // own local day.
        QCOMPARE(kcalKey(QDateTime(date, QTime(23, 59))), key);
    }

    void sunday_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("sunday");
        // Weeks start on Sunday. A Sunday maps to itself, a Saturday goes back six days, and
        // Wednesday 1 January 2025 goes back three, into the previous year.
        QTest::newRow("sunday stays") << QDate(2025, 3, 2) << QDate(2025, 3, 2);
        QTest::newRow("saturday") << QDate(2025, 3, 8) << QDate(2025, 3, 2);
        QTest::newRow("across a year") << QDate(2025, 1, 1) << QDate(2024, 12, 29);
    }
    void sunday() {
        QFETCH(QDate, date);
        QFETCH(QDate, sunday);
        QCOMPARE(kcalSunday(date), sunday);
    }

    void ranges_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<QDate>("anchor");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // The number is cast to KCalView in the test, so these rows also pin the enum's order,
        // from 0 for Day to 4 for Year. Both ends of a range are inclusive, hence the same date
        // twice for a single day.
        QTest::newRow("day") << 0 << QDate(2025, 3, 5) << QDate(2025, 3, 5) << QDate(2025, 3, 5);
        QTest::newRow("week") << 1 << QDate(2025, 3, 5) << QDate(2025, 3, 2) << QDate(2025, 3, 8);
        // June 2025 begins on a Sunday: the grid starts on the 1st and runs to 11 July.
        QTest::newRow("month from a sunday") << 2 << QDate(2025, 6, 20) << QDate(2025, 6, 1) << QDate(2025, 7, 12);
        QTest::newRow("month 31 days") << 2 << QDate(2026, 3, 9) << QDate(2026, 3, 1) << QDate(2026, 4, 11);
        // 1 March 2025 is a Saturday, so the grid opens six days earlier on 23 February and closes
        // 41 days after that, on 5 April. The two rows above start on a Sunday and have no leading
        // days.
        QTest::newRow("month") << 2 << QDate(2025, 3, 5) << QDate(2025, 2, 23) << QDate(2025, 4, 5);
        // The list covers the calendar month alone, without the neighbouring days that the month
        // grid adds.
        QTest::newRow("list leap february") << 3 << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("year") << 4 << QDate(2025, 7, 7) << QDate(2025, 1, 1) << QDate(2025, 12, 31);
    }
    void ranges() {
        QFETCH(int, view);
        QFETCH(QDate, anchor);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const KCalRange r = kcalVisibleRange(static_cast<KCalView>(view), anchor);
        QCOMPARE(r.start, start);
        QCOMPARE(r.end, end);
    }

    // Walks the 24 months of 2024 and 2025. The 15th exists in each month, so addMonths never has
    // to shorten the date.
    void monthGridIsAlwaysSixWeeks() {
        for (QDate d(2024, 1, 15); d < QDate(2026, 1, 1); d = d.addMonths(1)) {
            const KCalRange r = kcalVisibleRange(KCalView::Month, d);
            // Both ends count, so a distance of 41 means 42 days, or six full weeks.
            QCOMPARE(r.start.daysTo(r.end), 41);
            QCOMPARE(kcalWeekday(r.start), 0);
            QVERIFY(r.contains(QDate(d.year(), d.month(), 1)));
        }
    }

    // Day steps go by calendar days: across a daylight-saving change the week still has seven
    // distinct days and the grid 42.
    void rangesAcrossDaylightSaving() {
        const QByteArray old = qgetenv("TZ");
        // Clocks in São Paulo went forward at midnight on 4 November 2018, so that day had no
        // 00:00 and lasted 23 hours. Arithmetic in blocks of 24 hours, or from local midnight,
        // could miss a day here.
        qputenv("TZ", "America/Sao_Paulo");
        // Makes the C library read TZ again; without this call the zone it had already loaded
        // could stay in use.
        tzset();
        const KCalRange r = kcalVisibleRange(KCalView::Month, QDate(2018, 11, 10));
        // 1 November 2018 is a Thursday, so this grid runs from 28 October to 8 December, with the
        // clock change inside it.
        QCOMPARE(r.start.daysTo(r.end), 41);
        QCOMPARE(kcalVisibleRange(KCalView::Week, QDate(2018, 11, 5)).end, QDate(2018, 11, 10));
        // Here the week begins on the day of the change itself, and six days on must still be the
        // 10th.
        QCOMPARE(KCalLabels::en().title(QStringLiteral("week"), QDate(2018, 11, 4)), QStringLiteral("11.04 - 11.10"));
        qputenv("TZ", old);
        tzset();
    }

    // An end is exclusive: the last day is the one that holds the moment just before it. An end at
    // or before the start can't pull the last day ahead of the start day.
    void endDay_data() {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("hasEnd");
        QTest::addColumn<QDate>("endDay");
        const QDateTime s = kcalAt(2025, 3, 5, 10);
        QTest::newRow("no end") << s << QDateTime() << false << QDate(2025, 3, 5);
        // Midnight on the 6th closes the 5th. The next row, one second later, already reaches into
        // the 6th.
        QTest::newRow("ends at midnight") << s << kcalAt(2025, 3, 6) << true << QDate(2025, 3, 5);
        QTest::newRow("one second later") << s << kcalAt(2025, 3, 6, 0, 0, 1) << true << QDate(2025, 3, 6);
        QTest::newRow("end equals start") << s << s << true << QDate(2025, 3, 5);
        QTest::newRow("end before start") << s << kcalAt(2025, 3, 1) << true << QDate(2025, 3, 5);
        QTest::newRow("several days") << s << kcalAt(2025, 3, 9, 8) << true << QDate(2025, 3, 9);
        // Midnight on the 8th gives the 7th as the last day. The test builds the item as timed, so
        // this result comes from the times and not from the allDay flag.
        QTest::newRow("all day to midnight") << kcalAt(2025, 3, 5) << kcalAt(2025, 3, 8) << true << QDate(2025, 3, 7);
    }
    void endDay() {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, hasEnd);
        QFETCH(QDate, endDay);
        // The end column holds an invalid date-time in the "no end" row, so hasEnd decides whether
        // the item gets an end at all.
        const KCalItem i = kcalMade(QStringLiteral("x"), start, false, false,
                                    hasEnd ? std::optional<QDateTime>(end) : std::nullopt);
        QCOMPARE(i.startDay(), start.date());
        QCOMPARE(i.endDay(), endDay);
    }

    void viewNames() {
        QCOMPARE(kcalViewName(KCalView::List), QStringLiteral("list"));
        QCOMPARE(kcalViewText(KCalView::Day), QStringLiteral("KCalView.day"));
        QCOMPARE(kcalViewFromName(QStringLiteral("year")), std::optional<KCalView>(KCalView::Year));
        // Both spellings are read back, the bare name and the one with the "KCalView." prefix. An
        // unknown name gives an empty optional and not a default view, so callers have to handle
        // it.
        QCOMPARE(kcalViewFromName(QStringLiteral("KCalView.week")), std::optional<KCalView>(KCalView::Week));
        QVERIFY(!kcalViewFromName(QStringLiteral("agenda")));
    }

    // The input is shuffled on purpose against three rules: all-day items come first, then timed
    // ones by start, then deadlines. "due" ends up last although it starts at nine, before the
    // three items at ten.
    void order() {
        const QDateTime nine = kcalAt(2025, 3, 5, 9), ten = kcalAt(2025, 3, 5, 10);
        QList<KCalItem> items{
            kcalMade(QStringLiteral("due"), nine, false, true),
            kcalMade(QStringLiteral("b"), ten),
            kcalMade(QStringLiteral("a"), ten),
            kcalMade(QStringLiteral("B"), ten),
            kcalMade(QStringLiteral("early"), nine),
            kcalMade(QStringLiteral("all day due"), ten, true, true),
            kcalMade(QStringLiteral("all day"), nine, true),
        };
        std::sort(items.begin(), items.end(), kcalLess);
        QStringList titles;
        for (const auto& i : items) titles << i.title;
        // Being all-day outranks being a deadline, so "all day due" stays in the first group.
        // Equal starts fall back to a case-sensitive text order, in which "B" comes before "a" and
        // "b".
        QCOMPARE(titles, (QStringList{"all day", "all day due", "early", "B", "a", "b", "due"}));
        QCOMPARE(kcalCompare(items[3], items[3]), 0);
        // The indexes refer to the sorted list: items[3] is "B" and items[4] is "a". The sign must
        // agree with the order that kcalLess gave to std::sort.
        QVERIFY(kcalCompare(items[4], items[3]) > 0);
    }
};
QUILTA_TEST(KCalDateRulesTest)

class KCalLabelsTest : public QObject {
    Q_OBJECT
private slots:
    // Case is ignored and the start of the code decides, so "EN-us" gives en and even "ptx" gives
    // pt. Both "fil" and "tl" lead to the tl set, and codes without a set of their own, such as
    // "es" or "zh", fall back to ja.
    void choice_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lang");
        for (const char* c : {"PT-BR", "pt", "ptx"}) QTest::newRow(c) << c << "pt";
        for (const char* c : {"en", "EN-us"}) QTest::newRow(c) << c << "en";
        for (const char* c : {"fil", "fil-PH", "tl"}) QTest::newRow(c) << c << "tl";
        for (const char* c : {"es", "zh", "", "ja"}) QTest::newRow(c[0] ? c : "empty") << c << "ja";
    }
    void choice() {
        QFETCH(QString, code);
        QFETCH(QString, lang);
        QCOMPARE(KCalLabels::of(code).language(), lang);
        QCOMPARE(KCalLabels::of(code).ja(), lang == QLatin1String("ja"));
    }

    void texts_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("fixed");
        // Weekdays count from 0 for Sunday, so 3 is Wednesday; months count from 1, so 3 is March.
        QTest::addColumn<QStringList>("names");  // weekday 3, month 3, month 5
        QTest::newRow("pt") << "pt"
            << QStringList{"Hoje", "Anterior", "Próximo", "Dia", "Semana", "Mês", "Lista", "Ano", "Dias úteis",
                           "Dia de trabalho", "Nenhum item neste mês.", "Feriado", "Quantidade de itens", "Dia todo"}
            << QStringList{"Qua", "Março", "Maio"};
        QTest::newRow("en") << "en"
            << QStringList{"Today", "Previous", "Next", "Day", "Week", "Month", "List", "Year", "Weekdays",
                           "Workday", "No items this month.", "Holiday", "Number of items", "All day"}
            << QStringList{"Wed", "March", "May"};
        QTest::newRow("tl") << "tl"
            << QStringList{"Ngayon", "Nakaraan", "Susunod", "Araw", "Linggo", "Buwan", "Listahan", "Taon",
                           "Mga araw ng trabaho", "Araw ng trabaho", "Walang item ngayong buwan.", "Pista opisyal",
                           "Bilang ng item", "Buong araw"}
            << QStringList{"Miy", "Marso", "Mayo"};
        QTest::newRow("ja") << "ja"
            << QStringList{"今日", "前へ", "次へ", "日", "週", "月", "一覧", "年間", "平日", "出勤日",
                           "この月の予定はありません。", "国民の祝日", "予定の数", "終日"}
            << QStringList{"水", "3月", "5月"};
    }
    void texts() {
        QFETCH(QString, lang);
        QFETCH(QStringList, fixed);
        QFETCH(QStringList, names);
        const KCalLabels& l = KCalLabels::of(lang);
        // The getters are called in the order of the words in the fixed column, so a new label has
        // to be added at the same place in all four rows.
        QCOMPARE((QStringList{l.today(), l.prev(), l.next(), l.day(), l.week(), l.month(), l.list(), l.year(),
                              l.weekdays(), l.workday(), l.emptyMonth(), l.holidayLegend(), l.itemsLegend(),
                              l.allDay()}),
                 fixed);
        QCOMPARE((QStringList{l.weekdayShort(3), l.monthName(3), l.monthName(5)}), names);
    }

    void titles_data() {
        QTest::addColumn<QString>("lang");
        // A week title starts at the day it is given and doesn't look for the Sunday: Wednesday 5
        // March gives "03.05 - 03.11".
        QTest::addColumn<QStringList>("titles");  // year, week, day, month
        QTest::newRow("pt") << "pt" << QStringList{"2025", "03.05 - 03.11", "5 de março de 2025", "Março de 2025"};
        QTest::newRow("en") << "en" << QStringList{"2025", "03.05 - 03.11", "March 5, 2025", "March 2025"};
        QTest::newRow("tl") << "tl" << QStringList{"2025", "03.05 - 03.11", "Marso 5, 2025", "Marso 2025"};
        QTest::newRow("ja") << "ja" << QStringList{"2025年", "03.05 - 03.11", "2025.03.05 (水)", "2025.03"};
    }
    void titles() {
        QFETCH(QString, lang);
        QFETCH(QStringList, titles);
        const KCalLabels& l = KCalLabels::of(lang);
        const QDate d(2025, 3, 5);
        QCOMPARE((QStringList{l.title(QStringLiteral("year"), d), l.title(QStringLiteral("week"), d),
                              l.title(QStringLiteral("day"), d), l.title(QStringLiteral("month"), d)}),
                 titles);
        // The list shares the month form, which is the last entry of the row.
        QCOMPARE(l.title(QStringLiteral("list"), d), titles.last());
        // The optional third argument replaces the first day, so the title runs from 2 March
        // whatever the anchor is.
        QCOMPARE(l.title(QStringLiteral("week"), d, QDate(2025, 3, 2)), QStringLiteral("03.02 - 03.08"));
        // The end is the start plus six days and may fall in the next year; the week form shows no
        // year.
        QCOMPARE(l.title(QStringLiteral("week"), QDate(2025, 12, 28)), QStringLiteral("12.28 - 01.03"));
    }

    void times_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("latin");
        QTest::addColumn<QString>("ja");
        // Midnight is 0:00 in the Japanese form, while noon stays 12:00 and 13:05 becomes 1:05.
        // The hour has no leading zero there, unlike the 24-hour form of the other languages.
        QTest::newRow("00:00") << QTime(0, 0) << "00:00" << "午前 0:00";
        QTest::newRow("00:05") << QTime(0, 5) << "00:05" << "午前 0:05";
        QTest::newRow("09:05") << QTime(9, 5) << "09:05" << "午前 9:05";
        QTest::newRow("12:00") << QTime(12, 0) << "12:00" << "午後 12:00";
        QTest::newRow("12:30") << QTime(12, 30) << "12:30" << "午後 12:30";
        QTest::newRow("13:05") << QTime(13, 5) << "13:05" << "午後 1:05";
        QTest::newRow("23:59") << QTime(23, 59) << "23:59" << "午後 11:59";
    }
    void times() {
        QFETCH(QTime, time);
        QFETCH(QString, latin);
        QFETCH(QString, ja);
        for (const char* c : {"pt", "en", "tl"}) QCOMPARE(KCalLabels::of(c).time(time), latin);
        QCOMPARE(KCalLabels::of("ja").time(time), ja);
    }

    void hours_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("latin");
        QTest::addColumn<QString>("ja");
        // The hour labels write midnight as 12, where time() above writes it as 0, so the two
        // can't share one conversion.
        QTest::newRow("0") << 0 << "00:00" << "午前 12時";
        QTest::newRow("8") << 8 << "08:00" << "午前 8時";
        QTest::newRow("12") << 12 << "12:00" << "午後 12時";
        QTest::newRow("17") << 17 << "17:00" << "午後 5時";
    }
    void hours() {
        QFETCH(int, hour);
        QFETCH(QString, latin);
        QFETCH(QString, ja);
        for (const char* c : {"pt", "en", "tl"}) QCOMPARE(KCalLabels::of(c).hour(hour), latin);
        QCOMPARE(KCalLabels::of("ja").hour(hour), ja);
    }

    void counts_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("texts");  // 0, 1, 3
        // Zero takes the plural in Portuguese and English. The tl and ja texts keep one form for
        // any of these counts.
        QTest::newRow("pt") << "pt" << QStringList{"0 itens", "1 item", "3 itens"};
        QTest::newRow("en") << "en" << QStringList{"0 items", "1 item", "3 items"};
        QTest::newRow("tl") << "tl" << QStringList{"0 item", "1 item", "3 item"};
        QTest::newRow("ja") << "ja" << QStringList{"0件", "1件", "3件"};
    }
    void counts() {
        QFETCH(QString, lang);
        QFETCH(QStringList, texts);
        const KCalLabels& l = KCalLabels::of(lang);
        QCOMPARE((QStringList{l.items(0), l.items(1), l.items(3)}), texts);
    }

    void firstOfMonth_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("texts");  // February, March, May
        QTest::newRow("pt") << "pt" << QStringList{"1 fev.", "1 mar.", "1 mai."};
        QTest::newRow("en") << "en" << QStringList{"Feb 1", "Mar 1", "May 1"};
        QTest::newRow("tl") << "tl" << QStringList{"Peb 1", "Mar 1", "May 1"};
        QTest::newRow("ja") << "ja" << QStringList{"2月1日", "3月1日", "5月1日"};
    }
    void firstOfMonth() {
        QFETCH(QString, lang);
        QFETCH(QStringList, texts);
        const KCalLabels& l = KCalLabels::of(lang);
        QCOMPARE((QStringList{l.firstOfMonth(QDate(2025, 2, 1)), l.firstOfMonth(QDate(2025, 3, 1)),
                              l.firstOfMonth(QDate(2025, 5, 1))}),
                 texts);
    }

    void englishMonthAndCap() {
        QCOMPARE(KCalLabelsEn::month(QDate(2025, 3, 5)), QStringLiteral("March 2025"));
        QCOMPARE(KCalLabelsEn::month(QDate(2024, 12, 31)), QStringLiteral("December 2024"));
        // cap must cope with a string that has no first letter to raise. In the next check the
        // accented rest of the word and the second word stay as they were.
        QCOMPARE(KCalLabels::cap(QString()), QString());
        QCOMPARE(KCalLabels::cap(QStringLiteral("março de")), QStringLiteral("Março de"));
    }
};
QUILTA_TEST(KCalLabelsTest)

#include "test_kcal_rules.moc"
