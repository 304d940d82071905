/*
 * Runs the user's actions as coroutines around one server request each, except pinning, which
 * stays local. The engine is held by plain reference and may be destroyed or change session during
 * a wait, so methods that use it afterwards take a QPointer first, and many also remember the
 * session generation; both are compared before the answer is applied. Deleting a conversation,
 * archiving, opening and forwarding report failures to the user through say(), while the group
 * operations let exceptions reach the caller. Muting and message deletion change local state
 * before the request: a mute stays whatever happens, a deletion is rolled back for what the server
 * did not confirm.
 */
#include "chat/engine/conversation_ops.h"

#include "chat/engine/chat_action.h"
#include "chat/engine/chat_controller.h"
#include "chat/engine/chat_controller_log.h"
#include "chat/engine/message_delete.h"
#include "chat/engine/message_edits.h"
#include "chat/engine/message_merge.h"
#include "chat/engine/site_store.h"
#include "core/base/app_info.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/models/person_info.h"
#include "core/net/session.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>

#include <algorithm>

namespace quilta {

namespace {

// An ApiException carries its own text for the user; other exceptions give their what(), read as
// UTF-8.
QString failureText(const std::exception& e) {
    if (const auto* api = dynamic_cast<const ApiException*>(&e)) return api->text();
    return QString::fromUtf8(e.what());
}

QString couldNotDelete() {
    return quilta::tr(QStringLiteral("Não foi possível apagar."), QStringLiteral("削除できませんでした。"),
              QStringLiteral("Could not delete."));
}

}  // namespace

QCoro::Task<bool> ConversationOps::deleteConversation(qint64 conversationId) {
    QPointer<ChatController> self(&engine_);
    const qint64 gen = engine_.sessionGeneration();
    try {
        ApiParams params;
        params.set(QStringLiteral("conversation_id"), conversationId);
        params.set(QStringLiteral("confirm"), 1);
        params.set(QStringLiteral("ui_lang"), AppLang::current());
        const QJsonObject reply = co_await sendChatAction(QStringLiteral("conversation_delete"), params);
        // `self` must be tested first: engine_ dangles once the controller is destroyed. An answer
        // for an earlier session is dropped, because its ids must not touch the lists of the
        // current one.
        if (!self || gen != self->sessionGeneration()) co_return false;
        // The requested id comes first, so it is removed even if the server does not name it. For
        // conversation 12 and deleted_ids 15 and 0, the conversations 12 and 15 are removed and 0
        // is skipped.
        QList<qint64> ids{conversationId};
        for (const QJsonValue& v : asList(reply.value(QStringLiteral("deleted_ids")))) ids.append(asInt(v));
        for (const qint64 id : ids)
            if (id > 0) engine_.removeConversationLocally(id);
        fireAndForget(engine_.site().refreshQueue(true));
        co_return true;
    } catch (const ApiException& e) {
        if (!self || gen != self->sessionGeneration()) co_return false;
        // "gone" in the error body means the conversation goes from the local lists too, although
        // the request failed. The message is still said and the result is still false.
        if (asBool(e.body().value(QStringLiteral("gone")))) {
            engine_.removeConversationLocally(conversationId);
            // Started detached: C++ does not allow co_await inside an exception handler.
            fireAndForget(engine_.site().refreshQueue(true));
        }
        const QString message = asStr(e.body().value(QStringLiteral("message")));
        engine_.say(!message.isEmpty() ? message
                                : quilta::tr(QStringLiteral("Não deu para excluir agora. Tente de novo."),
                                     QStringLiteral("今は削除できませんでした。もう一度お試しください。"),
                                     QStringLiteral("Could not delete right now. Try again.")));
    } catch (const std::exception& e) {
        if (self && gen == self->sessionGeneration()) engine_.say(failureText(e));
    }
    co_return false;
}

QCoro::Task<void> ConversationOps::archiveForMe(qint64 conversationId) {
    QPointer<ChatController> self(&engine_);
    const qint64 gen = engine_.sessionGeneration();
    try {
        ApiParams params;
        params.set(QStringLiteral("conversation_id"), conversationId);
        co_await sendChatAction(QStringLiteral("archive_for_me"), params);
        if (!self || gen != self->sessionGeneration()) co_return;
        // The list changes only after the server accepted. The unread total is not derived by
        // remove(), so it is recounted, and the workspace is saved last so that it holds the
        // shortened list.
        engine_.conversationList().remove(conversationId);
        engine_.recountUnread();
        fireAndForget(engine_.persistWorkspace());
    } catch (const std::exception& e) {
        if (self && gen == self->sessionGeneration()) engine_.say(failureText(e));
    }
}

QCoro::Task<void> ConversationOps::setMuted(qint64 conversationId, bool muted) {
    // Taking the id out before appending keeps it unique and makes it the newest entry: muting 4
    // in 4, 7, 9 gives 7, 9, 4. The store, the session and the listed record are all updated
    // before the request goes out.
    QList<qint64> order = engine_.conversationList().mutedInOrder();
    order.removeAll(conversationId);
    if (muted) order.append(conversationId);
    engine_.conversationList().setMuted(order);
    Session::I().setMutedConversationIdList(order);
    if (const auto c = engine_.conversation(conversationId)) {
        Conversation::Changes changes;
        changes.muted = muted;
        engine_.upsertLocal(c->copyWith(changes), false);
    }
    try {
        ApiParams params;
        params.set(QStringLiteral("conversation_id"), conversationId);
        params.set(QStringLiteral("muted"), muted ? 1 : 0);
        // Nothing after this wait touches the engine, so no QPointer or generation check is needed
        // here.
        co_await sendChatAction(QStringLiteral("mute_conversation"), params);
    } catch (const std::exception& e) {
        // The local choice stays.
        qCInfo(lcEngine) << "mute not sent:" << e.what();
    }
}

void ConversationOps::togglePinned(qint64 conversationId) {
    // The store flips the pin and saves it in the session; its return value is the new state,
    // which picks the toast.
    const bool pinned = engine_.conversationList().togglePinned(conversationId);
    engine_.say(quilta::s(pinned ? QStringLiteral("toast_conversation_pinned") : QStringLiteral("toast_conversation_unpinned")));
}

QCoro::Task<std::optional<qint64>> ConversationOps::openDirectWith(qint64 userId) {
    // A direct conversation already in the list is returned without a request. Groups, site
    // conversations and business-context ones do not count as the direct one, even when their
    // other user is this person.
    for (const Conversation& c : engine_.conversations.value()) {
        if (c.isGroup() || !c.otherUser() || c.otherUser()->id() != userId) continue;
        if (c.isSite() || c.isContext()) continue;
        co_return c.id();
    }
    QPointer<ChatController> self(&engine_);
    const qint64 gen = engine_.sessionGeneration();
    try {
        ApiParams params;
        params.set(QStringLiteral("user_id"), userId);
        params.set(QStringLiteral("target_user_id"), userId);
        params.set(QStringLiteral("other_user_id"), userId);
        params.set(QStringLiteral("limit"), 40);
        params.set(QStringLiteral("full_messages"), 1);
        const MessagesReply reply = co_await sendChatMessages(QStringLiteral("open_conversation"), params);
        if (!self || gen != self->sessionGeneration()) co_return std::nullopt;
        const QJsonObject conv = asMap(reply.map.value(QStringLiteral("conversation")));
        // A reply without a conversation ends with no id and no message to the user; only an
        // exception leads to the toast.
        if (conv.isEmpty()) co_return std::nullopt;
        const qint64 id = asInt(conv.value(QStringLiteral("id")));
        // Opened and read: the conversation with no unread messages, and its newest window.
        engine_.applyOpen(id, reply, true);
        co_return id;
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "open direct failed:" << e.what();
        if (self && gen == self->sessionGeneration()) engine_.say(quilta::s(QStringLiteral("toast_could_not_open_conversation")));
    }
    co_return std::nullopt;
}

// The reply is passed on as it came: "ok" is not checked here, and exceptions reach the caller.
QCoro::Task<QJsonObject> ConversationOps::groupMembers(qint64 conversationId) {
    ApiParams params;
    params.set(QStringLiteral("conversation_id"), conversationId);
    co_return co_await sendChatAction(QStringLiteral("group_members"), params);
}

QCoro::Task<qint64> ConversationOps::saveGroup(qint64 conversationId, QList<qint64> memberUserIds, QString groupName,
                                              std::optional<QString> groupPhoto) {
    ApiParams params;
    params.set(QStringLiteral("conversation_id"), conversationId);
    params.set(QStringLiteral("group_name"), groupName);
    QVariantList members;
    for (const qint64 id : memberUserIds) members.append(id);
    params.set(QStringLiteral("member_user_ids"), members);
    // No value leaves the key out of the request, while an empty string is sent, so the two cases
    // stay distinct for the server.
    if (groupPhoto) params.set(QStringLiteral("group_photo"), *groupPhoto);
    QPointer<ChatController> self(&engine_);
    // An answer with "ok" false is a refusal: nothing changes and the caller shows its text.
    const QJsonObject answer = co_await sendChatAction(QStringLiteral("save_group"), params);
    const QJsonObject reply = requireOk(answer);
    // Not awaited, so the caller gets the id without waiting for the refresh. Only this step needs
    // the engine; the id is returned even if the engine is gone.
    if (self) fireAndForget(engine_.refreshWorkspace(true));
    const QJsonObject conv = asMap(reply.value(QStringLiteral("conversation")));
    // The id is looked for in order: the returned conversation, then "conversation_id", then the
    // id passed in. A reply with only conversation_id 31 returns 31; one with neither returns the
    // argument.
    if (!conv.isEmpty()) co_return asInt(conv.value(QStringLiteral("id")));
    const qint64 id = asInt(reply.value(QStringLiteral("conversation_id")));
    co_return id != 0 ? id : conversationId;
}

QCoro::Task<void> ConversationOps::deleteGroup(qint64 conversationId) {
    ApiParams params;
    params.set(QStringLiteral("conversation_id"), conversationId);
    QPointer<ChatController> self(&engine_);
    const QJsonObject reply = co_await sendChatAction(QStringLiteral("delete_group"), params);
    requireOk(reply);  // "ok" false: refused, nothing is refreshed
    if (!self) co_return;
    // Gone for this user at once (the refresh confirms it): screens showing it close.
    engine_.removeConversationLocally(conversationId);
    // Awaited, unlike in saveGroup, so the caller's task ends only after the refresh has finished.
    co_await engine_.refreshWorkspace(true);
}

// Same steps and order as deleteGroup, with another action: the answer is checked before the
// conversation is removed locally, so a refusal leaves it listed.
QCoro::Task<void> ConversationOps::leaveGroup(qint64 conversationId) {
    ApiParams params;
    params.set(QStringLiteral("conversation_id"), conversationId);
    QPointer<ChatController> self(&engine_);
    const QJsonObject reply = co_await sendChatAction(QStringLiteral("leave_group"), params);
    requireOk(reply);  // "ok" false: refused, nothing is refreshed
    if (!self) co_return;
    // Gone for this user at once (the refresh confirms it): screens showing it close.
    engine_.removeConversationLocally(conversationId);
    co_await engine_.refreshWorkspace(true);
}


QString ConversationOps::clientIdentification() {
    return QStringLiteral("Quilta/%1 macOS").arg(appVersionText);
}

// Works optimistically: the messages change on screen first, the request follows, and whatever the
// server does not list as deleted is put back. `saved` holds the copies needed for that, so it has
// to be filled before the list is changed.
QCoro::Task<int> ConversationOps::deleteMessages(qint64 conversationId, QList<Message> messages, bool forEveryone) {
    QSet<qint64> ids;
    QHash<qint64, Message> saved;
    for (const Message& m : messages) {
        // Messages the policy does not allow are left out silently. If none remain, the result is
        // 0 with no request and no change.
        if (!MessageDeletePolicy::canDelete(m)) continue;
        ids.insert(m.id());
        saved.insert(m.id(), m);
    }
    if (ids.isEmpty()) co_return 0;
    Observable<QList<Message>>& list = engine_.messagesFor(conversationId);
    // The current list's copies are the ones to bring back.
    for (const Message& m : list.value())
        if (ids.contains(m.id())) saved.insert(m.id(), m);

    // The two branches leave the list in different states, entries changed in place or entries
    // taken out, and restore() handles both.
    if (forEveryone)
        engine_.edits().markDeleted(conversationId, ids);
    else
        engine_.edits().removeLocally(conversationId, ids);

    QPointer<ChatController> self(&engine_);
    const qint64 gen = engine_.sessionGeneration();
    // Puts back the saved copies of `restoreIds` into the list as it is now.
    const auto restore = [this, conversationId, &saved](const QSet<qint64>& restoreIds) {
        // Reads the list afresh, because messages may have arrived or changed during the wait;
        // putting back a whole old list would lose them. `saved` is captured by reference, so the
        // lambda must not outlive this coroutine.
        Observable<QList<Message>>& current = engine_.messagesFor(conversationId);
        QList<Message> next = current.value();
        QSet<qint64> present;
        // Entries still in the list are overwritten in place and noted in `present`; the loop
        // below appends the missing ones. Restoring 11 and 12 into a list with 11 and 14
        // overwrites 11 and appends 12.
        for (Message& m : next) {
            if (!restoreIds.contains(m.id()) || !saved.contains(m.id())) continue;
            m = saved.value(m.id());
            present.insert(m.id());
        }
        for (const qint64 id : restoreIds)
            if (!present.contains(id) && saved.contains(id)) next.append(saved.value(id));
        // Restored messages were appended at the end, so the list is sorted to bring them back to
        // their places.
        std::stable_sort(next.begin(), next.end(), [](const Message& a, const Message& b) { return ChatMerge::cmpMsg(a, b) < 0; });
        current.set(next);
        engine_.messageStore(conversationId).schedulePersist();
    };

    try {
        QVariantList idList;
        // A QSet has no defined order; sorting sends the ids in a predictable one.
        QList<qint64> sortedIds = ids.values();
        std::sort(sortedIds.begin(), sortedIds.end());
        for (const qint64 id : sortedIds) idList.append(id);
        ApiParams params;
        params.set(QStringLiteral("conversation_id"), conversationId);
        params.set(QStringLiteral("message_ids"), idList);
        params.set(QStringLiteral("scope"), forEveryone ? QStringLiteral("all") : QStringLiteral("me"));
        params.set(QStringLiteral("client"), clientIdentification());
        const MessagesReply page = co_await sendChatMessages(QStringLiteral("delete_messages"), params);
        const QJsonObject& reply = page.map;
        if (!self || gen != self->sessionGeneration()) co_return 0;
        // The deletion policy in the reply is applied even when some of the messages were refused.
        MessageDeletePolicy::apply(reply.value(QStringLiteral("message_delete")));

        QSet<qint64> deleted;
        for (const QJsonValue& v : asList(reply.value(QStringLiteral("deleted")))) deleted.insert(asInt(v));
        // An id counts as refused simply because "deleted" does not name it, whether or not
        // "failed" does. Asking for 5, 6, 7 and getting 5, 7, 9 back restores 6.
        QSet<qint64> refused;
        for (const qint64 id : ids)
            if (!deleted.contains(id)) refused.insert(id);
        if (!refused.isEmpty()) {
            restore(refused);
            QString reason;
            // Only the first object in "failed" is read. If its text is empty, the reply's own
            // message is used, then the generic text, so one message is said however many were
            // refused.
            for (const QJsonValue& v : asList(reply.value(QStringLiteral("failed")))) {
                if (!v.isObject()) continue;
                reason = asStr(v.toObject().value(QStringLiteral("message")));
                break;
            }
            if (reason.isEmpty()) reason = asStr(reply.value(QStringLiteral("message")));
            engine_.say(reason.isEmpty() ? couldNotDelete() : reason);
        }

        // The server's copies replace entries already in the list and add none. This runs after
        // restore(), so for a refused message the server's copy wins over the saved one.
        QHash<qint64, Message> copies;
        for (const Message& m : page.messages)
            if (m.id() > 0) copies.insert(m.id(), m);
        if (!copies.isEmpty()) {
            QList<Message> next = list.value();
            for (Message& m : next)
                if (copies.contains(m.id())) m = copies.value(m.id());
            list.set(next);
            engine_.messageStore(conversationId).schedulePersist();
        }
        for (const QJsonValue& v : asList(reply.value(QStringLiteral("conversations"))))
            if (v.isObject()) engine_.upsertLocal(Conversation::fromJson(v), true);
        // Counts only ids that were asked for: in the example above 9 is ignored and the result is
        // 2.
        co_return int(std::count_if(ids.begin(), ids.end(), [&deleted](qint64 id) { return deleted.contains(id); }));
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "delete failed:" << e.what();
        if (!self || gen != self->sessionGeneration()) co_return 0;
        // An exception confirms no deletion, so every requested message is put back before the
        // user is told.
        restore(ids);
        const auto* api = dynamic_cast<const ApiException*>(&e);
        // Status 0 is treated as no connection and gets its own text; other failures get the
        // generic one.
        if (api && api->status() == 0)
            engine_.say(quilta::tr(QStringLiteral("Sem conexão: nada foi apagado. Tente de novo."),
                    QStringLiteral("接続がないため削除されていません。もう一度お試しください。"),
                    QStringLiteral("No connection: nothing was deleted. Try again.")));
        else
            engine_.say(couldNotDelete());
    }
    co_return 0;
}

QCoro::Task<void> ConversationOps::forward(qint64 targetConversationId, Message message) {
    QPointer<ChatController> self(&engine_);
    try {
        ApiParams params;
        params.set(QStringLiteral("message_id"), message.id());
        params.set(QStringLiteral("conversation_id"), targetConversationId);
        params.set(QStringLiteral("ui_lang"), AppLang::apiLang());
        co_await sendChatAction(QStringLiteral("forward_message"), params);
        if (!self) co_return;
        const auto target = engine_.conversation(targetConversationId);
        // The target may not be known to the engine; the toast then gets an empty name.
        const QVariantList args{target ? target->displayName() : QString()};
        engine_.say(quilta::s(QStringLiteral("chat_forward_done"), args));
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "forward failed:" << e.what();
        if (self)
            engine_.say(quilta::tr(QStringLiteral("Não foi possível encaminhar."), QStringLiteral("転送できませんでした。"),
                    QStringLiteral("Could not forward the message.")));
    }
}

}  // namespace quilta
