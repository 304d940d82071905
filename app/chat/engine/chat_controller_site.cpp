// Website-visitor and portal conversations: the staff workflow's actions (take over, transfer,
// resolve, archive, reopen), opening and leaving portal threads from the waiting queue, and the
// one gate through which the website tools send their own actions.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_action.h"
#include "chat/engine/chat_controller_log.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"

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

// The conversation with the given assignee (none: no assignee at all).
Conversation withAssignee(const Conversation& c, std::optional<qint64> id, const QString& name, const QString& avatar) {
    OrderedJsonObject map = c.toJson();
    // A nested assignee left in the record would sit beside the new flat fields and might name the
    // previous person.
    map.remove(QStringLiteral("assignee"));
    map.insert(QStringLiteral("assigned_user_id"), id ? QJsonValue(*id) : QJsonValue());
    map.insert(QStringLiteral("assigned_user_name"), name);
    map.insert(QStringLiteral("assignee_avatar"), avatar);
    return Conversation::fromJson(map);
}

}  // namespace

// Shows the expected result first and then asks the server. A reply settles the change, a refusal
// undoes it, and any other failure records it for resendPass. Example: archiving shows "archived"
// at once; if the server can't be reached, that stays and the action is sent again later.
QCoro::Task<void> ChatController::siteAction(qint64 conversationId, QString action, bool silent) {
    // This copy is also the rollback state. For an unknown conversation there is nothing to show
    // or restore, but the action is still sent.
    const std::optional<Conversation> before = conversation(conversationId);
    if (before) {
        // Stays empty for actions outside the four workflow ones; for those nothing changes on
        // screen until the server answers.
        std::optional<Conversation> changed;
        if (action == QLatin1String("assign_conversation")) {
            const ChatUser u = me();
            Conversation::Changes status;
            // Only an empty status becomes "open"; a conversation that is already "resolved", say,
            // keeps its status when it is taken over.
            status.siteStatus = before->siteStatus().isEmpty() ? QStringLiteral("open") : before->siteStatus();
            changed = withAssignee(*before, u.id(), u.name(), u.avatarUrl()).copyWith(status);
        } else if (action == QLatin1String("transfer_conversation")) {
            changed = withAssignee(*before, std::nullopt, QString(), QString());
        } else if (action == QLatin1String("archive_conversation") || action == QLatin1String("resolve_conversation")) {
            Conversation::Changes status;
            status.siteStatus = action == QLatin1String("archive_conversation") ? QStringLiteral("archived")
                                                                                : QStringLiteral("resolved");
            changed = before->copyWith(status);
        }
        if (changed) upsertLocal(*changed, false);
    }

    QPointer<ChatController> self(this);
    // Compared after the wait. When the session has changed, the result is neither shown nor
    // recorded, as it belongs to the previous one.
    const qint64 gen = sessionGeneration_;
    const QString toastText = toastKeyOf(action).isEmpty() ? QString() : quilta::s(toastKeyOf(action));
    try {
        ApiParams params;
        params.set(QStringLiteral("conversation_id"), conversationId);
        params.set(QStringLiteral("chat_id"), conversationId);
        const QJsonObject reply = co_await sendChatAction(action, params);
        if (!self || gen != sessionGeneration_) co_return;
        dropPendingSite(conversationId, action);  // an older unconfirmed change of the same kind is settled
        const QJsonObject conv = asMap(reply.value(QStringLiteral("conversation")));
        // The server's copy is merged over the local guess made above. A reply without a
        // conversation leaves the guess until the refresh below.
        if (!conv.isEmpty()) upsertLocal(Conversation::fromJson(conv), true);
        if (!silent && !toastText.isEmpty()) _say(toastText);
        fireAndForget(refreshWorkspace(true));
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "site action not confirmed:" << action << e.what();
        if (!self || gen != sessionGeneration_) co_return;
        if (isRefusal(e)) {
            // Sending again cannot change the answer: undo the local change at once.
            const PendingSite refused{conversationId, action, before, gen, silent};
            // An older waiting change of the same part goes first, so it isn't sent again after
            // the undo.
            dropPendingSite(conversationId, action);
            rollBackSite(refused, serverTextOf(e));
            co_return;
        }
        // Keeps the before state for a late refusal and the silent flag too, so that a refusal in
        // resendPass stays as quiet as this call. Recording also connects the resend triggers.
        recordPendingSite(PendingSite{conversationId, action, before, gen, silent});
        if (!silent) _say(quilta::s(QStringLiteral("toast_site_action_pending"), QVariantList{toastText}));
    }
}

