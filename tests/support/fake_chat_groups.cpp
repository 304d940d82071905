/*
 * Routes a fixed list of group actions on the fake server to one handler, which answers from
 * scripts and content set by the test. The handler looks at the scripted outcomes first and builds
 * a normal reply from the stores kept per conversation when none applies. Saving or deleting a
 * group leaves those stores as they are; a save just hands out ids. The routes capture the object
 * itself, so it has to outlive the requests the server passes to it.
 */
#include "support/fake_chat_groups.h"

namespace quilta::test {

// An action added here gets its route from the constructor, but without a branch in answer() it
// ends in the bare "ok" reply. The list is built on the first call and lives until the program
// ends, so the returned reference stays valid.
const QStringList& FakeChatGroups::actions() {
    static const QStringList list{
        QStringLiteral("group_members"),      QStringLiteral("save_group"),
        QStringLiteral("upload_group_photo"), QStringLiteral("group_invite_link"),
        QStringLiteral("conversation_media"), QStringLiteral("conversation_links"),
        QStringLiteral("leave_group"),        QStringLiteral("delete_group"),
    };
    return list;
}

// Ids come in several JSON forms: plain numbers, the text "9" and the fraction 11.7, which counts
// as member 11. A client that counts raw entries gets 7 instead of 5.
QJsonObject FakeChatGroups::sampleGroup() {
    const QJsonArray members{
        QJsonObject{{"id", 7}, {"name", "Me Myself"}, {"is_owner", true}, {"email", "me@x.test"}},
        QJsonObject{{"id", 8}, {"name", "Bruno Admin"}, {"role_labels", QJsonObject{{"en", "Designer"}}}},
        QJsonObject{{"id", "9"}, {"name", "carla flag"}, {"is_admin", true}, {"email", "carla@x.test"}},
        QJsonObject{{"id", 10}, {"name", "Dora Guest"}, {"is_guest", true}},
        QJsonObject{{"id", 11.7}, {"name", "Ana Plain"}, {"romaji_name", "Dudu"}},
        QJsonValue("not a member"),
        QJsonObject{{"id", 0}, {"name", "Zero"}},
    };
    const QJsonArray addable{
        QJsonObject{{"id", 12}, {"name", "Eva Addable"}, {"search_terms", QJsonArray{"Finance", 3}}},
        QJsonObject{{"id", 8}, {"name", "Bruno Twice"}},
        QJsonObject{{"id", "x1"}, {"name", "Bad Id"}},
        QJsonObject{{"id", -3}, {"name", "Negative"}},
    };
    return QJsonObject{{"ok", true},
                       {"group_name", "Design Team"},
                       {"can_manage", true},
                       {"group_photo", "ref-old"},
                       {"group_photo_url", "https://cdn.example.test/g.png"},
                       {"admin_user_ids", QJsonArray{8}},
                       {"created_by_user_id", 7},
                       {"members", members},
                       {"addable_contacts", addable}};
}

FakeChatGroups::FakeChatGroups(FakeHttpServer& server, QObject* parent) : QObject(parent) {
    for (const QString& action : actions())
        server.on(Route::chatAction(action), [this](const RecordedRequest& r) { return answer(r); });
}

// A second refusal of the same action replaces the first. It hides an answerNotOk() entry without
// removing it.
void FakeChatGroups::refuse(const QString& action, int status, const QString& code) {
    refusals_.insert(action, {status, code});
}

void FakeChatGroups::answerNotOk(const QString& action, const QString& message) { notOk_.insert(action, message); }

void FakeChatGroups::clear(const QString& action) {
    refusals_.remove(action);
    notOk_.remove(action);
    dropped_.remove(action);
}

Reply FakeChatGroups::answer(const RecordedRequest& r) {
    const QString action = r.action();
    // The order decides when an action has several scripts: a drop beats a refusal, and a refusal
    // beats "ok": false.
    if (dropped_.contains(action)) return Reply::drop();
    if (refusals_.contains(action)) {
        const auto [status, code] = refusals_.value(action);
        return Reply::error(status, code, code);
    }
    if (notOk_.contains(action))
        return Reply::json(QJsonObject{{"ok", false}, {"error", notOk_.value(action)}});
    const qint64 conversationId = r.intValue(QStringLiteral("conversation_id"));
    if (action == QLatin1String("group_members")) {
        QJsonObject group = groups_.value(conversationId, QJsonObject{{"ok", true}, {"can_manage", true}, {"members", QJsonArray()}});
        // Goes into a copy, so the stored answer keeps its own fields and the reply names the
        // conversation that was asked for.
        group.insert(QStringLiteral("conversation_id"), conversationId);
        return Reply::json(group);
    }
    if (action == QLatin1String("save_group")) {
        qint64 id = conversationId;
        if (id <= 0) {
            // New groups get 900, 901 and so on, as the list only grows. A positive id is an edit:
            // it is echoed and not listed as created.
            id = 900 + created_.size();
            created_.append(id);
        }
        return Reply::json(QJsonObject{{"ok", true},
                                       {"conversation", QJsonObject{{"id", id}, {"type", "group"},
                                                                    {"name", r.value(QStringLiteral("group_name"))}}}});
    }
    if (action == QLatin1String("upload_group_photo")) {
        // An empty object means no scripted answer. Without an uploaded file the name stays empty
        // and the reference is just "ref-".
        if (!photoAnswer_.isEmpty()) return Reply::json(photoAnswer_);
        const RecordedFile* file = r.file(QStringLiteral("file"));
        const QString name = file ? file->fileName : QString();
        return Reply::json(QJsonObject{{"ok", true},
                                       {"group_photo", QString("ref-" + name)},
                                       {"group_photo_url", QString("https://cdn.example.test/" + name)}});
    }
    if (action == QLatin1String("group_invite_link"))
        return Reply::json(QJsonObject{{"ok", true}, {"invite_url", inviteUrl_}});
    if (action == QLatin1String("conversation_media"))
        return Reply::json(QJsonObject{{"ok", true}, {"items", media_.value(conversationId)}});
    if (action == QLatin1String("conversation_links"))
        return Reply::json(QJsonObject{{"ok", true}, {"items", links_.value(conversationId)}});
    return Reply::json(QJsonObject{{"ok", true}});
}

}  // namespace quilta::test
