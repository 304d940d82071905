// The outbox and sending: texts, stickers and files become pending messages shown at once and
// stored with the outbox flag; the Outbox sends them in order and the server's copies take their
// places in the conversation lists held here.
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

namespace {

template <typename V>
QHash<QString, V> hashOf(const QMap<QString, V>& map) {
    QHash<QString, V> out;
    out.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) out.insert(it.key(), it.value());
    return out;
}

}  // namespace

// The engine's side of the outbox: its conversation lists and observable fields.
class EngineOutboxHost : public OutboxHost {
public:
    explicit EngineOutboxHost(ChatController* engine) : e_(engine) {}

    void appendLocal(const Message& message) override { e_->_appendLocal(message); }

    QList<Message> loadedOutboxEntries() const override {
        QList<Message> out;
        for (const Observable<QList<Message>>* list : std::as_const(e_->messageLists_))
            for (const Message& m : list->value())
                if (m.inOutbox()) out.append(m);
        return out;
    }

    QCoro::Task<void> ensureLoaded(qint64 conversationId) override { return e_->_ensureLoaded(conversationId); }

    void replaceLocal(qint64 conversationId, const QString& clientId,
                      const std::function<Message(const Message&)>& change) override {
        e_->_replaceLocal(conversationId, clientId, change);
    }

    void applyServerCopies(qint64 conversationId, const QString& clientId, const QList<Message>& copies) override {
        // The merge drops the pending copy of a completed client id.
        e_->_mergeMessages(conversationId, copies, clientId);
    }

    void removeLocal(qint64 conversationId, const QString& key) override {
        Observable<QList<Message>>& list = e_->messagesFor(conversationId);
        QList<Message> next = list.value();
        next.erase(std::remove_if(next.begin(), next.end(), [&key](const Message& m) { return m.key() == key; }),
                   next.end());
        list.set(next);
        e_->_schedulePersist(conversationId);
    }

    void upsertConversation(const QJsonObject& conversation) override {
        e_->_upsertConversation(Conversation::fromJson(conversation), true);
    }

    void setOutboxCount(int count) override { e_->outboxCount.set(count); }
    void setUploadStage(const QMap<QString, QString>& stages) override { e_->uploadStage.set(hashOf(stages)); }
    void setUploadProgress(const QMap<QString, double>& progress) override {
        e_->uploadProgress.set(hashOf(progress));
    }

private:
    ChatController* e_;
};

Outbox& ChatController::outbox() {
    if (!outbox_) {
        outboxHost_ = std::make_unique<EngineOutboxHost>(this);
        outbox_ = std::make_unique<Outbox>(outboxHost_.get());
    }
    return *outbox_;
}

QString ChatController::_nowStamp() {
    return outboxStamp(Clock::I().nowMs());
}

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

void ChatController::queueOutgoing(const Message& message) {
    try {
        outbox().enqueue(message);
    } catch (const LocalDbError& e) {
        // Shown and sent in this session, but not kept across a restart.
        qCWarning(lcEngine) << "outbox row not stored:" << e.message();
    }
}

void ChatController::sendText(qint64 conversationId, const QString& text, const QList<qint64>& mentions) {
    if (text.trimmed().isEmpty()) return;  // the reply draft stays
    const std::optional<Message> reply = replyDrafts.take(conversationId);
    QJsonArray mentionList;
    for (const qint64 id : mentions) mentionList.append(id);
    const QList<Message> parts = pendingTextMessages(conversationId, text, mentionList, pendingSender(), reply,
                                                     newClientMsgId(), _nowStamp());
    for (const Message& part : parts) queueOutgoing(part);
    sendTyping(conversationId, false);
    fireAndForget(flushOutbox());
}

void ChatController::queueNotificationReply(qint64 conversationId, const QString& text) {
    if (conversationId <= 0 || text.trimmed().isEmpty()) return;
    const QList<Message> parts = pendingTextMessages(conversationId, text, QJsonArray(), pendingSender(), std::nullopt,
                                                     newClientMsgId(), _nowStamp());
    for (const Message& part : parts) queueOutgoing(part);
    fireAndForget(flushOutbox());
}

void ChatController::sendMedia(qint64 conversationId, const MediaItem& item) {
    if (item.id.isEmpty() || (item.kind != QLatin1String("gif") && item.kind != QLatin1String("sticker"))) return;
    const std::optional<Message> reply = replyDrafts.take(conversationId);
    MessageFields f =
        pendingMessage(conversationId, QString(), pendingSender(), reply, newClientMsgId(), _nowStamp()).fields();
    f.mediaType = item.kind;
    f.mediaId = item.id;
    f.mediaAlt = item.alt;
    f.attachmentUrl = item.url;
    f.attachmentKind = QStringLiteral("image");
    queueOutgoing(Message(std::move(f)));
    fireAndForget(flushOutbox());
}

QCoro::Task<std::optional<QString>> ChatController::sendAttachment(qint64 conversationId, QString path,
                                                                   QString fileName, QString caption,
                                                                   qint64 durationMs, QList<int> waveform) {
    QPointer<ChatController> self(this);
    const qint64 gen = sessionGeneration_;
    AttachmentRequest request;
    request.conversationId = conversationId;
    request.path = path;
    request.fileName = fileName;
    request.caption = caption;
    request.durationMs = durationMs;
    request.waveform = waveform;
    request.sender = pendingSender();
    request.reply = replyDrafts.take(conversationId);
    request.stamp = _nowStamp();
    request.videoLimitBytes = videoOriginalLimitBytes;
    request.preparePhoto = preparePhotoUpload;
    const std::optional<Message> reply = request.reply;

    const PreparedAttachment prepared = co_await prepareAttachment(request);
    if (!self || gen != sessionGeneration_) co_return std::nullopt;
    videoOriginalLimitBytes = prepared.videoLimitBytes;
    if (!prepared.message) {
        // Nothing was sent: the reply draft comes back unless a new one was chosen meanwhile.
        if (reply && !replyDrafts.contains(conversationId)) replyDrafts.insert(conversationId, reply);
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

void ChatController::cancelUpload(const QString& clientMsgId) {
    if (clientMsgId.isEmpty()) return;
    std::optional<Message> found;
    for (const Observable<QList<Message>>* list : std::as_const(messageLists_))
        for (const Message& m : list->value())
            if (m.isMine() && m.clientMsgId() == clientMsgId && m.inOutbox()) found = m;
    if (found) discardPending(*found);
}

void ChatController::_appendLocal(const Message& message) {
    const qint64 conversationId = message.conversationId();
    Observable<QList<Message>>& list = messagesFor(conversationId);
    QList<Message> next = list.value();
    next.append(message);
    list.set(next);
    _schedulePersist(conversationId);
    if (const auto known = conversation(conversationId)) {
        Conversation::Changes changes;
        changes.lastMessageAt = message.createdAt();
        changes.lastMessagePreview = messagePreview(message);
        _upsertConversation(known->copyWith(changes), false);
    }
    outboxCount.set(outboxCount.value() + 1);
}

void ChatController::_replaceLocal(qint64 conversationId, const QString& clientId,
                                   const std::function<Message(const Message&)>& change) {
    Observable<QList<Message>>& list = messagesFor(conversationId);
    QList<Message> next = list.value();
    for (Message& m : next)
        if (m.clientMsgId() == clientId && m.id() < 1) m = change(m);
    list.set(next);
    _schedulePersist(conversationId);
}

}  // namespace quilta
