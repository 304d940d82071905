// The notification action handler against the fake chat server over loopback: which actions it
// sends, with which fields and headers, whose token, what removes the notification, and how long
// it waits for the server.
#include "chat/engine/conversation_notifications.h"
#include "core/net/api_test_env.h"
#include "core/text/app_lang.h"
#include "desktop/engine_link.h"
#include "desktop/notification_actions.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QRegularExpression>

using namespace quilta;
using namespace quilta::test;

namespace {

// Hands notification responses to handleNotificationAction() and checks three things: the requests
// at the fake chat server, the ids given to the canceller and the calls made through EngineLink.
// init() gives each test a new environment, an empty list of ids and a server that accepts both
// actions, so a test only replaces the answer it wants to be different. The tests run the handler
// to its end with runTask(), except the time-out one: it has to move the clock while the handler
// is still waiting, so it starts runActionFlagged() and watches the flag.
QCoro::Task<void> runActionFlagged(NotificationResponse response, bool* done) {
    co_await handleNotificationAction(std::move(response));
    *done = true;
}

// Writes the id as a JSON number: 12 gives {"conversation_id":12}. The row with the id as text
// spells out its own payload.
QString payloadOf(qint64 id) { return QStringLiteral("{\"conversation_id\":%1}").arg(id); }

}  // namespace

class NotificationActionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ApiTestEnv> env_;
    // Ids whose notification the handler asked to remove, in order. An empty list means that the
    // notification stayed.
    QList<qint64> cancelled_;

    // Usable only between init() and cleanup(), while env_ is set.
    FakeHttpServer& chat() { return env_->servers.chat(); }

