// Context conversations: conversations attached to a business item, kept apart from the main
// list, with their loading state, the item search and the creation.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_controller_log.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/session.h"
#include "core/store/offline_snapshots.h"

#include <QtCore/QJsonArray>

#include <memory>

namespace quilta {

namespace {

// Fills the context conversation list first from an offline snapshot and then from the server, and
// adds newly created conversations to it. Work that spans an await remembers the session
// generation and leaves the list alone if that has changed or the controller is gone. Refresh
// failures end up as text in contextError, while search and creation let exceptions reach their
// caller. Both list sources are read through this helper, which skips entries that are not
// objects.
QList<Conversation> conversationsIn(const QJsonValue& items) {
    QList<Conversation> out;
    for (const QJsonValue& v : asList(items))
        if (v.isObject()) out.append(Conversation::fromJson(v));
    return out;
}

// The casts work on pointers, so a type that does not match gives null and falls through to the
// next, ending at the generic what() text.
QString failureText(const std::exception& e) {
    if (const auto* api = dynamic_cast<const ApiException*>(&e)) return api->message();
    if (const auto* state = dynamic_cast<const SnapshotStateError*>(&e)) return state->message();
    return QString::fromUtf8(e.what());
}

// Takes the parameters by value because the coroutine may still need them after the caller has
// returned.
QCoro::Task<QJsonValue> fetchContextList(ApiParams params) {
    const QJsonObject reply = co_await Api::I().chat(QStringLiteral("context_list"), params);
    co_return QJsonValue(reply);
}

}  // namespace

void ChatController::onContextCached(const QJsonObject& cached, qint64 generation) {
    if (generation != sessionGeneration_) return;
    // A snapshot only fills an empty list and never replaces conversations already shown. The
    // loaded flag is set either way.
    if (contextConversations.value().isEmpty())
        contextConversations.set(conversationsIn(cached.value(QStringLiteral("items"))));
    contextLoaded.set(true);
}

QCoro::Task<void> ChatController::refreshContext(QString audience, QString filter, QString query, QString scope,
                                                  QString sector) {
    if (Session::I().token().isEmpty()) co_return;
    const qint64 gen = sessionGeneration_;
    QPointer<ChatController> self(this);
    contextLoading.set(true);

    const ApiParams params{{QStringLiteral("q"), query},           {QStringLiteral("filter"), filter},
                           {QStringLiteral("sector"), sector},     {QStringLiteral("scope"), scope},
                           {QStringLiteral("audience"), audience}, {QStringLiteral("limit"), 30}};
    // Built from the same parameters as the request, so a snapshot belongs to one combination of
    // search and filters.
    const QString key = OfflineSnapshots::key(QStringLiteral("chat:context_list"), params.toJsonObject());
    // A plain lambda that calls a free coroutine: were the lambda itself a coroutine, its captures
    // would be lost once the lambda object was destroyed.
    const OfflineSnapshots::Fetch fetch = [params]() { return fetchContextList(params); };
    const OfflineSnapshots::OnCached onCached = [self, gen](const QJsonObject& cached) {
        if (self) self->onContextCached(cached, gen);
    };
    try {
        const QJsonObject reply = co_await OfflineSnapshots::load(key, fetch, onCached);
        // A reply for an earlier session returns before it touches any state, including the
        // loading flag.
        if (!self || gen != self->sessionGeneration_) co_return;
        contextConversations.set(conversationsIn(reply.value(QStringLiteral("items"))));
        contextLoaded.set(true);
        // Cleared only on success, so an earlier error stays set while a refresh is running.
        contextError.set(std::nullopt);
    } catch (const std::exception& e) {
        if (!self || gen != self->sessionGeneration_) co_return;
        qCInfo(lcEngine) << "context list failed";
        // The list is left as it was, so cached or older conversations remain beside the error.
        contextError.set(failureText(e));
    }
    contextLoading.set(false);
}

QCoro::Task<QList<QJsonObject>> ChatController::contextSearch(QString q, QString sector) {
    const ApiParams params{{QStringLiteral("q"), q}, {QStringLiteral("sector"), sector}, {QStringLiteral("limit"), 20}};
    const QJsonObject reply = co_await Api::I().chat(QStringLiteral("context_search"), params);
    QList<QJsonObject> out;
    for (const QJsonValue& v : asList(reply.value(QStringLiteral("items"))))
        if (v.isObject()) out.append(v.toObject());
    co_return out;
}

QCoro::Task<std::optional<qint64>> ChatController::contextCreate(QString contextType, QString contextId,
                                                                 QList<qint64> memberUserIds) {
    const qint64 gen = sessionGeneration_;
    QPointer<ChatController> self(this);
    ApiParams params{{QStringLiteral("context_type"), contextType}, {QStringLiteral("context_id"), contextId}};
    // Without members the parameter is left out rather than sent as an empty list.
    if (!memberUserIds.isEmpty()) {
        QVariantList ids;
        for (qint64 id : memberUserIds) ids << id;
        params.set(QStringLiteral("member_user_ids"), ids);
    }
    const QJsonObject reply = co_await Api::I().chat(QStringLiteral("context_create"), params);
    const QJsonObject json = asMap(reply.value(QStringLiteral("conversation")));
    // A reply without a conversation gives the caller nullopt, and the list does not change.
    if (json.isEmpty()) co_return std::nullopt;
    const Conversation conv = Conversation::fromJson(json);
    if (self && gen == self->sessionGeneration_) {
        // The new conversation goes first and any entry with the same id is dropped: 5, 7, 9 with
        // a returned 7 becomes 7, 5, 9.
        QList<Conversation> next{conv};
        for (const Conversation& c : contextConversations.value())
            if (c.id() != conv.id()) next.append(c);
        contextConversations.set(next);
    }
    // The id is returned even when the list update was skipped, because the server has already
    // answered with the conversation.
    co_return conv.id();
}

}  // namespace quilta
