/*
 * Exercises the login-start entry on real files: host::AutostartEntry writes, reads and removes
 * quilta.desktop in a temporary folder, and host::DesktopEntry, splitExec and expandExec parse the
 * result, so it is judged by its meaning and not byte by byte. Tests that write files make their
 * own QTemporaryDir, so nothing carries over between them and the user's autostart folder is left
 * alone. The other tests cover the check for a login launch and the launcher entry kept in the
 * source tree. Where desktop-file-validate is installed it judges the entries too; where it is
 * missing, a test skips only after its own checks have passed.
 */
#include "autostart_entry.h"
#include "desktop_entry.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta::test;

namespace {

// A file that cannot be opened reads as empty, just like one without bytes, so call this on files
// that an earlier step has already written.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs desktop-file-validate; empty when the entry passes, else its complaints.
QString validate(const QString& path, bool* ran) {
    // Looks through PATH and gives an empty string when the tool is not there. *ran is set before
    // the first return, so the caller can read it whatever happens next.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    *ran = !tool.isEmpty();
    // This empty answer looks the same as a pass, so a caller has to look at *ran before it
    // believes the result.
    if (!*ran) return {};
    QProcess p;
    // The path goes over as one argument without a shell, so blanks and quotes in it need no
    // escaping.
    p.start(tool, {path});
    // Also reached when the process never started, since there is then nothing to wait for.
    if (!p.waitForFinished(30000)) return QStringLiteral("desktop-file-validate did not finish");
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    // A non-zero exit with nothing printed gets a word of its own, because an empty answer would
    // count as a pass.
    if (p.exitCode() != 0) return out.isEmpty() ? QStringLiteral("failed") : out;
    return out;  // hints and warnings count as complaints too
}

}  // namespace

// QtTest runs each private slot as a test. A slot ending in _data fills the table for its
// namesake, which then runs once for each row.
class TestAutostartEntry : public QObject {
    Q_OBJECT
private slots:
    // The steps build on each other: no folder, switched on, hidden by hand, on again, off, and
    // off once more. Moving one changes what the next starts from.
    void roundTrip() {
        QTemporaryDir dir;
        // Neither of the two folders exists yet, so switching on has to create the whole path
        // first.
        const QString autostart = dir.filePath(QStringLiteral("config/autostart"));
        const host::AutostartEntry entry(autostart, QStringLiteral("/usr/bin/quilta"));
        QCOMPARE(entry.filePath(), autostart + QStringLiteral("/quilta.desktop"));
        QVERIFY(!entry.isEnabled());

        // setEnabled answers nullopt for success and a text for failure.
        QCOMPARE(entry.setEnabled(true), std::nullopt);
        QVERIFY(entry.isEnabled());
        const auto parsed = host::DesktopEntry::load(entry.filePath());
        QVERIFY(parsed);
        QCOMPARE(parsed->value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(parsed->value(QStringLiteral("Name")), QStringLiteral("QUILTA"));
        // Compared word by word after splitting, so the program path may be written with or
        // without quotes.
        QCOMPARE(host::splitExec(parsed->value(QStringLiteral("Exec"))),
                 std::optional<QStringList>(QStringList{QStringLiteral("/usr/bin/quilta"), QStringLiteral("--autostart")}));
        // Written in one go: nothing but the entry is left in the folder.
        QCOMPARE(QDir(autostart).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("quilta.desktop")});

        // Switching on again rewrites an entry that was switched off elsewhere.
        writeFile(entry.filePath(), readAll(entry.filePath()) + "Hidden=true\n");
        // The file is still there and still complete; the added Hidden=true alone has to turn the
        // answer to off.
        QVERIFY(!entry.isEnabled());
        QCOMPARE(entry.setEnabled(true), std::nullopt);
        QVERIFY(entry.isEnabled());

        QCOMPARE(entry.setEnabled(false), std::nullopt);
        // Off means that the file is gone, not that it stays behind with Hidden=true.
        QVERIFY(!QFile::exists(entry.filePath()));
        QVERIFY(!entry.isEnabled());
        QCOMPARE(entry.setEnabled(false), std::nullopt);  // already off: fine
    }

