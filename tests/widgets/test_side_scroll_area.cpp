// A strip of chips wider than its place: the rest is reached with the wheel and with the arrows
// at the edges that hide something, and a narrow strip that fits shows no arrow and leaves the
// wheel to the page.
#include "support/test_registry.h"
#include "widgets/side_scroll_area.h"

#include <QtTest/QtTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

using namespace quilta;

namespace {

SideScrollArea* stripOf(int chips, QWidget* parent) {
    auto* area = new SideScrollArea(parent);
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < chips; ++i) {
        auto* chip = new QPushButton(QStringLiteral("Chip %1").arg(i));
        chip->setFixedWidth(100);
        row->addWidget(chip);
    }
    area->setWidget(strip);
    area->setFixedHeight(34);
    return area;
}

}  // namespace

class SideScrollAreaTest : public QObject {
    Q_OBJECT
private slots:
    void theRestIsReachable() {
        QWidget window;
        window.resize(300, 60);
        SideScrollArea* area = stripOf(8, &window);
        area->setGeometry(0, 0, 300, 34);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!area->hidesLeft());
        QVERIFY(area->hidesRight());
        QVERIFY(!area->leftArrow()->isVisible());
        QVERIFY(area->rightArrow()->isVisible());
        // The wheel turned as for a page scrolls the strip sideways.
        QWheelEvent wheel(QPointF(150, 17), area->mapToGlobal(QPointF(150, 17)), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &wheel);
        QVERIFY(area->horizontalScrollBar()->value() > 0);
        QVERIFY(area->leftArrow()->isVisible());
        // The right arrow goes on to the end.
        while (area->hidesRight()) QTest::mouseClick(area->rightArrow(), Qt::LeftButton);
        QCOMPARE(area->horizontalScrollBar()->value(), area->horizontalScrollBar()->maximum());
        QVERIFY(!area->rightArrow()->isVisible());
        QTest::mouseClick(area->leftArrow(), Qt::LeftButton);
        QVERIFY(area->hidesRight());
    }

    void aStripThatFitsShowsNoArrow() {
        QWidget window;
        window.resize(600, 60);
        SideScrollArea* area = stripOf(2, &window);
        area->setGeometry(0, 0, 600, 34);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!area->hidesLeft() && !area->hidesRight());
        QVERIFY(!area->leftArrow()->isVisible() && !area->rightArrow()->isVisible());
        QWheelEvent wheel(QPointF(10, 10), area->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &wheel);
        QCOMPARE(area->horizontalScrollBar()->value(), 0);
    }
};
QUILTA_TEST(SideScrollAreaTest)

#include "test_side_scroll_area.moc"
