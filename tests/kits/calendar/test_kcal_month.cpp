// Day colours, item lines, the cell scroll, the month grid's lanes and bars, and its taps.
#include "kcal_fixture.h"
#include "kits/calendar/kcal_look.h"
#include "kits/calendar/kcal_month_layout.h"
#include "kits/calendar/kcal_month_view.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {
// Takes the last day as included and moves the end to the next midnight: 7 to 11 March is stored
// as ending on 12 March at 00:00. A null QTime beside a valid date counts as midnight.
KCalItem kcalSpan(const QString& id, const QDate& first, const QDate& last) {
    return kcalFixtureItem(id, id, QDateTime(first, QTime()), QDateTime(last.addDays(1), QTime()), true, false, false,
                           Qt::blue);
}
// Writes alpha first, as in "#FFD93025", and "none" for a missing colour, so one text column can
// hold both cases.
QString kcalHex(const std::optional<QColor>& c) { return c ? c->name(QColor::HexArgb).toUpper() : QStringLiteral("none"); }
}  // namespace

// Covers the look rules that work on plain values, without creating a widget.
class KCalLookTest : public QObject {
    Q_OBJECT
private slots:
    void dayColours_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("mark");  // 0 none, 1 holiday, 2 working day
        QTest::addColumn<QList<int>>("open");
        QTest::addColumn<QString>("bg");
        QTest::addColumn<QString>("fg");
        const QDate sat(2025, 3, 8), sun(2025, 3, 9), wed(2025, 3, 5);
        // Weekdays are numbered as in QDate, from 1 for Monday to 7 for Sunday, so 6 in a row
        // below opens Saturday and a missing 3 closes Wednesday.
        const QList<int> week{1, 2, 3, 4, 5};
        // A mark wins over the weekday: a holiday gives this Saturday the colours of a Sunday,
        // while a working-day mark takes its tint away although 6 is not among the open days.
        QTest::newRow("holiday on a saturday") << sat << 1 << week << "#FFFDF5F5" << "#FFD93025";
        QTest::newRow("working saturday") << sat << 2 << week << "none" << "#FF3C4043";
        QTest::newRow("open saturday") << sat << 0 << QList<int>{1, 2, 3, 4, 5, 6} << "none" << "#FF3C4043";
        QTest::newRow("plain saturday") << sat << 0 << week << "#FFF4F7FE" << "#FF1A73E8";
        QTest::newRow("plain sunday") << sun << 0 << week << "#FFFDF5F5" << "#FFD93025";
        QTest::newRow("open wednesday") << wed << 0 << week << "none" << "#FF3C4043";
        // A closed day in the middle of the week looks like an open one; in these rows only
        // Saturday and Sunday are tinted for being closed.
        QTest::newRow("closed wednesday") << wed << 0 << QList<int>{1, 2, 4, 5} << "none" << "#FF3C4043";
    }
    void dayColours() {
        QFETCH(QDate, day);
        QFETCH(int, mark);
        QFETCH(QList<int>, open);
        QFETCH(QString, bg);
        QFETCH(QString, fg);
        // The mark is pure red on purpose of contrast: the holiday row still expects #FFD93025, so
        // the text colour does not come from the mark.
        const KCalDayMark m{QStringLiteral("x"), mark == 1, Qt::red};
        const KCalWeekdays set(open.begin(), open.end());
        // A null pointer stands for a day without a mark.
        QCOMPARE(kcalHex(kcalDayBg(day, mark ? &m : nullptr, set)), bg);
        QCOMPARE(kcalHex(kcalDayColor(day, mark ? &m : nullptr, set)), fg);
    }

    // The rows fix the order of the rules. Compact beats all day, all day beats deadline, and a
    // deadline or a missing time gives the icon, so the timed form is left for a timed item that
    // is none of these.
    void lineForms_data() {
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<bool>("deadline");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("form");
        QTest::newRow("compact wins") << true << true << false << true << int(KCalItemLine::Form::Chip);
        QTest::newRow("all day") << true << false << true << false << int(KCalItemLine::Form::Bar);
        QTest::newRow("timed deadline") << false << true << true << false << int(KCalItemLine::Form::Icon);
        QTest::newRow("untimed") << false << false << false << false << int(KCalItemLine::Form::Icon);
        QTest::newRow("timed") << false << true << false << false << int(KCalItemLine::Form::Timed);
    }
    void lineForms() {
        QFETCH(bool, allDay);
        QFETCH(bool, timed);
        QFETCH(bool, deadline);
        QFETCH(bool, compact);
        QFETCH(int, form);
        const KCalItem i = kcalFixtureItem("a", "A", kcalFx(3, 5, 9), std::nullopt, allDay, timed, deadline, Qt::red);
        QCOMPARE(int(KCalItemLine{i, KCalLabels::en(), false, compact}.form()), form);
    }

    // Titles are shown as text, never read as markup.
    void tooltips() {
        // Uses the trip because its subtitle contains angle brackets: the plain text keeps them
        // and the markup must escape them.
        KCalItem i = kcalFixtureItems().first();
        QCOMPARE(kcalTooltipText(i), QStringLiteral("Site visit Osaka\nPlant 2 <inspection>"));
        QVERIFY(kcalTooltipMarkup(kcalTooltipText(i)).contains(QStringLiteral("&lt;inspection&gt;")));
        // Without a subtitle the line break has to go too.
        i.subtitle.clear();
        QCOMPARE(kcalTooltipText(i), QStringLiteral("Site visit Osaka"));
    }

    // setExtent takes the visible height and then the content height, and returns whether the fade
    // changed, not whether the content overflows. So 40 in 60 gives false, 100 in 60 gives true,
    // and 120 in 60 gives false again because the fade was already on.
    void cellScrollFade() {
        KCalCellScroll s;
        QVERIFY(!s.setExtent(60, 40));
        QVERIFY(!s.fade());
        QVERIFY(s.setExtent(60, 100));  // overflows: the flag flips once
        QVERIFY(s.fade());
        QVERIFY(!s.setExtent(60, 120));
        QVERIFY(s.scrollBy(30));
        QVERIFY(s.fade());
        // Far more than is left, so the offset must stop at its maximum, where nothing lies below
        // and the fade goes out.
        QVERIFY(s.scrollBy(1000));  // to the end
        QCOMPARE(s.offset(), s.maxOffset());
        QVERIFY(!s.fade());
        QVERIFY(s.scrollBy(-10));  // back up: more lies below again
        QVERIFY(s.fade());
        QVERIFY(!s.scrollBy(-1000) || s.offset() == 0);
    }
};
QUILTA_TEST(KCalLookTest)

