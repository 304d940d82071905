// The list, detail and viewer pages: what they show for each state, and renders to look at
// (written to QUILTA_RENDER_DIR, else the system's temporary folder under "quilta-renders").
#include "api/modules/quote_create_records.h"
#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "screens/home/home_pages.h"
#include "screens/modules/module_controllers.h"
#include "screens/modules/module_detail_screen.h"
#include "screens/modules/module_list_screen.h"
#include "screens/modules/modules_test_env.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "widgets/app_bar.h"
#include "widgets/business/document_viewer_screen.h"
#include "widgets/business/module_widgets.h"
#include "widgets/business/pdf_pager.h"
#include "widgets/business/zoomable_image.h"
#include "widgets/controls.h"
#include "widgets/escape_layers.h"
#include "widgets/refresh_area.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>

using namespace quilta;
using namespace quilta::test;

namespace {

// Tests compare request counts on this route with fixed numbers, which works because each of them
// builds its own ModulesTestEnv and so starts counting from zero.
const Route kTicketList = Route::get(QStringLiteral("api/mobile/tickets.php"));

// Draws a real PDF in memory, so the viewer tests need no file on disk. Even with pages at 0 the
// result holds one blank page, because the writer starts with a page already open.
QByteArray samplePdf(int pages) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, so the rectangles below are in points. At
    // the writer's much finer default they would shrink to a corner of the page.
    writer.setResolution(72);
    QPainter p(&writer);
    for (int i = 0; i < pages; ++i) {
        // The first page exists as soon as painting starts, so only later ones are added: 3 pages
        // take 2 calls. Calling it for i == 0 as well would leave a blank page in front.
        if (i > 0) writer.newPage();
        p.fillRect(QRect(40, 40, 300, 80), QColor(0x0A, 0x58, 0xCA));
        p.drawText(QRect(40, 160, 400, 40), QStringLiteral("Page %1").arg(i + 1));
    }
    // Ending the painter makes the writer finish the document, including its closing tables.
    // Reading the buffer before this would give a truncated PDF.
    p.end();
    return buffer.data();
}

// A 400x300 picture with a 200x100 block in its centre (100 pixels free on every side), so a
// shifted or cropped image is easy to spot in the render.
QByteArray samplePng() {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(0x93, 0xC5, 0xFD));
    QPainter p(&image);
    p.fillRect(QRect(100, 100, 200, 100), QColor(0xDC, 0x26, 0x26));
    p.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file name whose suffix could tell it.
    image.save(&buffer, "PNG");
    return buffer.data();
}

// A variable that is set but empty counts as unset and gives the temporary folder. The folder is
// created with its parents on each call, which does no harm when it already exists.
QString renderDir() {
    const QByteArray env = qgetenv("QUILTA_RENDER_DIR");
    const QString dir = env.isEmpty() ? QDir::temp().filePath(QStringLiteral("quilta-renders")) : QString::fromLocal8Bit(env);
    QDir().mkpath(dir);
    return dir;
}

// Pending events run first, so that layout and text changes made just before the call are in the
// picture. The QVERIFY marks the running test as failed but returns only from this helper, so the
// caller's next line still runs.
void saveRender(QWidget* w, const QString& name) {
    QCoreApplication::processEvents();
    const QImage image = w->grab().toImage();
    QVERIFY(!image.isNull());
    image.save(QDir(renderDir()).filePath(name + QStringLiteral(".png")));
}

// Makes the page the navigator's first one and hands the same pointer back with its own type. The
// navigator then governs the page's life: a later setFirst replaces it, so the pointer must not be
// used after that. A test that needs a certain window size from the first layout resizes before
// calling this.
template <typename T>
T* shown(ModulesTestEnv& env, T* page) {
    env.nav->setFirst(page);
    env.window->show();
    return page;
}

}  // namespace

