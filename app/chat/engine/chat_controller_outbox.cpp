// Sending: texts, stickers and files become pending messages that the Outbox appends to their
// conversation's message store (shown at once, stored with the outbox flag) and sends in order;
// the server's copies take their places in the store.
#include "chat/engine/chat_controller.h"

#include "chat/engine/attachment_upload.h"
#include "chat/engine/chat_controller_log.h"
#include "chat/engine/conversation_merge.h"
#include "chat/engine/message_merge.h"
#include "chat/engine/message_preview.h"
#include "chat/engine/outbox.h"
#include "core/base/fire_and_forget.h"

#include <QtCore/QJsonArray>
#include <QtCore/QMap>

#include <algorithm>

namespace quilta {

// Stamps come from the shared Clock, formatted by outboxStamp, so the messages built in this class
// carry creation times of one source and form.
QString ChatController::_nowStamp() {
    return outboxStamp(Clock::I().nowMs());
}

// A copy of the user as of this call. sendAttachment takes it before it suspends, so the message
// carries the user who started the upload.
PendingSender ChatController::pendingSender() const {
    const ChatUser user = me();
    return PendingSender{user.id(), user.name(), user.avatarUrl()};
}

QCoro::Task<void> ChatController::flushOutbox(bool force) {
    co_await outbox().flush(force);
}

void ChatController::retryNow() {
    fireAndForget(flushOutbox(true));
}

Outbox& ChatController::outbox() { return *outbox_; }

// Enqueues one message and moves its conversation. It doesn't start a flush: callers queue their
// parts first and then call flushOutbox once.
void ChatController::queueOutgoing(const Message& message) {
    try {
        outbox_->enqueue(message);
    } catch (const LocalDbError& e) {
        // Shown and sent in this session, but not kept across a restart.
        qCWarning(lcEngine) << "outbox row not stored:" << e.message();
    }
    // The conversation moves up with the new message as its preview.
    if (const auto known = conversation(message.conversationId())) {
        // Just these two fields differ from the known conversation. For a conversation that isn't
        // known nothing is created here; the message is queued all the same.
        Conversation::Changes changes;
        changes.lastMessageAt = message.createdAt();
        changes.lastMessagePreview = messagePreview(message);
        _upsertConversation(known->copyWith(changes), false);
    }
}

// Order matters here: the blank check comes before the reply draft is taken, because take()
// removes it. The text itself is passed on untrimmed.
void ChatController::sendText(qint64 conversationId, const QString& text, const QList<qint64>& mentions) {
    if (text.trimmed().isEmpty()) return;  // the reply draft stays
    const std::optional<Message> reply = replyDrafts.take(conversationId);
    QJsonArray mentionList;
    for (const qint64 id : mentions) mentionList.append(id);
    // One text can become several messages. They are built from a single client id and a single
    // time stamp, and the reply is handed over once for the whole text.
    const QList<Message> parts = pendingTextMessages(conversationId, text, mentionList, pendingSender(), reply,
                                                     newClientMsgId(), _nowStamp());
    // The parts are queued in list order before the flush starts, so the order of the outbox is
    // the order of the text.
    for (const Message& part : parts) queueOutgoing(part);
    sendTyping(conversationId, false);
    fireAndForget(flushOutbox());
}

// Differs from sendText in that it leaves the conversation's reply draft where it is, sends no
// mentions and doesn't touch the typing state. An id of zero or below, or blank text, is ignored.
void ChatController::queueNotificationReply(qint64 conversationId, const QString& text) {
    if (conversationId <= 0 || text.trimmed().isEmpty()) return;
    const QList<Message> parts = pendingTextMessages(conversationId, text, QJsonArray(), pendingSender(), std::nullopt,
                                                     newClientMsgId(), _nowStamp());
    for (const Message& part : parts) queueOutgoing(part);
    fireAndForget(flushOutbox());
}

// An empty id or a kind other than "gif" or "sticker" returns before the reply draft is taken, so
// the draft survives a rejected call.
void ChatController::sendMedia(qint64 conversationId, const MediaItem& item) {
    if (item.id.isEmpty() || (item.kind != QLatin1String("gif") && item.kind != QLatin1String("sticker"))) return;
    const std::optional<Message> reply = replyDrafts.take(conversationId);
    // pendingMessage fills the fields that text and media share; the media fields are then set on
    // that copy. The text stays empty.
    MessageFields f =
        pendingMessage(conversationId, QString(), pendingSender(), reply, newClientMsgId(), _nowStamp()).fields();
    f.mediaType = item.kind;
    f.mediaId = item.id;
    f.mediaAlt = item.alt;
    f.attachmentUrl = item.url;
    // Both accepted kinds, gif and sticker, are stored with the attachment kind "image"; mediaType
    // keeps them apart.
    f.attachmentKind = QStringLiteral("image");
    queueOutgoing(Message(std::move(f)));
    fireAndForget(flushOutbox());
}

// Prepares the file, then queues it like any other message. The result is the client id of the
// queued message, which cancelUpload accepts, or nullopt when nothing was queued. The strings and
// the list are taken by value because the coroutine outlives the caller's arguments.
QCoro::Task<std::optional<QString>> ChatController::sendAttachment(qint64 conversationId, QString path,
                                                                   QString fileName, QString caption,
                                                                   qint64 durationMs, QList<int> waveform) {
    QPointer<ChatController> self(this);
    // Remembered before the suspension: a different value afterwards means that the session
    // changed while the file was being prepared.
    const qint64 gen = sessionGeneration_;
    AttachmentRequest request;
    request.conversationId = conversationId;
    request.path = path;
    request.fileName = fileName;
    request.caption = caption;
    request.durationMs = durationMs;
    request.waveform = waveform;
    request.sender = pendingSender();
    // The draft is taken before the wait, so a text sent in the meantime doesn't carry the same
    // reply. The copy in reply below allows it to be put back if the preparation fails.
    request.reply = replyDrafts.take(conversationId);
    request.stamp = _nowStamp();
    request.videoLimitBytes = videoOriginalLimitBytes;
    request.preparePhoto = preparePhotoUpload;
    const std::optional<Message> reply = request.reply;

    const PreparedAttachment prepared = co_await prepareAttachment(request);
    // In a new session the prepared message is dropped without a notice, and the old draft is not
    // put back either.
    if (!self || gen != sessionGeneration_) co_return std::nullopt;
    // The preparation hands back a limit with its result; it is kept here and goes into the next
    // request.
    videoOriginalLimitBytes = prepared.videoLimitBytes;
    if (!prepared.message) {
        // Nothing was sent: the reply draft comes back unless a new one was chosen meanwhile.
        if (reply && !replyDrafts.contains(conversationId)) replyDrafts.insert(conversationId, reply);
        // An empty error ends the call silently, with the draft already restored.
        if (!prepared.error.isEmpty()) _say(prepared.error);
        co_return std::nullopt;
    }
    const QString clientId = prepared.message->clientMsgId();
    queueOutgoing(*prepared.message);
    fireAndForget(flushOutbox());
    co_return clientId;
}

void ChatController::discardPending(const Message& message) {
    outbox().discard(message);
}

// Finds the message by its client id among the pending entries. Only the user's own messages
// count, and if several match, the last one is taken. An unknown id does nothing.
void ChatController::cancelUpload(const QString& clientMsgId) {
    if (clientMsgId.isEmpty()) return;
    std::optional<Message> found;
    for (const Message& m : stores_->pendingEntries())
        if (m.isMine() && m.clientMsgId() == clientMsgId) found = m;
    // The discard waits until the loop is over, so the entries don't change while they are being
    // walked.
    if (found) discardPending(*found);
}

}  // namespace quilta
