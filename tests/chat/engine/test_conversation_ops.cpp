// Operations on whole conversations and groups: the requests they send, how the local lists
// change, and what the user is told when the server says no or cannot be reached.
#include "ops_test_env.h"
#include "support/test_registry.h"

#include "core/net/api_exception.h"
#include "core/net/session.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

// Drives the conversation operations of a ChatController against a scripted server and compares
// the outcome with what was scripted. Each test fills the lists through a start helper, tells
// `w_->ops` or `w_->chat()` how to answer, runs the operation to its end with `runTask`, then
// reads the recorded request, the observable lists and the toasts. Spies are set up after the
// start, so they see what the operation itself caused. Tests that expect an unprompted follow-up
// request wait for it, while those that count requests rely on the start leaving none in the
// count.
class ConversationOpsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<OpsTestEnv> w_;
    ChatController& e() { return w_->e(); }

    // The shared starting point: ids in list order are 1, 12, 13, 20, newest first. Unread counts
    // are 2, 1, 0 and 0, so the total starts at 3, and the other user is 40 in conversation 1 and
    // 41 in conversation 20. Expected totals and orders below are worked out from these numbers,
    // so a change here moves them.
    bool startWithFour() {
        return w_->start(QJsonArray{convJson(1, "2024-05-04 10:00:00", 2, 40), convJson(12, "2024-05-03 10:00:00", 1),
                                    convJson(13, "2024-05-02 10:00:00"), convJson(20, "2024-05-01 10:00:00", 0, 41)});
    }

