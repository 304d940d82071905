// The demo server's colleagues answering the demo user, seen through the engine as the app shows
// them: typing, then a reaction and the answer, all over the realtime channel.
#include "core/api.h"
#include "core/api_test_env.h"
#include "core/app_config.h"
#include "core/chat_controller.h"
#include "core/media_auto_download.h"
#include "core/realtime.h"
#include "demo_server.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;
using quilta::devserver::DemoServer;
using quilta::devserver::DemoWorkspace;

namespace {

constexpr qint64 kAiko = 2;          // colleague in the direct conversation 101
// The ids must match the workspace that init loads from the resource file.
constexpr qint64 kWithAiko = 101;
constexpr qint64 kWithBruno = 102;
constexpr qint64 kGroup = 201;

}  // namespace

// Each test gets a new server and a new engine from init. The server lives in this process, so a
// test can set the peers' timing and read the server's counters directly, while the messages
// themselves go through the engine.
class DemoPeerTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<DemoServer> server_;
    std::unique_ptr<ChatController> engine_;
    // Latches once typing has been seen, because the activity entry is gone again by the time the
    // answer is checked. Only init clears it.
    bool sawAikoTyping_ = false;

    // The newest message of the conversation from `senderId`, if any.
    std::optional<Message> lastFrom(qint64 conversationId, qint64 senderId) {
        // Searching from the back finds the newest message only because the list runs from oldest
        // to newest. The result is a copy, so it does not follow later changes to the list.
        const QList<Message>& list = engine_->messagesFor(conversationId).value();
        for (auto it = list.crbegin(); it != list.crend(); ++it)
            if (it->senderId() == senderId) return *it;
        return std::nullopt;
    }
    // Returns the first match from the front, so a test should use distinct texts. Call it again
    // to see reactions that arrived since the last call.
    std::optional<Message> withBody(qint64 conversationId, const QString& body) {
        for (const Message& m : engine_->messagesFor(conversationId).value())
            if (m.body() == body) return m;
        return std::nullopt;
    }
    bool sent() {
        // The server's counters are read only after this, since a message still in the outbox may
        // not have reached the server.
        return waitUntil([this] { return engine_->outboxCount.value() == 0; }, 10000);
    }

