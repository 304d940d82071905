/*
 * Serves picture bytes by address, looking in memory, then on disk, then on the network. get()
 * answers from memory or joins the load running for that address; otherwise it starts runLoad(),
 * which fills memory and disk and completes the result its callers share. A successful write to
 * disk queues a trim of the folder. pending_ links callers to loads: an entry goes in before its
 * load starts and comes out before the result completes.
 */
#include "kits/release_notes/whats_new_image_cache.h"

#include "core/base/cache_files.h"
#include "core/base/fire_and_forget.h"
#include "core/base/owner_only.h"
#include "core/base/stable_hash.h"
#include "kits/release_notes/vareno_whats_new.h"
#include "kits/release_notes/whats_new_http.h"
#include "platform/app_paths.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QNetworkAccessManager>

#include <memory>

namespace quilta::whatsnew {

namespace {

std::unique_ptr<WhatsNewImageCache>& wnCacheSlot() {
    static std::unique_ptr<WhatsNewImageCache> cache;
    return cache;
}

QString& wnCacheSupportDir() {
    static QString dir;
    return dir;
}

}  // namespace

WhatsNewImageCache& WhatsNewImageCache::instance() {
    auto& slot = wnCacheSlot();
    if (!slot) slot.reset(new WhatsNewImageCache(wnCacheSupportDir()));
    return *slot;
}

// Destroys the current cache, so references taken earlier from instance() are dead; the next
// instance() call builds a cache under the new folder.
void WhatsNewImageCache::resetForTest(const QString& supportDir) {
    wnCacheSlot().reset();
    wnCacheSupportDir() = supportDir;
}

WhatsNewImageCache::WhatsNewImageCache(QString supportDir, QObject* parent)
    : QObject(parent), supportDir_(std::move(supportDir)), memory_(kMemoryLimit), network_(makeWhatsNewNetwork(this)) {}

// Both hashes wrap at 32 bits and are zero-padded: for the address "a" the second is 5381 * 33 +
// 97 = 177670, written 0002b606. The extension counts at the end of the address or before a "?",
// so "x.PNG?w=2" gives png and "x.png/big" gives img.
QString WhatsNewImageCache::keyOf(const QString& address) {
    const quint32 fnv = fnv1a32(QStringView(address));
    quint32 djb = 5381u;
    for (const QChar c : address) djb = djb * 33u + c.unicode();
    static const QRegularExpression ext(QStringLiteral("\\.(webp|png|jpe?g)(\\?|$)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = ext.match(address);
    const QString extension = m.hasMatch() ? m.captured(1).toLower() : QStringLiteral("img");
    return QStringLiteral("%1%2.%3").arg(fnv, 8, 16, QLatin1Char('0')).arg(djb, 8, 16, QLatin1Char('0')).arg(extension);
}

std::optional<QString> WhatsNewImageCache::directory() {
    if (dirResolved_) return dir_;
    // Set before the attempt, so a failure is kept too: the folder is tried once per cache and the
    // warning logged once.
    dirResolved_ = true;
    const QString base = supportDir_.isEmpty() ? AppPaths::dataDir() : supportDir_;
    const QString path = base.isEmpty() ? QString() : base + QStringLiteral("/vareno_whats_new_img");
    if (!path.isEmpty() && OwnerOnly::ensureFolder(path)) {
        dir_ = path;
    } else {
        qCWarning(lcWhatsNew).noquote()
            << QStringLiteral("cache de imagem sem pasta (cannot create %1) — só memória")
                   .arg(path.isEmpty() ? QStringLiteral("the application data folder") : path);
    }
    return dir_;
}

std::optional<QByteArray> WhatsNewImageCache::cached(const QString& address) {
    if (const QByteArray* bytes = memory_.object(address)) return *bytes;
    return std::nullopt;
}

void WhatsNewImageCache::remember(const QString& address, const QByteArray& bytes) {
    // A picture larger than the whole memory budget is not kept (it stays on disk).
    if (bytes.size() <= memory_.maxCost()) memory_.insert(address, new QByteArray(bytes), bytes.size());
}

std::optional<QByteArray> WhatsNewImageCache::peek(const QString& address) {
    if (std::optional<QByteArray> hit = cached(address)) return hit;
    const std::optional<QString> dir = directory();
    if (!dir) return std::nullopt;
    QFile file(*dir + QLatin1Char('/') + keyOf(address));
    // An empty file counts as a miss, which lets runLoad() download the picture again.
    if (!file.exists() || file.size() <= 0 || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) return std::nullopt;
    remember(address, bytes);
    // Read now: the trim removes the pictures used least recently.
    (void)file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return bytes;
}

QCoro::Task<std::optional<QByteArray>> WhatsNewImageCache::get(QString address) {
    if (std::optional<QByteArray> hit = cached(address)) co_return hit;
    WhatsNewPending<QByteArray> result;
    if (auto it = pending_.constFind(address); it != pending_.constEnd()) {
        result = *it;
    } else {
        // The entry must go in first: on a disk hit runLoad() can finish before control returns
        // here, and an entry added afterwards would stay and hand its old result to later callers.
        pending_.insert(address, result);
        fireAndForget(runLoad(address, result));
    }
    co_return co_await result;
}

QCoro::Task<void> WhatsNewImageCache::runLoad(QString address, WhatsNewPending<QByteArray> result) {
    // The cache may be destroyed during the download, so after the co_await its members are
    // touched only while self is set.
    QPointer<WhatsNewImageCache> self(this);
    std::optional<QByteArray> bytes = peek(address);
    if (!bytes) {
        // Named first: GCC 12 destroys a braced temporary inside a co_await expression twice.
        const QUrl url(address);
        const WhatsNewGetLimits limits{kStepMs, kBodyMs};
        bytes = co_await whatsNewGet(network_, url, limits);
        if (bytes && bytes->isEmpty()) bytes.reset();
        if (self && bytes) {
            remember(address, *bytes);
            writeToDisk(address, *bytes);
        }
    }
    // Removed before completing, so a caller that asks again once the result arrives does not join
    // a finished load; a failed address is thus retried. The result completes even when the cache
    // is gone, or its waiters would hang.
    if (self) pending_.remove(address);
    result.complete(std::move(bytes));
}

void WhatsNewImageCache::writeToDisk(const QString& address, const QByteArray& bytes) {
    const std::optional<QString> dir = directory();
    if (!dir) return;
    if (!writeFileWhole(*dir + QLatin1Char('/') + keyOf(address), bytes)) return;
    const QString where = *dir;
    // Queued so that the trim does not hold up runLoad() completing its result; with this as
    // context the call is dropped if the cache is destroyed first.
    QMetaObject::invokeMethod(this, [this, where] { trim(where); }, Qt::QueuedConnection);
}

void WhatsNewImageCache::trim(const QString& dir) {
    CacheFolderTrim rule;
    rule.maxBytes = kDiskLimit;  // leftover ".part" files are neither counted nor removed
    trimCacheFolder(dir, rule);
    emit trimmed();
}

void WhatsNewImageCache::prefetch(const QStringList& addresses) {
    for (const QString& a : addresses) {
        // Pictures held on disk alone still go through get(), which brings them into memory. A
        // duplicate address joins the load already pending.
        if (!a.startsWith(QLatin1String("https://")) || memory_.contains(a)) continue;
        fireAndForget(get(a));
    }
}

}  // namespace quilta::whatsnew
