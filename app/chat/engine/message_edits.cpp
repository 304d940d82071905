/*
 * Applies single-message changes to the engine's per-conversation stores. Each edit finds the
 * loaded list, asks MessageListEdits for the next one, and publishes it and schedules the store's
 * write only when a list comes back. A deletion event edits the list first and then starts a
 * synchronisation or a row refresh. A reaction is shown at once and then corrected by the reply or
 * taken back on failure. The coroutines keep a QPointer and the session generation across their
 * waits and touch the engine again only when both still hold.
 */
#include "chat/engine/message_edits.h"

#include "chat/engine/chat_action.h"
#include "chat/engine/chat_controller.h"
#include "chat/engine/message_list_edits.h"
#include "chat/engine/message_merge.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"

#include <QtCore/QPointer>

namespace quilta {

// Null while the conversation has no store. The pointer reaches into the store, so each edit looks
// it up afresh and none keeps it across a wait.
Observable<QList<Message>>* MessageEdits::loadedList(qint64 conversationId) {
    MessageStore* store = engine_.messageStores().find(conversationId);
    return store ? &store->list : nullptr;
}

void MessageEdits::applyDeletedEvent(qint64 conversationId, const QJsonObject& event, const QJsonObject& data) {
    const QSet<qint64> ids = MessageListEdits::deletedIds(event, data);
    // Without a usable id the event ends here and starts no synchronisation or refresh either.
    if (ids.isEmpty()) return;
    // Any scope text other than "me" falls through to the deletion for everyone.
    if (MessageListEdits::deletedScope(event, data) == QLatin1String("me")) {
        // Deleted for one user only: that is us, or nothing changes here.
        if (MessageListEdits::deletedByUser(event, data) == engine_.me().id()) removeLocally(conversationId, ids);
        return;
    }
    // Comes before the network work, so a loaded list shows the placeholders without waiting for
    // the reply.
    markDeleted(conversationId, ids);
    if (loadedList(conversationId)) {
        // Reading is claimed only for the conversation open in the foreground; otherwise a
        // deletion elsewhere would mark messages read that the user has not seen.
        const bool markRead = engine_.openConversationId == conversationId && engine_.inForeground();
        fireAndForget(engine_.syncConversation(conversationId, markRead));
    } else {
        fireAndForget(refreshConversationMeta(conversationId));  // the list row shows the deletion
    }
}

// Ids that are absent or already deleted give no next list, so a repeated event neither publishes
// nor writes.
void MessageEdits::markDeleted(qint64 conversationId, const QSet<qint64>& ids) {
    Observable<QList<Message>>* list = loadedList(conversationId);
    if (!list) return;
    if (std::optional<QList<Message>> next = MessageListEdits::markDeleted(list->value(), ids)) {
        // Set before the write is scheduled, so the write finds the new list in the store.
        list->set(std::move(*next));
        engine_.messageStore(conversationId).schedulePersist();
    }
}

void MessageEdits::removeLocally(qint64 conversationId, const QSet<qint64>& ids) {
    Observable<QList<Message>>* list = loadedList(conversationId);
    if (!list) return;
    if (std::optional<QList<Message>> next = MessageListEdits::remove(list->value(), ids)) {
        list->set(std::move(*next));
        engine_.messageStore(conversationId).schedulePersist();
    }
}

// Failures end inside this coroutine, because its caller starts it with fireAndForget and does not
// wait for a result.
QCoro::Task<void> MessageEdits::refreshConversationMeta(qint64 conversationId) {
    // Both are taken before the wait: the pointer turns null when the controller is destroyed, and
    // a different generation means that the reply belongs to an earlier session.
    QPointer<ChatController> self(&engine_);
    const qint64 generation = engine_.sessionGeneration();
    try {
        const QString action = QStringLiteral("conversation_meta");
        const ApiParams params{{QStringLiteral("conversation_id"), conversationId}};
        const QJsonObject reply = co_await sendChatAction(action, params);
        // Has to precede any use of engine_, a plain reference that would dangle once the
        // controller is gone.
        if (!self || generation != self->sessionGeneration()) co_return;
        const QJsonObject conversation = asMap(reply.value(QLatin1String("conversation")));
        // An empty map is skipped, so a reply without the conversation cannot put blank fields
        // over the row.
        if (!conversation.isEmpty()) engine_.upsertConversation(Conversation::fromJson(QJsonValue(conversation)), false);
    } catch (const std::exception&) {
        // The row keeps its preview until the next refresh.
    }
}

void MessageEdits::applyAttachmentMedia(qint64 conversationId, qint64 messageId, const QJsonObject& media) {
    // Local messages have no id above 0, so an id of 0 would not single out one message.
    if (conversationId <= 0 || messageId <= 0 || media.isEmpty()) return;
    Observable<QList<Message>>* list = loadedList(conversationId);
    if (!list) return;
    if (std::optional<QList<Message>> next = MessageListEdits::replaceAttachmentMedia(list->value(), messageId, media)) {
        list->set(std::move(*next));
        engine_.messageStore(conversationId).schedulePersist();
    }
}

// A pin lives in two places, the store's pinned set and the message's own flag. Both change here,
// because a merge that is given the set takes the flags from it and would otherwise undo the
// change.
void MessageEdits::applyMessagePin(const Message& message, bool pinned) {
    MessageStore& store = engine_.messageStore(message.conversationId());
    QSet<qint64> set = store.pinnedIds().value_or(QSet<qint64>());
    if (pinned) set.insert(message.id());
    else set.remove(message.id());
    store.setPinnedIds(std::move(set));
    setMessage(ChatMerge::withPinned(message, pinned));
}

// Replaces the whole message with the same key, so every field of the caller's copy lands in the
// list, not just the one it meant to change.
void MessageEdits::setMessage(const Message& message) {
    Observable<QList<Message>>* list = loadedList(message.conversationId());
    if (!list) return;
    if (std::optional<QList<Message>> next = MessageListEdits::setMessage(list->value(), message)) {
        list->set(std::move(*next));
        engine_.messageStore(message.conversationId()).schedulePersist();
    }
}

// The reactions of the message as the list holds it now (a sync may have changed it since the
// tap); only the reactions are the answer's to set.
void MessageEdits::setReactions(const Message& message, const QList<Reaction>& reactions) {
    Observable<QList<Message>>* list = loadedList(message.conversationId());
    if (!list) return;
    for (const Message& m : list->value()) {
        if (m.key() == message.key()) {
            // setMessage publishes a replacement for the very list being walked, so the loop ends
            // right after it.
            setMessage(MessageListEdits::withReactions(m, reactions));
            return;
        }
    }
}

// Message and emoji are taken by value, so the coroutine owns them while it is suspended.
QCoro::Task<void> MessageEdits::react(Message message, QString emoji) {
    if (message.id() <= 0) co_return;
    // Kept for the way back: a 👍 with count 2 that is not ours shows as 3 after the tap and
    // returns to 2 if the request fails.
    const QList<Reaction> before = message.reactions();
    setMessage(MessageListEdits::withReactions(message, MessageListEdits::toggledReactions(before, emoji)));
    QPointer<ChatController> self(&engine_);
    const qint64 generation = engine_.sessionGeneration();
    // The handler only notes the failure; the restore runs after it, under the same controller and
    // session checks as the reply.
    bool failed = false;
    try {
        const QString action = QStringLiteral("react");
        const ApiParams params{{QStringLiteral("message_id"), message.id()}, {QStringLiteral("emoji"), emoji}};
        const QJsonObject reply = co_await sendChatAction(action, params);
        if (!self || generation != self->sessionGeneration()) co_return;
        const QJsonValue reactions = reply.value(QLatin1String("reactions"));
        // A reply without a reactions array leaves the toggled reactions standing.
        if (reactions.isArray()) setReactions(message, Reaction::listFromJson(reactions));
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed && self && generation == self->sessionGeneration()) setReactions(message, before);  // as before the tap
}

}  // namespace quilta
