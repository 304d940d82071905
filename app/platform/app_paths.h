#pragma once
// Where the application keeps its files. Every directory comes from QStandardPaths (tests turn on
// its test mode), or lies in the run's profile folder when it has one (AppProfile: "config",
// "data" and "cache"), and exists once returned.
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
