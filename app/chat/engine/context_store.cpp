/*
 * Keeps the observable list of context conversations for the current session. A refresh can fill
 * it twice, first from the offline snapshot and then from the server's reply, while create, merge,
 * replace and remove edit it in between. The generation given to reset ties asynchronous results
 * to a session: each compares the value it started with before touching the list.
 */
#include "chat/engine/context_store.h"

#include "chat/engine/chat_controller_log.h"
#include "chat/engine/context_api.h"
#include "chat/engine/conversation_merge.h"
#include "core/net/api_exception.h"
#include "core/net/session.h"
#include "core/store/offline_snapshots.h"

#include <QtCore/QPointer>

namespace quilta {

namespace {

// The pointer form of dynamic_cast yields null on a mismatch, so each known type is tried in turn
// and what() serves the rest.
QString contextFailureText(const std::exception& e) {
    if (const auto* api = dynamic_cast<const ApiException*>(&e)) return api->message();
    if (const auto* state = dynamic_cast<const SnapshotStateError*>(&e)) return state->message();
    return QString::fromUtf8(e.what());
}

QCoro::Task<QJsonValue> fetchContextPage(ContextListFilter filter) {
    const QJsonObject reply = co_await ContextApi::list(std::move(filter));
    co_return QJsonValue(reply);
}

}  // namespace

void ContextStore::reset(qint64 generation) {
    // From here on, results started under an earlier generation fail their comparison and are
    // dropped.
    generation_ = generation;
    conversations.set({});
    loaded.set(false);
}

void ContextStore::onCached(const QJsonObject& cached, qint64 generation) {
    if (generation != generation_) return;
    // A snapshot only fills an empty list; it must not replace conversations already on display
    // with older ones.
    if (conversations.value().isEmpty()) conversations.set(ContextApi::conversationsOf(cached));
    loaded.set(true);
}

QCoro::Task<void> ContextStore::refresh(QString audience, QString filter, QString query, QString scope, QString sector) {
    // Without a token there is nobody to ask for, so this returns before the loading flag is
    // raised.
    if (Session::I().token().isEmpty()) co_return;
    const qint64 gen = generation_;
    QPointer<ContextStore> self(this);
    loading.set(true);

    const ContextListFilter request{audience, filter, query, scope, sector};
    const QString key = ContextApi::snapshotKey(request);
    // The filter is captured by value and copied again into the coroutine's parameter, so the
    // request does not depend on this lambda staying alive.
    const OfflineSnapshots::Fetch fetch = [request]() { return fetchContextPage(request); };
    // The callback holds a guarded pointer and the starting generation, so a late call after
    // destruction or reset does nothing.
    const OfflineSnapshots::OnCached cachedCopy = [self, gen](const QJsonObject& cached) {
        if (self) self->onCached(cached, gen);
    };
    try {
        const QJsonObject reply = co_await OfflineSnapshots::load(key, fetch, cachedCopy);
        if (!self || gen != self->generation_) co_return;
        conversations.set(ContextApi::conversationsOf(reply));
        loaded.set(true);
        error.set(std::nullopt);
    } catch (const std::exception& e) {
        if (!self || gen != self->generation_) co_return;
        qCInfo(lcEngine) << "context list failed";
        // The list is left as it was, so a snapshot already shown stays visible beside the error.
        // The next successful refresh clears the error.
        error.set(contextFailureText(e));
    }
    loading.set(false);
}

QCoro::Task<QList<QJsonObject>> ContextStore::search(QString q, QString sector) {
    return ContextApi::search(std::move(q), std::move(sector));
}

QCoro::Task<std::optional<qint64>> ContextStore::create(QString contextType, QString contextId,
                                                        QList<qint64> memberUserIds) {
    const qint64 gen = generation_;
    QPointer<ContextStore> self(this);
    const std::optional<Conversation> conv =
        co_await ContextApi::create(std::move(contextType), std::move(contextId), std::move(memberUserIds));
    if (!conv) co_return std::nullopt;
    // The conversation goes to the front and any older copy is left out: creating 9 in the list 4,
    // 9 gives 9, 4. After a reset the list is untouched, yet the id is still returned because the
    // server did answer with a conversation.
    if (self && gen == self->generation_) {
        QList<Conversation> next{*conv};
        for (const Conversation& c : conversations.value())
            if (c.id() != conv->id()) next.append(c);
        conversations.set(next);
    }
    co_return conv->id();
}

bool ContextStore::merge(const Conversation& update) {
    std::optional<QList<Conversation>> next = ConversationUpsert::mergeInto(conversations.value(), update);
    // No merged list means nothing to apply: the observable is not set and the caller gets false.
    if (!next) return false;
    conversations.set(std::move(*next));
    return true;
}

bool ContextStore::replace(const Conversation& next) {
    QList<Conversation> list = conversations.value();
    bool found = false;
    for (Conversation& c : list) {
        if (c.id() != next.id()) continue;
        c = next;
        found = true;
    }
    // The edits were made on a copy, so an unknown id leaves the observable unset.
    if (found) conversations.set(std::move(list));
    return found;
}

bool ContextStore::remove(qint64 conversationId) {
    QList<Conversation> list = conversations.value();
    // removeIf returns the number of removed entries; zero means the id was not in the list.
    if (list.removeIf([conversationId](const Conversation& c) { return c.id() == conversationId; }) == 0) return false;
    conversations.set(std::move(list));
    return true;
}

std::optional<Conversation> ContextStore::find(qint64 conversationId) const {
    for (const Conversation& c : conversations.value())
        if (c.id() == conversationId) return c;
    return std::nullopt;
}

}  // namespace quilta
