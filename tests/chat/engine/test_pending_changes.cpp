// Changes made while the server could not be reached: each is sent again when the connection
// comes back, on foreground and after a workspace refresh, until the server accepts it (then it
// is sent no more) or refuses it (then the local change is undone and the reason shown). The timed
// presence refresh leaves an unconfirmed manual choice alone.
#include "ops_test_env.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"

#include "core/net/session.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Drives the engine against a test server through one cycle: a change is made while requests fail,
// it shows locally and is kept as pending, then a trigger sends it again and the server's answer
// settles it. Site actions are held as "conversation:action" entries, and the manual presence has
// a pending mark of its own. The tests read both sides, the local state and the requests the
// server recorded. Triggers return before the answer is in, so the tests wait for the pending
// state to clear before they look at the outcome.
const Route kPresence = Route::chatAction(QStringLiteral("presence"));

}  // namespace

// Each test and each data row gets its own environment from init, and cleanup destroys it even
// after a failure, so no pending change or recorded request passes from one test to the next.
class PendingChangesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<OpsTestEnv> w_;
    ChatController& e() { return w_->e(); }

    void goOfflineAndBack() {
        // Reports the loss first so that the WiFi report is a real return of the connection. This
        // changes only what the device says about its network; whether the server answers is set
        // separately with setDown, which has to be lifted before this call.
        w_->env.connectivity->report({ConnectionKind::None});
        w_->env.connectivity->report({ConnectionKind::WiFi});
    }

