// The quilta program: one instance per user, the main window, the platform services, the desktop
// channels and the deep links, then control goes to the app library.
#include "autostart_entry.h"
// The app library this program loads shows mail bodies in QtWebEngine (see sanitizer_defaults.h).
#define QUILTA_LOADS_WEB_ENGINE 1
#include "sanitizer_defaults.h"
#include "command_line.h"
#include "deep_link_relay.h"
#include "desktop_channels.h"
#include "host_profile.h"
#include "linux_desktop_platform.h"
#include "main_window.h"
#include "platform_services.h"
#include "quit_signals.h"
#include "single_instance.h"

#include <quilta/method_channel.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtWidgets/QApplication>

#include <cstdio>

#include <unistd.h>

namespace {

// Before the application exists its directory is not known: it is the program's own, found from
// /proc/self/exe (or argv[0]).
QString appLibraryPath(const char* argv0) {
    QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (exe.isEmpty()) exe = QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath();
    const QString dir = QFileInfo(exe).absolutePath();
    // A QStringList, not a braced list: string-builder temporaries would dangle there.
    const QStringList candidates{dir + QStringLiteral("/libquilta_app.so"),
                                 dir + QStringLiteral("/../lib/quilta/libquilta_app.so")};
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate)) return candidate;
    }
    return QStringLiteral("libquilta_app.so");
}

}  // namespace

int main(int argc, char** argv) {
    // Help needs no display, so it is answered before the application object exists.
    if (host::asksForHelp(argc, argv)) {
        std::fputs(qPrintable(host::usageText()), stdout);
        return 0;
    }
    // The mail body's web view (in the app library) needs shared GL contexts set before the
    // application exists; Chromium refuses to start its sandbox as root, so only there it is off.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The app library is loaded first so that its early entry point runs before the application
    // object exists (the mail body's URL scheme can only be registered then).
    QLibrary appLib(appLibraryPath(argv[0]));
    if (appLib.load())
        if (auto early = reinterpret_cast<QuiltaAppEarlyFn>(appLib.resolve(kQuiltaAppEarlySymbol))) early();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quilta"));
    QApplication::setApplicationDisplayName(QStringLiteral("QUILTA"));
    QApplication::setOrganizationName(QStringLiteral("VARENO"));
    QApplication::setDesktopFileName(QString::fromLatin1(host::kAppId));
    QApplication::setQuitOnLastWindowClosed(false);
    host::keepQtSettingsInProfile();

    // Decided once: a start by the session's autostart. The session's id is not passed on to the
    // programs this one starts.
    const QStringList arguments = QCoreApplication::arguments();
    if (const host::CommandLineCheck check = host::checkCommandLine(arguments.mid(1)); !check.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(check.error));
        return 2;
    }
    const bool launchedAsLoginItem = host::isLoginLaunch(arguments, qEnvironmentVariableIsSet("DESKTOP_AUTOSTART_ID"));
    qunsetenv("DESKTOP_AUTOSTART_ID");

    // A program already runs: it takes our arguments (and links) and shows itself.
    host::SingleInstance instance;
    switch (instance.start(arguments.mid(1))) {
    case host::SingleInstance::Role::Secondary:
        return 0;
    case host::SingleInstance::Role::Failed:
        std::fprintf(stderr, "quilta: another instance is running but does not answer\n");
        return 1;
    case host::SingleInstance::Role::Primary:
        break;
    }

    MainWindow window;
    QObject::connect(&window, &MainWindow::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // Ended from outside (log-out, shutdown, kill, the terminal or the session closing): the same
    // orderly quit as Ctrl+Q. The session manager's own end of the session quits the same way.
    host::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &host::QuitSignals::quitRequested, &app, [](int number) {
        std::fprintf(stderr, "quilta: signal %d, quitting\n", number);
        // exit, not quit: quit asks the windows first, and the main window only hides.
        QCoreApplication::exit(0);
    }, Qt::QueuedConnection);
    host::registerPlatformServices();

    host::LinuxDesktopPlatform::Options options;
    options.launchedAsLoginItem = launchedAsLoginItem;
    host::LinuxDesktopPlatform platform(&window, options);

    // The handlers refer to the platform, so the messenger goes first at the end.
    quilta::bridge::Messenger messenger;
    host::installDesktopChannels(window, messenger, platform);

    host::DeepLinkRelay links(&messenger);
    links.add(host::DeepLinkRelay::linksIn(arguments.mid(1)));
    links.install();
    QObject::connect(&instance, &host::SingleInstance::messageReceived, &window,
                     [&window, &links](const QStringList& later, const QString&) {
                         links.add(host::DeepLinkRelay::linksIn(later));
                         // A start by the session's autostart while we run changes nothing on screen.
                         if (!later.contains(QLatin1String(host::kAutostartFlag))) window.reopen();
                     });

    auto entry = reinterpret_cast<QuiltaAppMainFn>(appLib.resolve(kQuiltaAppMainSymbol));
    if (!entry) {
        std::fprintf(stderr, "quilta: cannot load the app library: %s\n", qPrintable(appLib.errorString()));
        return 1;
    }
    window.show();
    entry(window.renderView(), &messenger);
    return app.exec();
}
