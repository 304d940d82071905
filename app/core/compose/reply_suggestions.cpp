/*
 * Asks the chat API for reply suggestions, reduces the answer to a short list of texts, and picks
 * the message they should answer. Fetching neither reads nor fills the memory: a caller builds the
 * key, looks it up and stores the result itself. The only state kept between calls is one static
 * hash.
 */
#include "core/compose/reply_suggestions.h"

#include "core/base/json.h"
#include "core/net/api.h"
#include "core/text/app_lang.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace quilta {

namespace {

QHash<QString, QStringList>& suggestionCache() {
    static QHash<QString, QStringList> cache;
    return cache;
}

}  // namespace

QCoro::Task<QStringList> ReplySuggestions::fetch(qint64 conversationId, qint64 messageId) {
    ApiParams params;
    params.set(QStringLiteral("conversation_id"), conversationId);
    params.set(QStringLiteral("message_id"), messageId);
    params.set(QStringLiteral("ui_lang"), AppLang::apiLang());
    params.set(QStringLiteral("n"), kCount);
    const QString action = QStringLiteral("reply_suggestions");
    const QJsonObject reply = co_await Api::I().chat(action, params, kTimeoutMs);
    co_return parse(reply.value(QStringLiteral("suggestions")));
}

QStringList ReplySuggestions::parse(const QJsonValue& suggestions) {
    QStringList out;
    if (!suggestions.isArray()) return out;
    for (const QJsonValue& v : suggestions.toArray()) {
        QString text;
        if (v.isObject()) {
            text = asStr(v.toObject().value(QStringLiteral("text"))).trimmed();
            if (text == QLatin1String("null")) text.clear();
        } else if (v.isString()) {
            text = v.toString().trimmed();
        }
        if (text.isEmpty()) continue;
        out.append(text);
        // Counts accepted texts, not entries: "", "a", "b", "c", "d" gives a, b, c.
        if (out.size() == kCount) break;
    }
    return out;
}

std::optional<Message> ReplySuggestions::newestUnanswered(const QList<Message>& messages) {
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        const Message& m = *it;
        // With a visitor's message, then an internal note, the walk skips the note and returns the
        // message; had the user written in between, it would stop here with nothing.
        if (m.isMine()) return std::nullopt;
        if (m.id() <= 0 || m.isDeleted()) continue;
        if (m.source().startsWith(QLatin1String("notification"))) continue;
        if (m.isInternalNote() || m.isAutoToClient()) continue;
        return m;
    }
    return std::nullopt;
}

QString ReplySuggestions::cacheKey(qint64 conversationId, qint64 messageId) {
    // The separator keeps pairs apart: 1 and 23 give "1:23", 12 and 3 give "12:3".
    return QString::number(conversationId) + QLatin1Char(':') + QString::number(messageId);
}

std::optional<QStringList> ReplySuggestions::cached(const QString& key) {
    const auto it = suggestionCache().constFind(key);
    // No value means never stored; a remembered empty list comes back as an empty list.
    if (it == suggestionCache().constEnd()) return std::nullopt;
    return *it;
}

void ReplySuggestions::remember(const QString& key, const QStringList& suggestions) {
    suggestionCache().insert(key, suggestions);
}

void ReplySuggestions::clearCacheForTest() { suggestionCache().clear(); }

}  // namespace quilta
