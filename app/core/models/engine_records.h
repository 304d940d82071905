#pragma once
// Small records the chat engine publishes or consumes: the realtime channel's address and token,
// the "last synchronisation failed" marker, and one user's live activity in a conversation.
#include "app_export.h"

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT RealtimeConfig {
    QString url;    // address of the realtime node
    QString token;  // access token presented to the node (a secret: never log it)
    qint64 tokenTtlSeconds = 3600;

    // Reads a "realtime" object; none when the address ("node_url", else "url") or the token is empty.
    static std::optional<RealtimeConfig> fromJson(const QJsonValue& value);

    bool operator==(const RealtimeConfig&) const = default;
};

// The last synchronisation with the chat server failed; screens show when the last good one was.
struct QUILTA_APP_EXPORT SyncStale {
    qint64 lastSuccessfulSyncAt = 0;  // ms since 1970 UTC, 0 when there was none

    bool operator==(const SyncStale&) const = default;
};

// One user's live activity in a conversation: typing, recording, or an AI agent at work.
struct QUILTA_APP_EXPORT Activity {
    qint64 userId = 0;
    QString userName;
    // "typing", "recording", "thinking", "searching", "drawing", "writing", "image", "dxf", "model3d"
    QString phase;
    qint64 expiresAt = 0;  // ms since 1970 after which the entry is stale
    QString text;          // the AI answer streamed so far
    bool finished = false;

    bool operator==(const Activity&) const = default;
};

}  // namespace quilta
