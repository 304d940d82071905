// The calls page against the fake chat server's call history: loading, "seen" and the badge,
// search, paging, selection, the visibility rule, and how the page looks.
#include "calls/call_history.h"
#include "calls/screens/call_detail_view.h"
#include "calls/screens/call_picker.h"
#include "calls/screens/calls_list_model.h"
#include "calls/screens/calls_page_state.h"
#include "calls/screens/calls_screen.h"
#include "core/net/api_test_env.h"
#include "core/text/app_lang.h"
#include "desktop/desktop_pane.h"
#include "l10n/call_history_strings.h"
#include "shell/desktop_pane_views.h"
#include "shell/navigator.h"
#include "support/fake_call_history.h"
#include "support/test_registry.h"
#include "widgets/escape_layers.h"
#include "support/wait_until.h"
#include "widgets/controls.h"
#include "widgets/gallery.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QProgressBar>

namespace quilta::test {

namespace {

// Matches the history path for any HTTP method, so GET lists and the POST that writes "seen" land
// in the same record. Checks built on it tell requests apart by their query values.
const Route kHistoryRoute = Route::any(QString::fromLatin1(FakeCallHistory::kPath));

// Builds one call as the history server would send it, with most fields derived from the
// arguments. Id 5 in conversation 101 gives peer user 1101, day 06 and 35 seconds; a missed call
// lasts 0 seconds. The day is 1 + id % 28, so it stays within 01 to 28 and is a valid date for any
// positive id. From id 28 on the days start over, so a higher id no longer means a later start.
QJsonObject pageCall(qint64 id, qint64 conversation, const QString& name, const QString& disposition = QStringLiteral("incoming"),
                     const QString& mode = QStringLiteral("audio")) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("conversation_id"), conversation},
            {QStringLiteral("peer_user_id"), conversation + 1000},
            {QStringLiteral("peer_name"), name},
            {QStringLiteral("disposition"), disposition},
            {QStringLiteral("mode"), mode},
            {QStringLiteral("started_at"), QStringLiteral("2026-12-%1T10:00:00Z").arg(1 + id % 28, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("duration_seconds"), disposition == QLatin1String("missed") ? 0 : 30 + id},
            {QStringLiteral("source"), QStringLiteral("quilta")}};
}

// Picks the recorded history requests with one "action" in the query, in the order the server
// lists them. The result can be empty, and constFirst() on an empty list is not allowed, so tests
// first wait for an effect that proves the request was sent.
QList<RecordedRequest> historyRequests(ApiTestEnv& env, const QString& action) {
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : env.servers.chat().requests(kHistoryRoute)) {
        if (r.queryValue(QStringLiteral("action")) == action) out.append(r);
    }
    return out;
}

// The page's list requests (not the badge's, which ask for one record).
int pageListRequests(ApiTestEnv& env) {
    // The limit in the query tells who asked: 30 is the page's list, 1 is the badge and 50 is the
    // history of one contact. Changing the page size in the page means changing it here and in
    // lastPageList too.
    int n = 0;
    for (const RecordedRequest& r : historyRequests(env, QStringLiteral("list"))) {
        if (r.queryValue(QStringLiteral("limit")) == QLatin1String("30")) ++n;
    }
    return n;
}

// Showing the page is what starts its first load, so seeded calls and prepared failures must be in
// place before this is called. The caller owns the page; declared after the CallsPageWorld, it is
// destroyed before the servers it talks to.
std::unique_ptr<CallsScreen> shownPage(int width = 1000, int height = 700) {
    auto page = std::make_unique<CallsScreen>();
    page->resize(width, height);
    page->show();
    return page;
}

}  // namespace

// The page's last list request.
RecordedRequest lastPageList(ApiTestEnv& env) {
    // Keeps overwriting, so the latest match remains. Without any match the caller gets a
    // default-constructed request, whose query values do not show that nothing was sent.
    RecordedRequest last;
    for (const RecordedRequest& r : historyRequests(env, QStringLiteral("list"))) {
        if (r.queryValue(QStringLiteral("limit")) == QLatin1String("30")) last = r;
    }
    return last;
}

// What a page test needs around it: a signed-in client, the fake server and its call history. The
// badge and the desktop pane are reached through I() and outlive a single test, so they are reset
// here; otherwise a count or an open page from one test would leak into the next. English is set
// because several tests compare literal texts such as "Calls (4)".
struct CallsPageWorld {
    ApiTestEnv env;
    FakeCallHistory history;

    CallsPageWorld() {
        AppLang::set(QStringLiteral("en"));
        DesktopPane::resetForTest();
        CallHistoryBadge::resetForTest();
        // The history handlers go in before signing in, so a request set off by the sign-in
        // already finds them.
        history.install(env.servers.chat());
        env.signIn(QStringLiteral("tok-page"));
    }
    // The body runs before the members are destroyed, so the badge is reset while the environment
    // still exists.
    ~CallsPageWorld() { CallHistoryBadge::resetForTest(); }

