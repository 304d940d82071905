// The keyboard's way through the app: the focus ring follows the control that Tab reaches (not
// text fields, not controls drawing their own ring) and goes with a mouse press; it reads on light
// and dark pages; Return acts on a focused button as Space does; a part built again later keeps
// its place at the start of the Tab order.
#include "support/test_registry.h"
#include "widgets/controls.h"
#include "widgets/focus_ring.h"
#include "support/wait_until.h"

#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace quilta;

namespace {

// A painted button that knows nothing of focus, as most of the app's rows are.
class PlainButton : public QAbstractButton {
public:
    explicit PlainButton(const QString& name, QWidget* parent = nullptr) : QAbstractButton(parent) {
        setObjectName(name);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(120, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    }
};

// A row that answers Space its own way (as the settings rows do) instead of `clicked`.
class OwnSpaceRow : public PlainButton {
public:
    using PlainButton::PlainButton;
    int activated = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Space) {
            ++activated;
            return;
        }
        PlainButton::keyPressEvent(e);
    }
};

struct Window {
    QWidget root;
    PlainButton* first;
    QLineEdit* field;
    IconBtn* icon;
    OwnSpaceRow* row;
    explicit Window(const QColor& background = Qt::white) {
        root.resize(480, 200);
        root.setAutoFillBackground(true);
        QPalette pal = root.palette();
        pal.setColor(QPalette::Window, background);
        root.setPalette(pal);
        auto* column = new QVBoxLayout(&root);
        column->setContentsMargins(20, 20, 20, 20);
        first = new PlainButton(QStringLiteral("first"), &root);
        field = new QLineEdit(&root);
        icon = new IconBtn(QStringLiteral("close"), &root);
        row = new OwnSpaceRow(QStringLiteral("row"), &root);
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(field), static_cast<QWidget*>(icon),
                           static_cast<QWidget*>(row)})
            column->addWidget(w);
        root.show();
        root.activateWindow();
        (void)QTest::qWaitForWindowActive(&root);
    }
    void tab() { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &root, Qt::Key_Tab); }
    static bool settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return true;
    }
};

QList<QWidget*> tabOrder(QWidget* scope) {
    QList<QWidget*> out;
    QWidget* window = scope->window();
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && scope->isAncestorOf(w)) out << w;
    return out;
}

}  // namespace

class FocusRingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FocusRing::install(); }

    void ringFollowsTheKeyboardFocus() {
        Window w;
        FocusRing& ring = *FocusRing::instance();
        ring.setKeyboardMode(false);
        w.first->setFocus(Qt::OtherFocusReason);
        Window::settle();
        QVERIFY2(!ring.ringed(), "a focus that did not come from the keyboard shows no ring");
        // Tab: the field (its caret and border show it), then the round button (its own ring)
        w.tab();
        QCOMPARE(QApplication::focusWidget(), w.field);
        Window::settle();
        QVERIFY(ring.keyboardMode());
        QVERIFY(!ring.ringed());
        w.tab();
        QCOMPARE(QApplication::focusWidget(), w.icon);
        Window::settle();
        QVERIFY(!ring.ringed());
        w.tab();
        QCOMPARE(QApplication::focusWidget(), w.row);
        QVERIFY(test::waitUntil([&] { return ring.ringed() == w.row; }, 2000));
        const QRect around(w.row->mapTo(&w.root, QPoint(-3, -3)), w.row->size() + QSize(6, 6));
        QCOMPARE(ring.ringWidget()->geometry(), around);
        QCOMPARE(ring.ringWidget()->parentWidget(), &w.root);
        // the ring goes with the control when it moves
        w.row->move(w.row->pos() + QPoint(30, 0));
        QVERIFY(test::waitUntil([&] { return ring.ringWidget()->geometry() == around.translated(30, 0); }, 2000));
        // a mouse press ends the keyboard's mode: no ring
        QTest::mouseClick(w.first, Qt::LeftButton);
        QVERIFY(test::waitUntil([&] { return !ring.ringed(); }, 2000));
        QVERIFY(!ring.ringWidget()->isVisible());
    }

    void returnActsAsSpace() {
        Window w;
        QSignalSpy clicked(w.first, &QAbstractButton::clicked);
        w.first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.first, Qt::Key_Return);
        QCOMPARE(clicked.size(), 1);
        QTest::keyClick(w.first, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicked.size(), 2);
        // with a modifier it is another key
        QTest::keyClick(w.first, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(clicked.size(), 2);
        // a row that answers Space itself gets Space
        w.row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.row, Qt::Key_Return);
        QCOMPARE(w.row->activated, 1);
        // a disabled button does nothing
        w.first->setEnabled(false);
        QTest::keyClick(w.first, Qt::Key_Return);
        QCOMPARE(clicked.size(), 2);
    }

    void ringReadsOnLightAndDark_data() {
        QTest::addColumn<QColor>("background");
        QTest::newRow("light") << QColor(Qt::white);
        QTest::newRow("dark") << QColor(0x0F, 0x17, 0x2A);
    }
    void ringReadsOnLightAndDark() {
        QFETCH(QColor, background);
        Window w(background);
        w.row->setFocus(Qt::OtherFocusReason);
        FocusRing::instance()->setKeyboardMode(true);
        QVERIFY(test::waitUntil([&] { return FocusRing::instance()->ringed() == w.row; }, 2000));
        const QImage shot = w.root.grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        // the accent line runs 2 px out from the row's left edge, in the middle of its height
        const QPoint at = w.row->mapTo(&w.root, QPoint(-2, w.row->height() / 2));
        const QColor line = shot.pixelColor(QPoint(int(at.x() * ratio), int(at.y() * ratio)));
        const int distance = std::abs(line.red() - background.red()) + std::abs(line.green() - background.green()) +
                             std::abs(line.blue() - background.blue());
        QVERIFY2(distance > 200, qPrintable(QStringLiteral("ring %1 on %2").arg(line.name(), background.name())));
        const QString dir = qEnvironmentVariable("QUILTA_RENDER_DIR", QStringLiteral("/tmp/quilta-render"));
        QDir().mkpath(dir);
        shot.save(dir + QStringLiteral("/focus-ring-%1.png").arg(QLatin1String(QTest::currentDataTag())));
        FocusRing::instance()->setKeyboardMode(false);
    }

    // A part whose controls are made again after the rest (the rail after a new menu) comes back
    // to where it stands in the tree, also when the window keeps the order by itself at each Tab.
    void tabOrderFollowsTheTree() {
        QWidget scope;
        auto* row = new QHBoxLayout(&scope);
        auto* pane = new QWidget(&scope);
        auto* paneColumn = new QVBoxLayout(pane);
        auto* block = new QWidget(&scope);
        auto* blockColumn = new QVBoxLayout(block);
        auto* tail = new PlainButton(QStringLiteral("t1"), &scope);
        row->addWidget(pane);
        row->addWidget(block);
        row->addWidget(tail);
        auto* p1 = new PlainButton(QStringLiteral("p1"), pane);
        auto* p2 = new PlainButton(QStringLiteral("p2"), pane);
        paneColumn->addWidget(p1);
        paneColumn->addWidget(p2);
        // made later: at the end of the window's order
        auto* b1 = new PlainButton(QStringLiteral("b1"), block);
        auto* b2 = new PlainButton(QStringLiteral("b2"), block);
        blockColumn->addWidget(b1);
        blockColumn->addWidget(b2);
        QCOMPARE(tabOrder(&scope), (QList<QWidget*>{tail, p1, p2, b1, b2}));
        orderTabStopsByTree(&scope);
        QCOMPARE(tabOrder(&scope), (QList<QWidget*>{p1, p2, b1, b2, tail}));
        orderTabStopsByTree(&scope);  // in place: nothing moves
        QCOMPARE(tabOrder(&scope), (QList<QWidget*>{p1, p2, b1, b2, tail}));
        // built again while the window is shown: Tab from the pane goes on into the new rows
        delete b1;
        delete b2;
        auto* c1 = new PlainButton(QStringLiteral("c1"), block);
        blockColumn->addWidget(c1);
        FocusRing::instance()->keepTreeOrder(&scope);
        scope.show();
        scope.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&scope));
        p2->setFocus(Qt::TabFocusReason);
        QTest::keyClick(p2, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), c1);
        QTest::keyClick(c1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tail);
        QTest::keyClick(tail, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), c1);
    }
};

QUILTA_TEST(FocusRingTest)
#include "test_focus_ring.moc"
