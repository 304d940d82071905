/*
 * Switches start at login on or off by writing or deleting one .desktop file, and reads the state
 * back from that file. The constructor settles the folder and the program path, and the file name
 * is fixed by kAppId, so reading, writing and removing meet at the same path. The flag that
 * contents() puts on the Exec line is the one isLoginLaunch() looks for when the session starts
 * the program.
 */
#include "autostart_entry.h"

#include "desktop_entry.h"
#include "host_profile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

namespace host {

AutostartEntry::AutostartEntry(QString autostartDir, QString program)
    : dir_(autostartDir.isEmpty() ? defaultDir() : std::move(autostartDir)),
      program_(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program)) {}

QString AutostartEntry::defaultDir() {
    const QString profileConfig = profileConfigDir();
    if (!profileConfig.isEmpty()) return profileConfig + QStringLiteral("/autostart");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString AutostartEntry::filePath() const {
    return dir_ + QLatin1Char('/') + QLatin1String(kAppId) + QStringLiteral(".desktop");
}

bool AutostartEntry::isEnabled() const {
    const std::optional<DesktopEntry> entry = DesktopEntry::load(filePath());
    if (!entry) return false;
    if (entry->boolValue(QStringLiteral("Hidden"), false)) return false;
    // An entry without this key counts as switched on, as does one whose value is neither true nor
    // false.
    return entry->boolValue(QStringLiteral("X-GNOME-Autostart-enabled"), true);
}

QByteArray AutostartEntry::contents() const {
    // Two layers of escaping apply: quoting for the command line here, string escaping when the
    // line is put together below. A program at /opt/a$b is quoted as "/opt/a\$b" and lands in the
    // file as "/opt/a\\$b".
    const QString exec = quoteExecArgument(program_) + QLatin1Char(' ') + QLatin1String(kAutostartFlag);
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=QUILTA\n");
    text += QStringLiteral("Comment=Start QUILTA when you sign in\n");
    text += QStringLiteral("Exec=") + escapeDesktopString(exec) + QLatin1Char('\n');
    text += QStringLiteral("Icon=") + QLatin1String(kAppId) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

std::optional<QString> AutostartEntry::setEnabled(bool enabled) const {
    const QString path = filePath();
    if (!enabled) {
        const QFileInfo info(path);
        // exists() follows links and is false for a dangling one, so isSymLink() is asked too;
        // otherwise such a link would be left behind.
        if (!info.exists() && !info.isSymLink()) return std::nullopt;
        QFile file(path);
        if (!file.remove())
            return QStringLiteral("Could not remove the autostart entry %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return std::nullopt;
    }
    if (!QDir().mkpath(dir_))
        return QStringLiteral("Could not create the autostart folder %1").arg(QDir::toNativeSeparators(dir_));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Could not write the autostart entry %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    // A failed write is remembered by QSaveFile and makes commit() return false, so the check
    // below covers both.
    file.write(contents());
    if (!file.commit())
        return QStringLiteral("Could not write the autostart entry %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return std::nullopt;
}

bool isLoginLaunch(const QStringList& arguments, bool hasDesktopAutostartId) {
    // The first argument is the program itself.
    return hasDesktopAutostartId || arguments.mid(1).contains(QLatin1String(kAutostartFlag));
}

}  // namespace host
