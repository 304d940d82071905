#pragma once
// Where the application keeps its files. Every directory comes from QStandardPaths (tests turn on
// its test mode) and exists once returned.
#include "app_export.h"

#include <QtCore/QString>

namespace quilta {

class QUILTA_APP_EXPORT AppPaths {
public:
    // Preferences.
    static QString configDir();
    // Durable application data.
    static QString dataDir();
    // The local database; the data directory.
    static QString databaseDir();
    // Files that may be thrown away (image and media caches).
    static QString cacheDir();
};

}  // namespace quilta
