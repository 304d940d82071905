#pragma once
// Folders and files only their owner may read: every folder of the app's profile is 0700 and every
// file in it 0600, whatever the umask. Everything the app keeps for itself (preferences, the
// database, caches, outbox copies, previews) is made through here; files saved for the user on
// purpose (Downloads, exports) are not, and keep the user's normal mode.
#include "app_export.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QString>

namespace quilta {

class QUILTA_APP_EXPORT OwnerOnly {
public:
    static constexpr QFileDevice::Permissions kFolderMode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    static constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    // `path` as a real folder of this user's, 0700: every missing folder on the way is made 0700,
    // an existing one narrowed to 0700. False (and nothing narrowed) when `path` is a symbolic
    // link, not a folder or someone else's, or cannot be made.
    static bool ensureFolder(const QString& path);
    // The folder holding `filePath`, as ensureFolder.
    static bool ensureParentFolder(const QString& filePath);

    // Opens `file`; a file it creates is 0600 from its first byte, an existing one is narrowed.
    static bool open(QFile& file, QIODevice::OpenMode mode);
    // Opens a whole-file write whose result is 0600 (QSaveFile keeps an existing file's mode and
    // gives a new one the umask's).
    static bool open(QSaveFile& file, QIODevice::OpenMode mode = QIODevice::WriteOnly);
    // Writes `bytes` as the whole of `path` (0600) in one step; false, nothing changed, on failure.
    static bool writeWhole(const QString& path, const QByteArray& bytes);

    // `path` exists as a file of ours, 0600 (made empty when missing): for files a library creates
    // and then keeps the mode of (the SQLite database, whose journals take the main file's mode;
    // QSettings' file).
    static bool ensureFile(const QString& path);
    // Narrows an existing file or folder (not following a symbolic link) to 0600 / 0700.
    static bool narrow(const QString& path);

    // The mode a file saved for the user gets (0666 less the process's umask).
    static QFileDevice::Permissions userFileMode();
};

}  // namespace quilta
