#pragma once
// Photos are re-encoded before upload when that makes them smaller: large JPEGs and every
// HEIC/HEIF photo become a JPEG of at most 3,200 px on its longest side, at the first of the
// falling qualities whose copy is smaller than the source and at most 4 MiB. Otherwise the
// source is sent unchanged. Decoding and encoding run on a worker thread.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace quilta {

// Reads only an image's header: its (width, height) in pixels, or none.
using PhotoHeaderReader = std::function<std::optional<QSize>(const QString& source)>;
// Writes a JPEG of `source` at `target` with `quality`, scaled to width x height (never
// enlarged), upright, keeping its EXIF data; answers the written file or none.
using PhotoEncoder =
    std::function<std::optional<QString>(const QString& source, const QString& target, int quality, int width, int height)>;

// Replacements of the platform codec, for exercising the policy. Both run on a worker thread.
struct PhotoCodec {
    PhotoHeaderReader headerReader = {};
    PhotoEncoder nativeEncoder = {};
};

inline constexpr qint64 kPhotoReduceAbove = 524288;   // 512 KiB
inline constexpr qint64 kPhotoMaxBytes = 4194304;     // 4 MiB
inline constexpr int kPhotoMaxSide = 3200;
inline constexpr int kPhotoFallbackSide = 1600;
inline constexpr int kPhotoQualities[] = {88, 80, 72, 64, 56};

// The file to send instead of `source`, written at `target`, or none: send the source as it is.
// Never fails; leaves no target file behind unless one existed before the call.
QUILTA_APP_EXPORT QCoro::Task<std::optional<QString>> preparePhotoUpload(QString source, QString target, QString mime,
                                                                         PhotoCodec codec = {});
// "image/jpeg" above 512 KiB, and "image/heic" / "image/heif" of any size.
QUILTA_APP_EXPORT bool shouldReducePhoto(const QString& mime, qint64 sizeBytes);
// One encoding attempt at `quality`; the encoder's file or none.
QUILTA_APP_EXPORT QCoro::Task<std::optional<QString>> encodePhoto(QString source, QString target, int quality,
                                                                  PhotoCodec codec = {});
// The encoding size for a header size: longest side at most 3,200 px, never enlarged, each side
// at least 1; 1,600 x 1,600 when the header gave no usable size.
QUILTA_APP_EXPORT QSize photoTargetSize(const std::optional<QSize>& header);

// The platform codec (Qt's image readers, libheif for HEIC/HEIF).
QUILTA_APP_EXPORT std::optional<QSize> defaultPhotoHeader(const QString& source);
QUILTA_APP_EXPORT std::optional<QString> defaultPhotoEncoder(const QString& source, const QString& target, int quality,
                                                             int width, int height);
// The EXIF block (APP1 payload, "Exif\0\0" and the TIFF data) of a JPEG, or empty.
QUILTA_APP_EXPORT QByteArray jpegExifBlock(const QByteArray& jpeg);
// `exif` with its orientation tag set to 1 (upright); unchanged when it has none.
QUILTA_APP_EXPORT QByteArray exifWithUprightOrientation(QByteArray exif);
// `jpeg` with `exif` as an APP1 segment right after its start marker.
QUILTA_APP_EXPORT QByteArray jpegWithExif(const QByteArray& jpeg, const QByteArray& exif);

}  // namespace quilta
