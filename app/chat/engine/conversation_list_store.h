#pragma once
// The user's conversation list, newest activity first, with what belongs to it: the pinned and
// muted conversations and the unread total. The one owner of these fields; the engine feeds it
// from the bootstrap, the cache, sends and realtime events.
#include "app_export.h"
#include "core/base/observable.h"
#include "core/models/chat_user.h"
#include "core/models/conversation.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <functional>
#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT ConversationListStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Observable<QList<Conversation>> conversations;  // newest activity first
    Observable<QSet<qint64>> pinnedIds;
    Observable<QSet<qint64>> mutedIds;
    Observable<int> unreadTotal;

    // Newest activity first ("last_message_at" compared as text, descending); stable.
    static QList<Conversation> sorted(const QList<Conversation>& list);

    std::optional<Conversation> find(qint64 conversationId) const;
    // A server record: laid over the stored copy (or added), then the list is sorted again.
    void upsert(const Conversation& update);
    // A change made here: the whole record replaces the stored one (or is added, except a
    // business-context conversation, which lives in its own list).
    void replace(const Conversation& next);
    // Removes the conversation; false when the list did not hold it.
    bool remove(qint64 conversationId);
    // Every conversation whose other user is `userId` gets that user through `patch`.
    void patchOtherUser(qint64 userId, const std::function<ChatUser(const ChatUser&)>& patch);
    // The unread messages of the list, plus `extra` (waiting visitors).
    void recountUnread(qint64 extra);

    // Pinned conversations: flips one, keeps the choice in the session; true when now pinned.
    bool togglePinned(qint64 conversationId);
    // Muted conversations, in the order they were muted or loaded; ids that entered mutedIds
    // another way follow, smallest first.
    QList<qint64> mutedInOrder() const;
    // The muted ids in this order (mutedIds follows).
    void setMuted(QList<qint64> order);

private:
    QList<qint64> mutedOrder_;
};

}  // namespace quilta
