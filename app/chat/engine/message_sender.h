#pragma once
// Sending: texts, stickers and files become pending messages that the outbox appends to their
// conversation's message store (shown at once, stored with the outbox flag) and sends in order;
// the conversation moves up with the new message as its preview.
#include "app_export.h"
#include "core/base/observable.h"
#include "core/models/chat_user.h"
#include "core/models/conversation.h"
#include "core/models/media_records.h"
#include "core/models/message.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quilta {

class MessageStores;
class Outbox;

class QUILTA_APP_EXPORT MessageSender {
public:
    static constexpr qint64 kDefaultVideoOriginalLimitBytes = 524'288'000;

    // What sending needs of the engine, and no more.
    struct Hooks {
        QObject* owner;  // sending ends with it: a continuation checks that it is still there
        Outbox& outbox;
        MessageStores& stores;  // the pending entries of the loaded conversations
        // The reply chosen per conversation: taken by what is sent, given back when it is refused.
        QHash<qint64, std::optional<Message>>& replyDrafts;
        std::function<ChatUser()> me;
        std::function<qint64()> session;  // the running session's generation
        std::function<std::optional<Conversation>(qint64 id)> conversation;
        // The list takes the conversation with the new message's time and preview.
        std::function<void(const Conversation&)> moveUp;
        std::function<void(qint64 conversationId)> stopTyping;
        std::function<void(const QString&)> say;  // a short message for the user
    };

    explicit MessageSender(Hooks hooks) : hooks_(std::move(hooks)) {}

    // Photo re-encoding before upload, set by the media services: (source file, target path,
    // source MIME type) -> the re-encoded JPEG's path, or none to send the file as it is.
    std::function<QCoro::Task<std::optional<QString>>(QString, QString, QString)> preparePhotoUpload;
    // The largest video sent without re-encoding (the server may change it).
    qint64 videoOriginalLimitBytes = kDefaultVideoOriginalLimitBytes;
    Observable<QHash<QString, QString>> uploadStatusText;  // client message id -> status line

    // Queues a text (split into parts that fit the message limit) with the ids of the users it
    // mentions, answering the conversation's reply draft; a blank text is ignored and the reply
    // draft stays. Never fails.
    void sendText(qint64 conversationId, const QString& text, const QList<qint64>& mentions = {});
    // A reply typed into a notification that could not be sent at once: queued like a typed
    // text, but without the conversation's reply draft and without typing signals.
    void queueNotificationReply(qint64 conversationId, const QString& text);
    // Queues a sticker or GIF of the media catalogue; other items are ignored.
    void sendMedia(qint64 conversationId, const MediaItem& item);
    // Checks and copies the file into the outbox folder and queues it: the new client message id,
    // or none when it was refused (the reason has been said as a toast).
    QCoro::Task<std::optional<QString>> sendAttachment(qint64 conversationId, QString path, QString fileName,
                                                       QString caption = QString(), qint64 durationMs = 0,
                                                       QList<int> waveform = {});
    // One run of the outbox flusher (single flight); `force` sends even while offline.
    QCoro::Task<void> flush(bool force = false);
    // The retry action: a forced run without waiting.
    void retryNow();
    // Drops one outbox entry: its request is cancelled, its message, stored row and file copy go.
    void discard(const Message& message);
    // Discards the last loaded own pending or failed message with this client id, if any.
    void cancelUpload(const QString& clientMsgId);

private:
    void queue(const Message& message);

    Hooks hooks_;
};

}  // namespace quilta
