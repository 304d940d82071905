/*
 * Answers requests for pictures at once from memory and otherwise starts the work that will make
 * them available. A remote picture goes from download() to a file, then through decode() on a
 * worker thread into a memory cache; a local file starts at decode(). Each step ends by emitting
 * `updated`, on which the caller asks get() again, and that call takes the next step. Sets of
 * running downloads and decodings prevent double work, and a table of failure times holds back
 * retries. The bookkeeping has no locks: only decodeFile() and readSvg() run on other threads, and
 * they touch no member.
 */
#include "widgets/image_cache.h"

#include "core/base/cache_files.h"
#include "core/base/json.h"
#include "core/base/owner_only.h"
#include "core/base/reply_wait.h"
#include "platform/app_paths.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroTask>

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtGui/QImageReader>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtSvg/QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcImages, "quilta-images")

namespace quilta {

namespace {

// Returns the pointer by reference, so that I() can fill it and resetForTest() can delete and
// clear it.
ImageCache*& instanceSlot() {
    static ImageCache* instance = nullptr;
    return instance;
}

QString localPath(const QString& url) {
    if (url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return QUrl(url).toLocalFile();
    return url;
}

// Decoded at `atLeast`'s width, or with a height as well at least that wide and tall (so that it
// covers a box of that size to its last device pixel), keeping the picture's shape and never
// above its own size.
QImage decodeFile(const QString& path, QSize atLeast) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size is read before the pixels are decoded. When the format cannot tell it, neither
    // branch scales and the picture is decoded at its own size.
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty() && atLeast.height() > 0) {
        // The larger of the two ratios makes the picture cover the box. A 4000x3000 picture for a
        // 200x200 box has ratios 0.05 and 0.0667, so it is decoded at 267x200.
        const double f = std::max(double(atLeast.width()) / size.width(), double(atLeast.height()) / size.height());
        if (f < 1) {
            // Rounding up keeps both sides at or above the box; the small subtraction stops
            // floating-point noise from turning an exact 200 into 201.
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(size.width() * f - 1e-6))),
                                       std::max(1, int(std::ceil(size.height() * f - 1e-6)))));
        }
    } else if (atLeast.width() > 0) {
        const int width = atLeast.width();
        if (size.isValid() && size.width() > width) {
            // Width alone decides here: 4000x3000 at width 200 gives a height of 150. At least one
            // row remains for very flat pictures.
            const int h = std::max(1, int(std::lround(double(size.height()) * width / size.width())));
            reader.setScaledSize(QSize(width, h));
        }
    }
    QImage image = reader.read();
    if (image.isNull()) return image;
    // Converted here, on the worker thread, to the formats QPainter draws fastest, so that
    // painting does not pay for it.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

// Parses the document only to check it and returns its source. Empty bytes stand for both an
// unreadable file and an invalid SVG.
QByteArray readSvg(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid()) return {};
    return bytes;
}

constexpr qint64 kDiskLimit = 256LL * 1024 * 1024;

}  // namespace

NetImageKind netImageKind(const QString& url) {
    if (url.trimmed().isEmpty()) return NetImageKind::Empty;
    const QString lower = url.toLower();
    if (lower.startsWith(QLatin1String("http"))) {
        const QString path = lower.section(QLatin1Char('?'), 0, 0);
        return path.endsWith(QLatin1String(".svg")) ? NetImageKind::Svg : NetImageKind::Remote;
    }
    return NetImageKind::File;
}

std::optional<int> decodeWidthFor(std::optional<double> cacheWidth, std::optional<double> width, double dpr) {
    const std::optional<double> base = cacheWidth ? cacheWidth : width;
    if (!base) return std::nullopt;
    const double v = *base * dpr;
    // The lower bound makes the rounded result at least 1, and the upper one keeps it well inside
    // int. For example, width 120 at a ratio of 1.5 gives 180.
    if (!std::isfinite(v) || v < 0.5 || v > 1e6) return std::nullopt;
    return int(std::lround(v));
}

bool isOwnHttpsHost(const QUrl& url, const QList<QUrl>& bases) {
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) return false;
    // port(443) answers 443 when the address names no port, so both the implied and the written
    // form pass. Of the bases only the host is compared, not their scheme, port or path.
    if (url.port(443) != 443) return false;
    const QString host = url.host().toLower();
    if (host.isEmpty()) return false;
    return std::any_of(bases.begin(), bases.end(), [&](const QUrl& base) {
        return base.isValid() && base.host().toLower() == host;
    });
}

