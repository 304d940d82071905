// The demo server's conversation, group, deletion and website-visitor actions. The demo accepts
// them all: deletions delete every message asked for, new groups get fresh ids, group members are
// read from the workspace, and the visitor workflow answers plainly.
#include "demo_server.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace quilta::devserver {

using quilta::test::Reply;

namespace {

}  // namespace

std::optional<Reply> DemoServer::opsAction(const Request& r) {
    static const QStringList plain{
        QStringLiteral("archive_for_me"),        QStringLiteral("mute_conversation"),
        QStringLiteral("delete_group"),          QStringLiteral("leave_group"),
        QStringLiteral("forward_message"),       QStringLiteral("assign_conversation"),
        QStringLiteral("transfer_conversation"), QStringLiteral("archive_conversation"),
        QStringLiteral("resolve_conversation"),  QStringLiteral("website_reopen"),
        QStringLiteral("external_leave"),
    };
    const QString action = r.action();
    const qint64 conversationId = r.intValue(QStringLiteral("conversation_id"));
    if (plain.contains(action)) return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    if (action == QLatin1String("conversation_delete"))
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("deleted_ids"), QJsonArray()}});
    if (action == QLatin1String("delete_messages")) {
        const QJsonArray ids = QJsonDocument::fromJson(r.value(QStringLiteral("message_ids")).toUtf8()).array();
        const QJsonObject policy{{QStringLiteral("for_everyone"), true},
                                 {QStringLiteral("for_everyone_minutes"), 60},
                                 {QStringLiteral("server_time"), QDateTime::currentSecsSinceEpoch()}};
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true},
                                       {QStringLiteral("deleted"), ids},
                                       {QStringLiteral("failed"), QJsonArray()},
                                       {QStringLiteral("message_delete"), policy}});
    }
    if (action == QLatin1String("group_members")) {
        QJsonArray members;
        if (const DemoConversation* c = workspace_.conversation(conversationId))
            for (const qint64 id : c->members) members.append(workspace_.user(id));
        return Reply::json(QJsonObject{{QStringLiteral("conversation_id"), conversationId},
                                       {QStringLiteral("members"), members},
                                       {QStringLiteral("can_edit"), true}});
    }
    if (action == QLatin1String("save_group")) {
        const qint64 id = conversationId > 0 ? conversationId : 7000 + (nextDemoGroup_++);
        return Reply::json(QJsonObject{{QStringLiteral("conversation"),
                                        QJsonObject{{QStringLiteral("id"), id},
                                                    {QStringLiteral("type"), QStringLiteral("group")},
                                                    {QStringLiteral("name"), r.value(QStringLiteral("group_name"))}}}});
    }
    if (action == QLatin1String("external_open")) {
        const qint64 id = 8000 + r.intValue(QStringLiteral("thread_id"));
        return Reply::json(QJsonObject{{QStringLiteral("conversation_id"), id}});
    }
    return std::nullopt;
}

}  // namespace quilta::devserver
