#pragma once
// Pictures of release notes that live on the internet, kept in memory and on disk so that a
// picture seen once also shows offline. One cache per process, shared by every controller.
//
// On disk: "<application data>/vareno_whats_new_img", one file per address named by keyOf,
// written as "<name>.part" and renamed when complete; after each download the least recently
// used files (every read from disk refreshes a file's time) are removed until the finished files
// take at most 120 MiB. When the folder cannot be made the cache works from memory only.
//
// In memory: the pictures used most recently, up to about 48 MiB; a picture dropped from memory
// comes back from disk.
#include "app_export.h"
#include "kits/release_notes/whats_new_pending.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class QNetworkAccessManager;

namespace quilta::whatsnew {

class QUILTA_APP_EXPORT WhatsNewImageCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDiskLimit = 125'829'120;       // 120 MiB of finished files
    static constexpr qint64 kMemoryLimit = 48LL * 1024 * 1024;  // bytes of pictures held in memory
    static constexpr int kStepMs = 15'000;                  // connect, then headers
    static constexpr int kBodyMs = 30'000;                  // the whole body

    static WhatsNewImageCache& instance();
    // Tests: a fresh cache whose folder lies under `supportDir` (empty: the application data
    // location).
    static void resetForTest(const QString& supportDir = {});

    // The picture, or none when it cannot be had. Held in memory: complete when returned. At
    // most one load per address runs; later callers share it.
    QCoro::Task<std::optional<QByteArray>> get(QString address);
    // The picture when memory holds it (for drawing it in a view's first frame).
    std::optional<QByteArray> cached(const QString& address);
    // From memory or disk, without network.
    std::optional<QByteArray> peek(const QString& address);
    // Starts loading every "https://" address not in memory, without waiting.
    void prefetch(const QStringList& addresses);

    // The disk file name: FNV-1a and djb2 of the address's UTF-16 units as 8 hex digits each,
    // "." and the extension (webp, png, jpg or jpeg when the address names one, else "img").
    static QString keyOf(const QString& address);

    // The folder, resolved (and made) on first use; none when it could not be made.
    std::optional<QString> directory();

    qint64 memoryBytes() const { return memory_.totalCost(); }
    bool inMemory(const QString& address) const { return memory_.contains(address); }
    void setMemoryLimit(qint64 bytes) { memory_.setMaxCost(bytes); }
    int pendingLoads() const { return int(pending_.size()); }

signals:
    // A trim of the folder has ended (tests wait for it).
    void trimmed();

private:
    explicit WhatsNewImageCache(QString supportDir, QObject* parent = nullptr);
    QCoro::Task<void> runLoad(QString address, WhatsNewPending<QByteArray> result);
    void remember(const QString& address, const QByteArray& bytes);
    void writeToDisk(const QString& address, const QByteArray& bytes);
    void trim(const QString& dir);

    QString supportDir_;
    bool dirResolved_ = false;
    std::optional<QString> dir_;
    QCache<QString, QByteArray> memory_;
    QHash<QString, WhatsNewPending<QByteArray>> pending_;
    QNetworkAccessManager* network_;
};

}  // namespace quilta::whatsnew
