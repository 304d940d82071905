/*
 * Works out one folder per user and mailbox beneath a common root, and deletes what has aged
 * there. Paths are computed afresh on each call from the application state; what the code itself
 * remembers is a base directory override and the time of the last sweep, both static in this
 * process. Asking for the current folder runs a sweep first, then makes and checks the root, user
 * and mailbox levels in turn, throwing if one is refused. Removal works on whole trees: one
 * user's, or the root.
 */
#include "mail/core/mail_file_dirs.h"

#include "core/base/owner_only.h"
#include "mail/core/app_state.h"
#include "platform/app_paths.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace lettra {

namespace {

QString& mfdBase() {
    static QString base;
    return base;
}

// Invalid until the first sweep, which is how sweep() recognises the first one of a run.
QDateTime& mfdLastSweep() {
    static QDateTime last;
    return last;
}

// Keeps the first 16 hex digits, 64 bits of the digest, so the result is always a plain file name.
QString mfdHash(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

[[noreturn]] void mfdFail(const QString& what) { throw std::runtime_error(what.toStdString()); }

// One private folder: made 0700, never a link, never someone else's, never open to others.
void mfdPrivate(const QString& dir) {
    if (!quilta::OwnerOnly::ensureFolder(dir)) mfdFail(QStringLiteral("the files directory is not private"));
}

void mfdRemoveTree(const QString& dir) {
    if (dir.isEmpty()) return;
    const QFileInfo info(dir);
    // A link in place of the folder is removed itself, never followed.
    if (info.isSymLink()) {
        QFile::remove(dir);
        return;
    }
    if (info.isDir()) QDir(dir).removeRecursively();
}

}  // namespace

void MailFileDirs::setBaseForTest(const QString& base) {
    mfdBase() = base;
    mfdLastSweep() = QDateTime();
}

QString MailFileDirs::root() {
    const QString base = mfdBase().isEmpty() ? quilta::AppPaths::cacheDir() : mfdBase();
    return base.isEmpty() ? QString() : QDir(base).filePath(QLatin1String(kFolder));
}

// Lower-casing gives "Ann@x" and "ann@x" one folder. "nobody" is not 16 hex digits, so it cannot
// equal a hashed key.
QString MailFileDirs::userKey() {
    const AppState& s = AppState::instance();
    QString who;
    if (s.host()) who = s.host()->owner();
    if (who.isEmpty() && s.me()) who = s.me()->email;
    return who.isEmpty() ? QStringLiteral("nobody") : mfdHash(QStringLiteral("user\n") + who.toLower());
}

QString MailFileDirs::mailboxKey() { return mfdHash(QStringLiteral("mailbox\n") + AppState::instance().cacheScope().toLower()); }

QString MailFileDirs::current() {
    const QString top = root();
    if (top.isEmpty()) mfdFail(QStringLiteral("no cache directory"));
    // Old files go first (a folder the sweep leaves empty is made again below).
    sweep();
    mfdPrivate(top);
    const QString user = QDir(top).filePath(userKey());
    mfdPrivate(user);
    const QString box = QDir(user).filePath(mailboxKey());
    mfdPrivate(box);
    return box;
}

void MailFileDirs::removeUser() { removeUser(userKey()); }

void MailFileDirs::removeUser(const QString& key) {
    const QString top = root();
    // The key must be a single path segment: "..", ".hidden" and "a/b" are refused, as joining
    // them could reach outside the user's folder.
    if (top.isEmpty() || key.isEmpty() || key.contains(QLatin1Char('/')) || key.startsWith(QLatin1Char('.'))) return;
    mfdRemoveTree(QDir(top).filePath(key));
}

void MailFileDirs::removeAll() { mfdRemoveTree(root()); }

int MailFileDirs::sweep(const QDateTime& now, bool force) {
    // After a sweep at 10:00:00, a call at 10:59:59 returns 0 and one at 11:00:00 runs. The last
    // test lets a sweep run when the clock was set back, where secsTo() is negative.
    if (!force && mfdLastSweep().isValid() && mfdLastSweep().secsTo(now) < 3600 && mfdLastSweep() <= now) return 0;
    const bool firstOfRun = !mfdLastSweep().isValid();
    mfdLastSweep() = now;
    const QString top = root();
    if (top.isEmpty() || !QFileInfo(top).isDir() || QFileInfo(top).isSymLink()) return 0;
    const QDateTime limit = now.addSecs(-kMaxAgeSecs);
    int removed = 0;
    QStringList folders;
    QDirIterator it(top, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // A link to a folder is handled as a file, so rmdir is never tried on it.
        if (info.isDir() && !info.isSymLink()) {
            folders.append(info.filePath());
            continue;
        }
        const bool leftPreview = firstOfRun && info.fileName().startsWith(QLatin1String(kPreviewPrefix));
        if ((leftPreview || info.lastModified().toUTC() < limit) && QFile::remove(info.filePath())) ++removed;
    }
    // Deepest first: folders left empty go too (the root stays).
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // rmdir fails on a folder that still holds something, which leaves folders in use alone.
    for (const QString& f : std::as_const(folders)) QDir().rmdir(f);
    return removed;
}

}  // namespace lettra
