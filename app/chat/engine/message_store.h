#pragma once
// One conversation's messages: the list the screens show, the window of it kept in the local
// database, and the own entries still waiting in the outbox. It is the only writer of its
// conversation's rows. A change is written a moment after the last one, and only the rows that
// changed are written; a queued message is written at once, as its one row.
//
// MessageStores holds the store of every conversation touched in the session.
#include "app_export.h"
#include "core/base/observable.h"
#include "core/models/message.h"
#include "core/store/db.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace quilta {

class ClockTimer;

// The database row of a message (its list key, stamp, outbox flag, client id and stored JSON).
QUILTA_APP_EXPORT MessageRow messageRowOf(const Message& message);

class QUILTA_APP_EXPORT MessageStore : public QObject {
    Q_OBJECT
public:
    // A change is written this long after the last one.
    static constexpr qint64 kPersistDelayMs = 400;

    explicit MessageStore(qint64 conversationId, QObject* parent = nullptr);
    ~MessageStore() override;

    qint64 conversationId() const { return conversationId_; }
    // The messages in message order, oldest first. Replaced, never changed in place; a change made
    // through `set` directly is shown but not written (use publish).
    Observable<QList<Message>> list;

    // Reads the stored rows once; a message already in memory takes its stored copy's place.
    void load();
    bool isLoaded() const { return loaded_; }

    // Shows `next` and writes it a moment later; nothing happens when it equals the list.
    void publish(QList<Message> next);
    // Merges server messages into the list (see ChatMerge::mergeMessages) and publishes the result
    // when a screen would show a difference.
    void merge(const QList<Message>& incoming, const QString& completedClientId = {}, bool replaceWindow = false);

    // The pinned set the server last reported, none before its first answer.
    const std::optional<QSet<qint64>>& pinnedIds() const { return pinnedIds_; }
    void setPinnedIds(QSet<qint64> ids) { pinnedIds_ = std::move(ids); }

    // Outbox entries. appendQueued shows the message at the end and writes its one row now (a
    // crash right after the user pressed send keeps it); it throws LocalDbError when the row
    // cannot be written, the message then stays shown for this session.
    void appendQueued(const Message& message);
    // Replaces each own entry with this client id and no server id by `change(entry)`.
    void changePending(const QString& clientId, const std::function<Message(const Message&)>& change);
    // The server's copies of a sent entry take the place of its pending copies.
    void completePending(const QString& clientId, const QList<Message>& copies);
    // Removes the messages with this list key.
    void removeKey(const QString& key);
    // Deletes the stored outbox row of this client id now. Throws LocalDbError.
    void dropQueuedRow(const QString& clientId);
    // Own messages in state "pending" or "failed".
    QList<Message> pendingEntries() const;

    // The delayed write.
    void schedulePersist();
    bool hasPendingWrite() const { return persistTimer_ != nullptr; }
    // Writes a pending change now (sign-out, quit); nothing when none is pending.
    void writePending();

signals:
    // A write added, changed or removed an outbox row of the conversation.
    void outboxRowsWritten();

private:
    friend class MessageStores;
    void write();
    MessageRow rowFor(const Message& message) const;

    qint64 conversationId_;
    bool loaded_ = false;
    // The rows the database holds for the conversation, by list key, as this store wrote or read
    // them; unknown until the first successful read (the first write then replaces every row).
    QHash<QString, MessageRow> stored_;
    bool storedKnown_ = false;
    std::optional<QSet<qint64>> pinnedIds_;
    std::unique_ptr<ClockTimer> persistTimer_;
};

class QUILTA_APP_EXPORT MessageStores : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MessageStores() override;

    // The conversation's store, created empty on first request; the same object until clear().
    MessageStore& at(qint64 conversationId);
    // The store when it exists.
    MessageStore* find(qint64 conversationId) const;
    QList<MessageStore*> all() const { return stores_.values(); }
    // Conversations whose stored rows have been read.
    QSet<qint64> loadedIds() const;
    // Own pending or failed messages of every store.
    QList<Message> pendingEntries() const;
    // Writes every pending change now.
    void writePending();
    // The session ended: every store is emptied and let go (listeners still connected to a list
    // are let go with it); pending changes are dropped, so write them first.
    void clear();

signals:
    // A store added, changed or removed an outbox row.
    void outboxRowsWritten();

private:
    QHash<qint64, MessageStore*> stores_;
};

}  // namespace quilta
