// Week and day views, the list, the year view and the body that chooses between them.
#include "kcal_fixture.h"
#include "kits/calendar/kcal_body.h"
#include "kits/calendar/kcal_list_view.h"
#include "kits/calendar/kcal_week_view.h"
#include "kits/calendar/kcal_year_view.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {
// Tests the calendar's larger views on two levels. The layout functions are called with a few
// items and give hour ranges, columns, rows and sizes that can be checked as numbers. The widgets
// are then built from a fixture input, sized by hand, and clicked at positions they report
// themselves, while callbacks collect what was tapped in local lists. The week and day tests reach
// their view through the body, so they also cover how it chooses a view and keeps it when the
// input changes.
KCalItem kcalTimed(const QString& id, const QDateTime& s, std::optional<QDateTime> e) {
    return kcalFixtureItem(id, id, s, e, false, true, false, Qt::blue);
}
}  // namespace

// Vertical layout of the time grid: which hours it shows, and where a day's blocks go in it.
class KCalWeekLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void hourRange_data() {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // 8 to 19 is the default range, and an item may widen it but not narrow it. last is the
        // number of the last hour row, so the default grid ends at 20:00.
        QTest::newRow("inside the default") << kcalFx(3, 5, 9) << kcalFx(3, 5, 10) << 8 << 19;
        QTest::newRow("early") << kcalFx(3, 5, 6, 30) << kcalFx(3, 5, 7) << 6 << 19;
        // The end is rounded up to a full hour before it is compared: 21:15 counts as 22. An end
        // at 23:45 would count as 24 in the same way and is held at 23, the last row of a day.
        QTest::newRow("ends 21:15") << kcalFx(3, 5, 20) << kcalFx(3, 5, 21, 15) << 8 << 22;
        QTest::newRow("ends 23:45") << kcalFx(3, 5, 22) << kcalFx(3, 5, 23, 45) << 8 << 23;
        // Runs to the next midnight: counts as hour 24, so the grid reaches 24:00.
        QTest::newRow("ends at midnight") << kcalFx(3, 5, 22) << kcalFx(3, 6) << 8 << 23;
        QTest::newRow("23:30 without end") << kcalFx(3, 5, 23, 30) << QDateTime() << 8 << 23;
        // An item that reaches into another day is shown in the strip above the grid, so its start
        // at 02:00 must not pull the grid up to that hour.
        QTest::newRow("multi-day ignored") << kcalFx(3, 5, 2) << kcalFx(3, 6, 2) << 8 << 19;
    }
    void hourRange() {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(int, first);
        QFETCH(int, last);
        const KCalHourRange r = kcalHourRange({kcalTimed("a", start, end.isValid() ? std::optional(end) : std::nullopt)});
        QCOMPARE(r.first, first);
        QCOMPARE(r.last, last);
        QVERIFY(kcalFx(3, 5, 0).secsTo(start) / 3600.0 >= 0);
    }

    void defaultGrid() {
        const KCalHourRange r = kcalHourRange({});
        // Twelve rows, 8 to 19 inclusive, at 44 px an hour.
        QCOMPARE(r.height(), 528.0);
    }

    void columns() {
        const QList<KCalItem> day{kcalTimed("a", kcalFx(3, 5, 9), kcalFx(3, 5, 10)),
                                  kcalTimed("b", kcalFx(3, 5, 9, 30), kcalFx(3, 5, 10, 30)),
                                  kcalTimed("c", kcalFx(3, 5, 10), kcalFx(3, 5, 11))};
        const KCalDayBlocks placed = kcalPlaceDay(day, 8);
        // The day gets as many columns as overlap at once. c starts exactly when a ends, which
        // isn't an overlap, so it takes column 0 again and two columns are enough.
        QCOMPARE(placed.columns, 2);
        QCOMPARE((QList<int>{placed.blocks[0].col, placed.blocks[1].col, placed.blocks[2].col}), (QList<int>{0, 1, 0}));
        // The second argument of kcalPlaceDay is the first hour of the grid: 9:00 is one hour
        // below 8:00, so 44 px.
        QCOMPARE(placed.blocks[0].top, 44.0);
        // Two columns in 200 px are 100 each. b sits in the second with 2 px kept free on both
        // sides, hence x 102 and width 96. Its top is 1.5 hours times 44, or 66, and its hour of
        // 44 px loses 2 at the bottom.
        QCOMPARE(kcalBlockRect(placed.blocks[1], 2, 200), QRectF(102, 66, 96, 42));
    }

    void minimumLength_data() {
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<double>("h");
        // 22 px is half an hour at 44 px an hour, the length used when there is no end or the end
        // lies before the start.
        QTest::newRow("no end") << QDateTime() << 22.0;
        QTest::newRow("end before start") << kcalFx(3, 5, 8) << 22.0;
        // A real but short duration is raised to 22 minutes, about 16 px. This 22 counts minutes,
        // unlike the 22 px of the rows above.
        QTest::newRow("10 minutes") << kcalFx(3, 5, 9, 10) << 22 / 60.0 * 44;
        QTest::newRow("52 minutes") << kcalFx(3, 5, 9, 52) << 52 / 60.0 * 44;
    }
    void minimumLength() {
        QFETCH(QDateTime, end);
        QFETCH(double, h);
        const KCalDayBlocks placed =
            kcalPlaceDay({kcalTimed("a", kcalFx(3, 5, 9), end.isValid() ? std::optional(end) : std::nullopt)}, 8);
        QCOMPARE(placed.blocks[0].h, h);
        QCOMPARE(placed.columns, 1);
    }
};
QUILTA_TEST(KCalWeekLayoutTest)

