/*
 * Keeps the last used folder in one process-wide string, which remember sets and start reads.
 * Nothing locks it, so calls belong on one thread.
 */
#include "core/media/picture_folder.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>

namespace quilta {

namespace {

QString& lastFolder() {
    static QString folder;
    return folder;
}

}  // namespace

QString PictureFolder::start() {
    // Checked again on each call, because the folder may have been deleted or unmounted since it
    // was remembered.
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir()) return lastFolder();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

void PictureFolder::remember(const QString& chosenFile) {
    if (chosenFile.isEmpty()) return;
    // A dialog may answer with a file address as well as a path.
    const QString path = chosenFile.startsWith(QLatin1String("file:")) ? QUrl(chosenFile).toLocalFile() : chosenFile;
    // Takes the parent folder of the chosen file. If that folder does not exist, the previously
    // remembered one stays.
    const QString folder = QFileInfo(path).absolutePath();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) lastFolder() = folder;
}

void PictureFolder::remember(const QStringList& chosenFiles) {
    if (!chosenFiles.isEmpty()) remember(chosenFiles.first());
}

void PictureFolder::resetForTest() { lastFolder().clear(); }

}  // namespace quilta
