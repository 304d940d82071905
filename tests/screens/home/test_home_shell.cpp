// The home shell offscreen: the panes shown at each width, the side panel's width rules, tabs
// that keep their state, the offered tabs and their counts, the divider's width and its memory,
// rail choices and the pages they open, the chat pane's recent conversations, keyboard moves,
// outside requests and the end of the shell.
#include "demo_menu.h"
#include "demo_workspace.h"
#include "desktop/push_service.h"
#include "screens/home/shell_world.h"
#include "home_shots.h"
#include "platform/prefs.h"
#include "screens/home/app_drawer.h"
#include "screens/home/desktop_rail.h"
#include "screens/home/home_pages.h"
#include "screens/home/lists/home_header.h"
#include "screens/home/lists/home_lists_hub.h"
#include "screens/home/nav_entry.h"
#include "screens/home/shell_pane_divider.h"
#include "screens/home/shell_panes.h"
#include "screens/home/shell_stand_ins.h"
#include "screens/home/shell_tab_strip.h"
#include "screens/home/unavailable_page.h"
#include "shell/desktop_pane_views.h"
#include "shell/navigator.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/escape_layers.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>

using namespace quilta;
using namespace quilta::test;

namespace {

// Entries of extra go in last, and inserting a key the object already has replaces its value. So a
// caller can add fields such as has_messages, or override one of the four defaults set here.
QJsonObject conv(qint64 id, const QString& listTab, qint64 unread, const QJsonObject& extra = {}) {
    QJsonObject o{{"id", id}, {"name", QStringLiteral("Conversation %1").arg(id)}, {"list_tab", listTab}, {"unread_count", unread}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

// Gives one Conversation per map, in the same order, even when a map holds nonsense. The "bad
// values" row of counts_data relies on that, since its broken maps have to reach the counting code
// rather than be filtered out here.
QList<Conversation> convs(const QList<QJsonObject>& maps) {
    QList<Conversation> out;
    for (const QJsonObject& m : maps) out << Conversation::fromJson(m);
    return out;
}

// The keys matter as much as the targets: a key turns up again in the object names the tests look
// for, so "tasks" is found as "rail-tasks" in the rail and "drawer-tasks" in the drawer. The
// targets cover the kinds of choice: chat:N changes the tab, tab:1 and screen:... open pages, and
// screen:nonesuch stands for a module that has no screen.
QJsonObject shellMenu() {
    return jMenu({jSection("quilta", {jItem("chats", "chat:0", {{"icon", "fa-comments"}}),
                                      jItem("groups", "chat:1", {{"icon", "fa-users"}}),
                                      jItem("tasks", "tab:1", {{"icon", "fa-tasks"}}),
                                      jItem("news", "screen:announcements", {{"icon", "fa-bullhorn"}}),
                                      jItem("odd", "screen:nonesuch", {{"icon", "fa-cube"}})}),
                  jSection("account", {jItem("settings", "screen:settings", {{"icon", "fa-cog"}})})});
}

// A shell on screen at a size (services off: the tests load what they need).
std::unique_ptr<HomeShell> shownShell(int w, int h) {
    // User id 7 and "en" match the user and language that ShellWorld sets up, so a ShellWorld has
    // to exist before this is called.
    auto shell = std::make_unique<HomeShell>(HomeContext{7, QStringLiteral("en"), QStringLiteral("home-7-en")}, false);
    shell->resize(w, h);
    shell->show();
    // A plain warning, because QVERIFY leaves the function with a bare return and so cannot be
    // used in one that returns a value. The caller's own checks then decide whether the test
    // fails.
    if (!QTest::qWaitForWindowExposed(shell.get())) qWarning("the shell was not exposed");
    pumpEvents();
    return shell;
}

// Null counts as not shown, so callers can pass a part the shell has not built. isVisibleTo looks
// at the hidden flags between w and top, not at whether top itself is on screen.
bool shown(QWidget* w, QWidget* top) { return w && w->isVisibleTo(top); }

// A mouse event at a screen position (the divider moves under the pointer while dragged).
void sendMouse(QWidget* w, QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // The local position is worked out anew for each event from the fixed screen position. If
    // local coordinates were reused after the divider had moved, the same pointer position would
    // read as a different one.
    QMouseEvent e(type, w->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The key is "room-" and the conversation's id, "room-null" while none is open, or "status" for
// the stories tab.
QString shownChatKey(HomeShell& shell) { return shell.chatPane()->active(); }

}  // namespace

// Covers how the window's width decides which parts are shown and how wide they are. Most tests
// build a ShellWorld first and the shell second, so the shell is destroyed before the world resets
// the shared stores it uses.
class HomeShellLayoutTest : public QObject {
    Q_OBJECT
private slots:
    // The widths sit on both sides of the two breakpoints: 819 and 820 for the wide layout, 1099
    // and 1100 for the side panel. In the narrow layout the list fills the window, so its expected
    // width equals the window's.
    void panesByWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("side");
        QTest::addColumn<int>("listWidth");
        QTest::newRow("700 narrow") << 700 << false << false << 700;
        QTest::newRow("819 narrow") << 819 << false << false << 819;
        QTest::newRow("820 wide") << 820 << true << false << 360;
        QTest::newRow("1099 wide, no side panel") << 1099 << true << false << 360;
        QTest::newRow("1100 side panel") << 1100 << true << true << 300;  // the list gives way
        QTest::newRow("1200 side panel") << 1200 << true << true << 300;
        QTest::newRow("1400 side panel") << 1400 << true << true << 360;
    }
    // A side panel is requested at every width, including those that have no room for it. This
    // shows that the request alone does not make the panel appear: at 700 and 1099 the state is
    // set but nothing is shown.
    void panesByWidth() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(bool, side);
        QFETCH(int, listWidth);
        ShellWorld world;
        auto shell = shownShell(width, 700);
        DesktopPane::I().openSide(QStringLiteral("user/5"), new QLabel(QStringLiteral("Profile 5")));
        HomeShell* s = shell.get();
        QCOMPARE(s->isWide(), wide);
        QCOMPARE(DesktopPane::I().wide, wide);
        // This is the width of the whole window, with the rail not taken off.
        QCOMPARE(DesktopPane::I().availableWidth, double(width));
        QCOMPARE(shown(s->rail(), s), wide);
        QCOMPARE(shown(s->listColumn(), s), true);
        QCOMPARE(shown(s->divider(), s), wide);
        QCOMPARE(shown(s->chatPane(), s), wide);
        QCOMPARE(shown(s->sidePanel(), s), side);
        QCOMPARE(s->listColumn()->width(), listWidth);
        if (wide) {
            // Rail, its line, list, divider, chat and side panel fill the width exactly.
            const int sideW = side ? s->sidePanel()->width() + 1 : 0;
            // The lone 1 is the rail's line, and sideW already counts the line before the side
            // panel. With a rail and line of 58 together, a 1200 window adds up as 58 + 300 + 7 +
            // 480 + 355 = 1200.
            QCOMPARE(s->rail()->width() + 1 + listWidth + ShellPaneDivider::kWidth + s->chatPane()->width() + sideW, width);
            // Beside the side panel the conversation keeps its width, unless list and panel are
            // both at their least.
            if (side)
                QVERIFY(s->chatPane()->width() >= ShellPanes::kChatBesideSide ||
                        (listWidth == DesktopPane::kMinListWidth && s->sidePanel()->width() == ShellPanes::kLeastSideWidth));
        }
        // The Stories entry of the strip is the narrow layout's; the rail has its own.
        const QList<HomeTab> strip = s->tabStrip()->tabs();
        QVERIFY(!strip.contains(HomeTab::people));
        QCOMPARE(s->tabStrip()->button(HomeTab::chats) != nullptr, true);
    }

    // The wide layout's widths: beside the side panel the conversation keeps 480 px, the list
    // giving way first (down to 300), then the panel (down to 320); the wanted list width is
    // kept for when the panel closes.
    void paneWidths_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<double>("listWidth");
        QTest::addColumn<bool>("side");
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("chat");
        QTest::addColumn<int>("sideWidth");
        // With no panel the chat takes whatever the list and divider leave: 1142 - 360 - 7 = 775.
        QTest::newRow("no panel") << 1142 << 360.0 << false << 360 << 775 << 0;
        // 1342 - 8 = 1334. The list at 360 and the panel at 392 leave 582, which is above 480, so
        // nothing has to shrink.
        QTest::newRow("room for all") << 1342 << 360.0 << true << 360 << 582 << 392;
        // 1240 - 8 = 1232. A list of 400 and a panel of 392 would leave the chat 440, so the list
        // gives up the missing 40 and the panel stays whole.
        QTest::newRow("the list gives way") << 1240 << 400.0 << true << 360 << 480 << 392;
        // 1142 - 8 = 1134. Even with the list down at 300, a panel of 392 would leave the chat
        // 442, so the panel gives up the last 38 and ends at 354.
        QTest::newRow("list, then panel") << 1142 << 360.0 << true << 300 << 480 << 354;
        // 1040 - 8 = 1032. List and panel are at 300 and 320 and can give no more, so the chat
        // takes the shortfall and gets 412, below its usual 480.
        QTest::newRow("both at their least") << 1040 << 360.0 << true << 300 << 412 << 320;
    }
    // Calls the width calculation directly, so it needs neither a world nor a shell. The third
    // argument is 58 more than total: a total of 1142 goes with a window of 1200, the width at
    // which panesByWidth also expects a list of 300.
    void paneWidths() {
        QFETCH(int, total);
        QFETCH(double, listWidth);
        QFETCH(bool, side);
        QFETCH(int, list);
        QFETCH(int, chat);
        QFETCH(int, sideWidth);
        const ShellPanes::Widths at = ShellPanes::widths(total, listWidth, total + 58, side);
        QCOMPARE(at.list, list);
        QCOMPARE(at.chat, chat);
        QCOMPARE(at.side, sideWidth);
        // Whatever gives way, the parts must add up to total exactly, or the row of panes would
        // show a gap or an overlap.
        QCOMPARE(at.list + ShellPaneDivider::kWidth + at.chat + (side ? at.side + ShellPanes::kSideLine : 0), total);
    }

    // Going below the breakpoint takes two steps: the panel disappears from the layout during the
    // resize, and the shared side state is cleared once the event loop runs. The check right after
    // resize() therefore has to come before pumpEvents().
    void narrowingClosesTheSidePanelAfterTheFrame() {
        ShellWorld world;
        auto shell = shownShell(1400, 700);
        DesktopPane::I().openSide(QStringLiteral("user/5"), new QLabel());
        QVERIFY(shell->sidePanel());
        shell->resize(800, 700);
        QVERIFY(DesktopPane::I().side().value());  // still set during this frame
        QVERIFY(!shown(shell->sidePanel(), shell.get()));
        pumpEvents();
        QVERIFY(!DesktopPane::I().side().value());
        shell->resize(1400, 700);
        pumpEvents();
        QVERIFY(!shell->sidePanel());  // widening does not bring it back
    }

    // A panel opened in a window that is too narrow is kept in the pane state and built as soon as
    // the width allows. That differs from a panel that was showing when the window shrank, which
    // is closed for good.
    void sidePanelWaitsForTheWidth() {
        ShellWorld world;
        auto shell = shownShell(1099, 700);
        DesktopPane::I().openSide(QStringLiteral("user/5"), new QLabel());
        QVERIFY(!shell->sidePanel());
        shell->resize(1100, 700);
        QVERIFY(shell->sidePanel());
        QVERIFY(shell->sidePanel()->width() >= ShellPanes::kLeastSideWidth);
        shell->resize(1600, 700);
        // With room to spare the panel stops at its full width and does not keep growing with the
        // window.
        QCOMPARE(shell->sidePanel()->width(), DesktopPane::kSideWidth);
        QCOMPARE(shell->sidePanel()->objectName(), QStringLiteral("side-user/5"));
    }

    void drawerInTheNarrowLayout() {
        ShellWorld world;
        // The menu is loaded before the shell is built, so the drawer has its entries as soon as
        // it opens.
        world.loadMenu(shellMenu());
        auto shell = shownShell(700, 700);
        auto* menuButton = shell->findChild<QAbstractButton*>("home-menu-button");
        QVERIFY(shown(menuButton, shell.get()));
        menuButton->click();
        QVERIFY(shell->isDrawerOpen());
        QCOMPARE(shell->drawer()->width(), AppDrawer::kWidth);
        // Choosing an entry closes the drawer, then opens the page.
        NavEntry* tasks = shell->drawer()->entry("drawer-tasks");
        QVERIFY(tasks);
        tasks->click();
        // The click handler has done both steps by the time click() returns, so no events need
        // pumping before the page is checked.
        QVERIFY(!shell->isDrawerOpen());
        QCOMPARE(shell->pages()->shownPageKey(), std::optional<QString>("tab:1"));
        // In the narrow layout the stand-in page gets the way back above it.
        DesktopPageArea* area = shell->pages()->areaFor("tab:1");
        // The pointer is kept and used again after the window is widened. The same page area has
        // to survive the change of layout and only lose its back row.
        QVERIFY(area);
        QVERIFY(area->hasBackRow());
        // Widening closes the drawer and drops the row.
        shell->openDrawer();
        shell->resize(1200, 700);
        QVERIFY(!shell->isDrawerOpen());
        QVERIFY(!area->hasBackRow());
        QVERIFY(!shown(shell->findChild<QAbstractButton*>("home-menu-button"), shell.get()));
    }

    // Escape closes an open drawer first; the next one is the shell's again.
    void escapeClosesTheDrawer() {
        // dispatch() reports whether some layer took the key. It returns true while the drawer is
        // open; the second call returns false, which leaves Escape free for the shell's own use.
        ShellWorld world;
        world.loadMenu(shellMenu());
        auto shell = shownShell(700, 700);
        shell->openDrawer();
        QVERIFY(shell->isDrawerOpen());
        QVERIFY(EscapeLayers::dispatch(shell->window()));
        QVERIFY(!shell->isDrawerOpen());
        QVERIFY(!EscapeLayers::dispatch(shell->window()));
    }

    // The real header: its menu button shows only in the narrow layout and opens the drawer.
    void headerMenuButtonOpensTheDrawer() {
        ShellWorld world;
        world.loadMenu(shellMenu());
        // The plugin has to be in place before the shell is built, since the shell's header comes
        // from it. ShellWorld empties the plugins before and after each test, so this header does
        // not carry over to other tests.
        HomeShell::plugins().header = [] { return new HomeHeader(ChatController::I(), HomeListsHub::I()); };
        auto shell = shownShell(1200, 700);
        auto* header = shell->findChild<HomeHeader*>();
        QVERIFY(header);
        QVERIFY(!shown(header->menuButton(), shell.get()));
        // The header is not rebuilt when the layout changes: the same HomeHeader object shows and
        // hides its button as the window crosses the breakpoint.
        shell->resize(700, 700);
        pumpEvents();
        QVERIFY(shown(header->menuButton(), shell.get()));
        QTest::mouseClick(header->menuButton(), Qt::LeftButton);
        QVERIFY(shell->isDrawerOpen());
        QVERIFY(shell->drawer()->entry("drawer-tasks"));
        shell->resize(1200, 700);
        pumpEvents();
        QVERIFY(!shell->isDrawerOpen());
        QVERIFY(!shown(header->menuButton(), shell.get()));
    }
};
QUILTA_TEST(HomeShellLayoutTest)

class HomeShellTabsTest : public QObject {
    Q_OBJECT
private slots:
    // Two lists per row. "allowed" holds the tabs this user may be on at all, "strip" those that
    // get a button. People is never in the strip, and status leaves it in the wide layout while
    // remaining allowed.
    void offeredTabs_data() {
        QTest::addColumn<bool>("stories");
        QTest::addColumn<bool>("guest");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QStringList>("strip");
        const QStringList all{"chats", "status", "groups", "people", "context", "site"};
        QTest::newRow("member, stories, narrow") << true << false << false << all << QStringList{"chats", "status", "groups", "context", "site"};
        QTest::newRow("member, stories, wide") << true << false << true << all << QStringList{"chats", "groups", "context", "site"};
        QTest::newRow("member, no stories") << false << false << false << QStringList{"chats", "groups", "people", "context", "site"}
                                            << QStringList{"chats", "groups", "context", "site"};
        // A guest has no people, context or site tab. Stories do not depend on being a guest, as
        // the next row shows.
        QTest::newRow("guest") << false << true << false << QStringList{"chats", "groups"} << QStringList{"chats", "groups"};
        QTest::newRow("guest, stories") << true << true << false << QStringList{"chats", "status", "groups"}
                                        << QStringList{"chats", "status", "groups"};
    }
    void offeredTabs() {
        QFETCH(bool, stories);
        QFETCH(bool, guest);
        QFETCH(bool, wide);
        QFETCH(QStringList, allowed);
        QFETCH(QStringList, strip);
        // Comparing names instead of enum values lets a failed comparison print which tab differs.
        const auto names = [](const QList<HomeTab>& tabs) {
            QStringList out;
            for (HomeTab t : tabs) out << homeTabName(t);
            return out;
        };
        QCOMPARE(names(allowedHomeTabs(stories, guest)), allowed);
        QCOMPARE(names(stripHomeTabs(allowedHomeTabs(stories, guest), wide)), strip);
    }

