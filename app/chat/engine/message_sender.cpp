/*
 * Turns what the user sends into pending messages, hands them to the outbox and starts a flush
 * without waiting for it. Every send path ends in queue, which enqueues the message and then moves
 * its conversation up. Reply drafts are taken out of the shared hash when a send begins, so one
 * draft answers one send. sendAttachment suspends before it queues, and therefore checks the owner
 * and the session again when it resumes.
 */
#include "chat/engine/message_sender.h"

#include "chat/engine/attachment_upload.h"
#include "chat/engine/chat_controller_log.h"
#include "chat/engine/message_preview.h"
#include "chat/engine/message_store.h"
#include "chat/engine/outbox.h"
#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>

namespace quilta {

namespace {

PendingSender senderOf(const ChatUser& user) { return PendingSender{user.id(), user.name(), user.avatarUrl()}; }

QString nowStamp() { return outboxStamp(Clock::I().nowMs()); }

}  // namespace

QCoro::Task<void> MessageSender::flush(bool force) { co_await hooks_.outbox.flush(force); }

void MessageSender::retryNow() { fireAndForget(flush(true)); }

// A LocalDbError does not stop the send: the conversation still moves up and the caller still
// flushes. Other exceptions pass through to the caller.
void MessageSender::queue(const Message& message) {
    try {
        hooks_.outbox.enqueue(message);
    } catch (const LocalDbError& e) {
        // Shown and sent in this session, but not kept across a restart.
        qCWarning(lcEngine) << "outbox row not stored:" << e.message();
    }
    // The conversation moves up with the new message as its preview.
    if (const auto known = hooks_.conversation(message.conversationId())) {
        Conversation::Changes changes;
        changes.lastMessageAt = message.createdAt();
        changes.lastMessagePreview = messagePreview(message);
        hooks_.moveUp(known->copyWith(changes));
    }
}

void MessageSender::sendText(qint64 conversationId, const QString& text, const QList<qint64>& mentions) {
    if (text.trimmed().isEmpty()) return;  // the reply draft stays
    const std::optional<Message> reply = hooks_.replyDrafts.take(conversationId);
    QJsonArray mentionList;
    for (const qint64 id : mentions) mentionList.append(id);
    // One client id and one stamp are made for the whole text, however many parts it is split
    // into.
    const QList<Message> parts = pendingTextMessages(conversationId, text, mentionList, senderOf(hooks_.me()), reply,
                                                     newClientMsgId(), nowStamp());
    // All parts are queued in order before the flush starts.
    for (const Message& part : parts) queue(part);
    hooks_.stopTyping(conversationId);
    fireAndForget(flush());
}

// Passes no reply, so a draft chosen on the conversation's screen stays for the next text typed
// there.
void MessageSender::queueNotificationReply(qint64 conversationId, const QString& text) {
    if (conversationId <= 0 || text.trimmed().isEmpty()) return;
    const QList<Message> parts = pendingTextMessages(conversationId, text, QJsonArray(), senderOf(hooks_.me()),
                                                     std::nullopt, newClientMsgId(), nowStamp());
    for (const Message& part : parts) queue(part);
    fireAndForget(flush());
}

void MessageSender::sendMedia(qint64 conversationId, const MediaItem& item) {
    // Tested before the draft is taken, so an ignored item does not use up the chosen reply.
    if (item.id.isEmpty() || (item.kind != QLatin1String("gif") && item.kind != QLatin1String("sticker"))) return;
    const std::optional<Message> reply = hooks_.replyDrafts.take(conversationId);
    MessageFields f =
        pendingMessage(conversationId, QString(), senderOf(hooks_.me()), reply, newClientMsgId(), nowStamp()).fields();
    f.mediaType = item.kind;
    f.mediaId = item.id;
    f.mediaAlt = item.alt;
    f.attachmentUrl = item.url;
    f.attachmentKind = QStringLiteral("image");
    queue(Message(std::move(f)));
    fireAndForget(flush());
}

QCoro::Task<std::optional<QString>> MessageSender::sendAttachment(qint64 conversationId, QString path, QString fileName,
                                                                  QString caption, qint64 durationMs,
                                                                  QList<int> waveform) {
    // The owner can be destroyed and the session can change while the file is prepared, so both
    // are noted before the suspension.
    QPointer<QObject> owner(hooks_.owner);
    const qint64 gen = hooks_.session();
    AttachmentRequest request;
    request.conversationId = conversationId;
    request.path = path;
    request.fileName = fileName;
    request.caption = caption;
    request.durationMs = durationMs;
    request.waveform = waveform;
    request.sender = senderOf(hooks_.me());
    // Taken before the suspension: a text sent while the file is being prepared cannot answer with
    // the same draft. The stamp is also fixed here, so the message carries the time of sending,
    // not the end of the preparation.
    request.reply = hooks_.replyDrafts.take(conversationId);
    request.stamp = nowStamp();
    request.videoLimitBytes = videoOriginalLimitBytes;
    request.preparePhoto = preparePhotoUpload;
    const std::optional<Message> reply = request.reply;

    const PreparedAttachment prepared = co_await prepareAttachment(request);
    // The owner is tested first; hooks_ is read only if it still exists.
    if (!owner || gen != hooks_.session()) co_return std::nullopt;
    // The limit that came back is kept for the next attachment, also when this one was refused.
    videoOriginalLimitBytes = prepared.videoLimitBytes;
    if (!prepared.message) {
        // Nothing was sent: the reply draft comes back unless a new one was chosen meanwhile.
        if (reply && !hooks_.replyDrafts.contains(conversationId)) hooks_.replyDrafts.insert(conversationId, reply);
        if (!prepared.error.isEmpty()) hooks_.say(prepared.error);
        co_return std::nullopt;
    }
    const QString clientId = prepared.message->clientMsgId();
    queue(*prepared.message);
    fireAndForget(flush());
    co_return clientId;
}

void MessageSender::discard(const Message& message) { hooks_.outbox.discard(message); }

void MessageSender::cancelUpload(const QString& clientMsgId) {
    // An empty id would match own pending messages that carry no client id.
    if (clientMsgId.isEmpty()) return;
    // A copy, because the list returned by pendingEntries ends with the loop.
    std::optional<Message> found;
    for (const Message& m : hooks_.stores.pendingEntries())
        if (m.isMine() && m.clientMsgId() == clientMsgId) found = m;
    if (found) discard(*found);
}

}  // namespace quilta
