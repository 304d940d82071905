/*
 * Checks where the desktop shell puts things: the width of the list column and its saving, the
 * pages and side panel held by the shared DesktopPane, the route functions that choose between
 * that pane and a Navigator, and the stacks that keep hidden pages alive. Each test builds a
 * DesktopTestEnv before it touches shared state, then sets up the pane, hooks or navigator that
 * the call under test will read. Delayed saves and periodic reloads are driven by advancing
 * env.clock, while pumpEvents lets queued work such as widget deletion happen. A slot ending in
 * _data supplies rows to the slot it is named after, which runs once per row.
 */
#include "desktop_test_env.h"
#include "shell/desktop_pane_views.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/friendly_error_view.h"
#include "widgets/gallery.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

using namespace quilta;
using namespace quilta::test;

// The pane is one object reached through I(), so whatever one test leaves in it would show in the
// next. The expectations here count on a fresh start for each test and each row, for example on
// 360 being the width before anything sets it.
class DesktopPaneTest : public QObject {
    Q_OBJECT
private slots:
    // Three limits act together: at least 300, at most 600, and at most half of the available
    // width. The minimum wins over the half: 360 out of 500 has a half of 250, yet the result is
    // 300. For 700 out of 1400 the half is 700, so the 600 limit decides.
    void listWidthBounds_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("expected");
        QTest::newRow("below the minimum") << 250.0 << 1200.0 << 300.0;
        QTest::newRow("above the maximum") << 700.0 << 1400.0 << 600.0;
        QTest::newRow("half of 800") << 500.0 << 800.0 << 400.0;
        QTest::newRow("narrow: exactly 300") << 360.0 << 500.0 << 300.0;
        QTest::newRow("inside") << 450.0 << 1000.0 << 450.0;
        QTest::newRow("half of 1000") << 550.0 << 1000.0 << 500.0;
        // NaN compares false with everything, so it cannot be brought between the limits; the
        // starting width of 360 stays.
        QTest::newRow("not a number") << qQNaN() << 1400.0 << 360.0;
    }
    void listWidthBounds() {
        QFETCH(double, width);
        QFETCH(double, available);
        QFETCH(double, expected);
        DesktopTestEnv env;
        DesktopPane::I().setListWidth(width, available);
        QCOMPARE(DesktopPane::I().listWidth().value(), expected);
    }

    // Each setListWidth restarts the wait before writing, so a drag costs one write instead of
    // forty. The key must stay absent during the whole drag, which is why it is checked after each
    // movement.
    void listWidthWrittenOnceAfterDrag() {
        DesktopTestEnv env;
        const QString key = QString::fromLatin1(DesktopPane::kListWidthKey);
        // Two seconds of dragging, one movement every 50 ms.
        for (int i = 0; i < 40; ++i) {
            // The last movement has i = 39, so the width to be saved is 320 + 39 * 5 = 515.
            DesktopPane::I().setListWidth(320 + i * 5, 1400);
            env.clock->advance(50);
            QVERIFY(!Prefs::I().contains(key));
        }
        // The loop ended with an advance of 50 ms after the last movement, so this makes 399 ms
        // and nothing is written yet. One more millisecond completes the 400 ms wait.
        env.clock->advance(349);
        QVERIFY(!Prefs::I().contains(key));
        env.clock->advance(1);
        QCOMPARE(Prefs::I().getString(key).toDouble(), 515.0);
    }

    // A stored width outside 300 to 600 is ignored, not clamped: 650 gives the starting 360 and
    // not 600. Both 600 itself and fractions are accepted.
    void storedListWidth_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("600 accepted") << QStringLiteral("600") << 600.0;
        QTest::newRow("650 ignored") << QStringLiteral("650") << 360.0;
        QTest::newRow("299 ignored") << QStringLiteral("299") << 360.0;
        QTest::newRow("fraction") << QStringLiteral("412.5") << 412.5;
        QTest::newRow("text") << QStringLiteral("wide") << 360.0;
        QTest::newRow("empty") << QString() << 360.0;
    }
    void storedListWidth() {
        QFETCH(QString, stored);
        QFETCH(double, expected);
        DesktopTestEnv env;
        // The "empty" row carries a null QString, so nothing is written and that row covers a key
        // that is absent.
        if (!stored.isNull()) Prefs::I().setString(DesktopPane::kListWidthKey, stored);
        DesktopPane::I().loadListWidth();
        QCOMPARE(DesktopPane::I().listWidth().value(), expected);
        // Read once per process.
        Prefs::I().setString(DesktopPane::kListWidthKey, QStringLiteral("500"));
        // 500 lies inside the accepted range and differs from every expected value in the table,
        // so a second read of the key would show up here as a changed width.
        DesktopPane::I().loadListWidth();
        QCOMPARE(DesktopPane::I().listWidth().value(), expected);
    }

    // Pages are kept by key: closing one only takes it off the screen, and opening the same key
    // again brings back the widget built first. The QPointers turn null when their widget is
    // deleted, which is how the test tells kept pages from discarded ones.
    void keptPagesKeepTheirState() {
        DesktopTestEnv env;
        DesktopPane& pane = DesktopPane::I();
        QPointer<QWidget> first = new QWidget();
        QPointer<QWidget> second = new QWidget();
        pane.openSide(QStringLiteral("user/3"), new QWidget());
        pane.openPage(QStringLiteral("screen:calls"), first);
        // A page covers the chat area, so opening it closes the side panel that was open.
        QVERIFY(!pane.side().value());
        pane.selectedId().set(5);
        pane.closePage();
        pane.openPage(QStringLiteral("screen:calls"), second);
        // The rejected second widget may be deleted through the event loop, so events are run
        // before its pointer is checked.
        pumpEvents();
        QCOMPARE(pane.page().value()->view.data(), first.data());
        QVERIFY(!second);  // the page passed the second time is not used
        QCOMPARE(pane.pages().size(), 1);

        // clear drops everything; the key then gets a fresh page.
        pane.clear();
        // clear also resets the visible page and the selected id of 5, not just the list of kept
        // pages.
        pumpEvents();
        QVERIFY(!first);
        QVERIFY(!pane.page().value());
        QVERIFY(!pane.selectedId().value());
        QVERIFY(pane.pages().isEmpty());
        QPointer<QWidget> third = new QWidget();
        pane.openPage(QStringLiteral("screen:calls"), third);
        QCOMPARE(pane.page().value()->view.data(), third.data());
    }

    // A shell registers itself with its callbacks, and only that same object can take them away
    // again. A late unregister from another shell therefore cannot wipe the state of the one now
    // mounted.
    void homeRegistration() {
        DesktopTestEnv env;
        DesktopPane& pane = DesktopPane::I();
        QObject home, other;
        int searches = 0;
        pane.registerHome(&home, {[&] { ++searches; }, {}, {}});
        pane.wide = true;
        pane.openPage(QStringLiteral("tab:1"), new QWidget());
        pane.unregisterHome(&other);  // not the mounted shell: nothing changes
        // The callback is only tested for being set, not called, which is why searches is still 0
        // at the end.
        QVERIFY(pane.homeOps().focusSearch);
        pane.unregisterHome(&home);
        QVERIFY(!pane.homeOps().focusSearch);
        // Unregistering the mounted shell also puts wide back to false and drops the kept pages,
        // so the next shell does not inherit a layout or widgets from this one.
        QVERIFY(!pane.wide);
        QVERIFY(pane.pages().isEmpty());
        QCOMPARE(searches, 0);
    }

    // The back row appears only when the area is narrow and the page draws no header of its own. A
    // narrow page with its own header gets the mobile scope instead, and wide areas get neither.
    void pageAreaBackRow_data() {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("ownHeader");
        QTest::addColumn<bool>("backRow");
        QTest::addColumn<bool>("mobileScope");
        QTest::newRow("narrow, no header") << false << false << true << false;
        QTest::newRow("wide, no header") << true << false << false << false;
        QTest::newRow("narrow, own header") << false << true << false << true;
        QTest::newRow("wide, own header") << true << true << false << false;
    }
    void pageAreaBackRow() {
        QFETCH(bool, wide);
        QFETCH(bool, ownHeader);
        QFETCH(bool, backRow);
        QFETCH(bool, mobileScope);
        DesktopTestEnv env;
        auto* view = new QWidget();
        const PanePageRef page = DesktopPane::I().openPage(QStringLiteral("screen:lettra"), view, ownHeader);
        {
            // The inner block ends the area's life while page still holds the view, so the lines
            // after it can check what remains without an area.
            DesktopPageArea area(page, wide);
            QCOMPARE(area.hasBackRow(), backRow);
            QCOMPARE(MobilePageScope::inPage(view), mobileScope);
            QVERIFY(DesktopPageScope::inPage(view));
            // While the area exists, the page points at the area's navigator, so code holding only
            // the page can reach it.
            QCOMPARE(page->navigator.data(), static_cast<QWidget*>(area.navigator()));
            // The layout is switched on the living area; the view must stay inside the desktop
            // scope through the change.
            area.setWide(!wide);
            QVERIFY(DesktopPageScope::inPage(view));
        }
        // The area went; the kept page's view lives on.
        QCOMPARE(page->view.data(), view);
        QVERIFY(!DesktopPageScope::inPage(view));
    }
};

