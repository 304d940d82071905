// Single-message changes without a synchronisation: deletions announced by the server, pins,
// reactions with their optimistic update, and processed attachment media.
#include "chat/engine/chat_controller.h"

#include "chat/engine/event_fields.h"
#include "chat/engine/message_list_edits.h"
#include "chat/engine/message_merge.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"

namespace quilta {

// Changes to single messages are computed as a new list, which is then published and scheduled for
// saving; when the computation returns no list, neither happens. loadedList gives these edits
// their target and returns null for a conversation without a message store, so they leave such a
// conversation alone. Realtime events enter through _applyConversationEvent, which picks the
// handler, while pins and reactions come in through their own methods and end in _setMessage. The
// requests made here compare the session generation after the await, so a late answer does not
// change another session's data.
Observable<QList<Message>>* ChatController::loadedList(qint64 conversationId) {
    MessageStore* store = stores_->find(conversationId);
    return store ? &store->list : nullptr;
}

void ChatController::_applyDeletedEvent(qint64 conversationId, const QJsonObject& event, const QJsonObject& data) {
    const QSet<qint64> ids = MessageListEdits::deletedIds(event, data);
    if (ids.isEmpty()) return;
    if (MessageListEdits::deletedScope(event, data) == QLatin1String("me")) {
        // Deleted for one user only: that is us, or nothing changes here.
        if (MessageListEdits::deletedByUser(event, data) == me().id()) _removeLocally(conversationId, ids);
        return;
    }
    // Every scope other than "me" is handled as a deletion for everyone, and the local mark comes
    // before the server is asked for anything.
    _markDeletedLocally(conversationId, ids);
    // With a message list loaded, a synchronisation brings the server's copies, and it marks the
    // conversation read only when it is open and the app is in the foreground. Without one, only
    // the conversation's record is fetched.
    if (loadedList(conversationId)) {
        const bool markRead = openConversationId == conversationId && inForeground_;
        fireAndForget(syncConversation(conversationId, markRead));
    } else {
        fireAndForget(_refreshConversationMeta(conversationId));  // the list row shows the deletion
    }
}

// The result is empty when markDeleted has no new list to offer; observers are then not notified
// and no save is scheduled.
void ChatController::_markDeletedLocally(qint64 conversationId, const QSet<qint64>& ids) {
    Observable<QList<Message>>* list = loadedList(conversationId);
    if (!list) return;
    if (std::optional<QList<Message>> next = MessageListEdits::markDeleted(list->value(), ids)) {
        list->set(std::move(*next));
        stores_->at(conversationId).schedulePersist();
    }
}

void ChatController::_removeLocally(qint64 conversationId, const QSet<qint64>& ids) {
    Observable<QList<Message>>* list = loadedList(conversationId);
    if (!list) return;
    if (std::optional<QList<Message>> next = MessageListEdits::remove(list->value(), ids)) {
        list->set(std::move(*next));
        stores_->at(conversationId).schedulePersist();
    }
}

// Callers start this without waiting for it, so a failed request is swallowed here. A reply
// without a "conversation" object changes nothing either.
QCoro::Task<void> ChatController::_refreshConversationMeta(qint64 conversationId) {
    QPointer<ChatController> self(this);
    const qint64 generation = sessionGeneration_;
    try {
        const QString action = QStringLiteral("conversation_meta");
        const ApiParams params{{QStringLiteral("conversation_id"), conversationId}};
        const QJsonObject reply = co_await Api::I().chat(action, params);
        if (!self || generation != sessionGeneration_) co_return;
        const QJsonObject conversation = asMap(reply.value(QLatin1String("conversation")));
        if (!conversation.isEmpty()) _upsertConversation(Conversation::fromJson(QJsonValue(conversation)), false);
    } catch (const std::exception&) {
        // The row keeps its preview until the next refresh.
    }
}

void ChatController::applyAttachmentMedia(qint64 conversationId, qint64 messageId, const QJsonObject& media) {
    // The realtime caller passes conversation id 0 when the event names none, and relies on this
    // check to drop such an event.
    if (conversationId <= 0 || messageId <= 0 || media.isEmpty()) return;
    Observable<QList<Message>>* list = loadedList(conversationId);
    if (!list) return;
    if (std::optional<QList<Message>> next = MessageListEdits::replaceAttachmentMedia(list->value(), messageId, media)) {
        list->set(std::move(*next));
        stores_->at(conversationId).schedulePersist();
    }
}

void ChatController::applyMessagePin(const Message& message, bool pinned) {
    MessageStore& store = stores_->at(message.conversationId());
    // A store with no pinned set yet starts from an empty one. The set is updated even when no
    // list holds the message, because _setMessage comes afterwards and deals only with the list.
    QSet<qint64> set = store.pinnedIds().value_or(QSet<qint64>());
    if (pinned) set.insert(message.id());
    else set.remove(message.id());
    store.setPinnedIds(std::move(set));
    _setMessage(ChatMerge::withPinned(message, pinned));
}

void ChatController::_setMessage(const Message& message) {
    Observable<QList<Message>>* list = loadedList(message.conversationId());
    if (!list) return;
    if (std::optional<QList<Message>> next = MessageListEdits::setMessage(list->value(), message)) {
        list->set(std::move(*next));
        stores_->at(message.conversationId()).schedulePersist();
    }
}

// The reactions of the message as the list holds it now (a sync may have changed it since the
// tap); only the reactions are the answer's to set.
void ChatController::setReactions(const Message& message, const QList<Reaction>& reactions) {
    Observable<QList<Message>>* list = loadedList(message.conversationId());
    if (!list) return;
    for (const Message& m : list->value()) {
        // Messages are matched by key, and one that has left the list meanwhile is not added
        // again. The loop must end right after _setMessage, since that call can replace the list
        // being walked.
        if (m.key() == message.key()) {
            _setMessage(MessageListEdits::withReactions(m, reactions));
            return;
        }
    }
}

// The toggled reactions are shown before the request is sent. If the answer holds a "reactions"
// array, it replaces them; if it holds none, the local result stays.
QCoro::Task<void> ChatController::react(Message message, QString emoji) {
    // The request names the message by its server id, so a message without a positive one cannot
    // be reacted to.
    if (message.id() <= 0) co_return;
    const QList<Reaction> before = message.reactions();
    _setMessage(MessageListEdits::withReactions(message, MessageListEdits::toggledReactions(before, emoji)));
    QPointer<ChatController> self(this);
    const qint64 generation = sessionGeneration_;
    bool failed = false;
    try {
        const QString action = QStringLiteral("react");
        const ApiParams params{{QStringLiteral("message_id"), message.id()}, {QStringLiteral("emoji"), emoji}};
        const QJsonObject reply = co_await Api::I().chat(action, params);
        if (!self || generation != sessionGeneration_) co_return;
        const QJsonValue reactions = reply.value(QLatin1String("reactions"));
        if (reactions.isArray()) setReactions(message, Reaction::listFromJson(reactions));
    } catch (const std::exception&) {
        failed = true;
    }
    // The undo goes through setReactions and not through the message as tapped, so other changes
    // made to it during the request are kept.
    if (failed && self && generation == sessionGeneration_) setReactions(message, before);  // as before the tap
}

}  // namespace quilta

