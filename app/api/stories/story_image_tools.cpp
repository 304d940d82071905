/*
 * Turns a picked file into a QImage, and a picture into an upload JPEG with a small inline
 * thumbnail. decodeFile() and encode() are the coroutine entrances: each passes the heavy work to
 * a worker thread, where decodeFileNow() or encodeNow() runs on its own copies without shared
 * state. Back from the worker, encode() stores the bytes through StoryExportFiles and returns the
 * path, so the file stays on disk until someone releases or sweeps it.
 */
#include "api/stories/story_image_tools.h"

#include "api/stories/story_export_files.h"

#include "core/media/photo_upload.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrent>
#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

#include <cmath>

namespace quilta {

namespace {

QByteArray storyJpeg(const QImage& image, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(false);
    writer.setProgressiveScanWrite(false);
    writer.write(image);
    return out;
}

// Scales both sides by the same factor and never enlarges: 4000x3000 gives 0.512 and so 2048x1536.
// The floor of 1 keeps a very thin picture valid, as 10000x2 would otherwise round to a height of
// 0.
QSize storyBounded(const QSize& size) {
    const int longer = std::max(size.width(), size.height());
    if (longer <= StoryImageTools::kMaxSide) return size;
    const double scale = double(StoryImageTools::kMaxSide) / double(longer);
    return QSize(std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))));
}

}  // namespace

std::optional<QImage> StoryImageTools::decodeFileNow(const QString& file) {
    QImageReader reader(file);
    reader.setAutoTransform(true);
    if (reader.canRead()) {
        const QSize size = reader.size();
        // The size is the one stored in the file, before the orientation is applied. Bounding the
        // longer side works either way: a 4000x3000 photo marked as turned is read at 2048x1536
        // and comes out as 1536x2048.
        if (size.isValid()) reader.setScaledSize(storyBounded(size));
        QImage image = reader.read();
        if (!image.isNull()) return image;
        // A file whose format Qt recognises but cannot decode ends here; the codec below is for
        // unrecognised formats.
        return std::nullopt;
    }
    // Formats Qt cannot read (HEIC/HEIF) go through the photo codec into a temporary JPEG.
    const std::optional<QSize> header = defaultPhotoHeader(file);
    if (!header || header->isEmpty()) return std::nullopt;
    // The folder and its JPEG are deleted when this function returns, so the picture has to be
    // loaded into memory before that.
    QTemporaryDir tmp;
    if (!tmp.isValid()) return std::nullopt;
    const QSize target = storyBounded(*header);
    const std::optional<QString> jpeg =
        defaultPhotoEncoder(file, tmp.filePath(QStringLiteral("decoded.jpg")), 95, target.width(), target.height());
    if (!jpeg) return std::nullopt;
    QImage image(*jpeg);
    if (image.isNull()) return std::nullopt;
    return image;
}

QCoro::Task<std::optional<QImage>> StoryImageTools::decodeFile(QString file) {
    QFuture<std::optional<QImage>> job = QtConcurrent::run([file] { return decodeFileNow(file); });
    std::optional<QImage> image = co_await job;
    co_return image;
}

// Each thumbnail pixel is the mean of the source block it covers. A 1080x1920 picture becomes
// 48x85 with blocks 22.5 px wide, so column 0 averages source columns 0 to 22 and column 1
// averages 22 to 44; neighbours share the pixel on their border.
QImage StoryImageTools::thumbnailOf(const QImage& canvas) {
    if (canvas.isNull() || canvas.width() <= 0) return {};
    const int tw = 48;
    const int th = std::max(1, int(std::lround(48.0 * canvas.height() / canvas.width())));
    // With 32 bits per pixel a scan line can be read directly as QRgb values.
    const QImage src = canvas.convertToFormat(QImage::Format_RGB32);
    QImage out(tw, th, QImage::Format_RGB32);
    const double sx = double(src.width()) / tw;
    const double sy = double(src.height()) / th;
    for (int y = 0; y < th; ++y) {
        const int y0 = int(std::floor(y * sy));
        // At least one source row is taken even when the picture is smaller than the thumbnail,
        // where a block is less than a pixel high.
        const int y1 = std::max(y0 + 1, std::min(src.height(), int(std::ceil((y + 1) * sy))));
        for (int x = 0; x < tw; ++x) {
            const int x0 = int(std::floor(x * sx));
            const int x1 = std::max(x0 + 1, std::min(src.width(), int(std::ceil((x + 1) * sx))));
            qint64 r = 0, g = 0, b = 0, n = 0;
            for (int yy = y0; yy < y1 && yy < src.height(); ++yy) {
                const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(yy));
                for (int xx = x0; xx < x1 && xx < src.width(); ++xx) {
                    r += qRed(line[xx]);
                    g += qGreen(line[xx]);
                    b += qBlue(line[xx]);
                    ++n;
                }
            }
            if (n == 0) n = 1;
            out.setPixel(x, y, qRgb(int(r / n), int(g / n), int(b / n)));
        }
    }
    return out;
}

StoryEncoded StoryImageTools::encodeNow(const QImage& picture, bool hd) {
    StoryEncoded out;
    if (picture.isNull()) return out;
    QImage canvas(picture.size(), QImage::Format_RGB32);
    // JPEG has no alpha channel, so the picture is painted over an opaque black ground first.
    canvas.fill(Qt::black);
    {
        QPainter p(&canvas);
        p.drawImage(0, 0, picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    int quality = hd ? 80 : 70;
    const qint64 cap = (hd ? 700 : 240) * 1024LL;
    QByteArray jpeg = storyJpeg(canvas, quality);
    // The steps are 80, 70, 60, 50, 40 for HD and 70, 60, 50, 40 otherwise. Each step encodes the
    // canvas afresh, not the previous JPEG, so losses do not add up. The result at 40 is kept
    // whatever its size.
    while (jpeg.size() > cap && quality > 45) {
        quality -= 10;
        jpeg = storyJpeg(canvas, quality);
    }
    out.jpeg = jpeg;
    out.quality = quality;
    const QImage small = thumbnailOf(canvas);
    int tq = 45;
    QByteArray thumb = storyJpeg(small, tq);
    // The thumbnail quality goes 45, 35, 25, 15 until it fits in 2600 bytes.
    while (thumb.size() > 2600 && tq > 15) {
        tq -= 10;
        thumb = storyJpeg(small, tq);
    }
    out.thumbQuality = tq;
    // The limit here is wider than the loop's, so a last try of 2700 bytes still passes. Base64
    // turns 2800 bytes into 3736 characters. Above the limit the thumbnail stays empty and the
    // JPEG is still returned.
    if (thumb.size() <= 2800 && !thumb.isEmpty())
        out.thumb = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(thumb.toBase64());
    return out;
}

QCoro::Task<std::optional<PreparedImage>> StoryImageTools::encode(QImage picture, bool hd) {
    if (picture.isNull()) co_return std::nullopt;
    QFuture<StoryEncoded> job = QtConcurrent::run([picture, hd] { return encodeNow(picture, hd); });
    const StoryEncoded encoded = co_await job;
    if (encoded.jpeg.isEmpty()) co_return std::nullopt;
    // This runs after the await, back on the caller's thread, so the export folder's state is not
    // touched from the worker.
    const std::optional<QString> written = StoryExportFiles::write(encoded.jpeg);
    if (!written) co_return std::nullopt;
    const QString path = *written;
    PreparedImage prepared{path, encoded.thumb};
    co_return prepared;
}

}  // namespace quilta