class KCalMonthLayoutTest : public QObject {
    Q_OBJECT
private slots:
    // Friday 7 to Tuesday 11 March 2025 in the grid from 23 February.
    void fridayToTuesday() {
        // The span crosses a week boundary, so each week is packed by itself and yields its own
        // piece of the bar.
        const QList<KCalItem> multi = kcalMultiDayItems({kcalSpan("x", QDate(2025, 3, 7), QDate(2025, 3, 11))});
        const QList<int> cols = kcalMonthColumns(false);
        const KCalWeekBars w1 = kcalPackWeek(multi, QDate(2025, 3, 2), cols);
        const KCalWeekBars w2 = kcalPackWeek(multi, QDate(2025, 3, 9), cols);
        QCOMPARE(w1.bars.size(), 1);
        // Columns count from Sunday as 0, so Friday and Saturday are 5 and 6 here, and Sunday to
        // Tuesday are 0 to 2 in the next week. Of the two flags, the first is true in the week
        // where the item starts and the second in the week where it ends.
        QCOMPARE(w1.bars[0], (KCalBar{5, true, 6, false, 0, 0}));
        QCOMPARE(w2.bars[0], (KCalBar{0, false, 2, true, 0, 0}));
        // Geometry: arrow side flush with the cell edge, rounded side inset 3 px.
        QCOMPARE(kcalBarRect(w1.bars[0], 700, 7), QRectF(503, 26, 197, 19));
        // Seven columns in 700 px are 100 px each. This piece covers 0 to 300 less 3 px at its
        // rounded right end, so 297; the one above runs from 500 + 3 to 700, so 197.
        QCOMPARE(kcalBarRect(w2.bars[0], 700, 7), QRectF(0, 26, 297, 19));
        // The two flags ask for an arrow on the left and on the right. The points tested lie at
        // 9.5, half of the 19 px height, where an arrow reaches the edge, and near a corner, which
        // is cut away in either shape.
        const QPainterPath right = kcalArrowClip({197, 19}, false, true);
        QVERIFY(right.contains(QPointF(196, 9.5)));   // arrow point on the right
        QVERIFY(!right.contains(QPointF(0.5, 0.5)));  // rounded left corner
        const QPainterPath left = kcalArrowClip({297, 19}, true, false);
        QVERIFY(left.contains(QPointF(1, 9.5)));
        QVERIFY(!left.contains(QPointF(1, 1)));
    }

