// The AI agents page's rules.
#include "screens/agents/agents_rules.h"

#include "chat/engine/message_preview.h"

#include <QtCore/QSet>

#include <algorithm>
#include <optional>

namespace quilta {

// Decides who counts as an AI agent and builds the rows of the agents list from that. The known
// agents and the relevant contacts are merged into one directory, which then classifies both users
// and conversations. Agents with a conversation come first, newest message on top, followed by the
// remaining agents by name. The functions work on their arguments alone and keep no state between
// calls.
bool isAiDirectoryUser(const ChatUser& user, const QList<ChatUser>& directory) {
    std::optional<ChatUser> entry;
    for (const ChatUser& u : directory) {
        if (u.id() == user.id()) {
            entry = u;
            break;
        }
    }
    if (user.isCallTest() || user.isPhoneRelay()) return false;
    if (entry && (entry->isCallTest() || entry->isPhoneRelay())) return false;
    // The flag has three states: true, false and unknown. An explicit false on either record wins,
    // even if the other says true.
    if (user.isAiAgent() == std::optional<bool>(false)) return false;
    if (entry && entry->isAiAgent() == std::optional<bool>(false)) return false;
    // False has been ruled out above, so a set flag is true here.
    if (user.isAiAgent()) return *user.isAiAgent();
    if (entry && entry->isAiAgent()) return *entry->isAiAgent();
    // With the flag unknown on both records, being marked as an agent or merely being listed in
    // the directory is enough.
    return user.isAgent() || entry.has_value();
}

bool isAgentConversation(const Conversation& conversation, const QList<ChatUser>& directory) {
    if (conversation.isGroup()) return false;
    if (conversation.source() == QLatin1String("site") || conversation.source() == QLatin1String("context")) return false;
    const std::optional<ChatUser>& other = conversation.otherUser();
    // A conversation without another user is not an agent conversation, so callers may dereference
    // otherUser() after a true result.
    return other && isAiDirectoryUser(*other, directory);
}

// Merges by id: a later record replaces an earlier one but keeps its place. Agents 1, 2 and
// contacts 2, 3 give 1, 2, 3 with the contact's record for 2. Contacts that carry none of the
// three marks are left out and so replace nothing. Phone relays are let in so that their mark can
// rule them out later.
QList<ChatUser> agentDirectory(const QList<ChatUser>& agents, const QList<ChatUser>& contacts) {
    QList<ChatUser> candidates = agents;
    for (const ChatUser& u : contacts)
        if (u.isAiAgent().has_value() || u.isAgent() || u.isPhoneRelay()) candidates.append(u);
    QList<ChatUser> directory;
    QHash<qint64, qsizetype> at;
    for (const ChatUser& u : candidates) {
        const auto it = at.constFind(u.id());
        if (it != at.constEnd()) {
            directory[*it] = u;
            continue;
        }
        at.insert(u.id(), directory.size());
        directory.append(u);
    }
    return directory;
}

// List filtering compares lower-cased text with the query as given, so the query has to pass
// through here first.
QString agentsQueryOf(const QString& typed) { return typed.trimmed().toLower(); }

QString AgentListRow::key() const {
    if (kind == Kind::NoResults) return {};
    // Built from the user alone, so an agent's row keeps its key when a first conversation turns
    // it into a conversation row.
    return QStringLiteral("agent-row-") + QString::number(user.id());
}

QList<AgentListRow> agentListRows(const AgentsListInput& in) {
    const QList<ChatUser> directory = agentDirectory(in.agents, in.contacts);

    QList<Conversation> agentConversations;
    for (const Conversation& c : in.conversations)
        if (isAgentConversation(c, directory)) agentConversations.append(c);
    std::stable_sort(agentConversations.begin(), agentConversations.end(),
                     [](const Conversation& a, const Conversation& b) { return a.lastMessageAt() > b.lastMessageAt(); });

    // Collected before the query is applied. Otherwise an agent whose conversation the query
    // filters out could come back below as an agent without one.
    QSet<qint64> withConversation;
    for (const Conversation& c : agentConversations) withConversation.insert(c.otherUser()->id());

    QList<AgentListRow> rows;
    for (const Conversation& c : agentConversations) {
        const QString preview = conversationPreview(c);
        if (!in.query.isEmpty() && !c.displayName().toLower().contains(in.query) &&
            !preview.toLower().contains(in.query))
            continue;
        AgentListRow row;
        row.kind = AgentListRow::Kind::Conversation;
        row.conversation = c;
        row.user = *c.otherUser();
        row.preview = preview;
        rows.append(row);
    }

    QList<ChatUser> agents;
    for (const ChatUser& u : directory) {
        if (!isAiDirectoryUser(u, directory) || withConversation.contains(u.id())) continue;
        if (!in.query.isEmpty() && !u.name().toLower().contains(in.query)) continue;
        agents.append(u);
    }
    std::stable_sort(agents.begin(), agents.end(), [](const ChatUser& a, const ChatUser& b) { return a.name() < b.name(); });
    for (const ChatUser& u : agents) {
        AgentListRow row;
        row.kind = AgentListRow::Kind::Agent;
        row.user = u;
        rows.append(row);
    }

    // The result is never empty: when nothing matches, one default row stands in.
    if (rows.isEmpty()) rows.append(AgentListRow{});
    return rows;
}

}  // namespace quilta
