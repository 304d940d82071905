// The demo server's composer action: "mention_candidates" offers the other members of the
// conversation as people and every AI agent of the workspace as agents.
#include "demo_server.h"

#include <QtCore/QJsonArray>

namespace quilta::devserver {

using quilta::test::Reply;

std::optional<Reply> DemoServer::composeAction(const Request& r) {
    if (r.action() != QLatin1String("mention_candidates")) return std::nullopt;
    bool ok = false;
    const qint64 conversationId = r.value(QStringLiteral("conversation_id")).trimmed().toLongLong(&ok);
    const DemoConversation* conversation = ok ? workspace_.conversation(conversationId) : nullptr;
    if (!conversation) return Reply::error(404, QStringLiteral("not_found"), QStringLiteral("Conversation not found."));
    QJsonArray people;
    for (const qint64 id : conversation->members) {
        if (id == workspace_.meId() || workspace_.isAgent(id)) continue;
        const QJsonObject user = workspace_.user(id);
        if (!user.isEmpty()) people.append(user);
    }
    return Reply::json(QJsonObject{{"ok", true}, {"people", people}, {"agents", workspace_.agentsJson()}});
}

}  // namespace quilta::devserver