    void workdaysOnly_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("bars");
        QTest::addColumn<int>("a");
        QTest::addColumn<bool>("before");
        // No column is left for this item: Saturday 8 March belongs to the week before, and Sunday
        // 9 March is not shown. The -1 is a filler that the test does not read when there are no
        // bars.
        QTest::newRow("weekend only") << QDate(2025, 3, 8) << QDate(2025, 3, 9) << 0 << -1 << false;
        // Only Monday 10 March remains, in column 0, and the bar must still say that the item
        // began earlier.
        QTest::newRow("saturday to monday") << QDate(2025, 3, 8) << QDate(2025, 3, 10) << 1 << 0 << true;
        QTest::newRow("thursday to tuesday") << QDate(2025, 3, 6) << QDate(2025, 3, 11) << 1 << 0 << true;
    }
    // The week is still named by its Sunday, 9 March, although that day has no column; Monday is
    // then column 0.
    void workdaysOnly() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(int, bars);
        QFETCH(int, a);
        QFETCH(bool, before);
        const KCalWeekBars w =
            kcalPackWeek(kcalMultiDayItems({kcalSpan("x", first, last)}), QDate(2025, 3, 9), kcalMonthColumns(true));
        QCOMPARE(w.bars.size(), bars);
        if (bars) {
            QCOMPARE(w.bars[0].a, a);
            QCOMPARE(w.bars[0].before, before);
        }
    }

    void lanes_data() {
        QTest::addColumn<QDate>("laterStart");
        QTest::addColumn<int>("lane");
        // The first item fills 9 to 11 March. Its lane is free again on the 12th, but an item
        // starting on the 11th shares a day with it and moves to lane 1.
        QTest::newRow("starts the day after") << QDate(2025, 3, 12) << 0;
        QTest::newRow("starts the same day") << QDate(2025, 3, 11) << 1;
    }
    void lanes() {
        QFETCH(QDate, laterStart);
        QFETCH(int, lane);
        const QList<KCalItem> multi = kcalMultiDayItems(
            {kcalSpan("first", QDate(2025, 3, 9), QDate(2025, 3, 11)), kcalSpan("later", laterStart, QDate(2025, 3, 14))});
        const KCalWeekBars w = kcalPackWeek(multi, QDate(2025, 3, 9), kcalMonthColumns(false));
        QCOMPARE(w.bars.size(), 2);
        QCOMPARE(w.bars[1].lane, lane);
    }

    // All three items meet on 12 March, so none can reuse a lane.
    void threeLanesAndCompact() {
        const QList<KCalItem> multi = kcalMultiDayItems({kcalSpan("a", QDate(2025, 3, 10), QDate(2025, 3, 12)),
                                                         kcalSpan("b", QDate(2025, 3, 11), QDate(2025, 3, 13)),
                                                         kcalSpan("c", QDate(2025, 3, 12), QDate(2025, 3, 14))});
        const KCalWeekBars w = kcalPackWeek(multi, QDate(2025, 3, 9), kcalMonthColumns(false));
        QCOMPARE(w.lanes, 3);
        QCOMPARE((QList<int>{w.bars[0].lane, w.bars[1].lane, w.bars[2].lane}), (QList<int>{0, 1, 2}));
        // A lane takes 21 px. The compact grid reserves room for two of the three lanes, 2 × 21 =
        // 42, while the wide one reserves all of them, 3 × 21 = 63.
        QCOMPARE(kcalReservedLanes(w.lanes, true) * 21, 42);
        QCOMPARE(kcalReservedLanes(w.lanes, false) * 21, 63);
    }

    // The row column is the least height a week may have, not always the final one. The middle
    // case sits exactly on the limit: (604 − 28) / 6 = 96, which must not scroll yet.
    void geometry_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("row");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("wide and short") << 1000.0 << 400.0 << false << 104.0 << true;
        QTest::newRow("wide and tall") << 1280.0 << 900.0 << false << 145.0 << false;
        QTest::newRow("middle") << 800.0 << 604.0 << false << 96.0 << false;
        QTest::newRow("compact") << 600.0 << 800.0 << true << 86.0 << false;
        QTest::newRow("unbounded") << 600.0 << -1.0 << true << 86.0 << false;
    }
    void geometry() {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, compact);
        QFETCH(double, row);
        QFETCH(bool, scrolls);
        const KCalMonthGeometry g = kcalMonthGeometry(width, height);
        QCOMPARE(g.compact, compact);
        // Six rows share what is left after 28 px. At 400 px that would be 62 each, below the
        // minimum of 104, so the rows keep 104 and the grid scrolls. At 800 px compact it is about
        // 128.7, above 86, so the rows grow. A negative height means no limit and gives the
        // minimum.
        QCOMPARE(g.rowHeight, height < 0 ? row : std::max(row, (height - 28) / 6));
        QCOMPARE(g.scrolls, scrolls);
    }

    // An item ending at midnight is a line in its start day, not a bar.
    void midnightEndIsNoBar() {
        // The end is exclusive, so 21:00 to 00:00 touches 6 March only.
        const KCalItem i = kcalFixtureItem("n", "n", kcalFx(3, 6, 21), kcalFx(3, 7), false, true, false, Qt::red);
        QVERIFY(kcalMultiDayItems({i}).isEmpty());
    }
};
QUILTA_TEST(KCalMonthLayoutTest)

