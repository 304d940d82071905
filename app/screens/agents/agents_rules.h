#pragma once
// Who counts as an AI agent of the workspace, which conversations are one-to-one conversations
// with one, and the rows of the AI agents page: the user's agent conversations first (newest
// first), then the agents without any such conversation (by name). Plain functions of the chat
// engine's lists and the search text.
#include "app_export.h"
#include "core/models/chat_user.h"
#include "core/models/conversation.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace quilta {

// Whether `user` counts as an AI agent, given the directory of agent candidates (its entry is the
// first directory user with the same id): never a call-test account or a phone relay (nor when
// its entry is one), never when the user's or the entry's "is_ai_agent" is false; else the user's
// "is_ai_agent", else the entry's; else "is_agent" or having an entry at all.
QUILTA_APP_EXPORT bool isAiDirectoryUser(const ChatUser& user, const QList<ChatUser>& directory);
// A one-to-one conversation (not a group, not a website or context conversation) whose other user
// is an AI agent.
QUILTA_APP_EXPORT bool isAgentConversation(const Conversation& conversation, const QList<ChatUser>& directory);

// The agent candidates by id: every agent, then every directory contact that carries
// "is_ai_agent" (either way), "is_agent" or "is_phone_relay"; a later candidate with the same id
// replaces an earlier one in its place.
QUILTA_APP_EXPORT QList<ChatUser> agentDirectory(const QList<ChatUser>& agents, const QList<ChatUser>& contacts);

// The search text as the page keeps it: trimmed and lower-cased.
QUILTA_APP_EXPORT QString agentsQueryOf(const QString& typed);

struct QUILTA_APP_EXPORT AgentListRow {
    enum class Kind { Conversation, Agent, NoResults };
    Kind kind = Kind::NoResults;
    Conversation conversation;  // Kind::Conversation
    ChatUser user;              // the agent: the conversation's other user, or the agent itself
    QString preview;            // Kind::Conversation: the last message's preview
    // "agent-row-" and the agent's id; empty for the no-results row.
    QString key() const;
};

struct QUILTA_APP_EXPORT AgentsListInput {
    QList<ChatUser> agents;
    QList<ChatUser> contacts;
    QList<Conversation> conversations;
    QString query;  // as agentsQueryOf gives it
};

// The page's rows: the agent conversations whose name or preview matches, newest first; then the
// agents with no agent conversation at all whose name matches, by name; one no-results row when
// both are empty.
QUILTA_APP_EXPORT QList<AgentListRow> agentListRows(const AgentsListInput& in);

}  // namespace quilta
