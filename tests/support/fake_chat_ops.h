#pragma once
// The chat server's conversation, group, deletion and website-visitor actions, with a little
// state: conversations deleted together, conversations already gone, refused message deletions,
// new group ids and the conversations "open_conversation" creates. It can be scripted to be down
// (every action's connection closed without an answer) or to refuse actions with a status.
//
//   FakeChatOps ops(servers.chat());
//   ops.refuseDeletion(3, "too old");      // "delete_messages" leaves 3 out of "deleted"
//   ops.setDown(true);                     // status 0 for the client
//   ops.refuse("assign_conversation", 403, "not allowed");
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QSet>

namespace quilta::test {

class FakeChatOps : public QObject {
    Q_OBJECT
public:
    explicit FakeChatOps(FakeHttpServer& server, QObject* parent = nullptr);

    // The actions this fake answers.
    static const QStringList& actions();

    void setDown(bool down) { down_ = down; }
    // Every request of `action` is refused with `status` and {"error", "message"} until cleared.
    void refuse(const QString& action, int status, const QString& message = QString());
    void clearRefusals() { refusals_.clear(); }

    // "conversation_delete" of `id` also deletes these (listed in "deleted_ids").
    void setDeletedTogether(qint64 id, const QJsonArray& ids) { together_.insert(id, ids); }
    // "conversation_delete" of `id` answers 404 with {"gone": true, "message": message}.
    void setGone(qint64 id, const QString& message) { gone_.insert(id, message); }
    // "delete_messages" refuses this message id with this reason.
    void refuseDeletion(qint64 messageId, const QString& reason) { refusedMessages_.insert(messageId, reason); }
    // The "message_delete" block of every deletion reply (none when empty).
    void setDeletePolicy(const QJsonObject& block) { policy_ = block; }
    // The "conversation" that site actions answer with, per conversation id (none when absent).
    void setSiteCopy(qint64 conversationId, const QJsonObject& conversation) { siteCopies_.insert(conversationId, conversation); }
    // "external_open" answers with this reply (default: a conversation 300 + thread id).
    void setExternalOpenReply(const QJsonObject& reply) { externalOpen_ = reply; }

    // Ids "save_group" gave to new groups, in order.
    const QList<qint64>& createdGroups() const { return createdGroups_; }

private:
    Reply answer(const RecordedRequest& r);

    bool down_ = false;
    QHash<QString, QPair<int, QString>> refusals_;
    QHash<qint64, QJsonArray> together_;
    QHash<qint64, QString> gone_;
    QHash<qint64, QString> refusedMessages_;
    QJsonObject policy_;
    QHash<qint64, QJsonObject> siteCopies_;
    QJsonObject externalOpen_;
    QList<qint64> createdGroups_;
};

}  // namespace quilta::test
