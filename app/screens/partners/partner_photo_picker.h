#pragma once
// Picking a card photo: the user chooses one picture (from the photo library; there is no camera
// on the desktop) and gets back a scaled working copy that the caller owns and removes with
// deleteQuietly after the upload or the scan.
#include "api/partners/card_photo_files.h"
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace quilta {

// Asks the user for a picture file: its path, or "" when cancelled. Throws when the picker fails.
using CardPhotoChooser = std::function<QString(QWidget* context)>;
// Replaces the file dialog (tests); an empty chooser puts the dialog back.
QUILTA_APP_EXPORT void setCardPhotoChooser(CardPhotoChooser chooser);

// The working copy of the chosen picture; none when cancelled, when the file is missing or empty,
// or when the picker fails or the file is no picture it can read (then the toast "Could not open
// the camera/gallery." was shown).
QUILTA_APP_EXPORT QCoro::Task<std::optional<QString>> pickCardPhoto(QWidget* context, CardImageSource source);

}  // namespace quilta