    // Groups is selected first so that landing on Chats is a real change. Had the shell stayed on
    // its first tab, a target that was simply ignored would pass as well.
    void guestShellShowsChatsAndGroups() {
        ShellWorld world(true);
        auto shell = shownShell(700, 700);
        QCOMPARE(shell->tabStrip()->tabs(), (QList<HomeTab>{HomeTab::chats, HomeTab::groups}));
        // A target that leads to a tab a guest does not have lands on Chats.
        shell->selectTab(HomeTab::groups);
        shell->openTarget(MenuItemData::fromJson(jItem("people", "chat:2")));
        QCOMPARE(shell->tab(), HomeTab::chats);
    }

    void switchingKeepsEachTabsState() {
        ShellWorld world;
        ChatController::I().conversations.set(convs({conv(1, "chats", 0), conv(2, "chats", 0), conv(3, "groups", 0)}));
        // Declared before the shell because the factory given to the shell holds a reference to
        // it. The shell is destroyed first and cannot write to a counter that is gone.
        QHash<QString, int> builds;
        auto shell = shownShell(700, 700);
        // Installed when the shell already exists, so the lists it has by then must be replaced.
        // The cast to QListWidget below fails if the old Chats list is still in place.
        shell->setListPaneFactory([&builds](HomeTab tab) -> QWidget* {
            ++builds[homeTabName(tab)];
            auto* list = new QListWidget();
            list->addItems({"a", "b", "c"});
            return list;
        });
        auto* chats = qobject_cast<QListWidget*>(shell->listFor(HomeTab::chats));
        QVERIFY(chats);
        chats->setCurrentRow(2);
        QTest::mouseClick(shell->tabStrip()->button(HomeTab::groups), Qt::LeftButton);
        QCOMPARE(shell->tab(), HomeTab::groups);
        QVERIFY(shown(shell->listFor(HomeTab::groups), shell.get()));
        QVERIFY(!shown(chats, shell.get()));
        QTest::mouseClick(shell->tabStrip()->button(HomeTab::chats), Qt::LeftButton);
        QCOMPARE(shell->listFor(HomeTab::chats), chats);  // the same list, not a new one
        QCOMPARE(chats->currentRow(), 2);
        // One build per tab after switching there and back: a list is built once and then hidden
        // and shown, which is what keeps its current row.
        QCOMPARE(builds.value("chats"), 1);
        QCOMPARE(builds.value("groups"), 1);
        QVERIFY(shell->tabStrip()->button(HomeTab::chats)->isCurrent());
        QVERIFY(!shell->tabStrip()->button(HomeTab::groups)->isCurrent());
    }

