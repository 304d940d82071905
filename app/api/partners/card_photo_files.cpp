/*
 * Makes scaled JPEG copies of picked photos in a per-user cache folder and deletes them again. A
 * copy first reserves a fresh file name, then reads and encodes the source on a worker thread, and
 * removes the reservation when that yields nothing. Deletion checks the resolved location before
 * it touches a file.
 */
#include "api/partners/card_photo_files.h"

#include "core/base/owner_only.h"
#include "core/media/photo_upload.h"
#include "core/net/session.h"
#include "platform/app_paths.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>

namespace quilta {

namespace {

QString cardPhotoRoot() {
    return AppPaths::cacheDir() + QStringLiteral("/card_photos");
}

QSize cardPhotoSize(const std::optional<QSize>& header) {
    // Without usable dimensions the full square limit is passed on as the bounds.
    if (!header || header->width() <= 0 || header->height() <= 0) return QSize(kCardPhotoMaxSide, kCardPhotoMaxSide);
    const int longest = std::max(header->width(), header->height());
    if (longest <= kCardPhotoMaxSide) return *header;
    const double f = double(kCardPhotoMaxSide) / longest;
    // A 4800 by 2400 photo has f = 0.5 and becomes 2400 by 1200. The floor of 1 keeps a very thin
    // image from losing a side: 9600 by 2 becomes 2400 by 1, not 2400 by 0.
    return QSize(std::max(1, int(header->width() * f)), std::max(1, int(header->height() * f)));
}

}  // namespace

CardImageSource askImageSource() { return CardImageSource::gallery; }

QString cardPhotoWorkDir() {
    const QString root = cardPhotoRoot();
    if (!OwnerOnly::ensureFolder(root)) return {};
    const QString dir = root + QStringLiteral("/u") + QString::number(Session::I().userId());
    if (!OwnerOnly::ensureFolder(dir)) return {};
    return dir;
}

QCoro::Task<std::optional<QString>> makeCardPhotoCopy(QString source) {
    const QFileInfo info(source);
    if (!info.exists() || !info.isFile() || info.size() <= 0) co_return std::nullopt;
    const QString dir = cardPhotoWorkDir();
    if (dir.isEmpty()) co_return std::nullopt;
    QString target;
    // Each attempt draws a new name; a folder that cannot be written fails all four and ends in no
    // copy.
    for (int attempt = 0; attempt < 4 && target.isEmpty(); ++attempt) {
        const QString name = dir + QStringLiteral("/card-") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".jpg");
        // The handle closes at the end of the attempt and leaves an empty file, which the encoder
        // then writes over.
        QFile reserve(name);
        // O_EXCL: never follows a link planted under the new name.
        if (reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly)) target = name;
    }
    if (target.isEmpty()) co_return std::nullopt;
    // Captures copies of both paths because it runs on a pool thread; exceptions end there as "no
    // copy".
    auto work = [source, target]() -> std::optional<QString> {
        try {
            const QSize size = cardPhotoSize(defaultPhotoHeader(source));
            return defaultPhotoEncoder(source, target, kCardPhotoQuality, size.width(), size.height());
        } catch (...) {
            return std::nullopt;
        }
    };
    QFuture<std::optional<QString>> future = QtConcurrent::run(work);
    const std::optional<QString> written = co_await future;
    // The reserved file exists even when encoding failed, so it has to be removed here.
    if (!written || QFileInfo(*written).size() <= 0) {
        deleteQuietly(target);
        co_return std::nullopt;
    }
    co_return written;
}

void deleteQuietly(const QString& file) {
    try {
        if (file.isEmpty()) return;
        const QFileInfo info(file);
        if (!info.exists() || info.isSymLink() || !info.isFile()) return;
        const QString root = QFileInfo(cardPhotoRoot()).canonicalFilePath();
        const QString parent = info.absoluteDir().canonicalPath();
        // An unresolvable root is empty and must be refused first, since every absolute Unix path
        // starts with the "/" that would remain. The added slash keeps a sibling such as
        // "card_photos_old" from matching. The root covers the folders of all users, not just the
        // current one.
        if (root.isEmpty() || !(parent == root || parent.startsWith(root + QLatin1Char('/')))) return;
        QFile::remove(info.absoluteFilePath());
    } catch (...) {
    }
}

}  // namespace quilta
