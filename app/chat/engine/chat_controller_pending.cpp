// Changes the server has not confirmed yet: the manual presence (kept by the presence store) and
// the website-visitor actions that were made while the server could not be reached. The newest
// change per target is kept and sent again when the connection comes back, when the window comes
// to the foreground and after each workspace refresh, until the server accepts it or refuses it.
// A refusal undoes the local change and says why.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_action.h"
#include "chat/engine/chat_controller_log.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/net/net.h"
#include "core/net/session.h"
#include "core/text/i18n.h"

namespace quilta {

namespace {

// Which part of a conversation a website action changes; the newest change per part is kept.
QString siteTarget(const QString& action) {
    // Taking over and transferring both write the assignee, so a later one makes the earlier one
    // pointless: an assign followed by a transfer leaves just the transfer waiting.
    if (action == QLatin1String("assign_conversation") || action == QLatin1String("transfer_conversation"))
        return QStringLiteral("assignee");
    if (action == QLatin1String("archive_conversation") || action == QLatin1String("resolve_conversation"))
        return QStringLiteral("status");
    // Any other action is its own target and is replaced only by a repeat of itself.
    return action;
}

}  // namespace

bool ChatController::isRefusal(const std::exception& error) { return isRefusalError(error); }

// Lists the waiting actions as "id:action", for example "42:resolve_conversation". Entries of an
// ended session can still be in the list until the next resend pass, so they are left out here.
QStringList ChatController::pendingSiteActions() const {
    QStringList out;
    for (const PendingSite& p : pendingSite_)
        if (p.generation == sessionGeneration_) out << QStringLiteral("%1:%2").arg(p.conversationId).arg(p.action);
    return out;
}

// Connects the resend triggers once, on the first change recorded. The flag keeps later calls from
// connecting again, which would start several resends per event.
void ChatController::watchPending() {
    if (pendingWatched_) return;
    pendingWatched_ = true;
    connect(&Net::I(), &Net::onBack, this, [this] { fireAndForget(resendPendingChanges()); });
    connect(&syncing, &ObservableBase::changed, this, [this] {
        // The signal fires for both directions of syncing; the resend waits for the end of the
        // sync.
        if (!syncing.value()) fireAndForget(resendPendingChanges());
    });
}

// Replaces the waiting change of the same conversation and target but keeps the oldest rollback
// state. Example: the status is "open", an archive stays unconfirmed, then a resolve does too. The
// resolve's own before already says "archived", so it inherits "open" from the archive, and a
// refusal returns to "open", the last state from before the unconfirmed changes.
void ChatController::recordPendingSite(const PendingSite& change) {
    const QString target = siteTarget(change.action);
    PendingSite next = change;
    for (qsizetype i = 0; i < pendingSite_.size(); ++i) {
        const PendingSite& old = pendingSite_[i];
        if (old.conversationId != change.conversationId || siteTarget(old.action) != target) continue;
        // A state from an ended session is not inherited. It is copied before removeAt, because
        // old refers into the list.
        if (old.generation == sessionGeneration_) next.before = old.before;  // roll back to before the first
        pendingSite_.removeAt(i);
        break;
    }
    pendingSite_.append(next);
    watchPending();
}

// Matches by target, not by action: once a transfer is settled, a waiting assign of the same
// conversation goes too.
void ChatController::dropPendingSite(qint64 conversationId, const QString& action) {
    const QString target = siteTarget(action);
    pendingSite_.removeIf([&](const PendingSite& p) {
        return p.conversationId == conversationId && siteTarget(p.action) == target;
    });
}

// Puts back only the part that the refused action had changed, on top of the current conversation,
// so that other fields updated since then survive. Without a before state, or when the
// conversation is no longer known, just the message is shown.
void ChatController::rollBackSite(const PendingSite& pending, const QString& serverText) {
    const std::optional<Conversation> current = conversation(pending.conversationId);
    if (pending.before && current) {
        const QString target = siteTarget(pending.action);
        const Conversation& b = *pending.before;
        Conversation next = *current;
        if (target == QLatin1String("assignee")) {
            OrderedJsonObject map = next.toJson();
            // The nested assignee goes, so the rebuilt record takes its assignee from the three
            // flat fields below. No previous assignee is written as a null id.
            map.remove(QStringLiteral("assignee"));
            map.insert(QStringLiteral("assigned_user_id"), b.assignedUserId() ? QJsonValue(*b.assignedUserId()) : QJsonValue());
            map.insert(QStringLiteral("assigned_user_name"), b.assignedUserName());
            map.insert(QStringLiteral("assignee_avatar"), b.assigneeAvatar());
            // Taking over can also change the status: siteAction turns an empty one into "open",
            // so undoing it restores the status as well. If a status change of this conversation
            // is still waiting, its local value must stay, and the status is left alone.
            const bool statusPending = std::any_of(pendingSite_.begin(), pendingSite_.end(), [&](const PendingSite& p) {
                return p.conversationId == pending.conversationId && siteTarget(p.action) == QLatin1String("status");
            });
            if (!statusPending) map.insert(QStringLiteral("site_status"), b.siteStatus());
            next = Conversation::fromJson(map);
        } else if (target == QLatin1String("status")) {
            Conversation::Changes status;
            status.siteStatus = b.siteStatus();
            next = next.copyWith(status);
        }
        // An equal record is not written, which spares a list update and a save of the workspace.
        if (!(next == *current)) upsertLocal(next, false);
    }
    // Silent suppresses the message, not the undo, which has already happened above.
    if (pending.silent) return;
    _say(!serverText.isEmpty() ? serverText
                               : quilta::tr(QStringLiteral("O servidor recusou a alteração."),
                                    QStringLiteral("サーバーが変更を受け付けませんでした。"),
                                    QStringLiteral("The server refused the change.")));
}

// Runs one resend at a time. A trigger that arrives during a run doesn't start a second one, which
// would send the same changes twice; it asks the running loop for another pass. Several triggers
// in one pass lead to a single extra pass.
QCoro::Task<void> ChatController::resendPendingChanges() {
    if (pendingResending_) {
        pendingResendAgain_ = true;
        co_return;
    }
    QPointer<ChatController> self(this);
    pendingResending_ = true;
    do {
        // Cleared before the pass, not after it, so a request made while the pass is suspended is
        // still seen by the loop condition.
        pendingResendAgain_ = false;
        co_await resendPass();
        if (!self) co_return;
    } while (pendingResendAgain_);
    pendingResending_ = false;
}

// One attempt at everything that waits: first the presence, then the website actions in the order
// they were recorded. Stale entries are dropped even when there is no token and nothing can be
// sent.
QCoro::Task<void> ChatController::resendPass() {
    QPointer<ChatController> self(this);
    const qint64 gen = sessionGeneration_;
    // Changes of an ended session are dropped.
    presence_->dropStale();
    pendingSite_.removeIf([gen](const PendingSite& p) { return p.generation != gen; });
    if (!started_ || Session::I().token().isEmpty()) co_return;

    const bool goOn = co_await presence_->resendPending();
    // When the presence store reports false, the website actions stay in the list for a later
    // trigger.
    if (!self || gen != sessionGeneration_ || !goOn) co_return;

    bool accepted = false;
    // A copy is walked, because pendingSite_ can change during each wait.
    const QList<PendingSite> batch = pendingSite_;
    for (const PendingSite& change : batch) {
        // Compares the exact action, unlike dropPendingSite. If a transfer has replaced the assign
        // from the copied batch, the assign no longer matches and is skipped, and the transfer
        // stays for the next pass.
        const auto isThis = [&change](const PendingSite& p) {
            return p.conversationId == change.conversationId && p.action == change.action;
        };
        if (std::none_of(pendingSite_.begin(), pendingSite_.end(), isThis)) continue;  // settled or replaced
        try {
            ApiParams params;
            params.set(QStringLiteral("conversation_id"), change.conversationId);
            params.set(QStringLiteral("chat_id"), change.conversationId);
            const QJsonObject reply = co_await sendChatAction(change.action, params);
            if (!self || gen != sessionGeneration_) co_return;
            // Removes this action alone: a newer action with the same target, recorded during the
            // wait, stays in the list.
            pendingSite_.removeIf(isThis);
            const QJsonObject conv = asMap(reply.value(QStringLiteral("conversation")));
            if (!conv.isEmpty()) upsertLocal(Conversation::fromJson(conv), true);
            accepted = true;
        } catch (const std::exception& e) {
            if (!self || gen != sessionGeneration_) co_return;
            if (!isRefusal(e)) break;  // still unreachable: the next trigger tries again
            // The refused action was replaced during the wait. The newer choice is what the user
            // sees now, so nothing is rolled back and no message appears.
            if (std::none_of(pendingSite_.begin(), pendingSite_.end(), isThis)) continue;
            dropPendingSite(change.conversationId, change.action);
            rollBackSite(change, serverTextOf(e));
        }
    }
    // One refresh for the whole pass, also when a later change in it could not be delivered.
    if (accepted) fireAndForget(refreshWorkspace(true));
}

}  // namespace quilta
