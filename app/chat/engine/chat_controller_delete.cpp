// Message deletion (for me or for everyone) with the restore of what the server refused, and
// forwarding a message to another conversation.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_action.h"
#include "chat/engine/chat_controller_log.h"
#include "chat/engine/message_delete.h"
#include "chat/engine/message_merge.h"
#include "core/base/app_info.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"

#include <QtCore/QJsonArray>

#include <algorithm>

namespace quilta {

namespace {

// Deletion changes the local message list first and asks the server afterwards, so the user sees
// the result at once. Copies of the affected messages are kept across the request: those the
// server does not confirm are put back from them, and all of them are when the request throws.
// Forwarding waits for the answer and then shows a text. Once a request has ended, the code checks
// that the controller still exists, and for a deletion that the session is the same, before it
// touches members. couldNotDelete supplies the text for a failure that brings no better one.
QString couldNotDelete() {
    return quilta::tr(QStringLiteral("Não foi possível apagar."), QStringLiteral("削除できませんでした。"),
              QStringLiteral("Could not delete."));
}

}  // namespace

QString ChatController::clientIdentification() {
    return QStringLiteral("Quilta/%1 macOS").arg(appVersionText);
}

// The messages come by value because a coroutine's own parameters outlive its suspensions, while a
// referenced list might not. The result counts the requested messages that the server confirmed;
// it is 0 when none may be deleted, when the request fails or when the session has changed.
QCoro::Task<int> ChatController::deleteMessages(qint64 conversationId, QList<Message> messages, bool forEveryone) {
    QSet<qint64> ids;
    QHash<qint64, Message> saved;
    for (const Message& m : messages) {
        if (!MessageDeletePolicy::canDelete(m)) continue;
        ids.insert(m.id());
        saved.insert(m.id(), m);
    }
    if (ids.isEmpty()) co_return 0;
    Observable<QList<Message>>& list = messagesFor(conversationId);
    // The current list's copies are the ones to bring back.
    for (const Message& m : list.value())
        if (ids.contains(m.id())) saved.insert(m.id(), m);

    // The saved copies must be complete before this step, which replaces or drops the originals in
    // the list.
    if (forEveryone)
        _markDeletedLocally(conversationId, ids);
    else
        _removeLocally(conversationId, ids);

    QPointer<ChatController> self(this);
    const qint64 gen = sessionGeneration_;
    // Puts back the saved copies of `restoreIds` into the list as it is now.
    const auto restore = [this, conversationId, &saved](const QSet<qint64>& restoreIds) {
        Observable<QList<Message>>& current = messagesFor(conversationId);
        QList<Message> next = current.value();
        QSet<qint64> present;
        // A message marked as deleted is still in the list and is swapped back in its place. One
        // removed for this user is missing and is appended further down.
        for (Message& m : next) {
            if (!restoreIds.contains(m.id()) || !saved.contains(m.id())) continue;
            m = saved.value(m.id());
            present.insert(m.id());
        }
        for (const qint64 id : restoreIds)
            if (!present.contains(id) && saved.contains(id)) next.append(saved.value(id));
        // Appended messages sit at the end until this sort moves them back among their neighbours.
        std::stable_sort(next.begin(), next.end(), [](const Message& a, const Message& b) { return ChatMerge::cmpMsg(a, b) < 0; });
        current.set(next);
        stores_->at(conversationId).schedulePersist();
    };

    try {
        QVariantList idList;
        // A QSet has no defined order, so the ids are sorted to make the request list them in
        // ascending order.
        QList<qint64> sortedIds = ids.values();
        std::sort(sortedIds.begin(), sortedIds.end());
        for (const qint64 id : sortedIds) idList.append(id);
        ApiParams params;
        params.set(QStringLiteral("conversation_id"), conversationId);
        params.set(QStringLiteral("message_ids"), idList);
        params.set(QStringLiteral("scope"), forEveryone ? QStringLiteral("all") : QStringLiteral("me"));
        params.set(QStringLiteral("client"), clientIdentification());
        const QJsonObject reply = co_await sendChatAction(QStringLiteral("delete_messages"), params);
        if (!self || gen != sessionGeneration_) co_return 0;
        MessageDeletePolicy::apply(reply.value(QStringLiteral("message_delete")));

        QSet<qint64> deleted;
        for (const QJsonValue& v : asList(reply.value(QStringLiteral("deleted")))) deleted.insert(asInt(v));
        QSet<qint64> refused;
        // Whatever the answer does not list as deleted counts as refused. With ids 5, 7 and 9 sent
        // and 5 and 9 in "deleted", only 7 is restored.
        for (const qint64 id : ids)
            if (!deleted.contains(id)) refused.insert(id);
        if (!refused.isEmpty()) {
            restore(refused);
            QString reason;
            for (const QJsonValue& v : asList(reply.value(QStringLiteral("failed")))) {
                if (!v.isObject()) continue;
                reason = asStr(v.toObject().value(QStringLiteral("message")));
                // Only the first object in "failed" is read. If its text is empty, the reply's own
                // "message" is tried, then the general text.
                break;
            }
            if (reason.isEmpty()) reason = asStr(reply.value(QStringLiteral("message")));
            _say(reason.isEmpty() ? couldNotDelete() : reason);
        }

        // The server's copies are applied after the restore, so they win over the saved ones. They
        // only replace messages still in the list, so one removed for this user does not return
        // through them.
        QHash<qint64, Message> copies;
        for (const QJsonValue& v : asList(reply.value(QStringLiteral("messages")))) {
            if (!v.isObject()) continue;
            const Message m = Message::fromJson(v, conversationId);
            if (m.id() > 0) copies.insert(m.id(), m);
        }
        if (!copies.isEmpty()) {
            QList<Message> next = list.value();
            for (Message& m : next)
                if (copies.contains(m.id())) m = copies.value(m.id());
            list.set(next);
            stores_->at(conversationId).schedulePersist();
        }
        for (const QJsonValue& v : asList(reply.value(QStringLiteral("conversations"))))
            if (v.isObject()) upsertLocal(Conversation::fromJson(v), true);
        // Counting over the requested ids keeps extra ids in the answer out of the result: 5 and 9
        // confirmed plus an unrequested 12 still give 2.
        co_return int(std::count_if(ids.begin(), ids.end(), [&deleted](qint64 id) { return deleted.contains(id); }));
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "delete failed:" << e.what();
        if (!self || gen != sessionGeneration_) co_return 0;
        restore(ids);
        const auto* api = dynamic_cast<const ApiException*>(&e);
        // Status 0 is taken as no connection and gets its own text; other failures get the general
        // one.
        if (api && api->status() == 0)
            _say(quilta::tr(QStringLiteral("Sem conexão: nada foi apagado. Tente de novo."),
                    QStringLiteral("接続がないため削除されていません。もう一度お試しください。"),
                    QStringLiteral("No connection: nothing was deleted. Try again.")));
        else
            _say(couldNotDelete());
    }
    co_return 0;
}

// This method adds nothing to a local list itself; success and failure are both reported only by a
// text.
QCoro::Task<void> ChatController::forward(qint64 targetConversationId, Message message) {
    QPointer<ChatController> self(this);
    try {
        ApiParams params;
        params.set(QStringLiteral("message_id"), message.id());
        params.set(QStringLiteral("conversation_id"), targetConversationId);
        params.set(QStringLiteral("ui_lang"), AppLang::apiLang());
        co_await sendChatAction(QStringLiteral("forward_message"), params);
        if (!self) co_return;
        const auto target = conversation(targetConversationId);
        // A target that is not known locally gives an empty name, and the confirmation is still
        // shown.
        const QVariantList args{target ? target->displayName() : QString()};
        _say(quilta::s(QStringLiteral("chat_forward_done"), args));
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "forward failed:" << e.what();
        if (self)
            _say(quilta::tr(QStringLiteral("Não foi possível encaminhar."), QStringLiteral("転送できませんでした。"),
                    QStringLiteral("Could not forward the message.")));
    }
}

}  // namespace quilta
