#include "kits/release_notes/whats_new_image_cache.h"

#include "core/base/fire_and_forget.h"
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

#include <algorithm>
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

void WhatsNewImageCache::resetForTest(const QString& supportDir) {
    wnCacheSlot().reset();
    wnCacheSupportDir() = supportDir;
}

WhatsNewImageCache::WhatsNewImageCache(QString supportDir, QObject* parent)
    : QObject(parent), supportDir_(std::move(supportDir)), memory_(kMemoryLimit), network_(makeWhatsNewNetwork(this)) {}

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
    dirResolved_ = true;
    const QString base = supportDir_.isEmpty() ? AppPaths::dataDir() : supportDir_;
    const QString path = base.isEmpty() ? QString() : base + QStringLiteral("/vareno_whats_new_img");
    if (!path.isEmpty() && QDir().mkpath(path) && QFileInfo(path).isDir()) {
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
        pending_.insert(address, result);
        fireAndForget(runLoad(address, result));
    }
    co_return co_await result;
}

QCoro::Task<void> WhatsNewImageCache::runLoad(QString address, WhatsNewPending<QByteArray> result) {
    QPointer<WhatsNewImageCache> self(this);
    std::optional<QByteArray> bytes = peek(address);
    if (!bytes) {
        bytes = co_await whatsNewGet(network_, QUrl(address), WhatsNewGetLimits{kStepMs, kBodyMs});
        if (bytes && bytes->isEmpty()) bytes.reset();
        if (self && bytes) {
            remember(address, *bytes);
            writeToDisk(address, *bytes);
        }
    }
    if (self) pending_.remove(address);
    result.complete(std::move(bytes));
}

void WhatsNewImageCache::writeToDisk(const QString& address, const QByteArray& bytes) {
    const std::optional<QString> dir = directory();
    if (!dir) return;
    const QString path = *dir + QLatin1Char('/') + keyOf(address);
    const QString partPath = path + QStringLiteral(".part");
    {
        QFile part(partPath);
        // owner-only, as every file the app keeps
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return;
        part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (part.write(bytes) != bytes.size() || !part.flush()) {
            part.close();
            QFile::remove(partPath);
            return;
        }
    }
    QFile::remove(path);
    if (!QFile::rename(partPath, path)) return;
    const QString where = *dir;
    QMetaObject::invokeMethod(this, [this, where] { trim(where); }, Qt::QueuedConnection);
}

void WhatsNewImageCache::trim(const QString& dir) {
    struct File {
        QString path;
        qint64 size;
        QDateTime modified;
    };
    QList<File> files;
    qint64 total = 0;
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& info : entries) {
        if (info.fileName().endsWith(QLatin1String(".part"))) continue;
        files.append({info.absoluteFilePath(), info.size(), info.lastModified()});
        total += info.size();
    }
    if (total > kDiskLimit) {
        std::stable_sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.modified < b.modified; });
        for (const File& f : files) {
            if (total <= kDiskLimit) break;
            if (!QFile::remove(f.path)) break;  // a file that vanished or cannot go ends the trim
            total -= f.size;
        }
    }
    emit trimmed();
}

void WhatsNewImageCache::prefetch(const QStringList& addresses) {
    for (const QString& a : addresses) {
        if (!a.startsWith(QLatin1String("https://")) || memory_.contains(a)) continue;
        fireAndForget(get(a));
    }
}

}  // namespace quilta::whatsnew