ImageCache::ImageCache(QObject* parent) : QObject(parent) {
    // Costs are counted in KiB, so this is 96 MiB; inserts below charge at least 1, or tiny
    // pictures would cost nothing.
    images_.setMaxCost(96 * 1024);  // KiB of decoded pictures
    sizes_.setMaxCost(20000);       // picture sizes, one each
    svgs_.setMaxCost(8 * 1024);
    dir_ = AppPaths::cacheDir() + QStringLiteral("/images");
}

ImageCache& ImageCache::I() {
    ImageCache*& slot = instanceSlot();
    if (!slot) slot = new ImageCache();
    return *slot;
}

void ImageCache::resetForTest() {
    ImageCache*& slot = instanceSlot();
    delete slot;
    slot = nullptr;
}

// Local files get a "file:" prefix and an absolute path, so different spellings of a relative path
// share one key. decode() relies on that prefix to tell the user's files from cached copies.
QString ImageCache::keyFor(const QString& url) {
    switch (netImageKind(url)) {
    case NetImageKind::Empty:
        return {};
    case NetImageKind::File:
        return QStringLiteral("file:") + QFileInfo(localPath(url)).absoluteFilePath();
    case NetImageKind::Svg:
    case NetImageKind::Remote:
        break;
    }
    return stableImageCacheKey(url);
}

void ImageCache::setAuth(std::function<bool(const QUrl&)> isOwnHost, std::function<HeaderList()> headers) {
    isOwnHost_ = std::move(isOwnHost);
    headers_ = std::move(headers);
}

// What was known about the old folder no longer holds: known files are forgotten, and the next
// remote lookup may trim the new folder.
void ImageCache::setCacheDir(const QString& dir) {
    dir_ = dir;
    onDisk_.clear();
    trimmed_ = false;
}

QString ImageCache::cacheDir() const { return dir_; }

// The hash gives a file name of fixed length with plain characters, whatever the key contains.
// trimDisk() builds the same name, so both must change together.
QString ImageCache::cacheFileFor(const QString& url) const {
    const QByteArray digest = QCryptographicHash::hash(keyFor(url).toUtf8(), QCryptographicHash::Sha1).toHex();
    return dir_ + QLatin1Char('/') + QString::fromLatin1(digest);
}

std::optional<QSize> ImageCache::decodedSize(const QString& url) const {
    if (netImageKind(url) == NetImageKind::Empty) return std::nullopt;
    if (const QSize* size = sizes_.object(keyFor(url))) return *size;
    return std::nullopt;
}

void ImageCache::clearMemory() {
    images_.clear();
    svgs_.clear();
}

qint64 ImageCache::now() const { return nowMs_ ? nowMs_() : QDateTime::currentMSecsSinceEpoch(); }

// Failing at 1000 with the default wait of 30000 blocks the key up to 30999; at 31000 it may be
// tried again.
bool ImageCache::failedRecently(const QString& key) const {
    const auto it = failedAt_.constFind(key);
    return it != failedAt_.constEnd() && now() - it.value() < retryAfterMs_;
}

// The time is stored before the signal, so a view that asks again from its handler gets Failed and
// does not start the work anew.
void ImageCache::fail(const QString& key) {
    failedAt_.insert(key, now());
    emit updated(key);
}

QNetworkAccessManager* ImageCache::nam() {
    if (!nam_) nam_ = new QNetworkAccessManager(this);
    return nam_;
}

