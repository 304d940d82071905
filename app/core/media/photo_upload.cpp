/*
 * Re-encodes a photo as a smaller JPEG and answers which file to send. preparePhotoUpload filters
 * by type and size, then awaits encodePhoto for one quality after another. encodePhoto runs the
 * header reader, photoTargetSize and the encoder together on a worker thread, so a replacement
 * codec must not rely on the caller's thread. The default encoder takes the EXIF block out of the
 * source, marks it upright and inserts it into the finished JPEG, because the image writer is
 * given pixels only.
 */
#include "core/media/photo_upload.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcPhoto, "quilta-photo")

void removeIfExists(const QString& path) {
    if (QFileInfo::exists(path)) QFile::remove(path);
}

// The caller must have checked that both bytes exist. The bytes 01 12 read as 0x0112 in big-endian
// order and as 0x1201 in little-endian order.
quint32 readU16(const QByteArray& d, qsizetype at, bool little) {
    const auto b = [&d](qsizetype i) { return quint32(quint8(d.at(i))); };
    return little ? (b(at) | b(at + 1) << 8) : (b(at) << 8 | b(at + 1));
}

quint32 readU32(const QByteArray& d, qsizetype at, bool little) {
    return little ? (readU16(d, at, true) | readU16(d, at + 2, true) << 16)
                  : (readU16(d, at, false) << 16 | readU16(d, at + 2, false));
}

// Goes by content, not by file name or MIME type: bytes 4 to 7 must be "ftyp" and bytes 8 to 11,
// the major brand, must be in the list. An unreadable or shorter file counts as not HEIF and is
// left to Qt's readers.
bool isHeif(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(12);
    if (head.size() < 12 || head.mid(4, 4) != "ftyp") return false;
    static const QList<QByteArray> kBrands = {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "heif"};
    return kBrands.contains(head.mid(8, 4));
}

// Owns the libheif context and the primary image handle, so every early return in the callers
// frees both. It must not be copied, since each copy would release the same pointers.
struct HeifContext {
    heif_context* ctx = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    ~HeifContext() {
        if (handle) heif_image_handle_release(handle);
        heif_context_free(ctx);
    }
    bool open(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        if (heif_context_read_from_file(ctx, name.constData(), nullptr).code != heif_error_Ok) return false;
        return heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok;
    }
};

QImage decodeHeif(const QString& path, QByteArray* exif) {
    HeifContext heif;
    if (!heif.open(path)) return {};
    heif_item_id ids[4];
    const int blocks = heif_image_handle_get_list_of_metadata_block_IDs(heif.handle, "Exif", ids, 4);
    if (blocks > 0 && exif) {
        QByteArray raw(qsizetype(heif_image_handle_get_metadata_size(heif.handle, ids[0])), '\0');
        if (raw.size() > 4 && heif_image_handle_get_metadata(heif.handle, ids[0], raw.data()).code == heif_error_Ok) {
            // The block starts with a big-endian 32-bit offset, counted from the byte after it, to
            // the TIFF data. With an offset of 6 the TIFF data starts at byte 10. The "Exif\0\0"
            // prefix is put back so that the result has the same layout as jpegExifBlock's.
            const quint32 offset = readU32(raw, 0, false);
            if (offset < quint32(raw.size() - 4)) *exif = QByteArray("Exif\0\0", 6) + raw.mid(4 + offset);
        }
    }
    heif_image* image = nullptr;
    if (heif_decode_image(heif.handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok)
        return {};
    int stride = 0;
    const uint8_t* data = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    QImage out;
    if (data) {
        const int w = heif_image_get_width(image, heif_channel_interleaved);
        const int h = heif_image_get_height(image, heif_channel_interleaved);
        // The QImage only borrows libheif's buffer, so the deep copy has to be made before the
        // image is released below.
        out = QImage(data, w, h, stride, QImage::Format_RGBA8888).copy();
    }
    heif_image_release(image);
    return out;
}

}  // namespace

// The limit is exclusive: a JPEG of 524,288 bytes is sent as it is, one of 524,289 is re-encoded.
bool shouldReducePhoto(const QString& mime, qint64 sizeBytes) {
    if (mime == QLatin1String("image/jpeg")) return sizeBytes > kPhotoReduceAbove;
    return mime == QLatin1String("image/heic") || mime == QLatin1String("image/heif");
}