class KCalWeekViewTest : public QObject {
    Q_OBJECT
private slots:
    void bodyDays() {
        const QDate wed(2025, 3, 5);
        QCOMPARE(kcalBodyDays(KCalView::Week, wed, false).size(), 7);
        QCOMPARE(kcalBodyDays(KCalView::Week, wed, false).first(), QDate(2025, 3, 2));
        const QList<QDate> five = kcalBodyDays(KCalView::Week, wed, true);
        // With workdays only, the week drops its Sunday and Saturday and starts on Monday the 3rd.
        QCOMPARE(five, (QList<QDate>{QDate(2025, 3, 3), QDate(2025, 3, 4), wed, QDate(2025, 3, 6), QDate(2025, 3, 7)}));
        QCOMPARE(kcalBodyDays(KCalView::Day, wed, true), QList<QDate>{wed});
    }

    // Taps through the body: heads open days in the week view and do nothing in the day view;
    // strip lines hand back the host's item, not the display copy.
    void taps_data() {
        QTest::addColumn<int>("view");
        QTest::newRow("week") << int(KCalView::Week);
        QTest::newRow("day") << int(KCalView::Day);
    }
    void taps() {
        QFETCH(int, view);
        KCalInput in = kcalFixtureInput(static_cast<KCalView>(view), KCalLabels::en());
        in.anchor = QDate(2025, 3, 11);
        QList<KCalItem> tapped;
        QList<QDate> opened, created;
        in.onItemTap = [&](const KCalItem& i) { tapped << i; };
        in.onOpenDay = [&](const QDate& d) { opened << d; };
        VarenoCalendarBody body(in);
        body.resize(1280, 800);
        auto* v = qobject_cast<KCalWeekView*>(body.viewWidget());
        QVERIFY(v);
        // The view is given its size directly, so the click positions below don't depend on how
        // the body divides its space.
        v->resize(1280, 800);
        const QRectF col = v->columnRect(QDate(2025, 3, 11));
        // A y of 30 lies within the day heads, above the strip that begins at kHead.
        QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(int(col.center().x()), 30));
        QCOMPARE(opened, view == int(KCalView::Week) ? QList<QDate>{QDate(2025, 3, 11)} : QList<QDate>{});
        // First strip line of Tuesday: the trip (multi-day, all-day).
        QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(int(col.center().x()), int(KCalWeekView::kHead + 10)));
        // A failed QCOMPARE leaves the test, so the count has to be checked before tapped[0] is
        // read.
        QCOMPARE(tapped.size(), 1);
        QCOMPARE(tapped[0].id, QStringLiteral("trip"));
        // The end must come back as the host gave it, the exclusive midnight of the 12th, and not
        // moved to the last day shown.
        QVERIFY(tapped[0].end.has_value() && *tapped[0].end == kcalFx(3, 12));
        // The fair is a multi-day timed item: strip, not grid; its host item keeps allDay false.
        QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(int(col.center().x()), int(KCalWeekView::kHead + 30)));
        // Strip lines follow each other closely: 10 px below the head hits the first, 30 px the
        // second.
        QCOMPARE(tapped.size(), 2);
        QCOMPARE(tapped[1].id, QStringLiteral("fair"));
        QVERIFY(!tapped[1].allDay);
        QVERIFY(v->blockRect(QStringLiteral("fair")).isEmpty());
        QVERIFY(v->stripHeight() <= 88);
        // Without onCreateAt a right click on the grid does nothing.
        QTest::mouseClick(v, Qt::RightButton, {}, QPoint(int(col.center().x()), 600));
        QCOMPARE(tapped.size(), 2);
    }

    void blocksAndScrollKept() {
        KCalInput in = kcalFixtureInput(KCalView::Week, KCalLabels::jaSet());
        QList<QString> tapped;
        QList<QDate> created;
        in.onItemTap = [&](const KCalItem& i) { tapped << i.id; };
        in.onCreateAt = [&](const QDate& d) { created << d; };
        VarenoCalendarBody body(in);
        auto* v = qobject_cast<KCalWeekView*>(body.viewWidget());
        // 400 px is less than the default grid's 528, which leaves room to scroll for the offset
        // check at the end.
        v->resize(1000, 400);
        const QRectF design = v->blockRect(QStringLiteral("m2"));
        const QRectF standup = v->blockRect(QStringLiteral("m1"));
        QVERIFY(!design.isEmpty());
        QCOMPARE(standup.width(), design.width());  // the day needs two columns: all blocks half wide
        QTest::mouseClick(v, Qt::LeftButton, {}, design.center().toPoint());
        QCOMPARE(tapped, QList<QString>{"m2"});
        // The point is 30 px below the lower edge of m2, on empty grid in the same column, so the
        // callback gets that column's day.
        QTest::mouseClick(v, Qt::RightButton, {}, (design.bottomLeft() + QPointF(2, 30)).toPoint());
        QCOMPARE(created, QList<QDate>{QDate(2025, 3, 5)});
        // The invoice due at 18:00 is a block at 18:00 in its day (the sheet names that time),
        // not a line of the strip; the report due on a day without a time stays in the strip.
        const QRectF due = v->blockRect(QStringLiteral("due1"));
        QVERIFY(!due.isEmpty());
        // 18:00 is 8.5 hours after the 9:30 start of m2, so the block has to lie 8.5 hour heights
        // below it.
        QCOMPARE(due.top(), design.top() + (18 * 60 - (9 * 60 + 30)) / 60.0 * kKCalHourPx);
        QVERIFY(v->blockRect(QStringLiteral("due2")).isEmpty());
        // Scrolled, then rebuilt by the host with new items: the position stays.
        v->setGridOffset(100);
        in.items.removeLast();
        body.setInput(in);
        // The same widget must survive setInput. A body that built a new view would lose the
        // scroll position, and v would no longer be the view on show.
        QCOMPARE(body.viewWidget(), v);
        QCOMPARE(v->gridOffset(), 100.0);
    }
};
QUILTA_TEST(KCalWeekViewTest)

