// The workspace bootstrap against the fake chat backend: the cache protocol, the throttle and the
// single flight, what each block of the reply does, failures, and the visitor-queue poll.
#include "engine_test_env.h"
#include "core/base/fire_and_forget.h"
#include "core/net/server_reach.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Used both to build the route below and as the plain action name env_->requests() counts by, so
// the two ways of counting bootstraps can't drift apart.
const QString kBootstrapAction = QStringLiteral("bootstrap");
// Built from kBootstrapAction at start-up. Constants in one source file are initialised in the
// order they are written, so the action name has to stay above this line.
const Route kBootstrapRoute = Route::chatAction(kBootstrapAction);
const Route kQueueRoute = Route::chatAction(QStringLiteral("external_queue"));

// The revisions travel as JSON text inside one form field. A missing or unreadable field gives an
// empty object here, so a test that expects revisions fails on the comparison and not on a parse
// error.
QJsonObject knownRevisionsOf(const RecordedRequest& r) {
    return QJsonDocument::fromJson(r.formValue("known_revisions").toUtf8()).object();
}

}  // namespace

// Qt Test runs init() and cleanup() around each test function and around each row of a _data
// function, so no test sees the engine, the servers or the blocks another one set up. The usual
// shape is: sign in, script the backend's blocks or a single reply, run a pass, then look at the
// engine, the stored cache and the requests the server recorded.
class BootstrapTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineTestEnv> env_;

    // Goes through env_ at each call and keeps no reference, because roundTripWithRevisions()
    // replaces env_->engine in the middle of the test.
    ChatController& e() { return env_->e(); }
    FakeHttpServer& chat() { return env_->api.servers.chat(); }

