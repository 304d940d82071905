// The rail and the drawer offscreen: labels and tooltips by width, badges, the Stories entry,
// the highlight, railSection headings, the drawer's states and sign-out; pictures of both.
#include "core/net/api_test_env.h"
#include "core/text/app_lang.h"
#include "demo_menu.h"
#include "screens/home/menu_fixtures.h"
#include "home_shots.h"
#include "screens/home/app_drawer.h"
#include "screens/home/desktop_rail.h"
#include "screens/home/home_pages.h"
#include "screens/home/menu/menu_badges.h"
#include "screens/home/menu/menu_store.h"
#include "screens/home/menu/nav_targets.h"
#include "screens/home/nav_entry.h"
#include "screens/home/unavailable_page.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/badges.h"
#include "widgets/controls.h"
#include "widgets/ui_style.h"

#include <QtTest/QtTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace quilta;
using namespace quilta::test;

namespace {


// Loads `menu` and `counters` into the stores through the fake business server.
void loadMenu(MenuWorld& world, const QJsonObject& menu, const QJsonObject& counters = {}) {
    // Both replies are set before the loads run, because the requests are answered from whatever
    // is registered at that moment. With no `counters` given, the badge reply holds an empty
    // object and the counts read 0.
    world.dorvex().on(kRail, Reply::json(menu));
    world.dorvex().on(kBadges, Reply::json(QJsonObject{{"counters", counters}}));
    // Passing true makes the store ask the server even when a menu is already held;
    // DrawerTest::states relies on the same call to replace a loaded menu.
    runTask(MenuStore::I().load(true));
    runTask(MenuBadges::I().refresh());
}

// Two sections with a mix of target kinds. Only tasks and news carry a badge_key, "t" and "n", so
// the counters passed to loadMenu must use those names to show up. The drawer shows settings and
// profile at its bottom instead of among the sections.
QJsonObject smallMenu() {
    return jMenu({jSection("quilta", {jItem("chats", "chat:0", {{"icon", "fa-comments"}}),
                                      jItem("tasks", "tab:1", {{"icon", "fa-tasks"}, {"badge_key", "t"}}),
                                      jItem("news", "screen:announcements", {{"icon", "fa-bullhorn"}, {"badge_key", "n"}}),
                                      jItem("bot", "dm:5", {{"icon", "fa-robot"}})}),
                  jSection("account", {jItem("help", "web:https://x.test", {{"icon", "fa-question"}, {"external", true}}),
                                       jItem("settings", "screen:settings", {{"icon", "fa-cog"}}),
                                       jItem("profile", "screen:profile")})});
}

// Sets no label, so whatever title a page shows has to come from the key or the target: item("t",
// "tab:1") opens a page titled "Tasks".
MenuItemData item(const QString& key, const QString& target) {
    MenuItemData::Fields f;
    f.key = key;
    f.target = target;
    return MenuItemData(f);
}

MenuSection railSection(const QString& id, const QList<MenuItemData>& items) {
    MenuSection::Fields f;
    f.id = id;
    f.items = items;
    return MenuSection(f);
}

// The sign-out steps are free functions with no object to write to, so they share this static log.
// It outlives a single test run, which is why signOut() clears it before it starts.
QStringList& signOutLog() {
    static QStringList log;
    return log;
}

// Holds the last question put to answerYes or answerNo. It is static like the log and needs the
// same clearing, or a question from an earlier row could satisfy the check.
QString& askedQuestion() {
    static QString q;
    return q;
}

// Takes the place of the confirmation dialog: it records the question and answers at once, so
// signOut() can run to its end with nobody clicking. The question is passed by value, so the
// coroutine frame owns its copy.
QCoro::Task<bool> answerYes(QWidget*, QString question) {
    askedQuestion() = question;
    co_return true;
}

QCoro::Task<bool> answerNo(QWidget*, QString question) {
    askedQuestion() = question;
    co_return false;
}

// The co_return is what makes this a coroutine; without it the function would have to return a
// Task built some other way.
QCoro::Task<void> stopEngineStep() {
    signOutLog() << "stop";
    co_return;
}

// Records whether the menu was still held when this step ran. The plain "stories" expected by
// signOut() therefore proves two things: the step ran, and the menu had already been dropped by
// then.
void clearStoriesStep() { signOutLog() << (MenuStore::I().menu().value() ? "stories (menu held)" : "stories"); }

}  // namespace

