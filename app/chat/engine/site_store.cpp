/*
 * Handles website conversations for the chat engine: it polls the visitor queue and carries out
 * workflow actions such as assigning or archiving. An action is shown locally first and then sent;
 * success settles it, a refusal undoes it, and any other failure stores it in pending_ for
 * resendPending(). Pending entries are kept per conversation and per changed part, with the state
 * to return to. Every request remembers the session generation before waiting and drops its result
 * if the engine is gone or the generation has moved on.
 */
#include "chat/engine/site_store.h"

#include "chat/engine/chat_action.h"
#include "chat/engine/chat_controller.h"
#include "chat/engine/chat_controller_log.h"
#include "chat/engine/engine_ticker.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/session.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace quilta {

namespace {

// The toast key of a workflow action on success, empty for other actions.
QString toastKeyOf(const QString& action) {
    if (action == QLatin1String("assign_conversation")) return QStringLiteral("toast_site_assumed");
    if (action == QLatin1String("transfer_conversation")) return QStringLiteral("toast_site_transferred");
    if (action == QLatin1String("archive_conversation")) return QStringLiteral("toast_site_archived");
    if (action == QLatin1String("resolve_conversation")) return QStringLiteral("toast_site_resolved");
    return {};
}

// Which part of a conversation a website action changes; the newest change per part is kept.
QString siteTarget(const QString& action) {
    // Assigning and transferring both decide who holds the conversation, so a pending assign is
    // superseded by a later transfer, but not by an archive, which belongs to "status".
    if (action == QLatin1String("assign_conversation") || action == QLatin1String("transfer_conversation"))
        return QStringLiteral("assignee");
    if (action == QLatin1String("archive_conversation") || action == QLatin1String("resolve_conversation"))
        return QStringLiteral("status");
    // An action outside the two groups is its own part: it replaces only itself, and rollBack()
    // has no field to restore for it.
    return action;
}

// The conversation with the given assignee (none: no assignee at all).
Conversation withAssignee(const Conversation& c, std::optional<qint64> id, const QString& name, const QString& avatar) {
    // Works on the JSON form. The nested "assignee" is taken out so the previous person does not
    // remain beside the new flat fields.
    OrderedJsonObject map = c.toJson();
    map.remove(QStringLiteral("assignee"));
    // No assignee is written as an explicit JSON null rather than by leaving the key out.
    map.insert(QStringLiteral("assigned_user_id"), id ? QJsonValue(*id) : QJsonValue());
    map.insert(QStringLiteral("assigned_user_name"), name);
    map.insert(QStringLiteral("assignee_avatar"), avatar);
    return Conversation::fromJson(map);
}

}  // namespace

// The store keeps a reference to the engine, and its coroutines test only a QPointer to the engine
// before touching the store's own members. The store therefore has to live as long as the engine
// does.
SiteStore::SiteStore(ChatController& engine) : engine_(engine) {}

// Defined here, where EngineTicker is a complete type, as destroying queuePoll_ requires.
SiteStore::~SiteStore() = default;

// ---- the visitor queue ----

void SiteStore::applyQueue(const QJsonValue& block) {
    // The parsed result is set even when it is none, so a block without a queue takes the shown
    // queue away.
    externalQueue.set(ExternalQueue::fromJson(block));
    // The ticker is created once, when the first real queue arrives. Later blocks only replace the
    // value and do not restart the period.
    if (!externalQueue.value() || queuePoll_) return;
    queuePoll_ = std::make_unique<EngineTicker>(kQueuePollPeriodMs, [this] {
        // The poll keeps running after the queue is gone; it rests while the window is hidden.
        if (engine_.inForeground()) fireAndForget(refreshQueue(false));
    });
}

// Fetches the queue again. The poll passes false, while opening or leaving a visitor conversation
// passes true to add the "fresh" parameter. A failure is only logged, and the last known queue
// stays visible.
QCoro::Task<void> SiteStore::refreshQueue(bool fresh) {
    if (Session::I().token().isEmpty()) co_return;
    QPointer<ChatController> self(&engine_);
    // Taken before the wait; comparing it afterwards tells whether the answer still belongs to the
    // session that asked.
    const qint64 g = engine_.sessionGeneration();
    ApiParams params;
    if (fresh) params.set(QStringLiteral("fresh"), 1);
    try {
        const QJsonObject reply = co_await sendChatAction(QStringLiteral("external_queue"), params);
        // A late answer must not put a queue back into an ended session.
        if (!self || g != self->sessionGeneration()) co_return;
        externalQueue.set(ExternalQueue::fromJson(reply));
        // Runs after the new queue is in place, so the recount happens with the current value.
        engine_.recountUnread();
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "visitor queue refresh failed:" << e.what();
    }
}