class KCalMonthViewTest : public QObject {
    Q_OBJECT
private slots:
    void taps_data() {
        QTest::addColumn<bool>("canCreate");
        QTest::newRow("with create") << true;
        QTest::newRow("without create") << false;
    }
    void taps() {
        QFETCH(bool, canCreate);
        KCalInput in = kcalFixtureInput(KCalView::Month, KCalLabels::en());
        QList<QString> tapped;
        QList<QDate> opened, created;
        in.onItemTap = [&](const KCalItem& i) { tapped << i.payload.toString(); };
        in.onOpenDay = [&](const QDate& d) { opened << d; };
        // Left unset in the second row, which is how a host says that it offers no creation.
        if (canCreate) in.onCreateAt = [&](const QDate& d) { created << d; };
        KCalMonthView v(in);
        v.resize(1280, 800);
        // Without scrolling, the cell rectangles can be used directly as click positions.
        QVERIFY(!v.geometryNow().scrolls);
        // The day label of 14 March.
        const QRectF c14 = v.cellRect(QDate(2025, 3, 14));
        QTest::mouseClick(&v, Qt::LeftButton, {}, (c14.topLeft() + QPointF(12, 12)).toPoint());
        QCOMPARE(opened, QList<QDate>{QDate(2025, 3, 14)});
        // The bar of the trip on Monday 10 March (lane 0 of that week, over the reserved space).
        const QRectF c10 = v.cellRect(QDate(2025, 3, 10));
        // Lane 0 starts 26 px below the top of the cell and a bar is 19 px high, so 26 + 9 hits
        // its middle. The trade fair also covers this day, but the trip began earlier and holds
        // lane 0.
        QTest::mouseClick(&v, Qt::LeftButton, {}, (c10.topLeft() + QPointF(c10.width() / 2, 26 + 9)).toPoint());
        QCOMPARE(tapped, QList<QString>{"trip"});
        // The first line of 5 March, below the week's lanes.
        const QRectF c5 = v.cellRect(QDate(2025, 3, 5));
        // Week 1 is the second row, 2 to 8 March. Lines begin under its reserved lanes: with one
        // lane that is 26 + 21 = 47 px down, and 8 px more lands in the first line.
        const double linesTop = 26 + 21 * v.reservedLanes(1);
        QTest::mouseClick(&v, Qt::LeftButton, {}, (c5.topLeft() + QPointF(40, linesTop + 8)).toPoint());
        QCOMPARE(tapped.last(), QStringLiteral("m1"));
        // A right click on the cell: creation only when the host offers it.
        QTest::mouseClick(&v, Qt::RightButton, {}, (c14.bottomRight() - QPointF(10, 6)).toPoint());
        QCOMPARE(created, canCreate ? QList<QDate>{QDate(2025, 3, 14)} : QList<QDate>{});
        // Still the one opening from the label: a right click must not open the day, even when
        // creation is not offered.
        QCOMPARE(opened.size(), 1);
    }

