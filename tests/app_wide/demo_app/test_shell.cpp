/*
 * Sends Escape, Alt+Left, text size keys, menu commands and pointer presses to the shell and
 * checks which layer or object reacts. ShellFixture supplies a window with a shell and a root
 * navigator; the pane state lives in the shared DesktopPane, whose wide flag the tests set by hand
 * instead of deriving it from the window's width. Where both are used, DesktopTestEnv is created
 * before the fixture. Escape and Alt+Left undo one step at a time, from the innermost open layer
 * outwards: menus and popovers, pages on the root navigator, pages inside the pane's page, then
 * that page itself.
 */
#include "desktop_test_env.h"
#include "shell/desktop_pane_views.h"
#include "screens/reports/report_center_screen.h"
#include "shell/desktop_shell.h"
#include "support/test_registry.h"
#include "widgets/adaptive_menu.h"
#include "widgets/escape_layers.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace quilta;
using namespace quilta::test;

namespace {

// A page that refuses to be popped while it holds unsaved input.
class GuardedPage : public QWidget, public PopGuard {
public:
    // Refuses until a test changes it; it is read at every attempt, so the change counts from the
    // next Escape on.
    bool allow = false;
    bool mayPop() override { return allow; }
};

// A shell around a root navigator, as the root view builds it.
struct ShellFixture {
    QWidget window;
    Navigator* root = new Navigator();
    DesktopShell* shell;
    // The first page counts towards the depth, so in these tests a root depth of 1 means that
    // nothing is pushed. The global navigator key is pointed at this window and root, so code that
    // navigates through the key arrives here.
    ShellFixture() {
        root->setFirst(new QWidget(), QStringLiteral("/"));
        shell = new DesktopShell(root, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(shell);
        window.resize(900, 600);
        navigatorKey().attach(&window);
        navigatorKey().attachNavigator(root);
    }
};

}  // namespace

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void escapeInTheWideLayout() {
        DesktopTestEnv env;
        ShellFixture f;
        DesktopPane& pane = DesktopPane::I();
        pane.wide = true;
        pane.availableWidth = 1300;
        Routes::openSettings();
        // A closed page is kept in the pane's list. Opening and closing Settings first leaves one
        // there, so the later check for an empty list shows that Escape drops kept pages as well.
        pane.closePage();
        Routes::openConversation(f.root->first(), 3);
        Routes::openChatInfo(f.root->first(), 3);
        // One press closes the conversation, its side pane and the kept pages together. The result
        // is true when the press had something to close.
        QVERIFY(f.shell->escape());
        QVERIFY(!pane.selectedId().value());
        QVERIFY(!pane.side().value());
        QVERIFY(pane.pages().isEmpty());
        QVERIFY(!f.shell->escape());  // a second Escape does nothing
    }

    void escapeClosesSubPageThenPage() {
        DesktopTestEnv env;
        ShellFixture f;
        DesktopPane& pane = DesktopPane::I();
        pane.wide = true;
        Routes::openSettings();
        const PanePageRef page = pane.page().value();
        // The area hosts the page in a navigator of its own. The push below finds that one through
        // the page's view, so its depth becomes 2 and the root's is not involved.
        DesktopPageArea area(page, true);
        push(page->view, new QWidget(), QStringLiteral("settings/notifications"));
        QCOMPARE(area.navigator()->depth(), 2);
        // The first press removes only the page inside Settings; Settings itself stays until the
        // second.
        QVERIFY(f.shell->escape());
        QCOMPARE(area.navigator()->depth(), 1);
        QCOMPARE(pane.page().value(), page);
        QVERIFY(f.shell->escape());
        QVERIFY(!pane.page().value());
        QCOMPARE(pane.pages().size(), 1);  // closed, still kept
    }

