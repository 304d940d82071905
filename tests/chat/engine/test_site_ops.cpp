// Website-visitor and portal conversations: the optimistic change of each workflow action, its
// request and toast, opening and leaving portal threads, and the website tools' gate.
#include "ops_test_env.h"
#include "support/test_registry.h"

#include "core/net/api_exception.h"
#include "core/net/session.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

// Every test gets its own OpsTestEnv, made in init() and destroyed in cleanup(), so requests,
// replies and conversations set up in one test are not seen by the next. w_ is null outside a
// test, which is why e() can be used only between those two calls.
class SiteOpsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<OpsTestEnv> w_;
    ChatController& e() { return w_->e(); }

private slots:
    void init() { w_ = std::make_unique<OpsTestEnv>(); }
    void cleanup() { w_.reset(); }

    void workflowActions_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("assignee");
        QTest::addColumn<QString>("expectedStatus");
        QTest::addColumn<qint64>("expectedAssignee");  // -1: no assignee
        QTest::addColumn<QString>("toast");
        // The signed-in user has id 7 here, so taking over turns assignee 0 into 7. The empty
        // status becomes "open" in the same step.
        QTest::newRow("assign, no status") << "assign_conversation" << "" << qint64(0) << "open" << qint64(7)
                                           << "You took over the ticket";
        // Taking over must not reopen a ticket: "resolved" stays, while the earlier assignee 3 is
        // replaced by 7.
        QTest::newRow("assign keeps resolved") << "assign_conversation" << "resolved" << qint64(3) << "resolved"
                                               << qint64(7) << "You took over the ticket";
        // A transfer clears the assignee and leaves the status alone. The -1 stands for an empty
        // optional, which the test checks with has_value() rather than by comparing numbers.
        QTest::newRow("transfer") << "transfer_conversation" << "open" << qint64(7) << "open" << qint64(-1)
                                  << "Ticket transferred";
        QTest::newRow("archive") << "archive_conversation" << "open" << qint64(7) << "archived" << qint64(7)
                                 << "Ticket archived";
        QTest::newRow("resolve") << "resolve_conversation" << "open" << qint64(7) << "resolved" << qint64(7)
                                 << "Ticket resolved";
        // An action outside the four above is still sent, but it changes neither status nor
        // assignee and shows no toast.
        QTest::newRow("other action") << "website_mark_spam" << "open" << qint64(7) << "open" << qint64(7) << "";
    }
    // Checks two moments of one action: the local state while the request is still open, then the
    // toast, the form fields and the follow-up bootstrap once the action has finished.
    void workflowActions() {
        QFETCH(QString, action);
        QFETCH(QString, status);
        QFETCH(qint64, assignee);
        QFETCH(QString, expectedStatus);
        QFETCH(qint64, expectedAssignee);
        QFETCH(QString, toast);
        QVERIFY(w_->start(QJsonArray{siteJson(30, status, assignee)}));
        // The server answers slowly, so the local change shows before it.
        w_->chat().once(Route::chatAction(action), Reply::json(QJsonObject{{"ok", true}}).after(150));
        QSignalSpy toasts(&e(), &ChatController::toast);
        bool done = false;
        // The lambda captures nothing and takes all it needs as parameters. Parameters are copied
        // into the coroutine frame, whereas captures would live in this temporary lambda object,
        // which is gone at the end of the statement while the coroutine is still suspended. A
        // QCoro task starts running when it is called, so the local change has been made by the
        // time this call returns.
        [](ChatController* c, QString a, bool* d) -> QCoro::Task<void> {
            co_await c->site().action(30, a);
            *d = true;
        }(&e(), action, &done);
        // No event loop has run since the call, so the delayed reply cannot have been handled yet
        // and this is purely the local change. The copy also keeps the checks below apart from
        // later updates of the store.
        const Conversation local = *e().conversation(30);
        QCOMPARE(local.siteStatus(), expectedStatus);
        if (expectedAssignee < 0) {
            QVERIFY(!local.assignedUserId().has_value());
            QVERIFY(local.assignedUserName().isEmpty());
        } else {
            // value_or(0) turns a missing assignee into 0, which differs from the expected 7 and
            // so fails the comparison instead of reading an empty optional.
            QCOMPARE(local.assignedUserId().value_or(0), expectedAssignee);
        }
        QVERIFY(waitUntil([&] { return done; }, 5000));
        // The whole list is compared, so a second toast would fail the test as much as a wrong
        // text. An empty column means that no toast at all may appear.
        QCOMPARE(toastTexts(toasts), toast.isEmpty() ? QStringList() : QStringList{toast});
        // Waiting for done above guarantees that the request has been recorded, so first() has
        // something to return. The id goes out under two field names, and both must carry it.
        const RecordedRequest r = w_->sent(action).first();
        QCOMPARE(r.formValue("conversation_id"), QString("30"));
        QCOMPARE(r.formValue("chat_id"), QString("30"));
        QVERIFY(w_->chat().waitForRequests(Route::chatAction("bootstrap"), 1));  // brought in line with the server
    }

    void serverCopyIsUpserted() {
        QVERIFY(w_->start(QJsonArray{siteJson(30, "open")}));
        QJsonObject copy = siteJson(30, "resolved", 9);
        copy.remove("name");  // a partial copy keeps what it does not carry
        // Resolving by itself leaves the assignee as it was, so the 9 checked below shows that the
        // copy in the reply was merged into the stored conversation.
        w_->ops.setSiteCopy(30, copy);
        runTask(e().site().action(30, "resolve_conversation"));
        QCOMPARE(e().conversation(30)->assignedUserId().value_or(0), qint64(9));
        QCOMPARE(e().conversation(30)->name(), QString("Visitor 30"));
    }

    // With the third argument set to true, a failed action shows no toast. The takeover is not
    // rolled back either: the assignee goes from 3 to 7 and stays there although the server is
    // down.
    void silentFailureShowsNothingAndKeepsTheChange() {
        QVERIFY(w_->start(QJsonArray{siteJson(30, "open", 3)}));
        w_->ops.setDown(true);
        QSignalSpy toasts(&e(), &ChatController::toast);
        runTask(e().site().action(30, "assign_conversation", true));
        QCOMPARE(toasts.count(), 0);
        QCOMPARE(e().conversation(30)->assignedUserId().value_or(0), qint64(7));
    }

    // Without the silent flag the same kind of failure is told to the user: the usual toast text
    // gets a suffix, in one single toast, and the local "archived" status stays.
    void failureSaysItWillSync() {
        QVERIFY(w_->start(QJsonArray{siteJson(30, "open", 3)}));
        w_->ops.setDown(true);
        QSignalSpy toasts(&e(), &ChatController::toast);
        runTask(e().site().action(30, "archive_conversation"));
        QCOMPARE(toastTexts(toasts), QStringList{"Ticket archived (will sync when the server accepts)"});
        QCOMPARE(e().conversation(30)->siteStatus(), QString("archived"));
    }

    // The local change needs a stored conversation but the request does not. Action on id 99 is
    // sent once and must not leave a made-up conversation behind.
    void unknownConversationStillSends() {
        QVERIFY(w_->start(QJsonArray{}));
        runTask(e().site().action(99, "assign_conversation"));
        QCOMPARE(w_->count("assign_conversation"), 1);
        QVERIFY(!e().conversation(99).has_value());
    }

    void siteFlowAddsTheLanguage() {
        QVERIFY(w_->start(QJsonArray{}));
        AppLang::set(QStringLiteral("ja"));
        // The number 30 in the extra fields arrives as the form text "30", with ui_lang added
        // beside it.
        const QJsonObject reply = runTask(e().site().flow("website_profile", QJsonObject{{"conversation_id", 30}}));
        QCOMPARE(reply.value("ok").toBool(), true);
        const RecordedRequest r = w_->sent("website_profile").first();
        QCOMPARE(r.formValue("conversation_id"), QString("30"));
        QCOMPARE(r.formValue("ui_lang"), QString("ja"));
        w_->ops.refuse("website_profile", 422, "bad");
        // flow() passes a refusal on to its caller as an ApiException, unlike action(), which
        // deals with the failure itself. Callers of flow() have to catch it.
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(e().site().flow("website_profile", QJsonObject{})));
    }

    void reopenThread() {
        QVERIFY(w_->start(QJsonArray{siteJson(30, "resolved")}));
        // Thread id 0 means that there is no thread to reopen, so the call ends without a request.
        runTask(e().site().reopenThread(Conversation::fromJson(QJsonObject{{"id", 31}, {"thread_id", 0}})));
        QCOMPARE(w_->count("website_reopen"), 0);
        runTask(e().site().reopenThread(*e().conversation(30)));
        // The thread's id is sent, not the conversation's: the fixture gives conversation 30 the
        // thread 1030.
        QCOMPARE(w_->sent("website_reopen").first().formValue("thread_id"), QString("1030"));
        QVERIFY(w_->chat().waitForRequests(Route::chatAction("bootstrap"), 1));
        w_->ops.refuse("website_reopen", 409, "closed for good");
        // The spy is made after the successful reopening, so its list holds just the toast of the
        // refused one, which shows the server's own words.
        QSignalSpy toasts(&e(), &ChatController::toast);
        runTask(e().site().reopenThread(*e().conversation(30)));
        QCOMPARE(toastTexts(toasts), QStringList{"closed for good"});
    }

    void openExternalCases_data() {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QJsonObject>("reply");  // empty: the fake's default
        QTest::addColumn<bool>("asks");
        QTest::addColumn<qint64>("expected");  // 0: none
        QTest::addColumn<qint64>("upserted");  // 0: none
        // A participant with a known conversation is taken straight there: 44 comes back without
        // any request.
        QTest::newRow("already taking part") << QJsonObject{{"is_participant", true}, {"conversation_id", 44}, {"thread_id", 4}}
                                             << QJsonObject() << false << qint64(44) << qint64(0);
        // Being a participant is not enough. Conversation id 0 counts as none, so the server is
        // asked, and the fake answers with 300 plus the thread id, here 304.
        QTest::newRow("participant without conversation")
            << QJsonObject{{"is_participant", true}, {"conversation_id", 0}, {"thread_id", 4}} << QJsonObject() << true
            << qint64(304) << qint64(304);
        QTest::newRow("joins") << QJsonObject{{"thread_id", 6}} << QJsonObject() << true << qint64(306) << qint64(306);
        // The conversation in a reply is stored even if the reply has no id of its own at the top
        // level. The caller then gets no id, though conversation 88 is in the store.
        QTest::newRow("reply without an id")
            << QJsonObject{{"thread_id", 6}}
            << QJsonObject{{"conversation", QJsonObject{{"id", 88}, {"external", QJsonObject{{"kind", "client"}}}}}} << true
            << qint64(0) << qint64(88);
    }
    void openExternalCases() {
        QFETCH(QJsonObject, item);
        QFETCH(QJsonObject, reply);
        QFETCH(bool, asks);
        QFETCH(qint64, expected);
        QFETCH(qint64, upserted);
        QVERIFY(w_->start(QJsonArray{}));
        AppLang::set(QStringLiteral("ja"));
        if (!reply.isEmpty()) w_->ops.setExternalOpenReply(reply);
        const std::optional<qint64> id = runTask(e().site().openExternal(ExternalQueueItem(item)));
        // An empty optional reads as 0 here, matching the 0 that stands for "none" in the table.
        QCOMPARE(id.value_or(0), expected);
        QCOMPARE(w_->count("external_open"), asks ? 1 : 0);
        if (asks) {
            const RecordedRequest r = w_->sent("external_open").first();
            QCOMPARE(r.formValue("thread_id"), QString::number(item.value("thread_id").toInteger()));
            QCOMPARE(r.formValue("ui_lang"), QString("ja"));
        }
        if (upserted) QVERIFY(e().conversation(upserted).has_value());
    }

    void openExternalFailureShowsTheServerText() {
        QVERIFY(w_->start(QJsonArray{}));
        w_->ops.refuse("external_open", 403, "Taken by someone else");
        QSignalSpy toasts(&e(), &ChatController::toast);
        // A refusal does not throw. It ends in an empty optional, and the reason reaches the user
        // through the toast.
        QCOMPARE(runTask(e().site().openExternal(ExternalQueueItem(QJsonObject{{"thread_id", 6}}))), std::optional<qint64>());
        QCOMPARE(toastTexts(toasts), QStringList{"Taken by someone else"});
    }

    void leaveExternalRemovesEverywhere() {
        QVERIFY(w_->start(QJsonArray{convJson(50, "2024-05-01 10:00:00"), convJson(51, "2024-05-01 09:00:00")}));
        // Conversation 50 is placed in the context store and the group list as well as the main
        // list, because leaving has to clear all three. Conversation 51 is there to show that the
        // others stay.
        e().contextStore().conversations.set({Conversation::fromJson(convJson(50, "2024-05-01 10:00:00"))});
        e().groups.set({GroupItem(QJsonObject{{"id", 50}})});
        QVERIFY(runTask(e().site().leaveExternal(50)));
        QVERIFY(!e().conversation(50).has_value());
        QCOMPARE(idsOf(e().conversations.value()), (QList<qint64>{51}));
        QVERIFY(e().contextStore().conversations.value().isEmpty());
        QVERIFY(e().groups.value().isEmpty());
        QVERIFY(w_->chat().waitForRequests(Route::chatAction("external_queue"), 1));

        // When the server refuses, leaveExternal() returns false, the conversation is still listed
        // and one toast is shown.
        w_->ops.refuse("external_leave", 500);
        QSignalSpy toasts(&e(), &ChatController::toast);
        QVERIFY(!runTask(e().site().leaveExternal(51)));
        QVERIFY(e().conversation(51).has_value());
        QCOMPARE(toasts.count(), 1);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// below, after the class definition.
QUILTA_TEST(SiteOpsTest)
#include "test_site_ops.moc"
