// The list and detail controllers against the fake business server: only the newest list load
// counts, 401 records nothing, 403 and 404 mark the page, actions run one at a time.
#include "screens/modules/module_controllers.h"
#include "screens/modules/modules_test_env.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"

#include <QtCore/QJsonDocument>

using namespace quilta;
using namespace quilta::test;

namespace {

// These routes serve two purposes: queueing a one-time reply and counting requests. They match GET
// only, so a queued reply is not used up by a POST to the same path.
const Route kTickets = Route::get(QStringLiteral("api/mobile/tickets.php"));
const Route kReports = Route::get(QStringLiteral("api/mobile/reports.php"));

// A minimal list row. It carries the "open" scope because that is the scope the lists in these
// tests ask for.
QJsonObject ticketRecord(int id, const QString& title) {
    return QJsonObject{{"id", id}, {"title", title}, {"_scopes", QJsonArray{"open"}}};
}

}  // namespace

// The controllers start their work and finish it later, so the tests either wait on a state such
// as loaded() or run the returned task to its end. A reply queued with once() serves the next
// matching request, which makes the order of queueing and calling part of each test.
class ModuleControllersTest : public QObject {
    Q_OBJECT
private slots:
    void olderSearchNeverOverwritesNewer() {
        ModulesTestEnv env;
        // Watches the server from before the first request, so that waitAll() further down can
        // wait for the delayed reply too.
        RepliesTaken replies(env.dorvex());
        ModuleListController c(ModuleKind::tickets);
        c.open(QStringLiteral("open"));
        QVERIFY(waitUntil([&] { return c.loaded(); }, 5000));
        // The first search answers late, the second at once.
        env.dorvex().once(kTickets, Reply::json(QJsonObject{{"items", QJsonArray{ticketRecord(90, "Old")}}, {"total", 1}}).after(600));
        c.search(QStringLiteral("old"));
        // Makes sure that the "old" search has reached the server and taken the delayed reply.
        // Otherwise the "press" search could take it, and the two answers would swap places.
        QVERIFY(env.dorvex().waitForRequests(kTickets, 2));
        c.search(QStringLiteral("press"));
        QVERIFY(c.loading());
        QVERIFY(waitUntil([&] { return !c.loading(); }, 5000));
        QCOMPARE(c.items().size(), 1);
        // Record 3 is the match for "press" and 90 belongs to the delayed reply. The same check is
        // repeated once that reply has been delivered, when a controller without a guard would
        // show 90.
        QCOMPARE(c.items().first().id, 3);
        // The late reply arrives and is dropped.
        QVERIFY(replies.waitAll());
        QCOMPARE(c.items().first().id, 3);
        QCOMPARE(c.query(), QStringLiteral("press"));
    }

