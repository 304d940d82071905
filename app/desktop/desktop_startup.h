#pragma once
// Start at login: the user's choices and the host's login item ("quilta/desktop" channel).
// Notifies `changed()` after every change; the settings screen shows `error()`.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta {

class QUILTA_APP_EXPORT DesktopStartup : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kStartMinimizedKey = "desktop_start_minimized";
    static constexpr const char* kInitializedKey = "desktop_startup_initialized";
    static constexpr const char* kAutostartFlag = "--autostart";
    static constexpr const char* kStateNotApplied = "startup_state_not_applied";

    static DesktopStartup& I();
    static void resetForTest();

    bool enabled() const { return enabled_; }
    bool startMinimized() const { return startMinimized_; }
    bool busy() const { return busy_; }
    const QString& error() const { return error_; }

    // Reads the choices, switches start at login on at the very first run of an installation
    // (not of a run with a profile of its own, see AppProfile), then reads the host's state. Never fails: a failure lands in error().
    QCoro::Task<void> init();
    // True for "--autostart" among the arguments, else the host's answer (false when it has
    // none). A failing host call throws.
    QCoro::Task<bool> launchedAtLogin(QStringList arguments);
    // Asks the host to switch the login item, then reads it back. Ignored while busy.
    QCoro::Task<void> setEnabled(bool enabled);
    void setMinimized(bool value);

signals:
    void changed();

private:
    DesktopStartup() = default;
    bool enabled_ = false;
    bool startMinimized_ = true;
    bool busy_ = false;
    QString error_;
};

}  // namespace quilta