QSize photoTargetSize(const std::optional<QSize>& header) {
    if (!header || header->width() <= 0 || header->height() <= 0) return QSize(kPhotoFallbackSide, kPhotoFallbackSide);
    // Capping the scale at 1 prevents enlarging. A 4000 x 3000 header gives 0.8 and so 3200 x
    // 2400; for 10000 x 1 the short side would round to 0 and is raised to 1.
    const double scale = std::min(1.0, double(kPhotoMaxSide) / double(std::max(header->width(), header->height())));
    const int w = std::max(1, int(std::lround(header->width() * scale)));
    const int h = std::max(1, int(std::lround(header->height() * scale)));
    return QSize(w, h);
}

QCoro::Task<std::optional<QString>> encodePhoto(QString source, QString target, int quality, PhotoCodec codec) {
    PhotoHeaderReader reader = codec.headerReader ? codec.headerReader : PhotoHeaderReader(defaultPhotoHeader);
    PhotoEncoder encoder = codec.nativeEncoder ? codec.nativeEncoder : PhotoEncoder(defaultPhotoEncoder);
    // Everything is captured by value because the work runs on another thread. Exceptions are
    // caught there: a failing header reader only leads to the fallback size, a failing encoder to
    // none.
    auto work = [source, target, quality, reader, encoder]() -> std::optional<QString> {
        std::optional<QSize> header;
        try {
            header = reader(source);
        } catch (...) {
            header.reset();
        }
        const QSize size = photoTargetSize(header);
        try {
            return encoder(source, target, quality, size.width(), size.height());
        } catch (...) {
            return std::nullopt;
        }
    };
    QFuture<std::optional<QString>> future = QtConcurrent::run(work);
    std::optional<QString> result = co_await future;
    co_return result;
}

QCoro::Task<std::optional<QString>> preparePhotoUpload(QString source, QString target, QString mime, PhotoCodec codec) {
    const QFileInfo sourceInfo(source);
    const qint64 sourceSize = sourceInfo.exists() ? sourceInfo.size() : 0;
    if (!shouldReducePhoto(mime, sourceSize)) co_return std::nullopt;
    const QFileInfo targetInfo(target);
    // These two checks come before any cleanup path, so neither the source nor a file that was
    // already at the target is ever overwritten or removed.
    if (targetInfo.absoluteFilePath() == sourceInfo.absoluteFilePath()) co_return std::nullopt;
    if (targetInfo.exists()) co_return std::nullopt;

    std::optional<QString> accepted;
    try {
        for (const int quality : kPhotoQualities) {
            const std::optional<QString> result = co_await encodePhoto(source, target, quality, codec);
            if (!result) {
                removeIfExists(target);
                co_return std::nullopt;
            }
            const qint64 size = QFileInfo(*result).size();
            // An empty result counts as a failed quality, not a failed photo, so the next lower
            // one is tried.
            if (size <= 0) continue;
            // Both limits must hold. For a 6 MiB source, a 5 MiB copy at quality 88 is refused,
            // and a 3.9 MiB copy at 80 is accepted and ends the loop.
            if (size < sourceSize && size <= kPhotoMaxBytes) {
                accepted = result;
                break;
            }
        }
        if (!accepted) {
            removeIfExists(target);
            co_return std::nullopt;
        }
        // An encoder may answer with a file other than the target. Only then is the target
        // removed; otherwise that would delete the accepted copy.
        if (QFileInfo(*accepted).absoluteFilePath() == QFileInfo(target).absoluteFilePath()) co_return accepted;
        removeIfExists(target);
        co_return accepted;
    } catch (...) {
        qCWarning(lcPhoto) << "re-encoding failed; the photo goes as it is";
        removeIfExists(target);
        co_return std::nullopt;
    }
}

std::optional<QSize> defaultPhotoHeader(const QString& source) {
    if (isHeif(source)) {
        HeifContext heif;
        if (!heif.open(source)) return std::nullopt;
        return QSize(heif_image_handle_get_width(heif.handle), heif_image_handle_get_height(heif.handle));
    }
    QImageReader reader(source);
    const QSize size = reader.size();
    if (!size.isValid()) return std::nullopt;
    return size;
}

