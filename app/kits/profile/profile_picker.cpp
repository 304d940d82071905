/*
 * Lets a person choose or photograph a picture and returns the path of a re-encoded copy in the
 * private folder. varenoProfileDefaultPicker opens either the file dialog or the camera dialog,
 * and each hands back a ProfileWait that its signals finish with a path or with nothing. The
 * coroutine sleeps on that wait, then has the picture re-encoded on a pool thread. The wait takes
 * its first result only, so a path must be delivered before the dialog reports that it has closed.
 */
#include "kits/profile/profile_picker.h"

#include "core/media/photo_upload.h"
#include "core/media/picture_folder.h"
#include "kits/profile/profile_common.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrent>
#include <QtMultimedia/QCamera>
#include <QtMultimedia/QImageCapture>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimediaWidgets/QVideoWidget>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Opens the file dialog for images; the chosen path or an invalid value.
std::shared_ptr<ProfileWait> profileOpenFileDialog(QWidget* context) {
    auto wait = std::make_shared<ProfileWait>();
    auto* dialog = new QFileDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("kp_file_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Photos are in the Pictures folder (or where the last one came from), never in the
    // process's working directory.
    dialog->setDirectory(PictureFolder::start());
    dialog->setNameFilter(QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.heic *.heif *.bmp)"));
    // The handlers hold the wait weakly, so an open dialog does not keep it alive; the picker
    // coroutine owns it.
    std::weak_ptr<ProfileWait> weak = wait;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [weak](const QString& file) {
        PictureFolder::remember(file);
        if (auto w = weak.lock()) w->finish(file);
    });
    // Covers cancelling: the empty result becomes "no picture" in the picker.
    QObject::connect(dialog, &QDialog::finished, dialog, [weak] {
        if (auto w = weak.lock()) w->finish();
    });
    // A dialog deleted along with its parent window may never emit finished; without this the
    // coroutine would wait forever.
    QObject::connect(dialog, &QObject::destroyed, wait.get(), [weak] {
        if (auto w = weak.lock()) w->finish();
    });
    dialog->open();
    return wait;
}

// The camera with a live preview and a shutter; the captured file (in the private folder).
std::shared_ptr<ProfileWait> profileOpenCamera(QWidget* context) {
    auto wait = std::make_shared<ProfileWait>();
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("kp_camera_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(720, 560);
    auto* column = new QVBoxLayout(dialog);
    auto* preview = new QVideoWidget(dialog);
    column->addWidget(preview, 1);
    auto* row = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("✕"), dialog);
    auto* shutter = new QPushButton(QStringLiteral("●"), dialog);
    row->addWidget(cancel);
    row->addStretch();
    row->addWidget(shutter);
    column->addLayout(row);
    auto* session = new QMediaCaptureSession(dialog);
    auto* camera = new QCamera(QMediaDevices::defaultVideoInput(), dialog);
    auto* capture = new QImageCapture(dialog);
    session->setCamera(camera);
    session->setImageCapture(capture);
    session->setVideoOutput(preview);
    std::weak_ptr<ProfileWait> weak = wait;
    QObject::connect(shutter, &QPushButton::clicked, dialog, [capture, shutter] {
        // Blocks a second capture while one is under way; a reported error enables the button
        // again.
        shutter->setEnabled(false);
        capture->captureToFile(ProfileFiles::newPath());
    });
    // The order matters: the file is protected before a waiter learns its path, and the path is
    // set before accept(), whose finished signal ends the wait with an empty value.
    QObject::connect(capture, &QImageCapture::imageSaved, dialog, [weak, dialog](int, const QString& file) {
        ProfileFiles::protect(file);
        if (auto w = weak.lock()) w->finish(file);
        dialog->accept();
    });
    QObject::connect(capture, &QImageCapture::errorOccurred, dialog, [shutter](int, QImageCapture::Error, const QString&) {
        shutter->setEnabled(true);
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The camera is a child of the dialog and still exists here, so it can be stopped on accept
    // and on cancel alike.
    QObject::connect(dialog, &QDialog::finished, dialog, [weak, camera] {
        camera->stop();
        if (auto w = weak.lock()) w->finish();
    });
    QObject::connect(dialog, &QObject::destroyed, wait.get(), [weak] {
        if (auto w = weak.lock()) w->finish();
    });
    camera->start();
    dialog->open();
    return wait;
}

}  // namespace

std::optional<QString> profileReencodeNow(const QString& source, const QString& target) {
    const std::optional<QString> written =
        defaultPhotoEncoder(source, target, kProfilePhotoQuality, kProfilePhotoMaxSide, kProfilePhotoMaxSide);
    if (written) ProfileFiles::protect(*written);
    return written;
}

QCoro::Task<std::optional<QString>> profileReencode(QString source) {
    const QString target = ProfileFiles::newPath();
    // Both paths are captured by value, as the work runs on another thread while this coroutine is
    // suspended.
    QFuture<std::optional<QString>> future = QtConcurrent::run([source, target] { return profileReencodeNow(source, target); });
    std::optional<QString> written = co_await future;
    // Removes whatever a failed encoding may have left at the target.
    if (!written) ProfileFiles::discard(target);
    co_return written;
}

QCoro::Task<std::optional<QString>> varenoProfileDefaultPicker(QWidget* context, bool camera, bool frontCamera) {
    Q_UNUSED(frontCamera);  // one default camera on the desktop: the wish is only a hint
    // Asking for the camera on a machine without one falls back to the file dialog.
    const bool useCamera = camera && !QMediaDevices::videoInputs().isEmpty();
    std::shared_ptr<ProfileWait> wait = useCamera ? profileOpenCamera(context) : profileOpenFileDialog(context);
    // The local `wait` must live across this suspension, since the dialog's handlers only hold
    // weak pointers.
    const QVariant picked = co_await ProfileWait::until(wait);
    const QString source = picked.toString();
    // A cancelled dialog leaves an invalid QVariant, whose text is empty.
    if (source.isEmpty()) co_return std::nullopt;
    // Awaited before the raw capture is discarded, because the encoder still reads it. The capture
    // goes even when encoding fails, and the caller then gets none; a file chosen in the dialog
    // stays where it is.
    std::optional<QString> written = co_await profileReencode(source);
    // A raw capture of the camera lives in the private folder: only the re-encoded copy stays.
    if (useCamera) ProfileFiles::discard(source);
    co_return written;
}

}  // namespace quilta
