/*
 * Builds chat messages and read receipts from fixed values, so a case can state the ids, texts and
 * times it expects. The field builder feeds the single-message builder, which the long
 * conversation calls once per row; no state is kept between calls.
 */
#pragma once
// Builders for the message list tests: messages with just the fields a case needs.
#include "core/models/message.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace quilta::test {

inline MessageFields fieldsOf(qint64 id, qint64 sender, const QString& at, bool mine = false,
                              const QString& body = QStringLiteral("hello")) {
    MessageFields f;
    f.id = id;
    f.conversationId = 1;
    f.senderId = sender;
    // The name follows the sender id and not `mine`, so a caller has to pass a matching pair, such
    // as sender 1 with true.
    f.senderName = sender == 1 ? QStringLiteral("Me") : QStringLiteral("User %1").arg(sender);
    f.createdAt = at;
    f.isMine = mine;
    f.body = body;
    return f;
}

inline Message msg(qint64 id, qint64 sender, const QString& at, bool mine = false,
                   const QString& body = QStringLiteral("hello")) {
    return Message(fieldsOf(id, sender, at, mine, body));
}

inline QList<ReadReceipt> readers(int n) {
    QList<ReadReceipt> out;
    for (int i = 0; i < n; ++i) {
        ReadReceipt r;
        r.userId = 100 + i;
        r.name = QStringLiteral("Reader %1").arg(i);
        out.append(r);
    }
    return out;
}

// A conversation of `count` messages, two senders taking turns in short runs, a new day every 40.
inline QList<Message> longConversation(int count, qint64 firstId = 1) {
    QList<Message> out;
    out.reserve(count);
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        const qint64 id = firstId + i;
        // Runs of three: i = 0 to 2 are mine, 3 to 5 the other sender's, 6 to 8 mine again.
        const bool mine = (i / 3) % 2 == 0;
        // i = 39 falls at 08:39 on 1 January and i = 40 at 08:00 on 2 January, so times rise
        // through the list.
        const QDateTime at = start.addSecs(qint64(i / 40) * 86400 + (i % 40) * 60);
        QString body = QStringLiteral("Message number %1").arg(id);
        if (i % 7 == 0) body += QStringLiteral(" with a longer text that wraps over more than one line in the bubble, **bold** too");
        if (i % 11 == 0) body += QStringLiteral(" see https://example.com/page/%1.").arg(id);
        out.append(msg(id, mine ? 1 : 2, at.toString(Qt::ISODate), mine, body));
    }
    return out;
}

}  // namespace quilta::test
