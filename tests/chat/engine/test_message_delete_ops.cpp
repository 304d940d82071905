// Deleting messages for me or for everyone: the optimistic change, the restore of what the server
// refused or of everything when the request failed, the texts shown, and forwarding.
#include "ops_test_env.h"
#include "support/test_registry.h"

#include "chat/engine/message_delete.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

constexpr qint64 kConv = 5;

// Body and reaction are filled in so that deleting for everyone has something to clear and a
// restore has something to bring back.
QJsonObject msgJson(qint64 id, const QString& body, const QString& at) {
    return QJsonObject{{"id", id}, {"conversation_id", kConv}, {"body", body}, {"created_at", at}, {"user_id", 7},
                       {"reactions", QJsonArray{QJsonObject{{"emoji", "👍"}, {"count", 1}}}}};
}

// Builds new messages on each call, so tests can compare the list with an unchanged original.
// Times rise with the ids, which keeps the list in message order.
QList<Message> threeMessages() {
    return {Message::fromJson(msgJson(1, "one", "2024-05-01 10:00:01")),
            Message::fromJson(msgJson(2, "two", "2024-05-01 10:00:02")),
            Message::fromJson(msgJson(3, "three", "2024-05-01 10:00:03"))};
}

QList<qint64> idsIn(const QList<Message>& list) {
    QList<qint64> out;
    for (const Message& m : list) out << m.id();
    return out;
}

}  // namespace

class MessageDeleteOpsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<OpsTestEnv> w_;
    // Valid between init and cleanup only, since it reaches into the environment that they create
    // and destroy.
    ChatController& e() { return w_->e(); }
    Observable<QList<Message>>& list() { return e().messagesFor(kConv); }

    // Returns false instead of using QVERIFY itself, because that macro leaves only the function
    // it stands in. The caller wraps the result in QVERIFY and so stops the test.
    bool startWithMessages() {
        if (!w_->start(QJsonArray{convJson(kConv, "2024-05-01 10:00:03")})) return false;
        list().set(threeMessages());
        return true;
    }

