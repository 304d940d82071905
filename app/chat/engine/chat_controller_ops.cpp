// Operations on whole conversations: deleting, archiving, muting, pinning, removing from the local
// lists, opening the direct conversation with a person, and the group operations. Also the
// bookkeeping of changes the server has not confirmed yet, and their re-sends.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_action.h"
#include "chat/engine/chat_controller_log.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/net/net.h"
#include "core/net/session.h"
#include "core/models/person_info.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"

#include <QtCore/QJsonArray>

#include <algorithm>

namespace quilta {

namespace {

// Each operation sends one chat action and brings the local lists into line with its outcome.
// Deleting and archiving change them only after the server has agreed, while muting changes them
// first and keeps the change if the request fails. Deletions and leaving a group share
// removeConversationLocally, which clears the stores, recounts the unread total, saves and then
// signals. Conversation operations mostly catch failures and show a text, using failureText to
// prefer the server's wording, whereas the group operations let exceptions reach their caller.
QString failureText(const std::exception& e) {
    if (const auto* api = dynamic_cast<const ApiException*>(&e)) return api->text();
    return QString::fromUtf8(e.what());
}

}  // namespace

// A server copy goes through _upsertConversation. A local change instead replaces the record in
// both the conversation list and the context store, so that the two do not show different versions
// of it.
void ChatController::upsertLocal(const Conversation& next, bool serverCopy) {
    if (serverCopy) {
        _upsertConversation(next);
        return;
    }
    // A change made here: the whole record replaces the stored one.
    conversationList_->replace(next);
    context_->replace(next);
    _recountUnread();
    fireAndForget(_persistWorkspace());
}

// True is returned only when the server accepted the deletion and the session is still the same. A
// conversation reported as gone is removed locally too, but the result stays false.
QCoro::Task<bool> ChatController::deleteConversation(qint64 conversationId) {
    QPointer<ChatController> self(this);
    const qint64 gen = sessionGeneration_;
    try {
        ApiParams params;
        params.set(QStringLiteral("conversation_id"), conversationId);
        params.set(QStringLiteral("confirm"), 1);
        params.set(QStringLiteral("ui_lang"), AppLang::current());
        const QJsonObject reply = co_await sendChatAction(QStringLiteral("conversation_delete"), params);
        if (!self || gen != sessionGeneration_) co_return false;
        // The requested id is put in first, so it is removed even when the reply has no
        // "deleted_ids". For conversation 12 and a reply listing 15, both are removed; ids of 0 or
        // less are skipped.
        QList<qint64> ids{conversationId};
        for (const QJsonValue& v : asList(reply.value(QStringLiteral("deleted_ids")))) ids.append(asInt(v));
        for (const qint64 id : ids)
            if (id > 0) removeConversationLocally(id);
        fireAndForget(refreshExternalQueue(true));
        co_return true;
    } catch (const ApiException& e) {
        if (!self || gen != sessionGeneration_) co_return false;
        // "gone" means that there is nothing left to delete on the server, so the local copy goes
        // as well. The text is still shown.
        if (asBool(e.body().value(QStringLiteral("gone")))) {
            removeConversationLocally(conversationId);
            fireAndForget(refreshExternalQueue(true));
        }
        const QString message = asStr(e.body().value(QStringLiteral("message")));
        _say(!message.isEmpty() ? message
                                : quilta::tr(QStringLiteral("Não deu para excluir agora. Tente de novo."),
                                     QStringLiteral("今は削除できませんでした。もう一度お試しください。"),
                                     QStringLiteral("Could not delete right now. Try again.")));
    } catch (const std::exception& e) {
        if (self && gen == sessionGeneration_) _say(failureText(e));
    }
    co_return false;
}

QCoro::Task<void> ChatController::archiveForMe(qint64 conversationId) {
    QPointer<ChatController> self(this);
    const qint64 gen = sessionGeneration_;
    try {
        ApiParams params;
        params.set(QStringLiteral("conversation_id"), conversationId);
        co_await sendChatAction(QStringLiteral("archive_for_me"), params);
        if (!self || gen != sessionGeneration_) co_return;
        // Archiving takes the conversation out of the list only: the context store and the groups
        // keep it, and conversationRemoved is not emitted.
        conversationList_->remove(conversationId);
        _recountUnread();
        fireAndForget(_persistWorkspace());
    } catch (const std::exception& e) {
        if (self && gen == sessionGeneration_) _say(failureText(e));
    }
}

QList<qint64> ChatController::mutedIdsInOrder() const { return conversationList_->mutedInOrder(); }

// The choice is written to the conversation list, the session and the conversation's own record
// before the request, so it takes effect without a connection. Nothing after the await touches the
// controller, which is why there is no QPointer here; a new step there would need one.
QCoro::Task<void> ChatController::setMuted(qint64 conversationId, bool muted) {
    QList<qint64> order = mutedIdsInOrder();
    // Removing first prevents duplicates and puts a newly muted id last: muting 8 in 3, 8, 5 gives
    // 3, 5, 8, and unmuting it gives 3, 5.
    order.removeAll(conversationId);
    if (muted) order.append(conversationId);
    conversationList_->setMuted(order);
    Session::I().setMutedConversationIdList(order);
    if (const auto c = conversation(conversationId)) {
        Conversation::Changes changes;
        changes.muted = muted;
        upsertLocal(c->copyWith(changes), false);
    }
    try {
        ApiParams params;
        params.set(QStringLiteral("conversation_id"), conversationId);
        params.set(QStringLiteral("muted"), muted ? 1 : 0);
        co_await sendChatAction(QStringLiteral("mute_conversation"), params);
    } catch (const std::exception& e) {
        // The local choice stays.
        qCInfo(lcEngine) << "mute not sent:" << e.what();
    }
}

void ChatController::togglePinnedConversation(qint64 conversationId) {
    // The return value is the state after the toggle, so the text matches what the user now sees.
    const bool pinned = conversationList_->togglePinned(conversationId);
    _say(quilta::s(pinned ? QStringLiteral("toast_conversation_pinned") : QStringLiteral("toast_conversation_unpinned")));
}

void ChatController::removeConversationLocally(qint64 conversationId) {
    conversationList_->remove(conversationId);
    context_->remove(conversationId);
    QList<GroupItem> groupList = groups.value();
    // The groups are published again only if one was really removed, which spares their observers
    // a needless update.
    if (groupList.removeIf([conversationId](const GroupItem& g) { return g.id() == conversationId; }) > 0)
        groups.set(groupList);
    _recountUnread();
    fireAndForget(_persistWorkspace());
    // The signal comes last so that its receivers find the lists already without the conversation.
    emit conversationRemoved(conversationId);
}

// A direct conversation already in the list is returned without a request. Otherwise the server is
// asked for one, and an empty result means that no conversation could be opened.
QCoro::Task<std::optional<qint64>> ChatController::openDirectWith(qint64 userId) {
    for (const Conversation& c : conversations.value()) {
        if (c.isGroup() || !c.otherUser() || c.otherUser()->id() != userId) continue;
        // Site and context conversations can also have this person as the other user, but they do
        // not count as the direct conversation.
        if (c.isSite() || c.isContext()) continue;
        co_return c.id();
    }
    QPointer<ChatController> self(this);
    const qint64 gen = sessionGeneration_;
    try {
        ApiParams params;
        params.set(QStringLiteral("user_id"), userId);
        params.set(QStringLiteral("target_user_id"), userId);
        params.set(QStringLiteral("other_user_id"), userId);
        params.set(QStringLiteral("limit"), 40);
        params.set(QStringLiteral("full_messages"), 1);
        const QJsonObject reply = co_await sendChatAction(QStringLiteral("open_conversation"), params);
        if (!self || gen != sessionGeneration_) co_return std::nullopt;
        const QJsonObject conv = asMap(reply.value(QStringLiteral("conversation")));
        // A reply without a conversation ends quietly, with no text shown, unlike a request that
        // throws.
        if (conv.isEmpty()) co_return std::nullopt;
        const qint64 id = asInt(conv.value(QStringLiteral("id")));
        // Opened and read: the conversation with no unread messages, and its newest window.
        _applyOpen(id, reply, true);
        co_return id;
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "open direct failed:" << e.what();
        if (self && gen == sessionGeneration_) _say(quilta::s(QStringLiteral("toast_could_not_open_conversation")));
    }
    co_return std::nullopt;
}

// The reply is handed over unchanged: "ok" is not checked here, and a failed request throws into
// the awaiting caller.
QCoro::Task<QJsonObject> ChatController::groupMembers(qint64 conversationId) {
    ApiParams params;
    params.set(QStringLiteral("conversation_id"), conversationId);
    co_return co_await sendChatAction(QStringLiteral("group_members"), params);
}

// The result is the id of the saved group, taken from the reply's "conversation", else from its
// "conversation_id", else from the argument. A reply holding only conversation_id 31 gives 31.
QCoro::Task<qint64> ChatController::saveGroup(qint64 conversationId, QList<qint64> memberUserIds, QString groupName,
                                              std::optional<QString> groupPhoto) {
    ApiParams params;
    params.set(QStringLiteral("conversation_id"), conversationId);
    params.set(QStringLiteral("group_name"), groupName);
    QVariantList members;
    for (const qint64 id : memberUserIds) members.append(id);
    params.set(QStringLiteral("member_user_ids"), members);
    // Without a value the photo is left out of the request altogether, whereas an empty string is
    // still sent.
    if (groupPhoto) params.set(QStringLiteral("group_photo"), *groupPhoto);
    QPointer<ChatController> self(this);
    // An answer with "ok" false is a refusal: nothing changes and the caller shows its text.
    const QJsonObject answer = co_await sendChatAction(QStringLiteral("save_group"), params);
    const QJsonObject reply = requireOk(answer);
    // The refresh runs on its own and the result does not wait for it. The id below needs only the
    // reply and the argument, so it is returned even if the controller is gone.
    if (self) fireAndForget(refreshWorkspace(true));
    const QJsonObject conv = asMap(reply.value(QStringLiteral("conversation")));
    if (!conv.isEmpty()) co_return asInt(conv.value(QStringLiteral("id")));
    const qint64 id = asInt(reply.value(QStringLiteral("conversation_id")));
    co_return id != 0 ? id : conversationId;
}

// There is no handler here, so a refusal or a failed request reaches the caller before anything
// local has changed.
QCoro::Task<void> ChatController::deleteGroup(qint64 conversationId) {
    ApiParams params;
    params.set(QStringLiteral("conversation_id"), conversationId);
    QPointer<ChatController> self(this);
    const QJsonObject reply = co_await sendChatAction(QStringLiteral("delete_group"), params);
    requireOk(reply);  // "ok" false: refused, nothing is refreshed
    if (!self) co_return;
    // Gone for this user at once (the refresh confirms it): screens showing it close.
    removeConversationLocally(conversationId);
    // The refresh is awaited, so the task ends only once the refresh has.
    co_await refreshWorkspace(true);
}

// The steps and their order match deleteGroup: the server's consent first, then the local removal,
// then the refresh. A change to one usually concerns the other.
QCoro::Task<void> ChatController::leaveGroup(qint64 conversationId) {
    ApiParams params;
    params.set(QStringLiteral("conversation_id"), conversationId);
    QPointer<ChatController> self(this);
    const QJsonObject reply = co_await sendChatAction(QStringLiteral("leave_group"), params);
    requireOk(reply);  // "ok" false: refused, nothing is refreshed
    if (!self) co_return;
    // Gone for this user at once (the refresh confirms it): screens showing it close.
    removeConversationLocally(conversationId);
    co_await refreshWorkspace(true);
}

}  // namespace quilta
