// The quilta program: opens the main window, registers the platform services, installs the
// desktop channels and hands control to the app library.
#include "main_window.h"
#include "platform_services.h"

#include <quilta/method_channel.h>

#include <QtCore/QDir>
#include <QtCore/QLibrary>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace {

QString appLibraryPath() {
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString candidate : {dir + QStringLiteral("/libquilta_app.so"),
                                     dir + QStringLiteral("/../lib/quilta/libquilta_app.so")}) {
        if (QFileInfo::exists(candidate)) return candidate;
    }
    return QStringLiteral("libquilta_app.so");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quilta"));
    QApplication::setApplicationDisplayName(QStringLiteral("QUILTA"));
    QApplication::setOrganizationName(QStringLiteral("VARENO"));
    QApplication::setDesktopFileName(QStringLiteral("quilta"));
    QApplication::setQuitOnLastWindowClosed(false);

    MainWindow window;
    quilta::bridge::Messenger messenger;
    host::registerPlatformServices();
    window.setDesktopChannel(std::make_unique<quilta::bridge::MethodChannel>(&messenger, QStringLiteral("quilta/desktop")));

    QLibrary appLib(appLibraryPath());
    auto entry = reinterpret_cast<QuiltaAppMainFn>(appLib.resolve(kQuiltaAppMainSymbol));
    if (!entry) {
        std::fprintf(stderr, "quilta: cannot load the app library: %s\n", qPrintable(appLib.errorString()));
        return 1;
    }
    window.show();
    entry(window.renderView(), &messenger);
    return app.exec();
}
