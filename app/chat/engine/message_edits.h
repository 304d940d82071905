#pragma once
// Single-message changes without a synchronisation: deletions announced by the server, pins,
// reactions with their optimistic update, and processed attachment media. Each changes the
// conversation's message store when it is loaded, and schedules its write.
#include "app_export.h"
#include "core/base/observable.h"
#include "core/models/message.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

namespace quilta {

class ChatController;

class QUILTA_APP_EXPORT MessageEdits {
public:
    explicit MessageEdits(ChatController& engine) : engine_(engine) {}

    // The messages show as deleted (for everyone).
    void markDeleted(qint64 conversationId, const QSet<qint64>& ids);
    // The messages leave the list (deleted for this user only).
    void removeLocally(qint64 conversationId, const QSet<qint64>& ids);
    // A deletion the server announced: for this user only when it names us, else for everyone,
    // followed by a synchronisation of a loaded conversation or a refresh of its list row.
    void applyDeletedEvent(qint64 conversationId, const QJsonObject& event, const QJsonObject& data);
    void applyAttachmentMedia(qint64 conversationId, qint64 messageId, const QJsonObject& media);
    // After the server confirmed a pin change (the request itself belongs to the caller).
    void applyMessagePin(const Message& message, bool pinned);
    // Toggles the user's reaction at once; the server's answer (or, on failure, the reactions as
    // they were) follows.
    QCoro::Task<void> react(Message message, QString emoji);

private:
    Observable<QList<Message>>* loadedList(qint64 conversationId);
    void setMessage(const Message& message);
    void setReactions(const Message& message, const QList<Reaction>& reactions);
    QCoro::Task<void> refreshConversationMeta(qint64 conversationId);

    ChatController& engine_;
};

}  // namespace quilta
