/*
 * Picks a directory for each kind of file and tries to create it, closed to other users, before
 * returning the path. Nothing is cached, so each call checks the folder again.
 */
#include "app_paths.h"

#include "app_profile.h"
#include "core/base/owner_only.h"

#include <QtCore/QDir>
#include <QtCore/QLoggingCategory>
#include <QtCore/QStandardPaths>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcPaths, "quilta-paths")

// The profile's sub-folder when this run has a profile, else the standard location.
QString ensured(QStandardPaths::StandardLocation location, const char* profileSubDir) {
    QString dir = AppProfile::subDir(QString::fromLatin1(profileSubDir));
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(location);
    } else if (!OwnerOnly::ensureFolder(AppProfile::dir())) {
        qCWarning(lcPaths) << "cannot keep the profile folder to its owner" << AppProfile::dir();
    }
    // If the restricted folder cannot be made, a plain one is tried, so a warning is logged but
    // the caller still gets the path.
    if (!dir.isEmpty() && !OwnerOnly::ensureFolder(dir)) {
        qCWarning(lcPaths) << "cannot create an owner-only" << dir;
        QDir().mkpath(dir);
    }
    return dir;
}

}  // namespace

QString AppPaths::configDir() { return ensured(QStandardPaths::AppConfigLocation, "config"); }
QString AppPaths::dataDir() { return ensured(QStandardPaths::AppDataLocation, "data"); }
QString AppPaths::databaseDir() { return dataDir(); }
QString AppPaths::cacheDir() { return ensured(QStandardPaths::CacheLocation, "cache"); }

}  // namespace quilta
