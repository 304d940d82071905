// Adaptive menus: the wide anchored menu and the narrow bottom sheet, driven like a user would.
#include "support/test_registry.h"
#include "widget_test_util.h"

#include "widgets/adaptive_menu.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/menu_list.h"

#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>

using namespace quilta;
using test::layer;
using test::makeWindow;

namespace {

// Fields not set here keep the defaults of MenuEntry; tests change enabled, divider or section
// afterwards where they need to.
MenuEntry entry(const QString& id, const QString& label, const QString& icon = QStringLiteral("edit")) {
    MenuEntry e;
    e.id = id;
    e.label = label;
    e.icon = icon;
    return e;
}

// The order matters, since tests pick by index: 0 is pin, 1 is mute, 2 is delete. Only delete has
// a divider, which the separator counts below rely on.
QList<MenuEntry> threeEntries() {
    MenuEntry del = entry(QStringLiteral("delete"), QStringLiteral("Delete"), QStringLiteral("delete_outline"));
    del.danger = true;
    del.divider = true;
    return {entry(QStringLiteral("pin"), QStringLiteral("Pin"), QStringLiteral("push_pin")),
            entry(QStringLiteral("mute"), QStringLiteral("Mute"), QStringLiteral("notifications_off")), del};
}

// Also null when the layer holds no MenuList. The search goes through all levels of children, so
// it works for the wide menu and the sheet alike.
MenuList* listOf(QWidget* menu) { return menu ? menu->findChild<MenuList*>() : nullptr; }

// The index counts entries only. Separators, captions and titles are items of the list too, but
// don't shift it: 2 is still delete with a divider above it. The click goes through the list's own
// mouse handling.
void clickEntry(MenuList* list, int i) {
    const QPoint at = list->entryRect(i).center().toPoint();
    QTest::mouseClick(list, Qt::LeftButton, {}, at);
}

}  // namespace

