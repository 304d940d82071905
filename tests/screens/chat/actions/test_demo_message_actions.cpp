// The demo server's per-message actions, through the engine as scripts/run uses them: the Osaka
// conversation shows its pinned message, pins and stars stick, read receipts come from the
// members, and the Portuguese message carries its server translation.
#include "support/test_registry.h"

#include "support/demo_engine_env.h"
#include "support/wait_until.h"

#include "chat/engine/translation_store.h"
#include "core/net/api.h"
#include "screens/chat/actions/chat_search.h"
#include "screens/chat/actions/message_context_menu.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

// Works at two levels on one demo server: the engine opens the conversation to show what a client
// receives, and ask() sends single actions past the engine to read the raw answers.
class DemoMessageActionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DemoEngineEnv> env_;

    // Sends one action and blocks until its answer is in. Each JSON value is turned into a plain
    // request parameter, so the fields should be simple numbers or texts.
    QJsonObject ask(const QString& action, const QJsonObject& fields) {
        ApiParams p;
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) p.set(it.key(), it.value().toVariant());
        return runTask(Api::I().chat(action, p));
    }

private slots:
    void init() {
        env_ = std::make_unique<DemoEngineEnv>();
        // A failure here makes Qt Test skip the test function, so the test never runs against a
        // server that did not start.
        QVERIFY2(env_->start(), qPrintable(env_->error));
    }
    void cleanup() { env_.reset(); }

    void osakaConversation() {
        ChatController& e = *env_->engine;
        runTask(e.start());
        QVERIFY(waitUntil([&] { return !e.syncing.value() && !e.conversations.value().isEmpty(); }, 5000));
        runTask(e.openConversation(102));
        // The message is picked by counting from the end, so the list must be filled first: with
        // six messages, size - 3 is index 3.
        QVERIFY(waitUntil([&] { return e.messagesFor(102).value().size() >= 6; }, 5000));
        const QList<Message> messages = e.messagesFor(102).value();
        QVERIFY(newestPinned(messages).has_value());
        const Message portuguese = messages.at(messages.size() - 3);
        QVERIFY(TranslationStore::serverOf(portuguese, "en").has_value());

        const QJsonObject state = ask("message_action_state", {{"message_id", portuguese.id()}});
        QVERIFY(MessageActionState::fromJson(state).ok);
        // The starting state is checked so that the pin read back later can only come from the
        // call below.
        QVERIFY(!MessageActionState::fromJson(state).pinned);
        QVERIFY(ask("message_mark_set", {{"message_id", portuguese.id()}, {"kind", "pin"}, {"enabled", 1}}).value("pinned").toBool());
        QVERIFY(ask("message_mark_set", {{"message_id", portuguese.id()}, {"kind", "star"}, {"enabled", 1}}).value("starred").toBool());
        const MessageActionState after = MessageActionState::fromJson(ask("message_action_state", {{"message_id", portuguese.id()}}));
        // Asking again shows that the marks were stored, not merely echoed in the replies.
        QVERIFY(after.pinned && after.starred);

        const QJsonObject reads = ask("message_reads", {{"message_id", portuguese.id()}});
        QCOMPARE(reads.value("conversation_type").toString(), QString("direct"));
        // A direct conversation has one other member, hence one reader.
        QCOMPARE(reads.value("read_by").toArray().size(), 1);

        const QJsonObject translated =
            ask("translate_message", {{"conversation_id", 102}, {"message_id", portuguese.id()}, {"target_lang", "en"}});
        QCOMPARE(translated.value("translated_text").toString(),
                 QString("Good morning! The Osaka client confirmed the order for 40 units."));
        runTask(e.stop());
    }
};

QUILTA_TEST(DemoMessageActionsTest)
#include "test_demo_message_actions.moc"
