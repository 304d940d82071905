#pragma once
// Reply suggestions written by OVIK for the newest message the user has not answered yet, and
// the process-wide memory of those already received (per conversation and message).
#include "app_export.h"
#include "core/models/message.h"

#include <QtCore/QHash>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT ReplySuggestions {
public:
    static constexpr int kCount = 3;
    static constexpr int kTimeoutMs = 25000;

    // Chat action "reply_suggestions"; at most three texts. Throws the action's ApiException.
    static QCoro::Task<QStringList> fetch(qint64 conversationId, qint64 messageId);
    // The texts of a reply's "suggestions": objects give their "text", texts themselves, both
    // trimmed; empty ones and "null" are skipped; the first three.
    static QStringList parse(const QJsonValue& suggestions);

    // The newest message (of `messages`, oldest first) the user has not answered: the walk from
    // the newest back ends at the user's own message; messages not yet on the server, deleted
    // ones, notifications, internal notes and automatic messages to visitors are skipped.
    static std::optional<Message> newestUnanswered(const QList<Message>& messages);

    // The memory of received suggestions, by "conversation:message"; entries are never removed.
    static QString cacheKey(qint64 conversationId, qint64 messageId);
    static std::optional<QStringList> cached(const QString& key);
    static void remember(const QString& key, const QStringList& suggestions);
    static void clearCacheForTest();
};

}  // namespace quilta