// Qt Test runs the private slots, and feeds a slot from the one with the same name plus _data. The
// menu and badge stores are singletons, so a test creates its MenuWorld before the rail and relies
// on it to begin with no menu held.
class RailTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row. The checks read widths and entries
    // straight after a setter, so animations must be off, and the expected strings are English.
    void init() {
        setAnimationsEnabled(false);
        AppLang::code().set(QStringLiteral("en"));
    }

    // Labels need both conditions: the rail is expanding or expanded, and its width has reached
    // 200. At 199 they are still missing, at 200 they appear. When collapsing they go at once,
    // even while the rail is still 232 wide.
    void labelsAndTooltipsByWidth_data() {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("labelled");
        QTest::newRow("collapsed 56") << false << 56 << false;
        QTest::newRow("expanding at 199") << true << 199 << false;
        QTest::newRow("expanding at 200") << true << 200 << true;
        QTest::newRow("expanded 232") << true << 232 << true;
        QTest::newRow("collapsing at 232") << false << 232 << false;
        QTest::newRow("collapsing at 200") << false << 200 << false;
    }
    void labelsAndTooltipsByWidth() {
        QFETCH(bool, expanded);
        QFETCH(int, width);
        QFETCH(bool, labelled);
        MenuWorld world;
        loadMenu(world, smallMenu(), {{"t", 3}, {"n", 150}});
        DesktopRail rail(false);
        rail.setExpanded(expanded);
        rail.setRailWidth(width);
        QCOMPARE(rail.isLabelled(), labelled);
        QCOMPARE(rail.width(), width);

        NavEntry* tasks = rail.entry("rail-tasks");
        QVERIFY(tasks);
        QCOMPARE(tasks->look().labelled, labelled);
        QCOMPARE(tasks->look().count, 3);
        // A labelled entry needs no tooltip. Without labels the tooltip joins the name and the
        // count, "Tasks · 3", and leaves out the count part when there is none, as for "Calls"
        // below.
        QCOMPARE(tasks->toolTip(), labelled ? QString() : QStringLiteral("Tasks · 3"));
        NavEntry* news = rail.entry("rail-news");
        // The tooltip gives the full number, 150, although a badge for the same count is written
        // as "99+".
        QCOMPARE(news->toolTip(), labelled ? QString() : QStringLiteral("news · 150"));
        QCOMPARE(rail.entry("calls-rail")->toolTip(), labelled ? QString() : QStringLiteral("Calls"));
        QCOMPARE(rail.toggle()->toolTip(), labelled ? QStringLiteral("Collapse menu") : QStringLiteral("Expand menu"));
        // Heading and brand must not exist at all in the narrow layout; a widget that was merely
        // hidden would still be found by findChild and fail here.
        QCOMPARE(rail.findChild<QWidget*>("rail-heading-account") != nullptr, labelled);
        QCOMPARE(rail.findChild<QWidget*>("rail-brand") != nullptr, labelled);
    }

    void badgeSizes() {
        MenuWorld world;
        loadMenu(world, smallMenu(), {{"t", 3}, {"n", 150}});
        DesktopRail rail(false);
        rail.resize(56, 600);
        // The rectangle is copied and the entry is looked up again after setExpanded, because a
        // change rebuilds the rows and a kept NavEntry pointer could dangle.
        const QRectF collapsedBadge = rail.entry("rail-tasks")->badgeRect();
        QCOMPARE(collapsedBadge.height(), 16.0);  // small
        rail.setExpanded(true);
        QCOMPARE(rail.entry("rail-tasks")->badgeRect().height(), 18.0);  // normal size
        QVERIFY(rail.entry("rail-settings"));
        QCOMPARE(rail.entry("rail-settings")->look().count, 0);
        // A count of 0 gives an empty rectangle, so no room is taken for a badge.
        QVERIFY(rail.entry("rail-settings")->badgeRect().isEmpty());
        // The entry keeps the real count of 150; the cap is applied when the label text is made.
        QCOMPARE(unreadBadgeLabel(rail.entry("rail-news")->look().count), QStringLiteral("99+"));
    }

    // Chats and calls get their numbers from the setters and not from the server's counters, which
    // here hold just "t". The agents entry stays at 0, showing that neither setter spills over to
    // it.
    void countsOfChatsAndCalls() {
        MenuWorld world;
        loadMenu(world, smallMenu(), {{"t", 3}});
        DesktopRail rail(false);
        rail.setUnreadTotal(12);
        rail.setMissedCalls(2);
        QCOMPARE(rail.entry("rail-chats")->look().count, 12);
        QCOMPARE(rail.entry("calls-rail")->look().count, 2);
        QCOMPARE(rail.entry("agents-rail")->look().count, 0);
    }

    // Stories comes right after a chat:0 entry, and again after a second one, while calls-rail
    // follows the first alone. Without any chat:0, Stories leads the list and calls-rail is
    // absent. The second row also shows the divider between two sections.
    void storiesPlacement_data() {
        QTest::addColumn<QJsonObject>("menu");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("after chat:0") << jMenu({jSection("a", {jItem("chats", "chat:0"), jItem("t", "tab:1")})})
                                      << QStringList{"rail-chats", "stories-rail", "calls-rail", "rail-t"};
        QTest::newRow("no chat:0: first") << jMenu({jSection("a", {jItem("t", "tab:1")}), jSection("b", {jItem("u", "tab:2")})})
                                          << QStringList{"stories-rail", "rail-t", "rail-divider", "rail-u"};
        QTest::newRow("two chat:0") << jMenu({jSection("a", {jItem("c1", "chat:0"), jItem("c2", "chat:0")})})
                                    << QStringList{"rail-c1", "stories-rail", "calls-rail", "rail-c2", "stories-rail"};
    }
    void storiesPlacement() {
        QFETCH(QJsonObject, menu);
        QFETCH(QStringList, order);
        MenuWorld world;
        loadMenu(world, menu);
        DesktopRail rail(false);
        rail.setStoriesEnabled(true);
        QStringList shown = rail.layoutIdentities();
        // Parts of the layout without an identity are reported as empty strings; they are dropped
        // so that the order of the named ones can be compared.
        shown.removeAll(QString());
        QCOMPARE(shown, order);
        rail.setStoriesEnabled(false);
        QVERIFY(!rail.entry("stories-rail"));
    }

    void highlight() {
        MenuWorld world;
        loadMenu(world, smallMenu());
        DesktopRail rail(false);
        rail.setStoriesEnabled(true);
        // Collects every active entry instead of asking about one, so a comparison also fails when
        // two entries are highlighted together.
        const auto active = [&rail] {
            QStringList out;
            for (NavEntry* e : rail.entries())
                if (e->look().active) out << e->objectName();
            return out;
        };
        // Chats is highlighted before any page has been set.
        QCOMPARE(active(), QStringList{"rail-chats"});
        rail.setStatusActive(true);
        QCOMPARE(active(), QStringList{"stories-rail"});
        // The status flag is still true here, yet the page takes the highlight away from Stories.
        rail.setPage(QStringLiteral("screen:calls"));
        QCOMPARE(active(), QStringList{"calls-rail"});
        rail.setPage(QStringLiteral("screen:ai"));
        QCOMPARE(active(), QStringList{"agents-rail"});
    }

    // The list is built anew on each change: a count that changes keeps where the user scrolled,
    // and the page opened from far down the list keeps its highlighted entry in sight (it once
    // jumped back to the top, the highlight out of view and an entry near the top under the pointer).
    void scrolledListKeepsItsPlaceAndTheHighlightInView() {
        MenuWorld world;
        loadMenu(world, devserver::demoMenu(), devserver::demoMenuBadges().value("counters").toObject());
        DesktopRail rail(false);
        rail.setExpanded(true);
        // A height of 420 is much less than the demo menu needs, which gives the list something to
        // scroll.
        rail.resize(DesktopRail::kExpandedWidth, 420);
        rail.show();
        // Looks the scroll area up on each call, since a rebuild may have replaced it.
        const auto list = [&rail] { return rail.findChild<QScrollArea*>(QStringLiteral("rail-scroll")); };
        // The scroll range is known only after layout has run. A maximum above 200 also guarantees
        // that 150 is a valid position; with a smaller range QScrollBar would clamp it and the
        // comparison would mean nothing.
        QVERIFY(waitUntil([&] { return list() && list()->verticalScrollBar()->maximum() > 200; }, 3000));
        list()->verticalScrollBar()->setValue(150);
        // The new total triggers the rebuild, so the range has to be waited for again before the
        // position is read.
        rail.setUnreadTotal(42);
        QVERIFY(waitUntil([&] { return list()->verticalScrollBar()->maximum() > 200; }, 3000));
        QCOMPARE(list()->verticalScrollBar()->value(), 150);

        // Starts from the top, so the entry has to be brought into view by setPage.
        list()->verticalScrollBar()->setValue(0);
        rail.setPage(QStringLiteral("screen:partners"));
        NavEntry* partners = rail.entry(QStringLiteral("rail-partners"));
        QVERIFY(partners);
        QVERIFY(partners->look().active);
        const auto inView = [&] {
            const QRect shown(partners->mapTo(list()->viewport(), QPoint(0, 0)), partners->size());
            // Both rectangles are in viewport coordinates, and the entry must fit entirely. One
            // that has not been laid out has no height and does not count as visible.
            return partners->height() > 0 && list()->viewport()->rect().contains(shown);
        };
        QVERIFY(waitUntil(inView, 3000));
    }

    // With no menu held the rail has no entries, but the toggle stays usable. The signal carries
    // the wanted state: a collapsed rail asks for true.
    void withoutMenuOnlyToggle() {
        MenuWorld world;
        DesktopRail rail(false);
        QVERIFY(rail.entries().isEmpty());
        QVERIFY(rail.toggle());
        QSignalSpy spy(&rail, &DesktopRail::expandRequested);
        rail.toggle()->click();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toBool(), true);
    }

    // A menu that could not be loaded, with none kept from before, leaves a way to ask again.
    void failedMenuOffersTryAgain() {
        MenuWorld world;
        world.dorvex().on(kRail, Reply::drop());
        // The rail exists before the load fails, so it has to pick the failure up from the store
        // by itself.
        DesktopRail rail(false);
        runTask(MenuStore::I().load());
        NavEntry* retry = rail.entry(QStringLiteral("rail-retry"));
        QVERIFY(retry);
        // The collapsed rail has no room for text, so the reason is found in the tooltip; once
        // expanded, the entry's label says what a click does.
        QVERIFY(retry->toolTip().contains(QStringLiteral("Could not load the menu")));
        rail.setExpanded(true);
        rail.setAnimated(false);
        QCOMPARE(rail.entry(QStringLiteral("rail-retry"))->look().label, QStringLiteral("Try again"));

        // The working reply must be in place before the click, which starts a new request. That
        // request finishes later, hence the wait, and the poll looks the entry up afresh because
        // the retry row is replaced.
        world.dorvex().on(kRail, Reply::json(smallMenu()));
        rail.entry(QStringLiteral("rail-retry"))->click();
        QVERIFY(waitUntil([&rail] { return rail.entry(QStringLiteral("rail-tasks")) != nullptr; }, 5000));
        QVERIFY(!rail.entry(QStringLiteral("rail-retry")));
    }

    void clickEmitsEntry() {
        MenuWorld world;
        loadMenu(world, smallMenu());
        auto window = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(window.get());
        // Adding the rail to the window's layout makes the window its parent, so the unique_ptr to
        // the window frees both.
        auto* rail = new DesktopRail(false);
        row->addWidget(rail);
        window->resize(300, 700);
        window->show();
        // The simulated clicks need a window that is on screen and laid out, otherwise the entry
        // has no proper place to be hit.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QSignalSpy opened(rail, &DesktopRail::opened);
        QTest::mouseClick(rail->entry("rail-tasks"), Qt::LeftButton);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().value<MenuItemData>().target(), QStringLiteral("tab:1"));
        // Badges arriving later rebuild the rows; clicks still reach the new ones.
        world.dorvex().on(kBadges, Reply::json(QJsonObject{{"counters", QJsonObject{{"t", 9}}}}));
        runTask(MenuBadges::I().refresh());
        QCOMPARE(rail->entry("rail-tasks")->look().count, 9);
        QTest::mouseClick(rail->entry("rail-tasks"), Qt::LeftButton);
        QCOMPARE(opened.count(), 2);
    }

    // The section "account" has no title of its own here, so its id is upper-cased into "ACCOUNT".
    // The rail must be expanded first, since headings exist only when it is labelled.
    void sectionHeadingFromId() {
        MenuWorld world;
        loadMenu(world, smallMenu());
        DesktopRail rail(false);
        rail.setExpanded(true);
        auto* heading = rail.findChild<QLabel*>("rail-heading-account");
        QVERIFY(heading);
        QCOMPARE(heading->text(), QStringLiteral("ACCOUNT"));
    }

    // Saves images for a person to look at and compares nothing; it fails only if a window does
    // not appear.
    void pictures() {
        MenuWorld world;
        loadMenu(world, devserver::demoMenu(), devserver::demoMenuBadges().value("counters").toObject());
        NavUser user{7, QStringLiteral("Ana Souza"), QString()};
        for (bool expanded : {false, true}) {
            // A fresh rail for each state keeps the second picture free of anything left by the
            // first.
            DesktopRail rail(false);
            rail.setStoriesEnabled(true);
            rail.setStoriesUnseen(true);
            rail.setUnreadTotal(4);
            rail.setMissedCalls(1);
            rail.setUser(user);
            rail.setPage(QStringLiteral("tab:1"));
            rail.setExpanded(expanded);
            rail.resize(rail.railWidth(), 900);
            rail.show();
            QVERIFY(QTest::qWaitForWindowExposed(&rail));
            saveShot(&rail, expanded ? "rail-expanded" : "rail-collapsed");
        }
        AppDrawer drawer;
        drawer.setUnreadTotal(4);
        drawer.setUser(user);
        drawer.resize(AppDrawer::kWidth, 900);
        drawer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&drawer));
        saveShot(&drawer, "drawer");
    }
};
QUILTA_TEST(RailTest)

class DrawerTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        setAnimationsEnabled(false);
        AppLang::code().set(QStringLiteral("en"));
    }

    // Walks the drawer's main area through its states: empty before any load, spinner while the
    // first one runs, error when it fails with nothing held, then sections.
    void states() {
        MenuWorld world;
        AppDrawer drawer;
        QCOMPARE(drawer.mainState(), QStringLiteral("empty"));
        // The 100 ms delay keeps the request open long enough for the spinner to be seen. The task
        // is started without runTask for the same reason, and is run to its end after the check.
        world.dorvex().on(kRail, Reply::error(500, "down").after(100));
        auto task = MenuStore::I().load();
        QCOMPARE(drawer.mainState(), QStringLiteral("spinner"));
        runTask(std::move(task));
        QCOMPARE(drawer.mainState(), QStringLiteral("error"));
        QVERIFY(drawer.findChild<QWidget*>("drawer-retry"));

        world.dorvex().on(kRail, Reply::json(smallMenu()));
        drawer.findChild<QAbstractButton*>("drawer-retry")->click();
        QVERIFY(waitUntil([&drawer] { return drawer.mainState() == QLatin1String("sections"); }, 5000));

        // A later failure keeps the menu on screen.
        world.dorvex().on(kRail, Reply::error(500, "down"));
        runTask(MenuStore::I().load(true));
        QCOMPARE(drawer.mainState(), QStringLiteral("sections"));

        // Settings belongs to the bottom entries, so a menu holding nothing else leaves the main
        // area "empty" while drawer-s is still there.
        world.dorvex().on(kRail, Reply::json(jMenu({jSection("a", {jItem("s", "screen:settings")})})));
        runTask(MenuStore::I().load(true));
        QCOMPARE(drawer.mainState(), QStringLiteral("empty"));
        QVERIFY(drawer.entry("drawer-s"));
    }

    void sectionsCollapse() {
        MenuWorld world;
        loadMenu(world, smallMenu(), {{"t", 3}});
        AppDrawer drawer;
        QVERIFY(drawer.entry("drawer-tasks"));
        QCOMPARE(drawer.entry("drawer-tasks")->look().count, 3);
        QVERIFY(drawer.entry("agents-rail"));
        QVERIFY(!drawer.entry("stories-rail"));
        auto* heading = drawer.findChild<QAbstractButton*>("drawer-heading-quilta");
        QVERIFY(heading);
        QCOMPARE(heading->text(), QStringLiteral("QUILTA"));
        heading->click();
        // Collapsing removes the section's entries instead of hiding them, and leaves the other
        // section alone.
        QVERIFY(!drawer.entry("drawer-tasks"));
        QVERIFY(drawer.entry("drawer-help"));
        // The heading is fetched again rather than reusing the pointer, as the first click may
        // have rebuilt it.
        drawer.findChild<QAbstractButton*>("drawer-heading-quilta")->click();
        QVERIFY(drawer.entry("drawer-tasks"));
        // Unlike the rail, the drawer marks no entry as the current one.
        for (NavEntry* e : drawer.entries()) QVERIFY(!e->look().active);
    }

    // The profile entry takes the user's name and an avatar. With a default NavUser it falls back
    // to "My profile".
    void bottomEntries() {
        MenuWorld world;
        loadMenu(world, smallMenu());
        AppDrawer drawer;
        drawer.setUser(NavUser{7, QStringLiteral("Ana Souza"), QString()});
        QCOMPARE(drawer.entry("drawer-profile")->look().label, QStringLiteral("Ana Souza"));
        QVERIFY(drawer.entry("drawer-profile")->look().avatar.has_value());
        QCOMPARE(drawer.entry("drawer-settings")->look().label, QStringLiteral("Settings"));
        QCOMPARE(drawer.entry("drawer-settings")->look().count, 0);
        drawer.setUser(NavUser{});
        QCOMPARE(drawer.entry("drawer-profile")->look().label, QStringLiteral("My profile"));
    }

    void signOut_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }
    // The same sign-out is run with both answers, and the question must be asked either way. A
    // refusal has to leave the session, the menu and the counts untouched; a yes clears all three.
    void signOut() {
        QFETCH(bool, confirm);
        MenuWorld world;
        loadMenu(world, smallMenu(), {{"t", 3}});
        signOutLog().clear();
        askedQuestion().clear();
        AppDrawer drawer;
        drawer.setConfirm(confirm ? &answerYes : &answerNo);
        DrawerSignOutSteps s;
        s.stopEngine = &stopEngineStep;
        s.clearStories = &clearStoriesStep;
        drawer.setSignOutSteps(s);
        runTask(drawer.signOut());
        QCOMPARE(askedQuestion(), QStringLiteral("Sign out of QUILTA on this device?"));
        if (!confirm) {
            QVERIFY(signOutLog().isEmpty());
            QVERIFY(Session::I().isLoggedIn());
            QVERIFY(MenuStore::I().menu().value().has_value());
            QCOMPARE(MenuBadges::I().of("t"), 3);
            return;
        }
        // Checks order as well as presence: the engine stops before the stories are cleared, and
        // the second entry would read "stories (menu held)" if the menu were dropped too late.
        QCOMPARE(signOutLog(), (QStringList{"stop", "stories"}));
        QVERIFY(!Session::I().isLoggedIn());
        QVERIFY(!MenuStore::I().menu().value().has_value());
        QCOMPARE(MenuBadges::I().of("t"), 0);
    }
};
QUILTA_TEST(DrawerTest)

class HomePagesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { AppLang::code().set(QStringLiteral("en")); }

    // Every entry of the demo menu leads to a tab, a page or the outside.
    void everyDemoEntryLeadsSomewhere() {
        const WorkspaceMenu menu = WorkspaceMenu::fromJson(devserver::demoMenu());
        QVERIFY(!menu.sections().isEmpty());
        // Inside these loops railSection and item are the loop variables and hide the helper
        // functions of the same names.
        for (const MenuSection& railSection : menu.sections()) {
            for (const MenuItemData& item : railSection.items()) {
                // New pages for each entry, so a page or an opened address from the previous one
                // cannot make this one pass.
                HomePages pages;
                QStringList external;
                pages.setExternalOpener([&external](const QUrl& u) { external << u.toString(); });
                QSignalSpy tabs(&pages, &HomePages::tabChanged);
                // Leaves the chats tab first, so that an entry leading there causes a real change.
                // The spy is already listening and may count this switch, which is why more than
                // one signal is required below.
                pages.selectTab(HomeTab::status);
                pages.openItem(item);
                const bool somewhere = pages.shownPageKey().has_value() || tabs.count() > 1 || !external.isEmpty();
                QVERIFY2(somewhere, qPrintable(item.target()));
                // An entry without a real page gets a placeholder, which must carry the entry's
                // own label and a name made from the page key.
                if (auto* page = qobject_cast<UnavailablePage*>(pages.shownWidget())) {
                    QCOMPARE(page->title(), navItemLabel(item));
                    QCOMPARE(page->objectName(), QString("unavailable-" + *pages.shownPageKey()));
                }
            }
        }
    }

    void pagesAreKeptAndPruned() {
        HomePages pages;
        pages.openItem(item("t", "tab:1"));
        QWidget* tasks = pages.pageWidget("tab:1");
        QVERIFY(qobject_cast<UnavailablePage*>(tasks));
        QCOMPARE(qobject_cast<UnavailablePage*>(tasks)->title(), QStringLiteral("Tasks"));
        pages.openItem(item("c", "chat:0"));
        // Going to the chats leaves no page shown, but the tasks page is kept behind it.
        QVERIFY(!pages.shownPageKey());
        pages.openItem(item("t", "tab:1"));
        QCOMPARE(pages.pageWidget("tab:1"), tasks);  // the same page again
        // The new menu no longer has tab:1, so its page is removed even though it is the one being
        // shown. The pointer in `tasks` must not be used after this.
        applyMenuChange(pages, WorkspaceMenu({railSection("a", {item("c", "chat:0")})}, {}));
        QVERIFY(!pages.pageWidget("tab:1"));
        QVERIFY(!pages.shownPageKey());
    }

    // A factory registered for a key supplies the page in place of the placeholder, and receives
    // the key it was asked for.
    void factoriesPlugIn() {
        HomePages pages;
        pages.setPageFactory("screen:calls", [](const QString& key, const QString&) {
            auto* w = new QWidget();
            w->setObjectName("real-" + key);
            return w;
        });
        pages.openPage("screen:calls");
        QCOMPARE(pages.shownWidget()->objectName(), QStringLiteral("real-screen:calls"));
    }

    void externalSchemes_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.com/x" << true;
        QTest::newRow("http") << "http://example.com" << true;
        QTest::newRow("mailto") << "mailto:a@b.test" << true;
        QTest::newRow("tel") << "tel:+551199" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom") << "quilta://add?c=1" << false;
        QTest::newRow("no scheme") << "example.com" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("http without host") << "http:///x" << false;
    }
    void externalSchemes() {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        HomePages pages;
        QStringList seen;
        // Records the address instead of handing it to the system, so a refused one shows as an
        // empty list.
        pages.setExternalOpener([&seen](const QUrl& u) { seen << u.toString(); });
        pages.openExternal(address);
        QCOMPARE(!seen.isEmpty(), opened);
    }
};
QUILTA_TEST(HomePagesTest)

#include "test_rail.moc"
