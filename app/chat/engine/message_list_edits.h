#pragma once
// Changes to single messages of a conversation's list without a synchronisation: deletions,
// pins, reactions and processed media. Each step takes the current list and gives the next one,
// or none when nothing would change, so the engine publishes only real changes.
#include "app_export.h"
#include "core/models/message.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT MessageListEdits {
    // The message ids of a deletion event: "message_ids" items read as whole numbers, those above 0.
    // A field is read from the top level of the event when present there, else from its data.
    static QSet<qint64> deletedIds(const QJsonObject& event, const QJsonObject& data);
    // "scope" and "user_id" of a deletion event, read the same way.
    static QString deletedScope(const QJsonObject& event, const QJsonObject& data);
    static qint64 deletedByUser(const QJsonObject& event, const QJsonObject& data);

    // A deleted placeholder of the message: no body, attachment, media, location, reactions,
    // reply or pin; sender, time, thumbnail, local file and receipts stay.
    static Message deletedPlaceholder(const Message& message);
    // Each listed message not yet deleted becomes a placeholder, in place; none when none qualifies.
    static std::optional<QList<Message>> markDeleted(const QList<Message>& list, const QSet<qint64>& ids);
    // The list without the listed messages; none when it holds none of them.
    static std::optional<QList<Message>> remove(const QList<Message>& list, const QSet<qint64>& ids);
    // Every message with that id gets `media` as its whole "attachment_media" block; none when the
    // list has no such message.
    static std::optional<QList<Message>> replaceAttachmentMedia(const QList<Message>& list, qint64 messageId,
                                                                const QJsonObject& media);
    // Every message with the same key is replaced by `message`; none when the list has none.
    static std::optional<QList<Message>> setMessage(const QList<Message>& list, const Message& message);

    // The reactions after the signed-in user tapped `emoji`: their own reaction is taken back
    // (dropped at count 0), another one is joined, a new emoji is appended with count 1.
    static QList<Reaction> toggledReactions(const QList<Reaction>& reactions, const QString& emoji);
    // The message with other reactions (merged by emoji as the reader does).
    static Message withReactions(const Message& message, const QList<Reaction>& reactions);
};

}  // namespace quilta
