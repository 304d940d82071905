#pragma once
// Builders for the message action tests: messages from JSON with just the keys a case needs.
#include "core/models/message.h"

#include <QtCore/QJsonObject>

#include <QtCore/QMetaType>

Q_DECLARE_METATYPE(quilta::Message)

namespace quilta::test {

inline Message actionMsg(qint64 id, bool mine, const QString& body, QJsonObject extra = {}) {
    QJsonObject o{{"id", id},
                  {"conversation_id", 5},
                  {"sender_id", mine ? 7 : 2},
                  {"sender_name", mine ? "Test User" : "Ana Lima"},
                  {"body", body},
                  {"created_at", "2024-05-01 09:00:00"},
                  {"is_mine", mine}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) o.insert(it.key(), it.value());
    return Message::fromJson(QJsonValue(o));
}

}  // namespace quilta::test
