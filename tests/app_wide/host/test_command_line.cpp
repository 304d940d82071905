// Every program of ours answers --help with its usage and refuses an option it does not know
// with one line and a non-zero exit, instead of going on (a soak once ran 30 kills for --help).
#include "command_line.h"
#include "support/test_registry.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>

// hostRules checks the parsing alone and in process. programs starts the built binaries, and so
// also catches one that does not act on its command line.
class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void hostRules_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("refused");
        QTest::newRow("nothing") << QStringList{} << false << false;
        QTest::newRow("a link") << QStringList{"quilta://office?peer=7"} << false << false;
        QTest::newRow("login start") << QStringList{"--autostart"} << false << false;
        QTest::newRow("help") << QStringList{"--help"} << true << false;
        QTest::newRow("short help") << QStringList{"-h"} << true << false;
        // The link before it is fine, yet the list as a whole is refused. A refused row has to
        // keep the bad option last, because hostRules looks for args.last() in the message.
        QTest::newRow("unknown long") << QStringList{"quilta://x", "--bogus"} << false << true;
        QTest::newRow("unknown short") << QStringList{"-x"} << false << true;
        QTest::newRow("a lone dash is a word") << QStringList{"-"} << false << false;
    }
    void hostRules() {
        QFETCH(QStringList, args);
        QFETCH(bool, help);
        QFETCH(bool, refused);
        // The list begins with the first real argument; no program name stands in front of it.
        const host::CommandLineCheck check = host::checkCommandLine(args);
        QCOMPARE(check.help, help);
        // An empty error means accepted. Help is reported apart from it, so a request for help is
        // not a refusal.
        QCOMPARE(!check.error.isEmpty(), refused);
        if (refused) {
            QVERIFY(!check.error.contains(QLatin1Char('\n')));
            QVERIFY2(check.error.contains(args.last()), qPrintable(check.error));
        }
    }

    void programs_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("says");  // in what the program printed, either stream
        const QStringList programs{QStringLiteral(QUILTA_BINARY), QStringLiteral(QUILTA_DEVSERVER_BINARY),
                                   QStringLiteral(QUILTA_SOAK_BINARY), QStringLiteral(QUILTA_CLIP_WRITER_BINARY)};
        for (const QString& program : programs) {
            // The file name goes into the row titles to keep them apart: four programs with two
            // rows each make eight.
            const QByteArray name = QFileInfo(program).fileName().toUtf8();
            QTest::addRow("%s --help", name.constData()) << program << QStringList{"--help"} << true << "sage";  // usage, Usage
            // The expected text leaves out the dashes, so a message may quote the option with or
            // without them.
            QTest::addRow("%s unknown option", name.constData()) << program << QStringList{"--no-such-option"} << false << "no-such-option";
        }
    }
    void programs() {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(bool, succeeds);
        QFETCH(QString, says);
        QTemporaryDir home;
        // Starts from the real environment so the programs still find their libraries; only the
        // entries below are replaced.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets a program with windows start on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // From here on, the places for settings, data and cache move into the temporary folder, so
        // a program that does go on leaves the user's own files alone.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        // A socket of its own keeps the child from meeting a QUILTA that is already running.
        env.insert(QStringLiteral("QUILTA_INSTANCE_SOCKET"), home.filePath(QStringLiteral("instance.socket")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home.path());
        p.start(program, args);
        QVERIFY(p.waitForStarted());
        // A program that went on with its work instead would run far longer than this.
        QVERIFY2(p.waitForFinished(60000), "the program did not stop after reading its command line");
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        // Comes before the exit code, since a crash could otherwise pass for a refusal with a
        // non-zero code.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode() == 0, succeeds);
        QVERIFY2(out.contains(says), qPrintable(out));
        // Counted over both streams with the last line break trimmed off: at most one break is
        // left, so two lines at most.
        if (!succeeds) QVERIFY2(out.trimmed().count(QLatin1Char('\n')) <= 1, qPrintable(out));
    }
};
QUILTA_TEST(CommandLineTest)

#include "test_command_line.moc"
