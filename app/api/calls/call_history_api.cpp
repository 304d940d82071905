/*
 * Maps each history request to an action name and its parameters for Api::callHistory, whose task
 * is returned directly without being awaited here.
 */
#include "api/calls/call_history_api.h"

#include "core/net/api.h"

namespace quilta {

// Not coroutines: the tasks come straight from Api, so no coroutine frame holds the literals.
QCoro::Task<QJsonObject> CallHistoryApi::list(const QString& query, qint64 conversationId, int limit,
                                              std::optional<qint64> beforeId) {
    ApiParams params{{QStringLiteral("limit"), limit}};
    // A conversation id takes the place of the search: `query` is then ignored. Otherwise "q" is
    // set even when the text is empty.
    if (conversationId > 0) params.set(QStringLiteral("conversation_id"), conversationId);
    else params.set(QStringLiteral("q"), query);
    if (beforeId) params.set(QStringLiteral("before_id"), *beforeId);
    return Api::I().callHistory(QStringLiteral("list"), params);
}

QCoro::Task<QJsonObject> CallHistoryApi::latest(int limit) {
    return Api::I().callHistory(QStringLiteral("list"), ApiParams{{QStringLiteral("limit"), limit}});
}

QCoro::Task<QJsonObject> CallHistoryApi::entry(qint64 id, qint64 conversationId) {
    // An id of 0 or below means there is no single call to look up, so the conversation id must be
    // valid in that case.
    if (id > 0) return Api::I().callHistory(QStringLiteral("detail"), ApiParams{{QStringLiteral("id"), id}});
    return Api::I().callHistory(QStringLiteral("contact"), ApiParams{{QStringLiteral("conversation_id"), conversationId}});
}

QCoro::Task<QJsonObject> CallHistoryApi::markSeen(qint64 throughId) {
    // The last argument turns the request into a write; the reads above leave it at its default.
    return Api::I().callHistory(QStringLiteral("seen"), ApiParams{{QStringLiteral("through_id"), throughId}}, true);
}

}  // namespace quilta
