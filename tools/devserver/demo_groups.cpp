// The demo server's group editor and shared-content actions. Demo groups have an owner (their
// first member), an administrator (their second), a partner guest in "Product launch", and the
// colleagues who are not members yet as addable contacts; saving keeps the name, the members and
// an uploaded photo for as long as the server runs. A conversation's shared media, files and
// links are read from its history.
#include "demo_server.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

namespace quilta::devserver {

using quilta::test::Reply;

namespace {

// The guest's user id and the group she is put into; `groupsAction` creates the user and the
// membership when it first runs for a handled action.
constexpr qint64 kDemoGuestId = 14;
constexpr qint64 kDemoGuestGroup = 201;

// Reads a JSON array of user ids that may be numbers or strings, keeping the first of each and
// dropping whatever is not a positive number: ["7", 7, 0, "x", 9] gives 7, 9. Text that is not a
// JSON array gives an empty list. The order is kept, since the place in a member list decides who
// is administrator.
QList<qint64> demoIdsFrom(const QString& text) {
    QList<qint64> ids;
    for (const QJsonValue& v : QJsonDocument::fromJson(text.toUtf8()).array()) {
        const qint64 id = v.isString() ? v.toString().toLongLong() : v.toInteger();
        if (id > 0 && !ids.contains(id)) ids.append(id);
    }
    return ids;
}

}  // namespace

// Answers the eight actions listed below and returns an empty optional for any other, before it
// has touched the workspace. Most branches return by themselves; the two shared-content actions
// run through to the end and share the final reply.
std::optional<Reply> DemoServer::groupsAction(const Request& r) {
    // A new action needs its name here as well as a branch below, or it is turned away at the
    // check. A name listed without a branch would reach the end and be answered with an empty
    // `items` list.
    static const QStringList handled{
        QStringLiteral("group_members"),      QStringLiteral("save_group"),         QStringLiteral("upload_group_photo"),
        QStringLiteral("group_invite_link"),  QStringLiteral("conversation_media"), QStringLiteral("conversation_links"),
        QStringLiteral("leave_group"),        QStringLiteral("delete_group"),
    };
    const QString action = r.action();
    if (!handled.contains(action)) return std::nullopt;
    const qint64 me = workspace_.meId();
    const qint64 conversationId = r.intValue(QStringLiteral("conversation_id"));

    // The partner guest of the launch group, known from the first look at any group.
    if (workspace_.user(kDemoGuestId).isEmpty()) {
        workspace_.addOutsider(QJsonObject{{"id", kDemoGuestId},
                                           {"name", "Gina Partner"},
                                           {"email", "gina@partner.test"},
                                           {"is_guest", true},
                                           {"company_name", "Partner Studio"}});
        workspace_.join(kDemoGuestGroup, kDemoGuestId);
    }

    if (action == QLatin1String("group_members")) {
        const DemoConversation* c = workspace_.conversation(conversationId);
        if (!c || c->type != QLatin1String("group"))
            return Reply::json(QJsonObject{{"ok", false}, {"error", "Group not found."}});
        // The stored creator wins; without one the first member is the owner. `value(0)` and
        // `value(1)` give 0 instead of failing when the list is too short.
        const qint64 owner = c->extra.value(QStringLiteral("created_by_user_id")).toInteger(c->members.value(0));
        const qint64 admin = c->members.value(1);
        QJsonArray members;
        for (const qint64 id : c->members) {
            QJsonObject user = workspace_.user(id);
            // A member id without a user record is left out of the reply, though it remains in the
            // group.
            if (user.isEmpty()) continue;
            if (id == owner) user.insert(QStringLiteral("is_owner"), true);
            // Owner and administrator can be the same person, and then only the owner mark is set:
            // with members [3, 1] and creator 1, user 1 is second in the list as well as owner and
            // gets `is_owner` alone.
            if (id == admin && admin != owner) user.insert(QStringLiteral("is_admin"), true);
            members.append(user);
        }
        QJsonArray addable;
        for (const QJsonValue& v : workspace_.contactsJson()) {
            const qint64 id = v.toObject().value(QStringLiteral("id")).toInteger();
            // Offers the contacts who are not members yet, leaving out AI agents.
            if (!c->members.contains(id) && !workspace_.isAgent(id)) addable.append(v);
        }
        QJsonObject reply{{"ok", true},
                          {"conversation_id", conversationId},
                          {"group_name", c->name},
                          {"can_manage", owner == me || admin == me},
                          {"members", members},
                          {"addable_contacts", addable},
                          {"admin_user_ids", QJsonArray{admin}},
                          {"created_by_user_id", owner}};
        // The photo fields are sent only for a group that has had one stored, so their absence
        // tells the client that there is none.
        if (c->extra.contains(QStringLiteral("group_photo_url"))) {
            reply.insert(QStringLiteral("group_photo"), c->extra.value(QStringLiteral("group_photo")));
            reply.insert(QStringLiteral("group_photo_url"), c->extra.value(QStringLiteral("group_photo_url")));
        }
        return Reply::json(reply);
    }
    if (action == QLatin1String("save_group")) {
        const QString name = r.value(QStringLiteral("group_name")).trimmed();
        // The name was trimmed first, so one made of spaces is refused too, and nothing has been
        // changed at this point.
        if (name.isEmpty()) return Reply::error(422, QStringLiteral("group_name_required"), QStringLiteral("Enter a group name."));
        QList<qint64> ids = demoIdsFrom(r.value(QStringLiteral("member_user_ids")));
        // The current user always stays in a group they save. Put in front, they become its first
        // member, which also makes them the owner where no creator is stored.
        if (!ids.contains(me)) ids.prepend(me);
        // Tells "no photo field sent", which keeps the present photo, from a field that was sent,
        // whose value replaces it.
        const bool photoSent = !r.value(QStringLiteral("group_photo")).isNull();
        const QString photo = r.value(QStringLiteral("group_photo"));
        qint64 id = conversationId;
        // Edits the conversation when the id names one. An id of 0, or one that names nothing,
        // leads to the branch that creates a group, which then gets an id of its own rather than
        // the requested one.
        if (DemoConversation* c = id > 0 ? workspace_.editable(id) : nullptr) {
            c->name = name;
            c->members = ids;
            if (photoSent) {
                c->extra.insert(QStringLiteral("group_photo"), photo);
                // A photo name that was not uploaded here has no entry in the map, so the stored
                // URL is then empty.
                c->extra.insert(QStringLiteral("group_photo_url"), groupPhotos_.value(photo));
            }
        } else {
            DemoConversation made;
            // The number goes into the outer `id` as well, because the lookup after the branches
            // uses it for edited and new groups alike.
            made.id = id = 7000 + (nextDemoGroup_++);
            made.type = QStringLiteral("group");
            made.name = name;
            made.members = ids;
            made.extra.insert(QStringLiteral("created_by_user_id"), me);
            if (photoSent && groupPhotos_.contains(photo)) {
                made.extra.insert(QStringLiteral("group_photo"), photo);
                made.extra.insert(QStringLiteral("group_photo_url"), groupPhotos_.value(photo));
            }
            workspace_.add(made);
        }
        // Read back from the workspace so that the reply shows the stored state. The pointer is
        // used without a null test, so both branches must leave `id` naming a stored conversation.
        const DemoConversation* saved = workspace_.conversation(id);
        return Reply::json(QJsonObject{{"ok", true}, {"conversation", workspace_.conversationJson(*saved)}});
    }
    if (action == QLatin1String("upload_group_photo")) {
        const quilta::test::RecordedFile* file = r.file(QStringLiteral("file"));
        if (!file || file->data.isEmpty()) return Reply::json(QJsonObject{{"ok", false}, {"error", "No picture."}});
        // The counter gives each upload a name of its own, so a new picture does not replace one
        // another group still shows.
        const QString name = QStringLiteral("group-photo-%1.jpg").arg(nextGroupPhoto_++);
        media().addFile(name, file->data, "image/jpeg");
        const QString url = media().signedUrl(name, QDateTime::currentSecsSinceEpoch() + 30 * 86400);
        // Uploading changes no group. The name and its URL, signed for 30 days (30 * 86400 =
        // 2,592,000 seconds), wait here until a `save_group` request sends the name back.
        groupPhotos_.insert(name, url);
        return Reply::json(QJsonObject{{"ok", true}, {"group_photo", name}, {"group_photo_url", url}});
    }
    if (action == QLatin1String("group_invite_link"))
        return Reply::json(QJsonObject{{"ok", true},
                                       {"invite_url", QStringLiteral("https://chat.quilta.test/join/g%1-demo").arg(conversationId)}});
    if (action == QLatin1String("leave_group")) {
        // A conversation that does not exist is passed over, and the reply is "ok" all the same.
        if (DemoConversation* c = workspace_.editable(conversationId)) c->members.removeAll(me);
        return Reply::json(QJsonObject{{"ok", true}});
    }
    if (action == QLatin1String("delete_group")) {
        workspace_.remove(conversationId);
        return Reply::json(QJsonObject{{"ok", true}});
    }
    // From here on the action is `conversation_media` or `conversation_links`. An unknown
    // conversation skips both blocks and gets an empty list, not an error.
    const DemoConversation* c = workspace_.conversation(conversationId);
    QJsonArray items;
    if (c && action == QLatin1String("conversation_media")) {
        // Walks from the back of the message list, so the latest entries come first.
        for (auto it = c->messages.crbegin(); it != c->messages.crend(); ++it) {
            if (it->hiddenForMe) continue;  // deleted by the user for themselves
            const QJsonObject extra = workspace_.resolveSigned(it->extra).toObject();
            if (extra.value(QStringLiteral("attachment_url")).toString().isEmpty()) continue;
            // The item is the message's resolved `extra` with two fields added, so the
            // attachment's data sits at the top level. The id and time are inserted last and win
            // over equal keys in `extra`.
            QJsonObject item = extra;
            item.insert(QStringLiteral("id"), it->id);
            item.insert(QStringLiteral("created_at"), it->createdAt);
            items.append(item);
        }
    }
    if (c && action == QLatin1String("conversation_links")) {
        // Compiled once and kept. A match ends at white space or a closing parenthesis, so a
        // Markdown link yields its address without the bracket that closes it.
        static const QRegularExpression link(QStringLiteral("https?://[^\\s)]+"));
        for (auto it = c->messages.crbegin(); it != c->messages.crend() && items.size() < 60; ++it) {
            if (it->hiddenForMe) continue;
            // The limit of 60 is tested here too because one message can hold several links: with
            // 59 collected, a message with three adds just one.
            for (auto match = link.globalMatch(it->body); match.hasNext() && items.size() < 60;) {
                items.append(QJsonObject{{"url", match.next().captured(0)}, {"created_at", it->createdAt}});
            }
        }
    }
    return Reply::json(QJsonObject{{"ok", true}, {"items", items}});
}

}  // namespace quilta::devserver