// Showing a menu returns a task that stays pending while the menu is open. It ends with the chosen
// id, or with nullopt when the menu is dismissed, so each test acts on the layer, lets the task
// settle and then reads the result.
class MenusTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        test::stillWorld();
        // The last press outlives a test. Left in place, it would move menus shown without an
        // anchor, such as the one expected at a third of the height.
        setLastPointerDown(std::nullopt);
    }

    void wideMenuAtAnchorReturnsChosenId() {
        auto window = makeWindow(800, 600);
        auto* button = new QPushButton(QStringLiteral("More"), window.get());
        // The button ends at y = 100 + 30 = 130, so the expected panel top of 134 leaves a gap of
        // 4 px below it.
        button->setGeometry(100, 100, 80, 30);
        button->show();
        MenuOptions options;
        options.anchor = button;
        options.title = QStringLiteral("Never shown on the wide form");
        auto task = showAdaptiveMenu(window.get(), threeEntries(), options);
        QWidget* menu = layer(window.get(), QStringLiteral("adaptive-menu"));
        QVERIFY(menu);
        QWidget* panel = qobject_cast<Overlay*>(menu)->panel();
        // Below the anchor, aligned to its left edge.
        QCOMPARE(panel->geometry().topLeft(), QPoint(100, 134));
        // The lower limit of the menu width: these short labels need less.
        QCOMPARE(panel->width(), 200);
        MenuList* list = listOf(menu);
        QVERIFY(list->isWide());
        // The wide form has no title block.
        for (const MenuList::Item& item : list->itemsFor(list->width())) QVERIFY(item.kind != MenuList::ItemKind::Title);
        clickEntry(list, 1);
        QVERIFY(test::settle(task));
        QCOMPARE(test::resultOf(task), std::optional<QString>(QStringLiteral("mute")));
        // Runs pending events first, so a layer whose removal is left to the event loop is gone
        // before the check.
        test::pump();
        QVERIFY(!layer(window.get(), QStringLiteral("adaptive-menu")));
    }

    void wideMenuOpensAtLastPointerPressNearEdges() {
        auto window = makeWindow(800, 600);
        // Only 10 px from the right and bottom edges of the 800 x 600 window, so the menu has no
        // room to open right of or below the press.
        setLastPointerDown(QPointF(790, 590));
        auto task = showItemMenu(window.get(), {{QStringLiteral("a"), QStringLiteral("Archive"), QStringLiteral("archive"), false},
                                                {QStringLiteral("b"), QStringLiteral("Block"), QStringLiteral("block"), true}});
        QWidget* menu = layer(window.get(), QStringLiteral("adaptive-menu"));
        QVERIFY(menu);
        const QRect panel = qobject_cast<Overlay*>(menu)->panel()->geometry();
        // Opens to the left of and above the press, never closer than 8 px to the edges.
        QVERIFY(panel.right() < 790);
        QVERIFY(panel.bottom() < 590);
        QVERIFY(panel.left() >= 8 && panel.top() >= 8);
        QTest::keyClick(listOf(menu), Qt::Key_Escape);
        QVERIFY(test::settle(task));
        // No value at all, which a caller can tell apart from any chosen id.
        QCOMPARE(test::resultOf(task), std::nullopt);
    }

    void wideMenuWithoutPressIsCentredAtAThird() {
        auto window = makeWindow(900, 600);
        auto task = showAdaptiveMenu(window.get(), threeEntries());
        QWidget* menu = layer(window.get(), QStringLiteral("adaptive-menu"));
        const QRect panel = qobject_cast<Overlay*>(menu)->panel()->geometry();
        // Half of the 900 px window less half the panel: a panel 200 px wide would start at 350.
        // The top is 600 / 3 = 200.
        QCOMPARE(panel.left(), 450 - panel.width() / 2);
        QCOMPARE(panel.top(), 200);
        // A click on the barrier dismisses without a result.
        QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(test::settle(task));
        QCOMPARE(test::resultOf(task), std::nullopt);
    }

    // Down goes from entry 0 over the disabled 1 to 2, and Up takes the same jump back. The focus
    // doesn't wrap at the end, and Return chooses the entry that has it.
    void keyboardMovesAndChooses() {
        auto window = makeWindow(800, 600);
        QList<MenuEntry> entries = threeEntries();
        entries[1].enabled = false;  // skipped by the arrows
        auto task = showAdaptiveMenu(window.get(), entries);
        MenuList* list = listOf(layer(window.get(), QStringLiteral("adaptive-menu")));
        // Without a header the first entry has the focus as the menu opens.
        QCOMPARE(list->focusedEntry(), 0);
        QVERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->focusedEntry(), 2);
        QTest::keyClick(list, Qt::Key_Down);  // stays on the last
        QCOMPARE(list->focusedEntry(), 2);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->focusedEntry(), 0);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(test::settle(task));
        QCOMPARE(test::resultOf(task), std::optional<QString>(QStringLiteral("delete")));
    }

    void disabledEntryCannotBeChosen() {
        auto window = makeWindow(800, 600);
        QList<MenuEntry> entries = threeEntries();
        entries[2].enabled = false;  // a disabled danger entry
        auto task = showAdaptiveMenu(window.get(), entries);
        MenuList* list = listOf(layer(window.get(), QStringLiteral("adaptive-menu")));
        clickEntry(list, 2);
        // Gives a wrongly accepted click time to take effect; checking at once could pass too
        // early.
        test::pump();
        QVERIFY(!task.isReady());
        QVERIFY(layer(window.get(), QStringLiteral("adaptive-menu")));
        // The ignored click must leave the menu usable, so a permitted entry can still be chosen.
        clickEntry(list, 0);
        QVERIFY(test::settle(task));
        QCOMPARE(test::resultOf(task), std::optional<QString>(QStringLiteral("pin")));
    }

    // The header is built by the caller and is handed a function that ends the menu with whatever
    // text it is given, which need not be the id of an entry.
    void headerChoosesAnyText() {
        auto window = makeWindow(800, 600);
        MenuOptions options;
        // Turns null if the button is deleted, so the check before the click never touches a dead
        // widget.
        QPointer<QPushButton> quick;
        options.header = [&quick](const std::function<void(const QString&)>& choose) -> QWidget* {
            auto* b = new QPushButton(QStringLiteral("👍"));
            b->setObjectName(QStringLiteral("quick"));
            // The function is copied into the handler, because the reference passed to the builder
            // can't be relied on once the builder has returned. With the button as context, the
            // connection ends when the button does.
            QObject::connect(b, &QPushButton::clicked, b, [choose] { choose(QStringLiteral("react:👍")); });
            quick = b;
            return b;
        };
        auto task = showAdaptiveMenu(window.get(), threeEntries(), options);
        MenuList* list = listOf(layer(window.get(), QStringLiteral("adaptive-menu")));
        // With a header, the entries do not take the focus at opening.
        QCOMPARE(list->focusedEntry(), -1);
        QVERIFY(quick);
        quick->click();
        QVERIFY(test::settle(task));
        QCOMPARE(test::resultOf(task), std::optional<QString>(QStringLiteral("react:👍")));
    }

    void dividerOnFirstEntryOnlyOnNarrowForm() {
        QList<MenuEntry> entries = threeEntries();
        entries[0].divider = true;
        entries[0].section = QStringLiteral("Actions");
        auto count = [](const MenuList& list, MenuList::ItemKind kind) {
            int n = 0;
            // Items without height are left out, so only what takes up room is counted. The
            // comparison adds 1 or 0.
            for (const MenuList::Item& item : list.itemsFor(300)) n += item.kind == kind && item.rect.height() > 0;
            return n;
        };
        // The lists are built directly, without a window or a layer: the second argument alone
        // picks the wide or narrow form.
        MenuList wide(entries, true);
        MenuList narrow(entries, false, QStringLiteral("Title"), QStringLiteral("Sub"));
        // Wide: only the third entry's divider. Narrow: the line under the title block, then
        // both dividers.
        QCOMPARE(count(wide, MenuList::ItemKind::Separator), 1);
        QCOMPARE(count(narrow, MenuList::ItemKind::Separator), 3);
        // The section of the first entry still gets its caption in the wide form, although the
        // divider of that entry is dropped.
        QCOMPARE(count(wide, MenuList::ItemKind::Caption), 1);
        QCOMPARE(count(narrow, MenuList::ItemKind::Title), 1);
        QCOMPARE(count(wide, MenuList::ItemKind::Title), 0);
    }

    // The natural width is held between 200 and 320 px: short labels are widened to the first, and
    // a label of 120 letters is cut back to the second.
    void wideMenuWidthFollowsWidestEntry() {
        MenuList shortOnes(threeEntries(), true);
        QCOMPARE(menuWidthFor(shortOnes.naturalWidth()), 200.0);
        MenuList longOne({entry(QStringLiteral("x"), QString(120, QLatin1Char('w')))}, true);
        QCOMPARE(menuWidthFor(longOne.naturalWidth()), 320.0);
    }

    void narrowWindowGetsBottomSheet_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sheet");
        // The two widths on either side of the limit: the sheet is for windows narrower than 560
        // px, and 560 itself already gets the wide menu.
        QTest::newRow("559 px") << 559 << true;
        QTest::newRow("560 px") << 560 << false;
    }
    void narrowWindowGetsBottomSheet() {
        QFETCH(int, width);
        QFETCH(bool, sheet);
        auto window = makeWindow(width, 700);
        MenuOptions options;
        options.title = QStringLiteral("Conversation");
        options.subtitle = QStringLiteral("Ana Lima");
        auto task = showAdaptiveMenu(window.get(), threeEntries(), options);
        QWidget* narrow = layer(window.get(), QStringLiteral("adaptive-menu-sheet"));
        QWidget* wide = layer(window.get(), QStringLiteral("adaptive-menu"));
        // Both names are looked up, so the test also fails if the two forms open together or
        // neither does.
        QCOMPARE(narrow != nullptr, sheet);
        QCOMPARE(wide != nullptr, !sheet);
        QWidget* open = sheet ? narrow : wide;
        if (sheet) {
            // The sheet rises from the bottom edge.
            const QRect panel = qobject_cast<Overlay*>(open)->panel()->geometry();
            // The bottom of a QRect is top + height - 1, so in a window 700 px high the last row
            // is 699.
            QCOMPARE(panel.bottom(), 699);
            QCOMPARE(panel.width(), width);
        }
        MenuList* list = listOf(open);
        QCOMPARE(list->isWide(), !sheet);
        // From here on both forms must behave the same: one click on the third entry gives its id.
        clickEntry(list, 2);
        QVERIFY(test::settle(task));
        QCOMPARE(test::resultOf(task), std::optional<QString>(QStringLiteral("delete")));
    }

    void narrowSheetDismissedByBarrierYieldsNothing() {
        auto window = makeWindow(400, 700);
        auto task = showAdaptiveMenu(window.get(), threeEntries());
        QWidget* sheet = layer(window.get(), QStringLiteral("adaptive-menu-sheet"));
        QVERIFY(sheet);
        // Near the top of the window, above the sheet, so the click lands on the barrier.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(200, 20));
        QVERIFY(test::settle(task));
        QCOMPARE(test::resultOf(task), std::nullopt);
    }

    void narrowSheetDraggedDownIsDismissed() {
        auto window = makeWindow(400, 700);
        auto task = showAdaptiveMenu(window.get(), threeEntries());
        QWidget* sheet = layer(window.get(), QStringLiteral("adaptive-menu-sheet"));
        QWidget* handle = sheet->findChild<QWidget*>(QStringLiteral("sheet-drag-handle"));
        QVERIFY(handle);
        // The drag runs from y = 10 to y = 400 in the handle's coordinates, 390 px down.
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(200, 10));
        // A move event names no button as its cause; the one held down is given in the button set,
        // which is how a handler can tell a drag from mere hovering.
        QMouseEvent move(QEvent::MouseMove, QPointF(200, 400), handle->mapToGlobal(QPointF(200, 400)), Qt::NoButton,
                         Qt::LeftButton, {});
        // Delivered before the call returns, so the event can live on the stack and the release
        // surely comes after the move.
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(200, 400));
        QVERIFY(test::settle(task));
        QCOMPARE(test::resultOf(task), std::nullopt);
    }

    void shortcutsOfTheWindowWaitWhileMenuIsOpen() {
        auto window = makeWindow(800, 600);
        int fired = 0;
        auto* action = new QAction(window.get());
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        window->addAction(action);
        QObject::connect(action, &QAction::triggered, [&fired] { ++fired; });
        window->activateWindow();
        window->setFocus();
        // Shows first that the shortcut works with no menu open; without this, the unchanged count
        // later would prove nothing.
        QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(fired, 1);
        auto task = showAdaptiveMenu(window.get(), threeEntries());
        // Sent to the list, which is where the keys go while the menu is open. The count must stay
        // at 1.
        QTest::keyClick(listOf(layer(window.get(), QStringLiteral("adaptive-menu"))), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(fired, 1);
        QTest::keyClick(listOf(layer(window.get(), QStringLiteral("adaptive-menu"))), Qt::Key_Escape);
        QVERIFY(test::settle(task));
    }

    void pressesInTheWindowAreRecorded() {
        auto window = makeWindow(800, 600);
        recordPointerDownsIn(window.get());
        recordPointerDownsIn(window.get());  // once is enough
        auto* inner = new QWidget(window.get());
        inner->setGeometry(100, 50, 200, 200);
        inner->show();
        QTest::mouseClick(inner, Qt::RightButton, {}, QPoint(30, 40));
        // Kept in the window's coordinates, not those of the widget pressed: 100 + 30 and 50 + 40
        // give (130, 90). The right button counts as well.
        QCOMPARE(lastPointerDown(), std::optional<QPointF>(QPointF(130, 90)));
        // A press in another window leaves it.
        auto other = makeWindow(300, 300);
        // This window was never passed to recordPointerDownsIn, so its presses don't replace the
        // stored one.
        QTest::mouseClick(other.get(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(lastPointerDown(), std::optional<QPointF>(QPointF(130, 90)));
        // The item menu then opens there.
        auto task = showItemMenu(window.get(), {{QStringLiteral("x"), QStringLiteral("Copy"), QStringLiteral("content_copy"), false}});
        QWidget* menu = layer(window.get(), QStringLiteral("adaptive-menu"));
        // There is room to the right and below, so the panel's corner sits exactly on the press,
        // unlike near the edges.
        QCOMPARE(qobject_cast<Overlay*>(menu)->panel()->geometry().topLeft(), QPoint(130, 90));
        QTest::keyClick(listOf(menu), Qt::Key_Escape);
        QVERIFY(test::settle(task));
    }

    // Destroying the window while the menu is open must still end the task. Code waiting for a
    // choice would otherwise never go on; it gets nullopt, the same as for a dismissal.
    void closingTheWindowEndsTheMenu() {
        auto window = makeWindow(800, 600);
        auto task = showAdaptiveMenu(window.get(), threeEntries());
        window.reset();
        QVERIFY(test::settle(task));
        QCOMPARE(test::resultOf(task), std::nullopt);
    }
};

QUILTA_TEST(MenusTest)
#include "test_menus.moc"
