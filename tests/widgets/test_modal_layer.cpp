// The modal layer under every in-window layer: one stack per kind and window, the focus kept in
// the top layer without two kinds handing it back and forth, the window's shortcuts held back,
// the focus given back on closing, the window's size followed, and windows or layers that go
// while the focus sits inside.
#include "support/test_registry.h"
#include "widget_test_util.h"

#include "widgets/dialogs.h"
#include "widgets/modal/modal_layer.h"

#include <QtGui/QShortcut>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace quilta;
using test::layer;
using test::makeWindow;

namespace {

// A layer of a kind of its own (as the release notes' layers are beside the shared overlays).
class PlainLayer : public ModalLayer {
    Q_OBJECT
public:
    explicit PlainLayer(QWidget* window) : ModalLayer(window, &PlainLayer::staticMetaObject) {
        setObjectName(QStringLiteral("plain-layer"));
        field_ = new QLineEdit(this);
        field_->setObjectName(QStringLiteral("plain-field"));
        field_->setGeometry(20, 20, 200, 30);
    }
    QLineEdit* field() const { return field_; }
    static PlainLayer* topmost(const QWidget* window) {
        return static_cast<PlainLayer*>(topmostOf(&PlainLayer::staticMetaObject, window));
    }
    void open() {
        enterStack();
        show();
        raise();
        field_->setFocus(Qt::PopupFocusReason);
    }
    void close() {
        if (!beginClose()) return;
        restoreFocus();
        hide();
        deleteLater();
    }

protected:
    QWidget* focusTarget() const override { return field_; }

private:
    QLineEdit* field_;
};

// A field in the window below the layers.
QLineEdit* fieldBelow(QWidget* window) {
    auto* below = new QLineEdit(window);
    below->setObjectName(QStringLiteral("below"));
    below->setGeometry(10, 10, 160, 30);
    below->show();
    below->setFocus();
    QCoreApplication::processEvents();
    return below;
}

}  // namespace

class ModalLayerTest : public QObject {
    Q_OBJECT
private slots:
    void init() { test::stillWorld(); }

    // Each kind keeps its own stack per window: the top of one kind is not the other's.
    void stacksPerKindAndWindow() {
        auto window = makeWindow(800, 600);
        auto other = makeWindow(400, 300);
        auto* first = new PlainLayer(window.get());
        first->open();
        auto* second = new PlainLayer(window.get());
        second->open();
        auto* elsewhere = new PlainLayer(other.get());
        elsewhere->open();
        auto task = confirmDialog(window.get(), QStringLiteral("Sure?"));
        QVERIFY(Overlay::topmost(window.get()));
        QCOMPARE(PlainLayer::topmost(window.get()), second);
        QCOMPARE(PlainLayer::topmost(other.get()), elsewhere);
        second->close();
        QCOMPARE(PlainLayer::topmost(window.get()), first);
        QVERIFY(Overlay::topmost(window.get()));
        delete first;
        QCOMPARE(PlainLayer::topmost(window.get()), nullptr);
        Overlay::topmost(window.get())->requestEscape();
        QVERIFY(test::settle(task));
        QCOMPARE(Overlay::topmost(window.get()), nullptr);
    }

    // The focus cannot go below while a layer is open; a layer of another kind keeps it when it
    // moves there, and the handing over ends (no trap takes it back from another layer).
    void focusStaysInsideWithoutAFight() {
        auto window = makeWindow(800, 600);
        QLineEdit* below = fieldBelow(window.get());
        auto task = confirmDialog(window.get(), QStringLiteral("Sure?"));
        QWidget* dialog = layer(window.get(), QStringLiteral("confirm-dialog"));
        QVERIFY(dialog);
        auto* plain = new PlainLayer(window.get());
        plain->open();
        QVERIFY(plain->field()->hasFocus());
        int moves = 0;
        const QMetaObject::Connection counting =
            connect(qApp, &QApplication::focusChanged, this, [&moves](QWidget*, QWidget*) { ++moves; });
        below->setFocus();
        QVERIFY(!below->hasFocus());
        QWidget* now = QApplication::focusWidget();
        QVERIFY(now && (dialog->isAncestorOf(now) || plain->isAncestorOf(now)));
        QVERIFY(moves < 6);
        moves = 0;
        plain->field()->setFocus();
        QVERIFY(plain->field()->hasFocus());
        QVERIFY(moves < 3);
        disconnect(counting);
        plain->close();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(test::settle(task));
    }

    // The window's shortcuts wait while the layer is open and work again once it has gone.
    void windowShortcutsWait() {
        auto window = makeWindow(800, 600);
        fieldBelow(window.get());
        int fired = 0;
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), window.get());
        connect(shortcut, &QShortcut::activated, this, [&fired] { ++fired; });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(fired, 1);
        QPointer<PlainLayer> plain = new PlainLayer(window.get());
        plain->open();
        QTest::keyClick(plain->field(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(fired, 1);
        plain->close();
        QVERIFY(QTest::qWaitFor([&plain] { return plain.isNull(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(fired, 2);
    }

    // Closing gives the focus back to where it was; the layer covers the window as it resizes.
    void givesTheFocusBackAndFollowsTheWindow() {
        auto window = makeWindow(800, 600);
        QLineEdit* below = fieldBelow(window.get());
        QVERIFY(below->hasFocus());
        auto* plain = new PlainLayer(window.get());
        plain->open();
        QCOMPARE(plain->geometry(), window->rect());
        window->resize(1000, 700);
        QCoreApplication::processEvents();
        QCOMPARE(plain->geometry(), QRect(0, 0, 1000, 700));
        QVERIFY(!below->hasFocus());
        plain->close();
        QVERIFY(below->hasFocus());
    }

    // A layer deleted with the focus inside, and a window closed with layers of two kinds open,
    // leave no trap behind that reaches a layer on its way out.
    void layersThatGoWithTheFocusInside() {
        auto window = makeWindow(800, 600);
        QLineEdit* below = fieldBelow(window.get());
        auto* plain = new PlainLayer(window.get());
        plain->open();
        QVERIFY(plain->field()->hasFocus());
        delete plain;
        below->setFocus();
        QVERIFY(below->hasFocus());

        auto task = confirmDialog(window.get(), QStringLiteral("Sure?"));
        auto* top = new PlainLayer(window.get());
        top->open();
        QVERIFY(top->field()->hasFocus());
        window.reset();
        QCoreApplication::processEvents();
        QVERIFY(test::settle(task));
        QCOMPARE(PlainLayer::topmost(nullptr), nullptr);
    }
};

QUILTA_TEST(ModalLayerTest)
#include "test_modal_layer.moc"