// Qt Test runs each private slot as a test, once per row where a slot with the same name plus
// _data exists. Pages load asynchronously, so the tests wait for a state with waitUntil before
// they check it. The quote form builder is static and outlives a test's environment, so the tests
// that set it also clear it.
class ModuleScreensTest : public QObject {
    Q_OBJECT
private slots:
    // An empty label falls back to the general title, while a given label is shown even though its
    // key is unknown.
    void unknownKeyShowsNotFoundWithoutRequests_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        QTest::newRow("no label") << "" << "Details";
        QTest::newRow("label") << "Budget board" << "Budget board";
    }
    // A key that matches no module leaves the page without a controller, and so with nothing that
    // could ask the server. The page's state can therefore be checked at once, without a wait.
    void unknownKeyShowsNotFoundWithoutRequests() {
        QFETCH(QString, label);
        QFETCH(QString, title);
        ModulesTestEnv env;
        // Set up before the page exists, so that a request sent while the page is being built
        // would be covered too.
        RepliesTaken replies(env.dorvex());
        auto* page = shown(env, new ModuleListScreen(QStringLiteral("screen:nothing"), label));
        QCOMPARE(page->bodyKind(), QStringLiteral("not_found"));
        QCOMPARE(page->bar()->title(), title);
        QVERIFY(!page->controller());
        QCoreApplication::processEvents();
        QVERIFY(replies.waitAll());
        // The wildcard takes in every method and endpoint under the path, so a request to an
        // unexpected module would also be counted.
        QCOMPARE(env.dorvex().requestCount(Route::any(QStringLiteral("api/mobile/*"))), 0);
    }

    // One "screen:" prefix on quotes leads to the dedicated page, and a second prefix asks for the
    // generic list instead. Letter case does not matter, and an unknown key gives an empty kind.
    // Tests that build ModuleListScreen directly with "screen:quotes" bypass this routing.
    void pageKeysRouteToTheGenericList_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("kind");
        QTest::newRow("dedicated quotes page") << "screen:quotes" << "vudizu_quotes";
        QTest::newRow("generic quotes list") << "screen:screen:quotes" << "module_list";
        QTest::newRow("any case") << "screen:Tickets" << "module_list";
        QTest::newRow("unknown") << "screen:nothing" << "";
    }
    void pageKeysRouteToTheGenericList() {
        QFETCH(QString, key);
        QFETCH(QString, kind);
        QCOMPARE(HomePages::routeKindFor(key), kind);
    }

    // The chip for all reports is the third one, so a member sees 2 and a manager 3.
    void reportsShowAllOnlyToManagers_data() {
        QTest::addColumn<bool>("manager");
        QTest::addColumn<int>("chips");
        QTest::newRow("member") << false << 2;
        QTest::newRow("manager") << true << 3;
    }
    // The right adds a choice but does not change the starting point: for both rows the scope is
    // "mine" and the title is "My Reports".
    void reportsShowAllOnlyToManagers() {
        QFETCH(bool, manager);
        QFETCH(int, chips);
        ModulesTestEnv env;
        // Set before the page is shown, because the page loads its list by itself and learns the
        // right from that load.
        env.modules.canManageAll[QStringLiteral("reports")] = manager;
        auto* page = shown(env, new ModuleListScreen(QStringLiteral("screen:reports"), QString()));
        QVERIFY(waitUntil([&] { return page->controller()->loaded(); }, 5000));
        QCOMPARE(page->controller()->scope(), QStringLiteral("mine"));
        QCOMPARE(page->scopeChips()->options().size(), chips);
        QCOMPARE(page->bar()->title(), QStringLiteral("My Reports"));
        // Checks the first request, to prove that a manager's page asks for its own reports from
        // the start instead of loading all of them and narrowing later.
        QCOMPARE(env.dorvex().requests(Route::get(QStringLiteral("api/mobile/reports.php"))).first().queryValue(QStringLiteral("scope")),
                 QStringLiteral("mine"));
    }

    // Pages hold 20 rows, so 57 records arrive as 20, 20 and 17, and the footer goes from "20 of
    // 57" over "40 of 57" to "57 of 57". The rows vary in status, files and tags so that the
    // renders show these side by side.
    void footerCountsAndLoadsMore() {
        ModulesTestEnv env;
        QJsonArray many;
        for (int i = 1; i <= 57; ++i) {
            // Every third row is done: 19 of the 57, with the other 38 open.
            const bool open = i % 3 != 0;
            QJsonObject row{{"id", i}, {"title", QStringLiteral("Hydraulic leak on press line %1 after the morning start").arg(i)},
                            {"code", QStringLiteral("OP-%1").arg(i)}, {"client", i % 2 ? "Kanto Metal" : "Tohoku Foods"},
                            {"status_label", open ? "Open" : "Done"},
                            {"status_tone", open ? QJsonObject{{"fg", "#B45309"}, {"bg", "#FEF3C7"}} : QJsonObject{{"fg", "#047857"}, {"bg", "#D1FAE5"}}},
                            {"responsible", "Aiko Sato"}, {"due_date", "2024-06-10"}, {"updated_at", "2024-05-02 08:30:00"},
                            {"file_count", i % 4 == 0 ? 2 : 0}};
            // Rows 1, 6, 11 and so on get tags, which puts four tagged rows on the first page. The
            // second tag is long and has no colours, so the render also shows how a tag looks
            // without them.
            if (i % 5 == 1) row.insert("tags", QJsonArray{QJsonObject{{"label", "urgent"}, {"fg", "#B91C1C"}, {"bg", "#FEE2E2"}},
                                                          QJsonObject{{"label", "waiting for parts from the supplier"}}});
            many.append(row);
        }
        env.modules.records[QStringLiteral("tickets")] = many;
        auto* page = shown(env, new ModuleListScreen(QStringLiteral("screen:tickets"), QStringLiteral("Operations")));
        QVERIFY(waitUntil([&] { return page->bodyKind() == QLatin1String("rows"); }, 5000));
        QCOMPARE(page->footerText(), QStringLiteral("20 of 57"));
        QCOMPARE(page->bar()->subtitle(), QStringLiteral("20 of 57"));
        saveRender(env.window.get(), QStringLiteral("module_list_wide"));
        // The rest of the test, including both clicks on the button, runs at this narrow size.
        env.window->resize(380, 700);
        saveRender(env.window.get(), QStringLiteral("module_list_narrow"));
        QVERIFY(page->loadMoreButton());
        QTest::mouseClick(page->loadMoreButton(), Qt::LeftButton);
        // Checked without a wait: the click itself starts the load and takes the button away, so a
        // second click cannot ask for the same page again.
        QVERIFY(page->controller()->loadingMore());
        QVERIFY(!page->loadMoreButton());
        QVERIFY(waitUntil([&] { return page->footerText() == QLatin1String("40 of 57"); }, 5000));
        QTest::mouseClick(page->loadMoreButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->footerText() == QLatin1String("57 of 57"); }, 5000));
        // With all 57 rows in, there is nothing left to load and the button stays away.
        QVERIFY(!page->loadMoreButton());
    }

    // What the page shows for a refused, failed or empty first page, and that its retry, its
    // refresh and a pull past the top load the list again.
    void failurePages_data() {
        // The status decides the scripted reply, with 200 standing for a successful but empty
        // list. Titles are looked up by their text keys, so a changed wording does not break the
        // test.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("title");
        QTest::newRow("refused") << 403 << "forbidden" << s(QStringLiteral("module_forbidden_title"));
        QTest::newRow("failed") << 500 << "error" << s(QStringLiteral("module_error_title"));
        QTest::newRow("nothing yet") << 200 << "empty" << s(QStringLiteral("module_empty"));
    }
    void failurePages() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, title);
        ModulesTestEnv env;
        // Only the first request gets this reply. Later ones are answered from the environment's
        // sample tickets, which is why any reload below ends in rows.
        env.dorvex().once(kTicketList, status == 200 ? Reply::json(QJsonObject{{"items", QJsonArray{}}, {"total", 0}})
                                                     : Reply::json(QJsonObject{{"message_en", "Denied here"}}, status));
        auto* page = shown(env, new ModuleListScreen(QStringLiteral("screen:tickets"), QString()));
        QVERIFY(waitUntil([&] { return !page->controller()->reloading(); }, 5000));
        QCOMPARE(page->bodyKind(), body);
        QStringList titles;
        // Hidden blocks may exist among the children, so they are filtered out. Comparing the
        // whole list also proves that exactly one block is showing. Visibility is asked relative
        // to the page, so it does not depend on the window.
        for (StatusBlock* block : page->findChildren<StatusBlock*>())
            if (block->isVisibleTo(page)) titles << block->title();
        QCOMPARE(titles, QStringList{title});
        saveRender(env.window.get(), QStringLiteral("module_list_") + body);
        auto* area = page->findChild<RefreshArea*>(QStringLiteral("module-rows"));
        QVERIFY(area);
        // Each state is left by a different control, so three ways to reload are covered: the
        // block's own button after an error, a pull on the empty list and the refresh button when
        // access is refused.
        if (body == QLatin1String("error")) {
            page->findChild<StatusBlock*>()->actionButton()->click();
        } else if (body == QLatin1String("empty")) {
            area->pullBy(RefreshArea::kPullDistance);
        } else {
            page->findChild<IconBtn*>(QStringLiteral("module-refresh"))->click();
        }
        QVERIFY(waitUntil([&] { return page->bodyKind() == QLatin1String("rows"); }, 5000));
        // One failed load and one reload. A higher number would mean that a single action started
        // the load twice.
        QCOMPARE(env.dorvex().requestCount(kTicketList), 2);
        // A pull past the top of the rows reloads them too.
        area->pullBy(RefreshArea::kPullDistance);
        // The request is counted before its reply has been handled, so the wait also covers the
        // end of the refresh. Otherwise the body could be read halfway through.
        QVERIFY(waitUntil([&] { return env.dorvex().requestCount(kTicketList) == 3 && !area->isRefreshing(); }, 5000));
        QCOMPARE(page->bodyKind(), QStringLiteral("rows"));
    }

    // The button needs both the right to create and a form to open. A quotes page lacking the form
    // has the button but hides it, while a tickets page has no such button at all.
    void newQuoteButtonNeedsRightAndForm() {
        ModulesTestEnv env;
        // The builder is static, so it is cleared first in case something set it earlier. With the
        // right granted, the missing form is then the only reason for the button to be hidden.
        ModuleListScreen::quoteFormBuilder() = {};
        auto* quotes = shown(env, new ModuleListScreen(QStringLiteral("screen:quotes"), QString()));
        QVERIFY(waitUntil([&] { return quotes->controller()->loaded(); }, 5000));
        QVERIFY(quotes->controller()->canCreate());
        QVERIFY(!quotes->newQuoteButton()->isVisible());
        ModuleListScreen::quoteFormBuilder() = [] { return new QWidget(); };
        // The page decides again about the button when its list loads, so the new builder is
        // followed by a reload that is run to its end.
        runTask(quotes->controller()->retry());
        QVERIFY(quotes->newQuoteButton()->isVisible());
        ModuleListScreen::quoteFormBuilder() = {};
        ModuleListScreen tickets(QStringLiteral("screen:tickets"), QString());
        QVERIFY(!tickets.newQuoteButton());
    }

    // A quote made with the form: the list reloads and then says it went through, so the
    // reload's own messages never take the confirmation's place.
    void createdQuoteIsConfirmedAfterTheReload() {
        ModulesTestEnv env;
        const Route quotesRoute = Route::get(QStringLiteral("api/mobile/quotes.php"));
        // A plain widget is enough as the form, because the test supplies the form's result
        // itself.
        ModuleListScreen::quoteFormBuilder() = [] { return new QWidget(); };
        auto* quotes = shown(env, new ModuleListScreen(QStringLiteral("screen:quotes"), QString()));
        QVERIFY(waitUntil([&] { return quotes->controller()->loaded() && quotes->newQuoteButton()->isVisible(); }, 5000));
        // The page has already loaded its list, so the reload is recognised as one request more
        // than this number.
        const int before = env.dorvex().requestCount(quotesRoute);
        quotes->newQuoteButton()->click();
        // The click opens the form asynchronously. Popping before the form is on top would hit the
        // list page instead.
        QVERIFY(waitUntil([&] { return env.nav->top() != quotes; }, 5000));
        QuoteCreated created;
        created.id = 77;
        created.title = QStringLiteral("Brackets");
        created.itemCount = 2;
        // Closing the top page with this value is how a form reports a created quote. The list
        // gets the record as the result of the page it opened.
        env.nav->pop(QVariant::fromValue(created));
        QVERIFY(env.dorvex().waitForRequests(quotesRoute, before + 1));
        QVERIFY(waitUntil([&] { return env.toastText().startsWith(QStringLiteral("Quote created")); }, 5000));
        QVERIFY2(env.toastText().contains(QStringLiteral("77")), qPrintable(env.toastText()));
        ModuleListScreen::quoteFormBuilder() = {};
    }

    // A tall window: twenty one-line rows leave the page unfilled, so the next page comes at
    // once without the button, and only that one (forty rows fill it).
    void tallWindowLoadsTheNextPageAtOnce() {
        ModulesTestEnv env;
        QJsonArray many;
        for (int i = 1; i <= 57; ++i) many.append(QJsonObject{{"id", i}, {"title", QStringLiteral("Ticket %1").arg(i)}});
        env.modules.records[QStringLiteral("tickets")] = many;
        // Sized before the page is shown, so the decision to load more already sees the tall
        // window.
        env.window->resize(1400, 1600);
        auto* page = shown(env, new ModuleListScreen(QStringLiteral("screen:tickets"), QString()));
        QVERIFY(waitUntil([&] { return page->footerText() == QLatin1String("40 of 57"); }, 5000));
        // One request for the first 20 rows and one for the automatic second page.
        QCOMPARE(env.dorvex().requestCount(kTicketList), 2);
        QCOMPARE(env.dorvex().requests(kTicketList).last().queryValue(QStringLiteral("page")), QStringLiteral("2"));
        // Several rounds of the event loop give an unwanted third load the chance to start before
        // the count is checked again.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        QCOMPARE(env.dorvex().requestCount(kTicketList), 2);
        QVERIFY(!page->controller()->loadingMore());
        // 17 rows are still missing, so the button is offered for them.
        QVERIFY(page->loadMoreButton());
        saveRender(env.window.get(), QStringLiteral("module_list_tall"));
    }

    // The key also works without its "screen:" prefix. Each count below includes the first load: 2
    // after typing, 3 after Enter and 4 after closing the field.
    void searchWaitsForTheLastKeystroke() {
        ModulesTestEnv env;
        auto* page = shown(env, new ModuleListScreen(QStringLiteral("tickets"), QString()));
        QVERIFY(waitUntil([&] { return page->controller()->loaded(); }, 5000));
        page->toggleSearch();
        QVERIFY(page->searchOpen());
        RepliesTaken typed(env.dorvex());
        // Typed in two bursts: the second one extends the wait, so a single request carries
        // "press" and none is sent for "pre".
        QTest::keyClicks(page->searchField(), QStringLiteral("pre"));
        QTest::keyClicks(page->searchField(), QStringLiteral("ss"));
        QVERIFY(waitUntil([&] { return env.dorvex().requestCount(kTicketList) == 2; }, 3000));
        QCOMPARE(env.dorvex().requests(kTicketList).last().queryValue(QStringLiteral("q")), QStringLiteral("press"));
        // The reply is in and no search waits for a pause: no second search follows.
        QVERIFY(typed.waitAll());
        QVERIFY(!page->controller()->searchWaiting());
        QCOMPARE(env.dorvex().requestCount(kTicketList), 2);
        // Enter sends at once; closing the field with text goes back to the whole list.
        QTest::keyClicks(page->searchField(), QStringLiteral(" 2"));
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        // No wait before this check, because Enter takes over the text at once. It also replaces
        // the pending wait, or the same search would go out a second time and spoil the final
        // count.
        QCOMPARE(page->controller()->query(), QStringLiteral("press 2"));
        QVERIFY(waitUntil([&] { return env.dorvex().requestCount(kTicketList) == 3; }, 3000));
        RepliesTaken closed(env.dorvex());
        page->toggleSearch();
        QCOMPARE(page->controller()->query(), QString());
        QVERIFY(waitUntil([&] { return env.dorvex().requestCount(kTicketList) == 4; }, 3000));
        QVERIFY(closed.waitAll());
        QVERIFY(!page->controller()->searchWaiting());
        QCOMPARE(env.dorvex().requestCount(kTicketList), 4);
    }

    // Escape closes an open search row first, emptying it and showing the whole list again;
    // with the row closed Escape is not the list's.
    void escapeClosesTheSearchFirst() {
        ModulesTestEnv env;
        auto* page = shown(env, new ModuleListScreen(QStringLiteral("tickets"), QString()));
        QVERIFY(waitUntil([&] { return page->controller()->loaded(); }, 5000));
        page->toggleSearch();
        QTest::keyClicks(page->searchField(), QStringLiteral("press"));
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        // Waits for the reply as well as the request, so that the load started by Escape is
        // cleanly the third one.
        QVERIFY(waitUntil([&] { return env.dorvex().requestCount(kTicketList) == 2 && !page->controller()->loading(); }, 5000));
        QVERIFY(EscapeLayers::dispatch(env.window.get()));
        QVERIFY(!page->searchOpen());
        QCOMPARE(page->controller()->query(), QString());
        QVERIFY(page->searchField()->text().isEmpty());
        QVERIFY(waitUntil([&] { return env.dorvex().requestCount(kTicketList) == 3 && !page->controller()->loading(); }, 5000));
        // An empty string and a missing parameter compare as equal here, so the check holds
        // whether the page sends an empty search or none.
        QCOMPARE(env.dorvex().requests(kTicketList).last().queryValue(QStringLiteral("q")), QString());
        // The second dispatch returns false because no layer took the key, which leaves Escape
        // free for whatever comes behind the list.
        QVERIFY(!EscapeLayers::dispatch(env.window.get()));
    }

    // A report awaiting confirmation can be confirmed or reopened, a corrected one can only be
    // reopened, and in any other state the whole block is absent.
    void reportActionsFollowTheStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("block");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("awaiting confirmation") << "awaiting_confirmation" << true << true;
        QTest::newRow("corrected") << "corrected" << true << false;
        QTest::newRow("other") << "in_progress" << false << false;
    }
    // Reopening takes two calls of the same method: the first opens the form for the reason, the
    // second sends it. Between them the button stays disabled until a reason is typed.
    void reportActionsFollowTheStatus() {
        QFETCH(QString, status);
        QFETCH(bool, block);
        QFETCH(bool, confirm);
        ModulesTestEnv env;
        QJsonArray reports = env.modules.records.value(QStringLiteral("reports"));
        QJsonObject first = reports.at(0).toObject();
        first.insert(QStringLiteral("status"), status);
        // JSON arrays and objects are values, so the changed copy has to be put back into the
        // array, and the array back into the records. Record 21 is opened next, so the sample's
        // first report must be that one.
        reports.replace(0, first);
        env.modules.records[QStringLiteral("reports")] = reports;
        auto* page = shown(env, new ModuleDetailScreen(QStringLiteral("reports"), 21));
        QVERIFY(waitUntil([&] { return page->bodyState() == QLatin1String("record"); }, 5000));
        QCOMPARE(page->blocks().contains(QStringLiteral("report_actions")), block);
        QCOMPARE(bool(page->confirmButton()), confirm);
        if (!block) return;
        QVERIFY(page->reopenButton()->isEnabled());
        page->reopen();
        QVERIFY(page->reopening());
        // While the form is open, confirming is not offered and cancelling takes its place, so the
        // two decisions cannot be mixed.
        QVERIFY(!page->confirmButton());
        QVERIFY(page->cancelReopenButton());
        QVERIFY(!page->reopenButton()->isEnabled());
        page->reasonField()->setPlainText(QStringLiteral("Still slow in the morning"));
        QVERIFY(page->reopenButton()->isEnabled());
        if (confirm) saveRender(env.window.get(), QStringLiteral("report_reopen_form"));
        page->reopen();
        // The form closes only after the server has answered, so its closing marks the point where
        // the sent request can be read.
        QVERIFY(waitUntil([&] { return !page->reopening(); }, 5000));
        QVERIFY(page->controller()->changed());
        const RecordedRequest sent = env.dorvex().requests(Route::post(QStringLiteral("api/mobile/reports.php"))).last();
        QCOMPARE(sent.json.toObject().value(QStringLiteral("reason")).toString(), QStringLiteral("Still slow in the morning"));
    }

    void quoteShowsMoneyAndLines() {
        ModulesTestEnv env;
        auto* page = shown(env, new ModuleDetailScreen(QStringLiteral("screen:quotes"), 11));
        // Files load separately from the record. Without waiting for them, a files block that
        // turned up late would escape the exact comparison of blocks below.
        QVERIFY(waitUntil([&] { return page->bodyState() == QLatin1String("record") && !page->controller()->filesLoading(); }, 5000));
        QCOMPARE(page->blocks(), (QStringList{"header", "money", "fields", "items"}));
        MoneyCard* card = page->findChild<MoneyCard*>();
        QVERIFY(card);
        QStringList labels;
        for (const auto& row : card->rows()) labels << row.first;
        // Compared as a whole list, so the order of the lines matters as much as their presence.
        QCOMPARE(labels, (QStringList{"Materials", "Margin", "Labor", "Subtotal before tax", "Tax (10%)", "Final amount with tax"}));
        QCOMPARE(card->rows().last().second, QStringLiteral("¥181,500"));
        // The button exists on a quote but is hidden, whereas the ticket page shows it.
        QVERIFY(!page->openInDorvexButton()->isVisible());
        saveRender(env.window.get(), QStringLiteral("quote_detail"));
    }

    // Follows a ticket from the list to its detail page and back. The posted comment counts as a
    // change, so leaving the page makes the list load once more.
    void ticketCommentsAndBackResult() {
        ModulesTestEnv env;
        auto* list = shown(env, new ModuleListScreen(QStringLiteral("screen:tickets"), QString()));
        QVERIFY(waitUntil([&] { return list->controller()->loaded(); }, 5000));
        const int listLoads = env.dorvex().requestCount(kTicketList);
        // Started without being awaited, because the test has to work on the detail page while it
        // is open.
        fireAndForgetOpen(list);
        ModuleDetailScreen* page = nullptr;
        QVERIFY(waitUntil([&] {
            // Assigned inside the condition, so the pointer is certain to be set once the wait
            // succeeds. The cast gives null as long as the list is still on top.
            page = qobject_cast<ModuleDetailScreen*>(env.nav->top());
            return page && page->bodyState() == QLatin1String("record") && !page->controller()->filesLoading();
        }, 5000));
        QVERIFY(page->blocks().contains(QStringLiteral("comments")));
        QVERIFY(page->blocks().contains(QStringLiteral("files")));
        QVERIFY(page->openInDorvexButton()->isVisibleTo(page));
        QVERIFY(!page->sendButton()->isEnabled());
        page->commentField()->setPlainText(QStringLiteral("Part arrives tomorrow"));
        QVERIFY(page->sendButton()->isEnabled());
        page->sendComment();
        // The sample ticket comes with one comment, so the new one makes two. The field is emptied
        // only after a successful send.
        QVERIFY(waitUntil([&] { return page->controller()->detail()->comments.size() == 2; }, 5000));
        QVERIFY(page->commentField()->toPlainText().isEmpty());
        page->leave();
        QVERIFY(waitUntil([&] { return env.dorvex().requestCount(kTicketList) == listLoads + 1; }, 5000));
    }

    // A missing record may turn up later, so its page offers a retry. An unknown module cannot be
    // cured by asking again, so that page has no button and knows its state as soon as it is
    // built.
    void notFoundOffersRetry() {
        ModulesTestEnv env;
        auto* page = shown(env, new ModuleDetailScreen(QStringLiteral("tickets"), 999));
        QVERIFY(waitUntil([&] { return page->bodyState() == QLatin1String("not_found"); }, 5000));
        QVERIFY(page->findChild<StatusBlock*>()->actionButton());
        ModuleDetailScreen none(QStringLiteral("bogus"), 1);
        QCOMPARE(none.bodyState(), QStringLiteral("not_found"));
        QVERIFY(!none.findChild<StatusBlock*>()->actionButton());
    }

    // A viewer named by the server is used as it stands, even one such as "video". Without it the
    // extension, the name's ending and the type decide, ignoring case, and "file" is what remains.
    // CAD drawings also count as "file" and are told apart by the separate flag.
    void effectiveViewer_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("effective");
        QTest::addColumn<bool>("cad");
        QTest::newRow("server word wins") << "plan.pdf" << "" << "" << "image" << "image" << false;
        QTest::newRow("other word") << "plan.pdf" << "" << "" << "video" << "video" << false;
        QTest::newRow("pdf by name") << "Plan.PDF" << "" << "" << "" << "pdf" << false;
        QTest::newRow("pdf by type") << "README" << "" << "application/pdf" << "" << "pdf" << false;
        QTest::newRow("picture by type") << "x" << "" << "image/tiff" << "" << "image" << false;
        QTest::newRow("picture by ext") << "x" << "HEIC" << "" << "" << "image" << false;
        QTest::newRow("cad") << "drawing.DWG" << "" << "" << "" << "file" << true;
        QTest::newRow("step") << "part.STEP" << "" << "" << "" << "file" << true;
        QTest::newRow("nothing") << "README" << "" << "" << "" << "file" << false;
    }
    void effectiveViewer() {
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QFETCH(QString, mime);
        QFETCH(QString, viewer);
        QFETCH(QString, effective);
        QFETCH(bool, cad);
        DocumentInfo info;
        info.name = name;
        info.ext = ext;
        info.mime = mime;
        info.viewer = viewer;
        QCOMPARE(info.effectiveViewer(), effective);
        QCOMPARE(info.isCad(), cad);
    }

    // The keys end in the ticket's id and the attachment's index, so "ticket/3/1" is the body for
    // the entry with index 1 of ticket 3.
    void viewerStates() {
        ModulesTestEnv env;
        env.modules.fileBodies[QStringLiteral("ticket/3/0")] = {samplePdf(3), "application/pdf"};
        env.modules.fileBodies[QStringLiteral("ticket/3/1")] = {samplePng(), "image/png"};
        // A few bytes will do, because the drawing is recognised by its name and its content is
        // never drawn.
        env.modules.fileBodies[QStringLiteral("ticket/3/2")] = {QByteArray("AC1032"), "application/acad"};
        env.modules.fileBodies[QStringLiteral("ticket/3/3")] = {QByteArray("no preview"), "application/octet-stream"};
        struct Case {
            AttachmentEntry entry;
            QString state;
        };
        // The last two entries have no extension, type or viewer, so the name alone leads to "cad"
        // or "file".
        const QList<Case> cases{
            {AttachmentEntry{0, "manual.pdf", "pdf", "application/pdf", "pdf", "", 0}, "pdf"},
            {AttachmentEntry{1, "photo.png", "png", "image/png", "image", "", 0}, "image"},
            {AttachmentEntry{2, "drawing.dwg", "", "", "", "", 0}, "cad"},
            {AttachmentEntry{3, "README", "", "", "", "", 0}, "file"},
        };
        for (const Case& c : cases) {
            // Each round replaces the previous viewer in the same window, so pointers found in one
            // round are not kept for the next.
            auto* viewer = shown(env, DocumentViewerScreen::attachment(c.entry, QStringLiteral("tickets"), 3));
            QVERIFY(waitUntil([&] { return viewer->state() != QLatin1String("progress"); }, 5000));
            QCOMPARE(viewer->state(), c.state);
            if (c.state == QLatin1String("pdf")) {
                auto* pager = viewer->findChild<PdfPager*>();
                // The state turns to "pdf" before the document has been read, so the page counter
                // is only right after this second wait.
                QVERIFY(waitUntil([&] { return pager->view()->isLoaded(); }, 5000));
                QCOMPARE(pager->counterText(), QStringLiteral("Page 1 of 3"));
                QVERIFY(!pager->previousButton()->isEnabled());
                QCOMPARE(pager->zoomText(), QStringLiteral("100%"));
                // The same call zooms in to 250% and, made again, back to 100%.
                pager->view()->toggleZoomAt(QPointF(100, 100));
                QCOMPARE(pager->zoomText(), QStringLiteral("250%"));
                pager->view()->toggleZoomAt(QPointF(100, 100));
                QCOMPARE(pager->zoomText(), QStringLiteral("100%"));
            }
            if (c.state == QLatin1String("image")) {
                auto* image = viewer->findChild<ZoomableImage*>();
                QVERIFY(waitUntil([&] { return image->isReady(); }, 5000));
            }
            if (c.state == QLatin1String("file")) {
                auto* detail = viewer->findChild<QLabel*>(QStringLiteral("viewer-message-detail"));
                QCOMPARE(detail->text(), s(QStringLiteral("document_no_preview"), {QStringLiteral("?")}));
            }
            // The entry gives no extension, so the label is taken from the name "drawing.dwg" and
            // put in capitals.
            if (c.state == QLatin1String("cad")) QVERIFY(viewer->findChild<QLabel*>(QStringLiteral("viewer-message-detail"))->text().contains(QStringLiteral("(DWG)")));
            // Sharing is offered in all four states, including those that have no preview.
            QVERIFY(viewer->bar()->findChild<IconBtn*>(QStringLiteral("viewer-share"))->isVisibleTo(viewer));
            saveRender(env.window.get(), QStringLiteral("viewer_") + c.state);
        }
    }

    void viewerProgressAndErrors() {
        ModulesTestEnv env;
        Reply slow = Reply::stream("application/octet-stream");
        // 200000 bytes come at once and the last 10 are held back far longer than the waits below,
        // so the download is sure to be unfinished while the page is examined.
        slow.withStatus(200).chunk(QByteArray(200000, 'a')).chunk(QByteArray(10, 'b'), 60000);
        env.dorvex().once(Route::get(QStringLiteral("docs/*")), slow);
        DocumentInfo info;
        info.url = env.docUrl(QStringLiteral("slow.zip"));
        info.name = QStringLiteral("slow.zip");
        auto* viewer = shown(env, new DocumentViewerScreen(info));
        QVERIFY(waitUntil([&] { return viewer->progress().received >= 200000; }, 15000));
        QCOMPARE(viewer->state(), QStringLiteral("progress"));
        auto* text = viewer->findChild<QLabel*>(QStringLiteral("download-text"));
        QVERIFY(text->text().startsWith(QStringLiteral("Downloading…")));
        saveRender(env.window.get(), QStringLiteral("viewer_downloading"));
        // Closing the page cancels without an error; the partial file stays.
        QPointer<DocumentViewerScreen> closing(viewer);
        env.nav->setFirst(new QWidget());
        // Gone, and its download with it: the server sees the transfer cut.
        QVERIFY(waitUntil([&] { return !closing && env.dorvex().openStreams(Route::get(QStringLiteral("docs/*"))).isEmpty(); }, 5000));
        // The partial file sits beside the final cache file, under the same name with ".part"
        // added, and that name is derived from both the address and the document's name.
        QVERIFY(QFileInfo::exists(DocumentCache::cacheFile(info.url, info.name) + QStringLiteral(".part")));

        env.docs.documents[QStringLiteral("gone.pdf")] = {QByteArray("%PDF"), "application/pdf", {}};
        // The host breaks off the body in this mode, so the download ends in an error instead of a
        // short document.
        env.docs.documents[QStringLiteral("gone.pdf")].mode = FakeDocumentHost::Mode::shortBody;
        DocumentInfo broken;
        broken.url = env.docUrl(QStringLiteral("gone.pdf"));
        broken.name = QStringLiteral("gone.pdf");
        auto* failing = shown(env, new DocumentViewerScreen(broken));
        QVERIFY(waitUntil([&] { return failing->state() == QLatin1String("error"); }, 5000));
        // The message has the cause first and this hint on a line of its own, so only the ending
        // is compared.
        QVERIFY(failing->error()->endsWith(QStringLiteral("\nTap retry: the download resumes where it stopped.")));
        env.docs.documents[QStringLiteral("gone.pdf")].mode = FakeDocumentHost::Mode::normal;
        // The retry uses the same page. The state turns to "pdf" although the body is only the
        // four bytes "%PDF", since it follows the document's kind and not whether it can be drawn.
        failing->download();
        QVERIFY(waitUntil([&] { return failing->state() == QLatin1String("pdf"); }, 5000));
    }

private:
    static void fireAndForgetOpen(ModuleListScreen* list) { quilta::fireAndForget(list->openDetail(3)); }
};

// Registers the class with the test runner. The moc file is included below because a Q_OBJECT
// class defined in a .cpp file needs its generated code in the same translation unit.
QUILTA_TEST(ModuleScreensTest)
#include "test_module_screens.moc"