// Routes are checked by their effect: a side panel or page in DesktopPane, or a named route on the
// Navigator attached to navigatorKey().
class RoutesTest : public QObject {
    Q_OBJECT
private slots:
    // A detail page goes to the side panel when the pane is wide and enough width is available:
    // 1000 is too little, 1100 is enough. A call that comes from inside the side panel is pushed
    // even at 1200, so the panel does not replace itself.
    void detailPlacement_data() {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("available");
        QTest::addColumn<bool>("fromSide");
        QTest::addColumn<bool>("inSide");
        QTest::newRow("narrow") << false << 700.0 << false << false;
        QTest::newRow("wide at 1000: pushed") << true << 1000.0 << false << false;
        QTest::newRow("wide at 1200: side panel") << true << 1200.0 << false << true;
        QTest::newRow("wide at 1100: side panel") << true << 1100.0 << false << true;
        QTest::newRow("from inside the side panel: pushed") << true << 1200.0 << true << false;
    }
    void detailPlacement() {
        QFETCH(bool, wide);
        QFETCH(double, available);
        QFETCH(bool, fromSide);
        QFETCH(bool, inSide);
        DesktopTestEnv env;
        Navigator root;
        root.setFirst(new QWidget(), QStringLiteral("/"));
        // The route functions find the root navigator through this key, so it has to be attached
        // before any of them is called.
        navigatorKey().attachNavigator(&root);
        DesktopPane& pane = DesktopPane::I();
        pane.wide = wide;
        pane.availableWidth = available;
        QWidget* context = root.first();
        std::unique_ptr<DesktopSideScope> side;
        if (fromSide) {
            // The scope is a parent widget that marks its child as being in the side panel. The
            // child then serves as context, so the scope must live until openUser has returned.
            side = std::make_unique<DesktopSideScope>(new QWidget());
            context = side->findChild<QWidget*>();
        }
        Routes::openUser(context, 12);
        if (inSide) {
            QVERIFY(pane.side().value());
            QCOMPARE(pane.side().value()->key, QStringLiteral("user/12"));
            // The first page counts as depth 1, so this shows that nothing was pushed besides
            // opening the panel.
            QCOMPARE(root.depth(), 1);
        } else {
            QVERIFY(!pane.side().value());
            QCOMPARE(root.routeNames().last(), QStringLiteral("user/12"));
        }
    }

