#pragma once
// Start at login on freedesktop systems: an autostart entry in the user's configuration folder,
// "$XDG_CONFIG_HOME/autostart/quilta.desktop", whose Exec line passes "--autostart". A run with a
// profile of its own keeps the entry in the profile, where the session never looks (host_profile.h).
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace host {

inline constexpr const char* kAppId = "quilta";
inline constexpr const char* kAutostartFlag = "--autostart";

class AutostartEntry {
public:
    // `autostartDir` empty: defaultDir().
    // `program` empty: this program's path.
    explicit AutostartEntry(QString autostartDir = {}, QString program = {});

    // The user's "autostart" folder under the generic configuration folder; with a profile, the
    // "autostart" folder in the profile's configuration folder.
    static QString defaultDir();
    QString filePath() const;
    const QString& program() const { return program_; }

    // Read from the disk on every call: true only when the entry exists and is not switched off
    // (Hidden=true or X-GNOME-Autostart-enabled=false).
    bool isEnabled() const;
    // Writes (atomically) or removes the entry. Returns a message for the user on failure.
    std::optional<QString> setEnabled(bool enabled) const;

    // The entry's text as it is written.
    QByteArray contents() const;

private:
    QString dir_;
    QString program_;
};

// Whether this process was started by the session's autostart: the flag "--autostart" among the
// arguments, or a DESKTOP_AUTOSTART_ID handed over by the session manager.
bool isLoginLaunch(const QStringList& arguments, bool hasDesktopAutostartId);

}  // namespace host