std::optional<QString> defaultPhotoEncoder(const QString& source, const QString& target, int quality, int width,
                                           int height) {
    QImage image;
    QByteArray exif;
    if (isHeif(source)) {
        image = decodeHeif(source, &exif);
    } else {
        QFile f(source);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        const QByteArray bytes = f.readAll();
        exif = jpegExifBlock(bytes);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);  // the pixels are turned upright
        image = reader.read();
    }
    if (image.isNull() || width <= 0 || height <= 0) return std::nullopt;
    // QImageReader reports the stored size, while the decoded image has been turned upright. A
    // photo stored as 4000 x 3000 but shown as 3000 x 4000 gets a 3200 x 2400 box, which is turned
    // to 2400 x 3200 here. The square fallback box needs no turning.
    QSize box(width, height);
    if (width != height && (image.width() > image.height()) != (width > height)) box.transpose();
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    QByteArray jpeg;
    {
        QBuffer out(&jpeg);
        out.open(QIODevice::WriteOnly);
        QImageWriter writer(&out, "jpeg");
        writer.setQuality(quality);
        // JPEG has no alpha channel, so the pixels are converted to an opaque format first.
        if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) return std::nullopt;
    }
    // The pixels are already upright; keeping the old orientation tag would make viewers turn them
    // a second time.
    if (!exif.isEmpty()) jpeg = jpegWithExif(jpeg, exifWithUprightOrientation(exif));

    // QSaveFile writes to a temporary file and moves it into place on commit, so a failed write
    // leaves no partial target.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) return std::nullopt;
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);  // the user's photo, theirs alone
    return target;
}

// Walks the segments from the start marker and stops at the image data, the end marker or a
// malformed segment. APP1 segments without the "Exif\0\0" prefix are skipped, since other metadata
// can use the same marker.
QByteArray jpegExifBlock(const QByteArray& jpeg) {
    if (jpeg.size() < 4 || quint8(jpeg.at(0)) != 0xFF || quint8(jpeg.at(1)) != 0xD8) return {};
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size()) {
        if (quint8(jpeg.at(pos)) != 0xFF) break;
        const quint8 marker = quint8(jpeg.at(pos + 1));
        // Extra 0xFF bytes before a marker are padding.
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;
        // The length counts its own two bytes but not the marker. A length of 16 means 14 bytes of
        // payload and the next marker 18 bytes after this one.
        const qsizetype length = qsizetype(readU16(jpeg, pos + 2, false));
        if (length < 2 || pos + 2 + length > jpeg.size()) break;
        const QByteArray payload = jpeg.mid(pos + 4, length - 2);
        if (marker == 0xE1 && payload.startsWith(QByteArray("Exif\0\0", 6))) return payload;
        pos += 2 + length;
    }
    return {};
}

QByteArray exifWithUprightOrientation(QByteArray exif) {
    constexpr qsizetype tiff = 6;
    if (exif.size() < tiff + 8) return exif;
    const QByteArray order = exif.mid(tiff, 2);
    if (order != "II" && order != "MM") return exif;
    const bool little = order == "II";
    // Offsets in the block count from the TIFF header, 6 bytes in. The usual offset of 8 puts the
    // directory at byte 14, its first entry at 16 and that entry's value at 24. The 64-bit sum
    // cannot wrap, whatever offset the file holds.
    const qint64 ifd = tiff + qint64(readU32(exif, tiff + 4, little));
    if (ifd + 2 > exif.size()) return exif;
    const quint32 count = readU16(exif, ifd, little);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 entry = ifd + 2 + qint64(i) * 12;
        if (entry + 12 > exif.size()) break;
        if (readU16(exif, entry, little) != 0x0112) continue;
        const qsizetype value = qsizetype(entry + 8);
        // The value is a 16-bit number in the file's own byte order: 1 is written as 01 00 for
        // "II" and as 00 01 for "MM".
        exif[value] = char(little ? 1 : 0);
        exif[value + 1] = char(little ? 0 : 1);
        break;
    }
    return exif;
}

QByteArray jpegWithExif(const QByteArray& jpeg, const QByteArray& exif) {
    if (jpeg.size() < 2 || quint8(jpeg.at(0)) != 0xFF || quint8(jpeg.at(1)) != 0xD8) return jpeg;
    // The segment length is a 16-bit field that includes itself, so a block above 65,533 bytes
    // does not fit and the JPEG is returned without it.
    if (exif.isEmpty() || exif.size() + 2 > 0xFFFF) return jpeg;
    const int length = int(exif.size()) + 2;
    QByteArray segment;
    segment.append(char(0xFF)).append(char(0xE1)).append(char(length >> 8)).append(char(length & 0xFF)).append(exif);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

}  // namespace quilta
