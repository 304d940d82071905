// The demo server's colleagues answering the demo user, seen through the engine as the app shows
// them: typing, then a reaction and the answer, all over the realtime channel.
#include "chat/engine/chat_controller.h"
#include "core/net/realtime.h"
#include "support/demo_engine_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;
using quilta::devserver::DemoServer;

namespace {

// Sends messages as the demo user and watches the simulated colleagues respond through the
// engine's own state. A message passes through the outbox to the demo server, which schedules an
// answer; typing, reaction and answer then come back as events that change `activity` and the
// message lists. Because all of this is asynchronous, the tests wait on conditions rather than on
// fixed times, and `init` returns only once the realtime channel is connected. The server's answer
// settings are chosen before the message they should affect is sent.
constexpr qint64 kAiko = 2;          // colleague in the direct conversation 101
constexpr qint64 kWithAiko = 101;
constexpr qint64 kWithBruno = 102;
constexpr qint64 kGroup = 201;

}  // namespace

class DemoPeerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DemoEngineEnv> env_;
    // This and `engine_` point into objects owned by `env_`, so they are valid only from `init`
    // until `cleanup` resets it.
    DemoServer* server_ = nullptr;
    ChatController* engine_ = nullptr;
    // Remembers that typing was seen at some moment. The entry is gone again once the answer
    // arrives, so looking at `activity` afterwards could not show it.
    bool sawAikoTyping_ = false;

    // The newest message of the conversation from `senderId`, if any.
    std::optional<Message> lastFrom(qint64 conversationId, qint64 senderId) {
        // The list runs from oldest to newest, so walking it backwards makes the first match the
        // newest one.
        const QList<Message>& list = engine_->messagesFor(conversationId).value();
        for (auto it = list.crbegin(); it != list.crend(); ++it)
            if (it->senderId() == senderId) return *it;
        return std::nullopt;
    }
    // Returns a copy of the first message whose text matches exactly. The copy does not follow
    // later changes such as reactions, so callers look the message up again after each step.
    std::optional<Message> withBody(qint64 conversationId, const QString& body) {
        for (const Message& m : engine_->messagesFor(conversationId).value())
            if (m.body() == body) return m;
        return std::nullopt;
    }
    bool sent() {
        return waitUntil([this] { return engine_->outboxCount.value() == 0; }, 10000);
    }

private slots:
    void init() {
        env_ = std::make_unique<DemoEngineEnv>();
        QVERIFY2(env_->start(), qPrintable(env_->error));
        server_ = env_->server.get();
        engine_ = env_->engine.get();
        server_->setPeersAnswer(true);
        sawAikoTyping_ = false;
        // Connected before the engine starts so that no change is missed. The connection ends with
        // the engine, which leaves one listener per test.
        connect(&engine_->activity, &ObservableBase::changed, this, [this] {
            for (const Activity& a : engine_->activity.value().value(kWithAiko))
                if (a.userId == kAiko && a.phase == QLatin1String("typing")) sawAikoTyping_ = true;
        });
        runTask(engine_->start());
        // An engine that is not syncing may simply not have begun, so the list must also have
        // content.
        QVERIFY(waitUntil([this] { return !engine_->syncing.value() && !engine_->conversations.value().isEmpty(); }, 5000));
        QVERIFY(waitUntil([this] { return engine_->realtime().state().value() == Realtime::kConnected; }, 5000));
    }
    // Stops the engine while its environment still exists, then clears both plain pointers before
    // `reset` destroys what they point to. The check covers an engine that was never set.
    void cleanup() {
        if (engine_) runTask(engine_->stop());
        engine_ = nullptr;
        server_ = nullptr;
        env_.reset();
    }

    void aColleagueTypesReactsAndAnswers() {
        server_->setPeerDelays(10, 40);
        server_->setPeerReactEvery(1);
        engine_->sender().sendText(kWithAiko, QStringLiteral("Hello Aiko"));
        QVERIFY(sent());
        QCOMPARE(server_->peerRepliesScheduled(), 1);
        // The answer and the reaction are separate changes, so both are part of the condition;
        // waiting for the answer alone could look at the message too early.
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
        // Empties the local list first, so the answer found after the sync must come from the
        // server's stored messages and not from the earlier event.
        engine_->messagesFor(kWithAiko).set({});
        runTask(engine_->syncConversation(kWithAiko));
        QVERIFY(lastFrom(kWithAiko, kAiko).has_value());
        QCOMPARE(lastFrom(kWithAiko, kAiko)->body(), QStringLiteral("Sounds good \U0001F44D"));

        // The user's own tap on the same emoji joins the peer's reaction.
        const Message mine = *withBody(kWithAiko, QStringLiteral("Hello Aiko"));
        runTask(engine_->edits().react(mine, reaction.emoji));
        // Looks the message up again, since `mine` is a copy from before the tap. One entry with a
        // count of 2 (the peer and the user) shows that no second entry for the same emoji was
        // made.
        const Reaction both = withBody(kWithAiko, QStringLiteral("Hello Aiko"))->reactions().first();
        QCOMPARE(both.count, 2);
        QVERIFY(both.mine);
    }

    void aQuestionGetsItsOwnAnswerAndNotEveryMessageAReaction() {
        server_->setPeerDelays(0, 10);
        server_->setPeerReactEvery(2);
        engine_->sender().sendText(kWithBruno, QStringLiteral("First"));
        QVERIFY(sent());
        // Waits for the first answer before sending again; two messages sent close together would
        // count as a burst and get a single answer.
        QVERIFY(waitUntil([this] { return withBody(kWithBruno, QStringLiteral("Sounds good \U0001F44D")).has_value(); }, 10000));
        engine_->sender().sendText(kWithBruno, QStringLiteral("Can you send the quote?"));
        QVERIFY(sent());
        const QString answer = QStringLiteral("Good question. I think so, but let me double-check.");
        QVERIFY(waitUntil([&] { return withBody(kWithBruno, answer).has_value(); }, 10000));
        QCOMPARE(lastFrom(kWithBruno, 3)->body(), answer);
        QVERIFY(waitUntil([this] { return !withBody(kWithBruno, QStringLiteral("First"))->reactions().isEmpty(); }, 10000));
        // With a reaction on every second message, the count begins with a hit: "First" gets one
        // and the question after it does not.
        QVERIFY(withBody(kWithBruno, QStringLiteral("Can you send the quote?"))->reactions().isEmpty());  // every second one
    }

    void groupsAndBurstsGetNoExtraAnswers() {
        server_->setPeerDelays(60'000, 60'000);  // nothing arrives while the test runs
        engine_->sender().sendText(kGroup, QStringLiteral("Morning all"));
        QVERIFY(sent());
        QCOMPARE(server_->peerRepliesScheduled(), 0);
        engine_->sender().sendText(kWithAiko, QStringLiteral("one"));
        // Sent without waiting, so it falls within the delay of the answer to "one" and adds no
        // answer of its own.
        engine_->sender().sendText(kWithAiko, QStringLiteral("two"));
        QVERIFY(sent());
        QCOMPARE(server_->peerRepliesScheduled(), 1);  // one answer for the burst
        server_->setPeersAnswer(false);
        engine_->sender().sendText(kWithBruno, QStringLiteral("quiet"));
        QVERIFY(sent());
        // The counter runs for the whole test, so an unchanged 1 means that the message to Bruno
        // scheduled nothing.
        QCOMPARE(server_->peerRepliesScheduled(), 1);
    }
};

QUILTA_TEST(DemoPeerTest)
#include "test_demo_peer.moc"
