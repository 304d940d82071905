// The case and quote lists: the remembered stage, the debounced search, stale replies, paging
// while a reload runs, the width switches, the local status filter, the cells' rules; renders.
#include "platform/prefs.h"
#include "shell/routes.h"
#include "screens/vudizu/vudizu_cases_screen.h"
#include "screens/vudizu/vudizu_cases_state.h"
#include "screens/vudizu/vudizu_quotes_screen.h"
#include "screens/vudizu/vudizu_rows.h"
#include "core/net/server_reach.h"
#include "support/replies_taken.h"
#include "support/fake_business_vudizu.h"
#include "support/test_registry.h"

#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include "screens/vudizu/vudizu_test_env.h"
#include "widgets/app_bar.h"
#include "widgets/business/gy_pieces.h"
#include "widgets/business/module_widgets.h"
#include "widgets/business/paged_list_page.h"
#include "widgets/controls.h"
#include "widgets/gy_chip.h"
#include "widgets/remembered_filter.h"

#include <QtCore/QDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QListView>

using namespace quilta;
using namespace quilta::test;

namespace {

// Exercises the case and quote lists at two levels: their state objects alone, and the screens
// that show those states. The cases state asks the fake server again for a filter, a search or a
// further page, while the quotes state holds one page and filters it in memory. Tests count
// requests, wait with settled(), and use RepliesTaken where a late reply must have arrived before
// its absence from the rows means anything. The chosen stage outlives a state in Prefs, so tests
// that store one remove it at the end. Pictures go to QUILTA_RENDER_DIR or a temp folder.
QString vlRenderDir() {
    const QByteArray env = qgetenv("QUILTA_RENDER_DIR");
    const QString dir = env.isEmpty() ? QDir::temp().filePath(QStringLiteral("quilta-renders")) : QString::fromLocal8Bit(env);
    QDir().mkpath(dir);
    return dir;
}

// Events run first, so a layout still pending from a resize or a new page is in the picture. The
// grab is checked for being there, not compared with an earlier one.
void vlRender(QWidget* w, const QString& name) {
    QCoreApplication::processEvents();
    const QImage image = w->grab().toImage();
    QVERIFY(!image.isNull());
    image.save(QDir(vlRenderDir()).filePath(name + QStringLiteral(".png")));
}

// Counts from the start of the environment, so tests note a figure beforehand and compare against
// it.
int casesRequests(VudizuTestEnv& env) { return env.dorvex().requestCount(kCasesRoute); }

// Says that no load is running, not that data has come: a test that needs data asks for pageData()
// or the rows as well. A typed search still in its pause is reported by searchWaiting() instead.
bool settled(VudizuCasesState& st) { return !st.loading() && !st.reloading() && !st.loadingMore(); }

}  // namespace

class VudizuListsTest : public QObject {
    Q_OBJECT
private slots:
    // The demo's cases agree with themselves: one marked overdue was due before today (cases due
    // in 2027 were shown in red as overdue).
    void demoOverdueCasesWereDueBeforeToday() {
        // No environment is needed: the sample data is built and read directly.
        const FakeBusinessVudizu sample = FakeBusinessVudizu::sample(60, 20);
        int overdue = 0;
        for (const QJsonValue& v : sample.cases) {
            const QJsonObject c = v.toObject();
            // A case flagged overdue without a due date offers nothing to compare and is passed
            // over.
            if (!c.value("overdue").toBool() || c.value("due").toString().isEmpty()) continue;
            ++overdue;
            const QDate due = QDate::fromString(c.value("due").toString(), QStringLiteral("yyyy/M/d"));
            // An unreadable date fails here rather than slipping through, and so does a case due
            // today.
            QVERIFY2(due.isValid() && due < QDate::currentDate(), qPrintable(c.value("due").toString()));
        }
        // Without this the test would pass if no case was flagged at all.
        QVERIFY(overdue > 0);
    }

