// The engine's lifecycle and its cached workspace: what start shows at once, the cache owner,
// what stop empties, the look-ups, and the delayed message-list writes.
#include "engine_test_env.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

const QString kBootstrap = QStringLiteral("bootstrap");

void storeKv(const QString& key, const QJsonValue& value) {
    LocalDb::I().putKv(key, value);
}

// An id of zero or below makes an unsent message of the user's own: it is marked as mine and
// pending, and its key then comes from the client id. So id 0 with "flt-a" gives the key
// "c:flt-a", while id 1 gives "m:1". Pass a client id whenever the id is not positive.
Message textMessage(qint64 conversationId, qint64 id, const QString& createdAt, const QString& clientId = {}) {
    MessageFields f;
    f.id = id;
    f.conversationId = conversationId;
    f.body = QStringLiteral("hello %1").arg(id);
    f.createdAt = createdAt;
    f.clientMsgId = clientId;
    if (id <= 0) {
        f.isMine = true;
        f.sendState = QStringLiteral("pending");
    }
    return Message(f);
}

// Reads the rows back from LocalDb instead of asking the engine, so a test can tell what has
// reached storage from what is still in memory. The keys keep the order in which LocalDb returns
// the rows.
QStringList storedKeys(qint64 conversationId) {
    QStringList keys;
    for (const MessageRow& r : LocalDb::I().messages(conversationId)) keys << r.mkey;
    return keys;
}

}  // namespace

// Each test runs against its own EngineTestEnv, made in init() and destroyed in cleanup(). Tests
// usually fill the cache or the fake backend first and start the engine last, because start reads
// both.
class ChatControllerStartTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineTestEnv> env_;
    ChatController& e() { return env_->e(); }