    // A page whose build throws is replaced by the friendly panel: Back pops it off the navigator
    // that holds it, and a retry builds the page in the panel's place.
    void aFailedPageShowsTheFriendlyPanel() {
        DesktopTestEnv env;
        Navigator root;
        root.setFirst(new QWidget(), QStringLiteral("/"));
        navigatorKey().attachNavigator(&root);
        // isVisible is true only if all ancestors are shown too, so the navigator is shown before
        // the panel's visibility is tested.
        root.resize(700, 600);
        root.show();
        int builds = 0;
        Routes::setPageBuilder(QStringLiteral("user"), [&builds](const PageArgs& args) -> QWidget* {
            // The counter is raised before the throw, so build 0 fails and the retry, build 1,
            // returns the label. Two builds in all are expected after the retry.
            if (builds++ == 0) throw std::runtime_error("profile failed");
            return new QLabel(QStringLiteral("Profile %1").arg(args.id));
        });

        Routes::openUser(root.first(), 12);
        // The exception does not reach this caller; the route is pushed all the same, with an
        // ErrorBoundary on top that holds a panel and no content.
        QCOMPARE(root.depth(), 2);
        auto* boundary = qobject_cast<ErrorBoundary*>(root.top());
        QVERIFY(boundary);
        QVERIFY(boundary->panel() && !boundary->content());
        // These waits run in real time with a limit in milliseconds, unlike the tests that advance
        // env.clock.
        QVERIFY(waitUntil([&] { return boundary->panel()->isVisible(); }, 2000));
        auto* back = boundary->panel()->findChild<QWidget*>(QStringLiteral("back"));
        QVERIFY(back && back->isVisible());

        auto* retry = boundary->panel()->findChild<QAbstractButton*>(QStringLiteral("retry"));
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return boundary->content() != nullptr; }, 3000));
        QCOMPARE(qobject_cast<QLabel*>(boundary->content())->text(), QStringLiteral("Profile 12"));
        QCOMPARE(builds, 2);

        // Failing again from the start: the Back link leaves the page.
        builds = 0;
        // The repaired page 12 is still on the navigator, so the names are now /, user/12 and
        // user/13. Going back from the failed page must therefore land on user/12, not on the
        // first page.
        Routes::openUser(root.first(), 13);
        auto* again = qobject_cast<ErrorBoundary*>(root.top());
        QVERIFY(again && again->panel());
        QVERIFY(waitUntil([&] { return again->panel()->isVisible(); }, 2000));
        auto* backAgain = again->panel()->findChild<QAbstractButton*>(QStringLiteral("back"));
        QVERIFY(backAgain && backAgain->isVisible());
        Gallery gallery;
        QVERIFY(!gallery.save(&root, QStringLiteral("failed-page-panel")).isEmpty());
        QTest::mouseClick(backAgain, Qt::LeftButton);
        // The pop may delete the boundary, so again is compared as an address and not
        // dereferenced.
        QVERIFY(waitUntil([&] { return root.top() != again; }, 2000));
        QCOMPARE(root.routeNames().last(), QStringLiteral("user/12"));
    }

    // Follows one sequence in which each step depends on the state left by the one before, so the
    // order of the calls matters.
    void conversationPlacement() {
        DesktopTestEnv env;
        Navigator root;
        root.setFirst(new QWidget(), QStringLiteral("/"));
        navigatorKey().attachNavigator(&root);
        DesktopPane& pane = DesktopPane::I();

        // Narrow: the conversation page is pushed.
        Routes::openConversation(root.first(), 7);
        QCOMPARE(root.routeNames(), (QStringList{"/", "chat_room/7"}));
        // The pushed page is removed first, so that the depth of 1 expected in the wide part
        // starts from a bare navigator.
        root.popToFirst();

        pane.wide = true;
        pane.availableWidth = 1300;
        Routes::openConversation(root.first(), 1);
        Routes::openChatInfo(root.first(), 1);
        QVERIFY(pane.side().value());
        Routes::openSettings();
        QVERIFY(pane.page().value());
        QVERIFY(!pane.side().value());
        // Settings closed the side panel, so it is opened again. The pane now has a page and a
        // side panel, and the navigator a dialog, which lets the next call show which of the three
        // it clears.
        Routes::openChatInfo(root.first(), 1);
        root.push(new QWidget(), QStringLiteral("dialog"));
        // The same conversation again: its side panel stays, the page over the chat area closes.
        Routes::openConversation(root.first(), 1);
        QVERIFY(pane.side().value());
        QVERIFY(!pane.page().value());
        QCOMPARE(root.depth(), 1);
        // Another conversation closes the side panel too.
        Routes::openConversation(root.first(), 2);
        QVERIFY(!pane.side().value());
        QCOMPARE(pane.selectedId().value(), std::optional<qint64>(2));
    }

    // wide is not set here, yet settings still open as the pane's page; a second opening finds
    // that page by its key.
    void settingsKeptBetweenOpenings() {
        DesktopTestEnv env;
        int built = 0;
        Routes::setPageBuilder(QStringLiteral("settings"), [&built](const PageArgs&) {
            ++built;
            return new QWidget();
        });
        Routes::openSettings();
        QWidget* first = DesktopPane::I().page().value()->view;
        // The property stands for state a user left in the page. It would be lost if the second
        // opening showed a new widget.
        first->setProperty("tab", 3);
        Routes::openSettings();
        QCOMPARE(DesktopPane::I().page().value()->view.data(), first);
        QCOMPARE(first->property("tab").toInt(), 3);
        QCOMPARE(DesktopPane::I().page().value()->key, QStringLiteral("screen:settings"));
    }

    void modules_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ownHeader");
        QTest::newRow("quotes") << QStringLiteral("quotes") << true << QStringLiteral("vudizu_quotes") << true;
        QTest::newRow("mail") << QStringLiteral("lettra") << true << QStringLiteral("lettra") << false;
        QTest::newRow("office") << QStringLiteral("office") << true << QStringLiteral("office") << false;
        // A key with blanks and a capital letter still opens the generic list, so the lookup is
        // lenient. The page's own key keeps the text as given, so here it is "screen: Tickets "
        // with the blanks.
        QTest::newRow("generic module") << QStringLiteral(" Tickets ") << true << QStringLiteral("module_list") << true;
        QTest::newRow("unknown") << QStringLiteral("bananas") << false << QString() << false;
        QTest::newRow("empty") << QString() << false << QString() << false;
    }
    void modules() {
        QFETCH(QString, key);
        QFETCH(bool, opens);
        QFETCH(QString, kind);
        QFETCH(bool, ownHeader);
        DesktopTestEnv env;
        QCOMPARE(Routes::openModule(key, QStringLiteral("Label")), opens);
        const PanePageRef page = DesktopPane::I().page().value();
        QCOMPARE(bool(page), opens);
        // For a key that opens nothing there is no page, and the checks below would dereference a
        // null reference.
        if (!opens) return;
        QCOMPARE(page->key, QStringLiteral("screen:") + key);
        QCOMPARE(page->ownHeader, ownHeader);
        QCOMPARE(page->view->property("routeKind").toString(), kind);
    }

    // Blanks around the address are removed, and http, https, mailto and tel reach the opener.
    // Anything else is dropped silently: no call to the opener and no toast. The toast is kept for
    // an accepted address that the opener fails to open.
    void openExternal_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("openerSays");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("toastShown");
        QTest::newRow("https with blanks") << QStringLiteral("  https://example.com/a?b=1 ") << true << QStringLiteral("https://example.com/a?b=1") << false;
        QTest::newRow("mailto") << QStringLiteral("mailto:ana@example.com") << true << QStringLiteral("mailto:ana@example.com") << false;
        QTest::newRow("tel") << QStringLiteral("tel:+5511999") << true << QStringLiteral("tel:+5511999") << false;
        QTest::newRow("ftp ignored") << QStringLiteral("ftp://example.com/f") << true << QString() << false;
        QTest::newRow("file ignored") << QStringLiteral("file:///etc/passwd") << true << QString() << false;
        QTest::newRow("script ignored") << QStringLiteral("javascript:alert(1)") << true << QString() << false;
        QTest::newRow("no address") << QStringLiteral("just words") << true << QString() << false;
        QTest::newRow("empty") << QString() << true << QString() << false;
        QTest::newRow("opening fails") << QStringLiteral("http://example.com") << false << QStringLiteral("http://example.com") << true;
    }
    void openExternal() {
        QFETCH(QString, address);
        QFETCH(bool, openerSays);
        QFETCH(QString, opened);
        QFETCH(bool, toastShown);
        DesktopTestEnv env;
        QWidget window;
        window.resize(600, 400);
        // The toast needs a window to appear in, so one is attached before the call.
        messengerKey().attach(&window);
        QStringList seen;
        Routes::setUrlOpener([&](const QUrl& url) {
            seen << url.toString();
            return openerSays;
        });
        // The qualifier is needed because the test slot has the same name and would hide the free
        // function.
        quilta::openExternal(address);
        QCOMPARE(seen, opened.isEmpty() ? QStringList() : QStringList{opened});
        QCOMPARE(bool(messengerKey().currentBar()), toastShown);
    }

    // Values may arrive as text or as numbers, and unusable ones fall back instead of stopping the
    // call. The text puts video before session, so "15", 9 and "true" become Ana/9/1/15.
    void pushCallRequestIsReadLeniently() {
        DesktopTestEnv env;
        QStringList seen;
        Routes::setCallHooks({}, [&](const QString& caller, qint64 conv, bool video, qint64 session) {
            seen << QStringLiteral("%1/%2/%3/%4").arg(caller).arg(conv).arg(video).arg(session);
        });
        Routes::onPushCall({{"session_id", "15"}, {"conversation_id", 9}, {"caller", "Ana"}, {"video", "true"}});
        // A list is not a truth value, so video becomes 0; the number 5 is taken as caller text,
        // and both absent ids become 0.
        Routes::onPushCall({{"video", QVariantList{}}, {"caller", 5}});
        QCOMPARE(seen, (QStringList{"Ana/9/1/15", "5/0/0/0"}));
    }
};

