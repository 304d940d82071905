/*
 * Rebuilds a conversation's full message list from a reply that brings only what changed, by
 * laying the delta over the stored copies and picking out the listed ids. The stored revisions go
 * out as text with a request, and merging the reply replaces messages and revisions. The three
 * containers gain and lose a conversation together, so an id held by one is held by all.
 */
#include "core/store/message_cache.h"

#include "core/base/json.h"

#include <QtCore/QJsonDocument>

namespace quilta {

void ChatMessageCache::claim(const QString& token) {
    if (token == owner_) return;
    clear();
    owner_ = token;
}

QByteArray ChatMessageCache::knownRevisionsText(qint64 conversationId) const {
    const auto it = revisions_.constFind(conversationId);
    if (it == revisions_.cend()) return QByteArrayLiteral("{}");
    return QJsonDocument(*it).toJson(QJsonDocument::Compact);
}

std::optional<QJsonArray> ChatMessageCache::merge(qint64 conversationId, const QJsonObject& reply) {
    QHash<QString, QJsonObject> stored = messages_.value(conversationId);
    for (const QJsonValue& v : asList(reply.value(QStringLiteral("messages_delta")))) {
        if (!v.isObject()) continue;
        const QJsonObject m = v.toObject();
        stored.insert(asStr(m.value(QStringLiteral("id"))), m);
    }

    const QJsonArray ids = reply.value(QStringLiteral("message_ids")).toArray();
    QJsonArray ordered;
    QHash<QString, QJsonObject> kept;
    for (const QJsonValue& idValue : ids) {
        const QString id = asStr(idValue);
        const auto it = stored.constFind(id);
        if (it == stored.cend()) {
            // Dropping the revisions as well makes the next knownRevisionsText return "{}", so no
            // revision is claimed for a message that is not held.
            remove(conversationId);
            return std::nullopt;
        }
        ordered.append(*it);
        // Stored messages the reply no longer lists are left behind: with 1 and 2 stored, 3 in the
        // delta and ids [2, 3], message 1 goes.
        kept.insert(id, *it);
    }

    // Must run before the insert below, which would make the id look known. A conversation merged
    // again keeps its old place.
    if (!messages_.contains(conversationId)) order_.append(conversationId);
    messages_.insert(conversationId, std::move(kept));
    revisions_.insert(conversationId, asMap(reply.value(QStringLiteral("message_revisions"))));
    while (order_.size() > kMaxConversations) {
        const qint64 first = order_.takeFirst();
        messages_.remove(first);
        revisions_.remove(first);
    }
    return ordered;
}

void ChatMessageCache::remove(qint64 conversationId) {
    messages_.remove(conversationId);
    revisions_.remove(conversationId);
    order_.removeOne(conversationId);
}

void ChatMessageCache::clear() {
    order_.clear();
    messages_.clear();
    revisions_.clear();
}

}  // namespace quilta