private slots:
    void init() { w_ = std::make_unique<OpsTestEnv>(); }
    // Destroys the environment before the next `init` builds one. Without this, the assignment in
    // `init` would construct the new environment while the old one was still alive.
    void cleanup() { w_.reset(); }

    void deleteConversationRemovesItAndThoseDeletedWithIt() {
        QVERIFY(startWithFour());
        AppLang::set(QStringLiteral("ja"));
        // Besides 12 and 13, the reply lists a zero, a text and a null. These name no conversation
        // and must neither stop the removal nor touch 20, which is the one row left.
        w_->ops.setDeletedTogether(1, QJsonArray{12, 13, 0, "x", QJsonValue()});
        // Conversation 12 goes only as a companion of 1, so finding this separate list empty
        // afterwards shows that companions are removed here too, not just the id that was asked
        // for.
        e().contextStore().conversations.set({Conversation::fromJson(convJson(12, "2024-05-03 10:00:00"))});
        QVERIFY(runTask(e().ops().deleteConversation(1)));
        QCOMPARE(idsOf(e().conversations.value()), (QList<qint64>{20}));
        QVERIFY(e().contextStore().conversations.value().isEmpty());
        // The start total of 3 loses 2 with conversation 1, 1 with 12 and 0 with 13.
        QCOMPARE(e().unreadTotal.value(), 0);
        const RecordedRequest r = w_->sent("conversation_delete").first();
        QCOMPARE(r.formValue("conversation_id"), QString("1"));
        QCOMPARE(r.formValue("confirm"), QString("1"));
        QCOMPARE(r.formValue("ui_lang"), QString("ja"));  // the code as set, not the server's "jp"
        // Waits for the queue request to arrive, so the test does not depend on it having gone out
        // by the time the delete task finished.
        QVERIFY(w_->chat().waitForRequests(Route::chatAction("external_queue"), 1));
        QCOMPARE(w_->sent("external_queue").first().formValue("fresh"), QString("1"));
    }

    // Two independent choices make the four rows: whether the server calls the conversation gone
    // decides if it leaves the list, and whether it sent a text decides between that text and the
    // fixed fallback.
    void deleteConversationFailures_data() {
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("serverMessage");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("removed");
        QTest::newRow("gone, with the server's text") << true << "Already deleted" << "Already deleted" << true;
        QTest::newRow("gone, no text") << true << "" << "Could not delete right now. Try again." << true;
        QTest::newRow("refused") << false << "Not yours" << "Not yours" << false;
        QTest::newRow("refused, no text") << false << "" << "Could not delete right now. Try again." << false;
    }
    void deleteConversationFailures() {
        QFETCH(bool, gone);
        QFETCH(QString, serverMessage);
        QFETCH(QString, toast);
        QFETCH(bool, removed);
        QVERIFY(startWithFour());
        if (gone) w_->ops.setGone(12, serverMessage);
        else w_->ops.refuse("conversation_delete", 403, serverMessage);
        QSignalSpy toasts(&e(), &ChatController::toast);
        // The result is false even in the "gone" rows, where the conversation does leave the list:
        // it tells whether this delete succeeded, not whether the row disappeared.
        QVERIFY(!runTask(e().ops().deleteConversation(12)));
        QCOMPARE(toastTexts(toasts), QStringList{toast});
        QCOMPARE(!e().conversation(12).has_value(), removed);
        QCOMPARE(e().conversations.value().size(), removed ? 3 : 4);
    }

    // With no answer there is no word that the conversation is gone, so it has to stay. The
    // wording of the toast is left open; one toast with some text is enough.
    void deleteConversationWithoutConnection() {
        QVERIFY(startWithFour());
        w_->ops.setDown(true);
        QSignalSpy toasts(&e(), &ChatController::toast);
        QVERIFY(!runTask(e().ops().deleteConversation(12)));
        QCOMPARE(toasts.count(), 1);
        QVERIFY(!toasts.first().first().toString().isEmpty());
        QVERIFY(e().conversation(12).has_value());
    }

    void archiveRemovesFromTheMainListOnly() {
        QVERIFY(startWithFour());
        // Puts 12 in both lists, so the two checks below can tell a removal from the main list
        // from a removal everywhere.
        e().contextStore().conversations.set({Conversation::fromJson(convJson(12, "2024-05-03 10:00:00"))});
        runTask(e().ops().archiveForMe(12));
        QCOMPARE(idsOf(e().conversations.value()), (QList<qint64>{1, 13, 20}));
        QCOMPARE(idsOf(e().contextStore().conversations.value()), (QList<qint64>{12}));
        // 3 unread at the start, minus the 1 that belonged to conversation 12.
        QCOMPARE(e().unreadTotal.value(), 2);
        QCOMPARE(w_->sent("archive_for_me").first().formValue("conversation_id"), QString("12"));
    }

    void archiveFailureKeepsTheConversation() {
        QVERIFY(startWithFour());
        QSignalSpy toasts(&e(), &ChatController::toast);
        // This reply serves one request, so the second archive call below meets the 403 instead.
        // With no text to show, the toast falls back to the status, "HTTP 500".
        w_->chat().once(Route::chatAction("archive_for_me"), Reply::error(500));  // no text in the body
        runTask(e().ops().archiveForMe(12));
        QVERIFY(e().conversation(12).has_value());
        w_->ops.refuse("archive_for_me", 403, "Not a member");
        runTask(e().ops().archiveForMe(12));
        QVERIFY(e().conversation(12).has_value());
        QCOMPARE(toastTexts(toasts), (QStringList{"HTTP 500", "Not a member"}));
    }

    void muteWithoutConnectionStaysLocal() {
        QVERIFY(startWithFour());
        w_->ops.setDown(true);
        // The muted state is read from the conversation as well as from `mutedIds`, so watchers of
        // the list must be told. The check asks for at least one signal, as the exact number does
        // not matter.
        QSignalSpy convs(&e().conversations, &ObservableBase::changed);
        QSignalSpy toasts(&e(), &ChatController::toast);
        runTask(e().ops().setMuted(20, true));
        QVERIFY(e().mutedIds.value().contains(20));
        QVERIFY(Session::I().mutedConversationIds().contains(20));
        QVERIFY(e().conversation(20)->muted());
        QVERIFY(convs.count() >= 1);
        QCOMPARE(toasts.count(), 0);
        w_->ops.setDown(false);
        runTask(e().ops().setMuted(20, false));
        QVERIFY(!e().mutedIds.value().contains(20));
        QVERIFY(!e().conversation(20)->muted());
        // Takes the last request because the mute attempted without a connection may have been
        // recorded as well; the one of interest is the unmute, which sends "0".
        const RecordedRequest r = w_->sent("mute_conversation").last();
        QCOMPARE(r.formValue("conversation_id"), QString("20"));
        QCOMPARE(r.formValue("muted"), QString("0"));
    }

    void pinToggleTwice() {
        QVERIFY(startWithFour());
        QSignalSpy toasts(&e(), &ChatController::toast);
        e().ops().togglePinned(13);
        QCOMPARE(e().pinnedIds.value(), (QSet<qint64>{13}));
        QCOMPARE(Session::I().pinnedConversationIds(), (QSet<qint64>{13}));
        e().ops().togglePinned(13);
        QVERIFY(e().pinnedIds.value().isEmpty());
        QVERIFY(Session::I().pinnedConversationIds().isEmpty());
        QCOMPARE(toastTexts(toasts), (QStringList{"Conversation pinned", "Conversation unpinned"}));
        QCOMPARE(w_->chat().requestCount(), 0);  // a choice of this device only
    }

    void removeLocallyFromEveryList() {
        QVERIFY(startWithFour());
        e().contextStore().conversations.set({Conversation::fromJson(convJson(13, "2024-05-03 10:00:00"))});
        // Groups are matched by the same id as conversations: group 13 goes along with
        // conversation 13, and 14 shows that the rest of the list is kept.
        e().groups.set({GroupItem(QJsonObject{{"id", 13}, {"name", "Team"}}),
                        GroupItem(QJsonObject{{"id", 14}, {"name", "Other"}})});
        e().removeConversationLocally(13);
        QVERIFY(!e().conversation(13).has_value());
        QVERIFY(e().contextStore().conversations.value().isEmpty());
        QCOMPARE(e().groups.value().size(), 1);
        // Conversation 13 had nothing unread, so the total stays at 2 + 1 = 3.
        QCOMPARE(e().unreadTotal.value(), 3);
    }

    // User 41 is the other user of conversation 20, so the id is found in the local list and no
    // request is needed.
    void openDirectWithAnExistingConversationAsksNothing() {
        QVERIFY(startWithFour());
        QCOMPARE(runTask(e().ops().openDirectWith(41)), std::optional<qint64>(20));
        QCOMPARE(w_->count("open_conversation"), 0);
    }

    void openDirectWithAsksWhenOnlyAVisitorChatExists() {
        QJsonObject site = siteJson(30, "open");
        // Gives the site conversation the very user being looked for. A search by user id alone
        // would return 30; the expected 555 can only come from the server's reply.
        site.insert("other_user", QJsonObject{{"id", 55}, {"name", "Visitor"}});
        QVERIFY(w_->start(QJsonArray{site}));
        const std::optional<qint64> id = runTask(e().ops().openDirectWith(55));
        QCOMPARE(id, std::optional<qint64>(555));
        const RecordedRequest r = w_->sent("open_conversation").first();
        for (const char* key : {"user_id", "target_user_id", "other_user_id"}) QCOMPARE(r.formValue(key), QString("55"));
        QCOMPARE(r.formValue("limit"), QString("40"));
        QCOMPARE(r.formValue("full_messages"), QString("1"));
        QCOMPARE(e().conversation(555)->unreadCount(), 0);  // opened means read
        QCOMPARE(e().messagesFor(555).value().size(), 2);
        QCOMPARE(e().messagesFor(555).value().first().body(), QString("first"));  // in message order
        QVERIFY(e().hasMoreHistory(555));
    }

    // An empty optional marks the failure. Unlike archiving, which shows "HTTP 500" when the
    // server sends no text, opening shows a fixed sentence.
    void openDirectWithFailure() {
        QVERIFY(startWithFour());
        w_->ops.refuse("open_conversation", 500);
        QSignalSpy toasts(&e(), &ChatController::toast);
        QCOMPARE(runTask(e().ops().openDirectWith(99)), std::optional<qint64>());
        QCOMPARE(toastTexts(toasts), QStringList{"Could not open the conversation"});
    }

    // The photo has three states: no value leaves the field out of the request, an empty text
    // removes the photo, and a path sets a new one. Id 0 asks for a new group, whose id (900 here)
    // comes back from the server.
    void saveGroupFields_data() {
        QTest::addColumn<qint64>("conversationId");
        QTest::addColumn<std::optional<QString>>("photo");
        QTest::addColumn<qint64>("expectedId");
        QTest::newRow("new group, photo unchanged") << qint64(0) << std::optional<QString>() << qint64(900);
        QTest::newRow("edit, photo removed") << qint64(77) << std::optional<QString>(QString("")) << qint64(77);
        QTest::newRow("edit, new photo") << qint64(77) << std::optional<QString>(QString("media/9.png")) << qint64(77);
    }
    void saveGroupFields() {
        QFETCH(qint64, conversationId);
        QFETCH(std::optional<QString>, photo);
        QFETCH(qint64, expectedId);
        QVERIFY(startWithFour());
        const qint64 id = runTask(e().ops().saveGroup(conversationId, {4, 5}, QStringLiteral("Design"), photo));
        QCOMPARE(id, expectedId);
        const RecordedRequest r = w_->sent("save_group").first();
        QCOMPARE(r.formValue("conversation_id"), QString::number(conversationId));
        QCOMPARE(r.formValue("group_name"), QString("Design"));
        QCOMPARE(r.formValue("member_user_ids"), QString("[4,5]"));
        // `isNull` tells a field that was never sent from one sent empty. Comparing texts could
        // not do that, since Qt treats a null and an empty QString as equal.
        QCOMPARE(r.formValue("group_photo").isNull(), !photo.has_value());
        if (photo) QCOMPARE(r.formValue("group_photo"), *photo);
        QVERIFY(w_->chat().waitForRequests(Route::chatAction("bootstrap"), 1));
    }

    void groupFailuresReachTheCaller_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("save") << "save_group";
        QTest::newRow("delete") << "delete_group";
        QTest::newRow("leave") << "leave_group";
        QTest::newRow("members") << "group_members";
    }
    // Group operations hand the error to the caller as an ApiException instead of showing a toast,
    // and a refused one starts no refresh. An exception with another status leaves `thrown` false
    // and fails the test.
    void groupFailuresReachTheCaller() {
        QFETCH(QString, action);
        QVERIFY(startWithFour());
        w_->ops.refuse(action, 403, "no right");
        QSignalSpy toasts(&e(), &ChatController::toast);
        bool thrown = false;
        try {
            if (action == "save_group") runTask(e().ops().saveGroup(5, {4}, "x"));
            if (action == "delete_group") runTask(e().ops().deleteGroup(5));
            if (action == "leave_group") runTask(e().ops().leaveGroup(5));
            if (action == "group_members") runTask(e().ops().groupMembers(5));
        } catch (const ApiException& ex) {
            thrown = ex.status() == 403;
        }
        QVERIFY(thrown);
        QCOMPARE(toasts.count(), 0);
        QCOMPARE(w_->count("bootstrap"), 0);
    }

    void groupDeleteAndLeaveWaitForTheRefresh_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("delete") << "delete_group";
        QTest::newRow("leave") << "leave_group";
    }
    void groupDeleteAndLeaveWaitForTheRefresh() {
        QFETCH(QString, action);
        QVERIFY(startWithFour());
        // The server now lists conversation 1 alone. Dropping 12 locally would leave 1, 13 and 20,
        // so a list of just 1 right after the task proves that the refresh was finished before the
        // task was.
        w_->env.backend.setBlock("conversations", QJsonArray{convJson(1, "2024-05-04 10:00:00")});
        if (action == "delete_group") runTask(e().ops().deleteGroup(12));
        else runTask(e().ops().leaveGroup(12));
        QCOMPARE(w_->sent(action).first().formValue("conversation_id"), QString("12"));
        QCOMPARE(idsOf(e().conversations.value()), (QList<qint64>{1}));  // in line with the server already
    }

    void groupMembersReturnsTheReply() {
        QVERIFY(startWithFour());
        const QJsonObject reply = runTask(e().ops().groupMembers(12));
        QCOMPARE(reply.value("can_edit").toBool(), true);
        QCOMPARE(reply.value("members").toArray().size(), 1);
    }
};

QUILTA_TEST(ConversationOpsTest)
#include "test_conversation_ops.moc"
