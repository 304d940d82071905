/*
 * Stores JSON objects as files through a single background thread. write() records the map as
 * pending under the mutex and queues a job; read() asks the pending maps before the disk; the job
 * removes its own entry once it has finished. The mutex guards the writer's state but not the
 * remembered root directory, so read(), write() and clear() belong on one thread.
 */
#include "mail/core/cache.h"

#include "core/base/owner_only.h"
#include "platform/app_paths.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtConcurrent/QtConcurrent>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QThreadPool>

#include <filesystem>

namespace lettra {

// The writer thread and the maps handed over but not yet on disk, by file path.
struct JsonCache::Writer {
    struct Pending {
        QJsonObject map;
        // Number of the write that put this map here; a finished job compares it with its own.
        quint64 serial = 0;
    };
    QThreadPool pool;
    QMutex mutex;
    QHash<QString, Pending> pending;
    quint64 serial = 0;
    // Counts the calls of clear(); a queued job that carries an older number gives up.
    quint64 generation = 0;
    // One thread keeps the writes in order and stops two jobs for the same path from sharing one
    // side file.
    Writer() { pool.setMaxThreadCount(1); }
    // Jobs hold a bare pointer to this object and lock its mutex, so they must end before the
    // members are destroyed.
    ~Writer() { pool.waitForDone(); }
};

JsonCache::JsonCache(QString root) : fixedRoot_(std::move(root)), writer_(std::make_unique<Writer>()) {}

JsonCache::~JsonCache() = default;

void JsonCache::flush() { writer_->pool.waitForDone(); }

QString JsonCache::fileName(const QString& key, const QString& scope) {
    const QByteArray digest = QCryptographicHash::hash((scope + QLatin1Char('|') + key).toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex()) + QStringLiteral(".json");
}

QString JsonCache::rootDir() {
    if (!root_.isEmpty() && QDir(root_).exists()) return root_;
    const QString root = fixedRoot_.isEmpty() ? quilta::AppPaths::dataDir() + QStringLiteral("/lettra_json_cache") : fixedRoot_;
    // The failure is not remembered, so the next call tries again.
    if (!quilta::OwnerOnly::ensureFolder(root)) return {};
    root_ = root;
    return root_;
}

std::optional<QJsonObject> JsonCache::read(const QString& key, const QString& scope) {
    const QString root = rootDir();
    if (root.isEmpty()) return std::nullopt;
    const QString path = root + QLatin1Char('/') + fileName(key, scope);
    {
        QMutexLocker lock(&writer_->mutex);
        // The pending map wins because the disk may still hold an older copy. A job erases its
        // entry only after the rename, so after a successful write a miss here finds the new file
        // in place.
        const auto it = writer_->pending.constFind(path);
        if (it != writer_->pending.constEnd()) return it->map;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

void JsonCache::write(const QString& key, const QString& scope, const QJsonObject& map) {
    const QString root = rootDir();
    if (root.isEmpty()) return;
    const QString path = root + QLatin1Char('/') + fileName(key, scope);
    Writer* w = writer_.get();
    quint64 serial = 0, generation = 0;
    {
        QMutexLocker lock(&w->mutex);
        serial = ++w->serial;
        generation = w->generation;
        w->pending.insert(path, {map, serial});
    }
    // Turned into bytes and written on the writer thread: a cached list of some megabytes costs
    // the UI thread nothing, and no write waits for the disk.
    (void)QtConcurrent::run(&w->pool, [w, path, map, serial, generation] {
        {
            QMutexLocker lock(&w->mutex);
            if (generation != w->generation) return;  // cleared meanwhile
        }
        const QString side = path + QStringLiteral(".part");
        QFile file(side);
        bool ok = quilta::OwnerOnly::open(file, QIODevice::WriteOnly | QIODevice::Truncate);
        if (ok) {
            const QByteArray bytes = QJsonDocument(map).toJson(QJsonDocument::Compact);
            ok = file.write(bytes) == bytes.size();
            file.close();
        }
        std::error_code error;
        // This rename replaces an existing file, which QFile::rename refuses to do.
        if (ok) std::filesystem::rename(side.toStdString(), path.toStdString(), error);
        if (!ok || error) QFile::remove(side);
        QMutexLocker lock(&w->mutex);
        const auto it = w->pending.constFind(path);
        // If writes 4 and 5 go to one path, job 4 finds serial 5 and leaves the entry, so read()
        // keeps answering the newer map until job 5 ends.
        if (it != w->pending.constEnd() && it->serial == serial) w->pending.erase(it);
    });
}

void JsonCache::clear() {
    {
        QMutexLocker lock(&writer_->mutex);
        ++writer_->generation;
        writer_->pending.clear();
    }
    // A job already past its generation check may still be writing; waiting keeps it from racing
    // with the removal.
    writer_->pool.waitForDone();
    // The path is worked out again because rootDir() would create the directory, and root_ is
    // empty if nothing was read or written yet in this run.
    const QString root = fixedRoot_.isEmpty() ? quilta::AppPaths::dataDir() + QStringLiteral("/lettra_json_cache") : fixedRoot_;
    QDir(root).removeRecursively();
    root_.clear();
}

}  // namespace lettra