private slots:
    void init() {
        QFile file(":/demo/workspace.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString error;
        auto workspace = DemoWorkspace::load(file.readAll(), &error);
        QVERIFY2(workspace, qPrintable(error));
        server_ = std::make_unique<DemoServer>(std::move(*workspace), 0);
        QVERIFY(server_->ok());
        server_->servers().setLogging(false);
        // The environment is set before AppConfig and the other shared objects are reset, so what
        // they read afterwards belongs to this server.
        server_->servers().applyEnvironment();
        AppConfig::resetForTest();
        // Preferences and database go to the temporary directory and secrets to memory, which
        // keeps the test away from the real user's data.
        Prefs::resetForTest(dir_.filePath("prefs.ini"));
        LocalDb::resetForTest(dir_.filePath("quilta.db"));
        SecureStore::resetForTest(std::make_unique<MemorySecureStoreBackend>());
        Session::resetForTest();
        Api::resetForTest();
        MediaAutoDownload::resetForTest();

        ApiParams form{{"email", "demo@quilta.test"}, {"password", "quilta-demo"}};
        const QString path = QStringLiteral("system/api/mobile/login.php");
        DorvexPostOptions options;
        // There is no token yet; this request is the one that obtains it. The engine is created
        // only after the session has been logged in with the reply.
        options.auth = false;
        options.form = form;
        const QJsonObject reply = runTask(Api::I().dorvexPost(path, options));
        runTask(Session::I().login(reply.value("token").toString(), ChatUser::fromJson(reply.value("user"))));
        engine_ = std::make_unique<ChatController>();
        sawAikoTyping_ = false;
        // Connected before the engine starts, so no change of activity is missed. The connection
        // ends with the engine, so the next init does not add a second one.
        connect(&engine_->activity, &ObservableBase::changed, this, [this] {
            for (const Activity& a : engine_->activity.value().value(kWithAiko))
                if (a.userId == kAiko && a.phase == QLatin1String("typing")) sawAikoTyping_ = true;
        });
        runTask(engine_->start());
        // An idle sync flag alone could also mean that syncing has not begun, so the list must be
        // filled as well. The realtime connection is awaited separately because typing and answers
        // arrive over it.
        QVERIFY(waitUntil([this] { return !engine_->syncing.value() && !engine_->conversations.value().isEmpty(); }, 5000));
        QVERIFY(waitUntil([this] { return engine_->realtime().state().value() == Realtime::kConnected; }, 5000));
    }
    void cleanup() {
        // The engine stops while its session, database and server still exist. The server goes
        // last because restoring the environment is done through it.
        if (engine_) runTask(engine_->stop());
        engine_.reset();
        MediaAutoDownload::resetForTest();
        Api::resetForTest();
        Session::resetForTest();
        LocalDb::resetForTest();
        Prefs::resetForTest();
        server_->servers().restoreEnvironment();
        AppConfig::resetForTest();
        server_.reset();
    }

    void aColleagueTypesReactsAndAnswers() {
        server_->setPeerDelays(10, 40);
        // With 1 each message draws a reaction, so the single message sent here is sure to get
        // one.
        server_->setPeerReactEvery(1);
        engine_->sendText(kWithAiko, QStringLiteral("Hello Aiko"));
        QVERIFY(sent());
        QCOMPARE(server_->peerRepliesScheduled(), 1);
        // Answer and reaction are separate events, so one wait covers both and does not depend on
        // which comes first.
        QVERIFY(waitUntil([this] {
            const auto answer = lastFrom(kWithAiko, kAiko);
            const auto mine = withBody(kWithAiko, QStringLiteral("Hello Aiko"));
            return answer && answer->body() == QStringLiteral("Sounds good \U0001F44D") && mine &&
                   !mine->reactions().isEmpty();
        }, 10000));
        QVERIFY(sawAikoTyping_);
        // The answer ended the typing.
        for (const Activity& a : engine_->activity.value().value(kWithAiko)) QVERIFY(a.userId != kAiko);
        const Reaction reaction = withBody(kWithAiko, QStringLiteral("Hello Aiko"))->reactions().first();
        QCOMPARE(reaction.userIds, QList<qint64>{kAiko});
        QVERIFY(!reaction.mine);
        // A later open finds the answer on the server too.
        QVERIFY(waitUntil([this] { return !engine_->isSyncing(kWithAiko); }, 5000));
        // Emptying the local list means that the answer found below must come from the sync and
        // not from the earlier push. Any running sync is awaited first so that it cannot refill
        // the list in between.
        engine_->messagesFor(kWithAiko).set({});
        runTask(engine_->syncConversation(kWithAiko));
        QVERIFY(lastFrom(kWithAiko, kAiko).has_value());
        QCOMPARE(lastFrom(kWithAiko, kAiko)->body(), QStringLiteral("Sounds good \U0001F44D"));

        // The user's own tap on the same emoji joins the peer's reaction.
        const Message mine = *withBody(kWithAiko, QStringLiteral("Hello Aiko"));
        runTask(engine_->react(mine, reaction.emoji));
        const Reaction both = withBody(kWithAiko, QStringLiteral("Hello Aiko"))->reactions().first();
        // Aiko's reaction and the user's make 2 in one entry; two separate entries would leave the
        // first at 1.
        QCOMPARE(both.count, 2);
        QVERIFY(both.mine);
    }

    void aQuestionGetsItsOwnAnswerAndNotEveryMessageAReaction() {
        server_->setPeerDelays(0, 10);
        server_->setPeerReactEvery(2);
        engine_->sendText(kWithBruno, QStringLiteral("First"));
        QVERIFY(sent());
        // The first answer is awaited before the question is sent, since messages sent in a burst
        // share one answer.
        QVERIFY(waitUntil([this] { return withBody(kWithBruno, QStringLiteral("Sounds good \U0001F44D")).has_value(); }, 10000));
        engine_->sendText(kWithBruno, QStringLiteral("Can you send the quote?"));
        QVERIFY(sent());
        const QString answer = QStringLiteral("Good question. I think so, but let me double-check.");
        QVERIFY(waitUntil([&] { return withBody(kWithBruno, answer).has_value(); }, 10000));
        QCOMPARE(lastFrom(kWithBruno, 3)->body(), answer);
        // This reaction may come after the answer, so it is awaited before checking that the
        // question has none.
        QVERIFY(waitUntil([this] { return !withBody(kWithBruno, QStringLiteral("First"))->reactions().isEmpty(); }, 10000));
        QVERIFY(withBody(kWithBruno, QStringLiteral("Can you send the quote?"))->reactions().isEmpty());  // every second one
    }

    void groupsAndBurstsGetNoExtraAnswers() {
        server_->setPeerDelays(60'000, 60'000);  // nothing arrives while the test runs
        engine_->sendText(kGroup, QStringLiteral("Morning all"));
        QVERIFY(sent());
        QCOMPARE(server_->peerRepliesScheduled(), 0);
        engine_->sendText(kWithAiko, QStringLiteral("one"));
        engine_->sendText(kWithAiko, QStringLiteral("two"));
        // Both messages must have left the outbox, or a count of 1 could just mean that the second
        // had not arrived.
        QVERIFY(sent());
        QCOMPARE(server_->peerRepliesScheduled(), 1);  // one answer for the burst
    }
};

QUILTA_TEST(DemoPeerTest)
#include "test_demo_peer.moc"
