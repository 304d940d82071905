// The engine's live activity, typing announcements and single-message edits, driven through its
// realtime entry point and operations against the fake chat server.
#include "chat/engine/chat_activity.h"
#include "chat/engine/engine_test_env.h"
#include "support/fake_chat_sync.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Conversation 5 is the one the event builders below address. The signed-in user is 7, so an event
// carrying that user id counts as the user's own. The clock start is in milliseconds, since the
// expiry checks add 6000 to it for six seconds.
constexpr qint64 kConv = 5;
constexpr qint64 kMe = 7;
constexpr qint64 kStart = 1'700'000'000'000;

// Builds a typing event with its fields inside "data". An empty phase or state leaves the key out
// altogether, so the engine meets a missing field rather than an empty string.
QJsonObject typingEvent(qint64 userId, const QString& phase = {}, const QString& state = {}) {
    QJsonObject data{{"conversation_id", kConv}, {"user_id", userId}, {"user_name", "Ana"}};
    if (!phase.isEmpty()) data.insert("phase", phase);
    if (!state.isEmpty()) data.insert("state", state);
    return QJsonObject{{"type", "typing"}, {"data", data}};
}

// Stream events name their conversation as "stream_conversation_id", unlike the typing events. The
// text is the whole reply so far, not the newest piece.
QJsonObject streamEvent(qint64 userId, const QString& text) {
    return QJsonObject{{"type", "agent_stream"},
                       {"data", QJsonObject{{"stream_conversation_id", kConv}, {"user_id", userId}, {"text", text}}}};
}

// "user:phase:text:finished" per entry of the conversation.
QString activityOf(const ChatController& e) {
    // A conversation without an entry gives an empty string here, and so would one with an empty
    // list. Tests that need the entry itself gone therefore also check contains(kConv).
    QStringList out;
    for (const Activity& a : e.activity.value().value(kConv))
        out << QStringLiteral("%1:%2:%3:%4").arg(a.userId).arg(a.phase, a.text).arg(a.finished ? 1 : 0);
    return out.join(QLatin1Char(' '));
}

// Writes each reaction as emoji, count and a star if the signed-in user is among those who
// reacted: "x2*" is two people on x, one of them me, and "x1 y1*" adds my own y beside somebody
// else's x.
QString reactionsOf(const Message& m) {
    QStringList out;
    for (const Reaction& r : m.reactions()) out << QStringLiteral("%1%2%3").arg(r.emoji).arg(r.count).arg(r.mine ? "*" : "");
    return out.join(QLatin1Char(' '));
}

}  // namespace

// Qt Test calls init and cleanup around each test function and each data row, so no row sees what
// an earlier one left behind. A slot named like a test with "_data" added fills that test's table.
// The class is declared in a .cpp file with Q_OBJECT, which is why the .moc file is included at
// the end.
class ControllerEditsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineTestEnv> env_;
    // Works on the chat server that env_ owns, so it is declared after env_ and destroyed before
    // it.
    std::unique_ptr<FakeChatSync> sync_;
    ChatController& e() { return env_->e(); }
    FakeHttpServer& chat() { return env_->api.servers.chat(); }
    // A reference to the engine's current list, not a snapshot. A test that compares before and
    // after has to copy it first.
    const QList<Message>& list() { return e().messagesFor(kConv).value(); }
    // Searches the list anew on each call and returns a copy, so a check made after an event needs
    // a fresh call to see the event's effect.
    std::optional<Message> message(qint64 id) {
        for (const Message& m : list())
            if (m.id() == id) return m;
        return std::nullopt;
    }

    // Conversation 5 loaded with messages 1..3; message 2 carries an image and a reaction of user 2.
    void loadConversation() {
        // Message 2 is put a second time under the same id, which replaces the plain one: the list
        // still has three messages after the sync. Its "processing" media status and its reaction
        // "x1" are the starting values that the media and reaction tables count on.
        sync_->addMessages(kConv, 1, 3);
        sync_->putMessage(kConv, QJsonObject{{"id", 2}, {"sender_id", 2}, {"sender_name", "Ana"}, {"body", "look"},
                                              {"created_at", FakeChatSync::timeText(2)},
                                              {"attachment_url", "files/a.png"}, {"attachment_thumbnail_url", "files/a_t.png"},
                                              {"attachment_media", QJsonObject{{"status", "processing"}}},
                                              {"reactions", QJsonArray{QJsonObject{{"emoji", "x"}, {"count", 1},
                                                                                   {"user_ids", QJsonArray{2}}}}}});
        runTask(e().syncConversation(kConv));
        // A failed QCOMPARE returns from this helper alone. The calling test goes on, although it
        // is recorded as failed.
        QCOMPARE(list().size(), 3);
    }

