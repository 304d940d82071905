// Runs the registered test classes: `--class Name` runs one, no flag runs them all. Other
// arguments go to QtTest unchanged (for example -v2 or a test function name).
#include "sanitizer_defaults.h"
#include "support/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    // The mail body's web view: shared GL contexts before the application exists (the engine
    // crashes without them when loaded from a library), and Chromium's sandbox off only as root.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    const char* only = nullptr;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc) { only = argv[++i]; continue; }
        rest.push_back(argv[i]);
    }
    int restc = int(rest.size());
    int code = 0;
    {
        QApplication app(restc, rest.data());
        // Test programs run side by side: each gets folders of its own under the test-mode
        // locations (data, config, cache and settings follow the application's name), so one
        // program's voice notes, caches or settings never meet another's. They go at the end.
        QApplication::setApplicationName(QStringLiteral("quilta-tests-%1").arg(QCoreApplication::applicationPid()));
        const QStringList ownFolders{QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation),
                                     QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                                     QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                                     QStandardPaths::writableLocation(QStandardPaths::CacheLocation)};
        const auto removeOwnFolders = [&ownFolders] {
            for (const QString& folder : ownFolders)
                if (folder.contains(QStringLiteral("quilta-tests-"))) QDir(folder).removeRecursively();
        };
        removeOwnFolders();  // a folder left by an earlier program of the same number

        int failed = 0;
        bool ran = false;
        for (const auto& entry : quilta::test::registry()) {
            if (only && std::strcmp(only, entry.name) != 0) continue;
            ran = true;
            auto object = entry.make();
            failed += QTest::qExec(object.get(), restc, rest.data());
        }
        if (!ran) std::fprintf(stderr, "no test class named %s\n", only ? only : "(any)");
        code = !ran ? 2 : failed == 0 ? 0 : 1;
        removeOwnFolders();
    }
    // Every test object and the application are gone; leave without the libraries' own
    // destructors at exit. Qt Multimedia's PulseAudio engine (a test that plays sound starts it)
    // can abort in its teardown (its thread's clean-up against pa_threaded_mainloop_stop) after
    // every test passed, which would fail the run for nothing of ours. (_exit, not std::_Exit: the
    // thread sanitizer sums up its run there, and fails a program that had a report.)
    std::fflush(nullptr);
    ::_exit(code);
}