private slots:
    void init() { env_ = std::make_unique<EngineTestEnv>(); }
    void cleanup() { env_.reset(); }

    // Covers the two stages of a start: the stored lists are published by the time the start task
    // ends, and the server's answer replaces them later while syncing is still true.
    void cachedWorkspaceShowsBeforeTheBootstrapAnswers() {
        env_->signIn();
        storeKv("conversations", QJsonArray{convJson(1, "2024-05-01 10:00:00", 2), convJson(2, "2024-05-02 10:00:00", 1)});
        // The text between the two users must be dropped without losing the user after it, so ids
        // 20 and 21 are both expected.
        storeKv("contacts", QJsonArray{userJson(20), "not a user", userJson(21)});
        storeKv("workspace_payload", QJsonObject{{"assistant_agent", QJsonObject{{"user_id", 99}, {"name", "OVIK"}}}});
        env_->backend.setBlock("conversations", QJsonArray{convJson(3, "2024-06-01 10:00:00")});
        // The delay keeps the bootstrap answer away long enough for the cached state to be
        // checked. Without it the server's list could already have replaced the stored one.
        env_->backend.setBootstrapDelayMs(50);

        runTask(e().start());
        // Nothing has come from the server yet: the stored lists are on screen, in stored order.
        QCOMPARE(idsOf(e().conversations.value()), (QList<qint64>{1, 2}));
        QCOMPARE(idsOf(e().contacts.value()), (QList<qint64>{20, 21}));
        // The total is worked out from the cached records as well: 2 unread in the first
        // conversation and 1 in the second make 3.
        QCOMPARE(e().unreadTotal.value(), 3);
        QVERIFY(e().assistantAgent.value().has_value());
        QCOMPARE(e().assistantAgent.value()->userId(), 99);
        QVERIFY(e().syncing.value());

        QVERIFY(waitUntil([this] { return !e().syncing.value(); }, 5000));
        QCOMPARE(idsOf(e().conversations.value()), (QList<qint64>{3}));
        // The server's list replaces the cached one and is not merged with it. Conversation 3 has
        // nothing unread, so the 3 counted from the cache must fall to 0.
        QCOMPARE(e().unreadTotal.value(), 0);
    }

    void cacheOwner_data() {
        QTest::addColumn<qint64>("owner");  // 0: no owner recorded
        QTest::addColumn<bool>("cleared");
        QTest::newRow("another user") << qint64(8) << true;
        QTest::newRow("same user") << qint64(7) << false;
        QTest::newRow("no owner yet") << qint64(0) << false;
    }
    // The signed-in user is 7. A cache recorded for user 8 has to go before anything of it is
    // shown, while a cache of user 7, or one with no recorded owner, is kept. In every row the
    // recorded owner is 7 afterwards.
    void cacheOwner() {
        QFETCH(qint64, owner);
        QFETCH(bool, cleared);
        env_->signIn(7);
        // For the row with 0 the preference is left unwritten, which tests a missing owner and not
        // a stored zero.
        if (owner != 0) Prefs::I().setInt("cache_owner_uid", owner);
        storeKv("conversations", QJsonArray{convJson(1, "2024-05-01 10:00:00")});
        env_->backend.setBootstrapDelayMs(50);

        runTask(e().start());
        // Memory and storage are both checked, since clearing just one would leave the old list on
        // screen or bring it back at the next load. This has to happen before the delayed
        // bootstrap answers and changes the list.
        QCOMPARE(e().conversations.value().isEmpty(), cleared);
        QCOMPARE(LocalDb::I().getKv("conversations").has_value(), !cleared);
        QCOMPARE(Prefs::I().getInt("cache_owner_uid"), 7);
        QVERIFY(waitUntil([this] { return !e().syncing.value(); }, 5000));
    }

    // A start during a running session must leave the generation, the single bootstrap request and
    // the single live-share resume as they were. After a stop, the next start has to go through
    // the whole sequence again, hence the second bootstrap request.
    void secondStartDoesNothingAndStopStartsAFreshSession() {
        env_->signIn();
        QVERIFY(env_->startAndSync());
        const qint64 gen = e().sessionGeneration();
        RepliesTaken replies(env_->api.servers.chat());
        runTask(e().start());
        QCOMPARE(e().sessionGeneration(), gen);
        // The request count is read after this wait, so that a second bootstrap sent by mistake is
        // not missed because it was still under way.
        QVERIFY(replies.waitAll());
        QCOMPARE(env_->requests(kBootstrap), 1);
        QVERIFY(ConnectionLocation::I().isRunning());
        QCOMPARE(LiveShareService::I().resumeCount(), 1);

        int ended = 0;
        e().onSessionEnded = [&ended] { ++ended; };
        runTask(e().stop());
        QCOMPARE(ended, 1);
        QVERIFY(!e().started());
        QVERIFY(!e().presenceStore().timerRunning());
        QVERIFY(!ConnectionLocation::I().isRunning());
        QCOMPARE(LiveShareService::I().stopAllCount(), 1);
        // The generation has to move on at stop, not at the next start, so work begun in the old
        // session can already be told apart. The test asks for a larger number, not for a
        // particular step.
        QVERIFY(e().sessionGeneration() > gen);

        QVERIFY(env_->startAndSync());
        QCOMPARE(env_->requests(kBootstrap), 2);
        QVERIFY(e().presenceStore().timerRunning());
    }

    void unsetHooksAreSkipped() {
        env_->signIn();
        QVERIFY(env_->startAndSync());
        e().onForeground();
        e().onRealtime(QJsonObject{{"type", "call:offer"}});
        runTask(e().stop());  // no hook set: nothing to call, nothing breaks
        int signals_ = 0;
        e().onCallSignal = [&signals_] { ++signals_; };
        e().onRealtime(QJsonObject{{"type", "call_ended"}});
        e().onRealtime(QJsonObject{{"type", "callback"}});
        // Of the two events sent with the hook set, "call_ended" counts and "callback" does not,
        // although both begin with "call". A plain test for that prefix would give 2 here.
        QCOMPARE(signals_, 1);
    }

    // Fills lists, capabilities, queue, drafts and messages, then checks that stop clears them
    // all. The unread total is the exception: it keeps its last value even though the
    // conversations it was counted from are gone.
    void stopEmptiesTheSessionButKeepsTheUnreadTotal() {
        env_->signIn();
        env_->backend.setBlock("conversations", QJsonArray{convJson(1, "2024-05-01 10:00:00", 4)});
        env_->backend.setBlock("contacts", QJsonArray{userJson(20)});
        env_->backend.setBlock("quilta_caps", QJsonObject{{"can_delete_conversations", true}});
        env_->backend.setBlock("external_queue", QJsonObject{{"items", QJsonArray{QJsonObject{{"kind", "site"}}}}, {"pending_extra", 1}});
        QVERIFY(env_->startAndSync());
        // The 4 unread messages plus the queue's pending_extra of 1 make 5. The one entry in the
        // queue's items adds nothing.
        QCOMPARE(e().unreadTotal.value(), 5);
        QVERIFY(e().canDeleteConversations);
        // Keeps the address of the list that is in use before the stop. Asking messagesFor(1)
        // again afterwards could return a new, empty list, which would not show that the old one
        // was emptied for those still watching it.
        Observable<QList<Message>>* before = &e().messagesFor(1);
        before->set({textMessage(1, 5, "2024-05-01 10:00:00")});
        e().textDrafts.insert(1, "draft");

        runTask(e().stop());
        QVERIFY(before->value().isEmpty());  // emptied before it is let go
        QVERIFY(e().conversations.value().isEmpty());
        QVERIFY(e().contacts.value().isEmpty());
        QVERIFY(!e().site().externalQueue.value().has_value());
        QVERIFY(!e().canDeleteConversations);
        QVERIFY(!e().site().queuePollRunning());
        QVERIFY(e().textDrafts.isEmpty());
        QVERIFY(e().workspacePayload().isEmpty());
        QVERIFY(e().messageStores().loadedIds().isEmpty());
        QCOMPARE(e().unreadTotal.value(), 5);
        // Asking for the same conversation after the stop must give an empty list and not bring
        // back the message with id 5.
        QVERIFY(e().messagesFor(1).value().isEmpty());
    }

    void unreadTotal_data() {
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<QJsonValue>("queue");
        QTest::addColumn<int>("total");
        // Here 1 + 4 + 2 = 7: the count of -3 is treated as nothing instead of lowering the sum,
        // and the single queue item is not counted beside pending_extra.
        QTest::newRow("negative ignored, queue extra added")
            << QList<qint64>{1, 4, -3} << QJsonValue(QJsonObject{{"items", QJsonArray{QJsonObject{{"kind", "site"}}}}, {"pending_extra", 2}}) << 7;
        QTest::newRow("no queue") << QList<qint64>{0, 2} << QJsonValue() << 2;
        QTest::newRow("empty queue object") << QList<qint64>{3} << QJsonValue(QJsonObject{}) << 3;
        // The sum, 4000000001, does not fit into an int. The total has to stop at the largest int,
        // because a wrapped value could show as a small or negative badge.
        QTest::newRow("huge counts") << QList<qint64>{Q_INT64_C(4000000000), 1} << QJsonValue() << std::numeric_limits<int>::max();
    }
    void unreadTotal() {
        QFETCH(QList<qint64>, counts);
        QFETCH(QJsonValue, queue);
        QFETCH(int, total);
        env_->signIn();
        QJsonArray convs;
        // Ids run from 1 in the order of the counts, so each count belongs to a conversation of
        // its own and none is lost as a duplicate.
        for (int i = 0; i < counts.size(); ++i) convs.append(convJson(i + 1, "2024-05-01 10:00:00", counts[i]));
        env_->backend.setBlock("conversations", convs);
        if (!queue.isUndefined()) env_->backend.setBlock("external_queue", queue);
        QVERIFY(env_->startAndSync());
        QCOMPARE(e().unreadTotal.value(), total);
    }

    // Follows conversation() and isMuted() through a start and then through several replaced
    // lists. The look-up draws on conversations and groups, so each new list has to refresh it
    // without losing the entries that come from the other.
    void lookUps() {
        QCOMPARE(e().me().id(), 0);  // nobody signed in
        env_->signIn();
        QCOMPARE(e().me().id(), 7);
        env_->backend.setBlock("conversations", QJsonArray{convJson(1, "2024-05-01 10:00:00")});
        env_->backend.setBlock("groups", QJsonArray{QJsonObject{{"conversation_id", -7}, {"name", "Team"}, {"muted", true}}});
        QVERIFY(env_->startAndSync());
        QVERIFY(e().conversation(1).has_value());
        // The group was sent with conversation_id -7, yet it is found under 7 and reports 7 as its
        // id. Callers look groups up by the positive number.
        QVERIFY(e().conversation(7).has_value());
        QCOMPARE(e().conversation(7)->id(), 7);
        QVERIFY(!e().conversation(8).has_value());
        QVERIFY(!e().isMuted(1));
        QVERIFY(!e().isMuted(12345));
        // There are two sources of muting: this set of ids and the muted flag in a conversation's
        // record. Here the record is not muted, so the set alone must be enough.
        e().mutedIds.set({1});
        QVERIFY(e().isMuted(1));

        // The look-up follows every new list: a changed record, one added, one gone, and the
        // first of two records of one id.
        QJsonObject muted = convJson(1, "2024-05-01 10:00:00");
        muted.insert("muted", true);
        muted.insert("name", "Renamed");
        // The set is emptied first, so that the muted state checked below can come from nothing
        // but the flag in the new record.
        e().mutedIds.set({});
        e().conversations.set({Conversation::fromJson(muted), Conversation::fromJson(convJson(2, "2024-05-02 10:00:00"))});
        QCOMPARE(e().conversation(1)->name(), QString("Renamed"));
        QVERIFY(e().isMuted(1));
        QVERIFY(e().conversation(2).has_value());
        e().conversations.set({Conversation::fromJson(convJson(2, "2024-05-02 10:00:00"))});
        QVERIFY(!e().conversation(1).has_value());
        QVERIFY(!e().isMuted(1));
        QJsonObject second = convJson(2, "2024-05-03 10:00:00");
        second.insert("name", "Second");
        e().conversations.set({Conversation::fromJson(convJson(2, "2024-05-02 10:00:00")), Conversation::fromJson(second)});
        // When two records share an id, the first in the list wins. "Conversation 2" is the name
        // convJson() gave the first record, and "Second" belongs to the later one, although that
        // has the newer date.
        QCOMPARE(e().conversation(2)->name(), QString("Conversation 2"));
        QCOMPARE(e().conversation(7)->id(), 7);  // still found among the groups
        e().conversations.set({});
        QVERIFY(!e().conversation(2).has_value());
    }

    void conversationOrder() {
        // Newest comes first. Conversation 4 is one second later than 1 and so goes ahead of it,
        // and the one with an empty date goes to the end, which gives 3, 4, 1, 2.
        const QList<Conversation> sorted = ConversationListStore::sorted(
            {Conversation::fromJson(convJson(1, "2024-05-01 10:00:00")), Conversation::fromJson(convJson(2, "")),
             Conversation::fromJson(convJson(3, "2024-05-03 09:00:00")), Conversation::fromJson(convJson(4, "2024-05-01 10:00:01"))});
        QCOMPARE(idsOf(sorted), (QList<qint64>{3, 4, 1, 2}));
    }

    // Bad stored values: each is skipped and the rest still loads.
    void loadCacheSkipsBadValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("payload not an object") << "workspace_payload" << QJsonValue(QJsonArray{1, 2});
        QTest::newRow("payload text") << "workspace_payload" << QJsonValue("{");
        QTest::newRow("contacts not a list") << "contacts" << QJsonValue(QJsonObject{{"id", 1}});
        QTest::newRow("groups with junk") << "groups" << QJsonValue(QJsonArray{QJsonValue(), 5, "x"});
        QTest::newRow("tasks number") << "tasks" << QJsonValue(12);
        QTest::newRow("events nested") << "events" << QJsonValue(QJsonArray{QJsonArray{}});
    }
    void loadCacheSkipsBadValues() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        // The good list carries junk of its own, a number and a null. None of the rows uses the
        // key "conversations", so the next write adds a second bad value and never replaces this
        // one.
        storeKv("conversations", QJsonArray{convJson(1, "2024-05-01 10:00:00"), 17, QJsonValue()});
        storeKv(key, value);
        runTask(e().loadCache());
        QCOMPARE(idsOf(e().conversations.value()), (QList<qint64>{1}));
    }

    void loadCacheRestoresSettingsAndResetsTheSyncTime() {
        // A nonzero time is set beforehand, so the 0 expected after loadCache() shows a real reset
        // and not just the starting value.
        Session::I().setLastSuccessfulSyncAt(1234);
        storeKv("conversations", QJsonArray{});
        storeKv("workspace_payload",
                QJsonObject{{"media_autodl_prefs", QJsonObject{{"global", QJsonObject{{"wifi", QJsonArray{"photo"}}}}}}});
        runTask(e().loadCache());
        QCOMPARE(Session::I().lastSuccessfulSyncAt(), 0);
        QCOMPARE(MediaAutoDownload::I().globalKinds("wifi"), (QSet<QString>{"photo"}));
    }

    // A big cached list shows its first screen before the records of the rest are made; the whole
    // list follows, in its stored order, with what is not a conversation left out.
    void theCachedListShowsItsFirstScreenFirst() {
        QJsonArray stored;
        for (int i = 1; i <= 250; ++i) {
            stored.append(convJson(i, QStringLiteral("2024-05-01 10:00:00")));
            // The junk sits right after ids 50 and 150, so one piece falls inside the first
            // hundred stored entries and the other behind them. Both stages of the load have to
            // skip it.
            if (i == 50 || i == 150) stored.append(17);
        }
        storeKv("conversations", stored);
        QList<qsizetype> sizes;
        // Records the list's size at each change signal, so the test sees how many times the list
        // was published as well as its final content.
        connect(&e().conversations, &ObservableBase::changed, this, [&] { sizes.append(e().conversations.value().size()); });
        runTask(e().loadCache());
        // The first hundred stored entries hold ids 1 to 50, one junk number and ids 51 to 99,
        // which makes 99 conversations. The second and last change brings all 250. The first
        // screen is thus measured in stored entries, not in usable records.
        QCOMPARE(sizes, (QList<qsizetype>{99, 250}));
        QCOMPARE(idsOf(e().conversations.value()), span(1, 250));
    }

    // The stored lists are read straight from simdjson's parse where simdjson reads their text and
    // as before where it does not (here a lone surrogate in a name): the same records either way.
    void theCachedListsReadTheSameBothWays_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("read by simdjson") << QStringLiteral("Ana");
        QTest::newRow("read by Qt") << QString(QStringLiteral("Ana ") + QChar(0xD800));
    }
    void theCachedListsReadTheSameBothWays() {
        QFETCH(QString, name);
        QJsonObject direct = convJson(2, "2024-05-03 10:00:00", 1, 9);
        direct.insert("name", name);
        // An unknown key with a nested null shows whether the direct reading keeps the parts of a
        // record that the engine has no use for.
        direct.insert("zz", QJsonArray{1, QJsonObject{{"a", QJsonValue()}}});
        const QJsonArray conversations{convJson(1, "2024-05-01 10:00:00"), direct, 17};
        QJsonObject user = userJson(20);
        user.insert("name", name);
        const QJsonArray contacts{user, QJsonValue()};
        const QJsonArray groups{QJsonObject{{"id", -5}, {"name", name}}};
        storeKv("conversations", conversations);
        storeKv("contacts", contacts);
        storeKv("groups", groups);
        runTask(e().loadCache());
        QCOMPARE(e().conversations.value(),
                 (QList<Conversation>{Conversation::fromJson(conversations[0]), Conversation::fromJson(conversations[1])}));
        // Compares the kept JSON as a whole, so a dropped "zz", a lost null or a changed name
        // would show up here whatever the comparison of conversations covers.
        QCOMPARE(e().conversations.value().at(1).rawObject(), direct);
        QCOMPARE(e().contacts.value(), (QList<ChatUser>{ChatUser::fromJson(user)}));
        QCOMPARE(e().groups.value(), (QList<GroupItem>{GroupItem(groups[0].toObject())}));
    }

    void outboxCountComesFromStoredRows() {
        // Of the two rows, just the one flagged true, with client id "flt-1", is waiting to be
        // sent, so the count is 1. The bodies are empty objects, so the count cannot depend on a
        // readable message.
        LocalDb::I().replaceMessages(4, {MessageRow{4, "c:flt-1", "2024-05-01 10:00:00", true, "flt-1", "{}"},
                                         MessageRow{4, "m:9", "2024-05-01 10:00:00", false, "", "{}"}});
        runTask(e().loadCache());
        QCOMPARE(e().outboxCount.value(), 1);
    }

    // All four conversations have a stored message, but loadCache() merges just the first three of
    // the list ahead of time. The fourth stays unread in storage until something asks for it.
    void firstThreeConversationsAreMergedFromStorage() {
        storeKv("conversations", QJsonArray{convJson(1, "4"), convJson(2, "3"), convJson(3, "2"), convJson(4, "1")});
        for (qint64 id : {1, 2, 3, 4})
            LocalDb::I().replaceMessages(id, {MessageRow{id, "m:1", "2024-05-01", false, "", textMessage(id, 1, "2024-05-01").encode()}});
        runTask(e().loadCache());
        // The merging goes on after the loadCache() task has ended, so the test has to wait for
        // the three ids before it looks at the messages.
        QVERIFY(waitUntil([this] { return e().messageStores().loadedIds().size() == 3; }, 2000));
        QCOMPARE(e().messageStores().loadedIds(), (QSet<qint64>{1, 2, 3}));
        QCOMPARE(e().messagesFor(1).value().size(), 1);
        QVERIFY(e().messagesFor(4).value().isEmpty());
    }

    // On load, messages are matched by key and the copy in memory wins over the stored one, since
    // it may hold newer changes. Messages found on one side alone are kept, and the result is in
    // time order.
    void ensureLoadedMergesStoredAndMemory() {
        const Message stored1 = textMessage(5, 1, "2024-05-01 10:00:00");
        const Message stored2 = textMessage(5, 2, "2024-05-01 10:00:02");
        LocalDb::I().replaceMessages(5, {MessageRow{5, "m:1", stored1.createdAt(), false, "", stored1.encode()},
                                         MessageRow{5, "m:2", stored2.createdAt(), false, "", stored2.encode()}});
        MessageFields edited = stored2.fields();
        edited.body = "edited in memory";
        const Message pending = textMessage(5, 0, "2024-05-01 10:00:01", "flt-a");
        // Memory holds an edited "m:2" from second 02 and an unsent message from second 01. With
        // the stored "m:1" from second 00 the merged order is m:1, c:flt-a, m:2, so the unsent
        // message has to land between the two.
        e().messagesFor(5).set({Message(edited), pending});

        e().messageStore(5).load();
        const QList<Message> list = e().messagesFor(5).value();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].key(), QString("m:1"));
        QCOMPARE(list[1].key(), QString("c:flt-a"));
        QCOMPARE(list[2].body(), QString("edited in memory"));

        // A second call reads nothing again: a row added meanwhile is not merged.
        LocalDb::I().replaceMessages(5, {MessageRow{5, "m:3", "2024-05-01 10:00:03", false, "", textMessage(5, 3, "2024-05-01 10:00:03").encode()}});
        e().messageStore(5).load();
        QCOMPARE(e().messagesFor(5).value().size(), 3);
    }

    // Each schedulePersist() starts the 400 ms wait again. The calls come at 0, 200 and 400 ms, so
    // the write is due at 800. The loop ends at 600, nothing may be stored at 799, and all three
    // messages are there at 800.
    void burstOfChangesIsWrittenOnce400msAfterTheLast() {
        ManualClock& clock = env_->api.useManualClock(1'700'000'000'000);
        // Loading first marks the conversation as merged, so schedulePersist() can start its wait
        // at once. The next test shows the other case.
        e().messageStore(6).load();
        for (int i = 1; i <= 3; ++i) {
            QList<Message> list = e().messagesFor(6).value();
            list.append(textMessage(6, i, QStringLiteral("2024-05-01 10:00:0%1").arg(i)));
            e().messagesFor(6).set(list);
            e().messageStore(6).schedulePersist();
            clock.advance(200);
        }
        QVERIFY(storedKeys(6).isEmpty());
        clock.advance(199);
        QVERIFY(storedKeys(6).isEmpty());
        clock.advance(1);
        QCOMPARE(storedKeys(6), (QStringList{"m:1", "m:2", "m:3"}));
        QVERIFY(!e().messageStore(6).hasPendingWrite());
    }

    // Replacing the stored rows with the list in memory would lose "m:1", which was never read
    // into it. The store therefore has to merge the stored messages before it writes.
    void writeToAnUnmergedConversationKeepsItsStoredMessages() {
        ManualClock& clock = env_->api.useManualClock(1'700'000'000'000);
        const Message stored = textMessage(9, 1, "2024-05-01 10:00:00");
        LocalDb::I().replaceMessages(9, {MessageRow{9, "m:1", stored.createdAt(), false, "", stored.encode()}});
        e().messagesFor(9).set({textMessage(9, 2, "2024-05-01 10:00:05")});
        e().messageStore(9).schedulePersist();
        // The merge comes first, so the delayed write is not there as soon as schedulePersist()
        // returns. Moving the clock before the write is pending would use up the 400 ms with no
        // timer to fire.
        QVERIFY(waitUntil([this] { return e().messageStore(9).hasPendingWrite(); }, 2000));
        clock.advance(400);
        QCOMPARE(storedKeys(9), (QStringList{"m:1", "m:2"}));
    }

    // A change made just before the session ends or the application quits still reaches the disk.
    void pendingWritesSurvive_data() {
        QTest::addColumn<bool>("quit");
        QTest::newRow("application quits") << true;
        QTest::newRow("session stops") << false;
    }
    void pendingWritesSurvive() {
        QFETCH(bool, quit);
        // The test never advances this clock, so the 400 ms cannot run out by themselves. A row
        // found in storage at the end must have been written by the quit or by the stop.
        env_->api.useManualClock(1'700'000'000'000);
        env_->signIn();
        QVERIFY(env_->startAndSync());
        e().messageStore(11).load();
        e().messagesFor(11).set({textMessage(11, 0, "2024-05-01 10:00:00", "flt-last")});
        e().messageStore(11).schedulePersist();
        QVERIFY(e().messageStore(11).hasPendingWrite());
        // Raises the signal by hand without ending the application. The direct connection makes
        // the call immediate, so the write has to be finished when it returns and cannot be left
        // to the event loop.
        if (quit) QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        else runTask(e().stop());
        QCOMPARE(storedKeys(11), (QStringList{"c:flt-last"}));
        // The message was still pending, so saving it must also leave it in the outbox, from where
        // it can be sent in a later session.
        QCOMPARE(LocalDb::I().outbox().size(), 1);
        QVERIFY(!e().messageStore(11).hasPendingWrite());
    }
};

QUILTA_TEST(ChatControllerStartTest)
#include "test_chat_controller_start.moc"
