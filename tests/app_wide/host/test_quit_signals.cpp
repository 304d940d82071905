// Ended from outside: SIGTERM, SIGINT and SIGHUP reach the event loop as a request to quit, and
// the real program quits in order (and exits normally) instead of dying where it stood.
#include "quit_signals.h"
#include "scratch_program_env.h"
#include "support/test_registry.h"

#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <csignal>

#include <unistd.h>

class TestQuitSignals : public QObject {
    Q_OBJECT
private slots:
    void signalBecomesQuitRequest_data() {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalBecomesQuitRequest() {
        QFETCH(int, number);
        host::QuitSignals signals_;
        QVERIFY(signals_.installed());
        QSignalSpy asked(&signals_, &host::QuitSignals::quitRequested);
        ::raise(number);  // without the handler this would end the test program
        QVERIFY(asked.wait(5000));
        QCOMPARE(asked.first().first().toInt(), number);
        QCOMPARE(signals_.lastSignal(), number);
    }

    // The program itself, in a scratch home with every server unreachable: SIGTERM makes it quit
    // through the event loop and exit with 0, as Ctrl+Q does, within a few seconds.
    void programQuitsInOrderOnSigterm() {
        QTemporaryDir scratch;
        const QString home = scratch.filePath(QStringLiteral("home"));
        const QString runtime = scratch.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(home));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QProcessEnvironment env = hosttest::scratchProgramEnvironment(home, runtime);

        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        program.start(QStringLiteral(QUILTA_BINARY), {});
        QVERIFY(program.waitForStarted());
        const auto stop = qScopeGuard([&program] {
            if (program.state() == QProcess::NotRunning) return;
            program.kill();
            program.waitForFinished(10000);
        });
        // Up once the start-up has noted its first-run decision in the preferences.
        const QString prefs = home + QStringLiteral("/.config/VARENO/quilta/prefs.ini");
        const auto prefsText = [&prefs] {
            QFile f(prefs);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QTRY_VERIFY_WITH_TIMEOUT(prefsText().contains("desktop_startup_initialized=true"), 60000);
        QCOMPARE(program.state(), QProcess::Running);

        program.terminate();  // SIGTERM
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};
QUILTA_TEST(TestQuitSignals)

#include "test_quit_signals.moc"
