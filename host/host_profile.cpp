/*
 * Derives every profile path and the tag from one environment variable, read anew on each call;
 * unset or blank means no profile throughout.
 */
#include "host_profile.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QSettings>

namespace host {

QString profileDir() {
    const QString given = qEnvironmentVariable(kProfileEnv).trimmed();
    if (given.isEmpty()) return {};
    // A relative value depends on the current directory: "demo" becomes /tmp/demo when that is
    // /tmp.
    return QDir::cleanPath(QDir::current().absoluteFilePath(given));
}

QString profileConfigDir() {
    const QString root = profileDir();
    return root.isEmpty() ? QString() : root + QStringLiteral("/config");
}

QString profileTag() {
    const QString root = profileDir();
    if (root.isEmpty()) return {};
    // Twelve hex digits, 48 bits of the hash, keep the name short.
    return QString::fromLatin1(QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

void keepQtSettingsInProfile() {
    const QString config = profileConfigDir();
    if (config.isEmpty()) return;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
}

}  // namespace host
