/*
 * Computes edited lists from values alone, without touching a store or the network. An edit copies
 * the list or a message's fields, changes the copy and returns it, so the caller's list stays as
 * it was. The list edits answer std::nullopt when no message qualifies, which MessageEdits takes
 * as the sign to publish and write nothing. The readers of deletion events supply the ids, scope
 * and user that choose between marking and removing.
 */
#include "chat/engine/message_list_edits.h"

#include "chat/engine/event_fields.h"
#include "core/base/json.h"

namespace quilta {

// Anything but an array gives an empty set, and repeated ids collapse: [5, 5, 0, -2] gives {5}.
QSet<qint64> MessageListEdits::deletedIds(const QJsonObject& event, const QJsonObject& data) {
    QSet<qint64> ids;
    const QJsonValue list = EventFields(event, data).plain("message_ids");
    if (!list.isArray()) return ids;
    for (const QJsonValue& v : list.toArray()) {
        const qint64 id = asInt(v);
        if (id > 0) ids.insert(id);
    }
    return ids;
}

QString MessageListEdits::deletedScope(const QJsonObject& event, const QJsonObject& data) {
    return asStr(EventFields(event, data).plain("scope"));
}

qint64 MessageListEdits::deletedByUser(const QJsonObject& event, const QJsonObject& data) {
    return asInt(EventFields(event, data).plain("user_id"));
}

Message MessageListEdits::deletedPlaceholder(const Message& message) {
    // The edit is made on a copy of the fields, so whatever is not cleared below carries over, the
    // id among it.
    MessageFields f = message.fields();
    f.body.clear();
    f.attachmentUrl.clear();
    f.attachmentName.clear();
    f.attachmentKind.clear();
    f.attachmentMedia = {};
    f.attachmentScan = {};
    f.mediaType.clear();
    f.mediaId.clear();
    f.mediaAlt.clear();
    f.location = {};
    f.reactions.clear();
    f.replyToMessageId = 0;
    f.replyTo = {};
    f.isPinned = false;
    f.isDeleted = true;
    // A deleted message has no time left for deleting it for everyone.
    f.deleteAllUntil = 0;
    return Message(std::move(f));
}

std::optional<QList<Message>> MessageListEdits::markDeleted(const QList<Message>& list, const QSet<qint64>& ids) {
    if (ids.isEmpty()) return std::nullopt;
    QList<Message> next = list;
    bool changed = false;
    // Looping over the non-const copy detaches it from the shared data, so the input list is not
    // changed.
    for (Message& m : next) {
        // Skipping messages that are already deleted lets a repeated event report no change.
        if (m.isDeleted() || !ids.contains(m.id())) continue;
        m = deletedPlaceholder(m);
        changed = true;
    }
    if (!changed) return std::nullopt;
    return next;
}

std::optional<QList<Message>> MessageListEdits::remove(const QList<Message>& list, const QSet<qint64>& ids) {
    if (ids.isEmpty()) return std::nullopt;
    QList<Message> next;
    next.reserve(list.size());
    for (const Message& m : list) {
        if (!ids.contains(m.id())) next.append(m);
    }
    // Messages are only ever left out here, so an equal size means that none was.
    if (next.size() == list.size()) return std::nullopt;
    return next;
}

// Finding the message is enough for a new list; the old media is not compared, so the same block
// applied twice counts as a change both times.
std::optional<QList<Message>> MessageListEdits::replaceAttachmentMedia(const QList<Message>& list, qint64 messageId,
                                                                       const QJsonObject& media) {
    if (messageId <= 0 || media.isEmpty()) return std::nullopt;
    QList<Message> next = list;
    bool found = false;
    for (Message& m : next) {
        if (m.id() != messageId) continue;
        MessageFields f = m.fields();
        f.attachmentMedia = media;
        m = Message(std::move(f));
        found = true;
    }
    if (!found) return std::nullopt;
    return next;
}

std::optional<QList<Message>> MessageListEdits::setMessage(const QList<Message>& list, const Message& message) {
    QList<Message> next = list;
    bool found = false;
    for (Message& m : next) {
        // The loop goes on after a match, so duplicates of a key are all replaced.
        if (m.key() != message.key()) continue;
        m = message;
        found = true;
    }
    if (!found) return std::nullopt;
    return next;
}

// With 👍 at count 3 and ours, a tap gives 2 and not ours; at count 2 and not ours it gives 3 and
// ours; at count 1 and ours the entry disappears. The other reactions keep their order.
QList<Reaction> MessageListEdits::toggledReactions(const QList<Reaction>& reactions, const QString& emoji) {
    QList<Reaction> next;
    bool seen = false;
    for (const Reaction& r : reactions) {
        if (r.emoji != emoji) {
            next.append(r);
            continue;
        }
        // Set even when the entry is then dropped; otherwise taking back the last reaction would
        // append it again below.
        seen = true;
        Reaction t = r;
        t.count = r.mine ? r.count - 1 : r.count + 1;
        t.mine = !r.mine;
        if (t.count > 0) next.append(t);
    }
    if (!seen) next.append(Reaction{emoji, 1, true, {}});
    return next;
}

Message MessageListEdits::withReactions(const Message& message, const QList<Reaction>& reactions) {
    return message.copyWith(MessageChanges{.reactions = reactions});
}

}  // namespace quilta
