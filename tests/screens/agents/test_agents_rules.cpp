// Who counts as an AI agent, which conversations are agent conversations, and the page's rows.
#include "core/text/app_lang.h"
#include "screens/agents/agents_rules.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;

namespace {

// The flags go in last, so they can also replace the id or name: an entry built as "Entry" with
// {"name", "X"} is called X.
ChatUser user(qint64 id, const QString& name, const QJsonObject& flags = {}) {
    QJsonObject o{{"id", id}, {"name", name}};
    for (auto it = flags.begin(); it != flags.end(); ++it) o.insert(it.key(), it.value());
    return ChatUser::fromJson(o);
}

// Only the id and name of the other user are copied. The flags are left out, so whether this is an
// agent has to be found by id in the lists passed alongside. The extra fields overwrite the
// defaults, so {"type", "group"} turns the conversation into a group.
Conversation direct(qint64 id, const ChatUser& other, const QString& at, const QString& preview,
                    const QJsonObject& extra = {}) {
    QJsonObject o{{"id", id},
                  {"type", "direct"},
                  {"last_message_at", at},
                  {"last_message_preview", preview},
                  {"other_user", QJsonObject{{"id", other.id()}, {"name", other.name()}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return Conversation::fromJson(o);
}

// The no-results row is written as "none", so the expected lists can name it next to the real row
// keys.
QStringList keysOf(const QList<AgentListRow>& rows) {
    QStringList out;
    for (const AgentListRow& r : rows) out << (r.kind == AgentListRow::Kind::NoResults ? QStringLiteral("none") : r.key());
    return out;
}

}  // namespace

// The rules are tested as plain functions on values, without an engine or a server. Several test
// functions carry the name of the function they test, which hides it inside the class; those calls
// are therefore written with quilta:: in front.
class AgentsRulesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppLang::set(QStringLiteral("en")); }

    // The rule in its order: call-test and relay first, then a false flag anywhere, then the
    // user's flag, the entry's flag, "is_agent" or having an entry.
    void isAiDirectoryUser_data() {
        QTest::addColumn<QJsonObject>("flags");
        QTest::addColumn<QJsonObject>("entry");  // empty: no entry
        QTest::addColumn<bool>("agent");
        const QJsonObject none;
        QTest::newRow("plain user without entry") << none << none << false;
        QTest::newRow("is_agent") << QJsonObject{{"is_agent", true}} << none << true;
        // The entry has no flags at all; being listed under the same id is enough.
        QTest::newRow("has an entry") << none << QJsonObject{{"name", "X"}} << true;
        QTest::newRow("own flag true") << QJsonObject{{"is_ai_agent", true}} << none << true;
        // An explicit false differs from a missing flag: with is_agent alone the user counts as an
        // agent, and with the false added no longer.
        QTest::newRow("own flag false beats is_agent") << QJsonObject{{"is_ai_agent", false}, {"is_agent", true}} << none << false;
        // A false on either side wins, so the order of the two flags matters only when neither is
        // false.
        QTest::newRow("entry flag false beats own true") << QJsonObject{{"is_ai_agent", true}} << QJsonObject{{"is_ai_agent", false}}
                                                         << false;
        QTest::newRow("entry flag true") << none << QJsonObject{{"is_ai_agent", true}} << true;
        QTest::newRow("call test") << QJsonObject{{"is_ai_agent", true}, {"is_call_test", true}} << none << false;
        QTest::newRow("entry is a call test") << QJsonObject{{"is_ai_agent", true}} << QJsonObject{{"is_call_test", true}} << false;
        QTest::newRow("phone relay") << QJsonObject{{"is_agent", true}, {"is_phone_relay", true}} << none << false;
        QTest::newRow("entry is a relay") << QJsonObject{{"is_agent", true}} << QJsonObject{{"is_phone_relay", true}} << false;
    }
    void isAiDirectoryUser() {
        QFETCH(QJsonObject, flags);
        QFETCH(QJsonObject, entry);
        QFETCH(bool, agent);
        // Agent 99 is in the directory in each case, so a lookup that took some other entry
        // instead of matching the id would turn the plain user into an agent.
        QList<ChatUser> directory{user(99, "Other", {{"is_ai_agent", true}})};
        if (!entry.isEmpty()) directory.append(user(5, "Entry", entry));
        QCOMPARE(quilta::isAiDirectoryUser(user(5, "Five", flags), directory), agent);
    }

    // A later candidate with the same id replaces the earlier one in its place.
    void directoryLaterReplacesEarlier() {
        // The candidates come as 1, 2, 3, 1, 4. The colleague 3 is left out, and the second 1
        // takes over position 0 with its false flag, which leaves three entries with 4 at the end.
        // The false entry and the relay stay in the directory because the agent rule needs to see
        // them to exclude those users.
        const QList<ChatUser> directory =
            agentDirectory({user(1, "Agent one", {{"is_ai_agent", true}}), user(2, "Agent two", {{"is_agent", true}})},
                           {user(3, "Colleague"), user(1, "Agent one", {{"is_ai_agent", false}}),
                            user(4, "Relay", {{"is_phone_relay", true}})});
        QCOMPARE(directory.size(), 3);
        QCOMPARE(directory.at(0).isAiAgent(), std::optional<bool>(false));
        QCOMPARE(directory.at(2).id(), 4);
    }

    void isAgentConversation_data() {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<bool>("agent");
        // The baseline; each later row changes one field, so the different result is due to that
        // field.
        QTest::newRow("direct with an agent") << QJsonObject{} << true;
        QTest::newRow("group") << QJsonObject{{"type", "group"}} << false;
        QTest::newRow("website") << QJsonObject{{"source", "site"}} << false;
        QTest::newRow("context") << QJsonObject{{"source", "context"}} << false;
    }
    void isAgentConversation() {
        QFETCH(QJsonObject, extra);
        QFETCH(bool, agent);
        const ChatUser bot = user(5, "Bot", {{"is_ai_agent", true}});
        QCOMPARE(quilta::isAgentConversation(direct(50, bot, "2024-01-01 10:00:00", "hi", extra), {bot}), agent);
        // A direct conversation that names no other user has nobody to look up, so it is not an
        // agent conversation.
        QVERIFY(!quilta::isAgentConversation(Conversation::fromJson(QJsonObject{{"id", 1}, {"type", "direct"}}), {bot}));
    }

    // The rows: conversations newest first, then agents without any agent conversation by name;
    // the query also matches previews; one row per agent; the no-results row.
    void rows_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("keys");
        // Conversation 12 of 2 May comes before 11 of 1 May, which gives agents 2 and 1. Agents 4
        // and 3 have no agent conversation and follow by name, Delta before gamma.
        QTest::newRow("everything") << "" << QStringList{"agent-row-2", "agent-row-1", "agent-row-4", "agent-row-3"};
        // Matches the conversation's own name "Research desk"; the agent in it is called Alpha.
        QTest::newRow("name of a conversation") << "research" << QStringList{"agent-row-1"};
        QTest::newRow("preview only") << "invoice" << QStringList{"agent-row-2"};
        // Agent 1 has a conversation: hidden by the query, never listed as an agent row.
        QTest::newRow("agent with a hidden conversation") << "alpha" << QStringList{"none"};
        // Delta's only conversation came from the site and does not count, so the agent is listed
        // and found by its own name.
        QTest::newRow("agent names") << "delta" << QStringList{"agent-row-4"};
        QTest::newRow("nothing") << "zzz" << QStringList{"none"};
    }
    void rows() {
        QFETCH(QString, query);
        QFETCH(QStringList, keys);
        const ChatUser alpha = user(1, "Alpha", {{"is_ai_agent", true}});
        const ChatUser beta = user(2, "Beta", {{"is_agent", true}});
        const ChatUser gamma = user(3, "gamma", {{"is_ai_agent", true}, {"agent_specialty", "Quotes"}});
        const ChatUser delta = user(4, "Delta", {{"is_ai_agent", true}});
        const ChatUser legacy = user(5, "Legacy", {{"is_agent", true}});
        const ChatUser callTest = user(6, "Call test", {{"is_ai_agent", true}, {"is_call_test", true}});
        const ChatUser relay = user(7, "Relay", {{"is_phone_relay", true}});
        AgentsListInput in;
        in.agents = {alpha, beta, gamma, delta, legacy, callTest};
        // The directory says "Legacy" is no AI agent; the relay comes from the directory.
        in.contacts = {user(5, "Legacy", {{"is_ai_agent", false}}), relay, user(8, "Colleague")};
        // Only the first two qualify. The other six are all newer, so one let through by mistake
        // would appear at the top of the keys. The group with gamma and the site conversation with
        // delta also check that these do not stop an agent from getting a row of its own.
        in.conversations = {direct(11, alpha, "2024-05-01 09:00:00", "the report is ready", {{"name", "Research desk"}}),
                            direct(12, beta, "2024-05-02 09:00:00", "your invoice"),
                            direct(13, legacy, "2024-05-03 09:00:00", "legacy"),
                            direct(14, callTest, "2024-05-04 09:00:00", "test"),
                            direct(15, relay, "2024-05-05 09:00:00", "relay"),
                            direct(16, gamma, "2024-05-06 09:00:00", "group", {{"type", "group"}}),
                            direct(17, delta, "2024-05-07 09:00:00", "site", {{"source", "site"}}),
                            direct(18, user(8, "Colleague"), "2024-05-08 09:00:00", "colleague")};
        // The query is lower-cased before it goes in, yet "research" must still find "Research
        // desk", so the match has to ignore the case of the names.
        in.query = agentsQueryOf(query);
        const QList<AgentListRow> rows = agentListRows(in);
        QCOMPARE(keysOf(rows), keys);
        for (const AgentListRow& r : rows)
            if (r.kind == AgentListRow::Kind::Conversation) QCOMPARE(r.key(), QStringLiteral("agent-row-%1").arg(r.user.id()));
    }

    void queryIsTrimmedLowerCase() { QCOMPARE(agentsQueryOf("  AlPha \n"), QString("alpha")); }
};

QUILTA_TEST(AgentsRulesTest)
#include "test_agents_rules.moc"