    void enabledReadsTheFile_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("enabled");
        // Ends with a line break, so a key appended by a row starts its own line and still belongs
        // to the [Desktop Entry] group.
        const QByteArray head = "[Desktop Entry]\nType=Application\nName=QUILTA\nExec=quilta --autostart\n";
        QTest::newRow("plain") << head << true;
        QTest::newRow("hidden") << head + "Hidden=true\n" << false;
        QTest::newRow("not hidden") << head + "Hidden=false\n" << true;
        QTest::newRow("gnome switched off") << head + "X-GNOME-Autostart-enabled=false\n" << false;
        QTest::newRow("gnome switched on") << head + "X-GNOME-Autostart-enabled=true\n" << true;
        // The new header closes [Desktop Entry], so this Hidden says nothing about the entry
        // itself. A plain search of the text for "Hidden=true" would get this row wrong.
        QTest::newRow("hidden in another group only") << head + "[Desktop Action x]\nHidden=true\n" << true;
        QTest::newRow("empty file") << QByteArray() << false;
        // Keys ahead of the first group header belong to no group, so there is no entry to be
        // enabled.
        QTest::newRow("no entry group") << QByteArray("Type=Application\nExec=quilta\n") << false;
        // The length has to be given: the first byte is zero, and without the 5 the array would
        // end there and repeat the "empty file" row.
        QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe[\x01", 5) << false;
    }
    void enabledReadsTheFile() {
        QFETCH(QByteArray, contents);
        QFETCH(bool, enabled);
        QTemporaryDir dir;
        // The rows name plain "quilta" in Exec and this object has /usr/bin/quilta, so the enabled
        // rows also show that the two need not match.
        const host::AutostartEntry entry(dir.path(), QStringLiteral("/usr/bin/quilta"));
        writeFile(entry.filePath(), contents);
        QCOMPARE(entry.isEnabled(), enabled);
    }