// Ends the polling and clears the queue; the next applyQueue() that brings a queue starts a new
// ticker. A request already under way is not cancelled here but kept out by the generation check
// in refreshQueue().
void SiteStore::reset() {
    queuePoll_.reset();
    externalQueue.set(std::nullopt);
}

// ---- workflow actions ----

QCoro::Task<void> SiteStore::action(qint64 conversationId, QString action, bool silent) {
    // Copied before the local change because a rollback needs the earlier state. If the engine
    // does not know the conversation, nothing is changed locally, but the request is still sent.
    const std::optional<Conversation> before = engine_.conversation(conversationId);
    if (before) {
        std::optional<Conversation> changed;
        if (action == QLatin1String("assign_conversation")) {
            const ChatUser u = engine_.me();
            Conversation::Changes status;
            // Assigning opens a conversation that has no status yet and leaves an existing one
            // alone: an empty status becomes "open", while "archived" stays "archived". This is
            // why undoing an assignment may also have to restore the status.
            status.siteStatus = before->siteStatus().isEmpty() ? QStringLiteral("open") : before->siteStatus();
            changed = withAssignee(*before, u.id(), u.name(), u.avatarUrl()).copyWith(status);
        } else if (action == QLatin1String("transfer_conversation")) {
            // The local copy shows nobody as assignee until the server sends the conversation with
            // its new holder.
            changed = withAssignee(*before, std::nullopt, QString(), QString());
        } else if (action == QLatin1String("archive_conversation") || action == QLatin1String("resolve_conversation")) {
            Conversation::Changes status;
            status.siteStatus = action == QLatin1String("archive_conversation") ? QStringLiteral("archived")
                                                                                : QStringLiteral("resolved");
            changed = before->copyWith(status);
        }
        // Actions without a branch above have no local preview and wait for the server's answer.
        if (changed) engine_.upsertLocal(*changed, false);
    }

    QPointer<ChatController> self(&engine_);
    const qint64 gen = engine_.sessionGeneration();
    // Empty for actions without a toast key, which suppresses the success message below.
    const QString toastText = toastKeyOf(action).isEmpty() ? QString() : quilta::s(toastKeyOf(action));
    try {
        ApiParams params;
        params.set(QStringLiteral("conversation_id"), conversationId);
        params.set(QStringLiteral("chat_id"), conversationId);
        const QJsonObject reply = co_await sendChatAction(action, params);
        if (!self || gen != self->sessionGeneration()) co_return;
        drop(conversationId, action);  // an older unconfirmed change of the same kind is settled
        const QJsonObject conv = asMap(reply.value(QStringLiteral("conversation")));
        // The server's version replaces the local guess, including details the client could not
        // know.
        if (!conv.isEmpty()) engine_.upsertLocal(Conversation::fromJson(conv), true);
        if (!silent && !toastText.isEmpty()) engine_.say(toastText);
        fireAndForget(engine_.refreshWorkspace(true));
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "site action not confirmed:" << action << e.what();
        if (!self || gen != self->sessionGeneration()) co_return;
        // Separates a definite no from a request that may yet succeed. Only the second kind is
        // recorded and sent again.
        if (isRefusalError(e)) {
            // Sending again cannot change the answer: undo the local change at once.
            const Pending refused{conversationId, action, before, gen, silent};
            // The entry is dropped before the rollback so that nothing pending for this part is
            // sent again after the undo.
            drop(conversationId, action);
            rollBack(refused, serverTextOf(e));
            co_return;
        }
        record(Pending{conversationId, action, before, gen, silent});
        // The change stays visible, so the user is told that it is still waiting, with the usual
        // success text as the argument.
        if (!silent) engine_.say(quilta::s(QStringLiteral("toast_site_action_pending"), QVariantList{toastText}));
    }
}

// Forwards an action with the caller's parameters plus the interface language. Both arguments are
// taken by value so they live in the coroutine frame across the wait. Nothing is caught here: a
// failure reaches whoever awaits the task.
QCoro::Task<QJsonObject> SiteStore::flow(QString action, QJsonObject params) {
    ApiParams p;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) p.set(it.key(), it.value().toVariant());
    p.set(QStringLiteral("ui_lang"), AppLang::current());
    co_return co_await sendChatAction(action, p);
}

