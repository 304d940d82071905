/*
 * Lets a picture be chosen and turns it into a size-limited JPEG in the cache folder. The chooser
 * runs on the calling thread, as it may open a dialog, while decoding, scaling and saving run in
 * Qt's thread pool and the coroutine waits. A cancelled choice and a failed conversion both end as
 * an empty optional, so the caller cannot tell them apart.
 */
#include "screens/chat_extra/group_photo.h"

#include "core/base/owner_only.h"
#include "core/media/attachment_files.h"
#include "core/media/picture_folder.h"
#include "core/text/i18n.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrent>
#include <QtCore/QDir>
#include <QtCore/QUuid>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtWidgets/QFileDialog>

namespace quilta {

namespace {

QString groupPhotoDialog(QWidget* context) {
    const QString chosen = QFileDialog::getOpenFileName(context, quilta::tr("Alterar foto", "写真を変更", "Change photo"),
                                                        PictureFolder::start(),
                                                        QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp *.heic)"));
    PictureFolder::remember(chosen);
    return chosen;
}

}  // namespace

// One chooser for the whole process, built on first use. It is handed out by reference, so
// assigning to the result replaces it.
GroupPhotoPicker::Chooser& GroupPhotoPicker::chooser() {
    static Chooser c = groupPhotoDialog;
    return c;
}

void GroupPhotoPicker::resetForTest() { chooser() = groupPhotoDialog; }

std::optional<QString> GroupPhotoPicker::scaleNow(const QString& source, int maxSide, int quality) {
    QImageReader reader(source);
    // Has to be set before read(), so that the size test below sees the turned picture.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    // Only shrinks: 4000 × 3000 becomes 1024 × 768, while 800 × 600 stays as it is.
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no alpha channel, so transparent parts are laid over white first.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    const QString dir = AttachmentFiles::cacheDir();
    if (dir.isEmpty() || !OwnerOnly::ensureFolder(dir)) return std::nullopt;
    const QString path = QDir(dir).filePath(QStringLiteral("group_photo_%1.jpg")
                                                .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    if (!image.save(path, "JPEG", quality) || !OwnerOnly::narrow(path)) return std::nullopt;
    return path;
}

QCoro::Task<std::optional<QString>> GroupPhotoPicker::pick(QWidget* context) {
    const QString chosen = chooser() ? chooser()(context) : QString();
    if (chosen.isEmpty()) co_return std::nullopt;
    // The worker gets its own copy of the path and no widget.
    QFuture<std::optional<QString>> job = QtConcurrent::run([chosen] { return scaleNow(chosen); });
    std::optional<QString> scaled = co_await job;
    co_return scaled;
}

}  // namespace quilta
