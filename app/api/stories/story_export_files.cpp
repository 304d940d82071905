/*
 * Writes JPEG bytes into a folder of the signed-in user and hands back the path, then removes such
 * files one at a time or in a sweep. Writing and sweeping go through resolveDir(), which makes or
 * reuses the folder and remembers it in one process-wide state. The ownership check looks only at
 * that remembered folder, so it answers no until resolveDir() has succeeded once. The state has no
 * lock, so calls belong on one thread.
 */
#include "api/stories/story_export_files.h"

#include "api/stories/story_media_cache.h"
#include "core/base/owner_only.h"
#include "core/net/session.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quilta {

using namespace Qt::Literals::StringLiterals;

namespace {

struct StoryExportState {
    std::optional<QString> dir;
    qint64 userId = -1;
    int seq = 0;
};

StoryExportState& storyExportState() {
    static StoryExportState s;
    return s;
}

}  // namespace

std::optional<QString> StoryExportFiles::resolveDir() {
    StoryExportState& s = storyExportState();
    const qint64 uid = Session::I().userId();
    // The user id is compared too: after a switch from user 7 to user 9 the remembered u7 folder
    // no longer matches and u9 is resolved. A folder deleted meanwhile is made again.
    if (s.dir && s.userId == uid && QFileInfo(*s.dir).isDir()) return s.dir;
    const QString base = StoryMediaCache::baseDir();
    if (base.isEmpty()) return std::nullopt;
    const QString root = QDir(base).filePath(u"quilta_story_exports"_s);
    const QString mine = QDir(root).filePath(u"u"_s + QString::number(uid));
    // The root comes first because the user's folder lies inside it. The state changes only after
    // both succeed.
    if (!OwnerOnly::ensureFolder(root) || !OwnerOnly::ensureFolder(mine)) return std::nullopt;
    s.dir = mine;
    s.userId = uid;
    return s.dir;
}

std::optional<QString> StoryExportFiles::write(const QByteArray& jpeg) {
    const std::optional<QString> dir = resolveDir();
    if (!dir) return std::nullopt;
    StoryExportState& s = storyExportState();
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The counter keeps two files written in the same millisecond apart, and gives each new
        // attempt another name.
        const QString path = QDir(*dir).filePath(
            u"story_%1_%2.jpg"_s.arg(QDateTime::currentMSecsSinceEpoch()).arg(++s.seq));
        const QByteArray native = QFile::encodeName(path);
        // O_EXCL refuses a name that already exists, so no earlier file is overwritten; mode 0600
        // leaves the file to its owner.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        qsizetype done = 0;
        bool ok = true;
        while (done < jpeg.size()) {
            const ssize_t n = ::write(fd, jpeg.constData() + done, size_t(jpeg.size() - done));
            if (n <= 0) {
                // A signal may interrupt the write before any byte is taken; the loop then repeats
                // from the same offset.
                if (n < 0 && errno == EINTR) continue;
                ok = false;
                break;
            }
            done += n;
        }
        // Some file systems report a failed write only at close, so its result decides too. A
        // failed file is unlinked, which means a returned path always had all its bytes accepted.
        if (::close(fd) != 0) ok = false;
        if (!ok) {
            ::unlink(native.constData());
            return std::nullopt;
        }
        return path;
    }
    return std::nullopt;
}

bool StoryExportFiles::owns(const QString& file) {
    const std::optional<QString> dir = storyExportState().dir;
    if (!dir || file.isEmpty()) return false;
    // The parent folders must be equal, so a file in a subfolder does not count as owned.
    return QFileInfo(file).absolutePath() == QFileInfo(*dir).absoluteFilePath();
}

void StoryExportFiles::release(const QString& file) {
    if (owns(file)) QFile::remove(file);
}

// The entries of `keep` must be absolute paths, since they are compared as text with
// absoluteFilePath(). The default empty set removes every file.
void StoryExportFiles::sweep(const QSet<QString>& keep) {
    const std::optional<QString> dir = resolveDir();
    if (!dir) return;
    const QFileInfoList files = QDir(*dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : files)
        if (!keep.contains(f.absoluteFilePath())) QFile::remove(f.absoluteFilePath());
}

void StoryExportFiles::resetForTest() { storyExportState() = StoryExportState(); }

}  // namespace quilta
