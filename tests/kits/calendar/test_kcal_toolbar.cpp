// The calendar toolbar: title by view, rows by width, segments, toggle and trailing controls.
#include "kcal_fixture.h"
#include "kits/calendar/kcal_toolbar.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>

using namespace quilta;
using namespace quilta::test;

// Checks the calendar toolbar, from its title text and computed layout to the clicks on a real
// widget. Each test fills a KCalToolbarInput with an anchor day, a label set and, where needed,
// callbacks or extra controls, then builds the bar from it or passes it to the layout function.
// The bar is resized before its layout is read, because the positions to click depend on the
// width. State stays with the host: the toolbar reports a tap through a callback.
class KCalToolbarTest : public QObject {
    Q_OBJECT
private slots:
    void titles_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("title");
        QTest::newRow("day") << 0 << "March 5, 2025";
        // The toolbar finds the week's Sunday itself: an anchor of Wednesday 5 March gives a title
        // that starts on the 2nd.
        QTest::newRow("week from its sunday") << 1 << "03.02 - 03.08";
        QTest::newRow("month") << 2 << "March 2025";
        QTest::newRow("list has the month form") << 3 << "March 2025";
        QTest::newRow("year") << 4 << "2025";
    }
    void titles() {
        QFETCH(int, view);
        QFETCH(QString, title);
        QCOMPARE(kcalToolbarTitle(static_cast<KCalView>(view), QDate(2025, 3, 5), KCalLabels::en()), title);
    }

    void rows_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneRow");
        QTest::addColumn<double>("titlePx");
        QTest::newRow("759") << 759 << false << 16.0;
        // 760 is the first width that fits on one row; one pixel less gives two.
        QTest::newRow("760") << 760 << true << 16.0;
        QTest::newRow("600") << 600 << false << 15.0;
        QTest::newRow("1600") << 1600 << true << 18.0;
    }
    void rows() {
        QFETCH(int, width);
        QFETCH(bool, oneRow);
        QFETCH(double, titlePx);
        KCalToolbarInput in;
        in.anchor = QDate(2025, 3, 5);
        in.labels = &KCalLabels::pt();
        KCalToolbar bar(in);
        bar.resize(width, 44);
        QCOMPARE(bar.layoutNow().oneRow, oneRow);
        // The bar was resized to a height of 44, so 88 in the two-row case shows that it sets its
        // own height when the width changes.
        QCOMPARE(bar.height(), oneRow ? 44 : 88);
        QCOMPARE(bar.layoutNow().titlePx, titlePx);
    }

    // Every control hands its tap back; the current view's segment still calls onView.
    void taps() {
        QList<QString> calls;
        KCalToolbarInput in;
        in.view = KCalView::Month;
        in.anchor = QDate(2025, 3, 5);
        in.labels = &KCalLabels::en();
        in.workdaysOnly = true;
        in.onView = [&](KCalView v) { calls << kcalViewName(v); };
        in.onToday = [&] { calls << "today"; };
        in.onPrev = [&] { calls << "prev"; };
        in.onNext = [&] { calls << "next"; };
        // The callback receives the wanted new state. workdaysOnly starts as true, so a tap
        // reports "off", and the second bar, built from the same input, reports "off" again.
        in.onWorkdaysOnly = [&](bool on) { calls << (on ? "on" : "off"); };
        for (int width : {1280, 600}) {
            KCalToolbar bar(in);
            bar.resize(width, 88);
            const KCalToolbarLayout& L = bar.layoutNow();
            // Segments follow the order of KCalView, so index 2 is the month, already the current
            // view here, and index 4 is the year.
            for (const QRectF& r : {L.today, L.prev, L.next, L.segments[2], L.segments[4], L.toggle})
                QTest::mouseClick(&bar, Qt::LeftButton, {}, r.center().toPoint());
        }
        const QStringList once{"today", "prev", "next", "month", "year", "off"};
        // One full set of calls for the one-row width and one for the two-row width, in click
        // order.
        QCOMPARE(calls, once + once);
    }

    void trailingGap() {
        KCalToolbarInput in;
        in.anchor = QDate(2025, 3, 5);
        const double without = kcalToolbarLayout(1280, in).toolsWidth;
        // Without trailing controls, the tools reach from the left edge of the first segment to
        // the right edge of the toggle.
        QCOMPARE(without, kcalToolbarLayout(1280, in).toggle.right() - kcalToolbarLayout(1280, in).segments[0].left());
        auto* button = new QPushButton(QStringLiteral("+"));
        in.trailing = {button};
        KCalToolbar bar(in);
        bar.resize(1280, 44);
        const KCalToolbarLayout& L = bar.layoutNow();
        QCOMPARE(L.trailing.first().left() - L.toggle.right(), 8.0);
        // The bar becomes the button's parent and so deletes it along with itself; the test must
        // not delete it.
        QCOMPARE(button->parentWidget(), &bar);
        QCOMPARE(QRectF(button->geometry()).center().x(), L.trailing.first().center().x());
        // A trailing control adds its size hint's width plus the gap of 8 in front of it.
        QCOMPARE(L.toolsWidth, without + 8 + button->sizeHint().width());
    }
};
QUILTA_TEST(KCalToolbarTest)

#include "test_kcal_toolbar.moc"
