#pragma once
// The desktop facilities behind the desktop channels on freedesktop systems:
// - start at login: an XDG autostart entry (AutostartEntry);
// - launched at login: decided once at start (isLoginLaunch) and handed in;
// - open with: a chooser of the installed applications (their launcher entries), the chosen one
//   started directly with the file, never through a shell;
// - reveal: org.freedesktop.FileManager1.ShowItems on the session bus; no bus or no file manager
//   answers false, and the app then opens the file's folder itself;
// - character palette: there is none to show; the composer's own emoji panel is the way in;
// - attention: QApplication::alert on the main window for a short while (not until activation).
#include "autostart_entry.h"
#include "desktop_channels.h"
#include "desktop_entry.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>

class QWidget;

namespace host {

class LinuxDesktopPlatform : public QObject, public DesktopPlatform {
    Q_OBJECT
public:
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments, const QString& workingDirectory)>;

    struct Options {
        bool launchedAsLoginItem = false;
        QString autostartDir;          // empty: the user's autostart folder
        QString program;               // empty: this program
        QStringList applicationDirs;   // empty: the XDG applications folders
        Launcher launcher;             // empty: QProcess::startDetached
        QString busConnection;         // empty: the session bus; else a named QDBusConnection
        QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
        int revealTimeoutMs = 10000;
        int attentionMs = 3000;
    };

    LinuxDesktopPlatform(QWidget* window, Options options, QObject* parent = nullptr);

    bool launchedAsLoginItem() const override { return options_.launchedAsLoginItem; }
    bool loginItemsSupported() const override { return true; }
    bool startupEnabled() const override;
    std::optional<QString> setStartupEnabled(bool enabled) override;
    void openWith(const QString& path, std::function<void(bool)> done) override;
    void revealFile(const QString& path, std::function<void(bool)> done) override;
    void showCharacterPalette() override;
    bool applicationActive() const override;
    void requestAttention() override;

    const AutostartEntry& autostart() const { return autostart_; }

private:
    bool launch(const ApplicationInfo& app, const QString& path) const;

    QPointer<QWidget> window_;
    Options options_;
    AutostartEntry autostart_;
};

}  // namespace host
