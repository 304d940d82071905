// The engine's reaction to realtime events, each pushed through the fake WebSocket to a started
// engine: what changes in its state and which requests it makes.
#include "chat/engine/conversation_notifications.h"
#include "chat/engine/engine_test_env.h"
#include "support/fake_chat_sync.h"
#include "support/realtime_parse_hold.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

constexpr qint64 kMe = 7;
constexpr qint64 kConv = 12;
// Where the manual clock stands after init, in milliseconds; in these tests it moves on when
// afterRefreshPause() sets it.
constexpr qint64 kStart = 1'700'000'000'000;

// Without a second argument the event still carries "data", as an empty object.
QJsonObject ev(const QString& type, const QJsonObject& data = {}) {
    return QJsonObject{{"type", type}, {"data", data}};
}

}  // namespace

class RealtimeDispatchTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineTestEnv> env_;
    // Built on the chat server inside env_, so it has to go before env_ does; cleanup() and the
    // member order both keep to that.
    std::unique_ptr<FakeChatSync> sync_;
    // Not owned: it points into env_ and is valid from init() until cleanup() resets env_.
    ManualClock* clock_ = nullptr;
    // Conversation ids handed to the notification canceller since init(), in the order of the
    // calls.
    QList<qint64> cancelled_;
    // Not reset between tests, so a marker text is never used twice and markersSeen_ can keep its
    // old entries without a false match.
    int barrier_ = 0;
    QSet<QString> markersSeen_;

    ChatController& e() { return env_->e(); }
    FakeHttpServer& chat() { return env_->api.servers.chat(); }

    // "open_conversation" requests for one conversation, as "<id>:<mark_read>".
    QStringList opens() {
        // A conversation opened twice appears twice, so comparing the whole list also checks the
        // number of synchronisations: {"12:0"} means exactly one, not marked as read.
        QStringList out;
        for (const RecordedRequest& r : sync_->requests("open_conversation"))
            out << r.formValue("conversation_id") + ":" + r.formValue("mark_read");
        return out;
    }
    // True when a synchronisation of `id` was started since the requests were last cleared.
    bool syncStarted(qint64 id) { return e().isSyncing(id) || opens().join(' ').contains(QString::number(id) + ":"); }
    // True when a workspace refresh was started since the requests were last cleared.
    bool refreshStarted() { return e().syncing.value() || env_->requests("bootstrap") > 0; }
    QList<qint64> conversationIds() { return idsOf(e().conversations.value()); }
    // Gives 0 for a conversation whose messages are not loaded, which differs from the ids the
    // tests add, as these start at 1.
    qint64 lastMessageId(qint64 id) {
        const QList<Message>& list = e().messagesFor(id).value();
        return list.isEmpty() ? 0 : list.last().id();
    }
    // Looks at the user id alone, so an agent stream of that user counts as well as typing.
    bool typingShown(qint64 conversationId, qint64 userId) {
        for (const Activity& a : e().activity.value().value(conversationId))
            if (a.userId == userId) return true;
        return false;
    }

    // Pushes the events over the WebSocket, then a marker event, and waits until the engine has
    // handled the marker: the events before it have been handled too.
    bool push(const QList<QJsonObject>& events) {
        // The fake server must report exactly one client reached. Otherwise the push stops here,
        // before any marker, and the caller's QVERIFY fails at once instead of after the wait.
        for (const QJsonObject& event : events)
            if (env_->api.servers.pushRealtimeEvent(event) != 1) return false;
        return settle();
    }
    bool push(const QJsonObject& event) { return push(QList<QJsonObject>{event}); }
    // The marker: a presence text of contact 42 that no test uses otherwise (seen as it is set: a
    // workspace refresh may replace it soon after).
    bool settle() {
        // Events are handled in the order sent, so one numbered text is enough to mark the end of
        // a batch; the first call uses "marker-1".
        const QString marker = QStringLiteral("marker-%1").arg(++barrier_);
        env_->api.servers.pushRealtimeEvent(ev("presence_updated", QJsonObject{{"user_id", 42}, {"presence", marker}}));
        // Asks the collected set and not the contact itself, whose presence may already have been
        // overwritten when the wait looks at it.
        return waitUntil([this, marker] { return markersSeen_.contains(marker); }, 5000);
    }
    // Must be called for each new engine, since the connection ends with the engine's contacts. It
    // records the presence of contact 42 at every change, which is what settle() waits on.
    void watchMarkers() {
        connect(&e().contacts, &ObservableBase::changed, this, [this] {
            for (const ChatUser& u : e().contacts.value())
                if (u.id() == 42) markersSeen_.insert(u.presence());
        });
    }
    // Lets the 20 s workspace-refresh pause pass without firing any timer.
    void afterRefreshPause() { clock_->setNow(clock_->nowMs() + ChatController::kWorkspaceThrottleMs + 1); }

