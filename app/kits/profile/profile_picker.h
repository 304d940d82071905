#pragma once
// The kit's picture picker on the desktop: the photo library is a file dialog for images; the
// camera is the system camera (a live preview and a shutter) when one exists, else the same file
// dialog. The front or rear wish is only a hint (the default camera is used). The picture is
// re-encoded off the UI thread as a JPEG of quality 88 and at most 2400 x 2400 pixels into the
// kit's private folder; the result is that file's path, or none when the person cancelled.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>

class QWidget;

namespace quilta {

QUILTA_APP_EXPORT QCoro::Task<std::optional<QString>> varenoProfileDefaultPicker(QWidget* context, bool camera,
                                                                                bool frontCamera = false);

inline constexpr int kProfilePhotoMaxSide = 2400;
inline constexpr int kProfilePhotoQuality = 88;

// Re-encodes `source` into a new file of the private folder (off the UI thread); none when the
// picture cannot be read.
QUILTA_APP_EXPORT QCoro::Task<std::optional<QString>> profileReencode(QString source);
// The same work on the calling thread (for the benchmark).
QUILTA_APP_EXPORT std::optional<QString> profileReencodeNow(const QString& source, const QString& target);

}  // namespace quilta
