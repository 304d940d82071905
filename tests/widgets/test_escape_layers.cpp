// One Escape rule for the window: the innermost open layer closes first (a sheet, a popover in
// it, a popover of the page), whatever holds the keyboard focus, and only then the window's own
// Escape (the shell's) acts; sheets focus their first text field.
#include "support/test_registry.h"
#include "widget_test_util.h"

#include "widgets/adaptive_menu.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/escape_layers.h"
#include "widgets/window_focus_keeper.h"

#include <QtGui/QShortcut>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace quilta;
using test::makeWindow;

namespace escape_test {

// A window with the shell's kind of Escape: a window shortcut that asks the layers first and
// counts what is left for the window itself.
struct ShellWindow {
    std::unique_ptr<QWidget> window = makeWindow(900, 640);
    QLineEdit* field = new QLineEdit(window.get());
    int windowEscapes = 0;
    ShellWindow() {
        field->setObjectName(QStringLiteral("page-field"));
        field->setGeometry(20, 20, 200, 30);
        field->show();
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window.get());
        escape->setContext(Qt::WindowShortcut);
        QObject::connect(escape, &QShortcut::activated, window.get(), [this] {
            if (!EscapeLayers::dispatch(window.get())) ++windowEscapes;
        });
        field->setFocus();
        test::pump();
    }
    // Escape typed into whatever holds the focus.
    void escape() {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window.get(), Qt::Key_Escape);
        test::pump();
    }
};

// A small panel that stands for a popover of the page: shown over it, closed by hiding.
QWidget* popover(QWidget* parent, const QString& name, int* closed) {
    auto* p = new QWidget(parent);
    p->setObjectName(name);
    p->setGeometry(300, 300, 120, 80);
    p->show();
    EscapeLayers::install(p, [p, closed] {
        p->hide();
        ++*closed;
        return true;
    });
    return p;
}

QCoro::Task<void> sheetWithField(QWidget* context) {
    // Named first: GCC 12 destroys a temporary built inside a co_await expression twice.
    const SheetBuilder builder = [](const SheetCloser&) {
        auto* body = new QWidget();
        auto* col = new QVBoxLayout(body);
        auto* first = new QPushButton(QStringLiteral("Close"), body);
        first->setObjectName(QStringLiteral("sheet-button"));
        auto* search = new QLineEdit(body);
        search->setObjectName(QStringLiteral("sheet-search"));
        col->addWidget(first);
        col->addWidget(search);
        return body;
    };
    const SheetOptions options;
    co_await showAdaptiveSheet(context, builder, options);
}

// A window whose native surface can be replaced the way Qt replaces it when the first web view
// joins it: the old surface goes (the window is deactivated, its focus cleared), a new one comes.
class SurfaceWindow : public QWidget {
public:
    void changeSurface() {
        destroy(true, false);
        create();
    }
};

MenuEntry escapeMenuEntry(const QString& id, const QString& label) {
    MenuEntry e;
    e.id = id;
    e.label = label;
    return e;
}

}  // namespace escape_test

using namespace escape_test;

class EscapeLayersTest : public QObject {
    Q_OBJECT
private slots:
    void init() { test::stillWorld(); }

    // The sheet takes Escape from the window's shortcut and closes; the window keeps its own.
    void sheetClosesBeforeTheWindow() {
        ShellWindow w;
        auto task = sheetWithField(w.window.get());
        QVERIFY(quilta::test::waitUntil([] { return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QLatin1String("sheet-search"); }, 3000));
        QVERIFY(Overlay::topmost(w.window.get()));
        w.escape();
        QVERIFY(test::settle(task));
        QCOMPARE(w.windowEscapes, 0);
        QVERIFY(!Overlay::topmost(w.window.get()));
        w.escape();
        QCOMPARE(w.windowEscapes, 1);
    }