private slots:
    void init() {
        env_ = std::make_unique<EngineTestEnv>();
        // Installed before the engine starts, so that the first workspace refresh is already timed
        // by this clock and afterRefreshPause() can step over the pause that follows it.
        clock_ = &env_->api.useManualClock(kStart);
        env_->signIn(kMe);
        sync_ = std::make_unique<FakeChatSync>(chat(), kMe);
        QJsonArray list;
        // The time falls as the id grows: conversation 3 gets timeText(97), 12 gets timeText(88)
        // and 20 gets timeText(80). The order by newest activity is therefore 3, 4, 7, 12, 20.
        for (qint64 id : {kConv, qint64(3), qint64(4), qint64(7), qint64(20)}) {
            const QJsonObject c = convJson(id, FakeChatSync::timeText(100 - id), 0, 40 + id);
            sync_->setConversation(c);
            list.append(c);
        }
        // First id and count: messages 1, 2 and 3. In the loaded list message n is at index n - 1,
        // which the tests below rely on.
        sync_->addMessages(kConv, 1, 3);
        env_->backend.setBlock("conversations", list);
        // The order matters: presenceUpdatesReachTheContact reads 40 at index 0 and 41 at index 1.
        // Contact 42 is kept for the markers.
        env_->backend.setBlock("contacts", QJsonArray{userJson(40), userJson(41, "online"), userJson(42)});
        env_->backend.setBlock("realtime", env_->api.servers.realtimeBlock("rt"));
        chat().on(Route::chatAction("translation_prefs"), Reply::json(QJsonObject{{"ok", true}}));
        chat().on(Route::chatAction("reply_mode"), Reply::json(QJsonObject{{"ok", true}}));
        cancelled_.clear();
        // Set through a free function and not on the engine, so it would outlive this test with
        // its captured pointer if cleanup() did not replace it.
        setConversationNotificationCanceller([this](qint64 id) { cancelled_ << id; });
        QVERIFY(env_->startAndSync());
        QVERIFY(waitUntil([this] { return e().realtime().state().value() == Realtime::kConnected; }, 5000));
        // The engine's state alone is not enough: push() counts the clients on the server's side,
        // so the server must have the connection open as well.
        QVERIFY(env_->api.servers.realtime().waitForOpenCount(1));
        QCOMPARE(conversationIds().size(), 5);
        watchMarkers();
        // The warm-up after the bootstrap opens the three newest conversations.
        QVERIFY(waitUntil([this] { return sync_->count("open_conversation") == 3; }, 5000));
        // ... and applies their replies; the tests' own events come after it.
        QVERIFY(waitUntil([this] { return !e().warmup().running(); }, 5000));
        // The requests of the start-up and the warm-up are forgotten here, so opens(), count() and
        // refreshStarted() see just what the test causes. The warm-up took 3, 4 and 7, so the
        // messages of kConv are still not loaded at this point.
        chat().clearRequests();
    }
    // Goes from the outside in: first the callback that captures this object, then the fake that
    // uses the chat server, then the environment with that server, and last the pointer into it.
    void cleanup() {
        setConversationNotificationCanceller({});
        sync_.reset();
        env_.reset();
        clock_ = nullptr;
    }

    // ---- a new message ----

    void aNewMessageEndsTheSendersTypingResyncsThenCallsTheHook() {
        QStringList calls;
        // Records what the engine's state looks like at the moment of the call, so one string
        // shows both that the hook ran and that it ran after the other two steps.
        e().onMessageCreated = [this, &calls](qint64 id) {
            calls << QStringLiteral("%1 last %2 typing %3").arg(id).arg(lastMessageId(id)).arg(typingShown(kConv, 5));
        };
        QVERIFY(push(ev("typing", QJsonObject{{"conversation_id", kConv}, {"user_id", 5}, {"user_name", "Ana"}})));
        QVERIFY(typingShown(kConv, 5));
        // The server has message 4 before the event is sent, so the synchronisation that the event
        // starts can bring it.
        sync_->addMessages(kConv, 4, 1);
        QVERIFY(push(ev("message_created", QJsonObject{{"conversation_id", kConv}, {"sender_id", 5}})));
        QVERIFY(!typingShown(kConv, 5));  // ended before the synchronisation answers
        QVERIFY(waitUntil([&] { return !calls.isEmpty(); }, 5000));
        // "last 4" proves that the reply was applied before the hook ran, and "typing 0" that the
        // sender's typing was over by then.
        QCOMPARE(calls, QStringList{"12 last 4 typing 0"});
        QCOMPARE(opens(), QStringList{"12:0"});
    }

    // The second part of the expected text is mark_read: 1 needs both conditions, and each of the
    // other rows takes one of them away.
    void theResyncMarksReadOnlyTheOpenConversationInTheForeground_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("foreground");
        QTest::addColumn<QString>("sent");
        QTest::newRow("open, in the foreground") << true << true << "12:1";
        QTest::newRow("open, window hidden") << true << false << "12:0";
        QTest::newRow("another one open") << false << true << "12:0";
    }
    void theResyncMarksReadOnlyTheOpenConversationInTheForeground() {
        QFETCH(bool, open);
        QFETCH(bool, foreground);
        QFETCH(QString, sent);
        // Conversation 3 stands for another open one, so the third row differs from the first in
        // this value alone.
        e().openConversationId = open ? kConv : 3;
        if (!foreground) e().onBackground();
        QVERIFY(push(ev("message_updated", QJsonObject{{"conversation_id", kConv}})));
        // push() returns once the event is handled, so the synchronisation has started by now and
        // the wait is for its end.
        QVERIFY(waitUntil([this] { return !e().isSyncing(kConv); }, 5000));
        QCOMPARE(opens(), QStringList{sent});
    }

    // Any other event that names a conversation costs one synchronisation of it; the id may come
    // under any of its names, at the top level or in "data", as a number or a text.
    void otherEventsNamingAConversationResyncIt_data() {
        QTest::addColumn<QJsonObject>("event");
        QTest::newRow("edited, id in data") << ev("message_edited", QJsonObject{{"conversation_id", kConv}});
        QTest::newRow("reaction, top-level chat_id text")
            << QJsonObject{{"type", "reaction_added"}, {"chat_id", "12"}};
        QTest::newRow("unknown type, room_id") << QJsonObject{{"type", "zzz"}, {"room_id", kConv}};
        // Here the type comes from "event", as "type" is null. The text "null" and the empty text
        // do not count as ids, so the search goes on to chat_id in "data" and finds 12.
        QTest::newRow("type under event, null aliases skipped")
            << QJsonObject{{"type", QJsonValue::Null}, {"event", "message_pinned"}, {"conversation_id", "null"},
                           {"data", QJsonObject{{"conversation_id", ""}, {"chat_id", kConv}}}};
        // The type may also be given as "action" inside "data", here together with an id as text.
        QTest::newRow("type in data") << QJsonObject{{"data", QJsonObject{{"action", "read"}, {"room_id", "12"}}}};
        QTest::newRow("conversation word: still only the resync")
            << QJsonObject{{"type", "conversation_updated"}, {"conversation_id", kConv}};
    }
    void otherEventsNamingAConversationResyncIt() {
        QFETCH(QJsonObject, event);
        // The refresh at start-up has just begun the pause. Without this step a wrongly asked
        // refresh would be held back by it, and the check at the end would pass for the wrong
        // reason.
        afterRefreshPause();
        QVERIFY(push(event));
        QVERIFY(waitUntil([this] { return !e().isSyncing(kConv); }, 5000));
        QCOMPARE(opens(), QStringList{"12:0"});
        QVERIFY(!refreshStarted());
    }

    // A second new message while the first one's synchronisation runs joins it; the hook runs only
    // when the joined pass has brought the message, not at once.
    void theHookWaitsForAJoinedResync() {
        QList<qint64> lastAtHook;
        e().onMessageCreated = [this, &lastAtHook](qint64 id) { lastAtHook << lastMessageId(id); };
        // With the gate set, the fake server holds back its replies to "open_conversation" until
        // releaseOpen(), which keeps the first synchronisation running for as long as the test
        // needs.
        sync_->setOpenGate(true);
        sync_->addMessages(kConv, 4, 1);
        QVERIFY(push(ev("message_created", QJsonObject{{"conversation_id", kConv}, {"sender_id", 40}})));
        QVERIFY(waitUntil([this] { return sync_->heldOpenCount() == 1; }, 5000));
        QVERIFY(push(ev("message_created", QJsonObject{{"conversation_id", kConv}, {"sender_id", 40}})));
        // Both events are handled by now, but no reply has arrived, so a call at this point would
        // have come too early.
        QVERIFY(lastAtHook.isEmpty());
        sync_->addMessages(kConv, 5, 1);
        // Opened before the release, so that the reply to the second pass is not held as well.
        sync_->setOpenGate(false);
        QCOMPARE(sync_->releaseOpen(), 1);  // the first pass sees message 5 too; one more pass follows
        // Waiting for the end of the synchronisation too makes sure both passes are over before
        // the calls and the requests are counted.
        QVERIFY(waitUntil([&] { return !lastAtHook.isEmpty() && !e().isSyncing(kConv); }, 5000));
        // One call for the two events, and it already sees message 5.
        QCOMPARE(lastAtHook, QList<qint64>{5});
        QCOMPARE(sync_->count("open_conversation"), 2);
    }

    // Whether the hook is called depends on both moments: one must be set when the event arrives
    // and one when the synchronisation ends, and the latter is the one that runs.
    void theHookAsSetWhenTheResyncEnds() {
        QStringList calls;
        // The gate stays set through all three rounds; releaseOpen() lets go just the reply held
        // at that time, so each round waits for its own.
        sync_->setOpenGate(true);
        // Unset when the event arrives: not called, even when set by the time the sync ends.
        QVERIFY(push(ev("message_created", QJsonObject{{"conversation_id", kConv}})));
        QVERIFY(waitUntil([this] { return sync_->heldOpenCount() == 1; }, 5000));
        e().onMessageCreated = [&calls](qint64 id) { calls << QStringLiteral("late %1").arg(id); };
        sync_->releaseOpen();
        // A call that must not come cannot be waited for, so the end of the synchronisation is the
        // point at which its absence is checked.
        QVERIFY(waitUntil([this] { return !e().isSyncing(kConv); }, 5000));
        QVERIFY(calls.isEmpty());
        // Set at the event, replaced meanwhile: the replacement is called.
        e().onMessageCreated = [&calls](qint64 id) { calls << QStringLiteral("first %1").arg(id); };
        QVERIFY(push(ev("message_created", QJsonObject{{"conversation_id", kConv}})));
        QVERIFY(waitUntil([this] { return sync_->heldOpenCount() == 1; }, 5000));
        e().onMessageCreated = [&calls](qint64 id) { calls << QStringLiteral("second %1").arg(id); };
        sync_->releaseOpen();
        QVERIFY(waitUntil([&] { return !calls.isEmpty(); }, 5000));
        QCOMPARE(calls, QStringList{"second 12"});
        // Set at the event, removed meanwhile: nothing.
        calls.clear();
        // The list was emptied just before, so an entry found below could come from this round
        // alone.
        QVERIFY(push(ev("message_created", QJsonObject{{"conversation_id", kConv}})));
        QVERIFY(waitUntil([this] { return sync_->heldOpenCount() == 1; }, 5000));
        e().onMessageCreated = nullptr;
        sync_->releaseOpen();
        QVERIFY(waitUntil([this] { return !e().isSyncing(kConv); }, 5000));
        QVERIFY(calls.isEmpty());
    }

    void noHookForASessionThatEnded() {
        int calls = 0;
        e().onMessageCreated = [&calls](qint64) { ++calls; };
        sync_->setOpenGate(true);
        QVERIFY(push(ev("message_created", QJsonObject{{"conversation_id", kConv}})));
        QVERIFY(waitUntil([this] { return sync_->heldOpenCount() == 1; }, 5000));
        // The hook is still set and the reply still held, so the end of the session is the one
        // thing that can stop the call. runTask() returns after stop() has finished, and the reply
        // is let go after that.
        runTask(e().stop());
        sync_->releaseOpen();
        QVERIFY(waitUntil([this] { return !e().isSyncing(kConv); }, 5000));
        QCOMPARE(calls, 0);
    }

    // An event still being parsed when the session ends (signing out) is never handled.
    void anEventParsedAfterTheSessionEndedIsDropped() {
        {
            // Keeps the parse from finishing for as long as this block lasts; stop() runs inside
            // the block, so the parse ends after the session has.
            ParseHold hold;
            // Sent directly and not with push(), whose marker would have to be parsed as well and
            // could not arrive while the hold lasts.
            QCOMPARE(env_->api.servers.pushRealtimeEvent(ev("message_created", QJsonObject{{"conversation_id", kConv}})), 1);
            QVERIFY(waitUntil([this] { return e().realtime().eventsParsing() == 1; }, 5000));
            runTask(e().stop());
        }
        // First the worker threads must be done, then their posted results delivered to this
        // thread. Without both steps the checks below could run before the event had any chance to
        // be handled.
        Realtime::parsePool().waitForDone();
        QCoreApplication::sendPostedEvents();  // the parse's end, on its way back
        // A dropped event is still counted as finished, so the number goes back to 0.
        QCOMPARE(e().realtime().eventsParsing(), 0);
        // syncStarted() looks at a running synchronisation as well as at the recorded requests, so
        // a quick one that is already over is not overlooked.
        QVERIFY(!syncStarted(kConv));
        QCOMPARE(sync_->count("open_conversation"), 0);
    }

    // ---- conversations deleted ----

    void deletedConversationsAreRemovedWithTheirNotifications_data() {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<QList<qint64>>("gone");
        // The event's own conversation 7 joins the listed ones. The text "4" counts as an id; 0,
        // "x" and -2 are passed over, which leaves 3, 4 and 7. The type plays no part, as
        // "deleted" decides.
        QTest::newRow("with listed ids, any type")
            << QJsonObject{{"type", "message_created"}, {"conversation_id", 7}, {"deleted", true},
                           {"deleted_ids", QJsonArray{3, "4", 0, "x", -2}}}
            << QList<qint64>{3, 4, 7};
        QTest::newRow("fields in data, lenient true")
            << ev("conversation_deleted", QJsonObject{{"conversation_id", "20"}, {"deleted", "1"}})
            << QList<qint64>{20};
        // A text in place of the list is ignored as a whole, so conversation 4 stays and just the
        // event's own conversation 3 goes.
        QTest::newRow("deleted_ids not a list") << QJsonObject{{"conversation_id", 3}, {"deleted", 1}, {"deleted_ids", "4"}}
                                                << QList<qint64>{3};
    }
    void deletedConversationsAreRemovedWithTheirNotifications() {
        QFETCH(QJsonObject, event);
        QFETCH(QList<qint64>, gone);
        afterRefreshPause();
        QVERIFY(push(event));
        // For the row with 3, 4 and 7 this leaves 12 and 20. The comparison covers the order too,
        // so a removal must not reshuffle the rest.
        QList<qint64> left{3, 4, 7, kConv, 20};  // newest activity first
        for (qint64 id : gone) left.removeAll(id);
        QCOMPARE(conversationIds(), left);
        QList<qint64> cancelled = cancelled_;
        // The order of the cancellations is left open, so they are sorted to match the ascending
        // lists of the rows; a conversation cancelled twice would still fail.
        std::sort(cancelled.begin(), cancelled.end());
        QCOMPARE(cancelled, gone);
        for (qint64 id : gone) QVERIFY(!syncStarted(id));
        QVERIFY(!refreshStarted());
    }

    // With "deleted" false the list in deleted_ids has no effect: conversation 3 stays, and the
    // event synchronises 7 like any other that names it.
    void notDeletedIsAnOrdinaryEvent() {
        QVERIFY(push(QJsonObject{{"type", "message_created"}, {"conversation_id", 7}, {"deleted", false},
                                 {"deleted_ids", QJsonArray{3}}}));
        QCOMPARE(conversationIds().size(), 5);
        QVERIFY(cancelled_.isEmpty());
        QVERIFY(syncStarted(7));
    }

    // ---- single messages ----

    void messageDeletionsAreApplied() {
        // The warm-up does not load kConv, so its messages are fetched first; otherwise there
        // would be no message 2 to mark.
        runTask(e().syncConversation(kConv));
        chat().clearRequests();
        // Holding the reply shows that the deletion comes from the event itself and not from the
        // list the server sends afterwards.
        sync_->setOpenGate(true);
        QVERIFY(push(ev("message_deleted", QJsonObject{{"conversation_id", kConv}, {"message_ids", QJsonArray{2}},
                                                      {"scope", "everyone"}})));
        // Index 1 is message 2, the one named in message_ids; index 0 is message 1, which must
        // stay as it was.
        QVERIFY(e().messagesFor(kConv).value().at(1).isDeleted());
        QVERIFY(!e().messagesFor(kConv).value().at(0).isDeleted());
        QVERIFY(waitUntil([this] { return sync_->heldOpenCount() == 1; }, 5000));  // the loaded list is brought up to date
        sync_->setOpenGate(false);
        sync_->releaseOpen();
        QVERIFY(waitUntil([this] { return !e().isSyncing(kConv); }, 5000));
        QCOMPARE(opens(), QStringList{"12:0"});
        // Without a conversation: nothing.
        chat().clearRequests();
        afterRefreshPause();
        // The id alone does not say which conversation is meant, so message 1 keeps its state
        // although kConv has a message with that id.
        QVERIFY(push(ev("message_deleted", QJsonObject{{"message_ids", QJsonArray{1}}})));
        QVERIFY(!e().messagesFor(kConv).value().at(0).isDeleted());
        QVERIFY(!syncStarted(kConv));
        QVERIFY(!refreshStarted());
    }

    // Unlike a deletion, this event brings the new content with it, so the message is changed in
    // place and no request follows.
    void processedMediaReplacesTheMessagesMedia() {
        runTask(e().syncConversation(kConv));
        chat().clearRequests();
        const QJsonObject media{{"status", "ready"}, {"poster_url", "files/p.jpg"}};
        // The fields are spread over both levels, the conversation at the top and the rest in
        // "data". The message id is the text "3", which is index 2 in the list.
        QVERIFY(push(QJsonObject{{"type", "message_media_updated"}, {"conversation_id", kConv},
                                 {"data", QJsonObject{{"message_id", "3"}, {"attachment_media", media}}}}));
        QCOMPARE(e().messagesFor(kConv).value().at(2).attachmentMedia(), media);
        QVERIFY(!syncStarted(kConv));
    }

    // ---- payloads handed on ----

    void livePositionsGoToTheLocationStore_data() {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<int>("applied");
        QTest::newRow("share in data") << ev("location_update", QJsonObject{{"share_id", 5}}) << 1;
        QTest::newRow("share at the top level") << QJsonObject{{"type", "location_update"}, {"share_id", "6"}} << 1;
        // The top level wins even with a value that is no valid share: 0 hides the 5 in "data", so
        // nothing is stored.
        QTest::newRow("top level overrides data")
            << QJsonObject{{"type", "location_update"}, {"share_id", 0}, {"data", QJsonObject{{"share_id", 5}}}} << 0;
        QTest::newRow("no share") << QJsonObject{{"type", "location_update"}, {"conversation_id", kConv}} << 0;
    }
    void livePositionsGoToTheLocationStore() {
        QFETCH(QJsonObject, event);
        QFETCH(int, applied);
        // The store is one instance shared by the whole process, so the spy is made anew for each
        // row and counts just the changes from its push.
        QSignalSpy stored(&LocationStore::I(), &LocationStore::changed);
        QVERIFY(push(event));
        QCOMPARE(int(stored.count()), applied);
        // The last row names kConv and would start a synchronisation if the event were treated as
        // an ordinary one.
        QVERIFY(!syncStarted(kConv));
    }

    void settingsChangesReloadTheirStore_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("action");
        QTest::newRow("translation") << "translation_prefs_updated" << "translation_prefs";
        QTest::newRow("media auto-download") << "media_autodl_prefs_updated" << "media_autodl_prefs";
        QTest::newRow("reply mode") << "reply_mode_updated" << "reply_mode";
    }
    void settingsChangesReloadTheirStore() {
        QFETCH(QString, type);
        QFETCH(QString, action);
        afterRefreshPause();
        // The conversation is named on purpose: the settings types are handled before the general
        // rule that synchronises it.
        QVERIFY(push(QJsonObject{{"type", type}, {"conversation_id", kConv}}));
        QVERIFY(chat().waitForRequests(Route::chatAction(action), 1));
        QVERIFY(!syncStarted(kConv));
        QVERIFY(!refreshStarted());
    }

    void presenceUpdatesReachTheContact() {
        afterRefreshPause();
        // The reader must take the nested user object here. "manual_status" is sent along to show
        // that it does not take the place of "presence": the contact becomes "online", not "busy".
        QVERIFY(push(QJsonObject{{"type", "presence_updated"}, {"conversation_id", kConv},
                                 {"user", QJsonObject{{"id", 40}, {"presence", "online"}, {"manual_status", "busy"}}}}));
        QCOMPARE(e().contacts.value().at(0).presence(), QString("online"));
        // The other form, with the fields directly in "data" and the user id as text.
        QVERIFY(push(ev("presence_updated", QJsonObject{{"user_id", "41"}, {"presence", "away"}})));
        QCOMPARE(e().contacts.value().at(1).presence(), QString("away"));
        QVERIFY(push(QJsonObject{{"type", "presence_updated"}, {"user", "junk"}, {"user_id", 0}}));  // no user: nothing
        QVERIFY(!syncStarted(kConv));
        QVERIFY(!refreshStarted());  // "presence" is a workspace word, but this event is handled before
    }

    void agentStreamsShowTheirText() {
        // Two different conversations are named, and stream_conversation_id decides: the text
        // belongs to kConv, and conversation 3 shows nothing.
        QVERIFY(push(QJsonObject{{"type", "agent_stream"}, {"conversation_id", 3},
                                 {"data", QJsonObject{{"stream_conversation_id", kConv}, {"user_id", 90}, {"text", "Hel"}}}}));
        QCOMPARE(e().activity.value().value(kConv).size(), 1);
        QCOMPARE(e().activity.value().value(kConv).first().text, QString("Hel"));
        QVERIFY(!e().activity.value().contains(3));
        // "x" is not an id and no other conversation is given, so the stream is dropped and kConv
        // remains the one conversation with activity.
        QVERIFY(push(ev("agent_stream", QJsonObject{{"stream_conversation_id", "x"}, {"user_id", 91}, {"text", "a"}})));
        QCOMPARE(e().activity.value().size(), 1);
        QVERIFY(!syncStarted(kConv));
        QVERIFY(!syncStarted(3));
    }

    void greetingsAndPongsDoNothing_data() {
        QTest::addColumn<QJsonObject>("event");
        QTest::newRow("hello") << QJsonObject{{"type", "hello"}, {"conversation_id", kConv}};
        QTest::newRow("pong") << QJsonObject{{"type", "pong"}};
        // The word need not be the whole type: "pong" inside a longer one is enough for the event
        // to be ignored, even when it names a conversation.
        QTest::newRow("word containing pong") << QJsonObject{{"type", "server_pong_state"}, {"conversation_id", kConv}};
    }
    void greetingsAndPongsDoNothing() {
        QFETCH(QJsonObject, event);
        afterRefreshPause();
        QVERIFY(push(event));
        QVERIFY(!syncStarted(kConv));
        QVERIFY(!refreshStarted());
    }

    void readByTheUserCancelsTheNotification_data() {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<QList<qint64>>("cancelled");
        QTest::newRow("by me") << ev("conversation_read", QJsonObject{{"conversation_id", kConv}, {"user_id", kMe}})
                               << QList<qint64>{kConv};
        // The reader is found at the top level too, and the text "7" equals the signed-in user's
        // id kMe.
        QTest::newRow("by me, id as text at the top")
            << QJsonObject{{"type", "conversation_read"}, {"conversation_id", kConv}, {"user_id", "7"}}
            << QList<qint64>{kConv};
        QTest::newRow("by someone else") << ev("conversation_read", QJsonObject{{"conversation_id", kConv}, {"user_id", 40}})
                                         << QList<qint64>{};
        QTest::newRow("no reader") << ev("conversation_read", QJsonObject{{"conversation_id", kConv}}) << QList<qint64>{};
    }
    void readByTheUserCancelsTheNotification() {
        QFETCH(QJsonObject, event);
        QFETCH(QList<qint64>, cancelled);
        afterRefreshPause();
        QVERIFY(push(event));
        // Checked before the synchronisation is waited for: the cancellation belongs to the
        // handling of the event and does not depend on the server's reply.
        QCOMPARE(cancelled_, cancelled);
        QVERIFY(waitUntil([this] { return !e().isSyncing(kConv); }, 5000));
        QCOMPARE(opens(), QStringList{"12:0"});  // re-synchronised in every case
        QVERIFY(!refreshStarted());
    }

    void typingNeedsAConversation() {
        afterRefreshPause();
        // There is no conversation to show the typing in, so the activity stays empty rather than
        // getting an entry under 0.
        QVERIFY(push(ev("typing", QJsonObject{{"user_id", 40}, {"user_name", "B"}})));
        QVERIFY(e().activity.value().isEmpty());
        QVERIFY(push(ev("user_typing", QJsonObject{{"conversation_id", "3"}, {"user_id", 40}, {"user_name", "B"}})));
        QVERIFY(typingShown(3, 40));
        QVERIFY(!syncStarted(3));
        QVERIFY(!refreshStarted());
    }

    // The server echoes the user's own typing and agent streams back; the engine never shows them.
    void ownActivityIsNotShown() {
        afterRefreshPause();
        QVERIFY(push(ev("typing", QJsonObject{{"conversation_id", kConv}, {"user_id", kMe}, {"user_name", "Me"}})));
        QVERIFY(push(ev("agent_stream", QJsonObject{{"conversation_id", kConv}, {"user_id", kMe}, {"text", "Hello"}})));
        // Someone else typing in the same conversation is the counter-check: it does show, so the
        // user's own absence is due to the id and not to typing being ignored here.
        QVERIFY(push(ev("typing", QJsonObject{{"conversation_id", kConv}, {"user_id", 40}, {"user_name", "B"}})));
        QVERIFY(typingShown(kConv, 40));
        QVERIFY(!typingShown(kConv, kMe));
    }

    void callSignalsOnlyReachTheCallsHook_data() {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<int>("calls");
        QTest::newRow("call: with a conversation") << QJsonObject{{"type", "call:offer"}, {"conversation_id", kConv}} << 1;
        QTest::newRow("call_ in data") << ev("call_ended", QJsonObject{{"conversation_id", kConv}}) << 1;
        // The type has to begin with the call prefix. "recall:x" merely contains it, so it is an
        // ordinary event and synchronises the conversation.
        QTest::newRow("a word with call inside") << QJsonObject{{"type", "recall:x"}, {"conversation_id", kConv}} << 0;
    }
    void callSignalsOnlyReachTheCallsHook() {
        QFETCH(QJsonObject, event);
        QFETCH(int, calls);
        int drained = 0;
        e().onCallSignal = [&drained] { ++drained; };
        QVERIFY(push(event));
        QCOMPARE(drained, calls);
        // The two outcomes exclude each other: a signal that reaches the hook starts no
        // synchronisation, and an event that does not reach it starts one.
        QCOMPARE(syncStarted(kConv), calls == 0);
        e().onCallSignal = nullptr;
        QVERIFY(push(event));  // no hook: nothing, no crash
        // The second push ran without a hook, so the count must be the same as before it.
        QCOMPARE(drained, calls);
    }

    // ---- the workspace as a whole ----

    void workspaceEventsRefreshTheWorkspace_data() {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<bool>("refresh");
        QTest::newRow("group") << QJsonObject{{"type", "group_created"}} << true;
        QTest::newRow("workspace, in data") << ev("workspace_changed") << true;
        QTest::newRow("assign") << QJsonObject{{"type", "site_assigned"}} << true;
        // An event without any type refreshes the workspace, while the last row shows that a type
        // with an unknown word does not.
        QTest::newRow("no type at all") << QJsonObject{{"foo", 1}} << true;
        QTest::newRow("conversation 0") << QJsonObject{{"type", "message_created"}, {"conversation_id", "0"}} << false;
        // "12a" must not be read as 12: the id is invalid as a whole, and "message_created" is no
        // word that asks for a refresh, so nothing happens.
        QTest::newRow("conversation not a number")
            << QJsonObject{{"type", "message_created"}, {"conversation_id", "12a"}} << false;
        QTest::newRow("unknown word") << QJsonObject{{"type", "zzz"}} << false;
    }
    void workspaceEventsRefreshTheWorkspace() {
        QFETCH(QJsonObject, event);
        QFETCH(bool, refresh);
        afterRefreshPause();
        QVERIFY(push(event));
        QCOMPARE(refreshStarted(), refresh);
        QVERIFY(!syncStarted(kConv));
        if (!refresh) return;
        // The first refresh has to be over before the event is repeated. Otherwise the single
        // request could be due to a refresh still running and not to the pause.
        QVERIFY(waitUntil([this] { return !e().syncing.value(); }, 5000));
        QVERIFY(push(event));  // within 20 s of the last refresh: nothing more
        // The clock is not moved between the two pushes, so the second falls within the pause
        // however long the test really takes.
        QCOMPARE(env_->requests("bootstrap"), 1);
    }

    // ---- bad input ----

    void badEventsChangeNothing_data() {
        // Raw bytes and not objects, since some of these frames are no valid JSON object and could
        // not be passed to pushRealtimeEvent().
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("not JSON") << QByteArray("{\"type\": \"message_cre");
        QTest::newRow("a list") << QByteArray("[1, 2]");
        // The id has 21 digits, more than a qint64 can hold.
        QTest::newRow("type a number") << QByteArray("{\"type\": 5, \"conversation_id\": 999999999999999999999}");
        QTest::newRow("data not an object") << QByteArray("{\"type\": \"message_deleted\", \"data\": [1]}");
        QTest::newRow("ids of every wrong type")
            << QByteArray("{\"type\": \"message_deleted\", \"conversation_id\": 99, \"message_ids\": \"x\", \"scope\": []}");
        // The message and its conversation exist, so the media value of the wrong type is the one
        // reason to leave message 2 alone.
        QTest::newRow("media not an object")
            << QByteArray("{\"type\": \"message_media_updated\", \"conversation_id\": 12, \"message_id\": 2, \"attachment_media\": 3}");
        // The numbers 1e300 and -1e300 are far outside the range of qint64, and 99 is not in the
        // list, so all five conversations must remain.
        QTest::newRow("huge deleted ids")
            << QByteArray("{\"type\": \"x\", \"conversation_id\": 99, \"deleted\": true, \"deleted_ids\": [1e300, -1e300, null]}");
        QTest::newRow("presence user a list") << QByteArray("{\"type\": \"presence_updated\", \"user\": [40]}");
        QTest::newRow("stream id an object")
            << QByteArray("{\"type\": \"agent_stream\", \"stream_conversation_id\": {\"a\": 1}}");
        QTest::newRow("nulls everywhere")
            << QByteArray("{\"type\": null, \"event\": null, \"conversation_id\": null, \"data\": null}");
    }
    void badEventsChangeNothing() {
        QFETCH(QByteArray, frame);
        // Loads messages 1 to 3, so that the comparison of before and after is not one between two
        // empty lists.
        runTask(e().syncConversation(kConv));
        chat().clearRequests();
        const QList<Message> before = e().messagesFor(kConv).value();
        QCOMPARE(env_->api.servers.realtime().broadcast(QString::fromUtf8(frame)), 1);
        // The marker also shows that a bad frame does not block the channel: the next event is
        // still parsed and handled.
        QVERIFY(settle());
        QCOMPARE(e().messagesFor(kConv).value(), before);
        QCOMPARE(conversationIds().size(), 5);
        QVERIFY(e().activity.value().isEmpty());
        QVERIFY(!syncStarted(kConv));
        // Bad input must not cost the connection either; the engine stays on the WebSocket and
        // does not go over to the fallback.
        QCOMPARE(e().realtime().state().value(), Realtime::kConnected);
    }
};

QUILTA_TEST(RealtimeDispatchTest)
#include "test_realtime_dispatch.moc"
