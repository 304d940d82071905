/*
 * Writes cache files so that a reader of the final name does not meet half-written data, and trims
 * a folder by age. The bytes go to a neighbouring part file, which takes the final name only after
 * a full write and flush. The trim treats such part files apart from finished ones.
 */
#include "core/base/cache_files.h"

#include "core/base/owner_only.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QList>

#include <algorithm>

namespace quilta {

QString partFileOf(const QString& path) { return path + QStringLiteral(".part"); }

bool commitPartFile(const QString& path) {
    const QString part = partFileOf(path);
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    QFile::remove(path);
    if (QFile::rename(part, path)) return true;
    QFile::remove(part);
    return false;
}

bool writeFileWhole(const QString& path, const QByteArray& bytes) {
    const QString partPath = partFileOf(path);
    {
        // The inner scope closes the file before the rename, which Windows can refuse for an open
        // file.
        QFile part(partPath);
        if (!OwnerOnly::open(part, QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        if (part.write(bytes) != bytes.size() || !part.flush()) {
            part.close();
            QFile::remove(partPath);
            return false;
        }
    }
    return commitPartFile(path);
}

void trimCacheFolder(const QString& dir, const CacheFolderTrim& trim) {
    const QDir folder(dir);
    if (dir.isEmpty() || !folder.exists()) return;
    struct Entry {
        QString path;
        qint64 size;
        QDateTime modified;
    };
    QList<Entry> files;
    qint64 total = 0;
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& info : entries) {
        if (info.fileName().endsWith(QLatin1String(".part"))) {
            // activeParts holds bare file names, not paths.
            if (trim.removeStaleParts && !trim.activeParts.contains(info.fileName())) QFile::remove(info.absoluteFilePath());
            continue;
        }
        files.append({info.absoluteFilePath(), info.size(), info.lastModified()});
        total += info.size();
    }
    if (total <= trim.maxBytes) return;
    std::stable_sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) { return a.modified < b.modified; });
    // With sizes 40, 30 and 50 from oldest to newest and a limit of 100, the total of 120 drops to
    // 80 after the first removal and the loop stops.
    for (const Entry& f : files) {
        if (total <= trim.maxBytes) break;
        if (!QFile::remove(f.path)) break;  // a file that vanished or cannot go ends the trim
        total -= f.size;
    }
}

}  // namespace quilta