    void standInListFollowsSearchAndOpens() {
        ShellWorld world;
        ChatController::I().conversations.set(convs({conv(1, "chats", 0), conv(12, "chats", 2), conv(3, "site", 0)}));
        auto shell = shownShell(1280, 800);
        auto* list = qobject_cast<ShellListStandIn*>(shell->listFor(HomeTab::chats));
        QVERIFY(list);
        auto* field = shell->findChild<QLineEdit*>("home-search");
        QVERIFY(field);
        QCOMPARE(field->placeholderText(), QStringLiteral("Search"));
        // Conversation 3 belongs to the site tab, so the Chats list leaves it out.
        QCOMPARE(list->ids(), (QList<qint64>{1, 12}));
        QCOMPARE(shell->listedIds(), (QList<qint64>{1, 12}));
        // The search matches inside a word: "tion 12" is found in "Conversation 12" but not in
        // "Conversation 1".
        shell->searchText().set(QStringLiteral("tion 12"));
        QCOMPARE(list->ids(), (QList<qint64>{12}));
        // Emits the list's signal directly, so the test does not depend on where the row happens
        // to be drawn.
        list->list()->itemClicked(list->list()->item(0));
        QCOMPARE(DesktopPane::I().selectedId().value(), std::optional<qint64>(12));
        QVERIFY(shell->isSelected(12));
        QVERIFY(!shell->isSelected(1));
    }

    void storiesSwitchedOffFallsBackToChats() {
        ShellWorld world;
        // The plugin reads this variable by reference each time it is asked, so changing it
        // changes the answer. onStoriesChanged() is what makes the shell act on the new answer.
        bool storiesOn = true;
        HomeShell::plugins().storiesEnabled = [&storiesOn] { return storiesOn; };
        auto shell = shownShell(700, 700);
        QVERIFY(shell->tabStrip()->button(HomeTab::status));
        QTest::mouseClick(shell->tabStrip()->button(HomeTab::status), Qt::LeftButton);
        QCOMPARE(shell->tab(), HomeTab::status);
        storiesOn = false;
        shell->onStoriesChanged();
        QCOMPARE(shell->tab(), HomeTab::chats);
        QVERIFY(!shell->tabStrip()->button(HomeTab::status));
        // The tab's list is dropped along with its button, not merely hidden.
        QVERIFY(!shell->listFor(HomeTab::status));
    }

    void statusFromTheRailInTheWideLayout() {
        ShellWorld world;
        HomeShell::plugins().storiesEnabled = [] { return true; };
        world.loadMenu(shellMenu());
        auto shell = shownShell(1280, 800);
        QVERIFY(!shell->tabStrip()->button(HomeTab::status));
        // Opens a page first, so that the click on the stories entry has something to close before
        // the tab becomes visible.
        shell->openTarget(MenuItemData::fromJson(jItem("tasks", "tab:1")));
        NavEntry* stories = shell->rail()->entry("stories-rail");
        QVERIFY(stories);
        stories->click();
        QVERIFY(!DesktopPane::I().page().value());  // the page was closed
        QCOMPARE(shell->tab(), HomeTab::status);
        QCOMPARE(shownChatKey(*shell), QStringLiteral("status"));
        QVERIFY(shell->rail()->entry("stories-rail")->look().active);
        // The stories tab lights its own rail entry. The Groups tab, by contrast, lights the Chats
        // entry, as railChoicesOpenPages checks.
        QVERIFY(!shell->rail()->entry("rail-chats")->look().active);
    }

