/*
 * Makes, opens and narrows files and folders for the current user alone, reporting failure as
 * false. ensureFolder walks up to the nearest existing folder, makes the missing ones inward and
 * then checks the target itself. The file functions set the mode at creation or just after
 * opening, while userFileMode instead works out the ordinary mode that the umask allows.
 */
#include "core/base/owner_only.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quilta {

namespace {

bool ownFolder(const QByteArray& native) {
    // lstat describes a link itself, so a symbolic link to a folder fails the S_ISDIR test.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// Made here and now with 0700, or an existing real folder of ours.
bool makeOne(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is let through because the folder may have appeared since the walk; ownFolder then
    // decides, and turns down a plain file of that name.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    return ownFolder(native);
}

}  // namespace

bool OwnerOnly::ensureFolder(const QString& path) {
    if (path.isEmpty()) return false;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // Make the missing folders from the outermost one in.
    QStringList missing;
    QString walk = clean;
    while (!walk.isEmpty()) {
        const QFileInfo info(walk);
        // exists() follows links and is false for a dangling one, so isSymLink is needed to stop
        // there.
        if (info.exists() || info.isSymLink()) break;
        // Prepending puts the outermost first: with only /a present, /a/b/c gives /a/b, then
        // /a/b/c.
        missing.prepend(walk);
        const QString up = info.absolutePath();
        // The root is its own parent, which ends the walk.
        if (up == walk) break;
        walk = up;
    }
    for (const QString& folder : std::as_const(missing)) {
        // A failure part way leaves the folders already made in place.
        if (!makeOne(folder)) return false;
        // mkdir's mode passes through the umask; a strict one may have left less than 0700
        if (::chmod(QFile::encodeName(folder).constData(), 0700) != 0) return false;
    }
    const QByteArray native = QFile::encodeName(clean);
    if (!ownFolder(native)) return false;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) return false;
    // The mask 07777 takes in the setuid, setgid and sticky bits, so 02700 is also reset.
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0) return false;
    return true;
}

bool OwnerOnly::ensureParentFolder(const QString& filePath) {
    return ensureFolder(QFileInfo(filePath).absolutePath());
}

bool OwnerOnly::open(QFile& file, QIODevice::OpenMode mode) {
    if (!file.open(mode, kFileMode)) return false;
    // a file that was there already keeps its mode through open()
    if (mode & (QIODevice::WriteOnly | QIODevice::Append)) file.setPermissions(kFileMode);
    return true;
}

bool OwnerOnly::open(QSaveFile& file, QIODevice::OpenMode mode) {
    if (!file.open(mode)) return false;
    // the permissions of the temporary file, which the commit renames into place
    file.setPermissions(kFileMode);
    return true;
}

bool OwnerOnly::writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!open(file)) return false;
    // After a short or failed write the temporary file is discarded and whatever stood at the path
    // remains.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool OwnerOnly::ensureFile(const QString& path) {
    if (path.isEmpty()) return false;
    const QByteArray native = QFile::encodeName(path);
    // Without O_TRUNC existing content stays, and O_NOFOLLOW makes the open fail when the last
    // part of the path is a symbolic link.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat st {};
    // The checks and the mode change use the descriptor, so they concern the same file even if the
    // path is renamed meanwhile.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
    if (ok && (st.st_mode & 07777) != 0600) ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

bool OwnerOnly::narrow(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // Links are refused here because chmod would follow them to their target.
    if (path.isEmpty() || ::lstat(native.constData(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
    const mode_t want = S_ISDIR(st.st_mode) ? 0700 : 0600;
    if ((st.st_mode & 07777) == want) return true;
    return ::chmod(native.constData(), want) == 0;
}

QFileDevice::Permissions OwnerOnly::userFileMode() {
    // read, not set and restored: umask() is process-wide and another thread may be making a file
    mode_t mask = 022;
    // If the file or its Umask line cannot be read, the mask stays 022 and the result is 0644.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            // The value is octal text: "0077" read in base 8 leaves 0600 of 0666.
            const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) mask = mode_t(value);
            break;
        }
    }
    QFileDevice::Permissions p;
    const mode_t mode = 0666 & ~mask;
    if (mode & S_IRUSR) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP) p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH) p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) p |= QFileDevice::WriteOther;
    return p;
}

}  // namespace quilta
