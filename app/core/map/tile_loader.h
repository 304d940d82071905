#pragma once
// Loads map tiles for every map of the process: decoded tiles from memory, then the disk cache,
// then the tile server. Each map tells the loader which tiles it still wants; replies for tiles
// that no map wants any more are aborted. A failed tile of a business layer (or any tile the
// server does not have) is not asked for again; another failed tile waits 30 s before it may be
// asked for again, so a broken server is never hammered in a loop.
//
// Requests carry the identifying User-Agent and nothing else: no Authorization header, no cookie.
// Tiles are decoded on the UI thread in small batches (a 256-px PNG takes well under a
// millisecond), off the paint path.
#include "app_export.h"
#include "core/map/map_math.h"
#include "core/map/tile_cache.h"
#include "core/map/tile_layers.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace quilta {

class QUILTA_APP_EXPORT TileLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRetryAfterMs = 30000;

    static TileLoader& I();
    // A fresh loader with its disk cache in `diskDir` (empty: the default folder).
    static void resetForTest(const QString& diskDir = {});

    explicit TileLoader(const QString& diskDir = {}, QObject* parent = nullptr);
    ~TileLoader() override;

    static QString keyOf(const TileLayer& layer, const TileKey& key);

    // The decoded tile when it is in memory (a null image otherwise). With `load`, a missing tile
    // is looked up on disk and then on the server; tileReady tells when it arrived.
    QImage tile(const TileLayer& layer, const TileKey& key, bool load = true);
    // Whether the tile failed and is not being asked for.
    bool failed(const TileLayer& layer, const TileKey& key) const;
    // The tiles `consumer` wants now (replaces its earlier set). Requests that no consumer
    // wants are aborted.
    void setWanted(const QObject* consumer, const QSet<QString>& keys);

    TileMemoryCache& memory() { return memory_; }
    TileDiskCache& disk() { return disk_; }
    int networkRequests() const { return networkRequests_; }
    int abortedRequests() const { return aborted_; }
    int inFlight() const { return int(replies_.size()); }
    // Nothing being looked up or fetched.
    bool idle() const { return replies_.isEmpty() && queued_.isEmpty(); }

signals:
    void tileReady(const QString& key);

private:
    struct Pending {
        TileLayer layer;
        TileKey key;
    };
    void pump();
    void fetch(const Pending& p, const QString& k);
    void onReply(QNetworkReply* reply, const QString& k, const TileLayer& layer, const TileKey& key);
    bool decodeAndStore(const QString& k, const QByteArray& data);
    bool wantedByAnyone(const QString& k) const;

    TileMemoryCache memory_;
    TileDiskCache disk_;
    QNetworkAccessManager* nam_ = nullptr;
    QHash<QString, QNetworkReply*> replies_;
    QHash<QString, Pending> queued_;  // waiting for the disk look-up
    QList<QString> queueOrder_;
    QHash<QString, qint64> failedAt_;  // retry allowed after kRetryAfterMs (-1: never)
    QHash<const QObject*, QSet<QString>> wanted_;
    QTimer pumpTimer_;
    int networkRequests_ = 0;
    int aborted_ = 0;
};

}  // namespace quilta
