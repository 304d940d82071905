#pragma once
// Pictures shown by the image views: remote pictures downloaded once into a disk cache under the
// app's cache directory (the key ignores the "sig"/"expires" of re-signed addresses), local files,
// and SVG pictures kept as their source. Decoding runs off the UI thread; views ask again when
// `updated` names their key. Uses no widgets, so services without a view can share it.
#include "app_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

// What an image address is.
enum class NetImageKind { Empty, Svg, Remote, File };

// Empty text: Empty. An address whose lower-case form starts with "http": Svg when its part
// before the first "?" ends with ".svg" (any case), else Remote. Anything else: a File path
// (a "file:" URL counts as its path).
QUILTA_APP_EXPORT NetImageKind netImageKind(const QString& url);

// The width in device pixels to decode at: `cacheWidth`, else `width`, times the device pixel
// ratio, rounded; none when neither is given or the result is not a finite positive number.
QUILTA_APP_EXPORT std::optional<int> decodeWidthFor(std::optional<double> cacheWidth, std::optional<double> width,
                                                    double devicePixelRatio);

// The standard own-host rule for sending the user's credentials with a picture request: the
// address is https, on port 443, and its host is the host of one of `bases` (the chat and
// business servers' base addresses).
QUILTA_APP_EXPORT bool isOwnHttpsHost(const QUrl& url, const QList<QUrl>& bases);

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

class QUILTA_APP_EXPORT ImageCache : public QObject {
    Q_OBJECT
public:
    enum class State { Loading, Ready, Failed };
    struct Result {
        State state = State::Loading;
        QImage image;    // Remote and File pictures
        QByteArray svg;  // Svg pictures: the document
    };

    static ImageCache& I();
    static void resetForTest();

    // The picture of an address at a decode width in device pixels (0 = its own size). Starts the
    // download or the decoding when needed and answers at once; an Empty address answers Failed.
    // With a decode height as well, the picture is decoded at least that tall too (a picture that
    // covers a box of another shape is cropped, not stretched up); it is never made larger than
    // its own size.
    Result get(const QString& url, int decodeWidth = 0, bool auth = false, int decodeHeight = 0);
    // The key under which `updated` reports an address.
    static QString keyFor(const QString& url);
    // Puts a remote picture into the disk cache without decoding it, with exactly `headers` (the
    // caller decided whether credentials go along). Done at once when the file is already stored
    // or being downloaded; fails when the download fails.
    QCoro::Task<void> prefetch(QString url, HeaderList headers);

    // Credentials: `auth` pictures carry `headers()` only when `isOwnHost(url)` holds. Until this
    // is set, no picture carries credentials.
    void setAuth(std::function<bool(const QUrl&)> isOwnHost, std::function<HeaderList()> headers);
    // The directory of the disk cache (default: "images" under the app cache directory).
    void setCacheDir(const QString& dir);
    QString cacheDir() const;
    // The file that holds a remote address's picture (whether or not it exists yet).
    QString cacheFileFor(const QString& url) const;
    // A failed picture is asked again after this many milliseconds (clock injectable for tests).
    void setRetryAfter(qint64 ms) { retryAfterMs_ = ms; }
    // A picture larger than this is not downloaded (an announced length over it stops the request
    // at once, else it stops when the bytes pass it) and counts as failed.
    static constexpr qint64 kDefaultMaxDownloadBytes = 32LL * 1024 * 1024;
    void setMaxDownloadBytes(qint64 bytes) { maxDownloadBytes_ = bytes; }
    void setClock(std::function<qint64()> nowMs) { nowMs_ = std::move(nowMs); }
    // Drops decoded pictures (not the disk cache).
    void clearMemory();
    // Keeps the disk cache under `maxBytes`, removing the least recently written files and
    // leftovers of interrupted downloads.
    void trimDisk(qint64 maxBytes);

    // The width and height of the last picture decoded for an address (at whatever decode width),
    // kept after the decoded picture itself is dropped; none before the first decode. Layouts that
    // follow a picture's shape read it without starting a download.
    std::optional<QSize> decodedSize(const QString& url) const;

    // Downloads started since construction (for tests).
    int downloadCount() const { return downloads_; }

signals:
    void updated(const QString& key);

private:
    explicit ImageCache(QObject* parent = nullptr);
    QCoro::Task<void> download(QString key, QUrl url, bool auth, std::optional<HeaderList> headers = std::nullopt);
    QCoro::Task<void> decode(QString memKey, QString key, QString path, QSize size, bool svg);
    void fail(const QString& key);
    bool failedRecently(const QString& key) const;
    qint64 now() const;
    QNetworkAccessManager* nam();

    QString dir_;
    QNetworkAccessManager* nam_ = nullptr;
    QCache<QString, QImage> images_;
    QCache<QString, QByteArray> svgs_;
    QCache<QString, QSize> sizes_;
    QSet<QString> downloading_;
    QSet<QString> decoding_;
    QSet<QString> onDisk_;
    QHash<QString, qint64> failedAt_;
    std::function<bool(const QUrl&)> isOwnHost_;
    std::function<HeaderList()> headers_;
    std::function<qint64()> nowMs_;
    qint64 retryAfterMs_ = 30000;
    qint64 maxDownloadBytes_ = kDefaultMaxDownloadBytes;
    int downloads_ = 0;
    bool trimmed_ = false;
};

}  // namespace quilta
