/*
 * Holds each conversation's messages in memory and mirrors a window of them into the local
 * database. Most changes go through publish, which sets the list and restarts a delayed write;
 * write then compares the list with stored_, the record of what the database holds, and sends only
 * the differences. appendQueued and dropQueuedRow go to the database at once and adjust stored_ to
 * match. The stored rows must be read before a delayed write, or rows not yet in the list would be
 * lost. MessageStores owns one store per conversation and passes on their signals.
 */
#include "chat/engine/message_store.h"

#include "chat/engine/chat_controller_log.h"
#include "chat/engine/message_merge.h"
#include "core/base/clock.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <algorithm>
#include <utility>

namespace quilta {

MessageRow messageRowOf(const Message& message) {
    MessageRow row;
    row.conv = message.conversationId();
    row.mkey = message.key();
    row.ts = message.createdAt();
    row.outbox = message.inOutbox();
    row.clientId = message.clientMsgId();
    row.json = message.encode();
    return row;
}

// ---- MessageStore ----

MessageStore::MessageStore(qint64 conversationId, QObject* parent)
    : QObject(parent), conversationId_(conversationId) {}

MessageStore::~MessageStore() = default;

// The row is always filed under this store's conversation, whatever id the message carries.
MessageRow MessageStore::rowFor(const Message& message) const {
    MessageRow row = messageRowOf(message);
    row.conv = conversationId_;
    return row;
}

// Runs once, even when reading fails: loaded_ is set either way. After a failure storedKnown_
// stays false and the list keeps what it had.
void MessageStore::load() {
    if (loaded_) return;
    try {
        const QList<MessageRow> rows = LocalDb::I().messages(conversationId_);
        QHash<QString, MessageRow> stored;
        // Stored first, then the ones in memory; one in memory takes a stored one's place.
        QList<Message> merged;
        // List key to index in `merged`. A repeated key overwrites its entry in place, so the
        // indexes already noted stay valid until the sort, after which they are no longer used.
        QHash<QString, qsizetype> at;
        merged.reserve(rows.size() + list.value().size());
        const auto put = [&merged, &at](const Message& m) {
            const auto it = at.constFind(m.key());
            if (it != at.constEnd()) {
                merged[*it] = m;
            } else {
                at.insert(m.key(), merged.size());
                merged.append(m);
            }
        };
        for (const MessageRow& row : rows) {
            const Message m = Message::decode(row.json, conversationId_);
            // Kept as this store would write it, so that an unchanged message is never rewritten.
            stored.insert(row.mkey, rowFor(m));
            put(m);
        }
        for (const Message& m : list.value()) put(m);
        // Rows written before the read (a queued message) are in `rows` already.
        stored_ = std::move(stored);
        storedKnown_ = true;
        // Without stored rows the merge adds nothing, so the list is not set again. The sort is
        // stable: messages that compare equal keep their merged order.
        if (!rows.isEmpty()) {
            std::stable_sort(merged.begin(), merged.end(), ChatMerge::lessMsg);
            list.set(std::move(merged));
        }
    } catch (const std::exception& e) {
        qCWarning(lcEngine) << "stored messages not merged for conversation" << conversationId_ << e.what();
    }
    loaded_ = true;
}

// The write is scheduled without comparing lists; write() finds out which rows differ.
void MessageStore::publish(QList<Message> next) {
    list.set(std::move(next));
    schedulePersist();
}

void MessageStore::merge(const QList<Message>& incoming, const QString& completedClientId, bool replaceWindow) {
    ChatMerge::MergeOptions options;
    // Left unset until a pinned set is known, which keeps "not known yet" apart from "nothing
    // pinned". The pointer refers to the member and is used only during the merge.
    if (pinnedIds_) options.pinnedIds = &*pinnedIds_;
    options.completedClientId = completedClientId;
    options.replaceWindow = replaceWindow;
    QList<Message> next = ChatMerge::mergeMessages(list.value(), incoming, options);
    // An equal result returns early, so neither the list nor the write timer is touched.
    if (ChatMerge::sameList(list.value(), next)) return;
    publish(std::move(next));
}

void MessageStore::appendQueued(const Message& message) {
    load();  // the conversation shows what it has stored, with the new message after it
    QList<Message> next = list.value();
    next.append(message);
    // Shown before the write, which may throw; the message then stays in the list.
    list.set(std::move(next));
    // Written now rather than with the delayed write: the user has pressed send, and an engine
    // that ends before that write must not lose the message. One row; the others stay as stored.
    const MessageRow row = rowFor(message);
    LocalDb::I().writeMessages(conversationId_, {row});
    // Reached only when the write succeeded. After a failure the row is missing from stored_, so a
    // later write() still sees it as new and tries again.
    stored_.insert(row.mkey, row);
}

void MessageStore::changePending(const QString& clientId, const std::function<Message(const Message&)>& change) {
    QList<Message> next = list.value();
    // An entry with a server id is left alone even if it has the same client id.
    for (Message& m : next)
        if (m.clientMsgId() == clientId && m.id() < 1) m = change(m);
    publish(std::move(next));
}

void MessageStore::completePending(const QString& clientId, const QList<Message>& copies) {
    // The merge drops the pending copy of a completed client id.
    merge(copies, clientId);
}

void MessageStore::removeKey(const QString& key) {
    QList<Message> next = list.value();
    next.removeIf([&key](const Message& m) { return m.key() == key; });
    publish(std::move(next));
}

void MessageStore::dropQueuedRow(const QString& clientId) {
    // If this throws, stored_ is unchanged and no signal is sent, so the record still matches the
    // database.
    LocalDb::I().deleteByClientId(clientId);
    // erase already returns the next position, so only the other branch advances.
    for (auto it = stored_.begin(); it != stored_.end();) {
        if (it->outbox && it->clientId == clientId) it = stored_.erase(it);
        else ++it;
    }
    emit outboxRowsWritten();
}

QList<Message> MessageStore::pendingEntries() const {
    QList<Message> out;
    for (const Message& m : list.value())
        if (m.inOutbox()) out.append(m);
    return out;
}

void MessageStore::schedulePersist() {
    // The stored rows are read first, so that the write keeps them.
    if (!loaded_) load();
    QPointer<MessageStore> self(this);
    // Replacing the timer starts the wait again: changes at 0 and 300 ms lead to one write at 700
    // ms. The callback holds a guarded pointer because the store may be gone by then.
    persistTimer_ = Clock::I().startTimer(kPersistDelayMs, [self] {
        if (self) self->writePending();
    });
}

// The timer is moved out of the member before the write, so a change made by a listener during it
// can set a new timer, which this call does not release.
void MessageStore::writePending() {
    if (!persistTimer_) return;
    // Released after the write: the timer may be the caller.
    std::unique_ptr<ClockTimer> ending = std::move(persistTimer_);
    write();
}

// stored_ is updated only after the database call returns. When that call throws, the old record
// remains and the next write finds the same differences again.
void MessageStore::write() {
    try {
        QList<MessageRow> rows;
        rows.reserve(list.value().size());
        for (const Message& m : list.value()) rows.append(rowFor(m));
        // Messages outside the window stay in the list but not in the database: if they had a row,
        // it is removed below.
        const QList<MessageRow> kept = LocalDb::windowOf(rows);
        bool outboxTouched = false;
        if (!storedKnown_) {
            LocalDb::I().replaceMessages(conversationId_, kept);
            stored_.clear();
            for (const MessageRow& r : kept) stored_.insert(r.mkey, r);
            storedKnown_ = true;
            // The rows just replaced are unknown and may have included outbox rows, so listeners
            // are told in any case.
            outboxTouched = true;
        } else {
            QList<MessageRow> changed;
            QSet<QString> keep;
            for (const MessageRow& r : kept) {
                keep.insert(r.mkey);
                const auto it = stored_.constFind(r.mkey);
                if (it == stored_.constEnd() || !(*it == r)) {
                    changed.append(r);
                    // Both the new and the old flag count, so a message that leaves the outbox
                    // under the same key is reported too.
                    outboxTouched = outboxTouched || r.outbox || (it != stored_.constEnd() && it->outbox);
                }
            }
            QStringList removed;
            for (auto it = stored_.cbegin(); it != stored_.cend(); ++it) {
                if (keep.contains(it.key())) continue;
                removed.append(it.key());
                outboxTouched = outboxTouched || it->outbox;
            }
            // With rows a and b stored and a changed b and a new c in the window, b and c are
            // written and a is removed.
            LocalDb::I().writeMessages(conversationId_, changed, removed);
            for (const MessageRow& r : changed) stored_.insert(r.mkey, r);
            for (const QString& key : removed) stored_.remove(key);
        }
        if (outboxTouched) emit outboxRowsWritten();
    } catch (const std::exception& e) {
        qCWarning(lcEngine) << "messages not written for conversation" << conversationId_ << e.what();
    }
}

// ---- MessageStores ----

MessageStores::~MessageStores() = default;

// The hash holds pointers, so the returned reference stays valid when later insertions rearrange
// it.
MessageStore& MessageStores::at(qint64 conversationId) {
    auto it = stores_.find(conversationId);
    if (it == stores_.end()) {
        auto* store = new MessageStore(conversationId, this);
        connect(store, &MessageStore::outboxRowsWritten, this, &MessageStores::outboxRowsWritten);
        it = stores_.insert(conversationId, store);
    }
    return **it;
}

MessageStore* MessageStores::find(qint64 conversationId) const { return stores_.value(conversationId, nullptr); }

QSet<qint64> MessageStores::loadedIds() const {
    QSet<qint64> out;
    for (auto it = stores_.cbegin(); it != stores_.cend(); ++it)
        if ((*it)->isLoaded()) out.insert(it.key());
    return out;
}

// Entries follow list order within a store, but the stores themselves come in the hash's order,
// which is unspecified.
QList<Message> MessageStores::pendingEntries() const {
    QList<Message> out;
    for (const MessageStore* store : stores_) out.append(store->pendingEntries());
    return out;
}

void MessageStores::writePending() {
    for (MessageStore* store : stores_) store->writePending();
}

void MessageStores::clear() {
    // The hash is emptied first, so a listener that reacts to the emptied lists below no longer
    // finds the old stores.
    const auto stores = std::exchange(stores_, {});
    for (MessageStore* store : stores) {
        store->disconnect(this);
        // The timer goes before the list is emptied, and the list is set directly instead of
        // published. The empty list is therefore not written, and the stored rows remain in the
        // database.
        store->persistTimer_.reset();
        store->list.set({});
        store->deleteLater();  // listeners still connected are let go with the object
    }
}

}  // namespace quilta