class KCalListYearTest : public QObject {
    Q_OBJECT
private slots:
    // The list has a row only for days with items, and an item over several days appears in each
    // of them that falls in the anchor's month.
    void listRows() {
        const QList<KCalItem> items{
            kcalFixtureItem("span", "span", kcalFx(2, 27), kcalFx(3, 3), true, false,
                            false, Qt::red),
            kcalFixtureItem("mid", "mid", kcalFx(3, 6, 22), kcalFx(3, 7), false, true, false, Qt::red),
            kcalFixtureItem("sat", "sat", kcalFx(3, 8, 9), std::nullopt, false, true, false, Qt::red),
            kcalFixtureItem("due", "due", kcalFx(3, 6), std::nullopt, false, false, true, Qt::red),
            kcalFixtureItem("allday", "allday", kcalFx(3, 6), std::nullopt, true, false, false, Qt::red),
        };
        QList<KCalListRow> rows = kcalListRows(items, QDate(2025, 3, 20), false);
        QStringList seen;
        for (const KCalListRow& r : rows) {
            QStringList ids;
            for (const KCalItem& i : r.items) ids << i.id;
            seen << kcalKey(r.day) + u'=' + ids.join(u',');
        }
        // span covers 27 February to 2 March, since its end at midnight on the 3rd is exclusive,
        // and just its two March days are listed. mid ends at midnight too and stays on the 6th,
        // where the deadline comes after the timed item although its start is earlier.
        QCOMPARE(seen, (QStringList{"2025-03-01=span", "2025-03-02=span", "2025-03-06=allday,mid,due", "2025-03-08=sat"}));
        rows = kcalListRows(items, QDate(2025, 3, 20), true);
        // 1 and 8 March 2025 are Saturdays and the 2nd is a Sunday, so the 6th is the one row
        // left.
        QCOMPARE(rows.size(), 1);
        QVERIFY(kcalListShowsAllDay(items[0]));
        // due isn't marked as all-day, but it isn't timed either, so there is no clock time to
        // show for it.
        QVERIFY(kcalListShowsAllDay(items[3]));
        QVERIFY(!kcalListShowsAllDay(items[1]));
    }

