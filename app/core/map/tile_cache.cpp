/*
 * Keeps map tiles in memory and on disk, each store with its own byte count that must change
 * together with its entries. The memory cache pairs a list in order of use with an index of
 * iterators into it. The disk cache answers reads from the files themselves and needs its listing
 * only for size accounting: until the worker's result is taken in, changes collect in touched_,
 * and collectScan then merges them. Writing, trimming and asking for the total wait for that
 * listing. The worker touches no members; its result comes back through the future.
 */
#include "core/map/tile_cache.h"

#include "core/base/clock.h"
#include "core/base/owner_only.h"
#include "platform/app_paths.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace quilta {

QImage TileMemoryCache::get(const QString& key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return {};
    // Splicing moves the node to the front without copying it, and the iterator held in the index
    // stays valid.
    lru_.splice(lru_.begin(), lru_, *it);
    return (*it)->image;
}

void TileMemoryCache::put(const QString& key, const QImage& image) {
    // An existing entry leaves first, so its bytes are not counted twice.
    if (const auto it = index_.find(key); it != index_.end()) {
        bytes_ -= (*it)->image.sizeInBytes();
        lru_.erase(*it);
        index_.erase(it);
    }
    lru_.push_front({key, image});
    index_.insert(key, lru_.begin());
    bytes_ += image.sizeInBytes();
    trim();
}

void TileMemoryCache::clear() {
    lru_.clear();
    index_.clear();
    bytes_ = 0;
}

void TileMemoryCache::trim() {
    // The last entry stays even when it alone exceeds the budget, so a tile just put in can always
    // be fetched.
    while (bytes_ > maxBytes_ && lru_.size() > 1) {
        bytes_ -= lru_.back().image.sizeInBytes();
        index_.remove(lru_.back().key);
        lru_.pop_back();
    }
}

TileDiskCache::TileDiskCache(QString dir) : dir_(dir.isEmpty() ? AppPaths::cacheDir() + QStringLiteral("/map_tiles") : std::move(dir)) {}

void TileDiskCache::setLimits(qint64 maxBytes, int maxAgeDays) {
    // Negative limits become 0. An age of 0 switches the age limit off, whereas a size of 0 makes
    // trim remove every listed file.
    maxBytes_ = qMax<qint64>(0, maxBytes);
    maxAgeDays_ = qMax(0, maxAgeDays);
    trim();
}

QString TileDiskCache::pathOf(const QString& layerId, int z, int x, int y) const {
    // Other characters become "_", so the id stays a single folder name: "a/b" turns into "a_b".
    QString safe = layerId;
    for (QChar& c : safe)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-')) c = QLatin1Char('_');
    return QStringLiteral("%1/%2/%3/%4/%5.tile").arg(dir_, safe).arg(z).arg(x).arg(y);
}

TileDiskCache::~TileDiskCache() {
    // the worker only lists files; it must not outlive the folder's owner
    if (scanning_.isValid()) scanning_.waitForFinished();
}