// Covers RetainedStack, which builds a page at its first activation and keeps it while hidden, and
// RetainedRefresh, which reloads a page on its return and periodically while it is on screen.
class RetainedPagesTest : public QObject {
    Q_OBJECT
    struct Probe {
        int loads = 0;
        QPointer<QWidget> page;
    };
    // Each run of the builder makes a new page and overwrites probe->page, so the probe shows the
    // latest one. The builder and the refresh callback hold a bare pointer, so a Probe has to
    // outlive the stack; the tests declare it first for that reason.
    static RetainedStack::Builder builderFor(Probe* probe) {
        return [probe] {
            auto* page = new QWidget();
            probe->page = page;
            new RetainedRefresh(page, [probe] { ++probe->loads; });
            return page;
        };
    }

private slots:
    void reloadsWhenShownAgain() {
        DesktopTestEnv env;
        Probe a, b;
        RetainedStack stack;
        // Pages named here are destroyed when hidden, so "b" is built anew on each visit while "a"
        // is kept.
        stack.setDrop({QStringLiteral("b")});
        stack.setPages({{QStringLiteral("a"), builderFor(&a)}, {QStringLiteral("b"), builderFor(&b)}});
        stack.setActive(QStringLiteral("a"));
        pumpEvents();
        QCOMPARE(a.loads, 0);  // the first appearance loads nothing extra
        // A separate pointer to the first page is kept, because a.page would follow a rebuild and
        // hide it.
        QPointer<QWidget> firstA = a.page;
        stack.setActive(QStringLiteral("b"));
        pumpEvents();
        QPointer<QWidget> firstB = b.page;
        QVERIFY(!RetainedPageScope::isActive(firstA));
        stack.setActive(QStringLiteral("a"));
        pumpEvents();
        QCOMPARE(a.page.data(), firstA.data());  // kept with its state
        QCOMPARE(a.loads, 1);                     // reloaded once on its return
        QVERIFY(!firstB);                         // dropped when hidden
        stack.setActive(QStringLiteral("b"));
        pumpEvents();
        QVERIFY(b.page);
        QCOMPARE(b.loads, 0);  // a fresh page
        // The visits were a, b, a, b; a key is listed once, in order of first visit.
        QCOMPARE(stack.visited(), (QStringList{"a", "b"}));
    }

