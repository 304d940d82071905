/*
 * Carries out desktop requests with launcher entries, child processes and D-Bus. Opening a file
 * runs from scanning and ranking applications through a non-modal chooser to a detached start;
 * revealing a file is an asynchronous bus call. Both report through a callback wrapped so that
 * several signals may compete to answer and the first one wins. That callback usually runs after
 * the method has returned, but a missing bus connection answers before it does.
 */
#include "linux_desktop_platform.h"

#include "desktop_entry.h"
#include "open_with_dialog.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMimeDatabase>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>

Q_LOGGING_CATEGORY(lcDesktop, "quilta-desktop")

namespace host {

namespace {

// Calls `done` exactly once, also when whatever was to call it goes away first.
class OnceBool {
public:
    explicit OnceBool(std::function<void(bool)> done) : done_(std::move(done)) {}
    void operator()(bool value) {
        // The stored function is emptied before it is called, so a second call, even one made from
        // inside the callback, finds nothing to run. An empty function is skipped.
        if (auto d = std::exchange(done_, nullptr)) d(value);
    }
private:
    std::function<void(bool)> done_;
};

}  // namespace

// The autostart entry is built from options_, not from the moved-from parameter, so options_ must
// stay declared before autostart_ in the class.
LinuxDesktopPlatform::LinuxDesktopPlatform(QWidget* window, Options options, QObject* parent)
    : QObject(parent), window_(window), options_(std::move(options)), autostart_(options_.autostartDir, options_.program) {
    if (!options_.launcher) {
        // True means only that the process was started; it runs on independently and its exit code
        // is not seen.
        options_.launcher = [](const QString& program, const QStringList& arguments, const QString& workingDirectory) {
            return QProcess::startDetached(program, arguments, workingDirectory);
        };
    }
}

bool LinuxDesktopPlatform::startupEnabled() const {
    return autostart_.isEnabled();
}

std::optional<QString> LinuxDesktopPlatform::setStartupEnabled(bool enabled) {
    // An empty result means success; otherwise the failure text is logged and handed on to the
    // caller.
    const std::optional<QString> failure = autostart_.setEnabled(enabled);
    if (failure) qCWarning(lcDesktop) << "start at login could not be changed:" << *failure;
    return failure;
}

void LinuxDesktopPlatform::openWith(const QString& path, std::function<void(bool)> done) {
    const QStringList dirs = options_.applicationDirs.isEmpty()
                                 ? QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)
                                 : options_.applicationDirs;
    QList<ApplicationInfo> apps = scanApplications(dirs);
    // Our own launcher entry is taken out before ranking, so the recommended count matches the
    // list the dialog receives.
    apps.removeIf([](const ApplicationInfo& app) { return app.id == QLatin1String(kAppId) + QStringLiteral(".desktop"); });
    int recommended = 0;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    apps = rankApplicationsFor(apps, type, &recommended);

    // A free-standing window, not tied to the main window, and not modal: other calls go on.
    auto* dialog = new OpenWithDialog(QFileInfo(path).fileName(), apps, recommended);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shared, because two connections hold it and either may be the one to answer.
    auto finish = std::make_shared<OnceBool>(std::move(done));
    // Closing or cancelling gives a code other than Accepted and answers false. The dialog can
    // still be asked for its choice here, because delete-on-close takes effect only later.
    connect(dialog, &QDialog::finished, this, [this, dialog, path, finish](int code) {
        if (code != QDialog::Accepted) return (*finish)(false);
        const std::optional<ApplicationInfo> app = dialog->chosen();
        (*finish)(app && launch(*app, path));
    });
    // Answers for a dialog destroyed without having finished. After a normal end this runs too,
    // but the answer is already spent: accepted and started gives true once, and this false goes
    // nowhere.
    connect(dialog, &QObject::destroyed, this, [finish] { (*finish)(false); });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

bool LinuxDesktopPlatform::launch(const ApplicationInfo& app, const QString& path) const {
    // The chooser may have stayed open for a long time, so the file is checked again just before
    // the start.
    if (!QFileInfo::exists(path)) {
        qCInfo(lcDesktop) << "open with: the file is gone";
        return false;
    }
    // For example, "viewer %f" with /tmp/a.txt gives the program viewer and the single argument
    // /tmp/a.txt.
    const std::optional<ExecCommand> command = expandExec(app.exec, path);
    if (!command) {
        qCWarning(lcDesktop) << "open with: the launcher entry" << app.id << "has an unusable Exec line";
        return false;
    }
    const bool started = options_.launcher(command->program, command->arguments, app.workingDirectory);
    if (!started) qCWarning(lcDesktop) << "open with: could not start" << command->program;
    return started;
}

void LinuxDesktopPlatform::revealFile(const QString& path, std::function<void(bool)> done) {
    const QDBusConnection bus = options_.busConnection.isEmpty() ? QDBusConnection::sessionBus()
                                                                 : QDBusConnection(options_.busConnection);
    if (!bus.isConnected()) {
        done(false);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(options_.fileManagerService,
                                                          QStringLiteral("/org/freedesktop/FileManager1"),
                                                          QStringLiteral("org.freedesktop.FileManager1"),
                                                          QStringLiteral("ShowItems"));
    const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    message << QStringList{uri} << QString();
    // Returns at once; the reply, an error or the timeout arrives later through the watcher.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, options_.revealTimeoutMs), this);
    auto finish = std::make_shared<OnceBool>(std::move(done));
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, finish] {
        if (watcher->isError()) qCInfo(lcDesktop) << "reveal: no file manager answered:" << watcher->error().name();
        (*finish)(!watcher->isError());
        // Deferred, since the watcher is still emitting the signal being handled.
        watcher->deleteLater();
    });
    connect(watcher, &QObject::destroyed, this, [finish] { (*finish)(false); });
}

void LinuxDesktopPlatform::showCharacterPalette() {
    // Freedesktop systems have no shared character palette to bring up.
}

// True while any window of the program is active, the chooser included, not just the main one.
bool LinuxDesktopPlatform::applicationActive() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void LinuxDesktopPlatform::requestAttention() {
    // The guarded pointer turns null when the window is deleted, and the request then does
    // nothing.
    if (window_) QApplication::alert(window_, options_.attentionMs);
}

}  // namespace host