private slots:
    // A new environment for every data row keeps requests, refusals and lists of one row out of
    // the next.
    void init() { w_ = std::make_unique<OpsTestEnv>(); }
    void cleanup() { w_.reset(); }

    void partialRefusalRestoresOnlyTheRefused_data() {
        QTest::addColumn<bool>("forEveryone");
        QTest::newRow("for me") << false;
        QTest::newRow("for everyone") << true;
    }
    // The server accepts 1 and 2 and refuses 3. Deleting for me takes 1 and 2 out of the list,
    // leaving {3}; deleting for everyone keeps all three ids but turns 1 and 2 into emptied,
    // deleted entries. The return value counts what was really deleted, so it is 2 in both cases.
    void partialRefusalRestoresOnlyTheRefused() {
        QFETCH(bool, forEveryone);
        QVERIFY(startWithMessages());
        w_->ops.refuseDeletion(3, "Too old to delete");
        // The spy records only signals sent after it is created, so it has to exist before the
        // task runs.
        QSignalSpy toasts(&e(), &ChatController::toast);
        const int deleted = runTask(e().ops().deleteMessages(kConv, threeMessages(), forEveryone));
        QCOMPARE(deleted, 2);
        QCOMPARE(toastTexts(toasts), QStringList{"Too old to delete"});
        const QList<Message> now = list().value();
        if (forEveryone) {
            QCOMPARE(idsIn(now), (QList<qint64>{1, 2, 3}));
            for (int i : {0, 1}) {
                QVERIFY(now[i].isDeleted());
                QVERIFY(now[i].body().isEmpty());
                QVERIFY(now[i].reactions().isEmpty());
            }
        } else {
            QCOMPARE(idsIn(now), (QList<qint64>{3}));
        }
        // Message 3 is last in both outcomes, so one comparison covers both scopes.
        QVERIFY(now.last() == threeMessages().last());  // back exactly as it was
        // The new list must also be queued for the message store, not only shown.
        QVERIFY(e().messageStore(kConv).hasPendingWrite());

        const RecordedRequest r = w_->sent("delete_messages").first();
        QCOMPARE(r.formValue("conversation_id"), QString::number(kConv));
        // The ids travel as one form field holding a compact JSON list. Message 3 is in it because
        // the refusal comes from the server, not from a check beforehand.
        QCOMPARE(r.formValue("message_ids"), QString("[1,2,3]"));
        QCOMPARE(r.formValue("scope"), forEveryone ? QString("all") : QString("me"));
        QVERIFY(r.formValue("client").endsWith(" macOS"));
    }

    // The toast depends on the kind of failure and not on the scope, so each text appears with
    // both scopes.
    void failureRestoresEverything_data() {
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("forEveryone");
        QTest::addColumn<QString>("toast");
        const QString none = "No connection: nothing was deleted. Try again.";
        QTest::newRow("no connection, for me") << true << false << none;
        QTest::newRow("no connection, for everyone") << true << true << none;
        QTest::newRow("server error, for me") << false << false << "Could not delete.";
        QTest::newRow("server error, for everyone") << false << true << "Could not delete.";
    }
    void failureRestoresEverything() {
        QFETCH(bool, down);
        QFETCH(bool, forEveryone);
        QFETCH(QString, toast);
        QVERIFY(startWithMessages());
        if (down) w_->ops.setDown(true);
        else w_->ops.refuse("delete_messages", 500, "");
        // A message that arrived meanwhile stays where it belongs.
        QList<Message> withNew = threeMessages();
        withNew.append(Message::fromJson(msgJson(4, "four", "2024-05-01 10:00:04")));
        list().set(withNew);
        QSignalSpy toasts(&e(), &ChatController::toast);
        // 1 and 3 are chosen while 2 and 4 stay. The restore must therefore put them back between
        // the others, giving 1, 2, 3, 4; appending them would give 2, 4, 1, 3.
        const QList<Message> chosen{threeMessages()[0], threeMessages()[2]};
        QCOMPARE(runTask(e().ops().deleteMessages(kConv, chosen, forEveryone)), 0);
        QCOMPARE(toastTexts(toasts), QStringList{toast});
        QVERIFY(list().value() == withNew);  // every message back, in message order
    }

    // The call line is refused for its source and the draft for its id of 0. With no id left to
    // send, the task ends with 0 and makes no request.
    void nothingDeletableSendsNothing() {
        QVERIFY(startWithMessages());
        QJsonObject call = msgJson(8, "", "2024-05-01 10:00:05");
        call.insert("source", "call_log");
        QJsonObject pending = msgJson(0, "draft", "2024-05-01 10:00:06");
        pending.insert("client_msg_id", "flt-0123456789abcdef0123456789abcdef");
        const QList<Message> chosen{Message::fromJson(call), Message::fromJson(pending)};
        QCOMPARE(runTask(e().ops().deleteMessages(kConv, chosen, true)), 0);
        QCOMPARE(w_->count("delete_messages"), 0);
        QVERIFY(list().value() == threeMessages());
    }

    void replyPolicyAndServerCopiesApply() {
        QVERIFY(startWithMessages());
        w_->ops.setDeletePolicy(QJsonObject{{"for_everyone", "1"}, {"for_everyone_minutes", 15}});
        // Giving the test server a policy changes nothing locally yet. The values arrive with the
        // reply to the delete request, so the flag is false here and true after the task.
        QVERIFY(!MessageDeletePolicy::forEveryone());
        runTask(e().ops().deleteMessages(kConv, {threeMessages()[1]}, true));
        QVERIFY(MessageDeletePolicy::forEveryone());
        QCOMPARE(MessageDeletePolicy::forEveryoneMinutes(), 15);
    }

    void refusalWithoutReasonSaysTheFixedText() {
        QVERIFY(startWithMessages());
        QSignalSpy toasts(&e(), &ChatController::toast);
        // Deleted list missing entirely: nothing was deleted.
        w_->chat().once(Route::chatAction("delete_messages"), Reply::json(QJsonObject{{"deleted", "nope"}}));
        QCOMPARE(runTask(e().ops().deleteMessages(kConv, threeMessages(), false)), 0);
        QCOMPARE(toastTexts(toasts), QStringList{"Could not delete."});
        QVERIFY(list().value() == threeMessages());
    }

    void forwardToasts_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<QString>("toast");
        QTest::newRow("known target") << false << qint64(5) << "Forwarded to Conversation 5";
        // A target that is not in the conversation list has no title to show, so the text ends
        // after "to ". The message is still sent.
        QTest::newRow("unknown target") << false << qint64(77) << "Forwarded to ";
        QTest::newRow("failure") << true << qint64(5) << "Could not forward the message.";
    }
    void forwardToasts() {
        QFETCH(bool, fails);
        QFETCH(qint64, target);
        QFETCH(QString, toast);
        QVERIFY(startWithMessages());
        AppLang::set(QStringLiteral("ja"));
        if (fails) w_->ops.refuse("forward_message", 500);
        QSignalSpy toasts(&e(), &ChatController::toast);
        // Switching from ja to en just before the call shows that toast and ui_lang follow the
        // language in force when forward runs.
        AppLang::set(QStringLiteral("en"));
        runTask(e().ops().forward(target, threeMessages()[1]));
        QCOMPARE(toastTexts(toasts), QStringList{toast});
        // Checked for the failing row as well: the request is recorded even when the server
        // refuses it.
        const RecordedRequest r = w_->sent("forward_message").first();
        QCOMPARE(r.formValue("message_id"), QString("2"));
        QCOMPARE(r.formValue("conversation_id"), QString::number(target));
        QCOMPARE(r.formValue("ui_lang"), QString("en"));
        QVERIFY(list().value() == threeMessages());  // nothing inserted locally
    }

    void forwardSendsTheServersLanguageCode() {
        QVERIFY(startWithMessages());
        AppLang::set(QStringLiteral("ja"));
        runTask(e().ops().forward(5, threeMessages()[0]));
        // The app's code "ja" is sent as "jp", while "en" goes out unchanged in forwardToasts.
        QCOMPARE(w_->sent("forward_message").first().formValue("ui_lang"), QString("jp"));
    }
};

QUILTA_TEST(MessageDeleteOpsTest)
#include "test_message_delete_ops.moc"