private slots:
    void init() {
        env_ = std::make_unique<EngineTestEnv>();
        // The session and the fake server are given the same user id, so both agree on whose
        // messages and reactions are "mine".
        env_->signIn(kMe);
        sync_ = std::make_unique<FakeChatSync>(chat(), kMe);
        sync_->setConversation(QJsonObject{{"id", kConv}, {"type", "direct"}, {"name", "Ana"},
                                           {"last_message_at", FakeChatSync::timeText(3)}});
        // The user's own memo conversation, which the typing and deletion tests use as a second
        // conversation.
        sync_->setConversation(QJsonObject{{"id", 9}, {"type", "self"}, {"is_self", true}, {"name", "Memo"}});
    }
    // The reverse of the order in init: the fake goes before the environment whose server it uses.
    void cleanup() {
        sync_.reset();
        env_.reset();
    }

    // ---- activity ----

    void typingLivesSixSecondsFromItsLastRenewal() {
        // With the manual clock, time moves only through advance. The steps below reach 4000,
        // 6100, 10099 and 10100 ms after the start.
        ManualClock& clock = env_->api.useManualClock(kStart);
        e().onRealtime(typingEvent(40));
        QCOMPARE(activityOf(e()), QString("40:typing::0"));
        // The entry expires at exactly 6000 ms, but the check that removes it comes 100 ms later.
        // That is why the removal is expected at 6100 ms.
        QCOMPARE(e().activity.value().value(kConv).first().expiresAt, kStart + 6000);
        clock.advance(4000);
        e().onRealtime(typingEvent(40));
        clock.advance(2100);  // the first event's check: the renewed entry stays
        QCOMPARE(activityOf(e()), QString("40:typing::0"));
        clock.advance(3999);
        QCOMPARE(activityOf(e()), QString("40:typing::0"));
        clock.advance(1);  // 6100 ms after the renewal
        // The conversation's key has to leave the map; an empty list left under it would fail
        // here.
        QVERIFY(!e().activity.value().contains(kConv));
    }

    void phasesAndStops_data() {
        // The shown column is the state right after the event. A goneAfterMs of 0 marks rows where
        // nothing is shown in the first place; the other values are the lifetime plus the 100 ms
        // by which the check follows it.
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("goneAfterMs");
        // The phase is matched without regard to case and shown in lower case. 200 s plus 100 ms
        // gives 200100.
        QTest::newRow("thinking lasts 200 s") << typingEvent(40, "Thinking") << "40:thinking::0" << qint64(200100);
        // A phase the engine does not know is shown as plain typing and gets the short lifetime of
        // 6 s, not the long one.
        QTest::newRow("unknown phase is typing") << typingEvent(40, "dancing") << "40:typing::0" << qint64(6100);
        QTest::newRow("recording") << typingEvent(40, "recording") << "40:recording::0" << qint64(6100);
        // The state is read without regard to case too. With no earlier entry for user 40, a stop
        // must not create one.
        QTest::newRow("stop removes at once") << typingEvent(40, {}, "STOP") << "" << qint64(0);
        QTest::newRow("own activity is never shown") << typingEvent(kMe) << "" << qint64(0);
        QTest::newRow("no user") << typingEvent(0) << "" << qint64(0);
    }
    void phasesAndStops() {
        QFETCH(QJsonObject, event);
        QFETCH(QString, shown);
        QFETCH(qint64, goneAfterMs);
        ManualClock& clock = env_->api.useManualClock(kStart);
        e().onRealtime(event);
        QCOMPARE(activityOf(e()), shown);
        if (goneAfterMs > 0) {
            // Stopping one millisecond short pins the lifetime from both sides: the entry is still
            // there at goneAfterMs - 1 and gone at goneAfterMs.
            clock.advance(goneAfterMs - 1);
            QCOMPARE(activityOf(e()), shown);
            clock.advance(1);
        }
        QVERIFY(!e().activity.value().contains(kConv));
    }

    void typingStopAfterTypingEndsIt() {
        env_->api.useManualClock(kStart);
        e().onRealtime(typingEvent(40));
        // A second user in the same conversation shows that a stop ends the entry of its own user
        // and leaves the others.
        e().onRealtime(typingEvent(41, "searching"));
        e().onRealtime(typingEvent(40, {}, "stop"));
        QCOMPARE(activityOf(e()), QString("41:searching::0"));
    }

    // Activity reads the conversation id without its surrounding blanks: a blank first name gives
    // way to the next one, and blanks around a number do not hide it.
    void typingWithABlankOrPaddedConversationId() {
        env_->api.useManualClock(kStart);
        // The outer "conversation_id" is blank, so the id has to come from "chat_id" inside
        // "data".
        e().onRealtime(QJsonObject{{"type", "typing"}, {"conversation_id", "  "},
                                    {"data", QJsonObject{{"chat_id", kConv}, {"user_id", 40}}}});
        QCOMPARE(activityOf(e()), QString("40:typing::0"));
        // This event has no "data" at all: the user id is read from the top level, and the padded
        // " 5 " under "room_id" still means conversation 5. The new entry joins the first one
        // instead of replacing it.
        e().onRealtime(QJsonObject{{"type", "typing"}, {"room_id", QStringLiteral(" %1 ").arg(kConv)}, {"user_id", 41}});
        QCOMPARE(activityOf(e()), QString("40:typing::0 41:typing::0"));
    }

    void aStreamEndsFinishedAndIsNotReopened() {
        ManualClock& clock = env_->api.useManualClock(kStart);
        // Each stream event replaces the text shown before. Appending would give "HelHello, wor"
        // in the check below.
        e().onRealtime(streamEvent(90, "Hel"));
        e().onRealtime(streamEvent(90, "Hello, wor"));
        e().onRealtime(streamEvent(90, "   "));  // blanks only: ignored
        QCOMPARE(activityOf(e()), QString("90:writing:Hello, wor:0"));
        clock.advance(1000);
        // Ending the activity marks the entry finished, the last field turning from 0 to 1, and
        // keeps its text on view for a while instead of removing it at once.
        e().activityStore().endActivity(kConv, 90);  // the agent's message arrived
        QCOMPARE(activityOf(e()), QString("90:writing:Hello, wor:1"));
        e().onRealtime(streamEvent(90, "Hello, world"));  // late: ignored
        QCOMPARE(activityOf(e()), QString("90:writing:Hello, wor:1"));
        // The finished entry is still there 5099 ms after the end and gone at 5100 ms. The late
        // event in between neither changed its text nor gave it more time.
        clock.advance(5099);
        QVERIFY(e().activity.value().contains(kConv));
        clock.advance(1);
        QVERIFY(!e().activity.value().contains(kConv));
    }

    void anActivePhaseOfASyncShowsActivity() {
        env_->api.useManualClock(kStart);
        sync_->setActivePhase(kConv, QJsonObject{{"user_id", 90}, {"user_name", "Bot"}, {"phase", "drawing"}});
        // A QCoro task starts running when it is called, up to its first wait. The test then waits
        // for the activity to appear while the event loop carries the sync on, and runTask sees
        // the same task through to its end.
        QCoro::Task<void> run = e().syncConversation(kConv);
        QVERIFY(waitUntil([this] { return e().activity.value().contains(kConv); }, 5000));
        runTask(std::move(run));
        QCOMPARE(activityOf(e()), QString("90:drawing::0"));
    }

    void stopForgetsPendingChecksAndTypingState() {
        ManualClock& clock = env_->api.useManualClock(kStart);
        e().onRealtime(typingEvent(40, "thinking"));
        // Announcing typing sends a "start" and also arms a timer for the matching "stop". The
        // request is awaited before stop() is called, so the count at the end surely includes it.
        e().sendTyping(kConv, true);
        QVERIFY(chat().waitForRequests(Route::chatAction("typing"), 1));
        QVERIFY(e().activityStore().pendingChecks() > 0);
        QVERIFY(e().typingAnnouncer().hasStopTimer(kConv));
        // Stopping has to clear three things: the expiry checks of other people's activity, the
        // user's own stop timer and the entries on show.
        runTask(e().stop());
        QCOMPARE(e().activityStore().pendingChecks(), 0);
        QVERIFY(!e().typingAnnouncer().hasStopTimer(kConv));
        QVERIFY(e().activity.value().isEmpty());
        RepliesTaken replies(chat());
        // Ten seconds would be enough to fire a stop timer that had been left behind. The count of
        // one and the state "start" show that no second request went out.
        clock.advance(10'000);  // no "stop" is sent for the ended session
        QVERIFY(replies.waitAll());
        QCOMPARE(sync_->count("typing"), 1);
        QCOMPARE(sync_->requests("typing").first().formValue("state"), QString("start"));
    }

    // ---- typing announcements ----

    void typingAnnouncementsThroughTheEngine() {
        ManualClock& clock = env_->api.useManualClock(kStart);
        e().sendTyping(kConv, true);
        // One second after the first announcement the same one is held back. The third call
        // differs in its phase, so it goes out although the 3 s are not over.
        clock.advance(1000);
        e().sendTyping(kConv, true);  // within 3 s: nothing
        e().sendTyping(kConv, true, true);  // switching to recording: at once
        QVERIFY(chat().waitForRequests(Route::chatAction("typing"), 2));
        e().closeConversation(kConv);  // sends the stop
        QVERIFY(chat().waitForRequests(Route::chatAction("typing"), 3));
        // The positions carry meaning: had the repeated call been sent, it would stand at index 1,
        // where the recording phase is expected.
        const QList<RecordedRequest> sent = sync_->requests("typing");
        QCOMPARE(sent.at(0).formValue("state"), QString("start"));
        QCOMPARE(sent.at(0).formValue("conversation_id"), QString::number(kConv));
        QCOMPARE(sent.at(1).formValue("phase"), QString("recording"));
        QCOMPARE(sent.at(2).formValue("state"), QString("stop"));
        QVERIFY(!e().typingAnnouncer().hasStopTimer(kConv));
    }

    void noTypingForTheMemoOrWhenSignedOut() {
        env_->api.useManualClock(kStart);
        // The engine learns that conversation 9 is the memo from its record, so the sync has to
        // come before the typing calls. The check below makes sure that the test starts from that
        // state.
        runTask(e().syncConversation(9));  // the memo conversation enters the list
        QVERIFY(e().conversation(9) && e().conversation(9)->isSelf());
        RepliesTaken replies(chat());
        e().sendTyping(9, true);
        e().sendTyping(0, true);
        // Conversation 9 and the invalid id 0 are tried while signed in. Conversation 5 would
        // accept typing, as the tests above show, so the logout is what silences the last call.
        runTask(Session::I().logout());
        e().sendTyping(kConv, true);
        QVERIFY(replies.waitAll());
        QCOMPARE(sync_->count("typing"), 0);
    }

    // ---- deletions ----

    void deletionEvents_data() {
        // The ids column lists the messages left in the conversation after the event. The
        // placeholder flag means message 2 stays as an emptied entry, and resync means the
        // conversation is opened on the server once more.
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<bool>("placeholder");
        QTest::addColumn<bool>("resync");
        // Ids may come as numbers or as text: 2 and "3" are both removed, which leaves message 1.
        QTest::newRow("for me, by me") << QJsonObject{{"message_ids", QJsonArray{2, "3"}}, {"scope", "me"}, {"user_id", kMe}}
                                       << "1" << false << false;
        // A deletion "for me" concerns the user who made it, so another user's leaves this list as
        // it is.
        QTest::newRow("for me, by another user") << QJsonObject{{"message_ids", QJsonArray{2}}, {"scope", "me"}, {"user_id", 40}}
                                                 << "1 2 3" << false << false;
        // An event without a scope is for everyone. The invalid ids -1 and "x" are skipped without
        // spoiling the valid 2 beside them.
        QTest::newRow("for everyone") << QJsonObject{{"message_ids", QJsonArray{2, -1, "x"}}} << "1 2 3" << true << true;
        // With no usable id left, the event must not cause a re-sync either.
        QTest::newRow("no valid ids") << QJsonObject{{"message_ids", QJsonArray{0, "x", QJsonValue()}}} << "1 2 3" << false << false;
        QTest::newRow("ids not a list") << QJsonObject{{"message_ids", 2}} << "1 2 3" << false << false;
    }
    void deletionEvents() {
        QFETCH(QJsonObject, data);
        QFETCH(QString, ids);
        QFETCH(bool, placeholder);
        QFETCH(bool, resync);
        loadConversation();
        // Loading has already opened the conversation, so the later check counts from this number
        // and not from zero.
        const int opens = sync_->count("open_conversation");
        sync_->setOpenGate(true);  // a re-sync would bring the message back unchanged: hold it
        data.insert("conversation_id", kConv);
        RepliesTaken replies(chat());
        e().onRealtime(QJsonObject{{"type", "message_deleted"}, {"data", data}});
        QStringList have;
        for (const Message& m : list()) have << QString::number(m.id());
        QCOMPARE(have.join(' '), ids);
        if (placeholder) {
            // The placeholder loses its body, reactions and attachment link but keeps sender, time
            // and thumbnail. The conversation keeps its length and order.
            const Message m = *message(2);
            QVERIFY(m.isDeleted());
            QVERIFY(m.body().isEmpty());
            QVERIFY(m.reactions().isEmpty());
            QVERIFY(m.attachmentUrl().isEmpty());
            QCOMPARE(m.senderName(), QString("Ana"));
            QCOMPARE(m.createdAt(), FakeChatSync::timeText(2));
            QCOMPARE(m.attachmentThumbnailUrl(), QString("files/a_t.png"));
            // Marking it again publishes nothing.
            QSignalSpy changed(&e().messagesFor(kConv), &ObservableBase::changed);
            // The spy is attached after the first marking, so it sees the repeat alone. Zero
            // signals mean that marking a deleted message again does not disturb whoever observes
            // the list.
            e().edits().markDeleted(kConv, {2});
            QCOMPARE(changed.size(), 0);
        }
        // The held request is proof that the re-sync started. Waiting for it also keeps the
        // release below from coming too early.
        if (resync) QVERIFY(waitUntil([this] { return sync_->heldOpenCount() == 1; }, 5000));
        // The gate is opened before the held request is released, so nothing is caught again and
        // the sync can finish.
        sync_->setOpenGate(false);
        sync_->releaseOpen();
        QVERIFY(replies.waitAll());
        QCOMPARE(sync_->count("open_conversation"), opens + (resync ? 1 : 0));
        QCOMPARE(sync_->count("conversation_meta"), 0);
        // The sync must be over before cleanup takes the server and the engine away.
        QVERIFY(waitUntil([this] { return !e().isSyncing(kConv); }, 5000));
    }

    void deletionInAConversationNotLoadedRefreshesItsRecord() {
        runTask(e().syncConversation(9));  // another conversation only
        // The server's record is changed before the event is sent, so the refresh that the event
        // starts finds the new preview.
        sync_->setConversation(QJsonObject{{"id", kConv}, {"type", "direct"}, {"name", "Ana"},
                                           {"last_message_preview", "(deleted)"}});
        // Here the fields stand at the top level without "data", and the conversation id is text.
        e().onRealtime(QJsonObject{{"type", "message_deleted"}, {"conversation_id", QString::number(kConv)},
                                    {"message_ids", QJsonArray{2}}});
        QVERIFY(waitUntil([this] { return e().conversation(kConv).has_value(); }, 5000));
        // One request for the record and none for the messages: the single open_conversation is
        // the one made for conversation 9 above. The deletion must not load a message list that
        // nobody has opened.
        QCOMPARE(sync_->count("conversation_meta"), 1);
        QCOMPARE(sync_->count("open_conversation"), 1);
        QCOMPARE(e().conversation(kConv)->lastMessagePreview(), QString("(deleted)"));
        QVERIFY(e().messageStores().loadedIds().contains(9));
        QVERIFY(!e().messageStores().loadedIds().contains(kConv));
    }

    // ---- media updates ----

    void mediaUpdates_data() {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<QString>("status");
        // The url is in this block and not in the stored one, so finding it afterwards shows that
        // more than the status was taken over.
        const QJsonObject ready{{"status", "ready"}, {"url", "files/a.webp"}};
        QTest::newRow("replaces the whole block")
            << QJsonObject{{"type", "message_media_updated"}, {"conversation_id", kConv}, {"message_id", 2}, {"attachment_media", ready}}
            << "ready";
        // The same update wrapped in "data", with the message id as text, has to give the same
        // result.
        QTest::newRow("fields inside data")
            << QJsonObject{{"type", "message_media_updated"},
                           {"data", QJsonObject{{"conversation_id", kConv}, {"message_id", "2"}, {"attachment_media", ready}}}}
            << "ready";
        // In this row and those after it the event must change nothing, so message 2 keeps the
        // "processing" it was loaded with.
        QTest::newRow("unknown message")
            << QJsonObject{{"type", "message_media_updated"}, {"conversation_id", kConv}, {"message_id", 77}, {"attachment_media", ready}}
            << "processing";
        QTest::newRow("empty media")
            << QJsonObject{{"type", "message_media_updated"}, {"conversation_id", kConv}, {"message_id", 2}, {"attachment_media", QJsonObject{}}}
            << "processing";
        QTest::newRow("media not an object")
            << QJsonObject{{"type", "message_media_updated"}, {"conversation_id", kConv}, {"message_id", 2}, {"attachment_media", "ready"}}
            << "processing";
        QTest::newRow("no conversation")
            << QJsonObject{{"type", "message_media_updated"}, {"message_id", 2}, {"attachment_media", ready}} << "processing";
    }
    void mediaUpdates() {
        QFETCH(QJsonObject, event);
        QFETCH(QString, status);
        loadConversation();
        e().onRealtime(event);
        QCOMPARE(message(2)->attachmentMedia().value("status").toString(), status);
        if (status == QLatin1String("ready")) QVERIFY(message(2)->attachmentMedia().contains("url"));
    }

    void mediaUpdateNeverCreatesAList() {
        e().onRealtime(QJsonObject{{"type", "message_media_updated"}, {"conversation_id", 44}, {"message_id", 2},
                                    {"attachment_media", QJsonObject{{"status", "ready"}}}});
        // The same update is made directly as well, past the reading of the event, so the
        // operation itself has to leave an unloaded conversation alone.
        e().edits().applyAttachmentMedia(44, 2, QJsonObject{{"status", "ready"}});
        QVERIFY(!e().messageStores().loadedIds().contains(44));
        // A pending write would later store something for conversation 44, although no list was
        // ever loaded for it.
        QVERIFY(!e().messageStore(44).hasPendingWrite());
    }

    // ---- pins ----

    void aLocalPinSurvivesTheNextMerge() {
        loadConversation();
        e().edits().applyMessagePin(*message(3), true);
        QVERIFY(message(3)->isPinned());
        // The set of pinned ids is optional. value_or turns an unset one into an empty set, so
        // this check fails if the pin reached the message but not the set.
        QCOMPARE(e().messageStore(kConv).pinnedIds().value_or(QSet<qint64>()), QSet<qint64>{3});
        // The next request for the marks fails once, so the sync merges messages without learning
        // which are pinned. The pin has to come from what the engine noted itself.
        chat().once(Route::chatAction("message_marks"), Reply::error(500));  // marks unknown this time
        runTask(e().syncConversation(kConv));
        QVERIFY(message(3)->isPinned());
        e().edits().applyMessagePin(*message(3), false);
        QVERIFY(!message(3)->isPinned());
        QVERIFY(e().messageStore(kConv).pinnedIds().value_or(QSet<qint64>()).isEmpty());
    }

    // ---- reactions ----

    void reactions_data() {
        // The optimistic column is what shows before the server has answered, the final one what
        // remains afterwards. Message 2 starts at "x1", a reaction of user 2.
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<int>("status");      // 200: the server answers; otherwise it fails
        QTest::addColumn<bool>("withList");  // the answer carries "reactions"
        QTest::addColumn<QString>("optimistic");
        QTest::addColumn<QString>("final");
        QTest::newRow("join, answered") << "x" << 200 << true << "x2*" << "x2*";
        QTest::newRow("new emoji, answered") << "y" << 200 << true << "x1 y1*" << "x1 y1*";
        // A successful answer without a list confirms the reaction; it must not be read as "no
        // reactions left".
        QTest::newRow("join, no list in the answer") << "x" << 200 << false << "x2*" << "x2*";
        // Each failure returns to "x1": a joined emoji goes back from 2 to 1 and loses its star,
        // and a new emoji disappears.
        QTest::newRow("join, server error") << "x" << 500 << true << "x2*" << "x1";
        QTest::newRow("new emoji, server error") << "y" << 503 << true << "x1 y1*" << "x1";
        QTest::newRow("join, session expired") << "x" << 401 << true << "x2*" << "x1";
    }
    void reactions() {
        QFETCH(QString, emoji);
        QFETCH(int, status);
        QFETCH(bool, withList);
        QFETCH(QString, optimistic);
        QFETCH(QString, final);
        loadConversation();
        // The override holds for one request. Rows with status 200 and a list use the fake
        // server's normal answer.
        if (status != 200) chat().once(Route::chatAction("react"), Reply::error(status));
        else if (!withList) chat().once(Route::chatAction("react"), Reply::json(QJsonObject{{"ok", true}}));
        // Attached before the reaction starts, so a toast at any point of the run would be
        // counted. A failed reaction is undone without a message to the user.
        QSignalSpy toasts(&e(), &ChatController::toast);
        QCoro::Task<void> run = e().edits().react(*message(2), emoji);
        // The event loop has not run since react was called, so what is read here cannot come from
        // the server's answer.
        QCOMPARE(reactionsOf(*message(2)), optimistic);  // at once
        runTask(std::move(run));
        QCOMPARE(reactionsOf(*message(2)), final);
        QCOMPARE(toasts.size(), 0);
        QCOMPARE(sync_->requests("react").first().formValue("message_id"), QString("2"));
        QCOMPARE(sync_->requests("react").first().formValue("emoji"), emoji);
    }

    void aFailedReactionKeepsChangesMadeMeanwhile() {
        loadConversation();
        chat().once(Route::chatAction("react"), Reply::error(500));
        QCoro::Task<void> run = e().edits().react(*message(2), "x");
        // A merge brings a new body for the message while the reaction request runs (the event
        // loop has not run yet, so the answer cannot have arrived).
        QJsonObject m = sync_->message(kConv, 2);
        // The new copy changes the body and has no reactions. The empty result after the merge
        // shows that it did replace the optimistic state before the failure arrives.
        m.insert("body", "edited");
        m.remove("reactions");
        const QList<Message> incoming{Message::fromJson(m, kConv)};
        e().messageStore(kConv).merge(incoming);
        QCOMPARE(reactionsOf(*message(2)), QString());
        runTask(std::move(run));
        // Undoing the reaction must touch the reactions alone. Putting back the whole message as
        // it was before the tap would bring back the body "look".
        QCOMPARE(message(2)->body(), QString("edited"));
        QCOMPARE(reactionsOf(*message(2)), QString("x1"));  // as before the tap
    }

    void reactionOnAPendingMessageSendsNothing() {
        // A message with a client id and no server id: there is no message_id yet that a reaction
        // could name.
        MessageFields f;
        f.conversationId = kConv;
        f.clientMsgId = "c1";
        runTask(e().edits().react(Message(f), "x"));
        QCOMPARE(sync_->count("react"), 0);
    }

    // ---- malformed events ----

    void malformedEventsDoNothing_data() {
        // Each row breaks one or more fields of an otherwise plausible event: missing, of the
        // wrong type, null, zero or out of range.
        QTest::addColumn<QJsonObject>("event");
        QTest::newRow("typing without a conversation") << QJsonObject{{"type", "typing"}, {"user_id", 40}};
        QTest::newRow("typing, conversation not a number") << QJsonObject{{"type", "typing"}, {"conversation_id", "abc"}, {"user_id", 40}};
        QTest::newRow("typing, data not an object") << QJsonObject{{"type", "typing"}, {"data", "x"}};
        QTest::newRow("stream, no stream id") << QJsonObject{{"type", "agent_stream"}, {"user_id", 40}, {"text", "x"}};
        QTest::newRow("stream, user id text") << QJsonObject{{"type", "agent_stream"}, {"stream_conversation_id", kConv}, {"user_id", "x"}, {"text", "x"}};
        QTest::newRow("deleted, conversation 0") << QJsonObject{{"type", "message_deleted"}, {"conversation_id", "0"}, {"message_ids", QJsonArray{2}}};
        QTest::newRow("deleted, null everything") << QJsonObject{{"type", "message_deleted"}, {"conversation_id", QJsonValue()}, {"data", QJsonValue()}};
        // JSON numbers are doubles, and 1e300 is far beyond a 64-bit integer. Such an id has to be
        // refused, not turned into some other number.
        QTest::newRow("media, huge ids") << QJsonObject{{"type", "message_media_updated"}, {"conversation_id", 1e300}, {"message_id", -1e300},
                                                        {"attachment_media", QJsonObject{{"a", 1}}}};
    }
    void malformedEventsDoNothing() {
        QFETCH(QJsonObject, event);
        // The conversation is loaded so that an event applied by mistake has messages to change.
        // On an empty list the comparison below would prove little.
        loadConversation();
        // This has to be a copy: list() refers to the live list, which would compare equal to
        // itself whatever the event did.
        const QList<Message> before = list();
        RepliesTaken replies(chat());
        e().onRealtime(event);
        QVERIFY(replies.waitAll());
        QVERIFY(e().activity.value().isEmpty());
        QCOMPARE(list(), before);
        QCOMPARE(sync_->count("conversation_meta"), 0);
    }
};
QUILTA_TEST(ControllerEditsTest)

#include "test_controller_edits.moc"
