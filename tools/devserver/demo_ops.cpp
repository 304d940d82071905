// The demo server's conversation, group, deletion, forwarding and website-visitor actions.
// Deletions are kept (for everyone: the deleted placeholder in every later answer; for me: gone
// from the user's view) and announced; a forwarded message is stored as a new message of the
// target conversation and announced there; new groups get fresh ids, group members are read from
// the workspace, and the visitor workflow answers plainly.
#include "demo_server.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace quilta::devserver {

using quilta::test::Reply;

namespace {

// This number is only what clients are told. deleteMessages decides by the "delete_all_until" of
// the workspace's message JSON, so the two have to agree.
constexpr int kDeleteForEveryoneMinutes = 60;

// The limit of 100 repeats the one deleteMessages checks, and the time is in epoch seconds like
// the clock used there.
QJsonObject deletePolicy() {
    return QJsonObject{{QStringLiteral("for_everyone"), true},
                       {QStringLiteral("for_everyone_minutes"), kDeleteForEveryoneMinutes},
                       {QStringLiteral("max_per_request"), 100},
                       {QStringLiteral("server_time"), QDateTime::currentSecsSinceEpoch()}};
}

QJsonObject refusal(qint64 id, const QString& message) {
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("message"), message}};
}

// The ids of a "message_ids" value: a JSON list, or numbers separated by commas.
QList<qint64> messageIdsOf(const QString& raw) {
    QList<qint64> out;
    const QJsonDocument doc = QJsonDocument::fromJson(raw.toUtf8());
    // Only a JSON array is read here. A plain "12" or "5, 7" is no JSON document and falls through
    // to the comma split.
    if (doc.isArray()) {
        for (const QJsonValue& v : doc.array()) {
            // Ids sent as strings are parsed as whole 64-bit numbers, while JSON numbers pass
            // through a double, exact up to 2^53. Text that is no number becomes 0 and is dropped
            // by the next test, so [5,"7",5,"x"] gives 5, 7.
            const qint64 id = v.isString() ? v.toString().trimmed().toLongLong() : qint64(v.toDouble());
            if (id > 0 && !out.contains(id)) out.append(id);
        }
        return out;
    }
    for (const QString& part : raw.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qint64 id = part.trimmed().toLongLong();
        if (id > 0 && !out.contains(id)) out.append(id);
    }
    return out;
}

}  // namespace