// Makes no local change; the workspace refresh after success brings the reopened state. A
// conversation without a positive thread id sends nothing.
QCoro::Task<void> SiteStore::reopenThread(Conversation conversation) {
    if (conversation.threadId() <= 0) co_return;
    QPointer<ChatController> self(&engine_);
    const qint64 gen = engine_.sessionGeneration();
    try {
        ApiParams params;
        params.set(QStringLiteral("thread_id"), conversation.threadId());
        co_await sendChatAction(QStringLiteral("website_reopen"), params);
        if (!self || gen != self->sessionGeneration()) co_return;
        fireAndForget(engine_.refreshWorkspace(true));
    } catch (const std::exception& e) {
        if (self && gen == self->sessionGeneration()) {
            // API errors carry a text of their own for the user; for other exceptions what() is
            // shown.
            const auto* api = dynamic_cast<const ApiException*>(&e);
            engine_.say(api ? api->text() : QString::fromUtf8(e.what()));
        }
    }
}

// Returns the conversation to open, or none. An item the user already takes part in gives its id
// at once without a request. Otherwise the server opens it, its conversation is stored locally
// first, and then the id is handed back.
QCoro::Task<std::optional<qint64>> SiteStore::openExternal(ExternalQueueItem item) {
    if (item.isParticipant() && item.conversationId() > 0) co_return item.conversationId();
    QPointer<ChatController> self(&engine_);
    const qint64 gen = engine_.sessionGeneration();
    try {
        ApiParams params;
        params.set(QStringLiteral("thread_id"), item.threadId());
        params.set(QStringLiteral("ui_lang"), AppLang::current());
        const QJsonObject reply = co_await sendChatAction(QStringLiteral("external_open"), params);
        if (!self || gen != self->sessionGeneration()) co_return std::nullopt;
        const qint64 id = asInt(reply.value(QStringLiteral("conversation_id")));
        const QJsonObject conv = asMap(reply.value(QStringLiteral("conversation")));
        if (!conv.isEmpty()) engine_.upsertLocal(Conversation::fromJson(conv), true);
        fireAndForget(refreshQueue(true));
        // An id below 1 is no conversation, so the function ends with none even though the request
        // itself succeeded.
        if (id >= 1) co_return id;
    } catch (const std::exception& e) {
        if (self && gen == self->sessionGeneration()) engine_.say(serverTextOf(e));
    }
    co_return std::nullopt;
}

// The conversation is removed only after the server agreed, so a failure needs no undo. False
// covers a failed request as well as a session that ended while waiting.
QCoro::Task<bool> SiteStore::leaveExternal(qint64 conversationId) {
    QPointer<ChatController> self(&engine_);
    const qint64 gen = engine_.sessionGeneration();
    try {
        ApiParams params;
        params.set(QStringLiteral("conversation_id"), conversationId);
        params.set(QStringLiteral("ui_lang"), AppLang::current());
        co_await sendChatAction(QStringLiteral("external_leave"), params);
        if (!self || gen != self->sessionGeneration()) co_return false;
        engine_.removeConversationLocally(conversationId);
        fireAndForget(refreshQueue(true));
        co_return true;
    } catch (const std::exception& e) {
        if (self && gen == self->sessionGeneration()) engine_.say(serverTextOf(e));
    }
    co_return false;
}

// ---- unconfirmed changes ----

QStringList SiteStore::pendingActions() const {
    // Lists the current session's entries as id and action, for example "42:assign_conversation".
    // Entries of an earlier session are skipped even before dropStale() has removed them.
    QStringList out;
    for (const Pending& p : pending_)
        if (p.generation == engine_.sessionGeneration())
            out << QStringLiteral("%1:%2").arg(p.conversationId).arg(p.action);
    return out;
}

// Changes made in one session must not be sent in another, so entries with a different generation
// are discarded without a rollback.
void SiteStore::dropStale() {
    const qint64 gen = engine_.sessionGeneration();
    pending_.removeIf([gen](const Pending& p) { return p.generation != gen; });
}

// Keeps at most one entry per conversation and part. If "open" was archived and then resolved,
// both unconfirmed, the remaining entry is the resolve with "open" as its earlier state, so a
// refusal returns to "open" and not to the unconfirmed "archived".
void SiteStore::record(const Pending& change) {
    const QString target = siteTarget(change.action);
    Pending next = change;
    for (qsizetype i = 0; i < pending_.size(); ++i) {
        const Pending& old = pending_[i];
        if (old.conversationId != change.conversationId || siteTarget(old.action) != target) continue;
        if (old.generation == engine_.sessionGeneration()) next.before = old.before;  // roll back to before the first
        pending_.removeAt(i);
        // Stopping at the first match is enough because of that one-entry rule, and it avoids
        // walking on with an index that the removal has shifted.
        break;
    }
    pending_.append(next);
    engine_.watchPendingChanges();
}