    void escapePopsTheNavigatorFirst() {
        DesktopTestEnv env;
        ShellFixture f;
        DesktopPane::I().wide = true;
        // A selected conversation lies underneath everything here, to show that the presses meant
        // for pushed pages never reach it.
        DesktopPane::I().selectedId().set(9);
        auto* guarded = new GuardedPage();
        f.root->push(new QWidget(), QStringLiteral("a"));
        f.root->push(guarded, QStringLiteral("b"));
        // A refused pop still counts as handled: escape() returns true and goes no further, so
        // neither page a nor conversation 9 is touched. The depth stays 3: the first page, a and
        // b.
        QVERIFY(f.shell->escape());
        QCOMPARE(f.root->depth(), 3);  // the page refused
        guarded->allow = true;
        QVERIFY(f.shell->escape());
        QCOMPARE(f.root->routeNames(), (QStringList{"/", "a"}));
        // Takes the last pushed page and stops there; conversation 9 is still selected although
        // the layout is wide.
        QVERIFY(f.shell->escape());
        QCOMPARE(f.root->depth(), 1);
        QCOMPARE(DesktopPane::I().selectedId().value(), std::optional<qint64>(9));
        DesktopPane::I().wide = false;
        // In the narrow layout Escape does not close a conversation: it reports false and the
        // selection stays.
        QVERIFY(!f.shell->escape());  // narrow, nothing open
        QCOMPARE(DesktopPane::I().selectedId().value(), std::optional<qint64>(9));
    }