// Checks the request as a whole first, then judges each id by itself, so one request can delete
// some messages and refuse others.
std::optional<Reply> DemoServer::deleteMessages(const Request& r) {
    const qint64 conversationId = r.intValue(QStringLiteral("conversation_id"));
    const DemoConversation* c = workspace_.conversation(conversationId);
    if (!c || !c->members.contains(workspace_.meId()))
        return Reply::error(404, QStringLiteral("conversation_not_found"));
    const QString scope = r.value(QStringLiteral("scope"));
    if (scope != QLatin1String("all") && scope != QLatin1String("me"))
        return Reply::error(422, QStringLiteral("invalid_scope"), QStringLiteral("Choose who the messages are deleted for."));
    const bool forEveryone = scope == QLatin1String("all");
    QList<qint64> ids = messageIdsOf(r.value(QStringLiteral("message_ids")));
    if (ids.isEmpty()) return Reply::error(422, QStringLiteral("message_ids_required"), QStringLiteral("No message to delete."));
    // Repeated ids were already dropped, so 120 ids of which 30 are repeats count as 90 and pass.
    if (ids.size() > 100) return Reply::error(422, QStringLiteral("too_many"), QStringLiteral("Delete at most 100 messages at once."));

    // One time is taken for the whole request, so all its messages are measured against the same
    // second.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QJsonArray deleted;
    QJsonArray failed;
    for (const qint64 id : ids) {
        const auto found = workspace_.findMessage(id);
        // An unknown id, a message of another conversation and one the user has already hidden get
        // the same refusal.
        if (!found || found->first->id != conversationId || found->second.hiddenForMe) {
            failed.append(refusal(id, QStringLiteral("This message is no longer here.")));
            continue;
        }
        const DemoMessage& m = found->second;
        // The sender and age rules hold only for a first deletion for everyone. Deleting for
        // oneself works on any visible message, and a message already deleted passes through and
        // is reported as deleted again.
        if (forEveryone && !m.deleted) {
            const QJsonObject shown = workspace_.messageJson(*found->first, m);
            if (m.senderId != workspace_.meId()) {
                failed.append(refusal(id, QStringLiteral("Only your own messages can be deleted for everyone.")));
                continue;
            }
            // The deadline itself is already too late: with a limit of 5000, second 4999 is
            // accepted and 5000 refused. A missing limit reads as 0 and is refused too.
            if (shown.value(QStringLiteral("delete_all_until")).toInteger() <= now) {
                failed.append(refusal(id, QStringLiteral("This message is too old to delete for everyone.")));
                continue;
            }
        }
        workspace_.deleteMessage(id, forEveryone);
        // Reactions belong to everyone's view, so they stay when the message is deleted only for
        // the user; the star goes in both cases.
        if (forEveryone) reactions_.remove(id);
        starred_.remove(id);
        deleted.append(id);
    }
    // Looked up again after the deletions, so the answer is built from the workspace as it is now.
    c = workspace_.conversation(conversationId);
    QJsonArray copies;
    // Only a deletion for everyone leaves something to show, so the changed messages are sent back
    // then, in conversation order rather than request order.
    if (forEveryone) {
        for (const DemoMessage& m : c->messages)
            if (deleted.contains(QJsonValue(m.id))) copies.append(workspace_.messageJson(*c, m));
    }
    // A request that deleted nothing is not announced.
    if (!deleted.isEmpty())
        announce(QJsonObject{{QStringLiteral("type"), QStringLiteral("message_deleted")},
                             {QStringLiteral("conversation_id"), conversationId},
                             {QStringLiteral("message_ids"), deleted},
                             {QStringLiteral("scope"), scope},
                             {QStringLiteral("user_id"), workspace_.meId()}});
    // One refusal is enough to make "ok" false, although other messages may be gone: for 5, 6 and
    // 7 with 6 refused, "deleted" is 5 and 7 and "failed" holds 6.
    QJsonObject reply{{QStringLiteral("ok"), failed.isEmpty()},
                      {QStringLiteral("deleted"), deleted},
                      {QStringLiteral("failed"), failed},
                      {QStringLiteral("messages"), copies},
                      {QStringLiteral("conversations"), QJsonArray{workspace_.conversationJson(*c)}},
                      {QStringLiteral("message_delete"), deletePolicy()}};
    // Only when nothing was deleted does the first refusal's text become the message of the whole
    // answer.
    if (deleted.isEmpty() && !failed.isEmpty())
        reply.insert(QStringLiteral("message"), failed.first().toObject().value(QStringLiteral("message")));
    return Reply::json(reply);
}

