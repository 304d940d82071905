/*
 * Changes the list by copying the observable's value, editing the copy and setting it back whole,
 * so listeners get a finished list. Server records go through ConversationUpsert and local changes
 * replace the stored record; both are sorted before the set. Removal and the other-user patch keep
 * the order and skip the set when no entry matches. None of these paths updates unreadTotal:
 * recountUnread has to be called separately.
 */
#include "chat/engine/conversation_list_store.h"

#include "chat/engine/conversation_merge.h"
#include "core/net/session.h"

#include <algorithm>
#include <limits>

namespace quilta {

QList<Conversation> ConversationListStore::sorted(const QList<Conversation>& list) {
    QList<Conversation> out = list;
    // Stable, so conversations with equal times keep their relative order; an empty time sorts
    // last.
    std::stable_sort(out.begin(), out.end(), [](const Conversation& a, const Conversation& b) {
        return QString::compare(a.lastMessageAt(), b.lastMessageAt(), Qt::CaseSensitive) > 0;
    });
    return out;
}

std::optional<Conversation> ConversationListStore::find(qint64 conversationId) const {
    for (const Conversation& c : conversations.value())
        if (c.id() == conversationId) return c;
    return std::nullopt;
}

void ConversationListStore::upsert(const Conversation& update) {
    // No list comes back for a new business-context conversation without an external block, and
    // then nothing is set.
    if (std::optional<QList<Conversation>> next = ConversationUpsert::upsert(conversations.value(), update, false))
        conversations.set(sorted(*next));
}

void ConversationListStore::replace(const Conversation& next) {
    QList<Conversation> list = conversations.value();
    bool found = false;
    for (Conversation& c : list) {
        if (c.id() != next.id()) continue;
        c = next;
        found = true;
    }
    if (!found && !(next.isContext() && !next.isExternal())) list.append(next);
    conversations.set(sorted(list));
}

bool ConversationListStore::remove(qint64 conversationId) {
    QList<Conversation> list = conversations.value();
    if (list.removeIf([conversationId](const Conversation& c) { return c.id() == conversationId; }) == 0) return false;
    conversations.set(std::move(list));
    return true;
}

void ConversationListStore::patchOtherUser(qint64 userId, const std::function<ChatUser(const ChatUser&)>& patch) {
    const QList<Conversation>& convs = conversations.value();
    const auto isOther = [userId](const Conversation& c) { return c.otherUser() && c.otherUser()->id() == userId; };
    if (std::none_of(convs.begin(), convs.end(), isOther)) return;
    QList<Conversation> next;
    next.reserve(convs.size());
    for (const Conversation& c : convs) {
        if (!isOther(c)) {
            next.append(c);
            continue;
        }
        Conversation::Changes cc;
        cc.otherUser = patch(*c.otherUser());
        next.append(c.copyWith(cc));
    }
    conversations.set(std::move(next));
}

void ConversationListStore::recountUnread(qint64 extra) {
    // A negative `extra` counts as 0, and the sum is 64-bit and capped before the cast to int.
    // With extra -3 and unread counts 2, 0 and 5 the total is 7.
    qint64 total = std::max<qint64>(0, extra);
    for (const Conversation& c : conversations.value())
        if (c.unreadCount() > 0) total += c.unreadCount();
    unreadTotal.set(int(std::min<qint64>(total, std::numeric_limits<int>::max())));
}

bool ConversationListStore::togglePinned(qint64 conversationId) {
    QSet<qint64> ids = pinnedIds.value();
    const bool pinned = !ids.contains(conversationId);
    if (pinned) ids.insert(conversationId);
    else ids.remove(conversationId);
    pinnedIds.set(ids);
    Session::I().setPinnedConversationIds(ids);
    return pinned;
}

QList<qint64> ConversationListStore::mutedInOrder() const {
    const QSet<qint64>& ids = mutedIds.value();
    // With mutedOrder_ 5, 3, 9 and mutedIds {1, 3, 5, 7}: 9 is dropped as no longer muted, then 1
    // and 7 follow, giving 5, 3, 1, 7.
    QList<qint64> out;
    out.reserve(ids.size());
    for (qint64 id : mutedOrder_)
        if (ids.contains(id) && !out.contains(id)) out.append(id);
    QList<qint64> rest;
    for (qint64 id : ids)
        if (!out.contains(id)) rest.append(id);
    std::sort(rest.begin(), rest.end());
    return out + rest;
}

void ConversationListStore::setMuted(QList<qint64> order) {
    // The order first, so listeners of mutedIds read the new one.
    mutedOrder_ = std::move(order);
    mutedIds.set(QSet<qint64>(mutedOrder_.begin(), mutedOrder_.end()));
}

}  // namespace quilta
