#pragma once
// Operations on whole conversations and on messages the user picks: deleting, archiving, muting,
// pinning, opening the direct conversation with a person, the group operations, deleting
// messages (for the user or for everyone, with the restore of what the server refused) and
// forwarding. Each asks the server and changes the engine's lists with its answer.
#include "app_export.h"
#include "core/models/message.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quilta {

class ChatController;

class QUILTA_APP_EXPORT ConversationOps {
public:
    explicit ConversationOps(ChatController& engine) : engine_(engine) {}

    // True when the server deleted it (with the conversations it names); a refusal is said.
    QCoro::Task<bool> deleteConversation(qint64 conversationId);
    QCoro::Task<void> archiveForMe(qint64 conversationId);
    // The local choice is kept even when the server cannot be told.
    QCoro::Task<void> setMuted(qint64 conversationId, bool muted);
    void togglePinned(qint64 conversationId);
    QCoro::Task<std::optional<qint64>> openDirectWith(qint64 userId);
    QCoro::Task<QJsonObject> groupMembers(qint64 conversationId);
    // groupPhoto: only when the caller changed it (the new reference, or "" to remove it).
    QCoro::Task<qint64> saveGroup(qint64 conversationId, QList<qint64> memberUserIds, QString groupName,
                                  std::optional<QString> groupPhoto = std::nullopt);
    QCoro::Task<void> deleteGroup(qint64 conversationId);
    QCoro::Task<void> leaveGroup(qint64 conversationId);

    // The number of messages the server deleted (0 on failure).
    QCoro::Task<int> deleteMessages(qint64 conversationId, QList<Message> messages, bool forEveryone);
    QCoro::Task<void> forward(qint64 targetConversationId, Message message);
    // The "client" identification sent with deletions.
    static QString clientIdentification();

private:
    ChatController& engine_;
};

}  // namespace quilta
