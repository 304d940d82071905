#pragma once
// Working copies of card photos picked for an upload or a scan. A copy is written into a folder
// of the signed-in user under the app's cache location (created 0700, refused when it is a
// symbolic link), scaled so that neither side exceeds 2400 px and encoded as JPEG at quality 88.
// Only files inside that folder are ever deleted, so a user's own photo is never touched.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>

namespace quilta {

enum class CardImageSource { gallery, camera };

inline constexpr int kCardPhotoMaxSide = 2400;
inline constexpr int kCardPhotoQuality = 88;

// Where a card photo comes from: always the photo library on the desktop (no camera).
QUILTA_APP_EXPORT CardImageSource askImageSource();

// The working folder of the signed-in user (user 0 when signed out), created with owner-only
// permissions; "" when it cannot be made safely.
QUILTA_APP_EXPORT QString cardPhotoWorkDir();

// A scaled JPEG copy of `source` in the working folder, under a new name created exclusively;
// none when the source is missing, empty or cannot be read.
QUILTA_APP_EXPORT QCoro::Task<std::optional<QString>> makeCardPhotoCopy(QString source);

// Deletes `file` when it is a regular file inside the working folder; ignores everything else
// and every error.
QUILTA_APP_EXPORT void deleteQuietly(const QString& file);

}  // namespace quilta