    // Five calls whose order matters. Newest first they are 5, 4, 3 (Aiko), 2 (Bruno) and 1
    // (Aiko). Only neighbours with the same peer share a row, which makes three rows and not two.
    // Calls 2, 3 and 5 are missed, so the unseen count starts at 3.
    void seedDemo() {
        history.add(pageCall(1, 101, QStringLiteral("Aiko Tanaka"), QStringLiteral("outgoing"), QStringLiteral("video")));
        history.add(pageCall(2, 102, QStringLiteral("Bruno Costa"), QStringLiteral("missed")));
        history.add(pageCall(3, 101, QStringLiteral("Aiko Tanaka"), QStringLiteral("missed")));
        history.add(pageCall(4, 101, QStringLiteral("Aiko Tanaka")));
        history.add(pageCall(5, 101, QStringLiteral("Aiko Tanaka"), QStringLiteral("missed"), QStringLiteral("video")));
    }
};

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. A failing QVERIFY or QCOMPARE returns from the function it stands in, so
// these checks belong in the slots and not in helpers that return a value.
class TestCallsPage : public QObject {
    Q_OBJECT
private slots:
    void firstLoadMarksSeenAndRefreshesBadge() {
        CallsPageWorld w;
        w.seedDemo();
        auto page = shownPage();
        // The page writes "seen" only after a list has loaded, so this one wait also covers the
        // list request. The id written is that of the newest call loaded, here 5.
        QVERIFY(waitUntil([&] { return w.history.seenWrites() == 1; }, 5000));
        QCOMPARE(w.history.seenThrough(), 5);
        const RecordedRequest seen = historyRequests(w.env, QStringLiteral("seen")).constFirst();
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(seen.json.toObject().value(QStringLiteral("through_id")).toInteger(), 5);
        QCOMPARE(seen.json.toObject().value(QStringLiteral("action")).toString(), QStringLiteral("seen"));
        const RecordedRequest list = historyRequests(w.env, QStringLiteral("list")).constFirst();
        QCOMPARE(list.queryValue(QStringLiteral("q")), QString(""));
        QCOMPARE(list.queryValue(QStringLiteral("limit")), QStringLiteral("30"));
        // The first page goes out without a cursor; before_id appears only when loading more.
        QVERIFY(list.queryValue(QStringLiteral("before_id")).isNull());
        // The badge asks again after "seen" and comes down to 0.
        const auto badgeAsked = [&] {
            for (const RecordedRequest& r : historyRequests(w.env, QStringLiteral("list"))) {
                if (r.queryValue(QStringLiteral("limit")) == QLatin1String("1")) return true;
            }
            return false;
        };
        // Both conditions are needed: a badge that has not asked yet is not busy either, so
        // isBusy() alone could end the wait too early.
        QVERIFY(waitUntil([&] { return badgeAsked() && !CallHistoryBadge::I().isBusy(); }, 5000));
        QCOMPARE(CallHistoryBadge::I().count.value(), 0);

        // Rows: Aiko ×3 (newest first), Bruno, Aiko.
        CallsListModel* model = page->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->index(0).data().toString(), QStringLiteral("Aiko Tanaka (3)"));
        // A grouped row stands for its newest call, so row 0 gives id 5 and its missed state, not
        // id 3 or 4.
        QCOMPARE(model->recordAt(0).id(), 5);
        QVERIFY(model->recordAt(0).missed());
        QCOMPARE(model->index(1).data().toString(), QStringLiteral("Bruno Costa"));
        QVERIFY(page->newCallButton()->isEnabled());
        QVERIFY(!page->progress()->isVisible());
    }

    void listFailureShowsErrorAndRetries() {
        CallsPageWorld w;
        w.seedDemo();
        // Must be set before the page is shown, because showing it sends the list request that
        // should fail.
        w.history.failNext(QStringLiteral("list"), Reply::error(500, QStringLiteral("boom")));
        auto page = shownPage();
        QVERIFY(waitUntil([&] { return !page->state()->error().isEmpty(); }, 5000));
        QCOMPARE(page->errorLabel()->text(), ch(QStringLiteral("history_load_error")));
        QVERIFY(page->retryButton()->isVisible());
        // A failed load must not mark anything as seen: the user has not been shown the calls yet.
        // The write follows only after the retry has brought the list.
        QCOMPARE(w.history.seenWrites(), 0);
        QTest::mouseClick(page->retryButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->model()->rowCount() == 3; }, 5000));
        QVERIFY(page->state()->error().isEmpty());
        QVERIFY(waitUntil([&] { return w.history.seenWrites() == 1; }, 5000));
    }

    void seenFailureKeepsListAndSaysSo() {
        CallsPageWorld w;
        w.seedDemo();
        w.history.failNext(QStringLiteral("seen"), Reply::error(500));
        auto page = shownPage();
        // Here the list itself loaded and only the write after it failed. The three rows stay, and
        // the badge keeps its 3 because the server still counts calls 2, 3 and 5 as unseen.
        QVERIFY(waitUntil([&] { return page->state()->error() == ch(QStringLiteral("seen_sync_error")); }, 5000));
        QCOMPARE(page->model()->rowCount(), 3);
        QCOMPARE(CallHistoryBadge::I().count.value(), 3);
    }

    void searchReloadsAfterThePauseWithoutSeen() {
        CallsPageWorld w;
        w.seedDemo();
        auto page = shownPage();
        // Wait until the first load has settled before counting; a list request still on its way
        // would otherwise be taken for one caused by the search.
        QVERIFY(waitUntil([&] { return w.history.seenWrites() == 1 && !page->state()->isLoading(); }, 5000));
        // From here on the search pause passes only when the test advances the clock, so its exact
        // end can be checked without real waiting.
        ManualClock& clock = w.env.useManualClock(1'800'000'000'000LL);
        const int before = pageListRequests(w.env);
        QTest::keyClicks(page->searchField(), QStringLiteral("bru"));
        // One millisecond short of the pause. Handling the events then gives a request sent too
        // early the chance to show up in the count.
        clock.advance(CallsPageState::kSearchDelayMs - 1);
        QCoreApplication::processEvents();
        QCOMPARE(pageListRequests(w.env), before);
        clock.advance(1);
        // Three keystrokes lead to one request, not three, and it carries the whole text "bru".
        QVERIFY(waitUntil([&] { return pageListRequests(w.env) == before + 1 && !page->state()->isLoading(); }, 5000));
        QCOMPARE(lastPageList(w.env).queryValue(QStringLiteral("q")), QStringLiteral("bru"));
        QCOMPARE(page->model()->rowCount(), 1);
        QCOMPARE(w.history.seenWrites(), 1);  // searching marks nothing

        // The trailing space is typed on purpose: the query must go out trimmed, as "nobody".
        page->searchField()->setText(QStringLiteral("nobody "));
        clock.advance(CallsPageState::kSearchDelayMs);
        // An empty model alone could also be seen in the middle of a reload, so the wait asks for
        // the end of loading too. Only then does the "no results" text mean something.
        QVERIFY(waitUntil([&] { return page->model()->rowCount() == 0 && !page->state()->isLoading(); }, 5000));
        QCOMPARE(lastPageList(w.env).queryValue(QStringLiteral("q")), QStringLiteral("nobody"));
        QCOMPARE(page->emptyLabel()->text(), ch(QStringLiteral("no_results")));
        QVERIFY(page->emptyLabel()->isVisible());
    }

    void loadMoreSkipsKnownIds() {
        CallsPageWorld w;
        // Each call gets its own conversation, so none are grouped. With 35 calls the first page
        // holds ids 35 down to 6, and its last id, 6, becomes the cursor for the next page.
        for (int i = 1; i <= 35; ++i) w.history.add(pageCall(i, 100 + i, QStringLiteral("Person %1").arg(i)));
        auto page = shownPage();
        QVERIFY(waitUntil([&] { return page->state()->records().size() == 30 && !page->state()->isLoading(); }, 5000));
        QVERIFY(page->state()->hasMore());
        QCOMPARE(page->state()->cursor(), 6);
        QVERIFY(page->loadMoreButton()->isVisible());
        // The next page repeats id 6 and holds id 4 twice: each id appears once, the first wins.
        QJsonObject second{{QStringLiteral("items"), QJsonArray{pageCall(6, 106, QStringLiteral("Again")), pageCall(5, 105, QStringLiteral("Person 5")),
                                                                 pageCall(4, 104, QStringLiteral("Person 4")), pageCall(4, 104, QStringLiteral("Twice"))}},
                           {QStringLiteral("next_cursor"), 4},
                           {QStringLiteral("has_more"), false},
                           {QStringLiteral("missed_unseen_count"), 0}};
        // failNext() puts any reply in place of the next one, so here it delivers a successful
        // page that the fake history would not produce by itself.
        w.history.failNext(QStringLiteral("list"), Reply::json(second));
        QTest::mouseClick(page->loadMoreButton(), Qt::LeftButton);
        // Four items arrive but only two are new: 6 is already in the list and the second 4
        // repeats the first. 30 + 2 gives 32.
        QVERIFY(waitUntil([&] { return page->state()->records().size() == 32 && !page->state()->isLoading(); }, 5000));
        QStringList cursors;
        for (const RecordedRequest& r : historyRequests(w.env, QStringLiteral("list"))) {
            if (!r.queryValue(QStringLiteral("before_id")).isNull()) cursors << r.queryValue(QStringLiteral("before_id"));
        }
        // Comparing the whole list also proves that one click sent a single request with a cursor.
        QCOMPARE(cursors, QStringList{QStringLiteral("6")});
        QSet<qint64> ids;
        for (const CallRecord& r : page->state()->records()) {
            QVERIFY(!ids.contains(r.id()));
            ids.insert(r.id());
        }
        // Index 29 is id 6 from the first page and index 31 is id 4. Their names show that "Again"
        // and "Twice" were dropped and did not replace the records already held.
        QCOMPARE(page->state()->records()[29].name(), QStringLiteral("Person 6"));
        QCOMPARE(page->state()->records()[31].name(), QStringLiteral("Person 4"));
        QVERIFY(!page->loadMoreButton()->isVisible());
    }

    // Each row breaks one condition of a valid contact reply for conversation 101: "ok" is false,
    // the conversation is another one, "can_call" is missing, or there is no item at all.
    void contactReplyFailingACheckToasts_data() {
        QTest::addColumn<QString>("reply");
        QTest::newRow("ok false") << R"({"ok":false,"item":{"conversation_id":101,"can_call":true}})";
        QTest::newRow("other conversation") << R"({"ok":true,"item":{"conversation_id":999,"can_call":true}})";
        QTest::newRow("no can_call") << R"({"ok":true,"item":{"conversation_id":101}})";
        QTest::newRow("no item") << R"({"ok":true})";
    }
    void contactReplyFailingACheckToasts() {
        QFETCH(QString, reply);
        CallsPageWorld w;
        w.seedDemo();
        auto page = shownPage();
        QVERIFY(waitUntil([&] { return w.history.seenWrites() == 1; }, 5000));
        // The spy must be connected before select() runs, or the toast would go unnoticed.
        QSignalSpy toasts(page->state(), &CallsPageState::toastRequested);
        w.history.failNext(QStringLiteral("contact"), Reply::json(QJsonDocument::fromJson(reply.toUtf8()).object()));
        // The entry has a conversation but no call id. For such an entry the page asks for the
        // "contact" and not for the detail of a call.
        const CallRecord entry(QJsonObject{{QStringLiteral("conversation_id"), 101}, {QStringLiteral("peer_name"), QStringLiteral("Aiko")}});
        const bool ok = runTask(page->state()->select(entry));
        QVERIFY(!ok);
        // One toast, not several, and nothing selected: a reply that fails a check must not open a
        // detail with doubtful data.
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("Unable to complete the action. Please try again."));
        QVERIFY(!page->state()->selected());
        const RecordedRequest contact = historyRequests(w.env, QStringLiteral("contact")).constFirst();
        QCOMPARE(contact.queryValue(QStringLiteral("conversation_id")), QStringLiteral("101"));
    }

    // New call with a person never called: the history server knows nothing of them, which is an
    // empty history; the detail offers Voice and Video.
    void aPersonNeverCalledHasAnEmptyHistory_data() {
        // The same answer in two forms: a normal reply with "ok" false and the error "not_found",
        // or a plain 404. A reply with "ok" false but without that error is still a failure, as
        // the test above checks.
        QTest::addColumn<int>("status");
        QTest::newRow("not_found in the reply") << 200;
        QTest::newRow("404") << 404;
    }
    void aPersonNeverCalledHasAnEmptyHistory() {
        QFETCH(int, status);
        CallsPageWorld w;
        w.seedDemo();
        auto page = shownPage();
        QVERIFY(waitUntil([&] { return w.history.seenWrites() == 1; }, 5000));
        QSignalSpy toasts(page->state(), &CallsPageState::toastRequested);
        // Set for every contact request and not just the next one, so the answer stays the same
        // when the page refreshes further down.
        w.history.failAlways(QStringLiteral("contact"), status == 404 ? Reply::error(404, QStringLiteral("not_found"))
                                                                     : Reply::json(QJsonObject{{"ok", false}, {"error", "not_found"}}));
        // No call id, since there was no call, and no "can_call" either. The person must still
        // come out as someone who can be called.
        const CallRecord entry(QJsonObject{{"conversation_id", 177}, {"peer_user_id", 9}, {"peer_name", "Dana Ito"}, {"source", "quilta"}});
        QVERIFY(runTask(page->state()->select(entry)));
        QCOMPARE(toasts.size(), 0);
        QVERIFY(page->state()->selected());
        QCOMPARE(page->state()->selected()->name(), QStringLiteral("Dana Ito"));
        QVERIFY(page->state()->selected()->canCall());
        QVERIFY(waitUntil([&] { return page->state()->contactLoaded(); }, 5000));
        QVERIFY(page->state()->contactRecords().isEmpty());
        QVERIFY(page->detail());
        QCOMPARE(page->detail()->notice(), QString());
        // A refresh keeps the person (still no calls) without an error line.
        runTask(page->state()->refreshVisible());
        // The refresh gets "not_found" again. If that were treated as an error, the detail would
        // close or show an error line for a person who simply has no calls.
        QVERIFY(page->state()->selected());
        QCOMPARE(page->state()->error(), QString());
        w.history.clearFailures();
    }

    // A layout change moves the page into another host (narrow ↔ wide): shown again, it
    // reloads instead of keeping a list from before; shown again after another page was in front,
    // too.
    void shownAgainAfterALayoutChangeRefreshes() {
        CallsPageWorld w;
        w.seedDemo();
        QWidget wideHost;
        wideHost.resize(1000, 700);
        QWidget narrowHost;
        narrowHost.resize(420, 700);
        // The page belongs to its parent widget, so it is not deleted here. After the move below,
        // narrowHost owns it.
        auto* page = new CallsScreen(&wideHost);
        page->resize(1000, 700);
        wideHost.show();
        QVERIFY(waitUntil([&] { return page->model()->rowCount() == 3 && !page->state()->isLoading(); }, 5000));

        // The page is not told about this call. Only a reload can show it, so a fourth row proves
        // that one took place.
        w.history.add(pageCall(6, 103, QStringLiteral("Chen Wei")));
        page->setParent(&narrowHost);
        page->resize(420, 700);
        narrowHost.show();
        // setParent() hides a widget, so showing the new host is not enough; the page itself must
        // be shown again.
        page->show();
        QVERIFY(waitUntil([&] { return page->model()->rowCount() == 4; }, 5000));

        // Another page in front, then this one again.
        w.history.add(pageCall(7, 104, QStringLiteral("Dana Okafor")));
        narrowHost.hide();
        QCoreApplication::processEvents();
        // While hidden, the page keeps its old four rows although a fifth is waiting on the
        // server. The next show brings it in.
        QCOMPARE(page->model()->rowCount(), 4);
        narrowHost.show();
        QVERIFY(waitUntil([&] { return page->model()->rowCount() == 5; }, 5000));
    }

    void selectionShowsDetailAndContactHistory() {
        CallsPageWorld w;
        w.seedDemo();
        auto page = shownPage();
        QVERIFY(waitUntil([&] { return w.history.seenWrites() == 1 && page->model()->rowCount() == 3; }, 5000));
        page->selectRow(0);
        QVERIFY(waitUntil([&] { return page->state()->selected() && page->state()->contactLoaded(); }, 5000));
        QCOMPARE(page->state()->selected()->id(), 5);
        QVERIFY(page->detail());
        // The list row groups only the three neighbouring calls, while the detail counts the whole
        // conversation: 1, 3, 4 and 5 make four.
        QCOMPARE(page->detail()->heading(), QStringLiteral("Calls (4)"));  // the whole history with Aiko
        QCOMPARE(page->detail()->historyLines().size(), 4);
        // The history runs newest first, so its first line is call 5, a missed video call.
        QVERIFY(page->detail()->historyLines().constFirst().contains(QStringLiteral("Missed · Video")));
        QVERIFY(page->model()->index(0).data(CallsListModel::SelectedRole).toBool());
        // The badge's count and the refresh when the window becomes active are list requests too
        // and may come later, so look for the contact's own history requests.
        QList<RecordedRequest> contactLists;
        for (const RecordedRequest& r : historyRequests(w.env, QStringLiteral("list"))) {
            if (!r.queryValue(QStringLiteral("conversation_id")).isEmpty()) contactLists << r;
        }
        QVERIFY(!contactLists.isEmpty());
        // Requests for the contact's history name the conversation and ask for 50 records, unlike
        // the page's 30.
        for (const RecordedRequest& r : std::as_const(contactLists)) {
            QCOMPARE(r.queryValue(QStringLiteral("conversation_id")), QStringLiteral("101"));
            QCOMPARE(r.queryValue(QStringLiteral("limit")), QStringLiteral("50"));
        }
    }

    // Escape in the wide page closes the detail beside the list first (the page stays, nothing
    // is selected, the placeholder is back); with nothing selected it is not the page's.
    void escapeClosesTheDetailFirst() {
        CallsPageWorld w;
        w.seedDemo();
        auto page = shownPage();
        QVERIFY(waitUntil([&] { return w.history.seenWrites() == 1 && page->model()->rowCount() == 3; }, 5000));
        // A false result means that the page did not use the key, which leaves Escape to whatever
        // lies behind it.
        QVERIFY(!EscapeLayers::dispatch(page.get()));
        page->selectRow(0);
        QVERIFY(waitUntil([&] { return page->detail() && page->detail()->isVisible(); }, 5000));
        QVERIFY(EscapeLayers::dispatch(page.get()));
        QVERIFY(!page->state()->selected());
        QVERIFY(!page->detail());
        QVERIFY(page->detailPlaceholder()->isVisible());
        // The highlight in the list must go together with the detail; otherwise a row would look
        // selected with only the placeholder beside it.
        QVERIFY(!page->model()->index(0).data(CallsListModel::SelectedRole).toBool());
        QVERIFY(!EscapeLayers::dispatch(page.get()));
        page->selectRow(1);  // a detail again after it was closed
        QVERIFY(waitUntil([&] { return page->detail() && page->detail()->isVisible(); }, 5000));
    }

    // Narrow: selecting pushes "Call details"; its contact history pages on while it is shown.
    void narrowSelectionPushesTheDetail() {
        CallsPageWorld w;
        // All 55 calls share one conversation, so the list shows a single row. The contact history
        // comes in pages of 50, which leaves 5 for a second page. Every fifth call is missed.
        for (int i = 1; i <= 55; ++i) w.history.add(pageCall(i, 101, QStringLiteral("Aiko Tanaka"), i % 5 ? QStringLiteral("incoming") : QStringLiteral("missed")));
        Navigator nav;
        auto* page = new CallsScreen();
        nav.setFirst(page, QStringLiteral("calls"));
        nav.resize(420, 700);
        nav.show();
        QVERIFY(waitUntil([&] { return w.history.seenWrites() == 1 && page->model()->rowCount() == 1; }, 5000));
        QVERIFY(!page->isWide());
        page->selectRow(0);
        QVERIFY(waitUntil([&] { return nav.depth() == 2 && page->state()->contactLoaded(); }, 5000));
        auto* detail = nav.top()->findChild<CallDetailView*>();
        QVERIFY(detail);
        // The plus says that more calls exist than are loaded. Once the second page is in, 50 + 5
        // are known to be all of them and the plus goes away.
        QCOMPARE(detail->heading(), QStringLiteral("Calls (50+)"));
        auto* more = nav.top()->findChild<KButton*>(QStringLiteral("call-detail-more"));
        QVERIFY(more);
        QTest::mouseClick(more, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->state()->contactRecords().size() == 55 && !page->state()->contactLoading(); }, 5000));
        // The pointer from before the click is used on purpose: the view on screen must update
        // itself, not be replaced.
        QCOMPARE(detail->heading(), QStringLiteral("Calls (55)"));
    }

    // A peer's name comes from the server or the address book: it is shown as written, never
    // read as markup.
    void detailShowsTheNameAsWritten() {
        CallsPageWorld w;
        auto page = shownPage(420, 700);
        const QString name = QStringLiteral("<b>Aiko</b> <img src=\"x.png\">");
        // The view borrows the page's state, so it is declared after the page and destroyed before
        // it.
        CallDetailView detail(page->state(), CallRecord(pageCall(5, 101, name)), {});
        auto* title = detail.findChild<QLabel*>(QStringLiteral("call-detail-name"));
        QVERIFY(title);
        // A QLabel guesses the format by default and would render this name as rich text. Plain
        // text must be set explicitly.
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(title->text(), name);
    }

    void twoQuickSelectionsApplyTheSecond() {
        CallsPageWorld w;
        w.seedDemo();
        auto page = shownPage();
        QVERIFY(waitUntil([&] { return w.history.seenWrites() == 1; }, 5000));
        QList<qint64> applied;
        // Records what was selected at each change, not just at the end. A brief appearance of
        // call 2 would leave its id here even if call 1 replaced it later.
        connect(&page->state()->detailRevision, &ObservableBase::changed, page.get(), [&] {
            if (page->state()->selected()) applied.append(page->state()->selected()->id());
        });
        // The answer for the first selection comes at once, the one for the second later: the
        // first is dropped all the same.
        FakeCallHistory* history = &w.history;
        // Takes over the "detail" answers only, still letting the fake history build them, and
        // delays the one for id 1. The older request is therefore answered first, the order in
        // which a mix-up could happen.
        w.env.servers.chat().on(Route{"GET", QString::fromLatin1(FakeCallHistory::kPath), QStringLiteral("detail")},
                                [history](const RecordedRequest& r) {
                                    const qint64 id = r.queryValue(QStringLiteral("id")).toLongLong();
                                    return Reply::json(history->act(QStringLiteral("detail"), {{QStringLiteral("id"), id}})).after(id == 1 ? 300 : 0);
                                });
        // No events are handled between the two calls, so the second selection is made before the
        // test gets to any answer.
        page->selectEntry(CallRecord(pageCall(2, 102, QStringLiteral("Bruno Costa"))));
        page->selectEntry(CallRecord(pageCall(1, 101, QStringLiteral("Aiko Tanaka"))));
        QVERIFY(waitUntil([&] { return page->state()->selected().has_value(); }, 5000));
        QCOMPARE(page->state()->selected()->id(), 1);
        QVERIFY(!applied.contains(2));
    }

    void hiddenPageSendsNothingAndRefreshesWhenShown() {
        CallsPageWorld w;
        w.seedDemo();
        ManualClock& clock = w.env.useManualClock(1'800'000'000'000LL);
        DesktopPane& pane = DesktopPane::I();
        // The pane only needs to know which page is in front, so an empty widget stands under the
        // key. The real page sits in the scope below.
        pane.openPage(QStringLiteral("screen:calls"), new QWidget());
        auto* page = new CallsScreen();
        DesktopPageScope scope(page);
        scope.resize(1000, 700);
        scope.show();
        QVERIFY(page->isInPage());
        QVERIFY(waitUntil([&] { return w.history.seenWrites() == 1; }, 5000));
        // The badge and the page must both be idle before the requests are counted, or a late one
        // would look as if the hidden page had sent it.
        QVERIFY(waitUntil([&] { return !CallHistoryBadge::I().isBusy() && !page->state()->isLoading(); }, 5000));

        pane.openPage(QStringLiteral("screen:settings"), new QWidget());
        // The page's own widgets are still shown in the scope; it counts as hidden only because
        // another page is in front in the pane.
        QVERIFY(!page->railVisible());
        const int before = int(w.env.servers.chat().requests(kHistoryRoute).size());
        page->state()->afterCallEnded();
        // Goes past the later of the two after-call delays, so a refresh that had been scheduled
        // in spite of the hidden page would be sent now. The count covers every history request,
        // whatever its action.
        clock.advance(CallsPageState::kAfterCallSecondMs + 100);
        QCoreApplication::processEvents();
        QCOMPARE(int(w.env.servers.chat().requests(kHistoryRoute).size()), before);

        w.history.add(pageCall(6, 103, QStringLiteral("Chen Wei"), QStringLiteral("missed")));
        pane.openPage(QStringLiteral("screen:calls"), new QWidget());
        QVERIFY(page->railVisible());
        // Coming to the front again loads call 6 and then marks it as seen, as a first load does.
        QVERIFY(waitUntil([&] { return page->state()->records().size() == 6; }, 5000));
        QVERIFY(waitUntil([&] { return w.history.seenThrough() == 6; }, 5000));
        // The pane is shared by all tests, so the pages opened here must not stay in it.
        pane.clear();
    }

    void afterCallRefreshesThreeTimes() {
        CallsPageWorld w;
        w.seedDemo();
        ManualClock& clock = w.env.useManualClock(1'800'000'000'000LL);
        auto page = shownPage();
        QVERIFY(waitUntil([&] { return w.history.seenWrites() == 1 && !page->state()->isLoading(); }, 5000));
        const int before = pageListRequests(w.env);
        // A finished call triggers one refresh at once and two more after fixed delays. Each is
        // waited for until loading ends before the clock moves on, so that no two of them overlap.
        page->state()->afterCallEnded();
        QVERIFY(waitUntil([&] { return pageListRequests(w.env) == before + 1 && !page->state()->isLoading(); }, 5000));
        clock.advance(CallsPageState::kAfterCallFirstMs);
        QVERIFY(waitUntil([&] { return pageListRequests(w.env) == before + 2 && !page->state()->isLoading(); }, 5000));
        // Both delays count from the end of the call, so only the difference is left to advance.
        // Adding the full second delay would go too far.
        clock.advance(CallsPageState::kAfterCallSecondMs - CallsPageState::kAfterCallFirstMs);
        QVERIFY(waitUntil([&] { return pageListRequests(w.env) == before + 3; }, 5000));
        QVERIFY(!page->state()->afterCallPending());
    }

    // A call placed from the open detail lands in its history: the after-call refresh reloads
    // the shown entry's history from the first page, also when the detail reply cannot take the
    // entry's place.
    void theOpenDetailShowsTheCallJustMade() {
        CallsPageWorld w;
        w.seedDemo();
        ManualClock& clock = w.env.useManualClock(1'800'000'000'000LL);
        auto page = shownPage();
        QVERIFY(waitUntil([&] { return w.history.seenWrites() == 1 && page->model()->rowCount() == 3; }, 5000));
        page->selectRow(0);
        QVERIFY(waitUntil([&] { return page->state()->selected() && page->state()->contactLoaded(); }, 5000));
        QCOMPARE(page->detail()->heading(), QStringLiteral("Calls (4)"));
        w.history.add(pageCall(6, 101, QStringLiteral("Aiko Tanaka"), QStringLiteral("outgoing")));
        page->state()->afterCallEnded();
        // Jumps straight to the later delay, which makes both delayed refreshes due. The heading
        // rises from 4 to 5 because call 6 belongs to the conversation shown.
        clock.advance(CallsPageState::kAfterCallSecondMs);
        QVERIFY(waitUntil([&] { return page->detail() && page->detail()->heading() == QStringLiteral("Calls (5)"); }, 5000));
        QVERIFY(page->detail()->historyLines().constFirst().contains(QStringLiteral("Outgoing")));
    }

    void pickerFiltersAndChooses() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        // Without an active window the application has no focus widget, and the focus check below
        // could not succeed.
        QApplication::setActiveWindow(&window);
        QList<CallPickerCandidate> candidates;
        for (const QString& n : {QStringLiteral("Chen Wei"), QStringLiteral("aiko Tanaka"), QStringLiteral("Bruno Costa")})
            candidates.append({QStringLiteral("user:") + n, CallRecord(QJsonObject{{QStringLiteral("peer_name"), n}})});
        auto* picker = new CallPicker(&window, candidates);
        Pending<CallRecord> result = picker->result();
        picker->open();
        QVERIFY(picker->panel()->width() <= CallPicker::kMaxWidth);
        QVERIFY(picker->panel()->height() <= CallPicker::kMaxHeight);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(picker->searchField()));
        QCOMPARE(picker->model()->rowCount(), 3);
        // Capitals come before small letters in this order, so it is Bruno, Chen, aiko: "B" is 66,
        // "C" is 67 and "a" is 97.
        QCOMPARE(picker->model()->entries().first().name(), QStringLiteral("Bruno Costa"));  // plain character order
        // Filtering ignores case and looks anywhere in the name: "A" finds "aiko Tanaka" and
        // "Bruno Costa", but not "Chen Wei". The next keys are added to it, so the field then
        // holds "Azz", which matches nobody.
        QTest::keyClicks(picker->searchField(), QStringLiteral("A"));
        QCOMPARE(picker->model()->rowCount(), 2);
        QTest::keyClicks(picker->searchField(), QStringLiteral("zz"));
        QVERIFY(picker->noResults()->isVisible());
        picker->searchField()->setText(QStringLiteral("TAN"));
        QCOMPARE(picker->model()->rowCount(), 1);
        // The index counts within the filtered list, which now holds only "aiko Tanaka".
        picker->choose(0);
        QVERIFY(result.done());
    }

    void looks() {
        CallsPageWorld w;
        w.seedDemo();
        // An outside phone number: it has no conversation, comes from another source and cannot be
        // called back, so the pictures include a row of this kind.
        QJsonObject phone = pageCall(6, 0, QStringLiteral("Reception (+55 11 4000-1234)"));
        phone.insert(QStringLiteral("source"), QStringLiteral("phone"));
        phone.insert(QStringLiteral("can_call"), false);
        w.history.add(phone);
        QJsonObject group = pageCall(7, 201, QStringLiteral("Product launch"), QStringLiteral("incoming"), QStringLiteral("video"));
        group.insert(QStringLiteral("is_group"), true);
        w.history.add(group);
        // Together with the demo calls this makes six rows: Bruno (8), Product launch (7),
        // Reception (6), Aiko (5, 4, 3), Bruno (2) and Aiko (1). Call 8 does not join call 2,
        // since others lie between them.
        w.history.add(pageCall(8, 102, QStringLiteral("Bruno Costa"), QStringLiteral("declined")));
        Gallery gallery;
        for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
            auto page = shownPage(size.width(), size.height());
            QVERIFY(waitUntil([&] { return page->model()->rowCount() == 6 && !page->state()->isLoading(); }, 5000));
            // Row 3 is Aiko's group of three. The picture must wait for the contact history, or it
            // would show a detail still loading.
            page->selectRow(3);
            QVERIFY(waitUntil([&] { return page->state()->selected() && page->state()->contactLoaded(); }, 5000));
            gallery.save(page.get(), QStringLiteral("calls_%1x%2").arg(size.width()).arg(size.height()));
        }
        auto narrow = shownPage(420, 700);
        QVERIFY(waitUntil([&] { return narrow->model()->rowCount() == 6 && !narrow->state()->isLoading(); }, 5000));
        gallery.save(narrow.get(), QStringLiteral("calls_narrow"));
        // There is no navigator here to push the detail, so the view is built by hand on the
        // narrow page's state.
        auto* detail = new CallDetailView(narrow->state(), CallRecord(pageCall(5, 101, QStringLiteral("Aiko Tanaka"), QStringLiteral("missed"), QStringLiteral("video"))), {});
        detail->resize(420, 700);
        // Runs the load to its end before the view is shown, so the picture includes the history.
        runTask(narrow->state()->loadContactHistory(CallRecord(pageCall(5, 101, QStringLiteral("Aiko Tanaka"))), false));
        detail->show();
        gallery.save(detail, QStringLiteral("calls_narrow_detail"));
        // Deleted by hand, and before the page whose state it uses goes out of scope.
        delete detail;
        QWidget window;
        window.resize(1280, 800);
        window.show();
        QList<CallPickerCandidate> candidates;
        for (const QString& n : {QStringLiteral("Aiko Tanaka"), QStringLiteral("Bruno Costa"), QStringLiteral("Chen Wei"),
                                 QStringLiteral("Dana Okafor"), QStringLiteral("Emil Sato")})
            candidates.append({n, CallRecord(QJsonObject{{QStringLiteral("peer_name"), n}, {QStringLiteral("peer_user_id"), n.size()}})});
        candidates.append({QStringLiteral("g"), CallRecord(QJsonObject{{QStringLiteral("peer_name"), QStringLiteral("Product launch")},
                                                                       {QStringLiteral("is_group"), true},
                                                                       {QStringLiteral("conversation_id"), 201}})});
        // The picture is taken right after opening, so a running animation would be caught
        // halfway. The setting is global and must be switched on again for the tests that follow.
        setAnimationsEnabled(false);
        auto* picker = new CallPicker(&window, candidates);
        picker->open();
        // Saves the whole window and not just the picker, so the picture shows how it lies over
        // the page behind it.
        gallery.save(&window, QStringLiteral("calls_picker"));
        setAnimationsEnabled(true);
        picker->close();
    }
};

}  // namespace quilta::test

using quilta::test::TestCallsPage;
// The registration takes the bare class name, which the using line above makes visible outside the
// namespace. The moc include after it is needed because a class with Q_OBJECT is defined in this
// source file and not in a header.
QUILTA_TEST(TestCallsPage)
#include "test_calls_page.moc"