private slots:
    void init() { env_ = std::make_unique<EngineTestEnv>(); }
    void cleanup() { env_.reset(); }

    // The stored workspace has three revisions but only two blocks. "groups" has revision r3 and
    // no stored list, so reporting it would let the server leave out a block the client can't fill
    // in. The numeric contacts revision must come back as the number 5, not as a string.
    void sendsTheCacheProtocol() {
        env_->signIn(7);
        // Stored before the engine starts, since it is the very first request that has to carry
        // these revisions.
        LocalDb::I().putKv("workspace_payload",
                           QJsonObject{{"cache_revisions", QJsonObject{{"conversations", "r1"}, {"contacts", 5}, {"groups", "r3"}}},
                                       {"conversations", QJsonArray{}},
                                       {"contacts", QJsonArray{}}});
        QVERIFY(env_->startAndSync());
        const RecordedRequest r = chat().requests(kBootstrapRoute).first();
        QCOMPARE(r.formValue("cache_protocol"), QString("1"));
        QCOMPARE(r.formValue("cache_user_id"), QString("7"));
        QCOMPARE(r.formValue("client_state"), QString("visible"));
        // Only blocks actually stored are reported, revisions exactly as the server sent them.
        QCOMPARE(knownRevisionsOf(r), (QJsonObject{{"conversations", "r1"}, {"contacts", 5}}));
    }

    void unchangedBlocksComeFromTheStoredWorkspace() {
        env_->signIn();
        LocalDb::I().putKv("workspace_payload",
                           QJsonObject{{"cache_revisions", QJsonObject{{"contacts", "c1"}}},
                                       {"contacts", QJsonArray{userJson(20), userJson(21)}}});
        // The scripted reply serves one request only and goes out as written. Its unchanged list
        // mixes a stored block (contacts), a block never stored (groups) and two entries that are
        // not names at all (7 and null). Agents arrive in full with a revision of their own.
        chat().once(kBootstrapRoute, Reply::json(QJsonObject{
                                         {"cache_revisions", QJsonObject{{"contacts", "c1"}, {"agents", "a2"}}},
                                         {"cache_unchanged", QJsonArray{"contacts", "groups", 7, QJsonValue()}},
                                         {"agents", QJsonArray{userJson(30)}}}));
        QVERIFY(env_->startAndSync());
        // The reply has no contacts array, so these two users can only come from the stored
        // payload.
        QCOMPARE(idsOf(e().contacts.value()), (QList<qint64>{20, 21}));
        QCOMPARE(idsOf(e().agents.value()), (QList<qint64>{30}));
        QVERIFY(e().groups.value().isEmpty());  // never stored: ignored, and the list block is empty
        // The stored workspace keeps exactly the revisioned blocks.
        const QJsonObject payload = LocalDb::I().getKv("workspace_payload")->toObject();
        QStringList keys = payload.keys();
        keys.sort();
        QCOMPARE(keys, (QStringList{"agents", "cache_revisions", "contacts"}));
        // The engine's payload in memory and the stored one must be the same object, or the next
        // request would report revisions that don't match what a restart finds.
        QCOMPARE(e().workspacePayload(), payload);
    }

    void roundTripWithRevisions() {
        env_->signIn();
        env_->backend.setBlock("conversations", QJsonArray{convJson(1, "2024-05-01 10:00:00"), convJson(2, "2024-05-03 10:00:00")});
        env_->backend.setBlock("contacts", QJsonArray{userJson(20)});
        QVERIFY(env_->startAndSync());
        // Sent as 1, 2 but shown as 2, 1: conversation 2 is dated 3 May and conversation 1 is
        // dated 1 May, and the list is kept newest first.
        QCOMPARE(idsOf(e().conversations.value()), (QList<qint64>{2, 1}));
        // Nothing was stored before the first pass, so it had no revision to report.
        QVERIFY(env_->backend.lastKnownRevisions().isEmpty());

        // Taken after the first pass, so that the check below counts only what the forced refresh
        // adds.
        const int bootstraps = chat().requestCount(Route::chatAction(kBootstrapAction));
        runTask(e().refreshWorkspace(true));
        const QJsonObject known = env_->backend.lastKnownRevisions();
        // The fake derives a block's revision from the block itself, so equality here means the
        // client sent back what it was given for this very content.
        QCOMPARE(known.value("contacts").toString(), FakeChatBackend::revisionOf(env_->backend.block("contacts")));
        // (The warm-up's requests of the first pass may come in between.)
        QCOMPARE(chat().requestCount(Route::chatAction(kBootstrapAction)), bootstraps + 1);
        // The second reply left both blocks out; the lists are as before.
        QCOMPARE(idsOf(e().conversations.value()), (QList<qint64>{2, 1}));
        QCOMPARE(idsOf(e().contacts.value()), (QList<qint64>{20}));

        // A fresh engine on the same cache shows the lists at once and gets them unchanged.
        runTask(e().stop());
        // The old engine is stopped before it is replaced. The database is left alone, so the new
        // engine starts from the lists and revisions the old one stored.
        env_->engine = std::make_unique<ChatController>();
        QVERIFY(env_->startAndSync());
        QCOMPARE(idsOf(e().contacts.value()), (QList<qint64>{20}));
    }

    // Walks the edge of the 20-second throttle on a hand-driven clock. The first call goes out,
    // the second at the same instant does not, and time then moves in two steps to either side of
    // the limit.
    void unforcedRefreshesAreThrottled() {
        ManualClock& clock = env_->api.useManualClock(1'700'000'000'000);
        env_->signIn();
        runTask(e().refreshWorkspace());
        runTask(e().refreshWorkspace());
        QCOMPARE(env_->requests(kBootstrapAction), 1);
        // 19,999 ms after the first pass is still inside the window, so the count stays at 1.
        clock.advance(19'999);
        runTask(e().refreshWorkspace());
        QCOMPARE(env_->requests(kBootstrapAction), 1);
        // The one millisecond more makes exactly 20,000, which is already enough: the limit itself
        // counts as outside the window.
        clock.advance(1);
        runTask(e().refreshWorkspace());
        QCOMPARE(env_->requests(kBootstrapAction), 2);
        runTask(e().refreshWorkspace(true));  // forced: never throttled
        QCOMPARE(env_->requests(kBootstrapAction), 3);
    }

    // Three forced calls and one unforced call end in two requests: the pass in flight, plus one
    // more shared by the two forced calls that came too late for it.
    void forcedCallsDuringAFlightMakeOneMorePass() {
        env_->signIn();
        env_->backend.setBootstrapDelayMs(100);  // keeps the first pass in flight
        bool done[3] = {false, false, false};
        // The engine and the flag are parameters, not captures, so the coroutine's frame holds its
        // own copies of both pointers. The returned task is dropped by the callers below, and the
        // flag is how the test learns that a call has finished.
        const auto run = [](ChatController* c, bool* d) -> QCoro::Task<void> {
            co_await c->refreshWorkspace(true);
            *d = true;
        };
        run(&e(), &done[0]);
        // The later calls may only start once the first request has reached the server, otherwise
        // nothing proves that they found a flight to join.
        QVERIFY(chat().waitForRequests(kBootstrapRoute, 1));
        run(&e(), &done[1]);  // both join the running flight ...
        run(&e(), &done[2]);  // ... and together ask for one more forced pass
        runTask(e().refreshWorkspace(false));  // an unforced caller only waits
        QVERIFY(waitUntil([&] { return done[0] && done[1] && done[2]; }, 5000));
        // One request each would make four, and joining without the extra pass would make one. Two
        // is the only count that fits the rule.
        QCOMPARE(env_->requests(kBootstrapAction), 2);
        QVERIFY(!e().syncing.value());
    }

    // Each row gives the HTTP status of the failing pass and whether the stale banner must show
    // after it.
    void failures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stale");
        QTest::newRow("401 signs out, no banner") << 401 << false;
        QTest::newRow("500 shows the last good sync") << 500 << true;
        QTest::newRow("404") << 404 << true;
    }
    // One good pass, one failing pass and one more good pass. The failure may raise the banner,
    // but must leave the payload and the lists alone.
    void failures() {
        QFETCH(int, status);
        QFETCH(bool, stale);
        env_->signIn();
        // An old time is planted so that the first good pass visibly moves it on. Without it, the
        // check that the time is newer would say little.
        Session::I().setLastSuccessfulSyncAt(1'690'000'000'000);
        env_->backend.setBlock("conversations", QJsonArray{convJson(1, "2024-05-01 10:00:00")});
        QVERIFY(env_->startAndSync());
        const QJsonObject payload = e().workspacePayload();
        const qint64 good = Session::I().lastSuccessfulSyncAt();
        QVERIFY(good > 1'690'000'000'000);

        chat().once(kBootstrapRoute, Reply::error(status, "boom"));
        runTask(e().refreshWorkspace(true));
        QCOMPARE(e().syncStale.value().has_value(), stale);
        // The banner carries the time of the last pass that succeeded, which is the value read
        // before the failure, not the time of the failed attempt.
        if (stale) QCOMPARE(e().syncStale.value()->lastSuccessfulSyncAt, good);
        QVERIFY(!e().syncing.value());
        QCOMPARE(e().workspacePayload(), payload);
        QCOMPARE(idsOf(e().conversations.value()), (QList<qint64>{1}));

        runTask(e().refreshWorkspace(true));  // the next good pass clears the banner
        QVERIFY(!e().syncStale.value().has_value());
    }

    // Started while the server does not answer: the back-off's attempt finds it again, and the
    // workspace fills without a tap.
    void startedDuringAnOutageSyncsOnceTheServerAnswers() {
        env_->signIn();
        env_->backend.setBlock("conversations", QJsonArray{convJson(1, "2024-05-01 10:00:00")});
        // With the hand-driven clock the back-off delay is passed by advance() further down, so
        // the test never waits for it in real time.
        ManualClock& clock = env_->api.useManualClock(1'700'000'000'000);
        // Remembered because the server has to come back on the same port, the one the client was
        // given.
        const quint16 port = chat().port();
        chat().close();
        // Only started, not synced: the first pass is meant to fail here, and the next line waits
        // for it to give up.
        runTask(e().start());
        QVERIFY(waitUntil([this] { return !e().syncing.value(); }, 5000));
        QVERIFY(e().syncStale.value().has_value());
        QVERIFY(!ServerReach::I().isReachable());

        QVERIFY(chat().listen(port));
        // Moving on by the first retry delay is all the test does. The attempt, the return to
        // reachable and the new bootstrap must follow from it without another call to the engine.
        clock.advance(ServerReach::kRetryDelaysMs[0]);
        QVERIFY(waitUntil([this] { return !e().syncStale.value() && !e().conversations.value().isEmpty(); }, 5000));
        QVERIFY(ServerReach::I().isReachable());
        QCOMPARE(idsOf(e().conversations.value()), (QList<qint64>{1}));
    }

    // A refresh that failed mid-session is made again once when the server answers again (the
    // realtime channel's return), not only when tapped.
    void failedRefreshRunsAgainWhenTheServerIsBack() {
        env_->signIn();
        QVERIFY(env_->startAndSync());
        const quint16 port = chat().port();
        chat().close();
        // Closing stops new connections, but the first sync may have left some open, so these are
        // cut as well and the refresh can't be answered over one of them.
        chat().dropAllConnections();
        runTask(e().refreshWorkspace(true));
        QVERIFY(e().syncStale.value().has_value());
        QVERIFY(chat().listen(port));
        // Counted after the failed refresh, so the final check sees only the repeat made on the
        // server's return, and exactly one of it.
        const int before = env_->requests(kBootstrapAction);
        // Stands for any sign that the server answers, such as the realtime channel coming back.
        // No clock is moved, so the repeat can't come from a back-off timer.
        ServerReach::I().noteAnswered();
        QVERIFY(waitUntil([this] { return !e().syncStale.value().has_value(); }, 5000));
        QCOMPARE(env_->requests(kBootstrapAction), before + 1);
    }

    // The bodies go from text that isn't JSON, through valid JSON of the wrong shape, to values of
    // the right shape that no sensible server sends.
    void malformedRepliesKeepEverythingWorking_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("truncated json") << QByteArray("{\"conversations\": [");
        QTest::newRow("not an object") << QByteArray("[1,2,3]");
        // Each block named here has a JSON type other than the expected one, such as a number for
        // a list or an object for the list of unchanged names, so one reply tries the type check
        // of each.
        QTest::newRow("wrong types") << QByteArray("{\"conversations\": 5, \"contacts\": {\"a\":1}, \"groups\": \"x\", \"quilta_caps\": [], \"external_queue\": 3, \"realtime\": \"ws\", \"cache_unchanged\": {\"a\":1}, \"cache_revisions\": 9, \"current_user\": \"me\"}");
        QTest::newRow("null blocks") << QByteArray("{\"conversations\": null, \"assistant_agent\": null, \"external_queue\": null, \"message_limits\": null}");
        // Valid JSON numbers, but far outside the range of a 64-bit integer, so an id or a count
        // can't simply be cast from the double.
        QTest::newRow("huge numbers") << QByteArray("{\"conversations\": [{\"id\": 1e300, \"unread_count\": -1e300}], \"current_user\": {\"id\": 1e308}}");
    }
    // The broken body answers the first pass only. That pass must still end with syncing off, and
    // the second, answered by the backend as usual, must leave no banner.
    void malformedRepliesKeepEverythingWorking() {
        QFETCH(QByteArray, body);
        env_->signIn();
        chat().once(kBootstrapRoute, Reply::text(body, "application/json"));
        QVERIFY(env_->startAndSync());
        QVERIFY(!e().syncing.value());
        runTask(e().refreshWorkspace(true));  // and the next pass still works
        QVERIFY(!e().syncStale.value().has_value());
    }

    // The reply is read straight from simdjson's parse where simdjson reads it and as every other
    // reply where it does not (here a lone surrogate in a name): the lists and the stored blocks are
    // the same as Qt's reader makes them.
    void bothReadingsGiveTheSameWorkspace_data() {
        QTest::addColumn<QByteArray>("body");
        // Both rows share this text, so they differ in one name only. It is full of cases where
        // two JSON readers could disagree: a repeated "id" key, an unknown nested field,
        // non-objects inside lists, a negative id, a string where a list belongs and a number used
        // as a flag.
        const QByteArray lists =
            "\"cache_revisions\": {\"conversations\": \"c1\", \"contacts\": \"u1\", \"groups\": \"g1\"},"
            "\"conversations\": [{\"id\": 1, \"last_message_at\": \"2024-05-01 10:00:00\", \"zz\": [1, {\"a\": null}],"
            "  \"other_user\": {\"id\": 8, \"name\": \"Olga\", \"id\": 9}},"
            " {\"id\": 2, \"type\": \"group\", \"last_message_at\": \"2024-05-03 10:00:00\", \"group\": {\"name\": \" G \"}}, 7],"
            "\"contacts\": [{\"id\": 20, \"name\": \"NAME\", \"role_labels\": {\"en\": \"Member\"}}, null],"
            "\"groups\": [{\"id\": -5, \"name\": \"Team\"}], \"agents\": \"none\","
            "\"quilta_caps\": {\"can_delete_conversations\": 1}";
        QByteArray fast = "{" + lists + "}";
        // The replacement is case-sensitive, so it hits the placeholder value and none of the
        // "name" keys.
        fast.replace("NAME", "Ana");
        QByteArray usual = "{" + lists + "}";
        // The doubled backslash puts the six characters of a JSON escape into the body. It names
        // the first half of a surrogate pair with no second half after it, which is what sends
        // this row to the other reader.
        usual.replace("NAME", "Ana \\ud800");
        QTest::newRow("read by simdjson") << fast;
        QTest::newRow("read by Qt") << usual;
    }
    void bothReadingsGiveTheSameWorkspace() {
        QFETCH(QByteArray, body);
        env_->signIn();
        chat().once(kBootstrapRoute, Reply::text(body, "application/json"));
        QVERIFY(env_->startAndSync());
        // The expected values are all built from Qt's reading of the same bytes, so neither row is
        // compared with hand-written results.
        const QJsonObject reply = QJsonDocument::fromJson(body).object();
        QList<Conversation> conversations;
        for (const QJsonValue& v : reply.value("conversations").toArray())
            if (v.isObject()) conversations.append(Conversation::fromJson(v));
        // The stray 7 in the list is skipped by the loop above, and the two conversations left are
        // put in the list's own order: 2, then 1.
        QCOMPARE(e().conversations.value(), ConversationListStore::sorted(conversations));
        // Conversation 1 is the older one and so comes last. Its unknown "zz" field has to survive
        // with its nesting and its null intact.
        QCOMPARE(e().conversations.value().last().rawObject().value("zz"), reply.value("conversations")[0]["zz"]);
        QCOMPARE(e().contacts.value(), (QList<ChatUser>{ChatUser::fromJson(reply.value("contacts")[0])}));
        QCOMPARE(e().groups.value(), (QList<GroupItem>{GroupItem(reply.value("groups")[0].toObject())}));
        QVERIFY(e().agents.value().isEmpty());
        QVERIFY(e().canDeleteConversations);
        // The stored payload keeps the blocks raw, with the 7 and the null the lists drop. Agents
        // and the caps are missing from it because the reply gives no revision for them.
        const QJsonObject stored{{"cache_revisions", reply.value("cache_revisions")},
                                 {"conversations", reply.value("conversations")},
                                 {"contacts", reply.value("contacts")},
                                 {"groups", reply.value("groups")}};
        QCOMPARE(e().workspacePayload(), stored);
        QCOMPARE(LocalDb::I().getKv("workspace_payload")->toObject(), stored);
        // The cached lists' rows read back as those of records read by Qt's reader.
        QJsonArray rows;
        // Expected rows are the parsed records written out again in list order, so the stored list
        // holds neither the stray 7 nor the order of the reply.
        for (const Conversation& c : ConversationListStore::sorted(conversations)) rows.append(c.toJson().toJsonObject());
        QCOMPARE(LocalDb::I().getKv("conversations")->toArray(), rows);
        QCOMPARE(LocalDb::I().getKv("contacts")->toArray(),
                 QJsonArray{ChatUser::fromJson(reply.value("contacts")[0]).toJson().toJsonObject()});
        QCOMPARE(LocalDb::I().getKv("groups")->toArray(), reply.value("groups").toArray());
    }

    // Two sessions overlap on the wire. The first one's reply (conversation 1, after 100 ms) falls
    // due while the second waits for its own (conversation 2, after 600 ms), which is when a late
    // reply could be taken for the new session's.
    void replyOfAnEndedSessionIsDropped() {
        env_->signIn();
        QList<QList<qint64>> seen;
        // Records each state of the list, because the old reply could be applied and then replaced
        // by the new one, and the final list alone would not show it.
        connect(&e().conversations, &ObservableBase::changed, this, [&] { seen << idsOf(e().conversations.value()); });
        env_->backend.setBlock("conversations", QJsonArray{convJson(1, "2024-05-01 10:00:00")});
        env_->backend.setBootstrapDelayMs(100);
        runTask(e().start());
        // Stopping before the request is out would leave no old reply to drop.
        QVERIFY(chat().waitForRequests(kBootstrapRoute, 1));
        runTask(e().stop());
        // The new session's answer comes well after the old one.
        env_->backend.setBlock("conversations", QJsonArray{convJson(2, "2024-05-01 10:00:00")});
        env_->backend.setBootstrapDelayMs(600);
        runTask(e().start());
        QVERIFY(e().syncing.value());
        // If the old session's end switched syncing off, this wait would finish early and the next
        // check would find the list without conversation 2.
        QVERIFY(waitUntil([this] { return !e().syncing.value(); }, 5000));
        QCOMPARE(idsOf(e().conversations.value()), (QList<qint64>{2}));
        QVERIFY2(!seen.contains(QList<qint64>{1}), "the old session's reply was applied");
    }

    // The two fields follow opposite rules. For the email the server's value wins and the stored
    // one fills a gap. For the phone the stored value wins and the server's fills a gap: "+81 1"
    // stays over "+55 2", but an empty stored phone takes "+55 2".
    void currentUserMerge_data() {
        QTest::addColumn<QString>("storedEmail");
        QTest::addColumn<QString>("storedPhone");
        QTest::addColumn<QJsonObject>("server");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::newRow("server without email keeps the stored one")
            << "me@x.example" << "" << QJsonObject{{"id", 7}, {"name", "Me"}} << "me@x.example" << "";
        QTest::newRow("server email wins") << "old@x.example" << "" << QJsonObject{{"id", 7}, {"email", "new@x.example"}}
                                           << "new@x.example" << "";
        QTest::newRow("stored phone replaces the server's") << "" << "+81 1" << QJsonObject{{"id", 7}, {"phone", "+55 2"}} << ""
                                                            << "+81 1";
        QTest::newRow("server phone when none stored") << "" << "" << QJsonObject{{"id", 7}, {"phone", "+55 2"}} << "" << "+55 2";
    }
    void currentUserMerge() {
        QFETCH(QString, storedEmail);
        QFETCH(QString, storedPhone);
        QFETCH(QJsonObject, server);
        QFETCH(QString, email);
        QFETCH(QString, phone);
        ChatUser::Fields f;
        f.id = 7;
        f.email = storedEmail;
        f.phone = storedPhone;
        runTask(Session::I().login("tok", ChatUser(f)));
        env_->backend.setCurrentUser(server);
        QVERIFY(env_->startAndSync());
        // Waited for, not read once, because the merged user may be written to the session after
        // the sync has ended.
        QVERIFY(waitUntil([&] { return Session::I().user()->email() == email && Session::I().user()->phone() == phone; }, 2000));
    }

    // Three passes over the same engine: all blocks present, the same blocks absent, then present
    // but empty. Absent and empty are different answers for the queue, and the same answer for the
    // realtime channel.
    void blocksAndTheirAbsence() {
        env_->signIn();
        env_->backend.setBlock("external_queue", QJsonObject{{"items", QJsonArray{QJsonObject{{"kind", "site"}}}}, {"pending_extra", 1}});
        // The flag comes as the string "1" here and as a number in the test of the two readings.
        // Both must count as true.
        env_->backend.setBlock("quilta_caps", QJsonObject{{"can_delete_conversations", "1"}});
        env_->backend.setBlock("assistant_agent", QJsonObject{{"user_id", 50}, {"name", "OVIK"}});
        env_->backend.setBlock("message_limits", QJsonObject{{"max_chars", 1000}, {"max_parts", 3}});
        env_->backend.setBlock("realtime", env_->api.servers.realtimeBlock("rt-token"));
        QVERIFY(env_->startAndSync());
        QVERIFY(e().site().externalQueue.value().has_value());
        QVERIFY(e().canDeleteConversations);
        QCOMPARE(e().assistantAgent.value()->userId(), 50);
        QCOMPARE(MessageLimits::maxChars(), 1000);
        QVERIFY(e().realtime().config().has_value());

        // Absent: the queue and the assistant stay, the caps go off, the channel stops.
        env_->backend.removeBlock("external_queue");
        env_->backend.removeBlock("quilta_caps");
        env_->backend.removeBlock("assistant_agent");
        env_->backend.removeBlock("realtime");
        runTask(e().refreshWorkspace(true));
        QVERIFY(e().site().externalQueue.value().has_value());
        QVERIFY(!e().canDeleteConversations);
        QCOMPARE(e().assistantAgent.value()->userId(), 50);
        QVERIFY(!e().realtime().config().has_value());
        QCOMPARE(e().realtime().state().value(), Realtime::kIdle);

        // An empty queue object clears the queue; an empty token stops the channel too.
        env_->backend.setBlock("external_queue", QJsonObject{});
        // The address is there but the token is empty, and without a token there must be no
        // configuration at all.
        env_->backend.setBlock("realtime", QJsonObject{{"url", "ws://127.0.0.1:1/x"}, {"token", ""}});
        runTask(e().refreshWorkspace(true));
        QVERIFY(!e().site().externalQueue.value().has_value());
        QVERIFY(!e().realtime().config().has_value());
    }

    // A big list lands newest first: the first change already shows the newest conversations in
    // order, the following ones grow that head until it is the whole list.
    void theNewestConversationsLandFirst() {
        env_->signIn();
        QJsonArray convs;
        // The number modulo 60 gives the minutes and the number divided by 60 the seconds, so all
        // 300 times differ and don't follow the ids. Conversation 60 is at 10:00:01, before
        // conversation 1 at 10:01:00, and the newest is 299 at 10:59:04. A head taken in the
        // reply's order would therefore be wrong.
        for (int i = 1; i <= 300; ++i)
            convs.append(convJson(i, QStringLiteral("2024-05-01 10:%1:%2").arg(i % 60, 2, 10, QLatin1Char('0')).arg(i / 60, 2, 10, QLatin1Char('0'))));
        env_->backend.setBlock("conversations", convs);
        QList<QList<qint64>> seen;
        connect(&e().conversations, &ObservableBase::changed, this, [&] { seen.append(idsOf(e().conversations.value())); });
        QVERIFY(env_->startAndSync());
        QVERIFY(seen.size() >= 2);
        const QList<qint64> all = idsOf(e().conversations.value());
        QCOMPARE(all.size(), 300);
        // The first change holds 100 of the 300, and the next check demands that they are the
        // first 100 of the final order, so later slices only add below them.
        QCOMPARE(seen.first().size(), 100);
        QCOMPARE(seen.first(), all.mid(0, 100));
        QCOMPARE(seen.last(), all);
        for (qsizetype i = 1; i < all.size(); ++i)
            QVERIFY(e().conversations.value()[i - 1].lastMessageAt() >= e().conversations.value()[i].lastMessageAt());
    }

    // The bootstrap of a reconnect, over the lists held: the records that did not change stay the
    // records held (so nothing compares them field by field on the UI thread), the changed ones
    // are the new ones, and every change of the list is the whole list, its new head first.
    void aBootstrapOverTheHeldListsKeepsTheUnchangedRecords() {
        env_->signIn();
        // Gives each conversation its own time within a month. The same number in June is later
        // than anything in May, which is how one conversation is moved to the top.
        const auto at = [](int i, int month) {
            return QStringLiteral("2024-%1-01 10:%2:%3")
                .arg(month, 2, 10, QLatin1Char('0'))
                .arg(i % 60, 2, 10, QLatin1Char('0'))
                .arg(i / 60, 2, 10, QLatin1Char('0'));
        };
        QJsonArray convs, users;
        for (int i = 1; i <= 300; ++i) convs.append(convJson(i, at(i, 5), 0, 1000 + i));
        for (int i = 1; i <= 50; ++i) users.append(userJson(i));
        env_->backend.setBlock("conversations", convs);
        env_->backend.setBlock("contacts", users);
        env_->backend.setBlock("groups", QJsonArray{QJsonObject{{"id", 3}, {"name", "G"}}});
        QVERIFY(env_->startAndSync());
        // These copies also keep the old records alive. Otherwise a freed record's memory could be
        // used again, and the address comparison below could match by chance.
        const QList<Conversation> before = e().conversations.value();
        const QList<ChatUser> contactsBefore = e().contacts.value();
        QCOMPARE(before.size(), 300);

        // Conversation 7 had a message since; user 20 changed their name.
        QJsonObject moved = convJson(7, at(7, 6), 1, 1007);
        moved.insert("last_message_preview", "New one");
        // Ids start at 1, so index 6 is conversation 7 and index 19 in the next line is user 20.
        convs.replace(6, moved);
        users.replace(19, QJsonObject{{"id", 20}, {"name", "Renamed"}, {"presence", "offline"}});
        env_->backend.setBlock("conversations", convs);
        env_->backend.setBlock("contacts", users);
        QList<QList<qint64>> seen;
        connect(&e().conversations, &ObservableBase::changed, this, [&] { seen.append(idsOf(e().conversations.value())); });
        runTask(e().refreshWorkspace(true));

        QVERIFY(!seen.isEmpty());
        // Over a list already held there is no short first slice as on an empty one. Each change
        // must show all 300, with the moved conversation already at the head.
        for (const QList<qint64>& ids : seen) {
            QCOMPARE(ids.size(), 300);
            QCOMPARE(ids.first(), 7);
        }
        const QList<Conversation>& after = e().conversations.value();
        QCOMPARE(after.first().lastMessagePreview(), QString("New one"));
        // Looked up by id, because conversation 7 has changed place and the two lists no longer
        // match index by index.
        QHash<qint64, Conversation> held;
        for (const Conversation& c : before) held.insert(c.id(), c);
        for (const Conversation& c : after) {
            // The same record, not an equal copy: its fields are the held record's own.
            const bool same = &c.name() == &held.value(c.id()).name();
            QCOMPARE(same, c.id() != 7);
        }
        const QList<ChatUser>& contactsAfter = e().contacts.value();
        QCOMPARE(contactsAfter.size(), 50);
        // Contacts kept their order, so the same index means the same user and no lookup is
        // needed.
        for (qsizetype i = 0; i < contactsAfter.size(); ++i) {
            const bool same = &contactsAfter[i].name() == &contactsBefore[i].name();
            QCOMPARE(same, contactsAfter[i].id() != 20);
        }
        QCOMPARE(contactsAfter[19].name(), QString("Renamed"));

        // An unchanged workspace changes nothing.
        seen.clear();
        int contactChanges = 0;
        connect(&e().contacts, &ObservableBase::changed, this, [&] { ++contactChanges; });
        runTask(e().refreshWorkspace(true));
        QVERIFY(seen.isEmpty());
        QCOMPARE(contactChanges, 0);
    }

    // The list changes while the reply is on its way and read (realtime events): the first slice
    // covers the list as it is when that slice is made, not as it was when the reading began.
    void theFirstSliceCoversTheListAsItIsThen() {
        env_->signIn();
        // As in the tests above, minutes and seconds come from the number, so the times differ. Up
        // to 3000 the day stays at 1 May, and the newest is 2999 at 10:59:49, so conversation 7 is
        // not at the head before the reply lands.
        const auto at = [](int i) {
            return QStringLiteral("2024-05-%1 10:%2:%3")
                .arg(1 + i / 3600, 2, 10, QLatin1Char('0'))
                .arg(i % 60, 2, 10, QLatin1Char('0'))
                .arg(i / 60 % 60, 2, 10, QLatin1Char('0'));
        };
        QJsonArray convs;
        for (int i = 1; i <= 3000; ++i) convs.append(convJson(i, at(i), 0, 10000 + i));
        env_->backend.setBlock("conversations", convs);
        QVERIFY(env_->startAndSync());

        convs.replace(6, convJson(7, "2024-06-01 10:00:00", 1, 10007));  // the reply moves 7 to the top
        env_->backend.setBlock("conversations", convs);
        // Every millisecond until the reply's first slice shows, conversation 999 gets a new preview.
        QString lastPreview;
        // Not a number, so it can't equal any preview written by the events. If the first slice
        // lost conversation 999 altogether, the comparison at the end would fail.
        QString previewAtFirstSlice = QStringLiteral("none");
        bool landed = false;
        int tick = 0;
        // Plays a realtime event: takes conversation 999 out and puts it back with the next number
        // as its preview. Its April date makes it the oldest, so appending it at the end keeps the
        // list newest first. Once the slice has landed it does nothing, which freezes lastPreview
        // at the last value written before it.
        const auto event = [&] {
            if (landed) return;
            QList<Conversation> now = e().conversations.value();
            now.removeIf([](const Conversation& c) { return c.id() == 999; });
            lastPreview = QString::number(++tick);
            QJsonObject c = convJson(999, "2024-04-01 09:00:00");
            c.insert("last_message_preview", lastPreview);
            now.append(Conversation::fromJson(c));
            e().conversations.set(now);
        };
        event();  // one before the pass begins, however fast it runs
        QTimer events;
        events.setInterval(1);
        connect(&events, &QTimer::timeout, this, event);
        // Conversation 7 at the head can only come from the reply, so that is the mark of the
        // first slice. The changes made by the events themselves also arrive here and are passed
        // over by the same test.
        connect(&e().conversations, &ObservableBase::changed, this, [&] {
            const QList<Conversation>& list = e().conversations.value();
            if (landed || list.isEmpty() || list.first().id() != 7) return;
            landed = true;
            for (const Conversation& c : list)
                if (c.id() == 999) previewAtFirstSlice = c.lastMessagePreview();
        });
        events.start();
        runTask(e().refreshWorkspace(true));
        QVERIFY(landed);
        // A slice built on a copy of the list taken earlier would carry an older number here and
        // undo the events that came in between.
        QCOMPARE(previewAtFirstSlice, lastPreview);
        QCOMPARE(e().conversations.value().first().id(), 7);
    }

    // A sign-out while the reply is being applied: nothing more of it lands, in the list or in
    // the cache.
    void aSessionEndedWhileTheReplyLandsAppliesNothingMore() {
        env_->signIn();
        QJsonArray convs;
        // Long enough for the reply to land in more than one slice, so there is something left to
        // apply when the session ends.
        for (int i = 1; i <= 2000; ++i) convs.append(convJson(i, QStringLiteral("2024-05-01 10:00:%1").arg(i % 60, 2, 10, QLatin1Char('0'))));
        env_->backend.setBlock("conversations", convs);
        bool stopped = false;
        connect(&e().conversations, &ObservableBase::changed, this, [&] {
            // Ending the session empties the list, which comes back here as another change. The
            // flag and the test for an empty list keep stop() from being called twice.
            if (stopped || e().conversations.value().isEmpty()) return;
            stopped = true;
            fireAndForget(e().stop());  // the session ends as the first slice shows
        });
        runTask(e().start());
        QVERIFY(waitUntil([&] { return stopped && !e().started() && !e().syncing.value(); }, 10000));
        // Writes still queued in the background are let through first, then whatever they posted
        // to this thread. Only after both does a missing cache entry prove that nothing was
        // written late.
        LocalDb::waitForBackground();
        QCoreApplication::processEvents();
        QVERIFY(e().conversations.value().isEmpty());
        QVERIFY(!LocalDb::I().getKv("conversations").has_value());
    }

    void workspaceListsAreStored() {
        env_->signIn();
        env_->backend.setBlock("conversations", QJsonArray{convJson(1, "2024-05-01 10:00:00", 0, 40)});
        env_->backend.setBlock("personal_contacts", QJsonArray{userJson(41)});
        // The "extra" field is one the test makes up, to show that a group is stored with the
        // fields it came with.
        env_->backend.setBlock("groups", QJsonArray{QJsonObject{{"id", 3}, {"name", "G"}, {"extra", "kept"}}});
        QVERIFY(env_->startAndSync());
        // The lists may reach the database a little after the sync is reported done, so the test
        // waits for the write.
        QVERIFY(waitUntil([] { return LocalDb::I().getKv("groups").has_value(); }, 2000));
        QCOMPARE(LocalDb::I().getKv("groups")->toArray().first().toObject().value("extra").toString(), QString("kept"));
        QCOMPARE(LocalDb::I().getKv("personal_contacts")->toArray().size(), 1);
        QCOMPARE(LocalDb::I().getKv("conversations")->toArray().first().toObject().value("id").toInteger(), 1);
    }

    void queuePoll() {
        ManualClock& clock = env_->api.useManualClock(1'700'000'000'000);
        env_->signIn();
        env_->backend.setBlock("external_queue", QJsonObject{{"items", QJsonArray{QJsonObject{{"kind", "site"}}}}});
        env_->backend.setQueue(QJsonObject{{"items", QJsonArray{QJsonObject{{"kind", "site"}}}}, {"pending_extra", 3}});
        QVERIFY(env_->startAndSync());
        QVERIFY(e().site().queuePollRunning());
        // The hand-driven clock times out requests still on their way; whether the server answers
        // is not what this test is about, so nothing acts on it.
        ServerReach::resetForTest();

        // One poll period. The timed request must not carry "fresh", which is kept for a forced
        // refresh.
        clock.advance(45'000);
        QVERIFY(chat().waitForRequests(kQueueRoute, 1));
        QVERIFY(chat().requests(kQueueRoute).first().formValue("fresh").isNull());
        // The 3 is pending_extra from the poll's reply. The queue block of the bootstrap had no
        // such count, so the total shows that the poll's result was applied.
        QVERIFY(waitUntil([this] { return e().unreadTotal.value() == 3; }, 2000));

        RepliesTaken replies(chat());
        e().onBackground();
        // Three whole periods in the background would mean three more polls if the timer still
        // ran. The count has to stay at 1.
        clock.advance(45'000 * 3);
        QVERIFY(replies.waitAll());
        QCOMPARE(chat().requestCount(kQueueRoute), 1);

        // Still in the background: only the timed poll is held back, and a refresh asked for by a
        // call goes out.
        runTask(e().site().refreshQueue(true));
        QCOMPARE(chat().requests(kQueueRoute).last().formValue("fresh"), QString("1"));

        chat().once(kQueueRoute, Reply::error(500));
        runTask(e().site().refreshQueue(true));  // failure keeps the queue
        QCOMPARE(e().site().externalQueue.value()->pendingExtra(), 3);
    }

    void refreshPersonalContacts() {
        env_->signIn();
        // The 3 is not a user object and has to be skipped without losing the contact after it.
        env_->backend.setBlock("personal_contacts", QJsonArray{userJson(60), 3, userJson(61)});
        runTask(e().refreshPersonalContacts());
        QCOMPARE(idsOf(e().personalContacts.value()), (QList<qint64>{60, 61}));
        // This refresh has a request of its own, apart from the bootstrap. When it fails, the list
        // already shown must stay.
        chat().once(Route::chatAction("contacts_list"), Reply::error(500));
        runTask(e().refreshPersonalContacts());
        QCOMPARE(idsOf(e().personalContacts.value()), (QList<qint64>{60, 61}));
    }

    // Nobody is signed in here. Even the forced calls, which pass any throttle, must end without a
    // request, and the count covers all routes of the chat server.
    void noTokenNoRequest() {
        runTask(e().refreshWorkspace(true));
        runTask(e().site().refreshQueue(true));
        QCOMPARE(chat().requestCount(), 0);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// .moc has to be included after it for the test to link.
QUILTA_TEST(BootstrapTest)
#include "test_bootstrap.moc"
