#pragma once
// Compact builders and readers of message lists for the synchronisation tests.
#include "core/models/message.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta::synctest {

// Server message `id` at second `sec` of one fixed minute (zero-padded, so texts sort as times).
inline QString at(int sec) { return QStringLiteral("2024-05-01 10:%1:%2").arg(sec / 60, 2, 10, QLatin1Char('0')).arg(sec % 60, 2, 10, QLatin1Char('0')); }

inline Message server(qint64 id, int sec, const QString& clientId = {}, const QString& body = {}) {
    MessageFields f;
    f.id = id;
    f.conversationId = 5;
    f.createdAt = at(sec);
    f.clientMsgId = clientId;
    f.body = body.isEmpty() ? QStringLiteral("m%1").arg(id) : body;
    return Message(f);
}

inline Message pending(const QString& clientId, int sec, const QString& state = QStringLiteral("pending")) {
    MessageFields f;
    f.conversationId = 5;
    f.createdAt = at(sec);
    f.clientMsgId = clientId;
    f.isMine = true;
    f.sendState = state;
    f.body = clientId;
    return Message(f);
}

inline Message callLog(qint64 id, int sec, const QString& clientId = {}) {
    MessageFields f;
    f.id = id;
    f.conversationId = 5;
    f.createdAt = at(sec);
    f.clientMsgId = clientId;
    f.source = QStringLiteral("call_log");
    f.body = QStringLiteral("call");
    return Message(f);
}

// "m:7 c:x …": the keys of a list, in order.
inline QString keys(const QList<Message>& list) {
    QStringList out;
    for (const Message& m : list) out << m.key();
    return out.join(QLatin1Char(' '));
}

// Server messages first..last (inclusive), one second apart.
inline QList<Message> range(qint64 first, qint64 last, QList<qint64> skip = {}) {
    QList<Message> out;
    for (qint64 id = first; id <= last; ++id)
        if (!skip.contains(id)) out << server(id, int(id));
    return out;
}

}  // namespace quilta::synctest
