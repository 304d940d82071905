/*
 * Builds a conversation's next message list from the current one and a page from the server.
 * Current server messages go in first, incoming ones replace them by id or are added, local
 * entries still waiting follow, and a stable sort gives the final order. Pinned flags are decided
 * during the merge or later by applyPinnedSet, both through withPinned. The comparison functions
 * then tell whether the outcome would look different on screen.
 */
#include "chat/engine/message_merge.h"

#include <QtCore/QHash>

#include <algorithm>

namespace quilta {

namespace {

bool sameReactions(const QList<Reaction>& a, const QList<Reaction>& b) {
    // Emoji, count and own flag of each reaction in order; user ids do not show.
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].emoji != b[i].emoji || a[i].count != b[i].count || a[i].mine != b[i].mine) return false;
    }
    return true;
}

// A field that a screen shows has to be compared here, or a change to it alone makes sameList
// report equal lists.
bool sameOnScreen(const Message& x, const Message& y) {
    if (x == y) return true;  // same shared record or every field equal
    const MessageFields& a = x.fields();
    const MessageFields& b = y.fields();
    // The plain comparisons come first, and the walk through the reactions runs only when all of
    // them match.
    return a.pretranslation == b.pretranslation && x.key() == y.key() && a.body == b.body
        && a.isDeleted == b.isDeleted && a.deleteAllUntil == b.deleteAllUntil && a.sendState == b.sendState
        && a.readCount == b.readCount && a.reactions.size() == b.reactions.size() && a.isPinned == b.isPinned
        && a.attachmentUrl == b.attachmentUrl && a.attachmentThumbnailUrl == b.attachmentThumbnailUrl
        && a.localPath == b.localPath && a.toolActivityRaw == b.toolActivityRaw
        && a.aiRuntime.size() == b.aiRuntime.size() && sameReactions(a.reactions, b.reactions);
}

}  // namespace

// With equal times, ids 7 and 9 sort as 7, 9, and a local message follows both. Times are compared
// as text, which matches time order only while they share one format.
int ChatMerge::cmpMsg(const Message& a, const Message& b) {
    const int byTime = a.createdAt().compare(b.createdAt());
    if (byTime != 0) return byTime;
    const bool serverA = a.id() > 0;
    const bool serverB = b.id() > 0;
    // Compared rather than subtracted, since the difference of two 64-bit ids may not fit the int
    // result.
    if (serverA && serverB) return a.id() < b.id() ? -1 : (a.id() > b.id() ? 1 : 0);
    if (serverA != serverB) return serverA ? -1 : 1;
    return a.clientMsgId().compare(b.clientMsgId());
}

// Compares position by position, so the same messages in another order count as a difference.
bool ChatMerge::sameList(const QList<Message>& a, const QList<Message>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameOnScreen(a[i], b[i])) return false;
    }
    return true;
}

Message ChatMerge::withPinned(const Message& message, bool pinned) {
    // Returning the message itself avoids building a new record when the flag already fits.
    if (message.isPinned() == pinned) return message;
    MessageFields f = message.fields();
    f.isPinned = pinned;
    return Message(std::move(f));
}

QList<Message> ChatMerge::mergeMessages(const QList<Message>& current, const QList<Message>& incoming,
                                        const MergeOptions& options) {
    // Current server messages by id (for the pinned flag of a message we already hold).
    QHash<qint64, qsizetype> currentById;
    currentById.reserve(current.size());
    for (qsizetype i = 0; i < current.size(); ++i) {
        if (current[i].id() > 0) currentById.insert(current[i].id(), i);
    }

    QSet<qint64> incomingIds;
    // Client ids of the page show which pending local messages have their server copy in it.
    QSet<QString> incomingClientIds;
    incomingIds.reserve(incoming.size());
    // 0 means that no id has been seen yet, which relies on incoming ids being above 0. Ids 12,
    // 10, 11 give 10.
    qint64 smallestIncoming = 0;
    for (const Message& m : incoming) {
        incomingIds.insert(m.id());
        if (!m.clientMsgId().isEmpty()) incomingClientIds.insert(m.clientMsgId());
        if (smallestIncoming == 0 || m.id() < smallestIncoming) smallestIncoming = m.id();
    }

    // The result by id, keeping the order of first insertion.
    QList<Message> result;
    QHash<qint64, qsizetype> slot;
    result.reserve(current.size() + incoming.size());
    slot.reserve(current.size() + incoming.size());
    const bool keepAllServer = !options.replaceWindow;
    // An empty page with replaceWindow set keeps no current server message; without replaceWindow
    // they all stay.
    if (keepAllServer || !incoming.isEmpty()) {
        for (const Message& m : current) {
            if (m.id() <= 0) continue;
            // With a page of 10 and 12, a current 8 stays, while a current 11 is dropped because
            // the server no longer returns it.
            if (!keepAllServer && m.id() >= smallestIncoming) continue;  // inside the returned window
            if (auto it = slot.constFind(m.id()); it != slot.constEnd()) {
                // A repeated id overwrites its earlier entry in place, so the result holds each
                // server id once.
                result[*it] = m;
            } else {
                slot.insert(m.id(), result.size());
                result.append(m);
            }
        }
    }

    for (const Message& m : incoming) {
        bool pinned = false;
        if (!m.isDeleted()) {
            // The known set wins, then the flag of the copy already held, else the message is
            // unpinned. The incoming message's own flag is not consulted, and a deleted message is
            // never pinned.
            if (options.pinnedIds) pinned = options.pinnedIds->contains(m.id());
            else if (auto it = currentById.constFind(m.id()); it != currentById.constEnd())
                pinned = current[*it].isPinned();
        }
        const Message next = withPinned(m, pinned);
        if (auto it = slot.constFind(m.id()); it != slot.constEnd()) {
            result[*it] = next;
        } else {
            slot.insert(m.id(), result.size());
            result.append(next);
        }
    }

    // Local messages the server does not know yet: outbox entries and call log lines.
    for (const Message& m : current) {
        if (m.id() >= 1) continue;
        const QString& cid = m.clientMsgId();
        if (!cid.isEmpty()) {
            // A pending message leaves once its client id is in the page or has just completed;
            // otherwise the sent message would show twice. Local messages that are neither in the
            // outbox nor call logs are dropped.
            if (!incomingClientIds.contains(cid) && cid != options.completedClientId && (m.inOutbox() || m.isCallLog()))
                result.append(m);
        } else if (m.isCallLog() && !incomingIds.contains(m.id())) {
            result.append(m);
        }
    }

    // Stable, so messages that compare equal keep the order in which they were added.
    std::stable_sort(result.begin(), result.end(), &ChatMerge::lessMsg);
    return result;
}

// With the set {5}, a pinned message 3 loses its flag and an unpinned 5 gains one. A deleted
// message loses its pin even when the set names it.
std::optional<QList<Message>> ChatMerge::applyPinnedSet(const QList<Message>& current, const QSet<qint64>& pinnedIds) {
    QList<Message> next;
    bool changed = false;
    next.reserve(current.size());
    for (const Message& m : current) {
        const bool pinned = !m.isDeleted() && pinnedIds.contains(m.id());
        if (pinned != m.isPinned()) changed = true;
        next.append(withPinned(m, pinned));
    }
    if (!changed) return std::nullopt;
    return next;
}

}  // namespace quilta