    void failures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("forbidden");
        QTest::addColumn<bool>("hasError");
        // After a 401 the list shows neither an error nor the forbidden page, but it does stop
        // loading.
        QTest::newRow("401 records nothing") << 401 << false << false;
        QTest::newRow("403 forbidden") << 403 << true << true;
        QTest::newRow("500 error") << 500 << false << true;
    }
    void failures() {
        QFETCH(int, status);
        QFETCH(bool, forbidden);
        QFETCH(bool, hasError);
        ModulesTestEnv env;
        env.dorvex().once(kTickets, Reply::json(QJsonObject{{"message_en", "Denied here"}}, status));
        ModuleListController c(ModuleKind::tickets);
        c.open(QStringLiteral("open"));
        QVERIFY(waitUntil([&] { return !c.loading(); }, 5000));
        QCOMPARE(c.forbidden(), forbidden);
        QCOMPARE(c.error().has_value(), hasError);
        // The text comes from the reply's message_en, so the page can show the server's own reason
        // for the refusal.
        if (status == 403) QCOMPARE(*c.error(), QStringLiteral("Denied here"));
        QVERIFY(c.items().isEmpty());
    }

    void pagingAndScopes() {
        ModulesTestEnv env;
        QJsonArray many;
        // 57 records at 20 per page make two full pages and a last one of 17, so there is still
        // more to load after 40 rows.
        for (int i = 1; i <= 57; ++i) many.append(ticketRecord(100 + i, QStringLiteral("T%1").arg(i)));
        env.modules.records[QStringLiteral("tickets")] = many;
        ModuleListController c(ModuleKind::tickets);
        c.open(QStringLiteral("open"));
        QVERIFY(waitUntil([&] { return c.loaded(); }, 5000));
        QCOMPARE(c.items().size(), 20);
        QCOMPARE(c.total(), 57);
        QVERIFY(c.hasMore());
        c.loadMore();
        QVERIFY(c.loadingMore());
        c.loadMore();  // ignored while one runs
        QVERIFY(waitUntil([&] { return !c.loadingMore(); }, 5000));
        QCOMPARE(c.items().size(), 40);
        // One request for the first page and one for the second: the repeated loadMore() sent
        // nothing.
        QCOMPARE(env.dorvex().requestCount(kTickets), 2);
        // The same scope again with rows shown: nothing.
        c.changeScope(QStringLiteral("open"));
        QCOMPARE(env.dorvex().requestCount(kTickets), 2);
        // A failing next page keeps the rows; retry reloads page 1 with them on screen.
        env.dorvex().once(kTickets, Reply::json(QJsonObject{{"message", "falhou"}}, 500));
        c.loadMore();
        QVERIFY(waitUntil([&] { return !c.loadingMore(); }, 5000));
        QCOMPARE(c.items().size(), 40);
        QVERIFY(c.error());
        runTask(c.retry());
        QVERIFY(!c.error());
        // Back to 20 rows, not 40 or 60: the reloaded first page replaces the rows instead of
        // being added to them.
        QCOMPARE(c.items().size(), 20);
    }

    void disposedControllerStaysQuiet() {
        ModulesTestEnv env;
        RepliesTaken replies(env.dorvex());
        env.dorvex().once(kTickets, Reply::json(QJsonObject{{"items", QJsonArray{}}}).after(300));
        ModuleListController c(ModuleKind::tickets);
        int notes = 0;
        connect(&c, &PagedListState::changed, &c, [&] { ++notes; });
        c.open(QStringLiteral("open"));
        // Read after open(), so notifications sent by open() itself do not count against the check
        // below.
        const int before = notes;
        c.dispose();
        QVERIFY(replies.waitAll());  // the reply comes to nobody
        QCOMPARE(notes, before);
        // loading() stays true because the dropped reply must not change any state, not even to
        // end the load.
        QVERIFY(c.loading());
    }

    void detailStates_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("notFound");
        QTest::addColumn<bool>("forbidden");
        QTest::addColumn<bool>("hasError");
        // A missing record sets an error as well as the notFound mark, so a page has to test the
        // mark first if it wants to show a special text.
        QTest::newRow("404") << 404 << true << false << true;
        QTest::newRow("403") << 403 << false << true << true;
        QTest::newRow("401") << 401 << false << false << false;
    }
    void detailStates() {
        QFETCH(int, status);
        QFETCH(bool, notFound);
        QFETCH(bool, forbidden);
        QFETCH(bool, hasError);
        ModulesTestEnv env;
        env.dorvex().once(kTickets, Reply::json(QJsonObject{{"error", "x"}}, status));
        ModuleDetailController c(ModuleKind::tickets, 3);
        // The task ends normally for these statuses: the failure is kept in the controller's state
        // and is not thrown at the caller.
        runTask(c.open());
        QCOMPARE(c.notFound(), notFound);
        QCOMPARE(c.forbidden(), forbidden);
        QCOMPARE(c.error().has_value(), hasError);
        QVERIFY(!c.detail());
        QVERIFY(!c.loading());
    }

    void silentReloadKeepsTheRecord() {
        ModulesTestEnv env;
        ModuleDetailController c(ModuleKind::tickets, 3);
        runTask(c.open());
        QVERIFY(c.detail());
        env.dorvex().once(kTickets, Reply::json(QJsonObject{{"message", "falhou"}}, 500));
        // With true the reload is silent: the record stays on screen, and the failure shows up
        // only through error().
        runTask(c.open(true));
        QVERIFY(c.detail());
        QVERIFY(c.error());
        // The files are loaded separately from the record, so the end of open() does not mean that
        // they have arrived.
        QVERIFY(waitUntil([&] { return !c.filesLoading(); }, 5000));
        QCOMPARE(c.files().size(), 2);
    }

    void commentsAppendAndMarkChanged() {
        ModulesTestEnv env;
        ModuleDetailController c(ModuleKind::tickets, 3);
        runTask(c.open());
        // A comment of blanks is turned down before anything is sent, which the request count of 0
        // confirms.
        QVERIFY(!runTask(c.postTicketComment(QStringLiteral("   "))));
        QCOMPARE(env.dorvex().requestCount(Route::post(QStringLiteral("api/mobile/ticket_comment.php"))), 0);
        QVERIFY(runTask(c.postTicketComment(QStringLiteral("  Fixed it  "))));
        // The record came with one comment; the posted one is added at the end without reading the
        // record again.
        QCOMPARE(c.detail()->comments.size(), 2);
        QCOMPARE(c.detail()->comments.last().body, QStringLiteral("Fixed it"));
        QVERIFY(c.detail()->comments.last().mine);
        QVERIFY(c.changed());
        QVERIFY(!c.busy());
        env.dorvex().once(Route::post(QStringLiteral("api/mobile/ticket_comment.php")),
                          Reply::json(QJsonObject{{"message", "Erro"}, {"message_en", "Comment refused"}}, 422));
        QVERIFY(!runTask(c.postTicketComment(QStringLiteral("again"))));
        // A refused action has its own error, apart from error() for loading, and the task returns
        // false instead of throwing.
        QCOMPARE(*c.actionError(), QStringLiteral("Comment refused"));
    }

    void reportActions() {
        ModulesTestEnv env;
        ModuleDetailController c(ModuleKind::reports, 21);
        runTask(c.open());
        QCOMPARE(c.detail()->status, QStringLiteral("awaiting_confirmation"));
        // Reopening needs a reason, and blanks do not count as one, so nothing is sent.
        QVERIFY(!runTask(c.confirmReport(QStringLiteral("  "), true)));
        QCOMPARE(env.dorvex().requestCount(Route::post(QStringLiteral("api/mobile/reports.php"))), 0);
        // A confirmation counts even when the reload after it fails.
        env.dorvex().once(kReports, Reply::json(QJsonObject{{"message", "falhou"}}, 500));
        QVERIFY(runTask(c.confirmReport()));
        QVERIFY(c.changed());
        // The record must survive the failed reload. It may still have the old status until the
        // next successful open().
        QVERIFY(c.detail());
        runTask(c.open(true));
        QCOMPARE(c.detail()->status, QStringLiteral("resolved"));
    }

    void oneActionAtATime() {
        ModulesTestEnv env;
        ModuleDetailController c(ModuleKind::tickets, 3);
        runTask(c.open());
        env.dorvex().once(Route::post(QStringLiteral("api/mobile/ticket_comment.php")),
                          Reply::json(QJsonObject{{"comment", QJsonObject{{"body", "slow"}}}}).after(300));
        // A QCoro task starts running when it is called, so the controller is busy before anything
        // waits for the task.
        auto first = c.postTicketComment(QStringLiteral("slow"));
        QVERIFY(c.busy());
        // A second action during the first is refused at once, not queued. The single request
        // counted at the end shows that it was not sent later either.
        QVERIFY(!runTask(c.postTicketComment(QStringLiteral("second"))));
        QVERIFY(runTask(std::move(first)));
        QCOMPARE(env.dorvex().requestCount(Route::post(QStringLiteral("api/mobile/ticket_comment.php"))), 1);
    }
};

QUILTA_TEST(ModuleControllersTest)
#include "test_module_controllers.moc"
