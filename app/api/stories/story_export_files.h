#pragma once
// The JPEG files made from edited story photos wait here until they are uploaded. The folder is
// the signed-in user's own private (0700) folder, created exclusively and never through a
// symbolic link; it is neither the shared temporary folder nor the media cache (whose prune
// would remove a file still waiting in the send queue). A file goes once its story is uploaded;
// the whole folder is emptied when the store is cleared and when it starts.
#include "app_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT StoryExportFiles {
public:
    // The folder, created when needed (none when it cannot be made safely).
    static std::optional<QString> resolveDir();
    // Writes `jpeg` to a new file of the folder (exclusive create); none on failure.
    static std::optional<QString> write(const QByteArray& jpeg);
    // True when `file` lies in the export folder.
    static bool owns(const QString& file);
    // Removes `file` when it lies in the export folder.
    static void release(const QString& file);
    // Removes every file of the folder except those in `keep`.
    static void sweep(const QSet<QString>& keep = {});
    // Forgets the folder (tests, sign-out).
    static void resetForTest();
};

}  // namespace quilta
