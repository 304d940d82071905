// The engine's conversation synchronisation against the fake chat server with a real database
// file: coalesced passes, older pages, quiet re-syncs, failures, pinned marks.
#include "chat/engine/engine_test_env.h"
#include "support/fake_chat_sync.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// The conversation that init() sets up on the fake server and that list() reads back from the
// engine.
constexpr qint64 kControllerSyncConv = 5;

}  // namespace

// Each test drives a real ChatController against a fake server and compares three things: the list
// the engine publishes, the requests the fake recorded and, where it matters, the rows in the
// local database. A task is either run to its end with runTask, or kept in a variable while the
// fake holds back the answer, so that the state in the middle of a pass can be checked.
class ControllerSyncTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineTestEnv> env_;
    // Works on the chat server reached through env_, so it is declared after env_ and goes away
    // before it.
    std::unique_ptr<FakeChatSync> sync_;
    // Looks the engine up on each call, so the helpers keep working after a test puts a new engine
    // into env_.
    ChatController& e() { return env_->e(); }
    FakeHttpServer& chat() { return env_->api.servers.chat(); }
    const QList<Message>& list() { return e().messagesFor(kControllerSyncConv).value(); }

private slots:
    // Runs before each test row, so no messages, pins or planned replies carry over from one row
    // to the next. The fake gets the same user id, 7, that the environment signs in with.
    void init() {
        env_ = std::make_unique<EngineTestEnv>();
        env_->signIn(7);
        sync_ = std::make_unique<FakeChatSync>(chat(), 7);
        // The unread count starts at 4, so a test can tell that opening the conversation really
        // brought it down to 0.
        sync_->setConversation(QJsonObject{{"id", kControllerSyncConv}, {"type", "direct"}, {"name", "Ana Lima"},
                                           {"last_message_at", FakeChatSync::timeText(100)}, {"unread_count", 4}});
    }
    // The reverse of the order in init(): the fake lets go of the server before the environment
    // that holds it is destroyed.
    void cleanup() {
        sync_.reset();
        env_.reset();
    }

    // Any number of requests during a pass cost exactly one more pass, which marks the
    // conversation read when any of them asked for it.
    void requestsDuringAPassCostOneMorePass_data() {
        // One flag for each request made while the first pass is running, in order. The flags
        // combine as a logical or: for false, true, false the second pass sends 1, although the
        // last request did not ask for it.
        QTest::addColumn<QList<bool>>("followers");
        QTest::addColumn<QString>("secondMarkRead");
        QTest::newRow("none asks") << QList<bool>{false, false, false} << "0";
        QTest::newRow("the middle one asks") << QList<bool>{false, true, false} << "1";
        QTest::newRow("the last one asks") << QList<bool>{false, false, true} << "1";
        QTest::newRow("a single follower") << QList<bool>{true} << "1";
    }
    void requestsDuringAPassCostOneMorePass() {
        QFETCH(QList<bool>, followers);
        QFETCH(QString, secondMarkRead);
        sync_->addMessages(kControllerSyncConv, 1, 3);
        // With the gate on, the fake keeps each open_conversation request unanswered, which leaves
        // the pass in flight for as long as the test needs.
        sync_->setOpenGate(true);
        QCoro::Task<void> first = e().syncConversation(kControllerSyncConv, false);
        // Waits until the request has reached the server. From here on, later calls can no longer
        // change what the first pass sends.
        QVERIFY(waitUntil([this] { return sync_->heldOpenCount() == 1; }, 5000));
        QVERIFY(e().isSyncing(kControllerSyncConv));
        for (bool markRead : followers) {
            QCoro::Task<void> follower = e().syncConversation(kControllerSyncConv, markRead);
            // The call only leaves its wish with the running pass. A ready task therefore does not
            // mean that the list is up to date.
            QVERIFY(follower.isReady());  // returns at once
        }
        // Exactly one request was held, so the followers sent none of their own.
        QCOMPARE(sync_->releaseOpen(), 1);
        // The gate is still on, so the extra pass is held too and needs its own release.
        QVERIFY(waitUntil([this] { return sync_->heldOpenCount() == 1; }, 5000));
        QCOMPARE(sync_->releaseOpen(), 1);
        // The first caller's task carries the extra pass as well, so it can only be run to its end
        // after both answers are released.
        runTask(std::move(first));

        const QList<RecordedRequest> opens = sync_->requests("open_conversation");
        QCOMPARE(opens.size(), 2);
        // Stays 0 even when a follower asked for read marking, because this request was already on
        // its way. The wish goes into the second one.
        QCOMPARE(opens.at(0).formValue("mark_read"), QString("0"));
        QCOMPARE(opens.at(1).formValue("mark_read"), secondMarkRead);
        QCOMPARE(opens.at(1).formValue("limit"), QString("40"));
        QVERIFY(!e().isSyncing(kControllerSyncConv));
        QCOMPARE(idsOf(list()), span(1, 3));
        // Each pass also fetches the marks once, so two passes give two requests.
        QCOMPARE(sync_->count("message_marks"), 2);

        // Nothing is left over: the next request starts a fresh single pass.
        sync_->setOpenGate(false);
        // The gate has to be off by now, or this task would wait for an answer that nobody
        // releases. The total goes from 2 to 3, so no follower was left queued.
        runTask(e().syncConversation(kControllerSyncConv, false));
        QCOMPARE(sync_->count("open_conversation"), 3);
    }

    void openMarksReadAndCachesToTheDatabase() {
        sync_->addMessages(kControllerSyncConv, 1, 5);
        runTask(e().openConversation(kControllerSyncConv));
        QCOMPARE(e().openConversationId, std::optional<qint64>(kControllerSyncConv));
        QCOMPARE(sync_->requests("open_conversation").first().formValue("mark_read"), QString("1"));
        QCOMPARE(idsOf(list()), span(1, 5));
        QCOMPARE(e().conversation(kControllerSyncConv)->unreadCount(), 0);
        QCOMPARE(e().conversation(kControllerSyncConv)->name(), QString("Ana Lima"));
        // Rows reach the database through a delayed write. Without the flush the next line could
        // read the table before they are there.
        e().flushPendingWrites();
        QCOMPARE(LocalDb::I().messages(kControllerSyncConv).size(), 5);

        // A fresh engine on the same database shows the cached list before any answer.
        sync_->setOpenGate(true);
        // Replaces only the engine. The database file stays, while everything the old engine held
        // in memory is gone.
        env_->engine = std::make_unique<ChatController>();
        QCoro::Task<void> reopen = e().openConversation(kControllerSyncConv);
        QVERIFY(waitUntil([this] { return sync_->heldOpenCount() == 1; }, 5000));
        // The server's answer is still held at this point, so these five messages can only come
        // from the database.
        QCOMPARE(idsOf(list()), span(1, 5));
        // The gate opens before the release, so that a later request of the same task would not be
        // held again.
        sync_->setOpenGate(false);
        sync_->releaseOpen();
        runTask(std::move(reopen));

        e().closeConversation(kControllerSyncConv);
        QCOMPARE(e().openConversationId, std::nullopt);
    }

    // Walks back through 100 messages. The first window holds the newest 40, ids 61 to 100, then
    // pages of 30 add 31 to 60 and 1 to 30, after which the server reports no more.
    void olderPagesStopWhenTheServerHasNoMore() {
        sync_->addMessages(kControllerSyncConv, 1, 100);
        // Before the first answer nothing is known about older messages, and that counts as no
        // more history.
        QVERIFY(!e().hasMoreHistory(kControllerSyncConv));
        runTask(e().syncConversation(kControllerSyncConv));
        QCOMPARE(idsOf(list()), span(61, 100));
        QVERIFY(e().hasMoreHistory(kControllerSyncConv));

        runTask(e().loadOlder(kControllerSyncConv));
        QCOMPARE(idsOf(list()), span(31, 100));
        QVERIFY(e().hasMoreHistory(kControllerSyncConv));
        runTask(e().loadOlder(kControllerSyncConv));
        QCOMPARE(idsOf(list()), span(1, 100));
        QVERIFY(!e().hasMoreHistory(kControllerSyncConv));

        const QList<RecordedRequest> older = sync_->requests("load_older_messages");
        QCOMPARE(older.size(), 2);
        // The cursor is the oldest message held, sent as both id and time. It moves from 61 to 31
        // once the first page has been added.
        QCOMPARE(older.at(0).formValue("before_message_id"), QString("61"));
        QCOMPARE(older.at(0).formValue("before_ts"), FakeChatSync::timeText(61));
        QCOMPARE(older.at(0).formValue("limit"), QString("30"));
        QCOMPARE(older.at(1).formValue("before_message_id"), QString("31"));

        // With no more history the call returns without a request, so the count below stays at 2.
        runTask(e().loadOlder(kControllerSyncConv));  // the server said there is no more
        QCOMPARE(sync_->count("load_older_messages"), 2);
        QVERIFY(!e().loadingOlder.value(kControllerSyncConv, false));

        // A re-sync replaces only the newest window: the older pages stay.
        sync_->removeMessage(kControllerSyncConv, 80);
        runTask(e().syncConversation(kControllerSyncConv));
        QList<qint64> expected = span(1, 100);
        expected.removeOne(80);
        QCOMPARE(idsOf(list()), expected);
    }

    void olderPageFailureIsSilentAndRetryable() {
        sync_->addMessages(kControllerSyncConv, 1, 50);
        runTask(e().syncConversation(kControllerSyncConv));
        // The error is used up by the next request, so the second loadOlder gets a normal page.
        chat().once(Route::chatAction("load_older_messages"), Reply::error(500));
        QSignalSpy toasts(&e(), &ChatController::toast);
        runTask(e().loadOlder(kControllerSyncConv));
        QCOMPARE(idsOf(list()), span(11, 50));
        // The flag has to survive the failure. If it were cleared, the retry would return without
        // asking the server.
        QVERIFY(e().hasMoreHistory(kControllerSyncConv));
        QCOMPARE(toasts.size(), 0);
        runTask(e().loadOlder(kControllerSyncConv));
        QCOMPARE(idsOf(list()), span(1, 50));
    }

    // A re-sync whose answer differs only in details the screen does not show publishes nothing;
    // a visible change publishes once and reaches the database.
    void resyncPublishesOnlyVisibleChanges_data() {
        // The keys laid over message 4 before the second sync. The other column is the number of
        // change signals that sync may send.
        QTest::addColumn<QJsonObject>("overlay");
        QTest::addColumn<int>("published");
        QTest::newRow("nothing changed") << QJsonObject{} << 0;
        QTest::newRow("sender name") << QJsonObject{{"sender_name", "Ana Maria"}} << 0;
        QTest::newRow("media processing block") << QJsonObject{{"attachment_media", QJsonObject{{"status", "ready"}}}} << 0;
        QTest::newRow("read receipt details") << QJsonObject{{"read_by", QJsonArray{3, 4}}} << 0;
        QTest::newRow("body") << QJsonObject{{"body", "edited"}} << 1;
        QTest::newRow("deleted") << QJsonObject{{"deleted", true}} << 1;
        QTest::newRow("reaction") << QJsonObject{{"reactions", QJsonArray{QJsonObject{{"emoji", "x"}, {"count", 1}}}}} << 1;
    }
    void resyncPublishesOnlyVisibleChanges() {
        QFETCH(QJsonObject, overlay);
        QFETCH(int, published);
        sync_->addMessages(kControllerSyncConv, 1, 10);
        runTask(e().syncConversation(kControllerSyncConv));
        // Clears the write left by the first sync, so that the pending check further down sees
        // only what the second one caused.
        e().flushPendingWrites();
        // Attached after the first sync, whose own publication must not be counted.
        QSignalSpy changed(&e().messagesFor(kControllerSyncConv), &ObservableBase::changed);

        QJsonObject m = sync_->message(kControllerSyncConv, 4);
        // Replaces or adds only the overlay's keys. An empty overlay puts the same message back,
        // which is the unchanged case.
        for (auto it = overlay.begin(); it != overlay.end(); ++it) m.insert(it.key(), it.value());
        sync_->putMessage(kControllerSyncConv, m);
        runTask(e().syncConversation(kControllerSyncConv));
        QCOMPARE(changed.size(), published);
        // Publishing and saving go together: a quiet re-sync leaves no write waiting either.
        QCOMPARE(e().messageStore(kControllerSyncConv).hasPendingWrite(), published > 0);
        if (overlay.contains("body")) {
            e().flushPendingWrites();
            bool stored = false;
            // Decodes the stored rows instead of reading the engine's list, which would show the
            // edit even if it had never been saved.
            for (const MessageRow& row : LocalDb::I().messages(kControllerSyncConv))
                stored = stored || Message::decode(row.json, kControllerSyncConv).body() == QLatin1String("edited");
            QVERIFY(stored);
        }
    }

    // A failure matters to the user only in the open conversation. There it sets the stale mark,
    // and the toast comes on top when no messages are on screen. A 401 gives neither. Status 0
    // stands for a dropped connection.
    void failuresOfAPass_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<bool>("toast");
        QTest::newRow("401 on the open, empty conversation") << 401 << true << false << false << false;
        QTest::newRow("500 on the open, empty conversation") << 500 << true << false << true << true;
        QTest::newRow("500 on the open conversation with messages") << 500 << true << true << true << false;
        QTest::newRow("transport failure on the open, empty conversation") << 0 << true << false << true << true;
        QTest::newRow("500 on another conversation") << 500 << false << false << false << false;
    }
    void failuresOfAPass() {
        QFETCH(int, status);
        QFETCH(bool, open);
        QFETCH(bool, cached);
        QFETCH(bool, stale);
        QFETCH(bool, toast);
        sync_->addMessages(kControllerSyncConv, 1, 3);
        // Has to run before the failure is planned, since this sync would otherwise use it up.
        if (cached) runTask(e().syncConversation(kControllerSyncConv));
        const QList<qint64> before = idsOf(list());
        // Set directly, because openConversation would start a pass of its own and consume the
        // planned failure.
        if (open) e().openConversationId = kControllerSyncConv;
        chat().once(Route::chatAction("open_conversation"), status == 0 ? Reply::drop() : Reply::error(status));
        // With a single drop the second attempt would be answered and the pass would succeed.
        if (status == 0) chat().once(Route::chatAction("open_conversation"), Reply::drop());  // the client's own retry
        QSignalSpy toasts(&e(), &ChatController::toast);
        runTask(e().syncConversation(kControllerSyncConv));  // handled inside: the caller sees no failure
        QCOMPARE(e().syncStale.value().has_value(), stale);
        QCOMPARE(toasts.size(), toast ? 1 : 0);
        if (toast) QCOMPARE(toasts.first().first().toString(), s("toast_history_failed"));
        QCOMPARE(idsOf(e().messagesFor(kControllerSyncConv).value()), before);
        // The syncing flag is cleared on failure as well; left set, it would make later requests
        // look like followers of a running pass.
        QVERIFY(!e().isSyncing(kControllerSyncConv));
    }

    // Malformed answers: nothing crashes, nothing held is lost.
    void malformedAnswers_data() {
        QTest::addColumn<QJsonObject>("reply");
        QTest::newRow("messages not a list") << QJsonObject{{"messages", "x"}, {"has_more_history", "yes"}};
        QTest::newRow("items of wrong types") << QJsonObject{{"messages", QJsonArray{1, "a", QJsonValue(), QJsonArray{}}}};
        QTest::newRow("conversation not an object") << QJsonObject{{"conversation", 3}, {"active_phase", "x"}};
        QTest::newRow("null everything") << QJsonObject{{"conversation", QJsonValue()}, {"messages", QJsonValue()}};
    }
    void malformedAnswers() {
        QFETCH(QJsonObject, reply);
        sync_->addMessages(kControllerSyncConv, 1, 3);
        // Fills the list with three messages first, so an empty list afterwards shows that the
        // malformed reply was applied and not ignored.
        runTask(e().syncConversation(kControllerSyncConv));
        chat().once(Route::chatAction("open_conversation"), Reply::json(reply));
        // The marks of the same pass are malformed too, so both answers are covered in one go.
        chat().once(Route::chatAction("message_marks"), Reply::json(QJsonObject{{"marks", "x"}}));
        runTask(e().syncConversation(kControllerSyncConv));
        // A reply without a usable list counts as an empty window.
        QVERIFY(list().isEmpty());
        // The text "yes" is not taken as true.
        QVERIFY(!e().hasMoreHistory(kControllerSyncConv));
        // The record from the first sync survives a reply whose conversation is a number or null.
        QVERIFY(e().conversation(kControllerSyncConv).has_value());
        QVERIFY(!e().isSyncing(kControllerSyncConv));
    }

    void pinnedMarksFollowTheServer() {
        sync_->addMessages(kControllerSyncConv, 1, 5);
        // Message 6 is deleted but still listed among the server's pins.
        sync_->putMessage(kControllerSyncConv, QJsonObject{{"id", 6}, {"deleted", true}, {"created_at", FakeChatSync::timeText(6)}});
        sync_->setPins(kControllerSyncConv, {2, 6});
        runTask(e().syncConversation(kControllerSyncConv));
        QList<qint64> pinned;
        for (const Message& m : list())
            if (m.isPinned()) pinned << m.id();
        QCOMPARE(pinned, QList<qint64>{2});  // a deleted message is never pinned
        // The store keeps the server's full set, including 6. Leaving out deleted messages happens
        // only when the marks are put on the list.
        QCOMPARE(e().messageStore(kControllerSyncConv).pinnedIds().value_or(QSet<qint64>()), (QSet<qint64>{2, 6}));
        QCOMPARE(sync_->requests("message_marks").first().formValue("conversation_id"), QString::number(kControllerSyncConv));

        sync_->setPins(kControllerSyncConv, {});
        // The messages themselves do not change in the next sync, so the one signal counted below
        // comes from the pin that went away.
        QSignalSpy changed(&e().messagesFor(kControllerSyncConv), &ObservableBase::changed);
        runTask(e().syncConversation(kControllerSyncConv));
        QCOMPARE(changed.size(), 1);
        for (const Message& m : list()) QVERIFY(!m.isPinned());
    }
};
QUILTA_TEST(ControllerSyncTest)

#include "test_controller_sync.moc"
