/*
 * Gets a picture path from a replaceable chooser or the file dialog and turns it into a working
 * copy. pickCardPhoto takes the chooser from the one static that setCardPhotoChooser writes, ends
 * early on a cancel or a thrown chooser, and otherwise awaits makeCardPhotoCopy.
 */
#include "screens/partners/partner_photo_picker.h"

#include "core/media/picture_folder.h"
#include "core/text/i18n.h"
#include "widgets/toast.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QFileDialog>

namespace quilta {

namespace {

// Built on first use, so a chooser can be set from any point of the program's start.
CardPhotoChooser& cardPhotoChooser() {
    static CardPhotoChooser chooser;
    return chooser;
}

QString chooseWithDialog(QWidget* context) {
    const QString chosen = QFileDialog::getOpenFileName(context, QString(), PictureFolder::start(),
                                                        QStringLiteral("*.jpg *.jpeg *.png *.webp *.heic *.heif *.bmp *.gif"));
    PictureFolder::remember(chosen);
    return chosen;
}

QString pickerFailedText() {
    return tr("Não foi possível abrir a câmera/galeria.", "カメラ／ギャラリーを開けませんでした。",
              "Could not open the camera/gallery.");
}

}  // namespace

void setCardPhotoChooser(CardPhotoChooser chooser) { cardPhotoChooser() = std::move(chooser); }

QCoro::Task<std::optional<QString>> pickCardPhoto(QWidget* context, CardImageSource) {
    QString chosen;
    try {
        // An empty std::function tests false, and then the dialog runs.
        const CardPhotoChooser& custom = cardPhotoChooser();
        chosen = custom ? custom(context) : chooseWithDialog(context);
    } catch (...) {
        toast(pickerFailedText());
        co_return std::nullopt;
    }
    if (chosen.isEmpty()) co_return std::nullopt;
    // Tells apart the two reasons for a missing copy: a file with content gets the toast, a
    // missing or empty one does not.
    const QFileInfo info(chosen);
    std::optional<QString> copy = co_await makeCardPhotoCopy(chosen);
    // A file that is there but is no picture (or cannot be read) is a failure the user sees,
    // not a silent nothing.
    if (!copy && info.isFile() && info.size() > 0) toast(pickerFailedText());
    co_return copy;
}

}  // namespace quilta
