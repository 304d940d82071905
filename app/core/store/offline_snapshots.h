#pragma once
// Saved replies of read requests, per signed-in user: a screen shows the saved copy at once (even
// offline) while the fresh request runs, and the fresh reply replaces it. Kept in a small memory
// cache (100 entries) and in the local database's key-value table (the newest 100 rows).
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace quilta {

// Who is signed in, as far as snapshots care: a reply is kept only for the session that asked.
struct SnapshotSession {
    QString token;
    qint64 userId = 0;
    bool operator==(const SnapshotSession&) const = default;
};

// A load that cannot hand back its reply: "session_changed" when the session ended or changed
// while the request ran, or a reply that is not a map.
class QUILTA_APP_EXPORT SnapshotStateError : public std::runtime_error {
public:
    explicit SnapshotStateError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

class QUILTA_APP_EXPORT OfflineSnapshots {
public:
    using Fetch = std::function<QCoro::Task<QJsonValue>()>;
    using OnCached = std::function<void(const QJsonObject&)>;
    using SessionProbe = std::function<SnapshotSession()>;

    static constexpr int kMemoryEntries = 100;

    // The session reads its token and user id through this; unset means no token and user 0.
    static void setSessionProbe(SessionProbe probe);

    // "snapshot:" + user id + ":" + SHA-256 (lowercase hex) of keySource(requestName, params).
    static QString key(const QString& requestName, const QJsonObject& params);
    // Compact JSON text of [requestName, params] with the params' keys in ascending order.
    static QByteArray keySource(const QString& requestName, const QJsonObject& params);

    // Starts `fetch` at once; meanwhile hands the saved copy (memory, else database) to `onCached`
    // at the event loop's next turn (never inside this call), before the fresh reply.
    // Returns the fresh reply, saved unless its "ok" is false. Throws the fetch's error, or
    // SnapshotStateError("session_changed") when the session changed meanwhile (nothing is saved
    // then). `fetch` is kept alive until its task has finished.
    static QCoro::Task<QJsonObject> load(QString key, Fetch fetch, OnCached onCached = {});
    // The saved copy (memory first, then the database), or none (also on any failure).
    static std::optional<QJsonObject> read(const QString& key);
    // Forgets the snapshot in memory and in the database (database errors are ignored).
    static void discard(const QString& key);
    static void clearMemory();
    // Memory cache keys, oldest insertion first.
    static QStringList memoryKeys();
    // Empties the memory cache and drops the session probe.
    static void resetForTest();

private:
    static void remember(const QString& key, const QJsonObject& value);
};

}  // namespace quilta
