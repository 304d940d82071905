#pragma once
// The chat server's call history: the list (all calls, a search, or one conversation's), one
// entry, and marking calls seen. Reads are GETs with "action" and "ui_lang"; the mark is a JSON
// POST. Stateless; failures arrive as ApiException unchanged.
//
//   const QJsonObject page = co_await CallHistoryApi::list(query, 0, 30, std::nullopt);
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT CallHistoryApi {
public:
    CallHistoryApi() = delete;

    // "list" {limit, then conversation_id when above 0 else q, then before_id when given}.
    // Plain functions returning the task: the requests are built before any coroutine starts.
    static QCoro::Task<QJsonObject> list(const QString& query, qint64 conversationId, int limit,
                                         std::optional<qint64> beforeId);
    // "list" {limit} alone: the newest calls of every kind.
    static QCoro::Task<QJsonObject> latest(int limit);
    // "detail" {id} for an entry with an id above 0, else "contact" {conversation_id}.
    static QCoro::Task<QJsonObject> entry(qint64 id, qint64 conversationId);
    // "seen" {through_id}, written.
    static QCoro::Task<QJsonObject> markSeen(qint64 throughId);
};

}  // namespace quilta