std::optional<Reply> DemoServer::forwardMessage(const Request& r) {
    // The conversation id names the target; the source conversation is found through the message.
    // The user has to be a member of both.
    const qint64 target = r.intValue(QStringLiteral("conversation_id"));
    const auto found = workspace_.findMessage(r.intValue(QStringLiteral("message_id")));
    if (!found || !found->first->members.contains(workspace_.meId()) || found->second.hiddenForMe)
        return Reply::error(404, QStringLiteral("message_not_found"), QStringLiteral("This message is no longer here."));
    if (found->second.deleted)
        return Reply::error(422, QStringLiteral("message_deleted"), QStringLiteral("A deleted message cannot be forwarded."));
    if (!workspace_.isMember(target, workspace_.meId()))
        return Reply::error(404, QStringLiteral("conversation_not_found"));
    // The copy keeps what the message carries (text, file, picture, sticker, location), not its
    // reply, reactions or pin; it is the forwarding user's own message.
    const DemoMessage original = found->second;
    QJsonObject extra;
    // A list of what may travel: an extra field not named here is left behind, so a new kind of
    // content has to be added to be forwarded.
    static const QStringList carried{
        QStringLiteral("attachment_url"),  QStringLiteral("attachment_name"), QStringLiteral("attachment_kind"),
        QStringLiteral("attachment_mime"), QStringLiteral("attachment_size_bytes"), QStringLiteral("attachment_media"),
        QStringLiteral("attachment_thumbnail_url"), QStringLiteral("media_type"), QStringLiteral("media_id"),
        QStringLiteral("media_alt"),       QStringLiteral("location")};
    for (const QString& key : carried)
        if (original.extra.contains(key)) extra.insert(key, original.extra.value(key));
    // The message is appended before the conversation is read for the answer, so the announcement
    // and both JSON objects describe the state that includes it.
    const DemoMessage m = workspace_.append(target, workspace_.meId(), original.body, {}, 0, extra);
    const DemoConversation* c = workspace_.conversation(target);
    announce(QJsonObject{{QStringLiteral("type"), QStringLiteral("message_created")},
                         {QStringLiteral("conversation_id"), target},
                         {QStringLiteral("message_id"), m.id},
                         {QStringLiteral("sender_id"), workspace_.meId()}});
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true},
                                   {QStringLiteral("message"), workspace_.messageJson(*c, m)},
                                   {QStringLiteral("conversation"), workspace_.conversationJson(*c)}});
}

// Answers the actions it knows and returns nullopt for others, which tells the caller that the
// action was not handled here.
std::optional<Reply> DemoServer::opsAction(const Request& r) {
    // These actions are acknowledged without any change to the workspace.
    static const QStringList plain{
        QStringLiteral("archive_for_me"),        QStringLiteral("mute_conversation"),
        QStringLiteral("delete_group"),          QStringLiteral("leave_group"),
        QStringLiteral("assign_conversation"),
        QStringLiteral("transfer_conversation"), QStringLiteral("archive_conversation"),
        QStringLiteral("resolve_conversation"),  QStringLiteral("website_reopen"),
        QStringLiteral("external_leave"),
    };
    const QString action = r.action();
    const qint64 conversationId = r.intValue(QStringLiteral("conversation_id"));
    if (plain.contains(action)) return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    if (action == QLatin1String("conversation_delete"))
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("deleted_ids"), QJsonArray()}});
    if (action == QLatin1String("delete_messages")) return deleteMessages(r);
    if (action == QLatin1String("forward_message")) return forwardMessage(r);
    if (action == QLatin1String("group_members")) {
        QJsonArray members;
        // An unknown conversation gives an empty member list, not an error.
        if (const DemoConversation* c = workspace_.conversation(conversationId))
            for (const qint64 id : c->members) members.append(workspace_.user(id));
        return Reply::json(QJsonObject{{QStringLiteral("conversation_id"), conversationId},
                                       {QStringLiteral("members"), members},
                                       {QStringLiteral("can_edit"), true}});
    }
    if (action == QLatin1String("save_group")) {
        // A positive id is echoed as an edit of that group; otherwise the counter gives the next
        // one, so a counter at 3 yields 7003 and then 7004. The group is only described in the
        // answer, not stored in the workspace.
        const qint64 id = conversationId > 0 ? conversationId : 7000 + (nextDemoGroup_++);
        return Reply::json(QJsonObject{{QStringLiteral("conversation"),
                                        QJsonObject{{QStringLiteral("id"), id},
                                                    {QStringLiteral("type"), QStringLiteral("group")},
                                                    {QStringLiteral("name"), r.value(QStringLiteral("group_name"))}}}});
    }
    if (action == QLatin1String("external_open")) {
        // The id is computed from the thread, so opening the same thread again gives the same
        // conversation: thread 12 is 8012.
        const qint64 id = 8000 + r.intValue(QStringLiteral("thread_id"));
        return Reply::json(QJsonObject{{QStringLiteral("conversation_id"), id}});
    }
    return std::nullopt;
}

}  // namespace quilta::devserver
