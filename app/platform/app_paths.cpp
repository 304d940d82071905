#include "app_paths.h"

#include <QtCore/QDir>
#include <QtCore/QLoggingCategory>
#include <QtCore/QStandardPaths>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcPaths, "quilta-paths")

QString ensured(QStandardPaths::StandardLocation location) {
    const QString dir = QStandardPaths::writableLocation(location);
    if (!dir.isEmpty() && !QDir().mkpath(dir)) qCWarning(lcPaths) << "cannot create" << dir;
    return dir;
}

}  // namespace

QString AppPaths::configDir() { return ensured(QStandardPaths::AppConfigLocation); }
QString AppPaths::dataDir() { return ensured(QStandardPaths::AppDataLocation); }
QString AppPaths::databaseDir() { return dataDir(); }
QString AppPaths::cacheDir() { return ensured(QStandardPaths::CacheLocation); }

}  // namespace quilta
