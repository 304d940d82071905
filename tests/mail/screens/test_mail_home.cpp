// The mailbox list's state against the fake mail server: the first request, the quick filter's
// fill loop at its stop conditions, threads across pages, new mail from the stream, actions with
// their optimistic update and failure, the layout switch, a tapped alert, and the teardown.
#include "mail/core/mail_api.h"
#include "mail/screens/home_state.h"
#include "mail/mail_home_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>

using namespace lettra;
using namespace quilta::test;

namespace {

// Only the uid and the thread key are set and every other field keeps its default, which is enough
// for the grouping test because it compares nothing but uids.
MailRow homeRow(qint64 uid, const QString& threadKey) {
    MailRow r;
    r.uid = uid;
    r.threadKey = threadKey;
    return r;
}

// Waits until the list has settled: no load runs and the fill loop wants nothing more.
bool homeSettled(HomeState& s) {
    // All three conditions are needed: between two pages of the fill loop both loading flags may
    // be down while more rows are still wanted, and wantsFill() covers that gap. On timeout this
    // returns false, so callers wrap it in QVERIFY.
    return waitUntil([&s] { return !s.loading() && !s.loadingMore() && !s.wantsFill(); }, 15000);
}

}  // namespace

// Each test builds its own MailHomeEnv and then a HomeState from env.state(). The env has to be
// declared first: locals are destroyed in reverse order, so the list goes while the state it
// refers to still exists. Notifications and MailMessageBar are reached through static accessors
// rather than through the env. The _data slots supply rows to the slot of the same name, and QTEST
// compares a value with the named column of the current row.
class MailHomeStateTest : public QObject {
    Q_OBJECT
private slots:
    void firstRequest_data() {
        QTest::addColumn<bool>("singleInbox");
        QTest::addColumn<QString>("tab");
        QTest::newRow("inbox with tabs") << false << "principal";
        QTest::newRow("single inbox") << true << "";
    }
    void firstRequest() {
        QFETCH(bool, singleInbox);
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(3), QJsonObject{{QStringLiteral("singleInbox"), singleInbox}});
        env.start();
        // Drops whatever start() asked for, so the request count below covers the list's own
        // traffic.
        env.servers.mail().clearRequests();
        HomeState home(env.state());
        // The list counts as loading from construction, before open() has sent anything.
        QVERIFY(home.loading());
        QCOMPARE(home.folder(), QStringLiteral("INBOX"));
        QCOMPARE(home.filter(), QStringLiteral("all"));
        home.open();
        QVERIFY(homeSettled(home));
        const QList<RecordedRequest> pages = env.mailCalls(QStringLiteral("messages"));
        QCOMPARE(pages.size(), 1);
        const RecordedRequest& r = pages.first();
        QCOMPARE(r.queryValue(QStringLiteral("folder")), QStringLiteral("INBOX"));
        QTEST(r.queryValue(QStringLiteral("tab")), "tab");
        QCOMPARE(r.queryValue(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(r.queryValue(QStringLiteral("size")), QStringLiteral("50"));
        // The opening request carries no fresh flag.
        QVERIFY(r.queryValue(QStringLiteral("fresh")).isEmpty());
        QCOMPARE(home.rows().size(), 3);
        // Only Refresh asks the server to look again.
        runTask(home.load(true, false));
        QCOMPARE(env.mailCalls(QStringLiteral("messages")).last().queryValue(QStringLiteral("fresh")), QStringLiteral("1"));
        // Another folder: no tab, the filter stays, the tab goes back to the first.
        home.setFilter(QStringLiteral("unread"));
        // Moves off the default tab first; otherwise the check that goFolder() puts it back to
        // principal would pass without any reset.
        home.setTab(QStringLiteral("social"));
        QVERIFY(homeSettled(home));
        home.goFolder(QStringLiteral("INBOX.Sent"), QStringLiteral("Sent"));
        QVERIFY(homeSettled(home));
        // This holds in the single inbox case too: tab() still answers principal there, although
        // the inbox request carries no tab.
        QCOMPARE(home.tab(), QStringLiteral("principal"));
        QCOMPARE(home.filter(), QStringLiteral("unread"));
        QVERIFY(env.mailCalls(QStringLiteral("messages")).last().queryValue(QStringLiteral("tab")).isEmpty());
    }

    // A page holds 50 rows, and uids run upwards from 1 in list order, so page 1 is uids 1 to 50.
    // The loop ends at 20 matching rows, at page 8, or when the folder has no more rows, whichever
    // comes first; the "all" filter never starts it.
    void fillLoop_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("matching");  // uids that match the filter
        QTest::addColumn<int>("page");
        QTest::newRow("all never fills") << "all" << 200 << QList<int>{} << 1;
        QTest::newRow("nothing unread in 1000: stops at page 8") << "unread" << 1000 << QList<int>{} << 8;
        QList<int> twenty;
        // Gives uids 2, 4, up to 40, all within the first 50 rows, so the target of 20 is met
        // without another request.
        for (int i = 1; i <= 20; ++i) twenty.append(i * 2);
        QTest::newRow("20 starred on page 1") << "star" << 200 << twenty << 1;
        QList<int> nineteen = twenty.mid(0, 19);
        // Uids 2 to 38 make 19 matches on page 1, one short. Uid 70 lies on page 2 (51 to 100) and
        // is the twentieth, so the loop stops there although 200 rows exist.
        QTest::newRow("19 on page 1: one more page") << "star" << 200 << (nineteen << 70) << 2;
        // 120 rows make pages of 50, 50 and 20; after the third there is nothing left to ask for,
        // well before the page limit.
        QTest::newRow("folder exhausted at 120 rows") << "attach" << 120 << QList<int>{} << 3;
    }
    void fillLoop() {
        QFETCH(QString, filter);
        QFETCH(int, rows);
        QFETCH(QList<int>, matching);
        MailHomeEnv env;
        // One uid list drives both the star and the attachment filter. The unread flag is left as
        // inboxRows() sets it, and the unread case depends on those rows being read.
        env.loadMailbox(MailHomeEnv::inboxRows(rows, [&matching](int uid, QJsonObject& row) {
            const bool on = matching.contains(uid);
            row.insert(QStringLiteral("flagged"), on);
            row.insert(QStringLiteral("hasAttachments"), on);
        }));
        env.start();
        HomeState home(env.state());
        home.open();
        QVERIFY(homeSettled(home));
        // Under the initial "all" filter just one page is loaded, so any later page comes from the
        // filter change.
        QCOMPARE(home.page(), 1);
        home.setFilter(filter);
        QVERIFY(homeSettled(home));
        QTEST(home.page(), "page");
        // One request per page: changing the filter works on the rows already held and does not
        // fetch page 1 again, and no page is asked for twice.
        QCOMPARE(env.mailCalls(QStringLiteral("messages")).size(), home.page());
    }