// Compares the changed part and not the action name, so a confirmed transfer also clears a waiting
// assign of the same conversation.
void SiteStore::drop(qint64 conversationId, const QString& action) {
    const QString target = siteTarget(action);
    pending_.removeIf([&](const Pending& p) { return p.conversationId == conversationId && siteTarget(p.action) == target; });
}

// Restores only the part the action changed, on top of the conversation as it is now, so that
// other updates received since then survive. Without an earlier state or a current conversation
// there is nothing to restore, and only the message remains.
void SiteStore::rollBack(const Pending& pending, const QString& serverText) {
    const std::optional<Conversation> current = engine_.conversation(pending.conversationId);
    if (pending.before && current) {
        const QString target = siteTarget(pending.action);
        const Conversation& b = *pending.before;
        Conversation next = *current;
        if (target == QLatin1String("assignee")) {
            OrderedJsonObject map = next.toJson();
            map.remove(QStringLiteral("assignee"));
            map.insert(QStringLiteral("assigned_user_id"), b.assignedUserId() ? QJsonValue(*b.assignedUserId()) : QJsonValue());
            map.insert(QStringLiteral("assigned_user_name"), b.assignedUserName());
            map.insert(QStringLiteral("assignee_avatar"), b.assigneeAvatar());
            // An assignment may have set the status too, so it is restored along with the
            // assignee, unless a status change of the same conversation is still waiting. In that
            // case the user's later choice, say "archived", has to stay visible.
            const bool statusPending = std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) {
                return p.conversationId == pending.conversationId && siteTarget(p.action) == QLatin1String("status");
            });
            if (!statusPending) map.insert(QStringLiteral("site_status"), b.siteStatus());
            next = Conversation::fromJson(map);
        } else if (target == QLatin1String("status")) {
            Conversation::Changes status;
            status.siteStatus = b.siteStatus();
            next = next.copyWith(status);
        }
        // Skips the update when the conversation already looks as it did before.
        if (!(next == *current)) engine_.upsertLocal(next, false);
    }
    // Silent affects the message only; the state above has been restored either way.
    if (pending.silent) return;
    engine_.say(!serverText.isEmpty() ? serverText
                                      : quilta::tr(QStringLiteral("O servidor recusou a alteração."),
                                                   QStringLiteral("サーバーが変更を受け付けませんでした。"),
                                                   QStringLiteral("The server refused the change.")));
}

// Sends the waiting changes one after another in the order they are stored. True means that at
// least one was accepted: with three waiting, the first accepted and the second unreachable, it
// returns true and two remain. If the session ends during a wait it returns false, whatever was
// accepted before.
QCoro::Task<bool> SiteStore::resendPending() {
    QPointer<ChatController> self(&engine_);
    const qint64 gen = engine_.sessionGeneration();
    dropStale();
    bool accepted = false;
    // Iterates over a copy because pending_ can change while a request is waiting.
    const QList<Pending> batch = pending_;
    for (const Pending& change : batch) {
        // Matches the exact action, so an assign that was replaced by a transfer in the meantime
        // no longer counts as this entry.
        const auto isThis = [&change](const Pending& p) {
            return p.conversationId == change.conversationId && p.action == change.action;
        };
        if (std::none_of(pending_.begin(), pending_.end(), isThis)) continue;  // settled or replaced
        try {
            ApiParams params;
            params.set(QStringLiteral("conversation_id"), change.conversationId);
            params.set(QStringLiteral("chat_id"), change.conversationId);
            const QJsonObject reply = co_await sendChatAction(change.action, params);
            if (!self || gen != self->sessionGeneration()) co_return false;
            pending_.removeIf(isThis);
            const QJsonObject conv = asMap(reply.value(QStringLiteral("conversation")));
            if (!conv.isEmpty()) engine_.upsertLocal(Conversation::fromJson(conv), true);
            accepted = true;
        } catch (const std::exception& e) {
            if (!self || gen != self->sessionGeneration()) co_return false;
            if (!isRefusalError(e)) break;  // still unreachable: the next trigger tries again
            // A newer choice may have taken the entry's place during the wait; undoing the old one
            // would then overwrite what the user chose last.
            if (std::none_of(pending_.begin(), pending_.end(), isThis)) continue;
            drop(change.conversationId, change.action);
            // Uses the copy from the batch, since the stored entry has just been removed.
            rollBack(change, serverTextOf(e));
        }
    }
    co_return accepted;
}

}  // namespace quilta
