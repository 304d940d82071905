#pragma once
// The message cache of "open_conversation": per conversation, the messages the chat server last
// sent (by id) and its last "message_revisions" object, so that the next opening asks only for
// what changed. Memory only; at most 20 conversations, the one stored first leaves first. It
// belongs to one token and is emptied when a chat action runs with another.
#include "app_export.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT ChatMessageCache {
public:
    static constexpr int kMaxConversations = 20;

    // Empties the cache when `token` is not its owner's, and makes `token` the owner.
    void claim(const QString& token);
    const QString& ownerToken() const { return owner_; }

    // The JSON text sent as "known_message_revisions": the stored revision object, "{}" if none.
    QByteArray knownRevisionsText(qint64 conversationId) const;

    // Merges a reply that lists "message_ids": the messages of "messages_delta" are stored, and
    // the list of objects in the order of "message_ids" is returned, with the conversation then
    // holding exactly those messages and the reply's "message_revisions". When a listed id is
    // neither cached nor in the delta, the conversation is dropped and none is returned.
    std::optional<QJsonArray> merge(qint64 conversationId, const QJsonObject& reply);

    void remove(qint64 conversationId);
    void clear();
    bool holds(qint64 conversationId) const { return messages_.contains(conversationId); }
    // Conversations held, the one stored first first.
    const QList<qint64>& conversations() const { return order_; }
    QJsonObject revisions(qint64 conversationId) const { return revisions_.value(conversationId); }

private:
    QString owner_;
    QList<qint64> order_;
    QHash<qint64, QHash<QString, QJsonObject>> messages_;
    QHash<qint64, QJsonObject> revisions_;
};

}  // namespace quilta