// Looks in order at memory, recent failures, running work and the disk, and downloads only when
// all of them have nothing. A default Result means Loading; `updated` follows with the key.
ImageCache::Result ImageCache::get(const QString& url, int decodeWidth, bool auth, int decodeHeight) {
    const NetImageKind kind = netImageKind(url);
    if (kind == NetImageKind::Empty) return {State::Failed, {}, {}};
    const QString key = keyFor(url);
    const QSize size(std::max(0, decodeWidth), std::max(0, decodeHeight));
    const bool svg = kind == NetImageKind::Svg;
    // Each decode size has its own entry, such as key|200 or key|200x100. An SVG is kept as
    // source, so one entry serves all sizes.
    QString memKey = svg ? key : key + QLatin1Char('|') + QString::number(size.width());
    if (!svg && size.height() > 0) memKey += QLatin1Char('x') + QString::number(size.height());

    if (svg) {
        if (const QByteArray* doc = svgs_.object(memKey)) return {State::Ready, {}, *doc};
    } else if (const QImage* image = images_.object(memKey)) {
        return {State::Ready, *image, {}};
    }
    // Failures are stored per key without the size, so one failed decode holds back the other
    // sizes too. Pictures already in memory are still served, since they are checked first.
    if (failedRecently(key)) return {State::Failed, {}, {}};
    failedAt_.remove(key);

    if (kind == NetImageKind::File) {
        if (!decoding_.contains(memKey)) {
            decoding_.insert(memKey);
            decode(memKey, key, localPath(url), size, false);
        }
        return {};
    }

    // Runs before the disk check below, so a file removed by the trim is seen as absent and
    // downloaded again.
    if (!trimmed_) {
        trimmed_ = true;
        trimDisk(kDiskLimit);
    }
    if (downloading_.contains(key)) return {};
    const QString path = cacheFileFor(url);
    // The set saves a file system query on each later request; it is filled when a file is found
    // or a download completes.
    if (onDisk_.contains(key) || QFileInfo::exists(path)) {
        onDisk_.insert(key);
        if (!decoding_.contains(memKey)) {
            decoding_.insert(memKey);
            decode(memKey, key, path, size, svg);
        }
        return {};
    }
    const QUrl address(url);
    if (!address.isValid()) return {State::Failed, {}, {}};
    downloading_.insert(key);
    download(key, address, auth);
    return {};
}

// Arguments are taken by value because the coroutine outlives the caller's expressions. Failures
// reach the awaiting caller as exceptions. When a download of the same key is already running, it
// returns without waiting for that one to end.
QCoro::Task<void> ImageCache::prefetch(QString url, HeaderList headers) {
    const NetImageKind kind = netImageKind(url);
    if (kind != NetImageKind::Remote && kind != NetImageKind::Svg) throw std::runtime_error("not a remote picture");
    const QString key = keyFor(url);
    if (downloading_.contains(key)) co_return;
    if (onDisk_.contains(key) || QFileInfo::exists(cacheFileFor(url))) {
        onDisk_.insert(key);
        co_return;
    }
    const QUrl address(url);
    if (!address.isValid()) throw std::runtime_error("invalid picture address");
    if (!trimmed_) {
        trimmed_ = true;
        trimDisk(kDiskLimit);
    }
    QPointer<ImageCache> self(this);
    downloading_.insert(key);
    co_await download(key, address, false, std::move(headers));
    // The cache may have been destroyed during the wait, so `self` is tested before any member.
    // download() itself returns nothing; presence in onDisk_ is what tells success.
    if (!self || !onDisk_.contains(key)) throw std::runtime_error("picture download failed");
}