    void counts_data() {
        QTest::addColumn<QList<QJsonObject>>("conversations");
        QTest::addColumn<QJsonArray>("groups");
        QTest::addColumn<QJsonArray>("queue");
        QTest::addColumn<QList<qint64>>("expected");  // chats, groups, context, site
        QTest::newRow("nothing") << QList<QJsonObject>{} << QJsonArray{} << QJsonArray{} << QList<qint64>{0, 0, 0, 0};
        // Conversation 5 is a group with 3 unread: it counts under both Chats and Groups, and its
        // entry in the group list does not add another 3. Group 9 is known only from the group
        // list and counts under Groups alone. Chats is 3 + 1 = 4, Groups is 3 + 2 = 5.
        QTest::newRow("group counts twice, list-only group once")
            << QList<QJsonObject>{conv(5, "groups", 3), conv(6, "chats", 1)}
            << QJsonArray{QJsonObject{{"conversation_id", 5}, {"unread_count", 3}}, QJsonObject{{"id", 9}, {"unread_count", 2}}}
            << QJsonArray{} << QList<qint64>{4, 5, 0, 0};
        // Conversation 8 has 6 unread but no has_messages, so it adds nothing and the context
        // count stays at 4. Neither conversation counts under Chats.
        QTest::newRow("context needs messages")
            << QList<QJsonObject>{conv(7, "context", 4, {{"has_messages", true}}), conv(8, "context", 6)} << QJsonArray{}
            << QJsonArray{} << QList<qint64>{0, 0, 4, 0};
        QTest::newRow("site")
            << QList<QJsonObject>{conv(10, "site", 2)} << QJsonArray{} << QJsonArray{} << QList<qint64>{0, 0, 0, 2};
        // Each waiting item counts as 1. For site, the first item counts, the second already has
        // the user as participant and the third is not pending. For portal, which counts under
        // context, only the first qualifies: the second has no messages and the third already has
        // a group. That gives 1 and 1.
        QTest::newRow("waiting queue")
            << QList<QJsonObject>{} << QJsonArray{}
            << QJsonArray{QJsonObject{{"kind", "site"}, {"pending", true}},
                          QJsonObject{{"kind", "site"}, {"pending", true}, {"is_participant", true}},
                          QJsonObject{{"kind", "site"}, {"pending", false}},
                          QJsonObject{{"kind", "portal"}, {"pending", true}, {"has_messages", true}},
                          QJsonObject{{"kind", "portal"}, {"pending", true}},
                          QJsonObject{{"kind", "portal"}, {"pending", true}, {"has_messages", true}, {"has_group", true}}}
            << QList<qint64>{0, 0, 1, 1};
        // Text and negative numbers count as 0, so -3 does not lower a total. The expected -1 for
        // Groups is a marker, not a count: 1e300 fits no 64-bit integer, so counts() only requires
        // a result that is not negative.
        QTest::newRow("bad values")
            << QList<QJsonObject>{QJsonObject{{"id", "x"}, {"unread_count", "lots"}, {"list_tab", 5}},
                                  QJsonObject{{"id", 4}, {"unread_count", -3}}}
            << QJsonArray{QJsonObject{{"unread_count", QJsonValue()}}, QJsonValue(7), QJsonObject{{"id", 2}, {"unread_count", 1e300}}}
            << QJsonArray{QJsonValue("site"), QJsonObject{}} << QList<qint64>{0, -1, 0, 0};
    }
    void counts() {
        QFETCH(QList<QJsonObject>, conversations);
        QFETCH(QJsonArray, groups);
        QFETCH(QJsonArray, queue);
        QFETCH(QList<qint64>, expected);
        QList<GroupItem> groupItems;
        // toObject() turns a value that is not an object, such as the bare 7, into an empty
        // object, so the broken entries still reach the counting as empty groups.
        for (const QJsonValue& g : groups) groupItems << GroupItem(g.toObject());
        const std::optional<ExternalQueue> q = ExternalQueue::fromJson(QJsonObject{{"items", queue}});
        const QHash<HomeTab, qint64> counts = homeTabCounts(convs(conversations), groupItems, q);
        // A tab missing from the hash is read as 0, so the test accepts both a missing entry and a
        // stored zero.
        QCOMPARE(counts.value(HomeTab::chats, 0), expected[0]);
        if (expected[1] >= 0) QCOMPARE(counts.value(HomeTab::groups, 0), expected[1]);
        else QVERIFY(counts.value(HomeTab::groups, 0) >= 0);
        QCOMPARE(counts.value(HomeTab::context, 0), expected[2]);
        QCOMPARE(counts.value(HomeTab::site, 0), expected[3]);
    }

    void stripShowsTheCounts() {
        ShellWorld world;
        auto shell = shownShell(700, 700);
        // Set while the shell is already on screen, and no events are pumped before the checks:
        // the strip follows the store at once. The store's group list is empty here, so the 3
        // under Groups comes from the conversation itself.
        ChatController::I().conversations.set(convs({conv(5, "groups", 3)}));
        QCOMPARE(shell->tabStrip()->button(HomeTab::chats)->count(), 3);
        QCOMPARE(shell->tabStrip()->button(HomeTab::groups)->count(), 3);
        QCOMPARE(shell->tabStrip()->button(HomeTab::site)->count(), 0);
    }
};
QUILTA_TEST(HomeShellTabsTest)

class HomeShellPanesTest : public QObject {
    Q_OBJECT
private slots:
    // The inner block ends the first shell before the pane state is reset. The second shell can
    // then get its width only from the stored preference, as it would after a restart.
    void dividerDragsResetsAndIsRemembered() {
        ShellWorld world;
        {
            auto shell = shownShell(1400, 800);
            ShellPaneDivider* divider = shell->divider();
            QCOMPARE(shell->listColumn()->width(), 360);
            // A point inside the divider, taken once as a screen position. The moves are offsets
            // from it, so they do not shift when the divider does.
            const QPointF mid = divider->mapToGlobal(QPointF(3, 100));
            sendMouse(divider, QEvent::MouseButtonPress, mid, Qt::LeftButton, Qt::LeftButton);
            QVERIFY(divider->dragging());
            QCOMPARE(divider->lineWidth(), 3.0);
            for (int i = 1; i <= 8; ++i) {
                // Eight moves of 10 px take the list from 360 to 440. Each is followed by 100 ms
                // on the hand-driven clock, 800 ms in all, yet nothing is stored: every move
                // starts the 400 ms wait again.
                sendMouse(divider, QEvent::MouseMove, mid + QPointF(10 * i, 0), Qt::NoButton, Qt::LeftButton);
                // The divider follows the list pane; the next move is measured from there.
                world.clock().advance(100);
            }
            sendMouse(divider, QEvent::MouseButtonRelease, mid + QPointF(80, 0), Qt::LeftButton, Qt::NoButton);
            QVERIFY(!divider->dragging());
            QCOMPARE(DesktopPane::I().listWidth().value(), 440.0);
            QCOMPARE(shell->listColumn()->width(), 440);
            // x is relative to the divider's parent, where the list begins at 0, so it equals the
            // list's width.
            QCOMPARE(shell->divider()->x(), 440);
            // Written once, 400 ms after the last movement.
            QVERIFY(Prefs::I().getString(DesktopPane::kListWidthKey).isEmpty());
            world.clock().advance(400);
            QCOMPARE(Prefs::I().getString(DesktopPane::kListWidthKey), QStringLiteral("440"));
            // Far beyond the bounds: at most 600 at this width.
            sendMouse(divider, QEvent::MouseButtonPress, mid, Qt::LeftButton, Qt::LeftButton);
            sendMouse(divider, QEvent::MouseMove, mid + QPointF(900, 0), Qt::NoButton, Qt::LeftButton);
            // The release is sent at the starting point, yet the list stays at 600: letting go
            // ends the drag without moving the divider.
            sendMouse(divider, QEvent::MouseButtonRelease, mid, Qt::LeftButton, Qt::NoButton);
            QCOMPARE(shell->listColumn()->width(), 600);
            // A double click goes back to 360.
            sendMouse(divider, QEvent::MouseButtonDblClick, mid, Qt::LeftButton, Qt::LeftButton);
            QCOMPARE(shell->listColumn()->width(), 360);
            world.clock().advance(400);
            // The second argument is the window's width, which sets the upper bound. The clock
            // then advances 400 ms so that 480 is written before the shell ends; without that step
            // the restart below would find an older value.
            DesktopPane::I().setListWidth(480, 1400);
            world.clock().advance(400);
        }
        // The next start of the program reads the width back.
        DesktopPane::resetForTest();
        // The preference outlives the reset of the pane state, which is what the next two checks
        // depend on.
        auto shell = shownShell(1400, 800);
        QCOMPARE(DesktopPane::I().listWidth().value(), 480.0);
        QCOMPARE(shell->listColumn()->width(), 480);
        // A narrower window bounds it without forgetting it.
        shell->resize(1000, 800);
        // A window of 1000 still has room for 480, but at 900 the list is held to 450, half the
        // window. The bound applies to what is shown, while the wanted width stays at 480 for when
        // the window grows again.
        QCOMPARE(shell->listColumn()->width(), 480);
        shell->resize(900, 800);
        QCOMPARE(shell->listColumn()->width(), 450);
        QCOMPARE(DesktopPane::I().listWidth().value(), 480.0);
    }