    // Any program path survives the quoting of the Exec line, and the entry stays valid.
    void programPathsSurviveQuoting_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << "/usr/bin/quilta";
        QTest::newRow("blank") << "/home/a b/Apps/quilta";
        QTest::newRow("quotes and dollar") << "/opt/\"q\"/$HOME/`x`/quilta";
        // A backslash is escaped twice, once by the quoting of Exec and once by the string rules
        // of the file, and both layers have to be undone on reading.
        QTest::newRow("backslash") << "/opt/back\\slash/quilta";
        // A percent sign starts a field code in Exec, so a literal one has to be doubled: 100% is
        // stored as 100%%.
        QTest::newRow("percent") << "/opt/100%/quilta";
        QTest::newRow("semicolon and hash") << "/opt/a;b#c/quilta";
        QTest::newRow("non-ASCII") << "/home/josé/アプリ/quilta";
    }
    void programPathsSurviveQuoting() {
        QFETCH(QString, program);
        QTemporaryDir dir;
        const host::AutostartEntry entry(dir.path(), program);
        QCOMPARE(entry.setEnabled(true), std::nullopt);
        const auto parsed = host::DesktopEntry::load(entry.filePath());
        QVERIFY(parsed);
        // expandExec also resolves the field codes, which splitting alone would not show. The path
        // given here has no code to fill, so it must not turn up in the command.
        const auto command = host::expandExec(parsed->value(QStringLiteral("Exec")), QStringLiteral("/tmp/ignored"));
        QVERIFY(command);
        QCOMPARE(command->program, program);
        QCOMPARE(command->arguments.first(), QStringLiteral("--autostart"));
        bool ran = false;
        const QString complaints = validate(entry.filePath(), &ran);
        if (!ran) QSKIP("desktop-file-validate is not installed (package desktop-file-utils)");
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints + QLatin1Char('\n') + QString::fromUtf8(readAll(entry.filePath()))));
    }

    void failuresExplainThemselves() {
        QTemporaryDir dir;
        // The folder cannot be made: a file is in the way.
        writeFile(dir.filePath(QStringLiteral("blocked")), "x");
        // The autostart folder itself is the plain file written above, so nothing can be created
        // below it.
        const host::AutostartEntry blocked(dir.filePath(QStringLiteral("blocked")), QStringLiteral("/usr/bin/quilta"));
        const auto noFolder = blocked.setEnabled(true);
        QVERIFY(noFolder);
        // The message has to name the path in the way, or the user could not tell what to clear.
        QVERIFY2(noFolder->contains(dir.filePath(QStringLiteral("blocked"))), qPrintable(*noFolder));

        // The entry cannot be removed: a folder with contents sits under its name.
        const host::AutostartEntry stuck(dir.filePath(QStringLiteral("stuck")), QStringLiteral("/usr/bin/quilta"));
        // Writing below the entry's own path turns quilta.desktop into a folder, and the file
        // inside keeps that folder from being removed as an empty one.
        writeFile(stuck.filePath() + QStringLiteral("/inside"), "x");
        const auto noRemove = stuck.setEnabled(false);
        QVERIFY(noRemove);
        QVERIFY2(noRemove->contains(QStringLiteral("quilta.desktop")), qPrintable(*noRemove));
        // Something exists under the right name, but a folder is not an entry that starts
        // anything.
        QVERIFY(!stuck.isEnabled());
        // Writing over it fails the same way, and says so.
        const auto noWrite = stuck.setEnabled(true);
        // QVERIFY leaves the test when there is no message, so the dereference below always has a
        // value.
        QVERIFY(noWrite);
        QVERIFY(!noWrite->isEmpty());
    }

    // Either sign is enough for a login launch: the exact flag after the program name, or a
    // session id. The id comes in as a bool, so the check needs no environment.
    void loginLaunchDetection_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("autostartId");
        QTest::addColumn<bool>("login");
        QTest::newRow("user start") << QStringList{QStringLiteral("quilta")} << false << false;
        QTest::newRow("flag") << QStringList{QStringLiteral("quilta"), QStringLiteral("--autostart")} << false << true;
        QTest::newRow("flag after a link") << QStringList{QStringLiteral("quilta"), QStringLiteral("quilta://add?c=abcdefghi"), QStringLiteral("--autostart")} << false << true;
        QTest::newRow("session id") << QStringList{QStringLiteral("quilta")} << true << true;
        QTest::newRow("session id and flag") << QStringList{QStringLiteral("quilta"), QStringLiteral("--autostart")} << true << true;
        QTest::newRow("link only") << QStringList{QStringLiteral("quilta"), QStringLiteral("quilta://office?peer=4")} << false << false;
        // The flag is matched as a whole word, so neither a value after it nor other capitals will
        // do.
        QTest::newRow("flag with a value") << QStringList{QStringLiteral("quilta"), QStringLiteral("--autostart=1")} << false << false;
        QTest::newRow("other case") << QStringList{QStringLiteral("quilta"), QStringLiteral("--AUTOSTART")} << false << false;
        // The first item is the program's own name and must be passed over when looking for the
        // flag.
        QTest::newRow("program named like the flag") << QStringList{QStringLiteral("--autostart")} << false << false;
        // With no first item to pass over, the answer is still a plain no.
        QTest::newRow("no arguments at all") << QStringList() << false << false;
    }
    void loginLaunchDetection() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, autostartId);
        QFETCH(bool, login);
        QCOMPARE(host::isLoginLaunch(arguments, autostartId), login);
    }

    void packagedLauncherEntryIsValid() {
        // The macro is a string literal joined to the rest at compile time, so the entry is read
        // from the source tree and not from an installed copy.
        const QString path = QStringLiteral(QUILTA_SOURCE_DIR "/packaging/quilta.desktop");
        const auto entry = host::DesktopEntry::load(path);
        QVERIFY(entry);
        QCOMPARE(entry->value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(entry->value(QStringLiteral("Name")), QStringLiteral("QUILTA"));
        QCOMPARE(entry->value(QStringLiteral("Exec")), QStringLiteral("quilta %u"));
        // This type is what lets a desktop offer the program for quilta: links.
        QVERIFY(entry->listValue(QStringLiteral("MimeType")).contains(QStringLiteral("x-scheme-handler/quilta")));
        QCOMPARE(entry->listValue(QStringLiteral("Categories")),
                 (QStringList{QStringLiteral("Network"), QStringLiteral("InstantMessaging"), QStringLiteral("Chat")}));
        // A link handed to the launcher arrives as the program's one argument.
        const auto command = host::expandExec(entry->value(QStringLiteral("Exec")), QStringLiteral("/tmp/x"));
        QVERIFY(command);
        QCOMPARE(command->program, QStringLiteral("quilta"));
        bool ran = false;
        const QString complaints = validate(path, &ran);
        if (!ran) QSKIP("desktop-file-validate is not installed (package desktop-file-utils)");
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints));
    }
};
QUILTA_TEST(TestAutostartEntry)

#include "test_autostart_entry.moc"