// ---- realtime events about single conversations ----

namespace quilta {

// True means that the type belongs here, even if the event was dropped for a missing or zero id,
// so the caller can stop looking for another handler.
bool ChatController::_applyConversationEvent(const QString& type, const EventFields& fields) {
    // Blanks around the conversation id are dropped here: a blank alias gives way to the next one.
    const std::optional<qint64> named = fields.trimmedWholeNumber({"conversation_id", "chat_id", "room_id"});
    const qint64 conversationId = named.value_or(0);  // a whole number (0 included) when named
    if (type == QLatin1String("message_deleted")) {
        if (named && conversationId > 0) _applyDeletedEvent(conversationId, fields.event(), fields.data());
        return true;
    }
    if (type == QLatin1String("message_media_updated")) {
        applyAttachmentMedia(conversationId, asInt(fields.plain("message_id")),
                             asMap(fields.plain("attachment_media")));
        return true;
    }
    if (type == QLatin1String("agent_stream")) {
        // A stream is filed under its own field, not under the conversation id read above: with
        // conversation_id 12 and stream_conversation_id 30, it goes to 30.
        const qint64 streamId = asInt(fields.plain("stream_conversation_id"));
        if (streamId > 0) _applyStream(streamId, fields.event(), fields.data());
        return true;
    }
    // This looser test comes after the exact types, so it sees only what they left over. A type
    // such as "typing_start" matches it as well as plain "typing".
    if (type.contains(QLatin1String("typing"))) {
        if (named) _applyActivity(conversationId, fields.event(), fields.data());
        return true;
    }
    return false;
}

}  // namespace quilta