    void storedWidthOutsideTheBoundsIsIgnored_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("width");
        // A stored value out of range is dropped for the default and not pulled to the nearest
        // bound: 650 gives 360, not 600. The upper bound itself, 600, is accepted, while 299 falls
        // just below the least width of 300.
        QTest::newRow("650") << "650" << 360;
        QTest::newRow("600") << "600" << 600;
        QTest::newRow("299") << "299" << 360;
        QTest::newRow("text") << "wide" << 360;
    }
    void storedWidthOutsideTheBoundsIsIgnored() {
        QFETCH(QString, stored);
        QFETCH(int, width);
        ShellWorld world;
        // Written after the world has reset the pane state and before the shell is built, so the
        // shell's first reading of the width already finds it.
        Prefs::I().setString(DesktopPane::kListWidthKey, stored);
        auto shell = shownShell(1400, 800);
        QCOMPARE(shell->listColumn()->width(), width);
    }

    void nineConversationsLeaveEightAlive() {
        ShellWorld world;
        // Records each build in order, so the counts at the end tell a view that was kept from one
        // that was built again. It is declared before the shell because the factory refers to it.
        QList<qint64> built;
        auto shell = shownShell(1280, 800);
        shell->setConversationFactory([&built](qint64 id) {
            built << id;
            auto* view = new QLabel(QStringLiteral("room %1").arg(id));
            return view;
        });
        QCOMPARE(shownChatKey(*shell), QStringLiteral("room-null"));
        QVERIFY(qobject_cast<DesktopEmptyPane*>(shell->chatPane()->pageFor("room-null")));
        // The ninth conversation exceeds the limit of eight, so the one opened longest ago, 1,
        // loses its view.
        for (qint64 id = 1; id <= 9; ++id) shell->openConversation(id);
        QCOMPARE(shell->recentRooms(), (QList<qint64>{2, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(shownChatKey(*shell), QStringLiteral("room-9"));
        QVERIFY(!shell->chatPane()->pageFor("room-1"));
        QWidget* two = shell->chatPane()->pageFor("room-2");
        QVERIFY(two);
        // Opening 2 again moves it to the end: 3, 4, 5, 6, 7, 8, 9, 2. Opening 1 next therefore
        // drops 3 and not 2, which is why room-3 is the missing page at the end.
        shell->openConversation(2);
        QCOMPARE(shell->chatPane()->pageFor("room-2"), two);  // kept alive
        shell->openConversation(1);
        QCOMPARE(built.count(1), 2);  // rebuilt from scratch
        QCOMPARE(built.count(2), 1);
        QCOMPARE(shell->recentRooms().size(), HomeShell::kMaxRecentRooms);
        QVERIFY(!shell->chatPane()->pageFor("room-3"));
    }

    // The list runs from oldest to most recent and holds no id twice. Opening a listed id moves it
    // to the end without dropping another; only a new id beyond the eighth pushes out the first.
    void recentRooms_data() {
        QTest::addColumn<QList<qint64>>("before");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QList<qint64>>("after");
        QTest::newRow("first") << QList<qint64>{} << qint64(4) << QList<qint64>{4};
        QTest::newRow("moves to the end") << QList<qint64>{4, 5, 6} << qint64(4) << QList<qint64>{5, 6, 4};
        QTest::newRow("ninth drops the oldest") << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8} << qint64(9)
                                                << QList<qint64>{2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("already last") << QList<qint64>{1, 2} << qint64(2) << QList<qint64>{1, 2};
    }
    // Works on plain lists without a shell, since withRecentRoom returns the new list instead of
    // changing a shell's state.
    void recentRooms() {
        QFETCH(QList<qint64>, before);
        QFETCH(qint64, id);
        QFETCH(QList<qint64>, after);
        QCOMPARE(HomeShell::withRecentRoom(before, id), after);
    }

    // The selection does not wrap around: at either end it stays where it is. A selection that is
    // not in the list is treated like none, so a step forward starts at the first id and a step
    // back at the last.
    void keyboardMoves_data() {
        QTest::addColumn<QList<qint64>>("listed");
        QTest::addColumn<qint64>("selected");  // 0: none
        QTest::addColumn<int>("step");
        QTest::addColumn<qint64>("expected");  // 0: nothing selected
        const QList<qint64> ids{10, 20, 30};
        QTest::newRow("empty list") << QList<qint64>{} << qint64(0) << 1 << qint64(0);
        QTest::newRow("none, next: first") << ids << qint64(0) << 1 << qint64(10);
        QTest::newRow("none, previous: last") << ids << qint64(0) << -1 << qint64(30);
        QTest::newRow("unlisted, next: first") << ids << qint64(99) << 1 << qint64(10);
        QTest::newRow("last, next: stays") << ids << qint64(30) << 1 << qint64(30);
        QTest::newRow("first, previous: stays") << ids << qint64(10) << -1 << qint64(10);
        QTest::newRow("middle, previous") << ids << qint64(20) << -1 << qint64(10);
        QTest::newRow("middle, next") << ids << qint64(20) << 1 << qint64(30);
    }
    void keyboardMoves() {
        QFETCH(QList<qint64>, listed);
        QFETCH(qint64, selected);
        QFETCH(int, step);
        QFETCH(qint64, expected);
        ShellWorld world;
        auto shell = shownShell(1280, 800);
        if (selected) DesktopPane::I().selectedId().set(selected);
        // Gives the order directly instead of through a list pane, so the rows do not depend on
        // how conversations are sorted or filtered.
        shell->setListedIds(listed);
        // The shell installs this hook in the shared pane state when it is built. Checking it
        // first makes a missing hook a plain failure instead of a call through an empty function.
        QVERIFY(DesktopPane::I().homeOps().moveSelection);
        DesktopPane::I().homeOps().moveSelection(step);
        const std::optional<qint64> now = DesktopPane::I().selectedId().value();
        if (!expected) QCOMPARE(now, selected ? std::optional<qint64>(selected) : std::nullopt);
        else QCOMPARE(now, std::optional<qint64>(expected));
    }
};
QUILTA_TEST(HomeShellPanesTest)

class HomeShellNavigationTest : public QObject {
    Q_OBJECT
private slots:
    void railChoicesOpenPages() {
        ShellWorld world;
        world.loadMenu(shellMenu());
        auto shell = shownShell(1280, 800);
        DesktopRail* rail = shell->rail();
        QVERIFY(rail->entry("rail-tasks"));
        QTest::mouseClick(rail->entry("rail-tasks"), Qt::LeftButton);
        // The page's key is the entry's target unchanged, which is how a later click on the same
        // entry finds the page again.
        QCOMPARE(DesktopPane::I().page().value()->key, QStringLiteral("tab:1"));
        auto* tasks = qobject_cast<UnavailablePage*>(shell->pages()->shownWidget());
        QVERIFY(tasks);
        // The menu entry carries no label of its own, so the title comes from its target.
        QCOMPARE(tasks->title(), QStringLiteral("Tasks"));
        QVERIFY(shown(shell->pages()->areaFor("tab:1"), shell.get()));
        // In the wide layout a page takes the place of the panes, so the list is hidden while the
        // page is open.
        QVERIFY(!shown(shell->listColumn(), shell.get()));
        QVERIFY(rail->entry("rail-tasks")->look().active);

        // A module no screen knows: the stand-in page, titled with the entry's label.
        rail->entry("rail-odd")->click();
        auto* odd = qobject_cast<UnavailablePage*>(shell->pages()->shownWidget());
        QVERIFY(odd);
        QCOMPARE(odd->target(), QStringLiteral("screen:nonesuch"));

        // Groups: the page closes and the tab changes.
        rail->entry("rail-groups")->click();
        QVERIFY(!DesktopPane::I().page().value());
        QCOMPARE(shell->tab(), HomeTab::groups);
        QVERIFY(shown(shell->listColumn(), shell.get()));
        QVERIFY(rail->entry("rail-chats")->look().active);

        // The same page again, with its state.
        rail->entry("rail-tasks")->click();
        // Compares pointers: another page and a change of tab came in between, and the first page
        // must still be the same widget.
        QCOMPARE(shell->pages()->shownWidget(), tasks);
    }

    void installedScreensAreUsed() {
        ShellWorld world;
        world.loadMenu(shellMenu());
        int builds = 0;
        // The builder is registered under the module's name without the "screen:" prefix that the
        // menu target carries.
        Routes::setPageBuilder("announcements", [&builds](const PageArgs& args) {
            ++builds;
            auto* page = new QLabel(QStringLiteral("news: ") + args.label);
            page->setObjectName("announcements-screen");
            return page;
        });
        auto shell = shownShell(1280, 800);
        shell->rail()->entry("rail-news")->click();
        QCOMPARE(shell->pages()->shownWidget()->objectName(), QStringLiteral("announcements-screen"));
        DesktopPane::I().closePage();
        shell->rail()->entry("rail-news")->click();
        // closePage() hides the page and keeps it for later, so the second click shows the
        // existing widget and the builder is not called again.
        QCOMPARE(builds, 1);
        // Opened by the routes (a shortcut, a button) rather than the rail: the same page host.
        Routes::openSettings();
        QCOMPARE(shell->pages()->shownPageKey(), std::optional<QString>("screen:settings"));
        QVERIFY(shown(shell->pages()->areaFor("screen:settings"), shell.get()));
        QVERIFY(shell->rail()->entry("rail-settings")->look().active);
    }

    // Pages of the rail take no text from their key: the partners page opens on the directory,
    // not on a company named "partners"; the generic record list still reads its module key.
    void pagesGetTheirOwnArguments() {
        ShellWorld world;
        // In "screen:screen:tickets" the first "screen:" marks the kind of target and the rest,
        // "screen:tickets", is the module's key. That key has no builder of its own, so it reaches
        // module_list as its text.
        world.loadMenu(jMenu({jSection("work", {jItem("partners", "screen:partners", {{"icon", "fa-handshake"}}),
                                                jItem("ops", "screen:screen:tickets", {{"icon", "fa-wrench"}})})}));
        QMap<QString, PageArgs> built;
        for (const char* kind : {"partners", "module_list"}) {
            const QString k = QString::fromLatin1(kind);
            // k is captured by value because it ends with each pass of the loop, while the builder
            // runs later. The map outlives the shell and can be captured by reference.
            Routes::setPageBuilder(k, [&built, k](const PageArgs& args) {
                built.insert(k, args);
                return new QLabel(k);
            });
        }
        auto shell = shownShell(1280, 800);
        shell->rail()->entry("rail-partners")->click();
        QVERIFY(built.contains("partners"));
        QCOMPARE(built.value("partners").text, QString());
        QCOMPARE(shell->pages()->shownPageKey(), std::optional<QString>("screen:partners"));
        shell->rail()->entry("rail-ops")->click();
        QVERIFY(built.contains("module_list"));
        QCOMPARE(built.value("module_list").text, QStringLiteral("screen:tickets"));
    }

    void reportsArePushedOnceTheirScreenExists() {
        ShellWorld world;
        Navigator nav;
        // Handed to the navigator as its first route, so the test does not delete it. The report
        // route needs a navigator to be pushed on, which a bare shell from shownShell() would not
        // have.
        auto* shell = new HomeShell(HomeContext{7, "en", "home-7-en"}, false);
        nav.setFirst(shell, "/");
        nav.resize(1280, 800);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        // No report screen yet: a stand-in page over the panes.
        shell->openTarget(MenuItemData::fromJson(jItem("r", "report:12")));
        // The target "report:12" becomes the key "report/12", the same form as the route name used
        // once a screen exists.
        QCOMPARE(shell->pages()->shownPageKey(), std::optional<QString>("report/12"));
        QVERIFY(qobject_cast<UnavailablePage*>(shell->pages()->shownWidget()));
        QCOMPARE(nav.depth(), 1);
        DesktopPane::I().closePage();
        // With one: pushed as the route report/12.
        Routes::setPageBuilder("report", [](const PageArgs& args) { return new QLabel(QString::number(args.id)); });
        shell->openTarget(MenuItemData::fromJson(jItem("r", "report:13")));
        QCOMPARE(nav.routeNames().last(), QStringLiteral("report/13"));
        QVERIFY(!DesktopPane::I().page().value());
        // Targets without a valid number open nothing.
        nav.popToFirst();
        // Neither 0 nor text is a usable report number, even though a builder is registered by
        // now. Both must leave the route stack and the page state untouched.
        shell->openTarget(MenuItemData::fromJson(jItem("r", "report:0")));
        shell->openTarget(MenuItemData::fromJson(jItem("r", "report:abc")));
        QCOMPARE(nav.depth(), 1);
        QVERIFY(!DesktopPane::I().page().value());
    }

    void menuChangeDropsPagesItNoLongerNames() {
        ShellWorld world;
        world.loadMenu(shellMenu());
        auto shell = shownShell(1280, 800);
        shell->rail()->entry("rail-tasks")->click();
        QVERIFY(DesktopPane::I().pageFor("tab:1"));
        // Loading a second menu reaches the shell that is already running. The new menu does not
        // name tab:1, so the open page is closed and forgotten and the list comes back in its
        // place.
        world.loadMenu(jMenu({jSection("quilta", {jItem("chats", "chat:0")})}));
        QVERIFY(!DesktopPane::I().pageFor("tab:1"));
        QVERIFY(!DesktopPane::I().page().value());
        QVERIFY(shown(shell->listColumn(), shell.get()));
    }

    // Other pages stay alive after closePage(); the office page does so only while its background
    // preference is on. The removal happens in the event loop, hence pumpEvents() before each
    // check.
    void officePageEndsWhenLeftUnlessKeptInTheBackground() {
        ShellWorld world;
        auto shell = shownShell(1280, 800);
        OfficePreferences::background().set(false);
        shell->pages()->openModule("office", "Office");
        QWidget* first = shell->pages()->areaFor("screen:office");
        QVERIFY(first);
        DesktopPane::I().closePage();
        pumpEvents();
        QVERIFY(!shell->pages()->areaFor("screen:office"));
        OfficePreferences::background().set(true);
        shell->pages()->openModule("office", "Office");
        // A QPointer becomes null when the widget is deleted, so the last check can tell whether
        // it still exists. A raw pointer would stay non-null and prove nothing.
        QPointer<QWidget> second = shell->pages()->areaFor("screen:office");
        DesktopPane::I().closePage();
        pumpEvents();
        QVERIFY(second);
    }

    // handleBack() undoes one step per call and reports whether there was one: first a route
    // inside the page, then the page itself. With nothing open it returns false, which leaves the
    // step to the caller.
    void backGoesThroughThePageFirst() {
        ShellWorld world;
        auto shell = shownShell(1280, 800);
        QVERIFY(!shell->handleBack());
        shell->pages()->openTasks();
        // Opened without a menu entry: titled as the menu would label its target.
        QCOMPARE(qobject_cast<UnavailablePage*>(shell->pages()->shownWidget())->title(), QStringLiteral("Tasks"));
        PanePageRef page = DesktopPane::I().page().value();
        // Each page has a navigator of its own, separate from the application's, so pushing here
        // leaves the shell's route as it is.
        auto* nav = qobject_cast<Navigator*>(page->navigator.data());
        QVERIFY(nav);
        nav->push(new QLabel("inner"), "inner");
        QVERIFY(shell->handleBack());
        QCOMPARE(nav->depth(), 1);
        QVERIFY(DesktopPane::I().page().value());
        QVERIFY(shell->handleBack());
        QVERIFY(!DesktopPane::I().page().value());
    }

    void linksAndNotificationRequests() {
        ShellWorld world;
        QList<qint64> directAsked;
        // The outer lambda only records the id and calls an inner coroutine that captures nothing.
        // The id is passed as a parameter because parameters are copied into the coroutine's
        // frame, whereas captures live in the lambda object and may be gone when the coroutine
        // resumes.
        HomeShell::plugins().openDirect = [&directAsked](qint64 userId) -> QCoro::Task<std::optional<qint64>> {
            directAsked << userId;
            return [](qint64 uid) -> QCoro::Task<std::optional<qint64>> { co_return uid + 1000; }(userId);
        };
        // A link that came before the shell existed is handled after its first frame.
        DeepLinks::I().accept(QUrl("quilta://add?c=AB12"));
        Navigator nav;
        auto* shell = new HomeShell(HomeContext{7, "en", "home-7-en"}, false);
        nav.setFirst(shell, "/");
        nav.resize(1280, 800);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        pumpEvents();
        QCOMPARE(nav.routeNames().last(), QStringLiteral("add_by_code"));
        // The link is cleared once handled, so a shell built later does not open it again.
        QVERIFY(!DeepLinks::I().link().value());
        nav.popToFirst();

        DeepLinks::I().accept(QUrl("quilta://office?peer=42"));
        // The direct conversation is looked up asynchronously, so the test waits for it: peer 42
        // comes back as conversation 42 + 1000 = 1042.
        QVERIFY(waitUntil([] { return DesktopPane::I().selectedId().value() == std::optional<qint64>(1042); }, 2000));
        QCOMPARE(directAsked, QList<qint64>{42});
        // A peer that is not a number must not reach openDirect at all, so the list of asked ids
        // stays as it was.
        DeepLinks::I().accept(QUrl("quilta://office?peer=abc"));
        pumpEvents();
        QCOMPARE(directAsked, QList<qint64>{42});

        // The id arrives as text here and as a number in the next test; both forms must work. The
        // request is passed by reference and emptied when handled, which is how the caller learns
        // that it is done.
        std::optional<QJsonObject> request = QJsonObject{{"conversation_id", "12"}};
        QVERIFY(shell->handleOpenRequest(request));
        QVERIFY(!request);
        QCOMPARE(DesktopPane::I().selectedId().value(), std::optional<qint64>(12));
        // The pending open request of a notification click, taken while the shell is on screen.
        PushService::I().requestConversation(14);
        // No waiting is needed: a shell on screen takes the request as soon as it is made.
        QCOMPARE(DesktopPane::I().selectedId().value(), std::optional<qint64>(14));
        QVERIFY(!PushService::I().openRequest().value());
    }

    // A click that came while no shell was on screen (a rebuild) waits for the next shell's
    // first frame; a shell built but not shown leaves it pending.
    void aPendingOpenRequestWaitsForAShownShell() {
        ShellWorld world;
        PushService::I().requestConversation(21);
        // Built but never shown, so the request must still be there after the events have run.
        auto hidden = std::make_unique<HomeShell>(HomeContext{7, "en", "home-7-en"}, false);
        pumpEvents();
        QCOMPARE(*PushService::I().openRequest().value(), (QJsonObject{{"conversation_id", 21}}));
        // Ends the hidden shell first, so that the shown one is the only shell that can take the
        // request.
        hidden.reset();
        auto shell = shownShell(1280, 800);
        QVERIFY(waitUntil([] { return !PushService::I().openRequest().value(); }, 2000));
        QCOMPARE(DesktopPane::I().selectedId().value(), std::optional<qint64>(21));
    }

    // A conversation that leaves the lists (left, deleted, handed on) closes where it shows: the
    // chat pane goes back to its placeholder with the side panel about it, a conversation pushed
    // on the application's navigator is popped; another conversation stays.
    void aRemovedConversationCloses() {
        ShellWorld world;
        ChatController& engine = ChatController::I();
        engine.conversations.set(convs({conv(5, "chats", 0), conv(6, "chats", 0), conv(7, "chats", 0)}));
        Navigator nav;
        auto* shell = new HomeShell(HomeContext{7, "en", "home-7-en"}, false);
        nav.setFirst(shell, "/");
        nav.resize(1400, 800);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        // Makes the test's navigator the application's one, which is where removed conversations
        // are looked for. It is detached at the end because nav is local and the shared key would
        // otherwise keep pointing at it.
        navigatorKey().attachNavigator(&nav);
        pumpEvents();
        shell->openConversation(5);
        // The key ties the panel to conversation 5. Removing 6 must leave the panel open, and
        // removing 5 must close it with the conversation.
        DesktopPane::I().openSide("chat_info/5", new QLabel());
        engine.removeConversationLocally(6);
        QCOMPARE(DesktopPane::I().selectedId().value(), std::optional<qint64>(5));
        QVERIFY(DesktopPane::I().side().value());
        engine.removeConversationLocally(5);
        QVERIFY(!DesktopPane::I().selectedId().value());
        QVERIFY(!DesktopPane::I().side().value());
        QVERIFY(shown(shell->chatPane()->findChild<DesktopEmptyPane*>(), shell));

        nav.push(new QLabel("other"), "user/3");
        nav.push(new QLabel("room"), "chat_room/7");
        // Conversation 5 is already closed, so a second removal must not pop whatever happens to
        // be on top: the shell, user/3 and chat_room/7 all stay.
        engine.removeConversationLocally(5);  // not shown any more: nothing else closes
        QCOMPARE(nav.depth(), 3);
        engine.removeConversationLocally(7);
        QCOMPARE(nav.routeNames(), (QStringList{"/", "user/3"}));
        navigatorKey().attachNavigator(nullptr);
    }

    // Widening the window across the breakpoint with a conversation pushed in the narrow layout
    // moves it into the wide layout's chat pane (no back arrow over a window without rail and
    // list); a page pushed over the conversation stays.
    void aPushedConversationMovesIntoThePaneWhenWidened() {
        ShellWorld world;
        ChatController& engine = ChatController::I();
        engine.conversations.set(convs({conv(5, "chats", 0), conv(6, "chats", 0)}));
        Navigator nav;
        auto* shell = new HomeShell(HomeContext{7, "en", "home-7-en"}, false);
        nav.setFirst(shell, "/");
        nav.resize(700, 800);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        navigatorKey().attachNavigator(&nav);
        pumpEvents();
        QVERIFY(!DesktopPane::I().wide);
        // In the narrow layout there is no chat pane to show it in, so the conversation is pushed
        // as a route of its own.
        shell->openConversation(5);
        QCOMPARE(nav.routeNames(), (QStringList{"/", "chat_room/5"}));
        nav.resize(1400, 800);
        // The pushed route may take a moment to go, so the test waits for the stack to hold the
        // shell alone before it checks the selection.
        QVERIFY(waitUntil([&nav] { return nav.routeNames() == QStringList{"/"}; }, 3000));
        QCOMPARE(DesktopPane::I().selectedId().value(), std::optional<qint64>(5));

        nav.resize(700, 800);
        pumpEvents();
        shell->openConversation(6);
        // Now the conversation is not the top route. Moving it into the pane would pull it out
        // from under the person page, so the whole stack has to stay as it is.
        nav.push(new QLabel("person"), "user/3");
        nav.resize(1400, 800);
        pumpEvents();
        QCOMPARE(nav.routeNames(), (QStringList{"/", "chat_room/6", "user/3"}));
        navigatorKey().attachNavigator(nullptr);
    }
};
QUILTA_TEST(HomeShellNavigationTest)

class HomeShellLifecycleTest : public QObject {
    Q_OBJECT
private slots:
    // The pane state is shared and outlives the shell. Hooks, pages or a selection left in it
    // would still refer to a shell that is gone, so each kind is set up first and checked after
    // the shell ends.
    void endClearsThePaneState() {
        ShellWorld world;
        auto shell = shownShell(1400, 800);
        QCOMPARE(DesktopPane::I().home(), shell.get());
        QVERIFY(DesktopPane::I().homeOps().newChat);
        shell->pages()->openTasks();
        shell->openConversation(5);
        DesktopPane::I().openSide("user/5", new QLabel());
        shell.reset();
        DesktopPane& pane = DesktopPane::I();
        QVERIFY(!pane.home());
        QVERIFY(!pane.homeOps().focusSearch && !pane.homeOps().newChat && !pane.homeOps().moveSelection);
        QVERIFY(!pane.wide);
        QVERIFY(pane.pages().isEmpty());
        QVERIFY(!pane.page().value());
        QVERIFY(!pane.selectedId().value());
        QVERIFY(!pane.side().value());
    }

    // Two shells overlap here, the new one being built before the old one ends. The old shell's
    // clean-up must clear the shared state only while it is still the registered one, or it would
    // wipe what the new shell has just set.
    void aReplacingShellKeepsItsRegistration() {
        ShellWorld world;
        auto first = shownShell(1400, 800);
        auto second = shownShell(1400, 800);
        QCOMPARE(DesktopPane::I().home(), second.get());
        second->openConversation(3);
        first.reset();
        QCOMPARE(DesktopPane::I().home(), second.get());
        QVERIFY(DesktopPane::I().wide);
        QCOMPARE(DesktopPane::I().selectedId().value(), std::optional<qint64>(3));
        QVERIFY(DesktopPane::I().homeOps().moveSelection);
    }

    void signingOutReplacesTheShell() {
        ShellWorld world;
        // Makes the application build its home from a HomeShell with services off, as shownShell()
        // does.
        QuiltaApp::factories().home = [](const HomeContext& ctx) -> QWidget* { return new HomeShell(ctx, false); };
        QuiltaApp app;
        app.resize(1280, 800);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        pumpEvents();
        auto* shell = qobject_cast<HomeShell*>(app.content());
        QVERIFY(shell);
        // The key is made of the user's id and the language, so a different user or language gives
        // a different key.
        QCOMPARE(shell->context().key, QStringLiteral("home-7-en"));
        shell->pages()->openSettings();
        // A page is left open on purpose, so that signing out has pane state to clear.
        QVERIFY(DesktopPane::I().page().value());
        runTask(Session::I().logout());
        pumpEvents();
        QVERIFY(!qobject_cast<HomeShell*>(app.content()));
        QVERIFY(!DesktopPane::I().home());
        QVERIFY(DesktopPane::I().pages().isEmpty());
        QVERIFY(!DesktopPane::I().page().value());
    }

    // Saves pictures for people to look at and compares nothing. It fails only if the demo
    // workspace cannot be opened or read.
    void pictures() {
        ShellWorld world;
        world.loadMenu(devserver::demoMenu(), devserver::demoMenuBadges().value("counters").toObject());
        QFile doc(":/demo/workspace.json");
        QVERIFY(doc.open(QIODevice::ReadOnly));
        QString error;
        const std::optional<devserver::DemoWorkspace> demo = devserver::DemoWorkspace::load(doc.readAll(), &error);
        QVERIFY2(demo, qPrintable(error));
        QList<Conversation> list;
        for (const QJsonValue& c : demo->conversationsJson()) list << Conversation::fromJson(c);
        ChatController::I().conversations.set(list);
        QList<GroupItem> groups;
        for (const QJsonValue& g : demo->groupsJson()) groups << GroupItem(g.toObject());
        ChatController::I().groups.set(groups);
        ChatController::I().unreadTotal.set(4);
        HomeShell::plugins().storiesEnabled = [] { return true; };
        struct Size {
            int w, h;
            const char* name;
        };
        // Three layouts in turn: 1280 and 1000 are wide, 800 is narrow. Each size gets a new
        // shell, and the previous one clears the pane state as it ends, so no picture depends on
        // the one before.
        for (const Size& size : {Size{1280, 800, "shell-1280x800"}, Size{1000, 700, "shell-1000x700"}, Size{800, 600, "shell-800x600"}}) {
            auto shell = shownShell(size.w, size.h);
            if (!list.isEmpty()) shell->openConversation(list.first().id());
            pumpEvents();
            saveShot(shell.get(), size.name);
        }
        auto shell = shownShell(800, 600);
        shell->openDrawer();
        saveShot(shell.get(), "shell-800x600-drawer");
        // The drawer is closed before the page is opened, so the next picture shows the page
        // alone.
        shell->closeDrawer();
        shell->pages()->openTasks();
        saveShot(shell.get(), "shell-800x600-page");
        // Reuses the narrow shell for the last picture: it is widened, its page closed and the
        // rail expanded, and the events are pumped so that the layout has settled before the shot.
        shell->resize(1280, 800);
        DesktopPane::I().closePage();
        DesktopPane::I().railExpanded().set(true);
        pumpEvents();
        saveShot(shell.get(), "shell-1280x800-expanded");
    }
};
QUILTA_TEST(HomeShellLifecycleTest)

#include "test_home_shell.moc"
