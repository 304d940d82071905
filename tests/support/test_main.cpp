// Runs the registered test classes: `--class Name` runs one, no flag runs them all. Other
// arguments go to QtTest unchanged (for example -v2 or a test function name).
#include "sanitizer_defaults.h"
#include "support/test_registry.h"

#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <cstdio>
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
    QApplication app(restc, rest.data());
    QApplication::setApplicationName(QStringLiteral("quilta-tests"));

    int failed = 0;
    bool ran = false;
    for (const auto& entry : quilta::test::registry()) {
        if (only && std::strcmp(only, entry.name) != 0) continue;
        ran = true;
        auto object = entry.make();
        failed += QTest::qExec(object.get(), restc, rest.data());
    }
    if (!ran) {
        std::fprintf(stderr, "no test class named %s\n", only ? only : "(any)");
        return 2;
    }
    return failed == 0 ? 0 : 1;
}