    void stageRestore_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("stage");
        QTest::newRow("allowed") << "making" << "making";
        // A stored stage that is not one of the list's own falls back to "all" instead of
        // filtering by it.
        QTest::newRow("outside the list") << "on_hold" << "all";
        QTest::newRow("nothing stored") << "" << "all";
    }
    void stageRestore() {
        QFETCH(QString, stored);
        QFETCH(QString, stage);
        VudizuTestEnv env;
        // Must be stored before the state is built, since fstate() is checked before any load.
        if (!stored.isEmpty()) Prefs::I().setString(QStringLiteral("gy_cases_fstate_7"), stored);
        VudizuCasesState st;
        QCOMPARE(st.fstate(), stage);
        st.reload();
        QVERIFY(waitUntil([&] { return settled(st) && st.pageData(); }, 5000));
        const RecordedRequest r = env.dorvex().requests(kCasesRoute).last();
        // "all" is not sent, so the parameter reads back empty.
        QCOMPARE(r.queryValue(QStringLiteral("fstate")), stage == QLatin1String("all") ? QString() : stage);
        Prefs::I().remove(QStringLiteral("gy_cases_fstate_7"));
    }

    void rechoosingTheStageStoresAll() {
        VudizuTestEnv env;
        VudizuCasesState st;
        st.chooseStage(QStringLiteral("on_hold"));  // a server stage outside the list is stored too
        QCOMPARE(Prefs::I().getString(QStringLiteral("gy_cases_fstate_7")), QStringLiteral("on_hold"));
        // Choosing the current stage again switches the filter off. "all" is then written to Prefs
        // rather than the key being removed, so the next state starts unfiltered.
        st.chooseStage(QStringLiteral("on_hold"));
        QCOMPARE(st.fstate(), QStringLiteral("all"));
        QCOMPARE(Prefs::I().getString(QStringLiteral("gy_cases_fstate_7")), QStringLiteral("all"));
        st.chooseSection(QStringLiteral("ka2"));
        // The section toggles in the same way as the stage.
        st.chooseSection(QStringLiteral("ka2"));
        QCOMPARE(st.section(), QStringLiteral("all"));
        // Lets the reloads these choices started end while st and env still exist.
        QVERIFY(waitUntil([&] { return settled(st); }, 5000));
        Prefs::I().remove(QStringLiteral("gy_cases_fstate_7"));
    }

    void quickSearchesSendOneRequest() {
        VudizuTestEnv env;
        VudizuCasesState st;
        st.reload();
        QVERIFY(waitUntil([&] { return settled(st); }, 5000));
        // Taken after the first load, so that request is not counted below.
        const int before = casesRequests(env);
        RepliesTaken replies(env.dorvex());
        // The three texts follow without a turn of the event loop, so the pause cannot run out
        // between them and just "Bra" is sent.
        for (const char* t : {"B", "Br", "Bra"}) st.typeSearch(QString::fromLatin1(t));
        // The request is awaited before settled(), which would not notice a search still in its
        // pause.
        QVERIFY(waitUntil([&] { return casesRequests(env) > before; }, 3000));
        QVERIFY(waitUntil([&] { return settled(st); }, 5000));
        // Every reply is in and no search waits for a pause: no second one follows.
        QVERIFY(replies.waitAll());
        QVERIFY(!st.searchWaiting());
        QCOMPARE(casesRequests(env), before + 1);
        QCOMPARE(env.dorvex().requests(kCasesRoute).last().queryValue(QStringLiteral("q")), QStringLiteral("Bra"));
        st.submitSearch(QStringLiteral("Gear"));  // the search key: at once
        // before + 2 counts the request for "Bra" and this one.
        QVERIFY(env.dorvex().waitForRequests(kCasesRoute, before + 2, 2000));
    }

    void staleReplyIsDropped() {
        VudizuTestEnv env;
        RepliesTaken replies(env.dorvex());
        VudizuCasesState st;
        // The first search gets this answer 700 ms late; the id 999 marks it, so it can be
        // recognised among the rows.
        env.dorvex().once(kCasesRoute, Reply::json(QJsonObject{{"items", QJsonArray{QJsonObject{{"id", 999}, {"title", "Old"}}}},
                                                               {"total", 1}})
                                           .after(700));
        st.submitSearch(QStringLiteral("old"));
        // The first request must have reached the server before the second is sent, or the second
        // could take the queued reply.
        QVERIFY(env.dorvex().waitForRequests(kCasesRoute, 1));
        st.submitSearch(QStringLiteral("Shaft"));
        QVERIFY(waitUntil([&] { return settled(st); }, 5000));
        QVERIFY(replies.waitAll());  // the stale one has arrived too
        // Without rows the loop below would check nothing.
        QVERIFY(!st.rows().isEmpty());
        for (const QJsonObject& r : st.rows()) QVERIFY(r.value(QStringLiteral("id")).toInt() != 999);
    }

    void nextPageDuringReloadNeverMixes() {
        VudizuTestEnv env;
        VudizuCasesState st;
        st.reload();
        QVERIFY(waitUntil([&] { return settled(st); }, 5000));
        // 54 visible cases at 20 a page make 20 + 20 + 14, hence three pages.
        QCOMPARE(st.totalPages(), qint64(3));
        QCOMPARE(st.rows().size(), 20);
        // The next page answers late; meanwhile a filter reloads from page 1.
        RepliesTaken replies(env.dorvex());
        // Takes the request for page 2. Its row 777 carries no _stage, so both checks at the end
        // would notice it.
        env.dorvex().once(kCasesRoute, [&env](const RecordedRequest& r) {
            Q_UNUSED(r);
            return Reply::json(QJsonObject{{"page", 2}, {"total_pages", 3}, {"total", 60},
                                           {"items", QJsonArray{QJsonObject{{"id", 777}, {"title", "Stale page"}}}}})
                .after(700);
        });
        st.loadMoreIfNeeded();
        QVERIFY(st.loadingMore());
        st.chooseStage(QStringLiteral("making"));
        QVERIFY(st.reloading());
        // Choosing a stage gives up the pending next page at once, before its reply is in; what
        // arrives later must not be appended.
        QVERIFY(!st.loadingMore());
        const int during = casesRequests(env);
        st.loadMoreIfNeeded();  // blocked while the first page runs
        QCOMPARE(casesRequests(env), during);
        QVERIFY(waitUntil([&] { return settled(st); }, 5000));
        QVERIFY(replies.waitAll());  // the stale page has arrived too
        QVERIFY(!st.rows().isEmpty());
        for (const QJsonObject& r : st.rows()) {
            QVERIFY(r.value(QStringLiteral("id")).toInt() != 777);
            // The fake's rows carry their stage, so a row left over from the unfiltered list would
            // be found as well.
            QCOMPARE(r.value(QStringLiteral("_stage")).toString(), QStringLiteral("making"));
        }
        Prefs::I().remove(QStringLiteral("gy_cases_fstate_7"));
    }

    void pagingStopsAtTheLastPage() {
        VudizuTestEnv env;
        VudizuCasesState st;
        st.reload();
        QVERIFY(waitUntil([&] { return settled(st); }, 5000));
        // Page 1 is in, so two rounds bring pages 2 and 3: 20, 40, then 54 rows.
        for (int i = 0; i < 2; ++i) {
            st.loadMoreIfNeeded();
            st.loadMoreIfNeeded();  // one request however often the end is reached
            QVERIFY(waitUntil([&] { return settled(st); }, 5000));
        }
        QCOMPARE(st.rows().size(), 54);  // the six internal cases stay out
        QCOMPARE(st.total(), qint64(54));
        const int n = casesRequests(env);
        // After the last page, reaching the end of the list no longer sends anything.
        st.loadMoreIfNeeded();
        QCOMPARE(casesRequests(env), n);
        QCOMPARE(st.countText(), QStringLiteral("54 of 54"));
    }

    void failedNextPageIsSilent() {
        VudizuTestEnv env;
        VudizuCasesState st;
        st.reload();
        QVERIFY(waitUntil([&] { return settled(st); }, 5000));
        // Queued after the first load, so page 2 is what fails.
        env.dorvex().once(kCasesRoute, Reply::error(500, QStringLiteral("boom"), QStringLiteral("Boom")));
        st.loadMoreIfNeeded();
        QVERIFY(waitUntil([&] { return settled(st); }, 5000));
        QVERIFY(!st.error());
        QCOMPARE(st.rows().size(), 20);
        st.loadMoreIfNeeded();  // reaching the end again retries
        QVERIFY(waitUntil([&] { return settled(st); }, 5000));
        // 40 rows show that page 2 was asked for again: a failure that moved the page on would
        // have brought the 14 rows of page 3, giving 34.
        QCOMPARE(st.rows().size(), 40);
    }

    void casesWidthSwitch_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("table");
        // The switch is inclusive: at 900 the cases are still a table. The quotes switch at 1000.
        QTest::newRow("900") << 900 << true;
        QTest::newRow("899") << 899 << false;
    }
    void casesWidthSwitch() {
        QFETCH(int, width);
        QFETCH(bool, table);
        VudizuTestEnv env;
        auto* page = new VudizuCasesScreen(QStringLiteral("Cases"));
        env.nav->setFirst(page);
        env.window->resize(width, 700);
        env.window->show();
        QVERIFY(waitUntil([&] { return page->bodyKind() == QLatin1String("rows"); }, 5000));
        QCOMPARE(page->isTable(), table);
    }

    // A first page that does not fill a tall window brings the next pages at once, until the
    // rows fill the list or none is left (here 60 cases, 6 a page, and room for more than 6).
    void tallWindowFillsTheList() {
        VudizuTestEnv env;
        // Set before the page is built, because the page loads by itself.
        env.vudizu.perPage = 6;
        auto* page = new VudizuCasesScreen(QStringLiteral("Cases"));
        env.nav->setFirst(page);
        env.window->resize(1200, 1600);
        env.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(env.window.get()));
        // Several pages in a row, each a round trip: room for a busy machine.
        QVERIFY(waitUntil([&] { return page->state().rows().size() > 6 && !page->state().loadingMore(); }, 15000));
        QListView* list = page->findChild<QListView*>();
        QVERIFY(list);
        // Either every case is in, or the rows now reach past the bottom of the list.
        QVERIFY(waitUntil([&] { return !page->state().hasMore() || list->verticalScrollBar()->maximum() > 0; }, 15000));
        QVERIFY(casesRequests(env) >= 2);
    }

    // The case list shows the error page whenever no rows are held (also over an empty page),
    // keeps its rows through a failed refresh, and its retry brings the rows back.
    void casesErrorPageOnlyWithoutRows() {
        VudizuTestEnv env;
        env.dorvex().once(kCasesRoute, Reply::json(QJsonObject{{"total", 0}, {"items", QJsonArray{}}}));
        // The page starts its first load on its own and is never shown here, so bodyKind() is read
        // without a visible window.
        VudizuCasesScreen page;
        QVERIFY(waitUntil([&] { return settled(page.state()) && page.state().pageData(); }, 5000));
        QCOMPARE(page.bodyKind(), QStringLiteral("empty"));
        env.dorvex().once(kCasesRoute, Reply::error(500, QStringLiteral("boom"), QStringLiteral("Boom")));
        // load() runs to its end inside runTask, so the result can be checked on the next line.
        runTask(page.state().load());
        QCOMPARE(page.bodyKind(), QStringLiteral("error"));
        KButton* retry = nullptr;
        for (StatusBlock* b : page.findChildren<StatusBlock*>())
            if (b->actionButton() && b->isVisibleTo(&page)) retry = b->actionButton();
        QVERIFY(retry);
        retry->click();
        QVERIFY(waitUntil([&] { return settled(page.state()) && page.bodyKind() == QLatin1String("rows"); }, 5000));
        env.dorvex().once(kCasesRoute, Reply::error(500, QStringLiteral("boom"), QStringLiteral("Boom")));
        runTask(page.state().load());
        // The error is kept in the state although the rows stay on screen.
        QVERIFY(page.state().error());
        QCOMPARE(page.bodyKind(), QStringLiteral("rows"));
        QCOMPARE(page.state().rows().size(), 20);
    }

    // A list page left on its error page, or on a saved copy after a failed refresh, loads again
    // by itself once the server answers again (the copy stays shown meanwhile).
    void errorPageAndSavedCopyRecoverWhenTheServerIsBack() {
        // ServerReach is reached through one shared instance, so it is reset before and after to
        // keep this test's notes from the others.
        ServerReach::resetForTest();
        VudizuTestEnv env;
        env.dorvex().once(kCasesRoute, Reply::error(500, QStringLiteral("boom"), QStringLiteral("Boom")));
        VudizuCasesScreen page;
        QVERIFY(waitUntil([&] { return settled(page.state()) && page.bodyKind() == QLatin1String("error"); }, 5000));
        // The two notes play an outage and its end; nothing in the test reloads the page itself.
        ServerReach::I().noteUnreachable();
        ServerReach::I().noteAnswered();
        QVERIFY(waitUntil([&] { return settled(page.state()) && page.bodyKind() == QLatin1String("rows"); }, 5000));

        const int before = casesRequests(env);
        env.dorvex().once(kCasesRoute, Reply::error(500, QStringLiteral("boom"), QStringLiteral("Boom")));
        runTask(page.state().load());
        QVERIFY(page.state().error());
        QCOMPARE(page.bodyKind(), QStringLiteral("rows"));
        ServerReach::I().noteUnreachable();
        ServerReach::I().noteAnswered();
        QVERIFY(waitUntil([&] { return settled(page.state()) && !page.state().error(); }, 5000));
        QCOMPARE(page.bodyKind(), QStringLiteral("rows"));
        // One for the failed refresh and one for the reload the page made by itself.
        QCOMPARE(casesRequests(env), before + 2);
        ServerReach::resetForTest();
    }

    void overdueFigureOnTrack_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("zero") << QJsonValue(0) << "On track";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "On track";
        QTest::newRow("not a number") << QJsonValue("x") << "On track";
        QTest::newRow("five") << QJsonValue(5) << "Overdue";
    }
    void overdueFigureOnTrack() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, label);
        VudizuTestEnv env;
        // The server sends the same label and red tone in all four rows; the screen alone turns a
        // zero, missing or non-numeric value into the green "On track".
        QJsonObject kpi{{"key", "overdue"}, {"label", "Overdue"}, {"tone", "red"}};
        // An undefined value means that the key is left out, which is the row "missing".
        if (!value.isUndefined()) kpi.insert(QStringLiteral("value"), value);
        env.dorvex().once(kCasesRoute, Reply::json(QJsonObject{{"kpis", QJsonArray{kpi}}, {"items", QJsonArray{}}}));
        VudizuCasesScreen page;
        QVERIFY(waitUntil([&] { return page.state().pageData().has_value(); }, 5000));
        const QList<GyKpi*> tiles = page.kpiRow()->findChildren<GyKpi*>();
        QCOMPARE(tiles.size(), 1);
        QCOMPARE(tiles.first()->label(), label);
        QCOMPARE(tiles.first()->color(), label == QLatin1String("On track") ? QColor(0x16, 0xA3, 0x4A) : QColor(0xDC, 0x26, 0x26));
        // The figures come up even when the list itself is empty.
        QCOMPARE(page.bodyKind(), QStringLiteral("empty"));
    }

    void caseCells_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("caseNo");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QColor>("dueColor");
        QTest::newRow("number") << QJsonObject{{"id", 3}, {"case_no", "C-1"}, {"due", "2027/1/2"}} << "C-1" << "2027/1/2" << QColor(0x33, 0x41, 0x55);
        // A due text that is no date is shown as it is, and the overdue flag turns it red. With no
        // case_no the code steps in.
        QTest::newRow("code") << QJsonObject{{"id", 3}, {"code", "K3"}, {"due", "x"}, {"overdue", true}} << "K3" << "x" << QColor(0xDC, 0x26, 0x26);
        // An empty case_no counts as missing, and with no code either the id is used. A missing
        // due date becomes a pale dash.
        QTest::newRow("id") << QJsonObject{{"id", 3}, {"case_no", ""}} << "#3" << "—" << QColor(0xCB, 0xD5, 0xE1);
    }
    void caseCells() {
        QFETCH(QJsonObject, row);
        QFETCH(QString, caseNo);
        QFETCH(QString, due);
        QFETCH(QColor, dueColor);
        QCOMPARE(vudizuCaseNo(row), caseNo);
        QCOMPARE(vudizuDueText(row), due);
        QCOMPARE(vudizuDueColor(row), dueColor);
    }

    void quoteCells_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QString>("twoLines");
        QTest::addColumn<QString>("oneLine");
        QTest::addColumn<QString>("draft");
        // A JSON true earns the tick, while the text "1" gets the open circle like an unchecked
        // section.
        QTest::newRow("true only") << QJsonObject{{"review", QJsonObject{{"ka2", "1"}, {"ka3", true}}}, {"margin", "¥9"}, {"margin_rate", "12%"}}
                                   << QStringList{"○ 2課", "✓ 3課"} << "¥9\n12%" << "¥9 (12%)" << "";
        // A review that is not an object gives no marks, and without a rate the margin has neither
        // brackets nor a second line.
        QTest::newRow("no review, no rate") << QJsonObject{{"review", "x"}, {"margin", "¥9"}, {"draft_kept", true}} << QStringList{} << "¥9"
                                            << "¥9" << "下書き";
        // Without a margin the rate is dropped too and a dash stands in.
        QTest::newRow("no margin") << QJsonObject{{"margin", ""}, {"margin_rate", "3%"}} << QStringList{} << "—" << "—" << "";
    }
    void quoteCells() {
        QFETCH(QJsonObject, row);
        QFETCH(QStringList, marks);
        QFETCH(QString, twoLines);
        QFETCH(QString, oneLine);
        QFETCH(QString, draft);
        QCOMPARE(vudizuReviewMarks(row), marks);
        QCOMPARE(vudizuMarginText(row, true), twoLines);
        QCOMPARE(vudizuMarginText(row, false), oneLine);
        QCOMPARE(vudizuDraftText(row, {}), draft);
        // Given labels replace the built-in word, but a row without a kept draft stays empty
        // whatever they hold.
        QCOMPARE(vudizuDraftText(row, QJsonObject{{"draft", "Draft"}}), draft.isEmpty() ? QString() : QStringLiteral("Draft"));
    }

    void quoteStatusFilterIsLocal() {
        VudizuTestEnv env;
        VudizuQuotesState st;
        st.reload();
        QVERIFY(waitUntil([&] { return !st.loading() && st.page(); }, 5000));
        const int requests = env.dorvex().requestCount(kQuotesRoute);
        QCOMPARE(st.allRows().size(), 20);
        st.chooseStatus(QStringLiteral("won"));
        // The choice works on the rows already held, so the request count must not move.
        QCOMPARE(env.dorvex().requestCount(kQuotesRoute), requests);
        QVERIFY(!st.shownRows().isEmpty());
        for (const QJsonObject& r : st.shownRows()) QCOMPARE(r.value(QStringLiteral("status")).toString(), QStringLiteral("won"));
        QCOMPARE(st.countText(), QStringLiteral("%1 of 20").arg(st.shownRows().size()));
        st.chooseStatus(QStringLiteral("won"));
        QCOMPARE(st.shownRows().size(), 20);
        // A status that no row has shows an empty list; there is no fallback to the full one,
        // unlike for a stored stage.
        st.chooseStatus(QStringLiteral("gone"));
        QVERIFY(st.shownRows().isEmpty());
    }

    void quotesWidthSwitchAndButton_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("table");
        QTest::addColumn<QString>("newUrl");
        QTest::addColumn<bool>("button");
        QTest::newRow("1000 with address") << 1000 << true << "https://dorvex.example/q/new" << true;
        // An empty address hides the button, as there would be nothing to open.
        QTest::newRow("999 without address") << 999 << false << "" << false;
    }
    void quotesWidthSwitchAndButton() {
        QFETCH(int, width);
        QFETCH(bool, table);
        QFETCH(QString, newUrl);
        QFETCH(bool, button);
        VudizuTestEnv env;
        env.vudizu.newUrl = newUrl;
        // A blank title gives way to the default checked below.
        auto* page = new VudizuQuotesScreen(QStringLiteral("   "));
        env.nav->setFirst(page);
        env.window->resize(width, 700);
        env.window->show();
        QVERIFY(waitUntil([&] { return page->bodyKind() == QLatin1String("rows"); }, 5000));
        QCOMPARE(page->isTable(), table);
        QCOMPARE(page->newButton()->isVisible(), button);
        QCOMPARE(page->bar()->title(), QStringLiteral("Quotes"));
    }

    // "New quote" when no browser starts: the page says so and offers the address to copy;
    // when one starts, nothing is asked.
    void newQuoteWithoutBrowserOffersTheAddress_data() {
        QTest::addColumn<bool>("browser");
        QTest::newRow("no browser") << false;
        QTest::newRow("browser") << true;
    }
    void newQuoteWithoutBrowserOffersTheAddress() {
        QFETCH(bool, browser);
        VudizuTestEnv env;
        env.vudizu.newUrl = QStringLiteral("https://dorvex.example/q/new");
        QStringList asked;
        // Stands in for the system browser: notes the address and reports whether a browser
        // started.
        Routes::setUrlOpener([&](const QUrl& url) {
            asked << url.toString();
            return browser;
        });
        auto* page = new VudizuQuotesScreen(QStringLiteral("Quotes"));
        env.nav->setFirst(page);
        env.window->resize(1000, 700);
        env.window->show();
        QVERIFY(waitUntil([&] { return page->newButton()->isVisible(); }, 5000));
        // Emptied so that the address found at the end comes from this dialog.
        QGuiApplication::clipboard()->clear();
        page->newButton()->click();
        QCOMPARE(asked, QStringList{QStringLiteral("https://dorvex.example/q/new")});
        QWidget* dialog = nullptr;
        const auto findDialog = [&] { return (dialog = env.window->findChild<QWidget*>(QStringLiteral("confirm-dialog"))) != nullptr; };
        // The opener refers to locals of this test, so it is taken out as soon as the click has
        // used it.
        Routes::setUrlOpener({});
        if (browser) {
            QCoreApplication::processEvents();
            QVERIFY(!findDialog());
            return;
        }
        QVERIFY(waitUntil(findDialog, 5000));
        auto* ok = dialog->findChild<KButton*>(QStringLiteral("confirm-ok"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("Copy address"));
        ok->click();
        QVERIFY(waitUntil([&] { return QGuiApplication::clipboard()->text() == QLatin1String("https://dorvex.example/q/new"); }, 5000));
    }

    // The rows of a narrow list fit its width once the vertical bar takes its share: the list
    // never scrolls sideways and nothing at a row's right end (amounts, status pills) is cut.
    void compactRowsFitBesideTheScrollBar_data() {
        QTest::addColumn<bool>("quotes");
        QTest::newRow("cases") << false;
        QTest::newRow("quotes") << true;
    }
    void compactRowsFitBesideTheScrollBar() {
        QFETCH(bool, quotes);
        VudizuTestEnv env;
        // The cast gives both branches one pointer type; the operator would not find the shared
        // base of the two screen classes by itself.
        PagedListPage* page = quotes ? static_cast<PagedListPage*>(new VudizuQuotesScreen(QStringLiteral("Quotes")))
                                     : new VudizuCasesScreen(QStringLiteral("Cases"));
        env.nav->setFirst(page);
        env.window->resize(900, 600);
        env.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(env.window.get()));
        QVERIFY(waitUntil([&] { return page->bodyKind() == QLatin1String("rows"); }, 5000));
        QListView* list = page->list();
        QVERIFY(list);
        // Enough rows for the vertical bar, laid out before and after it came.
        QVERIFY(waitUntil([&] { return list->verticalScrollBar()->isVisible(); }, 5000));
        // The bar narrows the view, which can cause another layout; a few passes let that finish
        // before measuring.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        const int width = list->viewport()->width();
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QRect r = list->visualRect(list->model()->index(row, 0));
            // visualRect() is in viewport coordinates and right() is the last pixel inside: in a
            // view 880 wide a full row ends at 879.
            QVERIFY2(r.right() < width, qPrintable(QStringLiteral("row %1 ends at %2 of %3").arg(row).arg(r.right()).arg(width)));
        }
    }

    // The quotes are one page: a reply that speaks of further pages, in a window the rows do not
    // fill, still brings no second request; a refresh asks for the same page again.
    void quotesNeverAskForAnotherPage() {
        VudizuTestEnv env;
        env.dorvex().once(kQuotesRoute, [](const RecordedRequest&) {
            return Reply::json(QJsonObject{{"page", 1}, {"total_pages", 3}, {"total", 60},
                                           {"items", QJsonArray{QJsonObject{{"id", 5}, {"title", "Only row"}, {"status", "won"}}}}});
        });
        auto* page = new VudizuQuotesScreen(QStringLiteral("Quotes"));
        env.nav->setFirst(page);
        env.window->resize(1000, 1600);
        env.window->show();
        QVERIFY(waitUntil([&] { return page->bodyKind() == QLatin1String("rows"); }, 5000));
        // A request for a further page would go out from the event loop, so it gets its chance
        // before the count.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        QCOMPARE(env.dorvex().requestCount(kQuotesRoute), 1);
        QVERIFY(!page->state().loadingMore());
        page->findChild<QAbstractButton*>(QStringLiteral("quotes-refresh"))->click();
        QVERIFY(env.dorvex().waitForRequests(kQuotesRoute, 2));
        QVERIFY(waitUntil([&] { return !page->state().reloading(); }, 5000));
        QCOMPARE(env.dorvex().requests(kQuotesRoute).last().queryValue(QStringLiteral("page")), QString());
        // The refresh gets the fake's own 20 rows, which replace the single one instead of joining
        // it.
        QCOMPARE(page->state().allRows().size(), 20);
    }

    void renders() {
        VudizuTestEnv env;
        auto* cases = new VudizuCasesScreen(QStringLiteral("Cases"));
        env.nav->setFirst(cases);
        env.window->resize(1280, 800);
        env.window->show();
        QVERIFY(waitUntil([&] { return cases->bodyKind() == QLatin1String("rows"); }, 5000));
        vlRender(env.window.get(), QStringLiteral("vudizu_cases_table_1280"));
        // 800 is below both switches, 900 for the cases and 1000 for the quotes, so the slim rows
        // are drawn.
        env.window->resize(800, 600);
        QCoreApplication::processEvents();
        vlRender(env.window.get(), QStringLiteral("vudizu_cases_slim_800"));
        auto* quotes = new VudizuQuotesScreen(QStringLiteral("Quotes"));
        env.nav->setFirst(quotes);
        // Widened again before the wait, so that the quotes are drawn as a table.
        env.window->resize(1280, 800);
        QVERIFY(waitUntil([&] { return quotes->bodyKind() == QLatin1String("rows"); }, 5000));
        vlRender(env.window.get(), QStringLiteral("vudizu_quotes_table_1280"));
        env.window->resize(800, 600);
        QCoreApplication::processEvents();
        vlRender(env.window.get(), QStringLiteral("vudizu_quotes_slim_800"));
    }
};

QUILTA_TEST(VudizuListsTest)
#include "test_vudizu_lists.moc"