    void groupRows_data() {
        QTest::addColumn<QList<MailRow>>("rows");
        QTest::addColumn<QStringList>("threads");  // uids per thread, "a,b"
        QTest::newRow("empty") << QList<MailRow>{} << QStringList{};
        // Without a key, rows must stay apart; treating the empty key as a shared one would merge
        // all three into a single thread.
        QTest::newRow("empty keys never join") << QList<MailRow>{homeRow(1, {}), homeRow(2, {}), homeRow(3, {})}
                                               << QStringList{"1", "2", "3"};
        // Threads are ordered by where their key first appears and rows keep their order inside:
        // "b" is met at uid 1 and collects 3, "a" at uid 2 collects 5, and the keyless uid 4
        // stands alone.
        QTest::newRow("first met order") << QList<MailRow>{homeRow(1, "b"), homeRow(2, "a"), homeRow(3, "b"), homeRow(4, {}), homeRow(5, "a")}
                                         << QStringList{"1,3", "2,5", "4"};
        // A row without a key is grouped under "u" plus its uid. Uid 8 therefore gets "u8", the
        // literal key of uid 7, and the two end up in one thread.
        QTest::newRow("a key spelled like a uid key joins it") << QList<MailRow>{homeRow(7, "u8"), homeRow(8, {})}
                                                                   << QStringList{"7,8"};
    }
    void groupRows() {
        QFETCH(QList<MailRow>, rows);
        QStringList got;
        for (const MailThread& t : MailThread::group(rows)) {
            QStringList uids;
            for (qint64 u : t.uids()) uids.append(QString::number(u));
            got.append(uids.join(QLatin1Char(',')));
        }
        QTEST(got, "threads");
    }

