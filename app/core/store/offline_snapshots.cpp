#include "core/store/offline_snapshots.h"

#include "core/base/reply_wait.h"

#include "core/base/ordered_json.h"
#include "core/store/db.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <exception>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcSnapshots, "quilta-snapshots")

struct Memory {
    QHash<QString, QJsonObject> values;
    QStringList order;  // insertion order; a re-written key keeps its place
};

Memory& memory() {
    static Memory m;
    return m;
}

OfflineSnapshots::SessionProbe& probe() {
    static OfflineSnapshots::SessionProbe p;
    return p;
}

SnapshotSession currentSession() {
    const auto& p = probe();
    return p ? p() : SnapshotSession{};
}

// Runs the caller's fetch as a task of its own, so that even a fetch that throws before it
// suspends ends up as the task's error.
QCoro::Task<QJsonValue> runFetch(const OfflineSnapshots::Fetch& fetch) { co_return co_await fetch(); }

std::optional<QJsonObject> savedCopy(const QString& key) {
    const Memory& m = memory();
    const auto it = m.values.constFind(key);
    if (it != m.values.cend()) return *it;
    const std::optional<QJsonValue> stored = LocalDb::I().getKv(key);
    if (stored && stored->isObject()) return stored->toObject();
    return std::nullopt;
}

}  // namespace

void OfflineSnapshots::setSessionProbe(SessionProbe p) { probe() = std::move(p); }

QByteArray OfflineSnapshots::keySource(const QString& requestName, const QJsonObject& params) {
    QStringList keys = params.keys();
    std::sort(keys.begin(), keys.end());  // UTF-16 code unit order
    OrderedJsonObject sorted;
    for (const QString& k : keys) sorted.insert(k, params.value(k));
    return '[' + compactJson(QJsonValue(requestName)) + ',' + sorted.toJsonText() + ']';
}

QString OfflineSnapshots::key(const QString& requestName, const QJsonObject& params) {
    const QByteArray digest = QCryptographicHash::hash(keySource(requestName, params), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("snapshot:%1:%2").arg(currentSession().userId).arg(QString::fromLatin1(digest));
}

QCoro::Task<QJsonObject> OfflineSnapshots::load(QString key, Fetch fetch, OnCached onCached) {
    const SnapshotSession started = currentSession();
    QCoro::Task<QJsonValue> pending = runFetch(fetch);

    if (onCached) {
        std::optional<QJsonObject> saved;
        try {
            saved = savedCopy(key);
        } catch (...) {
            // No saved copy then; the fresh reply still comes.
        }
        if (saved) {
            // The copy goes to its listener from the event loop, never inside the call that
            // started the read: a list that asks for a page while it draws (or a continuation
            // running inside another reply's report) would otherwise have its rows changed under
            // it, and could ask again from there. It still comes before the fresh reply.
            co_await nextTurn();
            if (currentSession() == started) {
                try {
                    onCached(*saved);
                } catch (...) {
                    qCWarning(lcSnapshots) << "a saved-copy listener failed; ignored";
                }
            }
        }
    }

    QJsonValue result;
    std::exception_ptr error;
    try {
        result = co_await pending;
    } catch (...) {
        error = std::current_exception();
    }
    if (currentSession() != started) throw SnapshotStateError(QStringLiteral("session_changed"));
    if (error) std::rethrow_exception(error);
    if (!result.isObject()) throw SnapshotStateError(QStringLiteral("reply is not a map"));

    const QJsonObject reply = result.toObject();
    const QJsonValue ok = reply.value(QStringLiteral("ok"));
    if (!(ok.isBool() && !ok.toBool())) {
        remember(key, reply);
        try {
            LocalDb::I().putKv(key, reply);
        } catch (...) {
            // The memory copy serves this process; the database keeps its older copy.
        }
    }
    co_return reply;
}

std::optional<QJsonObject> OfflineSnapshots::read(const QString& key) {
    try {
        return savedCopy(key);
    } catch (...) {
        return std::nullopt;
    }
}

void OfflineSnapshots::discard(const QString& key) {
    Memory& m = memory();
    if (m.values.remove(key)) m.order.removeOne(key);
    try {
        LocalDb::I().deleteKv(key);
    } catch (...) {
    }
}

void OfflineSnapshots::clearMemory() {
    Memory& m = memory();
    m.values.clear();
    m.order.clear();
}

QStringList OfflineSnapshots::memoryKeys() { return memory().order; }

void OfflineSnapshots::resetForTest() {
    clearMemory();
    probe() = nullptr;
}

void OfflineSnapshots::remember(const QString& key, const QJsonObject& value) {
    Memory& m = memory();
    const bool known = m.values.contains(key);
    m.values.insert(key, value);
    if (known) return;
    m.order.append(key);
    while (m.order.size() > kMemoryEntries) m.values.remove(m.order.takeFirst());
}

}  // namespace quilta