private slots:
    void init() {
        env_ = std::make_unique<ApiTestEnv>();
        cancelled_.clear();
        // Stands in for the removal of a real notification. It captures this object, so cleanup()
        // puts an empty function in its place.
        setConversationNotificationCanceller([this](qint64 id) { cancelled_ << id; });
        chat().on(Route::chatAction("mark_read"), Reply::json(QJsonObject{{"ok", true}}));
        chat().on(Route::chatAction("send_message"), Reply::json(QJsonObject{{"ok", true}}));
    }
    void cleanup() {
        setConversationNotificationCanceller({});
        env_.reset();
    }

    void sendsWhatTheActionAsks_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("sent");  // the chat action sent, empty for none
        QTest::addColumn<QString>("body");
        QTest::newRow("read") << "read" << payloadOf(12) << "" << "mark_read" << "";
        QTest::newRow("read, id as text") << "read" << "{\"conversation_id\":\"12\"}" << "" << "mark_read" << "";
        QTest::newRow("reply, trimmed") << "reply" << payloadOf(12) << "  See you at 3 \n" << "send_message" << "See you at 3";
        QTest::newRow("reply without text") << "reply" << payloadOf(12) << "   " << "" << "";
        QTest::newRow("another action") << "open" << payloadOf(12) << "" << "" << "";
        // An id of 0 counts as no conversation, just like a payload that is missing or cannot be
        // read.
        QTest::newRow("no conversation") << "read" << payloadOf(0) << "" << "" << "";
        QTest::newRow("no payload") << "read" << "" << "" << "" << "";
        QTest::newRow("payload not JSON") << "read" << "conversation 12" << "" << "" << "";
    }
    void sendsWhatTheActionAsks() {
        QFETCH(QString, action);
        QFETCH(QString, payload);
        QFETCH(QString, input);
        QFETCH(QString, sent);
        QFETCH(QString, body);
        env_->signIn(QStringLiteral("session-token"));
        runTask(handleNotificationAction(NotificationResponse{action, payload, input}));
        const QList<RecordedRequest> requests = chat().requests();
        // Nothing to send also means nothing to remove: the notification stays for an unknown
        // action or a blank reply.
        if (sent.isEmpty()) {
            QVERIFY(requests.isEmpty());
            QVERIFY(cancelled_.isEmpty());
            return;
        }
        QCOMPARE(requests.size(), 1);
        const RecordedRequest& r = requests.first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QStringLiteral("/modules/chat/api"));
        // The action travels twice, in the query and in the form, and both have to agree.
        QCOMPARE(r.queryValue("action"), sent);
        QCOMPARE(r.formValue("action"), sent);
        QCOMPARE(r.formValue("conversation_id"), QStringLiteral("12"));
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer session-token"));
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        QCOMPARE(r.header("User-Agent"), Api::userAgent().toUtf8());
        QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        if (sent == QLatin1String("send_message")) {
            QCOMPARE(r.formValue("body"), body);
            // The id is made anew for each reply, so only its shape is checked: "notif-" and
            // exactly 16 digits, as in notif-0123456789012345.
            QVERIFY(QRegularExpression(QStringLiteral("^notif-\\d{16}$")).match(r.formValue("client_msg_id")).hasMatch());
            // The four fields are action, conversation_id, body and client_msg_id; a read mark has
            // just the first two. The count catches a field sent without need.
            QCOMPARE(r.form.size(), 4);
        } else {
            QCOMPARE(r.form.size(), 2);
        }
        QCOMPARE(cancelled_, QList<qint64>{12});
    }

    // The session's token first, else the keychain's; with neither nothing is sent.
    void tokenFromSessionElseKeychain_data() {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("keychain");
        QTest::addColumn<QByteArray>("bearer");  // empty: no request
        QTest::newRow("session") << "session-token" << "stored-token" << QByteArray("session-token");
        QTest::newRow("keychain only") << "" << "stored-token" << QByteArray("stored-token");
        QTest::newRow("neither") << "" << "" << QByteArray();
    }
    void tokenFromSessionElseKeychain() {
        QFETCH(QString, session);
        QFETCH(QString, keychain);
        QFETCH(QByteArray, bearer);
        if (!session.isEmpty()) env_->signIn(session);
        // Written after signIn(), so the store holds this token whatever signing in did to it. In
        // the "session" row the two tokens differ, and the bearer shows which one was taken.
        if (!keychain.isEmpty()) runTask(SecureStore::I().write(QStringLiteral("auth_token"), keychain));
        runTask(handleNotificationAction(NotificationResponse{"read", payloadOf(12), {}}));
        if (bearer.isEmpty()) {
            QCOMPARE(chat().requests().size(), 0);
            QVERIFY(cancelled_.isEmpty());
            return;
        }
        QCOMPARE(chat().requests().size(), 1);
        QCOMPARE(chat().requests().first().bearerToken(), bearer);
    }

    // The notification stays when the server refused or did not answer.
    void aRefusalKeepsTheNotification_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("401") << 401;
        QTest::newRow("500") << 500;
        QTest::newRow("connection dropped") << 0;
    }
    void aRefusalKeepsTheNotification() {
        QFETCH(int, status);
        env_->signIn(QStringLiteral("session-token"));
        // Takes the place of the accepting answer from init(); a status of 0 in the table stands
        // for a connection closed without an answer.
        chat().on(Route::chatAction("mark_read"), status == 0 ? Reply::drop() : Reply::error(status, "refused"));
        runTask(handleNotificationAction(NotificationResponse{"read", payloadOf(12), {}}));
        // At least one, not exactly one, so that a repeated attempt after a dropped connection
        // does not fail the test.
        QVERIFY(chat().requestCount(Route::chatAction("mark_read")) >= 1);
        QVERIFY(cancelled_.isEmpty());
    }

    // A reply the server did not take goes to the outbox when the engine runs, else the user is
    // told; a read mark or a reply the server took does neither.
    void anUnsentReplyIsKeptOrReported_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");  // 0: the connection drops
        QTest::addColumn<bool>("engine");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("toast");
        QTest::newRow("reply refused, engine runs") << "reply" << 500 << true << true << false;
        QTest::newRow("reply dropped, engine runs") << "reply" << 0 << true << true << false;
        QTest::newRow("reply refused, no engine") << "reply" << 500 << false << false << true;
        QTest::newRow("reply taken") << "reply" << 200 << true << false << false;
        QTest::newRow("read refused") << "read" << 500 << true << false << false;
    }
    void anUnsentReplyIsKeptOrReported() {
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(bool, engine);
        QFETCH(bool, kept);
        QFETCH(bool, toast);
        AppLang::code().set(QStringLiteral("en"));
        env_->signIn(QStringLiteral("session-token"));
        const QString chatAction = action == QLatin1String("reply") ? QStringLiteral("send_message") : QStringLiteral("mark_read");
        // With 200 the accepting answer from init() stays in place.
        if (status != 200) chat().on(Route::chatAction(chatAction), status == 0 ? Reply::drop() : Reply::error(status, "refused"));
        QList<QPair<qint64, QString>> keptReplies;
        EngineLink::Ops ops;
        if (engine) {
            // The return value tells the handler whether the reply was kept. With true the user
            // hears nothing; with false, as when no engine runs, the toast has to appear.
            ops.keepUnsentReply = [&keptReplies](qint64 id, const QString& text) {
                keptReplies.append({id, text});
                return true;
            };
        } else {
            ops.keepUnsentReply = [](qint64, const QString&) { return false; };
        }
        EngineLink::I().setOps(ops);
        QStringList toasts;
        const auto c = connect(&EngineLink::I(), &EngineLink::toast, this, [&toasts](const QString& t) { toasts << t; });
        // The "read" row carries this text too, and it must be neither kept nor reported.
        runTask(handleNotificationAction(NotificationResponse{action, payloadOf(12), QStringLiteral(" On my way ")}));
        disconnect(c);
        // Done before the comparisons, because a failing QCOMPARE returns at once and would leave
        // the shared link holding a lambda that refers to keptReplies on this stack.
        EngineLink::resetForTest();
        QCOMPARE(keptReplies.size(), kept ? 1 : 0);
        // What is kept is the trimmed text, the same form that would have been sent: " On my way "
        // becomes "On my way".
        if (kept) QCOMPARE(keptReplies.first(), (QPair<qint64, QString>{12, QStringLiteral("On my way")}));
        QCOMPARE(toasts, toast ? QStringList{QStringLiteral("Your reply could not be sent.")} : QStringList{});
    }

    // After the server took a read mark the engine clears the conversation's unread count; a
    // refused mark or a reply leaves it.
    void aReadMarkReachesTheEngine_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("told");
        QTest::newRow("read taken") << "read" << 200 << true;
        QTest::newRow("read refused") << "read" << 500 << false;
        QTest::newRow("reply taken") << "reply" << 200 << false;
    }
    void aReadMarkReachesTheEngine() {
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(bool, told);
        env_->signIn(QStringLiteral("session-token"));
        // Only the read mark is ever refused here; the reply row runs with 200 and shows that a
        // reply the server took does not count as reading.
        if (status != 200) chat().on(Route::chatAction("mark_read"), Reply::error(status, "refused"));
        QList<qint64> read;
        EngineLink::Ops ops;
        ops.conversationRead = [&read](qint64 id) { read << id; };
        ops.keepUnsentReply = [](qint64, const QString&) { return true; };
        EngineLink::I().setOps(ops);
        runTask(handleNotificationAction(NotificationResponse{action, payloadOf(12), QStringLiteral("ok")}));
        EngineLink::resetForTest();
        // Comparing whole lists also checks that the engine is told once and with the right id.
        QCOMPARE(read, told ? QList<qint64>{12} : QList<qint64>{});
    }

    // The handler's own client gives the server 12 s to answer once the request has gone out.
    void aSilentServerIsGivenUpAfterTwelveSeconds() {
        // The manual clock goes in before the handler starts, so that its time limits are set on
        // this clock and pass only through advance().
        ManualClock& clock = env_->useManualClock(1'700'000'000'000LL);
        env_->signIn(QStringLiteral("session-token"));
        chat().on(Route::chatAction("mark_read"), Reply::hang());
        bool done = false;
        runActionFlagged(NotificationResponse{"read", payloadOf(12), {}}, &done);
        // The request having arrived is not enough to move the clock: the client may not have
        // started its limit for the answer yet, and time added before that would not count towards
        // it.
        QVERIFY(chat().waitForRequests(Route::chatAction("mark_read"), 1));
        // The client has seen its request go out once its wait for the answer is armed.
        QVERIFY(waitUntil([&] { return clock.nextDueIn() == NotificationActionTimeouts::kReceiveMs; }, 5000));
        // Stops at 11,999 of the 12,000 ms. The events are then processed, so that a handler
        // giving up too early would have its chance to raise the flag, and the limit must show 1
        // ms left.
        clock.advance(NotificationActionTimeouts::kReceiveMs - 1);
        QCoreApplication::processEvents();
        QVERIFY(!done);
        QCOMPARE(clock.nextDueIn(), 1);
        clock.advance(1);
        QVERIFY(waitUntil([&] { return done; }, 5000));
        // Giving up is treated like a refusal: the notification remains, and the user can try
        // again.
        QVERIFY(cancelled_.isEmpty());
    }
};
QUILTA_TEST(NotificationActionsTest)

#include "test_notification_actions.moc"
