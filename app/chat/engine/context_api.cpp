/*
 * Turns context filters, searches and creation requests into chat server calls, and their replies
 * into conversations or plain JSON objects. It holds no state, and no exception is caught here, so
 * failures reach the caller. A list's snapshot key and its request are built from the same
 * parameters, which ties a stored reply to the exact filter that produced it.
 */
#include "chat/engine/context_api.h"

#include "core/base/json.h"
#include "core/net/api.h"
#include "core/store/offline_snapshots.h"

#include <QtCore/QJsonArray>

namespace quilta {

namespace {

// Shared by snapshotKey and list: a parameter added here changes both the request and the key, so
// replies to different filters do not share a snapshot.
ApiParams contextListParams(const ContextListFilter& f) {
    return ApiParams{{QStringLiteral("q"), f.query},        {QStringLiteral("filter"), f.filter},
                     {QStringLiteral("sector"), f.sector},  {QStringLiteral("scope"), f.scope},
                     {QStringLiteral("audience"), f.audience}, {QStringLiteral("limit"), 30}};
}

}  // namespace

namespace ContextApi {

QString snapshotKey(const ContextListFilter& filter) {
    return OfflineSnapshots::key(QStringLiteral("chat:context_list"), contextListParams(filter).toJsonObject());
}

QCoro::Task<QJsonObject> list(ContextListFilter filter) {
    const QString action = QStringLiteral("context_list");
    const ApiParams params = contextListParams(filter);
    co_return co_await Api::I().chat(action, params);
}

QList<Conversation> conversationsOf(const QJsonObject& reply) {
    QList<Conversation> out;
    // Entries that are not objects are skipped; the rest keep the server's order.
    for (const QJsonValue& v : asList(reply.value(QStringLiteral("items"))))
        if (v.isObject()) out.append(Conversation::fromJson(v));
    return out;
}

QCoro::Task<QList<QJsonObject>> search(QString q, QString sector) {
    const ApiParams params{{QStringLiteral("q"), q}, {QStringLiteral("sector"), sector}, {QStringLiteral("limit"), 20}};
    const QString action = QStringLiteral("context_search");
    const QJsonObject reply = co_await Api::I().chat(action, params);
    QList<QJsonObject> out;
    for (const QJsonValue& v : asList(reply.value(QStringLiteral("items"))))
        if (v.isObject()) out.append(v.toObject());
    co_return out;
}

QCoro::Task<std::optional<Conversation>> create(QString contextType, QString contextId, QList<qint64> memberUserIds) {
    ApiParams params{{QStringLiteral("context_type"), contextType}, {QStringLiteral("context_id"), contextId}};
    // The member list is sent only when it has entries, so the server can tell "none given" from a
    // list.
    if (!memberUserIds.isEmpty()) {
        QVariantList ids;
        for (qint64 id : memberUserIds) ids << id;
        params.set(QStringLiteral("member_user_ids"), ids);
    }
    const QString action = QStringLiteral("context_create");
    const QJsonObject reply = co_await Api::I().chat(action, params);
    const QJsonObject json = asMap(reply.value(QStringLiteral("conversation")));
    // A reply without a conversation gives an empty result rather than a Conversation built from
    // nothing.
    if (json.isEmpty()) co_return std::nullopt;
    co_return Conversation::fromJson(json);
}

}  // namespace ContextApi

}  // namespace quilta