void TileDiskCache::startScan() {
    if (scanned_ || scanning_.isValid()) return;
    // The worker gets its own copy of the path and so never reads the object. The name filter
    // leaves unfinished ".part" files out of the listing.
    const QString dir = dir_;
    scanning_ = QtConcurrent::run([dir] {
        Listing out;
        QDirIterator it(dir, {QStringLiteral("*.tile")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo fi = it.fileInfo();
            out.insert(fi.filePath(), {fi.size(), fi.lastModified().toMSecsSinceEpoch()});
        }
        return out;
    });
}

void TileDiskCache::collectScan(bool wait) {
    if (scanned_) return;
    startScan();
    // Without this return, result() below would block the caller until the listing is done.
    if (!wait && !scanning_.isFinished()) return;
    files_ = scanning_.result();
    scanning_ = {};
    scanned_ = true;
    // what happened while the listing ran wins over what it saw
    for (auto it = touched_.cbegin(); it != touched_.cend(); ++it) {
        if (it->size < 0) files_.remove(it.key());
        else files_.insert(it.key(), *it);
    }
    touched_.clear();
    total_ = 0;
    for (const FileInfo& f : std::as_const(files_)) total_ += f.size;
}

void TileDiskCache::note(const QString& path, FileInfo info) {
    if (!scanned_) {
        touched_.insert(path, info);
        return;
    }
    // When a tile is replaced, its old size comes off the total before the new one is added.
    if (const auto old = files_.constFind(path); old != files_.constEnd()) total_ -= old->size;
    files_.insert(path, info);
    total_ += info.size;
}

void TileDiskCache::forget(const QString& path) {
    if (!scanned_) {
        // The size -1 marks a removal, which collectScan applies to the listing; otherwise a file
        // seen by the worker and deleted since would stay counted.
        touched_.insert(path, {-1, 0});
        return;
    }
    if (const auto old = files_.constFind(path); old != files_.constEnd()) {
        total_ -= old->size;
        files_.erase(old);
    }
}

std::optional<QByteArray> TileDiskCache::read(const QString& layerId, int z, int x, int y) {
    startScan();
    collectScan(false);
    const QString path = pathOf(layerId, z, x, y);
    // the file itself answers (its time is its last use), listing or not
    const QFileInfo fi(path);
    if (!fi.exists()) {
        forget(path);
        return std::nullopt;
    }
    const qint64 now = Clock::I().nowMs();
    // The product is taken in 64 bits: 30 days are 2592000000 ms, more than a 32-bit int holds.
    if (maxAgeDays_ > 0 && now - fi.lastModified().toMSecsSinceEpoch() > qint64(maxAgeDays_) * 86400000LL) {
        forget(path);
        QFile::remove(path);
        return std::nullopt;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        forget(path);
        return std::nullopt;
    }
    QByteArray data = f.readAll();
    // Sets back both the tile's age and its place in the order of removal, also for a listing made
    // in a later run.
    f.setFileTime(QDateTime::fromMSecsSinceEpoch(now), QFileDevice::FileModificationTime);
    note(path, {data.size(), now});
    return data;
}

bool TileDiskCache::write(const QString& layerId, int z, int x, int y, const QByteArray& data) {
    // a write keeps the cap, so it needs the listing; the first one comes after a download, by
    // which time the listing (started by the first read) has normally finished
    collectScan(true);
    const QString path = pathOf(layerId, z, x, y);
    if (!OwnerOnly::ensureParentFolder(path)) return false;
    const QString part = path + QStringLiteral(".part");
    const qint64 now = Clock::I().nowMs();
    {
        // The block closes the file before it is renamed.
        QFile f(part);
        if (!OwnerOnly::open(f, QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size() || !f.flush()) {
            f.remove();
            return false;
        }
        // the file's time is its last use (set on the open file, after its bytes are out; the
        // rename keeps it)
        f.setFileTime(QDateTime::fromMSecsSinceEpoch(now), QFileDevice::FileModificationTime);
    }
    // QFile::rename does not replace an existing file, so the old tile has to go first. If the
    // rename then fails, neither version is left, which is why the path is forgotten.
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        forget(path);
        return false;
    }
    note(path, {data.size(), now});
    if (total_ > maxBytes_) trim();
    return true;
}

qint64 TileDiskCache::totalBytes() {
    collectScan(true);
    return total_;
}

void TileDiskCache::trim() {
    collectScan(true);
    const qint64 now = Clock::I().nowMs();
    QList<QPair<qint64, QString>> byUse;
    for (auto it = files_.begin(); it != files_.end();) {
        // Files past the age limit go even when the folder is below its cap.
        if (maxAgeDays_ > 0 && now - it->usedMs > qint64(maxAgeDays_) * 86400000LL) {
            QFile::remove(it.key());
            total_ -= it->size;
            it = files_.erase(it);
            continue;
        }
        byUse.append({it->usedMs, it.key()});
        ++it;
    }
    if (total_ <= maxBytes_) return;
    // down to 90 % of the cap, so the next writes do not each sort the whole folder again
    const qint64 target = maxBytes_ - maxBytes_ / 10;
    // Pairs compare by time first, so the longest unused files come first; the path only settles
    // ties. With a cap of 1000 bytes and 1050 stored, files are removed until at most 900 remain.
    std::sort(byUse.begin(), byUse.end());
    for (const auto& [used, path] : byUse) {
        if (total_ <= target) break;
        total_ -= files_.value(path).size;
        files_.remove(path);
        QFile::remove(path);
    }
}

void TileDiskCache::clear() {
    // Waits so that the worker is not walking the folder while it is deleted.
    if (scanning_.isValid()) scanning_.waitForFinished();
    scanning_ = {};
    QDir(dir_).removeRecursively();
    files_.clear();
    touched_.clear();
    total_ = 0;
    // The emptied folder needs no listing, so later calls start from these empty records without a
    // scan.
    scanned_ = true;
}

}  // namespace quilta