    void periodicReloadOnlyOnScreen() {
        DesktopTestEnv env;
        Probe a, b;
        RetainedStack stack;
        stack.setPages({{QStringLiteral("a"), builderFor(&a)}, {QStringLiteral("b"), builderFor(&b)}});
        stack.setActive(QStringLiteral("a"));
        // The first showing does not count as a load, so three periods give exactly three.
        env.clock->advance(RetainedRefresh::kPeriodMs * 3);
        QCOMPARE(a.loads, 3);
        stack.setActive(QStringLiteral("b"));
        pumpEvents();
        env.clock->advance(RetainedRefresh::kPeriodMs * 5);
        QCOMPARE(a.loads, 3);  // hidden: never
        QCOMPARE(b.loads, 5);
        QVERIFY(a.page);       // but alive
    }

    // A key without a builder can become active: it shows no page, but the previous page still
    // turns inactive and stays alive.
    void activeWithoutBuilder() {
        DesktopTestEnv env;
        Probe a;
        RetainedStack stack;
        stack.setPages({{QStringLiteral("a"), builderFor(&a)}});
        stack.setActive(QStringLiteral("a"));
        stack.setActive(QStringLiteral("missing"));
        QVERIFY(a.page);
        QVERIFY(!RetainedPageScope::isActive(a.page));
        QVERIFY(!stack.pageFor(QStringLiteral("missing")));
        // A page whose builder goes is discarded.
        stack.setPages({});
        pumpEvents();
        QVERIFY(!a.page);
    }

