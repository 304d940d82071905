// "open_conversation" by user id: the direct conversation with that user, started when there is
// none yet (the AI agents page and the People list open conversations this way).
#include "demo_server.h"

namespace quilta::devserver {

using quilta::test::Reply;

std::optional<Reply> DemoServer::directAction(const Request& r) {
    if (r.action() != QLatin1String("open_conversation")) return std::nullopt;
    if (!r.value(QStringLiteral("conversation_id")).trimmed().isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 userId = r.value(QStringLiteral("user_id")).trimmed().toLongLong(&ok);
    if (!ok || userId <= 0) return std::nullopt;
    const qint64 id = workspace_.directWith(userId);
    if (id <= 0) return Reply::error(404, QStringLiteral("user_not_found"), QStringLiteral("No such user"));
    // Answered as the opening of that conversation.
    Request opened = r;
    opened.form.prepend({QStringLiteral("conversation_id"), QString::number(id)});
    return syncAction(opened);
}

}  // namespace quilta::devserver