    // A sheet focuses its first text field, not the button before it.
    void sheetFocusesItsFirstField() {
        ShellWindow w;
        auto task = sheetWithField(w.window.get());
        QVERIFY(quilta::test::waitUntil([] { return QApplication::focusWidget() != nullptr; }, 3000));
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("sheet-search"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ana"));
        auto* search = Overlay::topmost(w.window.get())->findChild<QLineEdit*>(QStringLiteral("sheet-search"));
        QCOMPARE(search->text(), QStringLiteral("ana"));
        w.escape();
        QVERIFY(test::settle(task));
    }

    // A popover of the page closes first whether or not it holds the focus; the next Escape is
    // the window's.
    void popoverClosesFirst_data() {
        QTest::addColumn<bool>("focused");
        QTest::newRow("focus in the page") << false;
        QTest::newRow("focus in the popover") << true;
    }
    void popoverClosesFirst() {
        QFETCH(bool, focused);
        ShellWindow w;
        int closed = 0;
        QWidget* p = popover(w.window.get(), QStringLiteral("emoji"), &closed);
        if (focused) {
            auto* search = new QLineEdit(p);
            search->show();
            QCOMPARE(focusFirstField(p), search);
        }
        w.escape();
        QCOMPARE(closed, 1);
        QCOMPARE(w.windowEscapes, 0);
        w.escape();
        QCOMPARE(closed, 1);  // hidden: no longer asked
        QCOMPARE(w.windowEscapes, 1);
    }

    // Two layers: the one holding the focus goes first, then the deeper one; a layer inside an
    // open sheet closes before the sheet.
    void innermostFirst() {
        ShellWindow w;
        int outerClosed = 0, innerClosed = 0, focusedClosed = 0;
        QWidget* outer = popover(w.window.get(), QStringLiteral("outer"), &outerClosed);
        popover(outer, QStringLiteral("inner"), &innerClosed);
        QWidget* focused = popover(w.window.get(), QStringLiteral("focused"), &focusedClosed);
        auto* field = new QLineEdit(focused);
        field->show();
        field->setFocus();
        test::pump();
        w.escape();
        QCOMPARE(focusedClosed, 1);
        QCOMPARE(innerClosed + outerClosed, 0);
        w.escape();
        QCOMPARE(innerClosed, 1);
        QCOMPARE(outerClosed, 0);
        w.escape();
        QCOMPARE(outerClosed, 1);
        QCOMPARE(w.windowEscapes, 0);

        auto task = sheetWithField(w.window.get());
        QVERIFY(quilta::test::waitUntil([&w] { return Overlay::topmost(w.window.get()) != nullptr; }, 3000));
        int inSheetClosed = 0;
        Overlay* sheet = Overlay::topmost(w.window.get());
        popover(sheet->panel(), QStringLiteral("in-sheet"), &inSheetClosed);
        w.escape();
        QCOMPARE(inSheetClosed, 1);
        QVERIFY(Overlay::topmost(w.window.get()));
        w.escape();
        QVERIFY(test::settle(task));
        QCOMPARE(w.windowEscapes, 0);
    }

    // A menu opened from the page closes on the window's Escape, the page stays as it was.
    void menuTakesEscapeFromTheWindow() {
        ShellWindow w;
        auto task = showAdaptiveMenu(w.window.get(), {escapeMenuEntry(QStringLiteral("a"), QStringLiteral("First"))});
        QVERIFY(quilta::test::waitUntil([&w] { return Overlay::topmost(w.window.get()) != nullptr; }, 3000));
        w.escape();
        QVERIFY(test::settle(task));
        QVERIFY(!test::resultOf(task).has_value());
        QCOMPARE(w.windowEscapes, 0);
    }

    // The first web view in a window gives it a new surface and Qt drops the window's activation
    // and focus with the old one; the same field gets the focus back and Escape reaches the window
    // without a click. (On X11 nothing gives them back but the keeper; the offscreen platform of
    // the tests activates every window it shows, so here this guards the keeper's own path: one
    // keeper per window, whichever widget names it, and the focus back where it was.)
    void escapeOutlivesASurfaceChange() {
        SurfaceWindow window;
        window.resize(600, 400);
        auto* field = new QLineEdit(&window);
        field->setGeometry(20, 20, 200, 30);
        auto* other = new QLineEdit(&window);
        other->setGeometry(20, 60, 200, 30);
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
        escape->setContext(Qt::WindowShortcut);
        int escapes = 0;
        QObject::connect(escape, &QShortcut::activated, &window, [&escapes] { ++escapes; });
        keepFocusAcrossSurfaceChange(field);
        keepFocusAcrossSurfaceChange(&window);
        QCOMPARE(window.findChildren<QObject*>(QStringLiteral("quilta-focus-keeper")).size(), 1);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());

        const WId before = window.internalWinId();
        window.changeSurface();
        QVERIFY(window.internalWinId() != before);
        QVERIFY(!QApplication::focusWidget());  // what Qt leaves
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(QApplication::activeWindow(), &window);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(escapes, 1);
    }

    // Registrations end with their owners.
    void registrationsEndWithTheirOwners() {
        ShellWindow w;
        const int before = EscapeLayers::count();
        int closed = 0;
        QWidget* p = popover(w.window.get(), QStringLiteral("gone"), &closed);
        QCOMPARE(EscapeLayers::count(), before + 1);
        delete p;
        QCOMPARE(EscapeLayers::count(), before);
        w.escape();
        QCOMPARE(closed, 0);
        QCOMPARE(w.windowEscapes, 1);
    }
};

QUILTA_TEST(EscapeLayersTest)
#include "test_escape_layers.moc"