    // A page is active only if every stack around it shows it. The nested stack still has "x"
    // active when "host" is hidden, yet the inner page counts as inactive and skips its periodic
    // reloads.
    void nestedStackInHiddenPage() {
        DesktopTestEnv env;
        Probe inner;
        RetainedStack outer;
        RetainedStack* nested = nullptr;
        outer.setPages({{QStringLiteral("host"), [&nested, &inner] {
                             nested = new RetainedStack();
                             nested->setPages({{QStringLiteral("x"), builderFor(&inner)}});
                             nested->setActive(QStringLiteral("x"));
                             return nested;
                         }},
                        {QStringLiteral("other"), [] { return new QWidget(); }}});
        outer.setActive(QStringLiteral("host"));
        QVERIFY(RetainedPageScope::isActive(inner.page));
        outer.setActive(QStringLiteral("other"));
        QVERIFY(!RetainedPageScope::isActive(inner.page));
        env.clock->advance(RetainedRefresh::kPeriodMs * 2);
        QCOMPARE(inner.loads, 0);
        // A null widget or one outside any stack counts as active, so pages used without a stack
        // keep refreshing.
        QVERIFY(RetainedPageScope::isActive(nullptr));
        QWidget loose;
        QVERIFY(RetainedPageScope::isActive(&loose));
    }

