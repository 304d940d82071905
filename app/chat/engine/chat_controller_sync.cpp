// Conversation synchronisation: opening and closing a conversation, the single-flight sync per
// conversation, pinned marks, older pages, the message merge; and the conversation upsert,
// local replacement and removal that every store's change goes through.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_controller_detail.h"
#include "chat/engine/chat_controller_log.h"
#include "chat/engine/conversation_merge.h"
#include "chat/engine/conversation_notifications.h"
#include "chat/engine/message_merge.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/net/session.h"
#include "core/text/i18n.h"

namespace quilta {

namespace {

constexpr int kSyncPage = 40;
constexpr int kOlderPage = 30;

}  // namespace

// False until a reply has brought has_more_history for this conversation, so loadOlder does
// nothing before the first successful sync.
bool ChatController::hasMoreHistory(qint64 conversationId) const { return s_->moreHistory.value(conversationId, false); }

// The presence of the key means that a sync is running. Its value says something else: whether
// another pass has been asked for.
bool ChatController::isSyncing(qint64 conversationId) const { return s_->syncRuns.contains(conversationId); }

// The open id is set before the sync starts, because syncOnce reports a failure to the user only
// for the open conversation.
QCoro::Task<void> ChatController::openConversation(qint64 conversationId) {
    openConversationId = conversationId;
    // The user is looking at it now: its desktop notification goes.
    cancelConversationNotification(conversationId);
    stores_->at(conversationId).load();
    co_await syncConversation(conversationId, true);
}

void ChatController::closeConversation(qint64 conversationId) {
    // A late close must not clear a newer one: if conversation 8 was opened before 5 is closed, 8
    // remains the open one. The typing state of 5 ends either way.
    if (openConversationId == conversationId) openConversationId.reset();
    sendTyping(conversationId, false);
}

// Keeps one run per conversation. A call during a run returns at once without waiting for the
// result and leaves a request for one more pass; conversationSyncEnded announces the end. Three
// calls during the first pass give two passes in total, not four.
QCoro::Task<void> ChatController::syncConversation(qint64 conversationId, bool markRead) {
    if (const auto it = s_->syncRuns.find(conversationId); it != s_->syncRuns.end()) {
        *it = true;  // one more pass follows the running one
        if (markRead) s_->syncMarkRead.insert(conversationId);
        co_return;
    }
    // Entered before the first suspension, so any call made from then on finds the run.
    s_->syncRuns.insert(conversationId, false);
    QPointer<ChatController> self(this);
    std::exception_ptr failure;
    try {
        bool mark = markRead;
        for (;;) {
            co_await s_->syncOnce(conversationId, mark);
            if (!self) co_return;
            // Looked up again after each wait, because the map may have changed and an earlier
            // iterator would no longer be valid.
            const auto it = s_->syncRuns.find(conversationId);
            if (it == s_->syncRuns.end() || !*it) break;
            *it = false;
            // remove() tells whether a joining call wanted the conversation marked as read, and
            // clears that wish for the pass after this one.
            mark = s_->syncMarkRead.remove(conversationId);
        }
    } catch (...) {
        // Held back so that the run is cleared and its end announced before the error goes on. An
        // entry left behind would turn all later syncs of this conversation into mere requests for
        // another pass.
        failure = std::current_exception();
    }
    if (!self) co_return;
    s_->syncRuns.remove(conversationId);
    s_->syncMarkRead.remove(conversationId);
    // Emitted after the entry is removed, so a handler that syncs again starts a fresh run.
    // Nothing after this line touches the controller.
    emit conversationSyncEnded(conversationId, !failure);
    if (failure) std::rethrow_exception(failure);
}

// One pass: newest page, then pinned marks. Standard exceptions from the request are handled here,
// so the loop in syncConversation goes on normally and a requested extra pass still runs.
QCoro::Task<void> ChatController::Detail::syncOnce(qint64 conversationId, bool markRead) {
    QPointer<ChatController> self(&c);
    const qint64 gen = generation;
    c.messageStore(conversationId).load();
    try {
        const QString action = QStringLiteral("open_conversation");
        const ApiParams params{{QStringLiteral("conversation_id"), conversationId},
                               {QStringLiteral("limit"), kSyncPage},
                               {QStringLiteral("full_messages"), 1},
                               {QStringLiteral("mark_read"), markRead ? 1 : 0}};
        const MessagesReply reply = co_await Api::I().chatMessages(action, params);
        // The controller is tested first, since generation belongs to the Detail that it holds and
        // can't be read once it is gone.
        if (!self || gen != generation) co_return;
        c.applyOpen(conversationId, reply, markRead);
        // The marks come after the messages are merged, because they are applied to the messages
        // in the store.
        co_await syncMessageMarks(conversationId);
    } catch (const ApiException& e) {
        if (!self || gen != generation) co_return;
        if (e.status() == 401) co_return;  // the session-expiry signal takes it from here
        qCInfo(lcEngine) << "sync of conversation" << conversationId << "failed with status" << e.status();
        // A failed background sync is just logged. For the open conversation the stale notice
        // shows the time of the last successful sync, and the toast appears only if there are no
        // messages to look at.
        if (c.openConversationId == conversationId) {
            c.syncStale.set(SyncStale{Session::I().lastSuccessfulSyncAt()});
            if (c.messagesFor(conversationId).value().isEmpty()) c.say(s(QStringLiteral("toast_history_failed")));
        }
    } catch (const std::exception& e) {
        if (!self || gen != generation) co_return;
        qCWarning(lcEngine) << "sync of conversation" << conversationId << "stopped:" << e.what();
        if (c.openConversationId == conversationId) c.syncStale.set(SyncStale{Session::I().lastSuccessfulSyncAt()});
    }
}

// Spreads one reply over the stores: the conversation record, the history flag, the activity and
// finally the messages. Without a conversation object the stored record stays as it is.
void ChatController::applyOpen(qint64 conversationId, const MessagesReply& reply, bool markRead) {
    const QJsonObject conversation = asMap(reply.map.value(QLatin1String("conversation")));
    if (!conversation.isEmpty()) upsertConversation(Conversation::fromJson(QJsonValue(conversation)), markRead);
    s_->moreHistory.insert(conversationId, asBool(reply.map.value(QLatin1String("has_more_history"))));
    const QJsonValue phase = reply.map.value(QLatin1String("active_phase"));
    // A missing or null phase leaves the activity unchanged.
    if (phase.isObject()) activityStore().applyActivity(conversationId, phase.toObject(), phase.toObject());
    stores_->at(conversationId).merge(reply.messages, QString(), true);
}

// Fetches the complete set of pinned messages and applies it. The token is compared as well as the
// generation, so a reply requested under another login is discarded.
QCoro::Task<void> ChatController::Detail::syncMessageMarks(qint64 conversationId) {
    QPointer<ChatController> self(&c);
    const qint64 gen = generation;
    const QString token = Session::I().token();
    try {
        const QString action = QStringLiteral("message_marks");
        const ApiParams params{{QStringLiteral("conversation_id"), conversationId},
                               {QStringLiteral("ui_lang"), Api::apiLang()}};
        const QJsonObject reply = co_await Api::I().chat(action, params);
        if (!self || gen != generation || Session::I().token() != token) co_return;
        const QJsonValue marks = reply.value(QLatin1String("marks"));
        // A reply without a list changes nothing, whereas an empty list is a valid answer and
        // leaves the conversation without pins.
        if (!marks.isArray()) co_return;
        QSet<qint64> pinned;
        for (const QJsonValue& item : marks.toArray()) {
            const QJsonObject mark = asMap(item);
            if (asStr(mark.value(QLatin1String("kind"))) != QLatin1String("pin")) continue;
            const qint64 id = asInt(mark.value(QLatin1String("message_id")));
            if (id > 0) pinned.insert(id);
        }
        MessageStore& store = c.messageStore(conversationId);
        // The set is stored first; the list is published again only if applyPinnedSet returns a
        // new one.
        store.setPinnedIds(pinned);
        if (std::optional<QList<Message>> next = ChatMerge::applyPinnedSet(store.list.value(), pinned))
            store.publish(std::move(*next));
    } catch (const std::exception&) {
        // A failed marks request keeps the pins shown; the next sync asks again.
    }
}

// Fetches the page before the oldest server message. It does nothing while a page is loading, when
// the server has said there is no more history, or when no message has a server id yet.
QCoro::Task<void> ChatController::loadOlder(qint64 conversationId) {
    if (loadingOlder.value(conversationId, false) || !hasMoreHistory(conversationId)) co_return;
    std::optional<Message> anchor;
    for (const Message& m : messagesFor(conversationId).value()) {
        // Entries without a positive id can't serve as before_message_id and are passed over: with
        // the ids 0, 120, 121 the anchor is 120.
        if (m.id() > 0) {
            anchor = m;  // the oldest server message
            break;
        }
    }
    if (!anchor) co_return;
    // Set before the request, so repeated scrolling doesn't ask for the same page twice.
    loadingOlder.insert(conversationId, true);
    QPointer<ChatController> self(this);
    const qint64 generation = s_->generation;
    try {
        const QString action = QStringLiteral("load_older_messages");
        const ApiParams params{{QStringLiteral("conversation_id"), conversationId},
                               {QStringLiteral("before_message_id"), anchor->id()},
                               {QStringLiteral("before_ts"), anchor->createdAt()},
                               {QStringLiteral("limit"), kOlderPage},
                               {QStringLiteral("full_messages"), 1}};
        const MessagesReply reply = co_await Api::I().chatMessages(action, params);
        if (self && generation == s_->generation) {
            // Stored even if the page is empty, so that an empty last page ends the loading.
            s_->moreHistory.insert(conversationId, asBool(reply.map.value(QLatin1String("has_more_history"))));
            if (!reply.messages.isEmpty()) stores_->at(conversationId).merge(reply.messages, QString(), false);
        }
    } catch (const std::exception&) {
        // Scrolling up again retries.
    }
    // Runs after success, after failure and in a new session alike; a mark left behind would block
    // older pages for good.
    if (self) loadingOlder.remove(conversationId);
}

// The path for server copies: the list and the context store both receive the same update. With
// markRead the unread count is set to 0 before either sees it, so the recount below already leaves
// this conversation out.
void ChatController::upsertConversation(const Conversation& conversation, bool markRead) {
    const Conversation update = markRead ? conversation.copyWith({.unreadCount = 0}) : conversation;
    conversationList_->upsert(update);
    s_->context->merge(update);
    recountUnread();
    fireAndForget(persistWorkspace());
}

// Chooses between merging and replacing. With serverCopy false, next has to be a complete record,
// such as the current conversation with some fields changed, because nothing of the stored one is
// kept.
void ChatController::upsertLocal(const Conversation& next, bool serverCopy) {
    if (serverCopy) {
        upsertConversation(next);
        return;
    }
    // A change made here: the whole record replaces the stored one.
    conversationList_->replace(next);
    s_->context->replace(next);
    recountUnread();
    fireAndForget(persistWorkspace());
}

// Takes the conversation out of the list, the context store and the groups, then recounts and
// saves. The signal comes last, so handlers already see the state without it.
void ChatController::removeConversationLocally(qint64 conversationId) {
    conversationList_->remove(conversationId);
    s_->context->remove(conversationId);
    QList<GroupItem> groupList = groups.value();
    // The groups are set only if one was really removed, which spares their observers a needless
    // change.
    if (groupList.removeIf([conversationId](const GroupItem& g) { return g.id() == conversationId; }) > 0)
        groups.set(groupList);
    recountUnread();
    fireAndForget(persistWorkspace());
    emit conversationRemoved(conversationId);
}

}  // namespace quilta