// Passes the caller's parameters on with the interface language added. Nothing is caught or
// recorded as pending here: unlike with siteAction, a failure goes to the caller, who has to
// handle it.
QCoro::Task<QJsonObject> ChatController::siteFlow(QString action, QJsonObject params) {
    ApiParams p;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) p.set(it.key(), it.value().toVariant());
    p.set(QStringLiteral("ui_lang"), AppLang::current());
    co_return co_await sendChatAction(action, p);
}

// Changes nothing locally beforehand; the reopened state arrives with the workspace refresh. A
// failure is reported and not sent again later. A conversation without a positive thread id is
// ignored.
QCoro::Task<void> ChatController::reopenSiteThread(Conversation conversation) {
    if (conversation.threadId() <= 0) co_return;
    QPointer<ChatController> self(this);
    const qint64 gen = sessionGeneration_;
    try {
        ApiParams params;
        params.set(QStringLiteral("thread_id"), conversation.threadId());
        co_await sendChatAction(QStringLiteral("website_reopen"), params);
        if (!self || gen != sessionGeneration_) co_return;
        fireAndForget(refreshWorkspace(true));
    } catch (const std::exception& e) {
        if (self && gen == sessionGeneration_) {
            // Server errors carry a text for the user; for other exceptions, what() is all there
            // is.
            const auto* api = dynamic_cast<const ApiException*>(&e);
            _say(api ? api->text() : QString::fromUtf8(e.what()));
        }
    }
}

// Returns the conversation to show, or nullopt after a failure or a session change. Someone who
// already takes part gets the known id without a request.
QCoro::Task<std::optional<qint64>> ChatController::openExternal(ExternalQueueItem item) {
    if (item.isParticipant() && item.conversationId() > 0) co_return item.conversationId();
    QPointer<ChatController> self(this);
    const qint64 gen = sessionGeneration_;
    try {
        ApiParams params;
        params.set(QStringLiteral("thread_id"), item.threadId());
        params.set(QStringLiteral("ui_lang"), AppLang::current());
        const QJsonObject reply = co_await sendChatAction(QStringLiteral("external_open"), params);
        if (!self || gen != sessionGeneration_) co_return std::nullopt;
        const qint64 id = asInt(reply.value(QStringLiteral("conversation_id")));
        const QJsonObject conv = asMap(reply.value(QStringLiteral("conversation")));
        // Stored before the id is returned, so the caller can already find the conversation in the
        // list.
        if (!conv.isEmpty()) upsertLocal(Conversation::fromJson(conv), true);
        fireAndForget(refreshExternalQueue(true));
        // An id below 1 can't be opened, so it falls through to nullopt, although the queue is
        // refreshed in that case too.
        if (id >= 1) co_return id;
    } catch (const std::exception& e) {
        if (self && gen == sessionGeneration_) _say(serverTextOf(e));
    }
    co_return std::nullopt;
}

// The conversation is removed only after the server has confirmed. On failure it stays in the
// list, the error is shown and the result is false, which is also the result when the session
// changed during the wait.
QCoro::Task<bool> ChatController::leaveExternal(qint64 conversationId) {
    QPointer<ChatController> self(this);
    const qint64 gen = sessionGeneration_;
    try {
        ApiParams params;
        params.set(QStringLiteral("conversation_id"), conversationId);
        params.set(QStringLiteral("ui_lang"), AppLang::current());
        co_await sendChatAction(QStringLiteral("external_leave"), params);
        if (!self || gen != sessionGeneration_) co_return false;
        removeConversationLocally(conversationId);
        fireAndForget(refreshExternalQueue(true));
        co_return true;
    } catch (const std::exception& e) {
        if (self && gen == sessionGeneration_) _say(serverTextOf(e));
    }
    co_return false;
}

}  // namespace quilta
