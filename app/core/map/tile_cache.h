#pragma once
// The two caches of map tiles. TileMemoryCache holds decoded tiles, least recently used first
// out, within a byte budget. TileDiskCache keeps the downloaded files under the cache folder,
// keyed by layer and z/x/y; a file is written to "<name>.part" and renamed once complete; the
// folder stays within a total size (least recently used files leave first) and files older than
// the age limit are dropped. The folder's first listing (for the size cap) runs on a worker
// thread, started by the first read: reading a tile never waits for it.
#include "app_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <list>
#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT TileMemoryCache {
public:
    explicit TileMemoryCache(qint64 maxBytes = 160LL * 1024 * 1024) : maxBytes_(maxBytes) {}
    // The tile, now the most recently used; a null image when absent.
    QImage get(const QString& key);
    bool contains(const QString& key) const { return index_.contains(key); }
    void put(const QString& key, const QImage& image);
    void clear();
    qint64 bytes() const { return bytes_; }
    int count() const { return int(index_.size()); }

private:
    struct Entry {
        QString key;
        QImage image;
    };
    void trim();
    std::list<Entry> lru_;  // front: most recent
    QHash<QString, std::list<Entry>::iterator> index_;
    qint64 bytes_ = 0;
    qint64 maxBytes_;
};

class QUILTA_APP_EXPORT TileDiskCache {
public:
    static constexpr qint64 kDefaultMaxBytes = 256LL * 1024 * 1024;
    static constexpr int kDefaultMaxAgeDays = 30;

    // `dir` empty: the "map_tiles" folder of the application's cache folder.
    explicit TileDiskCache(QString dir = {});
    ~TileDiskCache();
    TileDiskCache(const TileDiskCache&) = delete;
    TileDiskCache& operator=(const TileDiskCache&) = delete;

    QString dir() const { return dir_; }
    // The total size cap and the age limit (settings).
    void setLimits(qint64 maxBytes, int maxAgeDays);
    qint64 maxBytes() const { return maxBytes_; }
    int maxAgeDays() const { return maxAgeDays_; }

    // The stored bytes of a tile, marked as used now; none when absent or too old (then removed).
    std::optional<QByteArray> read(const QString& layerId, int z, int x, int y);
    // Stores a tile (".part" then rename) and trims the folder to its cap.
    bool write(const QString& layerId, int z, int x, int y, const QByteArray& data);
    // Total bytes of the stored tiles.
    qint64 totalBytes();
    // Removes too old files, then the least recently used until 90 % of the cap is left.
    void trim();
    void clear();

    // The file of a tile (for tests).
    QString pathOf(const QString& layerId, int z, int x, int y) const;

private:
    struct FileInfo {
        qint64 size = 0;
        qint64 usedMs = 0;
    };
    using Listing = QHash<QString, FileInfo>;
    // Starts the folder's listing on a worker thread (once).
    void startScan();
    // Takes the listing in once it is done (`wait`: waits for it, starting it when needed).
    void collectScan(bool wait);
    // Records a tile's size and use (in the listing once it is in, else until it comes).
    void note(const QString& path, FileInfo info);
    void forget(const QString& path);
    QString dir_;
    qint64 maxBytes_ = kDefaultMaxBytes;
    int maxAgeDays_ = kDefaultMaxAgeDays;
    bool scanned_ = false;
    QFuture<Listing> scanning_;
    Listing files_;    // by path, once the listing is in
    Listing touched_;  // tiles read or written while the listing runs (size < 0: removed)
    qint64 total_ = 0;
};

}  // namespace quilta
