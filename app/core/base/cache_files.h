#pragma once
// The disk side of the picture caches: files written whole under a ".part" name and renamed when
// complete, and a folder kept within a size by removing the least recently modified files first.
// Plain QtCore, so every layer's cache shares it.
#include "app_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace quilta {

// "<path>.part": where a file is written until it is complete.
QUILTA_APP_EXPORT QString partFileOf(const QString& path);
// Puts the finished ".part" file in the place of `path` (replacing it); on failure the ".part"
// file is removed and false returned.
QUILTA_APP_EXPORT bool commitPartFile(const QString& path);
// Writes `bytes` to the ".part" file (readable by the owner only) and commits it; false, with
// nothing left behind, when either step fails.
QUILTA_APP_EXPORT bool writeFileWhole(const QString& path, const QByteArray& bytes);

struct CacheFolderTrim {
    // Finished files (every name not ending in ".part") may take this many bytes at most.
    qint64 maxBytes = 0;
    // Remove the ".part" files of downloads that no longer run (those not in `activeParts`).
    bool removeStaleParts = false;
    QSet<QString> activeParts;
};

// Removes the least recently modified finished files of `dir` until the rest take at most
// `maxBytes`; a file that cannot be removed ends the trim. ".part" files never count. A missing
// folder is left alone.
QUILTA_APP_EXPORT void trimCacheFolder(const QString& dir, const CacheFolderTrim& trim);

}  // namespace quilta