QCoro::Task<void> ImageCache::download(QString key, QUrl url, bool auth, std::optional<HeaderList> headers) {
    QPointer<ImageCache> self(this);
    ++downloads_;
    QNetworkRequest request(url);
    request.setTransferTimeout(20000);
    // Headers passed by prefetch() decide alone, and an empty list sends none. Without them, as
    // from get(), all must hold: `auth` is asked for, both callbacks are set and the host is
    // accepted.
    const bool sendAuth = headers ? !headers->isEmpty() : auth && isOwnHost_ && headers_ && isOwnHost_(url);
    if (sendAuth) {
        for (const auto& [name, value] : headers ? *headers : headers_()) request.setRawHeader(name, value);
        // Credentials never follow a redirect to another host.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    }
    const QString path = cacheFileFor(url.toString());
    // Bytes go to a separate part file and take the final name only on success, so get() never
    // finds a half-written picture under that name.
    const QString part = partFileOf(path);
    OwnerOnly::ensureFolder(dir_);
    auto file = std::make_shared<QFile>(part);
    if (!OwnerOnly::open(*file, QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcImages) << "cannot write the image cache in" << dir_;
        downloading_.remove(key);
        fail(key);
        co_return;
    }
    QNetworkReply* reply = nam()->get(request);
    // The flags and the file are shared with the signal handlers, which run while this coroutine
    // is suspended.
    auto writeFailed = std::make_shared<bool>(false);
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 cap = maxDownloadBytes_;
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooLarge, cap] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Stops early when the announced length is over the limit. A server may announce none, so
        // the handler below also counts the bytes as they arrive.
        if (length.isValid() && length.toLongLong() > cap) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, file, writeFailed, tooLarge, cap] {
        if (*tooLarge) return;
        const QByteArray chunk = reply->readAll();
        if (file->size() + chunk.size() > cap) {
            *tooLarge = true;
            reply->abort();
            return;
        }
        if (file->write(chunk) != chunk.size()) *writeFailed = true;
    });
    co_await replyFinished(reply);
    // The network manager is a child of this cache, so once the cache is gone neither members nor
    // the reply may be touched.
    if (!self) co_return;
    if (!*tooLarge) {
        // Takes what is still buffered in the reply, under the same limit.
        const QByteArray rest = reply->readAll();
        if (file->size() + rest.size() > cap) *tooLarge = true;
        else if (file->write(rest) != rest.size()) *writeFailed = true;
    }
    file->close();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply without an HTTP status reads as 0 and is judged by its error alone. An empty body
    // counts as a failure.
    const bool ok = reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300)) &&
                    !*writeFailed && !*tooLarge && file->size() > 0;
    if (*tooLarge) qCInfo(lcImages) << "image larger than" << cap << "bytes, not kept";
    reply->deleteLater();
    // Cleared before any signal goes out; otherwise a view asking again from its handler would
    // still be told Loading.
    downloading_.remove(key);
    if (!ok) {
        qCInfo(lcImages) << "image download failed" << status << reply->error();
        QFile::remove(part);
        fail(key);
        co_return;
    }
    if (!commitPartFile(path)) {
        fail(key);
        co_return;
    }
    // Recorded before the signal, so that the get() it causes goes straight to decoding.
    onDisk_.insert(key);
    emit updated(key);
}

// Runs readSvg() or decodeFile() on the thread pool and resumes to store the result. The decoding
// mark is cleared before any signal, so a repeated get() can act on the outcome.
QCoro::Task<void> ImageCache::decode(QString memKey, QString key, QString path, QSize size, bool svg) {
    QPointer<ImageCache> self(this);
    if (svg) {
        const QByteArray doc = co_await QtConcurrent::run(readSvg, path);
        if (!self) co_return;
        decoding_.remove(memKey);
        if (doc.isEmpty()) {
            // Only copies in the cache folder may be deleted; a "file:" key names a file of the
            // user, which must stay.
            if (!key.startsWith(QLatin1String("file:"))) {
                QFile::remove(path);
                onDisk_.remove(key);
            }
            fail(key);
            co_return;
        }
        svgs_.insert(memKey, new QByteArray(doc), std::max<qsizetype>(1, doc.size() / 1024));
        emit updated(key);
        co_return;
    }
    const QImage image = co_await QtConcurrent::run(decodeFile, path, size);
    if (!self) co_return;
    decoding_.remove(memKey);
    if (image.isNull()) {
        // A cached file that does not decode is dropped so a later attempt downloads it again.
        if (!key.startsWith(QLatin1String("file:"))) {
            QFile::remove(path);
            onDisk_.remove(key);
        }
        fail(key);
        co_return;
    }
    images_.insert(memKey, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    // Stored under the key without the size, so the latest decode replaces the earlier one. The
    // size is the decoded one, for instance 200x150 for a 4000x3000 picture.
    sizes_.insert(key, new QSize(image.size()));
    emit updated(key);
}

void ImageCache::trimDisk(qint64 maxBytes) {
    CacheFolderTrim rule;
    rule.maxBytes = maxBytes;
    // Leftovers of interrupted downloads go; those of downloads still running stay.
    rule.removeStaleParts = true;
    for (const QString& key : std::as_const(downloading_)) {
        rule.activeParts.insert(partFileOf(QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex())));
    }
    trimCacheFolder(dir_, rule);
    // The trim may have removed any of the files, so later requests look at the disk again.
    onDisk_.clear();
}

}  // namespace quilta