private slots:
    void init() { w_ = std::make_unique<OpsTestEnv>(); }
    void cleanup() { w_.reset(); }

    void siteActionIsSentOnceWhenBackOnline() {
        QVERIFY(w_->start(QJsonArray{siteJson(30, "open", 3)}));
        w_->ops.setDown(true);
        runTask(e().site().action(30, "assign_conversation"));
        QCOMPARE(e().site().pendingActions(), QStringList{"30:assign_conversation"});
        // The attempts made while the server was down are counted, not assumed to be one, and the
        // later checks expect exactly one more than that.
        const int failed = w_->count("assign_conversation");

        w_->ops.setDown(false);
        // What the server holds once it has accepted the assignment.
        w_->env.backend.setBlock("conversations", QJsonArray{siteJson(30, "open", 7)});
        goOfflineAndBack();
        QVERIFY(w_->chat().waitForRequests(Route::chatAction("assign_conversation"), failed + 1));
        QVERIFY(waitUntil([this] { return e().site().pendingActions().isEmpty(); }, 5000));
        QCOMPARE(e().conversation(30)->assignedUserId().value_or(0), qint64(7));

        // Accepted: later triggers send nothing more.
        RepliesTaken replies(w_->chat());
        e().onForeground();
        goOfflineAndBack();
        // An unchanged count proves nothing while a request may still be on its way, so the sync
        // and the replies are awaited before counting.
        QVERIFY(waitUntil([this] { return !e().syncing.value(); }, 5000));
        QVERIFY(replies.waitAll());
        QCOMPARE(w_->count("assign_conversation"), failed + 1);
    }

    void triggers_data() {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("foreground") << "foreground";
        QTest::newRow("workspace refresh") << "refresh";
        QTest::newRow("back online") << "online";
    }
    void triggers() {
        QFETCH(QString, trigger);
        QVERIFY(w_->start(QJsonArray{siteJson(30, "open", 7)}));
        w_->ops.setDown(true);
        runTask(e().site().action(30, "resolve_conversation"));
        QCOMPARE(e().site().pendingActions().size(), 1);
        w_->ops.setDown(false);
        // Forgets the attempts that failed while the server was down; otherwise the wait for one
        // request below would be met by an old one.
        w_->chat().clearRequests();
        if (trigger == "foreground") e().onForeground();
        if (trigger == "refresh") runTask(e().refreshWorkspace(true));
        if (trigger == "online") goOfflineAndBack();
        QVERIFY(w_->chat().waitForRequests(Route::chatAction("resolve_conversation"), 1));
        QVERIFY(waitUntil([this] { return e().site().pendingActions().isEmpty(); }, 5000));
    }

    void refusalRollsBackWithTheReason() {
        // The empty status matters: assigning also turns it into "open" locally, so a refusal has
        // three things to put back, the user id, the user's name and the status.
        QVERIFY(w_->start(QJsonArray{siteJson(30, "", 3)}));
        w_->ops.setDown(true);
        runTask(e().site().action(30, "assign_conversation"));
        QCOMPARE(e().conversation(30)->siteStatus(), QString("open"));
        w_->ops.setDown(false);
        w_->ops.refuse("assign_conversation", 409, "Ana took this ticket");
        // Created after the offline action, so that only toasts from the resend are counted.
        QSignalSpy toasts(&e(), &ChatController::toast);
        e().onForeground();
        QVERIFY(waitUntil([this] { return e().site().pendingActions().isEmpty(); }, 5000));
        QCOMPARE(toastTexts(toasts), QStringList{"Ana took this ticket"});
        const Conversation back = *e().conversation(30);
        QCOMPARE(back.assignedUserId().value_or(0), qint64(3));
        QCOMPARE(back.assignedUserName(), QString("Agent 3"));
        QCOMPARE(back.siteStatus(), QString(""));
    }

    void immediateRefusalRollsBackAtOnce() {
        QVERIFY(w_->start(QJsonArray{siteJson(30, "open", 7)}));
        w_->ops.refuse("archive_conversation", 403, "");
        QSignalSpy toasts(&e(), &ChatController::toast);
        runTask(e().site().action(30, "archive_conversation"));
        QCOMPARE(e().conversation(30)->siteStatus(), QString("open"));
        QVERIFY(e().site().pendingActions().isEmpty());
        QCOMPARE(toasts.count(), 1);
        // The server did answer here, so the one toast must not promise a later sync, even though
        // the refusal came without a message.
        QVERIFY(!toasts.first().first().toString().contains("will sync"));
    }

    void newestChangePerTargetIsKept() {
        QVERIFY(w_->start(QJsonArray{siteJson(30, "open", 3), siteJson(31, "open", 3)}));
        w_->ops.setDown(true);
        runTask(e().site().action(30, "assign_conversation"));
        const int assignAttempts = w_->count("assign_conversation");
        runTask(e().site().action(30, "resolve_conversation"));
        runTask(e().site().action(30, "transfer_conversation"));  // replaces the assignment
        runTask(e().site().action(31, "archive_conversation"));
        runTask(e().site().action(30, "archive_conversation"));   // replaces the resolution
        // Assign and transfer compete for the assignee, resolve and archive for the status, and a
        // newer change takes the place of an older one for the same conversation and target. It
        // also moves to the end: the resolution of 30 was made before the archiving of 31, but the
        // archiving of 30 that replaces it comes after.
        QCOMPARE(e().site().pendingActions(),
                 (QStringList{"30:transfer_conversation", "31:archive_conversation", "30:archive_conversation"}));

        // A refusal of the newest assignee change goes back to before the first one.
        w_->ops.setDown(false);
        w_->ops.refuse("transfer_conversation", 403, "no");
        e().onForeground();
        QVERIFY(waitUntil([this] { return e().site().pendingActions().isEmpty(); }, 5000));
        // The transfer has to inherit the undo value of the assignment it replaced. Taking the
        // assignee at the time of the transfer would bring back one the server never accepted, not
        // user 3.
        QCOMPARE(e().conversation(30)->assignedUserId().value_or(0), qint64(3));
        QCOMPARE(w_->count("assign_conversation"), assignAttempts);  // the replaced change is never sent
    }

    void stillUnreachableKeepsTheChange() {
        QVERIFY(w_->start(QJsonArray{siteJson(30, "open", 3)}));
        w_->ops.setDown(true);
        runTask(e().site().action(30, "resolve_conversation"));
        runTask(e().resendPendingChanges());
        // A failed resend neither drops the entry nor adds a second one.
        QCOMPARE(e().site().pendingActions().size(), 1);
        QCOMPARE(e().conversation(30)->siteStatus(), QString("resolved"));
    }

    void signOutDropsPendingChanges() {
        QVERIFY(w_->start(QJsonArray{siteJson(30, "open", 3)}));
        w_->ops.setDown(true);
        runTask(e().site().action(30, "resolve_conversation"));
        runTask(e().stop());
        QVERIFY(e().site().pendingActions().isEmpty());
        w_->ops.setDown(false);
        w_->chat().clearRequests();
        runTask(e().resendPendingChanges());
        // The server answers again by now, so a count of 0 means there was nothing left to send,
        // not that sending failed.
        QCOMPARE(w_->count("resolve_conversation"), 0);
    }

    void manualPresenceIsSentAgainAndTheTickLeavesIt() {
        ManualClock& clock = w_->env.api.useManualClock(1'700'000'000'000);
        w_->env.backend.setCurrentUser(QJsonObject{{"id", 7}, {"presence", "online"}, {"manual_status", "auto"}});
        QVERIFY(w_->start(QJsonArray{}));
        runTask(e().presenceStore().refreshMine());
        // Only the next presence request gets this error; the later ones are answered normally, so
        // the resend can succeed.
        w_->chat().once(kPresence, Reply::error(503));
        QSignalSpy toasts(&e(), &ChatController::toast);
        runTask(e().presenceStore().update("busy"));
        QCOMPARE(toastTexts(toasts), QStringList{quilta::s("toast_status_saved_local")});
        QVERIFY(e().presenceStore().hasPending());

        // The timed refresh answers with the server's old choice: the pending one stays shown.
        const int before = w_->chat().requestCount(kPresence);
        clock.advance(PresenceStore::kPeriodMs);
        QVERIFY(w_->chat().waitForRequests(kPresence, before + 1));
        // The reply has to be fully handled before the checks below, as it is the reply that could
        // overwrite the choice.
        QVERIFY(waitUntil([this] { return !e().presenceStore().refreshing(); }, 5000));
        QCOMPARE(Session::I().user()->manualPresence(), QString("busy"));
        QCOMPARE(Session::I().user()->presence(), QString("busy"));

        goOfflineAndBack();
        QVERIFY(waitUntil([this] { return !e().presenceStore().hasPending(); }, 5000));
        const QList<RecordedRequest> sent = w_->chat().requests(kPresence);
        QCOMPARE(sent.last().formValue("manual_presence"), QString("busy"));
        QCOMPARE(w_->env.backend.currentUser().value("manual_status").toString(), QString("busy"));
        const int after = w_->chat().requestCount(kPresence);
        RepliesTaken replies(w_->chat());
        e().onForeground();  // sends the refresh only, not the choice again
        QVERIFY(w_->chat().waitForRequests(kPresence, after + 1));
        QVERIFY(replies.waitAll());
        int choices = 0;
        for (const RecordedRequest& r : w_->chat().requests(kPresence))
            if (r.formValue("manual_presence") == "busy") ++choices;
        QCOMPARE(choices, 2);  // the failed attempt and the accepted one
    }

    void refusedManualPresenceRollsBack() {
        w_->env.backend.setCurrentUser(QJsonObject{{"id", 7}, {"presence", "online"}, {"manual_status", "auto"}});
        QVERIFY(w_->start(QJsonArray{}));
        runTask(e().presenceStore().refreshMine());
        w_->chat().once(kPresence, Reply::error(503));
        runTask(e().presenceStore().update("away"));
        // Set up only after the first attempt has used the 503, so this refusal meets the resend.
        w_->chat().once(kPresence, Reply::error(403, "refused", "Status locked by your admin"));
        QSignalSpy toasts(&e(), &ChatController::toast);
        goOfflineAndBack();
        QVERIFY(waitUntil([this] { return !e().presenceStore().hasPending(); }, 5000));
        QVERIFY(waitUntil([] { return Session::I().user()->manualPresence() == "auto"; }, 5000));
        QCOMPARE(Session::I().user()->presence(), QString("online"));
        QVERIFY(toastTexts(toasts).contains("Status locked by your admin"));
    }
};

QUILTA_TEST(PendingChangesTest)
#include "test_pending_changes.moc"