    // A fading page: the page below is laid over it as a picture that fades away, and on the way
    // out the page's own picture fades over the one below; the result completes at once and
    // plain pages change without a picture.
    void fadingPagesComeAndGo() {
        Navigator nav;
        nav.resize(400, 300);
        nav.setFirst(new QWidget(), QStringLiteral("/"));
        // The navigator has to be on screen, because isVisible() is false for every page of a
        // hidden one.
        nav.show();
        // Finds the fade pictures by object name and searches anew on each call, so it can be
        // polled until the picture is gone.
        const auto covers = [&nav] { return nav.findChildren<QWidget*>(QStringLiteral("navigator-fade")).size(); };
        nav.push(new QWidget(), QStringLiteral("plain"));
        QCOMPARE(covers(), 0);
        nav.pop();
        Pending<QVariant> closed = nav.push(new QWidget(), QStringLiteral("story_viewer"), Navigator::Transition::Fade);
        QCOMPARE(covers(), 1);
        // The new page is shown from the start, underneath the picture that fades away over it.
        QCOMPARE(nav.top()->isVisible(), true);
        QTRY_COMPARE_WITH_TIMEOUT(covers(), 0, 2000);
        nav.pop(QStringLiteral("done"));
        QVERIFY(closed.done());
        QCOMPARE(covers(), 1);
        // The page has already left the stack while its picture is still fading, so the depth does
        // not wait for the animation.
        QCOMPARE(nav.depth(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(covers(), 0, 2000);
    }

    void escapeKeyReachesTheShell() {
        DesktopTestEnv env;
        ShellFixture f;
        f.window.show();
        // Window shortcuts work only in the active window; a key sent before that could go
        // unnoticed.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.root->push(new QWidget(), QStringLiteral("page"));
        QTest::keyClick(&f.window, Qt::Key_Escape);
        QCOMPARE(f.root->depth(), 1);
    }

    // The shell's Escape goes to the innermost open layer first: a menu over a pushed page closes
    // and the page stays; a popover registered by a page closes before the page is popped.
    void escapeClosesTheInnermostLayerFirst() {
        DesktopTestEnv env;
        ShellFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        auto* page = new QWidget();
        f.root->push(page, QStringLiteral("page"));
        MenuEntry first;
        first.id = QStringLiteral("a");
        first.label = QStringLiteral("First");
        auto menu = showAdaptiveMenu(page, {first});
        // The menu need not be open when showAdaptiveMenu() returns. Without this wait Escape
        // could reach the page and pop it.
        QVERIFY(quilta::test::waitUntil([&f] { return Overlay::topmost(&f.window) != nullptr; }, 3000));
        // Sent to the focused widget, as a real key press would be, so the open menu gets it
        // before the shell.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(quilta::test::waitUntil([&menu] { return menu.isReady(); }, 3000));
        QCOMPARE(f.root->depth(), 2);

        auto* popover = new QWidget(page);
        popover->show();
        int closed = 0;
        // The handler hides the popover and returns true to use up the key. Once hidden, the
        // popover no longer takes part: the second press leaves closed at 1 and pops the page
        // instead.
        EscapeLayers::install(popover, [popover, &closed] {
            popover->hide();
            ++closed;
            return true;
        });
        QTest::keyClick(&f.window, Qt::Key_Escape);
        QCOMPARE(closed, 1);
        QCOMPARE(f.root->depth(), 2);
        QTest::keyClick(&f.window, Qt::Key_Escape);
        QCOMPARE(closed, 1);
        QCOMPARE(f.root->depth(), 1);
    }

    // Escape on an open drop-down or popup menu of a pushed page closes that popup only (the
    // topmost first); the next Escape leaves the page. The kinds the business pages use: the
    // purchases' stage and case drop-downs, the report list's filter menus.
    void escapeOnAnOpenPopupClosesOnlyIt_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("purchases stage drop-down") << "combo";
        QTest::newRow("purchases case drop-down, an entry highlighted") << "combo-moved";
        QTest::newRow("report filter menu") << "filter";
    }
    void escapeOnAnOpenPopupClosesOnlyIt() {
        QFETCH(QString, kind);
        DesktopTestEnv env;
        ShellFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        auto* page = new QWidget();
        auto* layout = new QVBoxLayout(page);
        auto* combo = new QComboBox();
        combo->addItems({QStringLiteral("All"), QStringLiteral("Requested (2)"), QStringLiteral("Approved (1)")});
        layout->addWidget(combo);
        auto* filter = new ReportFilterButton(QStringLiteral("Status"),
                                              {QJsonObject{{"value", ""}, {"label", "All"}}, QJsonObject{{"value", "open"}, {"label", "Open"}}},
                                              QString(), [](const QString&) {});
        filter->setMinimumSize(120, 30);
        layout->addWidget(filter);
        f.root->push(page, QStringLiteral("page"));
        // The popup is opened from these controls, so the page must be on screen first.
        QVERIFY(waitUntil([combo] { return combo->isVisible(); }, 3000));
        // Matches both combo and combo-moved, which differ only in the Down key sent later.
        if (kind.startsWith(QStringLiteral("combo"))) {
            combo->setFocus();
            combo->showPopup();
        } else {
            filter->click();
        }
        QVERIFY(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 3000));
        // Keys go to the popup, as the window system hands them while it is open.
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* target = popup->focusWidget() ? popup->focusWidget() : popup;
        // Down moves the highlight to another entry without choosing it.
        if (kind == QStringLiteral("combo-moved")) QTest::keyClick(target, Qt::Key_Down);
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 3000));
        // Lets events still queued by the closing popup run, so an Escape passed on late would
        // show up in the depth check below.
        QCoreApplication::processEvents();
        QCOMPARE(f.root->depth(), 2);
        // Still the first entry: Escape must not choose the one highlighted in the combo-moved
        // row.
        QCOMPARE(combo->currentIndex(), 0);
        // Nothing is left open: the shell's next Escape leaves the page.
        QVERIFY(f.shell->escape());
        QCOMPARE(f.root->depth(), 1);
    }

    // Alt+Left, typed wherever the focus is in the window, goes back one step: a pushed page of
    // the application, then a page pushed inside the page over the chat area, then (narrow) that
    // page itself, back to the list; in the wide layout the page stays. It does nothing while a
    // menu is open.
    void altLeftGoesBack_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("wide");
        QTest::newRow("a text field, narrow") << "field" << false;
        QTest::newRow("a list, narrow") << "list" << false;
        QTest::newRow("nothing in particular, narrow") << "" << false;
        QTest::newRow("a text field, wide") << "field" << true;
    }
    void altLeftGoesBack() {
        QFETCH(QString, focus);
        QFETCH(bool, wide);
        DesktopTestEnv env;
        ShellFixture f;
        auto* base = f.root->first();
        auto* field = new QLineEdit(base);
        auto* list = new QListWidget(base);
        list->addItems({QStringLiteral("one"), QStringLiteral("two")});
        // Moves the list down so that it does not lie over the text field in the same corner.
        list->move(0, 60);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        DesktopPane& pane = DesktopPane::I();
        pane.wide = wide;
        Routes::openSettings();
        const PanePageRef page = pane.page().value();
        QVERIFY(page);
        DesktopPageArea area(page, wide);
        // Together with the next line this sets up three steps to go back through: a page on the
        // root (depth 2), a page inside Settings (depth 2) and Settings itself.
        push(page->view, new QWidget(), QStringLiteral("settings/notifications"));
        f.root->push(new QWidget(), QStringLiteral("pushed"));
        // Gives the row's widget the focus and sends the key to that same widget. The empty row
        // uses the shell's own focus-holder, which must exist because the result of the search is
        // not checked.
        const auto altLeft = [&] {
            QWidget* target = focus == QLatin1String("field") ? static_cast<QWidget*>(field)
                              : focus == QLatin1String("list") ? static_cast<QWidget*>(list)
                                                               : f.shell->findChild<QWidget*>(QStringLiteral("focus-holder"));
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
        };
        MenuEntry first;
        first.id = QStringLiteral("a");
        first.label = QStringLiteral("First");
        auto menu = showAdaptiveMenu(f.root->top(), {first});
        QVERIFY(quilta::test::waitUntil([&f] { return Overlay::topmost(&f.window) != nullptr; }, 3000));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(f.root->depth(), 2);  // the menu holds the keys
        // Closes the menu directly and waits for its result, so the next Alt+Left cannot still be
        // held back by it.
        Overlay::topmost(&f.window)->close();
        QVERIFY(quilta::test::waitUntil([&menu] { return menu.isReady(); }, 3000));

        // The first press lowers the root from 2 to 1 and leaves the page inside Settings alone;
        // the second lowers the area from 2 to 1 and leaves Settings open.
        altLeft();
        QCOMPARE(f.root->depth(), 1);
        QCOMPARE(area.navigator()->depth(), 2);
        altLeft();
        QCOMPARE(area.navigator()->depth(), 1);
        QCOMPARE(pane.page().value(), page);
        altLeft();
        // The third press tells the layouts apart: narrow closes Settings and leaves an empty
        // reference, wide keeps it, and back() then reports that nothing is left to do.
        QCOMPARE(pane.page().value(), wide ? page : PanePageRef());
        if (wide) QVERIFY(!f.shell->back());
    }

    // The rows walk the sizes 0.9, 1.0, 1.15 and 1.3. Plus and minus move one size and stop at the
    // ends, so 1.3 stays 1.3 and 0.9 stays 0.9, while 0 goes to 1.0 from either side.
    void textSizeKeys_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<double>("expected");
        QTest::newRow("Ctrl+= from default") << 1.0 << QKeySequence(Qt::CTRL | Qt::Key_Equal) << 1.15;
        QTest::newRow("Ctrl+= at the top") << 1.3 << QKeySequence(Qt::CTRL | Qt::Key_Equal) << 1.3;
        QTest::newRow("Ctrl+Plus") << 1.0 << QKeySequence(Qt::CTRL | Qt::Key_Plus) << 1.15;
        // On many keyboards the plus sign is Shift and =, so the combination arrives with Shift
        // and needs its own match.
        QTest::newRow("Ctrl+Shift+=") << 1.15 << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal) << 1.3;
        // Qt reports keypad keys with an extra modifier, which makes this a different combination
        // from Ctrl+Plus in the row above.
        QTest::newRow("keypad plus") << 0.9 << QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)) << 1.0;
        QTest::newRow("Ctrl+Minus") << 1.0 << QKeySequence(Qt::CTRL | Qt::Key_Minus) << 0.9;
        QTest::newRow("Ctrl+Minus at the bottom") << 0.9 << QKeySequence(Qt::CTRL | Qt::Key_Minus) << 0.9;
        QTest::newRow("Ctrl+0") << 1.3 << QKeySequence(Qt::CTRL | Qt::Key_0) << 1.0;
        QTest::newRow("keypad 0") << 0.9 << QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_0)) << 1.0;
    }
    void textSizeKeys() {
        QFETCH(double, start);
        QFETCH(QKeySequence, keys);
        QFETCH(double, expected);
        DesktopTestEnv env;
        ShellFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        TextScale::value().set(start);
        QTest::keySequence(&f.window, keys);
        QCOMPARE(TextScale::value().value(), expected);
    }

    void commandsNeedASignedInUser() {
        DesktopTestEnv env;
        ShellFixture f;
        int newChats = 0, searches = 0;
        QObject home;
        // The first callback is the search and the second the new chat. The plain QObject serves
        // only as the identity by which the home is unregistered later.
        DesktopPane::I().registerHome(&home, {[&] { ++searches; }, [&] { ++newChats; }, {}});
        // Nobody is signed in yet, so both commands must do nothing: no new chat is counted and no
        // page opens.
        f.shell->newConversation();
        f.shell->settings();
        QCOMPARE(newChats, 0);
        QVERIFY(!DesktopPane::I().page().value());
        // The shell already exists at this point, so its commands have to look at the session when
        // they are used, not when they are built.
        env.api.signIn(QStringLiteral("token"), 7);
        f.shell->newConversation();
        QCOMPARE(newChats, 1);
        f.shell->settings();
        QCOMPARE(DesktopPane::I().page().value()->key, QStringLiteral("screen:settings"));
        // Search closes what is pushed and focuses the home search.
        f.root->push(new QWidget(), QStringLiteral("dialog"));
        f.shell->search();
        QCOMPARE(f.root->depth(), 1);
        QCOMPARE(searches, 1);
        // Without a registered home the new chat goes to the contact picker.
        DesktopPane::I().unregisterHome(&home);
        f.shell->newConversation();
        QCOMPARE(f.root->routeNames().last(), QStringLiteral("contacts"));
    }

    void menuTexts_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QString>("quit");
        QTest::newRow("en") << "en" << QStringList{"QUILTA", "Chat", "View", "Window"} << "Quit QUILTA";
        QTest::newRow("pt") << "pt" << QStringList{"QUILTA", "Conversa", "Visualizar", "Janela"} << "Sair do QUILTA";
        QTest::newRow("ja") << "ja" << QStringList{"QUILTA", "トーク", "表示", "ウインドウ"} << "QUILTAを終了";
    }
    void menuTexts() {
        QFETCH(QString, lang);
        QFETCH(QStringList, menus);
        QFETCH(QString, quit);
        DesktopTestEnv env;
        // Must be set before the shell is built, since the titles are read from it straight away.
        AppLang::code().set(lang);
        DesktopShell shell(new QWidget());
        QStringList titles;
        for (QAction* a : shell.menuBar()->actions()) titles << a->text();
        QCOMPARE(titles, menus);
        // Entries are found by position: settings is expected first and quit last, so adding an
        // item at either end of this menu breaks the checks. Their shortcuts are the same in each
        // language row.
        const QList<QAction*> appItems = shell.menuBar()->actions().first()->menu()->actions();
        QCOMPARE(appItems.last()->text(), quit);
        QCOMPARE(appItems.last()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(appItems.first()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    }

    void pointerPressIsRecordedAndStillDelivered() {
        DesktopTestEnv env;
        ShellFixture f;
        auto* button = new QPushButton(QStringLiteral("Bubble"), f.root->first());
        button->setGeometry(100, 120, 120, 40);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        pumpEvents();
        // Clears any earlier press, so the value checked below can only come from this click.
        setLastPointerDown(std::nullopt);
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 12));
        // Exactly one click arrives: recording the press neither swallows it nor delivers it
        // twice.
        QCOMPARE(clicked.count(), 1);
        QVERIFY(lastPointerDown());
        // The position is recorded in window coordinates. The click at (10, 12) in a button placed
        // at (100, 120) is (110, 132) within the page, and mapTo() adds the page's own offset in
        // the window.
        QCOMPARE(lastPointerDown()->toPoint(), button->mapTo(&f.window, QPoint(10, 12)));
    }
};

QUILTA_TEST(ShellTest)
#include "test_shell.moc"
