/*
 * Builds conversations, queue items and users in memory, so a list test needs no server. The chat
 * and queue builders assemble a JSON object and hand it to the real model type, so the model's own
 * reading code runs on the way; users are filled in through a plain field struct instead. The
 * tests give ids and times, and the idsOf overloads turn a resulting list back into ids for
 * comparison.
 */
#pragma once
// Records for the home list tests, built in code.
#include "core/models/chat_user.h"
#include "core/models/conversation.h"
#include "core/models/external_queue.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace quilta::test {

// A direct chat with a person.
inline Conversation directChat(qint64 id, const QString& name, const QString& at, const QJsonObject& extra = {}) {
    // The other person's id is derived from the chat's: chat 5 gets user 1005, so the two ids
    // differ.
    QJsonObject m{{"id", id},
                  {"type", "direct"},
                  {"last_message_at", at},
                  {"last_message_preview", QString(QStringLiteral("hello from ") + name)},
                  {"other_user", QJsonObject{{"id", id + 1000}, {"name", name}}}};
    // Extras go in last, so a key given there replaces the default. A nested object such as
    // other_user is replaced whole, not merged.
    for (auto it = extra.begin(); it != extra.end(); ++it) m.insert(it.key(), it.value());
    return Conversation::fromJson(m);
}

inline Conversation groupChat(qint64 id, const QString& name, const QString& at) {
    return Conversation::fromJson(QJsonObject{{"id", id}, {"type", "group"}, {"group_name", name}, {"last_message_at", at}});
}

inline Conversation selfMemo(qint64 id, const QString& at) {
    return Conversation::fromJson(QJsonObject{{"id", id}, {"type", "self"}, {"last_message_at", at}});
}

inline Conversation siteChat(qint64 id, const QString& name, const QString& at, const QString& status,
                             qint64 assignee = 0) {
    // A site chat also has type "direct"; the source field is what sets it apart from directChat.
    QJsonObject m{{"id", id},
                  {"type", "direct"},
                  {"source", "site"},
                  {"name", name},
                  {"last_message_at", at},
                  {"site_status", status}};
    // With 0 or less the key is left out entirely, rather than sent as 0.
    if (assignee > 0) m.insert("assigned_user_id", assignee);
    return Conversation::fromJson(m);
}

inline ExternalQueueItem siteItem(qint64 conversationId, const QString& at, bool pending, bool participant = false,
                                  const QString& kind = QStringLiteral("site")) {
    // Conversation 7 gets thread 507 and the name "Visitor 7".
    return ExternalQueueItem(QJsonObject{{"kind", kind},
                                         {"conversation_id", conversationId},
                                         {"thread_id", conversationId + 500},
                                         {"last_message_at", at},
                                         {"pending", pending},
                                         {"is_participant", participant},
                                         {"name", QString(QStringLiteral("Visitor ") + QString::number(conversationId))}});
}

inline ChatUser person(qint64 id, const QString& name, const QString& email = {}, const QString& scope = {},
                       const QString& status = {}) {
    ChatUser::Fields f;
    f.id = id;
    f.name = name;
    f.email = email;
    f.contactScope = scope;
    f.contactStatus = status;
    return ChatUser(f);
}

inline QList<qint64> idsOf(const QList<Conversation>& list) {
    QList<qint64> out;
    // Keeps order and duplicates, so a comparison also checks sorting.
    for (const Conversation& c : list) out.append(c.id());
    return out;
}

inline QList<qint64> idsOf(const QList<ChatUser>& list) {
    QList<qint64> out;
    for (const ChatUser& u : list) out.append(u.id());
    return out;
}

}  // namespace quilta::test