    // Scrolling a crowded cell moves its lines and flips the fade without regrouping the month.
    void cellScrollsWithoutRebuild() {
        KCalInput in = kcalFixtureInput(KCalView::Month, KCalLabels::jaSet());
        KCalMonthView v(in);
        v.resize(600, 560);
        const QDate crowded(2025, 3, 5);
        // A reference into the view, so the checks after the wheel events read the scrolled state.
        const KCalCellScroll& s = v.cellScroll(crowded);
        QVERIFY(s.maxOffset() > 0);
        QVERIFY(s.fade());
        const QRectF c = v.cellRect(crowded);
        // Near the bottom of the cell, over its lines and away from the day label.
        const QPoint at = (c.bottomLeft() + QPointF(20, -8)).toPoint();
        for (int i = 0; i < 10; ++i) {
            // Each event is one wheel notch downwards, given as an angle of -120 with no pixel
            // distance. Ten of them go past the end of the cell, so the offset has to stop at its
            // maximum.
            QWheelEvent wheel(at, v.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(&v, &wheel);
        }
        QCOMPARE(s.offset(), s.maxOffset());
        QVERIFY(!s.fade());
        // The single build is the first one; a rebuild for each wheel step would raise the count.
        QCOMPARE(v.rebuilds(), 1);
    }

    void workdaysOnlyGrid() {
        KCalInput in = kcalFixtureInput(KCalView::Month, KCalLabels::pt());
        in.workdaysOnly = true;
        KCalMonthView v(in);
        v.resize(1000, 700);
        // A day without a column has an empty rectangle, not one from a neighbouring day.
        QVERIFY(v.cellRect(QDate(2025, 3, 8)).isEmpty());     // Saturday not shown
        QCOMPARE(v.cellRect(QDate(2025, 2, 24)).left(), 0.0);  // first column is Monday
        // Weekend on call (22–24 March) remains as a one-column bar on Monday with a left arrow.
        bool found = false;
        // Row 4 begins on 23 March, 28 days after 23 February. Saturday and Sunday drop out, so
        // first and last column are both 0.
        for (const KCalBar& b : v.weekBars(4).bars)
            if (b.a == 0 && b.b == 0 && b.before) found = true;
        QVERIFY(found);
    }
};
QUILTA_TEST(KCalMonthViewTest)

#include "test_kcal_month.moc"
