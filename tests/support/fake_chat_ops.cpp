/*
 * Answers eighteen conversation, group, deletion and external actions through one handler. A
 * server that is down comes first, then a refusal set for the action, then the action's own
 * branch, and actions without a branch share a plain "ok" at the end. The setters fill the tables
 * that the branches read; the handler itself changes only the list of created groups.
 */
#include "support/fake_chat_ops.h"

#include <QtCore/QJsonDocument>

namespace quilta::test {

namespace {

// Gives 0 for missing or non-numeric text, which the branches below treat as "no id".
qint64 number(const RecordedRequest& r, const QString& name) {
    bool ok = false;
    const qint64 v = r.value(name).trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

}  // namespace

const QStringList& FakeChatOps::actions() {
    // A name listed here that has no branch in answer(), such as "leave_group", gets the common
    // reply at its end. A name left out is not registered with the server at all.
    static const QStringList list{
        QStringLiteral("conversation_delete"),   QStringLiteral("archive_for_me"),
        QStringLiteral("mute_conversation"),     QStringLiteral("open_conversation"),
        QStringLiteral("group_members"),         QStringLiteral("save_group"),
        QStringLiteral("delete_group"),          QStringLiteral("leave_group"),
        QStringLiteral("delete_messages"),       QStringLiteral("forward_message"),
        QStringLiteral("assign_conversation"),   QStringLiteral("transfer_conversation"),
        QStringLiteral("archive_conversation"),  QStringLiteral("resolve_conversation"),
        QStringLiteral("website_reopen"),        QStringLiteral("external_open"),
        QStringLiteral("external_leave"),        QStringLiteral("website_profile"),
    };
    return list;
}

FakeChatOps::FakeChatOps(FakeHttpServer& server, QObject* parent) : QObject(parent) {
    // The handlers capture this object, so it must exist whenever the server receives one of these
    // actions.
    for (const QString& action : actions())
        server.on(Route::chatAction(action), [this](const RecordedRequest& r) { return answer(r); });
}

void FakeChatOps::refuse(const QString& action, int status, const QString& message) {
    // A later refusal of the same action replaces the earlier one.
    refusals_.insert(action, {status, message});
}

Reply FakeChatOps::answer(const RecordedRequest& r) {
    if (down_) return Reply::drop();
    const QString action = r.action();
    if (refusals_.contains(action)) {
        const auto [status, message] = refusals_.value(action);
        return Reply::error(status, QStringLiteral("refused"), message);
    }
    const qint64 conversationId = number(r, QStringLiteral("conversation_id"));

    if (action == QLatin1String("conversation_delete")) {
        // "Gone" wins over a list of conversations deleted together. Without such a list
        // "deleted_ids" is an empty array, not a missing field.
        if (gone_.contains(conversationId))
            return Reply::json(QJsonObject{{"gone", true}, {"message", gone_.value(conversationId)}}, 404);
        return Reply::json(QJsonObject{{"ok", true}, {"deleted_ids", together_.value(conversationId)}});
    }
    if (action == QLatin1String("open_conversation")) {
        const qint64 userId = number(r, QStringLiteral("user_id"));
        // Opening a known conversation (the engine's warm-up, a sync): nothing new in it.
        if (userId <= 0) return Reply::json(QJsonObject{{"messages", QJsonArray()}, {"has_more_history", false}});
        // The id follows from the user, so opening user 7 twice gives conversation 507 both times.
        const qint64 id = 500 + userId;
        const QJsonObject other{{"id", userId}, {"name", QStringLiteral("User %1").arg(userId)}};
        const QJsonObject conv{{"id", id}, {"type", "direct"}, {"other_user", other}, {"unread_count", 4},
                               {"last_message_at", "2024-05-03 09:00:00"}};
        // Newest first, and the last entry is a string instead of an object, so the client also
        // has to cope with an entry that is no message.
        const QJsonArray messages{
            QJsonObject{{"id", 2}, {"body", "second"}, {"created_at", "2024-05-03 09:00:00"}, {"user_id", userId}},
            QJsonObject{{"id", 1}, {"body", "first"}, {"created_at", "2024-05-03 08:00:00"}, {"user_id", userId}},
            QJsonValue("not a message")};
        return Reply::json(QJsonObject{{"conversation", conv}, {"messages", messages}, {"has_more_history", true}});
    }
    if (action == QLatin1String("group_members")) {
        // The same single owner is returned for every conversation, and a missing id is echoed as
        // 0.
        return Reply::json(QJsonObject{{"conversation_id", conversationId},
                                       {"members", QJsonArray{QJsonObject{{"id", 7}, {"role", "owner"}}}},
                                       {"can_edit", true}});
    }
    if (action == QLatin1String("save_group")) {
        qint64 id = conversationId;
        if (id <= 0) {
            // The size is read before the append, so new groups get 900, 901 and so on. A request
            // with a positive id keeps that id and is not recorded as created.
            id = 900 + createdGroups_.size();
            createdGroups_.append(id);
        }
        return Reply::json(QJsonObject{{"conversation", QJsonObject{{"id", id}, {"type", "group"},
                                                                    {"name", r.value(QStringLiteral("group_name"))}}}});
    }
    if (action == QLatin1String("delete_messages")) {
        // The ids arrive as JSON text such as "[1,3]". Text that does not parse gives an empty
        // array, and the reply is then "ok" with both lists empty.
        const QJsonArray ids = QJsonDocument::fromJson(r.value(QStringLiteral("message_ids")).toUtf8()).array();
        QJsonArray deleted;
        QJsonArray failed;
        for (const QJsonValue& v : ids) {
            // An id written as a string, like "3", is read as 0, because toInteger() does not
            // convert text.
            const qint64 id = v.toInteger();
            // A refused id moves to "failed" with its reason while the others are still deleted,
            // so one reply can hold both: with 3 refused, "[1,3]" gives deleted 1 and failed 3.
            if (refusedMessages_.contains(id))
                failed.append(QJsonObject{{"id", id}, {"message", refusedMessages_.value(id)}});
            else
                deleted.append(id);
        }
        QJsonObject reply{{"ok", true}, {"deleted", deleted}, {"failed", failed}};
        if (!policy_.isEmpty()) reply.insert(QStringLiteral("message_delete"), policy_);
        return Reply::json(reply);
    }
    if (action == QLatin1String("external_open")) {
        // A scripted reply replaces the whole answer, and the thread id is then not looked at.
        // Otherwise thread 5 gives conversation 305.
        if (!externalOpen_.isEmpty()) return Reply::json(externalOpen_);
        const qint64 id = 300 + number(r, QStringLiteral("thread_id"));
        return Reply::json(QJsonObject{{"conversation_id", id},
                                       {"conversation", QJsonObject{{"id", id}, {"type", "direct"}, {"name", "Portal"},
                                                                    {"external", QJsonObject{{"kind", "client"}}}}}});
    }
    // The lookup goes by conversation id alone, so every action that gets this far,
    // "mute_conversation" for instance, returns the copy set for that id.
    if (siteCopies_.contains(conversationId))
        return Reply::json(QJsonObject{{"ok", true}, {"conversation", siteCopies_.value(conversationId)}});
    return Reply::json(QJsonObject{{"ok", true}});
}

}  // namespace quilta::test