    void listTapsAndEmpty() {
        KCalInput in = kcalFixtureInput(KCalView::List, KCalLabels::tl());
        QList<QString> tapped;
        QList<QDate> opened;
        in.onItemTap = [&](const KCalItem& i) { tapped << i.id; };
        in.onOpenDay = [&](const QDate& d) { opened << d; };
        KCalListView v(in);
        v.resize(900, 600);
        const QRectF row = v.rowRect(QDate(2025, 3, 3));
        // The left part of a row, with the date, opens the day. The click at x 400 below lands on
        // the row's first item instead.
        QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(20, int(row.center().y())));
        QCOMPARE(opened, QList<QDate>{QDate(2025, 3, 3)});
        QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(400, int(row.top() + 14)));
        QCOMPARE(tapped, QList<QString>{"sprint"});
        in.anchor = QDate(2025, 8, 1);
        KCalListView empty(in);
        QVERIFY(empty.rows().isEmpty());
    }

    void yearLayout_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<double>("monthWidth");
        // In the compact form the months leave 32 px of the width free with one per row (100 - 68)
        // and 42 px with two (500 - 2 * 229).
        QTest::newRow("1200") << 1200.0 << false << 4 << 272.5;
        QTest::newRow("500") << 500.0 << true << 2 << 229.0;
        QTest::newRow("100") << 100.0 << true << 1 << 68.0;
    }
    void yearLayout() {
        QFETCH(double, width);
        QFETCH(bool, compact);
        QFETCH(int, perRow);
        QFETCH(double, monthWidth);
        const KCalYearLayout L = kcalYearLayout(width);
        QCOMPARE(L.compact, compact);
        QCOMPARE(L.perRow, perRow);
        QCOMPARE(L.monthWidth, monthWidth);
    }

    void buckets_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("fill");
        // A day without items gets no fill at all, which the test writes as "none" because the
        // function's result is then empty. The fill changes with the count, and 3 and 4 lie on
        // different sides of a step.
        QTest::newRow("0") << 0 << "none";
        QTest::newRow("1") << 1 << "#e8f0fe";
        QTest::newRow("3") << 3 << "#c6dafc";
        QTest::newRow("4") << 4 << "#8ab4f8";
    }
    void buckets() {
        QFETCH(int, count);
        QFETCH(QString, fill);
        const auto c = kcalBucketFill(count);
        QCOMPARE(c ? c->name() : QStringLiteral("none"), fill);
    }

    void yearMonthsAndTaps() {
        // Unlike the big month grid, a month here has just the weeks it needs: 28 days from a
        // Sunday fill 4 rows, while March 2025 starts on a Saturday and needs 6 + 31 = 37 cells,
        // so 6 rows.
        QCOMPARE(kcalYearMonthRows(2026, 2), 4);  // February 2026 starts on a Sunday
        QCOMPARE(kcalYearMonthRows(2025, 3), 6);
        const KCalDayMark work{QString(), false, QColor()};
        // The tip joins the day's mark and its item count with a line break; with neither, it is
        // empty.
        QCOMPARE(kcalYearDayTip(&work, 2, KCalLabels::en()), QStringLiteral("Workday\n2 items"));
        QCOMPARE(kcalYearDayTip(nullptr, 0, KCalLabels::en()), QString());
        KCalInput in = kcalFixtureInput(KCalView::Year, KCalLabels::pt());
        in.workdaysOnly = true;
        // The keys have the form that kcalKey makes, year-month-day with zeros.
        in.yearCounts = {{"2025-03-08", 2}, {"2025-03-10", 5}, {"2025-04-01", 1}};
        QList<QDate> days, months;
        in.onOpenDay = [&](const QDate& d) { days << d; };
        in.onOpenMonth = [&](const QDate& d) { months << d; };
        KCalYearView v(in);
        v.resize(1200, 800);
        QCOMPARE(v.monthTotal(3), 7);  // the Saturday counts even with workdays only
        // Workdays only hides the Saturday, so it has no cell to click, yet its 2 items stay in
        // the month's total of 2 + 5.
        QVERIFY(v.dayRect(QDate(2025, 3, 8)).isEmpty());
        QTest::mouseClick(&v, Qt::LeftButton, {}, v.dayRect(QDate(2025, 3, 10)).center().toPoint());
        // A point near the top left corner of a month hits its heading, which opens the month with
        // its first day and leaves the list of opened days alone.
        QTest::mouseClick(&v, Qt::LeftButton, {}, (v.monthRect(4).topLeft() + QPointF(20, 10)).toPoint());
        QCOMPARE(days, QList<QDate>{QDate(2025, 3, 10)});
        QCOMPARE(months, QList<QDate>{QDate(2025, 4, 1)});
    }
};
QUILTA_TEST(KCalListYearTest)

#include "test_kcal_views.moc"