    // With a tooltip open, the page being left keeps its tickers for kLeavingMs; with none open,
    // they stop at once.
    void tooltipKeepsLeavingPageRunning() {
        DesktopTestEnv env;
        bool tooltipOpen = true;
        int hides = 0;
        RetainedStack::setTooltipHooks([&] { return tooltipOpen; }, [&] { ++hides; });
        RetainedStack stack;
        stack.setPages({{QStringLiteral("a"), [] { return new QWidget(); }}, {QStringLiteral("b"), [] { return new QWidget(); }}});
        stack.setActive(QStringLiteral("a"));
        stack.setActive(QStringLiteral("b"));
        QCOMPARE(stack.leaving(), QStringLiteral("a"));
        QVERIFY(stack.tickersOn(QStringLiteral("a")));
        env.clock->advance(RetainedStack::kLeavingMs);
        QVERIFY(stack.leaving().isEmpty());
        QVERIFY(!stack.tickersOn(QStringLiteral("a")));
        tooltipOpen = false;
        stack.setActive(QStringLiteral("a"));
        QVERIFY(stack.leaving().isEmpty());
        QVERIFY(!stack.tickersOn(QStringLiteral("b")));
        // Three activations give three hides, the last one with the tooltip already reported
        // closed.
        QCOMPARE(hides, 3);
        // The hooks set above are shared by all stacks and refer to locals of this function, so
        // neutral ones take their place.
        RetainedStack::setTooltipHooks([] { return false; }, [] {});
    }
};

// The classes with Q_OBJECT are defined in a .cpp, so the moc output has to be included at its
// end.
QUILTA_TEST(DesktopPaneTest)
QUILTA_TEST(RoutesTest)
QUILTA_TEST(RetainedPagesTest)
#include "test_desktop_pane.moc"
