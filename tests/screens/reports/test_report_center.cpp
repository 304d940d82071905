// The report centre: the remembered folder, the cached first page painted only while no reply is
// held, paging blocked while a first page loads, failures (kept rows, dropped rows), the filter
// menus and the folder chips; renders wide and narrow.
#include "core/net/api_exception.h"
#include "platform/prefs.h"
#include "screens/reports/reports_test_env.h"
#include "screens/reports/report_center_rows.h"
#include "screens/reports/report_center_screen.h"
#include "screens/reports/report_center_state.h"
#include "support/test_registry.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/escape_layers.h"
#include "widgets/gy_chip.h"
#include "widgets/business/gy_pieces.h"
#include "widgets/surfaces.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

using namespace quilta;
using namespace quilta::test;

namespace {

// Used as the condition of most waits here. The three flags are separate: while a stored page is
// painted and its reply is still on the way, loading() is already false and reloading() still
// true, so a wait on loading() alone would end too early.
bool rcSettled(ReportCenterState& st) { return !st.loading() && !st.reloading() && !st.loadingMore(); }

}  // namespace

// Each test that needs the fake server declares its ReportsTestEnv before the state or screen.
// Locals are destroyed in reverse order, so the environment outlives the objects that send
// requests through it. With the environment's own data the list holds 13 reports, 10 on the first
// page and 3 on the second.
class ReportCenterTest : public QObject {
    Q_OBJECT
private slots:
    void folderMemory_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("folder");
        QTest::newRow("known folder") << "pending" << "pending";
        // A stored name that is not one of the known folders is not passed on to the server:
        // "archive" becomes "sent", the same folder as with nothing stored.
        QTest::newRow("unknown folder") << "archive" << "sent";
        QTest::newRow("nothing stored") << "" << "sent";
    }
    void folderMemory() {
        QFETCH(QString, stored);
        QFETCH(QString, folder);
        ReportsTestEnv env;
        // The empty row writes no preference at all, so it covers a missing key and not a key
        // holding an empty text.
        if (!stored.isEmpty()) Prefs::I().setString(QStringLiteral("reports_folder_7"), stored);
        ReportCenterState st;
        // The remembered folder is read while the state is being constructed, so it is right
        // before the first load and that load already asks for it.
        QCOMPARE(st.folder(), folder);
        runTask(st.load());
        QCOMPARE(env.dorvex().requests(kReportsListRoute).last().queryValue(QStringLiteral("folder")), folder);
        st.chooseFolder(QStringLiteral("done"));
        // Compared straight after the call, with no turn of the event loop between: the choice
        // must be stored at once and not when the list has arrived.
        QCOMPARE(Prefs::I().getString(QStringLiteral("reports_folder_7")), QStringLiteral("done"));
        QVERIFY(waitUntil([&] { return rcSettled(st); }, 5000));
        QCOMPARE(env.dorvex().requests(kReportsListRoute).last().queryValue(QStringLiteral("folder")), QStringLiteral("done"));
    }

    void cachedFirstPagePaintsOnlyWithoutAReply() {
        ReportsTestEnv env;
        {
            // This state fills the stored first page and is destroyed at the end of the block.
            // Whatever the next state shows before its reply can therefore come from storage
            // alone.
            ReportCenterState warm;
            runTask(warm.load());
        }
        // A slow live reply: the stored page shows meanwhile.
        env.dorvex().once(kReportsListRoute, Reply::json(QJsonObject{{"total", 1}, {"items", QJsonArray{QJsonObject{{"id", 99}, {"subject", "Live"}}}}}).after(400));
        ReportCenterState st;
        // The task is held and not run to its end with runTask, which would return after the live
        // reply and miss the time when the stored page is on show.
        auto task = st.load();
        QVERIFY(waitUntil([&] { return !st.loading(); }, 3000));
        QVERIFY(st.reloading());
        // The row count tells the two sources apart: ten rows come from the stored page, the
        // single "Live" row from the delayed reply. The reply replaces the stored rows, otherwise
        // the later count would be 11.
        QCOMPARE(st.rows().size(), 10);
        QVERIFY(waitUntil([&] { return !st.reloading(); }, 5000));
        QCOMPARE(st.rows().size(), 1);
        QCOMPARE(st.rows().first().value(QStringLiteral("subject")).toString(), QStringLiteral("Live"));
        // With a reply held, a stored copy arriving later is ignored.
        env.dorvex().once(kReportsListRoute, Reply::json(QJsonObject{{"total", 0}, {"items", QJsonArray()}}).after(400));
        auto again = st.load();
        // The stored copy comes at the next turn of the event loop: a turn asked for after it has run.
        bool turned = false;
        QTimer::singleShot(0, [&turned] { turned = true; });
        QVERIFY(waitUntil([&turned] { return turned; }, 2000));
        QVERIFY(st.reloading());
        QCOMPARE(st.rows().size(), 1);
        QVERIFY(waitUntil([&] { return !st.reloading(); }, 5000));
        // An empty list is a valid reply: it clears the row held until then and is not treated as
        // a failure that keeps old rows.
        QCOMPARE(st.rows().size(), 0);
    }

    void pagingWaitsForTheFirstPage() {
        ReportsTestEnv env;
        ReportCenterState st;
        runTask(st.load());
        QCOMPARE(st.rows().size(), 10);
        QVERIFY(st.hasMore());
        // load(true) asks for the next page and appends it: 10 rows and 3 more make 13, and page()
        // moves from 1 to 2.
        runTask(st.load(true));
        QCOMPARE(st.rows().size(), 13);
        QCOMPARE(st.page(), 2);
        // A reload is in flight: paging is back at page 1 and no next page starts.
        env.dorvex().once(kReportsListRoute, Reply::json(QJsonObject{{"page", 1}, {"total_pages", 2}, {"total", 11},
                                                                      {"items", QJsonArray{QJsonObject{{"id", 1}}}}}).after(300));
        // reload() is not waited for. The flag and the page number must have changed by the time
        // it returns, because a scroll event may ask for more rows before the reply comes.
        st.reload();
        QVERIFY(st.reloading());
        QCOMPARE(st.page(), 1);
        // Counted after the reload has begun and compared right after loadMoreIfNeeded(), so a
        // difference would mean that a next page was requested beside the reload.
        const int before = env.dorvex().requestCount(kReportsListRoute);
        st.loadMoreIfNeeded();
        QCOMPARE(env.dorvex().requestCount(kReportsListRoute), before);
        QVERIFY(waitUntil([&] { return rcSettled(st); }, 5000));
        // The reloaded page replaces the list: its one row stands alone, though 13 rows were held
        // before and the reply announces two pages.
        QCOMPARE(st.rows().size(), 1);
    }

    // In a tall window the ten rows of the first page fit without a scroll bar: the next page
    // comes at once, and the footer counts every report.
    void tallWindowLoadsTheNextPageAtOnce() {
        ReportsTestEnv env;
        ReportCenterScreen screen(QStringLiteral("Reports"));
        screen.resize(900, 1400);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Both conditions are needed. The state may be settled for a moment with ten rows between
        // the two pages, and the thirteenth row alone does not say that the loading flags are down
        // again.
        QVERIFY(waitUntil([&] { return screen.state().rows().size() == 13 && rcSettled(screen.state()); }, 5000));
        // A maximum of 0 means there is nothing to scroll, so no scroll movement can have asked
        // for the second page.
        QCOMPARE(screen.list()->verticalScrollBar()->maximum(), 0);
        QVERIFY(!screen.state().hasMore());
        QCOMPARE(screen.footer()->text(), QStringLiteral("13 / 13"));
        QCOMPARE(env.dorvex().requests(kReportsListRoute).last().queryValue(QStringLiteral("page")), QStringLiteral("2"));
    }

    // Escape with the search open closes the search (emptying it and listing everything again)
    // and stays on the page; only the next Escape is the shell's.
    void escapeClosesTheSearchFirst() {
        ReportsTestEnv env;
        ReportCenterScreen screen(QStringLiteral("Reports"));
        screen.resize(900, 700);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QVERIFY(waitUntil([&] { return rcSettled(screen.state()) && !screen.state().rows().isEmpty(); }, 5000));
        screen.state().toggleSearch();
        QVERIFY(waitUntil([&] { return screen.searchField()->isVisible(); }, 2000));
        screen.searchField()->setText(QStringLiteral("dark"));
        // The field and the state are driven separately: setText() fills what the user sees,
        // submitSearch() sends the query. Both are filled so that closing the search has two texts
        // to empty.
        screen.state().submitSearch(QStringLiteral("dark"));
        QVERIFY(waitUntil([&] { return rcSettled(screen.state()); }, 5000));
        QCOMPARE(env.dorvex().requests(kReportsListRoute).last().queryValue(QStringLiteral("q")), QStringLiteral("dark"));

        // dispatch() returns true when a layer took the key. The state has to be cleared by then;
        // the field hides and the full list returns later, hence the wait below.
        QVERIFY(EscapeLayers::dispatch(screen.window()));
        QVERIFY(!screen.state().searchOpen());
        QVERIFY(screen.state().searchText().isEmpty());
        QVERIFY(waitUntil([&] { return rcSettled(screen.state()) && !screen.searchField()->isVisible(); }, 5000));
        QVERIFY(screen.searchField()->text().isEmpty());
        QVERIFY(env.dorvex().requests(kReportsListRoute).last().queryValue(QStringLiteral("q")).isEmpty());
        // With the search closed its layer must be gone too. A layer left behind would swallow
        // this second Escape and the shell would not get it.
        QVERIFY(!EscapeLayers::dispatch(screen.window()));
    }

    void failures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("rowsKept");
        // Server faults keep the saved rows and show a warning with them. The refusals 401 and 403
        // remove the rows, since the user may no longer see them, and the error takes the whole
        // body.
        QTest::newRow("server error keeps the rows") << 500 << true;
        QTest::newRow("bad gateway keeps the rows") << 502 << true;
        QTest::newRow("forbidden drops them") << 403 << false;
        QTest::newRow("signed out drops them") << 401 << false;
    }
    void failures() {
        QFETCH(int, status);
        QFETCH(bool, rowsKept);
        ReportsTestEnv env;
        ReportCenterScreen screen(QStringLiteral("Reports"));
        screen.resize(900, 700);
        QVERIFY(waitUntil([&] { return rcSettled(screen.state()); }, 5000));
        // The screen was neither shown nor told to load, yet it has rows: it starts its first load
        // by itself. The failing reply must be scripted after that, or the first load would use it
        // up.
        QCOMPARE(screen.bodyKind(), QStringLiteral("rows"));
        env.dorvex().once(kReportsListRoute, status ? Reply::error(status, QStringLiteral("failed"), QStringLiteral("Broken")) : Reply::drop());
        runTask(screen.state().load());
        QCOMPARE(!screen.state().rows().isEmpty(), rowsKept);
        QCOMPARE(screen.state().showsSavedWarning(), rowsKept);
        QCOMPARE(screen.bodyKind(), rowsKept ? QStringLiteral("rows") : QStringLiteral("error"));
        // A failed next page says nothing.
        if (rowsKept) {
            // A good load first, to clear the error left by the failure above. Without it the
            // check of error() after the failed next page would meet the old error.
            runTask(screen.state().load());
            env.dorvex().once(kReportsListRoute, Reply::error(500));
            runTask(screen.state().load(true));
            QVERIFY(!screen.state().error());
            QCOMPARE(screen.state().rows().size(), 10);
        }
    }

    void menusAndChips() {
        ReportsTestEnv env;
        ReportCenterScreen screen{QString()};
        screen.resize(1100, 700);
        screen.show();
        QVERIFY(waitUntil([&] { return rcSettled(screen.state()); }, 5000));
        QCOMPARE(screen.titleText(), QStringLiteral("Reports"));
        QVERIFY(!screen.clearButton());
        QCOMPARE(screen.typeMenu()->shownText(), QStringLiteral("Type"));
        QMenu* menu = screen.typeMenu()->buildMenu();
        // The empty option comes first, followed by four types.
        QCOMPARE(menu->actions().size(), 5);
        QVERIFY(menu->actions().first()->isChecked());  // the empty value is the current one
        menu->actions().at(1)->trigger();
        // The filter value is part of the condition because the state is already settled before
        // the trigger takes effect; waiting for that alone could end at once.
        QVERIFY(waitUntil([&] { return screen.state().typeFilter() == QLatin1String("bug") && rcSettled(screen.state()); }, 5000));
        QCOMPARE(env.dorvex().requests(kReportsListRoute).last().queryValue(QStringLiteral("ftype")), QStringLiteral("bug"));
        QCOMPARE(screen.typeMenu()->shownText(), QStringLiteral("Type: Bug"));
        QVERIFY(screen.typeMenu()->isActive());
        QVERIFY(screen.clearButton());
        // A value the server no longer lists: the title, ": " and nothing; still sent.
        screen.state().setTypeFilter(QStringLiteral("legacy"));
        QVERIFY(waitUntil([&] { return rcSettled(screen.state()); }, 5000));
        QCOMPARE(screen.typeMenu()->shownText(), QStringLiteral("Type: "));
        QCOMPARE(env.dorvex().requests(kReportsListRoute).last().queryValue(QStringLiteral("ftype")), QStringLiteral("legacy"));
        // The empty option clears.
        QMenu* again = screen.typeMenu()->buildMenu();
        again->actions().first()->trigger();
        QVERIFY(waitUntil([&] { return screen.state().typeFilter().isEmpty() && rcSettled(screen.state()); }, 5000));
        QVERIFY(!screen.clearButton());
        // The pending chip is orange only with a count.
        GyChip* pending = screen.findChild<GyChip*>(QStringLiteral("reports-folder-pending"));
        QVERIFY(pending);
        // The count is optional. An absent one reads as 0 and fails here just like a real zero.
        QVERIFY(pending->count().value_or(0) >= 1);
        reportsRender(&screen, QStringLiteral("report-center-wide"));
        screen.resize(640, 700);
        reportsRender(&screen, QStringLiteral("report-center-narrow"));
    }

    void folderCounts_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("count");
        QTest::newRow("integer") << QJsonValue(3) << qint64(3);
        // The fraction is cut off and not rounded: 2.9 gives 2, where rounding would give 3.
        QTest::newRow("fraction truncated") << QJsonValue(2.9) << qint64(2);
        // Blanks around a number in text are ignored, so " 4 " counts as 4; text that is no number
        // counts as 0.
        QTest::newRow("numeric text") << QJsonValue(QStringLiteral(" 4 ")) << qint64(4);
        QTest::newRow("other text") << QJsonValue(QStringLiteral("many")) << qint64(0);
        QTest::newRow("null") << QJsonValue() << qint64(0);
    }
    void folderCounts() {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, count);
        QCOMPARE(reportFolderCount(value), count);
    }

    // A title of blanks counts as no title: three spaces give the built-in "Reports", as the empty
    // string does in menusAndChips.
    void blankLabelFallsThrough() {
        ReportsTestEnv env;
        ReportCenterScreen screen(QStringLiteral("   "));
        QVERIFY(waitUntil([&] { return rcSettled(screen.state()); }, 5000));
        QCOMPARE(screen.titleText(), QStringLiteral("Reports"));
    }
};

// The class has Q_OBJECT in a .cpp file, so the generated .moc has to be included below it, where
// the class is fully declared.
QUILTA_TEST(ReportCenterTest)
#include "test_report_center.moc"