    void threadJoinsAcrossPages() {
        MailHomeEnv env;
        // Uid 10 is on page 1 and uid 60 on page 2, so the thread can only be completed once the
        // second page is in.
        env.loadMailbox(MailHomeEnv::inboxRows(80, [](int uid, QJsonObject& row) {
            if (uid == 10 || uid == 60) row.insert(QStringLiteral("threadKey"), QStringLiteral("freight"));
        }));
        env.start();
        HomeState home(env.state());
        home.open();
        QVERIFY(homeSettled(home));
        // Index 9 is uid 10, still alone because its partner has not been loaded.
        QCOMPARE(home.threads().at(9).count(), 1);
        // A true result means the scroll position was close enough to the end to start loading the
        // next page.
        QVERIFY(home.onScroll(5000, 5200));
        QVERIFY(waitUntil([&home] { return home.page() == 2 && !home.loadingMore(); }, 10000));
        QCOMPARE(home.rows().size(), 80);
        // 80 rows with one pair joined give 79 threads.
        QCOMPARE(home.threads().size(), 79);
        // The thread keeps its place at index 9 and the later message is added behind the first,
        // instead of opening a second thread at the end.
        QCOMPARE(home.threads().at(9).uids(), (QList<qint64>{10, 60}));
        // Everything loaded: scrolling asks for nothing more.
        QVERIFY(!home.onScroll(9000, 9000));
        // A reload keeps both pages; another tab starts again from the first.
        runTask(home.load(true));
        QCOMPARE(home.page(), 2);
        QCOMPARE(home.rows().size(), 80);
        home.setTab(QStringLiteral("promocoes"));
        QVERIFY(homeSettled(home));
        QCOMPARE(home.page(), 1);
    }

    // A new message goes into the list when the inbox is shown with just its first page, whichever
    // tab is chosen. With a second page loaded, or in another folder, the rows stay as they are.
    void newMail_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("secondPage");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("prepended");
        QTest::newRow("inbox page 1") << "INBOX" << false << "principal" << true;
        QTest::newRow("inbox page 1 on promotions") << "INBOX" << false << "promocoes" << true;
        QTest::newRow("inbox page 2") << "INBOX" << true << "principal" << false;
        QTest::newRow("another folder") << "INBOX.Sent" << false << "principal" << false;
    }
    void newMail() {
        QFETCH(QString, folder);
        QFETCH(bool, secondPage);
        QFETCH(QString, tab);
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(70));
        env.start();
        HomeState home(env.state());
        home.open();
        QVERIFY(homeSettled(home));
        if (folder != QLatin1String("INBOX")) home.goFolder(folder, {});
        if (tab != QLatin1String("principal")) home.setTab(tab);
        QVERIFY(homeSettled(home));
        if (secondPage) {
            runTask(home.loadMore());
            QCOMPARE(home.page(), 2);
        }
        const QList<MailRow> before = home.rows();
        // The stream has to be open before anything is delivered, since the test relies on the
        // event arriving through it.
        QVERIFY(waitUntil([] { return Notifications::instance().isOpen(); }, 10000));
        // The opening's own counts request has gone out.
        QVERIFY(waitUntil([&env] { return !env.mailCalls(QStringLiteral("counts")).isEmpty(); }, 10000));
        const int countsBefore = int(env.mailCalls(QStringLiteral("counts")).size());
        const QJsonObject sent = env.backend.deliver(QStringLiteral("Live one"), QStringLiteral("Bo"), QStringLiteral("bo@x.test"));
        // A further counts request shows that the event was handled. The cases where the list must
        // not change need this signal, because nothing in the rows would tell when to look.
        QVERIFY(waitUntil([&] { return env.mailCalls(QStringLiteral("counts")).size() > countsBefore; }, 10000));
        QFETCH(bool, prepended);
        if (prepended) {
            QCOMPARE(home.rows().size(), before.size() + 1);
            QCOMPARE(home.rows().first().uid, sent.value(QStringLiteral("uid")).toInteger());
            QCOMPARE(home.threads().first().head().subject, QStringLiteral("Live one"));
        } else {
            // Comparing the uids in order catches an added, a removed and a moved row alike.
            QList<qint64> was, now;
            for (const MailRow& r : before) was.append(r.uid);
            for (const MailRow& r : home.rows()) now.append(r.uid);
            QCOMPARE(now, was);
        }
    }

    // A further page: one at a time, and one asked for before another folder or tab took the
    // list's place is dropped when it comes back (the new list keeps only its own rows).
    void staleFurtherPageIsDropped_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("another folder") << "folder";
        QTest::newRow("another tab") << "tab";
    }
    void staleFurtherPageIsDropped() {
        QFETCH(QString, change);
        MailHomeEnv env;
        // Uids 1 to 70 are in the inbox and 71 to 80 in Sent, so a uid alone tells which list a
        // row came from.
        const QJsonArray rows = MailHomeEnv::inboxRows(80, [](int uid, QJsonObject& row) {
            if (uid > 70) row.insert(QStringLiteral("folder"), QStringLiteral("INBOX.Sent"));
        });
        env.loadMailbox(rows);
        env.start();
        HomeState home(env.state());
        home.open();
        QVERIFY(homeSettled(home));
        QCOMPARE(home.rows().size(), 50);
        // The inbox's second page comes back late.
        QJsonArray late;
        // Indexes 50 to 69 are uids 51 to 70, the 20 rows the inbox has left after its first page.
        for (int i = 50; i < 70; ++i) late.append(rows.at(i));
        // Set up only after the first page has settled, because the reply is used once and goes to
        // the next request on this route, whatever page that request asks for.
        env.servers.mail().once(Route::get(QStringLiteral("api/mobile/v1/messages")),
                                Reply::json(QJsonObject{{QStringLiteral("messages"), late},
                                                        {QStringLiteral("total"), 70},
                                                        {QStringLiteral("page"), 2},
                                                        {QStringLiteral("size"), 50}})
                                    .after(300));
        // Counted per page number, since the change of folder or tab also sends a page 1 request
        // on the same route.
        const auto pageCalls = [&env](const QString& page) {
            int n = 0;
            for (const RecordedRequest& r : env.mailCalls(QStringLiteral("messages")))
                if (r.queryValue(QStringLiteral("page")) == page) ++n;
            return n;
        };
        // QCoro tasks start running when called, so both calls are under way here without being
        // awaited. Keeping the tasks lets the list change in between, with the reply still
        // pending.
        QCoro::Task<void> first = home.loadMore();
        QCoro::Task<void> again = home.loadMore();  // a page is on its way: nothing more is asked
        // The page 2 request must have reached the server before the list changes. Otherwise the
        // new list's page 1 request could take the delayed reply.
        QVERIFY(waitUntil([&pageCalls] { return pageCalls(QStringLiteral("2")) >= 1; }, 10000));
        if (change == QLatin1String("folder"))
            home.goFolder(QStringLiteral("INBOX.Sent"), QStringLiteral("Sent"));
        else
            home.setTab(QStringLiteral("social"));
        // Both tasks run to their end, so the late reply has come back and been dealt with before
        // the rows are checked.
        runTask(std::move(first));
        runTask(std::move(again));
        QVERIFY(homeSettled(home));
        QCOMPARE(pageCalls(QStringLiteral("2")), 1);
        QCOMPARE(home.page(), 1);
        for (const MailRow& r : home.rows()) QVERIFY2(r.uid > 70, qPrintable(QString::number(r.uid)));
        // Sent has its 10 rows and the social tab none. For the empty tab this size check does the
        // work, as the loop above has no rows to look at.
        QCOMPARE(home.rows().size(), change == QLatin1String("folder") ? 10 : 0);
    }

    // New mail put in at the top moves the server's pages down by one: the next page's first row
    // is one the list already shows, and it is not added twice.
    void furtherPageSkipsRowsAlreadyShown() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(70));
        env.start();
        HomeState home(env.state());
        home.open();
        QVERIFY(homeSettled(home));
        QVERIFY(waitUntil([] { return Notifications::instance().isOpen(); }, 10000));
        env.backend.deliver(QStringLiteral("Live one"), QStringLiteral("Bo"), QStringLiteral("bo@x.test"));
        // The new row must be in the list before the next page is requested, or the overlap would
        // not arise.
        QVERIFY(waitUntil([&home] { return home.rows().size() == 51; }, 10000));
        runTask(home.loadMore());
        QSet<qint64> uids;
        for (const MailRow& r : home.rows()) uids.insert(r.uid);
        // The server now has 71 messages, and its first 50 are the new one and uids 1 to 49. Page
        // 2 thus starts at uid 50, which the list already shows: of its 21 rows 20 are added, and
        // 51 + 20 = 71.
        QCOMPARE(home.rows().size(), 71);
        // A set drops duplicates, so equal sizes prove that no uid appears twice.
        QCOMPARE(uids.size(), 71);
        QCOMPARE(home.threads().size(), 71);
    }

    // One uid goes to "action" and several go to "action/bulk". The kept column says whether the
    // rows stay in the inbox: flag changes leave them, moves take them out. An empty toastKey
    // means that no message is shown.
    void act_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QList<qint64>>("uids");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("toastKey");
        QTest::newRow("read one") << "read" << QList<qint64>{2} << "action" << true << "";
        QTest::newRow("unread two") << "unread" << QList<qint64>{2, 3} << "action/bulk" << true << "toast_marked_unread";
        QTest::newRow("star one") << "star" << QList<qint64>{4} << "action" << true << "";
        QTest::newRow("archive one") << "archive" << QList<qint64>{2} << "action" << false << "toast_archived";
        QTest::newRow("spam two") << "spam" << QList<qint64>{2, 5} << "action/bulk" << false << "toast_to_spam";
        QTest::newRow("trash three") << "trash" << QList<qint64>{2, 3, 4} << "action/bulk" << false << "toast_moved";
    }
    void act() {
        QFETCH(QString, op);
        QFETCH(QList<qint64>, uids);
        QFETCH(bool, kept);
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(6));
        env.start();
        HomeState home(env.state());
        home.open();
        QVERIFY(homeSettled(home));
        // Starts a selection so that the check after act() can show it being cleared.
        home.toggle(uids.first());
        QVERIFY(home.selecting());
        QList<qint64> seen;  // rows right after the optimistic update
        bool took = false;
        // Records just the first change. Later ones may already reflect the server's answer and
        // would hide what the optimistic update did.
        connect(&home, &HomeState::changed, &home, [&] {
            if (took) return;
            took = true;
            for (const MailRow& r : home.rows()) seen.append(r.uid);
        });
        // The task is not awaited yet. The checks that follow require act() to update the rows,
        // signal the change and end the selection before it first waits for the network.
        auto task = home.act(uids, op);
        QVERIFY(took);
        QVERIFY(!home.selecting());
        // For "archive" on uid 2 the recorded rows must lack 2; for "star" on uid 4 they must
        // still hold 4.
        for (qint64 u : uids) QCOMPARE(seen.contains(u), kept);
        runTask(std::move(task));
        QFETCH(QString, path);
        const QList<RecordedRequest> calls = env.mailCalls(path);
        QCOMPARE(calls.size(), 1);
        const QJsonObject body = calls.first().json.toObject();
        QCOMPARE(body.value(QStringLiteral("op")).toString(), op);
        QCOMPARE(body.value(QStringLiteral("folder")).toString(), QStringLiteral("INBOX"));
        // The body differs with the path: a single message is sent as "uid", several as the array
        // "uids" in the order given.
        if (uids.size() == 1) {
            QCOMPARE(body.value(QStringLiteral("uid")).toInteger(), uids.first());
        } else {
            QList<qint64> sent;
            for (const QJsonValue& v : body.value(QStringLiteral("uids")).toArray()) sent.append(v.toInteger());
            QCOMPARE(sent, uids);
        }
        QFETCH(QString, toastKey);
        const std::optional<MailMessageBar::Bar>& bar = MailMessageBar::I().current();
        if (toastKey.isEmpty()) {
            QVERIFY(!bar);
        } else {
            QVERIFY(bar);
            QCOMPARE(bar->text, L::t(toastKey));
            QVERIFY(!bar->error);
        }
        // The silent reload shows the server's state.
        for (qint64 u : uids) QCOMPARE(env.backend.folderOf(u) == QLatin1String("INBOX"), kept);
    }

    // The selection holds thread heads; the bar acts on every message of each selected thread.
    void selectionBarActsOnWholeThreads() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(6, [](int uid, QJsonObject& row) {
            if (uid == 2 || uid == 5) row.insert(QStringLiteral("threadKey"), QStringLiteral("freight"));
        }));
        env.start();
        HomeState home(env.state());
        home.open();
        QVERIFY(homeSettled(home));
        home.toggle(2);
        home.toggle(3);
        QCOMPARE(home.selected(), (QList<qint64>{2, 3}));
        // Uid 2 stands for the thread of 2 and 5, so that thread's messages come first, followed
        // by 3. The order follows the selection, then the thread.
        QCOMPARE(home.selectedThreadUids(), (QList<qint64>{2, 5, 3}));
        // act() works on the uids it is handed; the caller expands the selection into whole
        // threads beforehand.
        runTask(home.act(home.selectedThreadUids(), QStringLiteral("archive")));
        const QList<RecordedRequest> calls = env.mailCalls(QStringLiteral("action/bulk"));
        QCOMPARE(calls.size(), 1);
        QList<qint64> sent;
        for (const QJsonValue& v : calls.first().json.toObject().value(QStringLiteral("uids")).toArray()) sent.append(v.toInteger());
        QCOMPARE(sent, (QList<qint64>{2, 5, 3}));
        // Uid 5 was never toggled, yet it has to move along with the head of its thread.
        for (qint64 u : {2, 3, 5}) QCOMPARE(env.backend.folderOf(u), QStringLiteral("INBOX.Archive"));
    }

    void failedActionBringsRowsBack() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(5));
        env.start();
        HomeState home(env.state());
        home.open();
        QVERIFY(homeSettled(home));
        env.backend.failNextActions(1, 500);
        bool removedFirst = false;
        // Five rows less the two archived make 3, a state that exists only between the optimistic
        // update and the failure, so it has to be caught from the signal.
        connect(&home, &HomeState::changed, &home, [&] {
            if (home.rows().size() == 3) removedFirst = true;
        });
        runTask(home.act({1, 2}, QStringLiteral("archive")));
        QVERIFY(removedFirst);
        // The failed action must leave all five rows in the list again.
        QCOMPARE(home.rows().size(), 5);
        QVERIFY(MailMessageBar::I().current());
        QVERIFY(MailMessageBar::I().current()->error);
        // A failed action is reported in the message bar, while the list's own error state stays
        // clear because its rows are still good to show.
        QVERIFY(!home.error());
    }

    // The wide layout begins at exactly 1000, so 999 and 1000 test both sides of the limit.
    void layoutWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("999") << 999 << false;
        QTest::newRow("1000") << 1000 << true;
        QTest::newRow("1280") << 1280 << true;
    }
    void layoutWidth() {
        QFETCH(int, width);
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(3, [](int uid, QJsonObject& row) { row.insert(QStringLiteral("unread"), uid == 2); }));
        env.start();
        HomeState home(env.state());
        home.open();
        QVERIFY(homeSettled(home));
        home.setAvailableWidth(width);
        QTEST(home.wide(), "wide");
        QList<qint64> pages;
        connect(&home, &HomeState::openPage, &home,
                [&pages](const MailRow& row, const QString&, const QList<MailRow>&, int) { pages.append(row.uid); });
        // Index 1 is uid 2, the one unread row. A wide list puts it in the pane, a narrow one
        // emits openPage.
        home.openThread(home.threads().at(1));
        if (home.wide()) {
            QCOMPARE(home.paneRow()->uid, 2);
            // The first row put in the pane brings the generation to 1.
            QCOMPARE(home.paneGeneration(), 1);
            QVERIFY(pages.isEmpty());
            // Narrowing moves the pane's row to a full page.
            home.setAvailableWidth(800);
            QVERIFY(!home.paneRow());
            // The pane is empty at once, but the page signal may come later, hence the wait.
            QVERIFY(waitUntil([&pages] { return !pages.isEmpty(); }, 2000));
        } else {
            QVERIFY(!home.paneRow());
        }
        // Both layouts end with exactly one page for uid 2. In the narrow case nothing waits for
        // it, so openPage has to be emitted during openThread() itself.
        QCOMPARE(pages, QList<qint64>{2});
    }

    // With pages of 50, uid 3 is among the loaded rows, while 77 exists on the server but not in
    // the list. 4242 exists in neither.
    void tappedAlertOpensExactlyItsMessage_data() {
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<bool>("opens");
        QTest::newRow("on the first page") << qint64(3) << true;
        QTest::newRow("beyond the first page") << qint64(77) << true;
        QTest::newRow("unknown uid opens nothing") << qint64(4242) << false;
    }
    void tappedAlertOpensExactlyItsMessage() {
        QFETCH(qint64, uid);
        QFETCH(bool, opens);
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(80));
        env.start();
        HomeState home(env.state());
        home.open();
        QVERIFY(homeSettled(home));
        QList<qint64> pages;
        connect(&home, &HomeState::openPage, &home,
                [&pages](const MailRow& row, const QString&, const QList<MailRow>&, int) { pages.append(row.uid); });
        // Taken before the tap, so that only a fetch caused by the tap satisfies the wait below.
        const int fetchesBefore = int(env.mailCalls(QStringLiteral("message/") + QString::number(uid)).size());
        // The payload is the folder and the uid joined by a bar, such as "INBOX|77".
        Notifications::instance().handleTap(QStringLiteral("INBOX|") + QString::number(uid));
        // The message is fetched by uid in every case, even when its row is already in the list.
        QVERIFY(waitUntil([&] { return env.mailCalls(QStringLiteral("message/") + QString::number(uid)).size() > fetchesBefore; }, 10000));
        // An unknown uid has no page to wait for, so the condition holds at once.
        QVERIFY(waitUntil([&] { return !opens || !pages.isEmpty(); }, 10000));
        // The pending tap is cleared once handled, including when no message was found.
        QVERIFY(!Notifications::instance().tapped.value());
        QCOMPARE(pages, opens ? QList<qint64>{uid} : QList<qint64>{});
    }

    void aNewListKeepsTheStreamWhenTheOldOneGoes() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(3));
        env.start();
        // Held by pointer so it can be deleted while the second list is still alive.
        auto* old = new HomeState(env.state());
        old->open();
        QVERIFY(homeSettled(*old));
        HomeState fresh(env.state());
        fresh.open();
        QVERIFY(homeSettled(fresh));
        // The second list has taken over the shared stream handlers by now. The first one's
        // teardown must leave them in place, and clearing them regardless would cut the new list
        // off.
        delete old;
        QVERIFY(Notifications::instance().onNew);
        QVERIFY(waitUntil([] { return Notifications::instance().isOpen(); }, 10000));
        env.backend.deliver(QStringLiteral("Still heard"), QStringLiteral("Bo"), QStringLiteral("bo@x.test"));
        // The three loaded rows plus the delivered one: the handler is not merely set but still
        // reaches the living list.
        QVERIFY(waitUntil([&fresh] { return fresh.rows().size() == 4; }, 10000));
    }

    void teardownSilencesTheStream() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(3));
        env.start();
        auto* home = new HomeState(env.state());
        home->open();
        QVERIFY(homeSettled(*home));
        // Waiting for the stream to open first makes the later closed check prove that teardown
        // shut it, not that it never opened.
        QVERIFY(waitUntil([] { return Notifications::instance().isOpen(); }, 10000));
        delete home;
        Notifications& n = Notifications::instance();
        QVERIFY(!n.onNew);
        QVERIFY(!n.onSync);
        // The handlers are gone as soon as the destructor returns, but the connection may take a
        // moment to close.
        QVERIFY(waitUntil([&n] { return !n.isOpen(); }, 5000));
        QVERIFY(!n.wanted());
        // Events pushed after the teardown must find no handler to call into the deleted list, and
        // the closed stream must not schedule a reconnect.
        env.backend.pushSync();
        env.backend.deliver(QStringLiteral("Nobody listens"), QStringLiteral("Bo"), QStringLiteral("bo@x.test"));
        QVERIFY(!n.retryPending());
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output is included after the class
// definition.
QUILTA_TEST(MailHomeStateTest)
#include "test_mail_home.moc"
