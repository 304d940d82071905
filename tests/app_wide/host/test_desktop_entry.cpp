/*
 * Checks the host's handling of desktop entries from raw bytes up to a ranked list of
 * applications. The lower tests feed strings to the Exec expander, the escape functions and the
 * parser; the later ones write entry files into temporary folders, or build records in memory, and
 * compare the scanned or ranked names in order. Two of the tests take their rows from a matching
 * _data slot. The tests share no members, so they can run alone or in another order; the folder
 * scan changes one environment variable and puts it back.
 */
#include "desktop_entry.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QtCore/QMimeDatabase>
#include <QtTest/QtTest>

using namespace quilta::test;

namespace {

// The Exec line is the name in lower case, so app("Vendor Tool") yields "vendor tool %f". Extra
// text goes after the closing newline of Exec, so it must be whole lines that end in a newline
// themselves.
QByteArray app(const QByteArray& name, const QByteArray& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + name.toLower() + " %f\n" + extra;
}

// Keeps the order of the list, so a comparison with the result checks sorting as well as
// membership.
QStringList names(const QList<host::ApplicationInfo>& apps) {
    QStringList out;
    for (const auto& a : apps) out << a.name;
    return out;
}

}  // namespace

class TestDesktopEntry : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs an Exec line and a file with the expected split. For a row marked invalid the
    // program and arguments are left empty and never compared.
    void expandExec_data() {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");

        // The blanks in the path show whether the file stays one argument. For %f and %F the raw
        // path is expected, for %u and %U the encoded URL.
        const QString f = QStringLiteral("/home/u/My Files/a b.pdf");
        const QString u = QStringLiteral("file:///home/u/My%20Files/a%20b.pdf");
        const QString cwd = QDir::currentPath();
        auto row = [](const char* name, const QString& exec, const QString& file, const QString& program, const QStringList& args) {
            QTest::newRow(name) << exec << file << true << program << args;
        };
        row("single file", "viewer %f", f, "viewer", {f});
        row("file list", "viewer %F", f, "viewer", {f});
        row("single url", "viewer %u", f, "viewer", {u});
        row("url list", "viewer --new %U", f, "viewer", {"--new", u});
        row("no field code appends the file", "viewer", f, "viewer", {f});
        // Every code but the last vanishes together with its argument: no empty strings may remain
        // in the list, only the file.
        row("dropped codes", "viewer %i %c %k %d %D %n %N %v %m %f", f, "viewer", {f});
        row("quoted program", "\"/opt/My App/bin/app\" --new-window %U", f, "/opt/My App/bin/app", {"--new-window", u});
        // Without the C++ escapes the quoted part reads --title=a \"b\" \$c \`d\` e\\f. Inside
        // quotes a backslash is removed before a quote, dollar sign, backtick or another
        // backslash, which leaves --title=a "b" $c `d` e\f.
        row("escapes inside quotes", "app \"--title=a \\\"b\\\" \\$c \\`d\\` e\\\\f\" %f", f, "app", {"--title=a \"b\" $c `d` e\\f", f});
        row("backslash before other characters stays", "app \"a\\nb\" %f", f, "app", {"a\\nb", f});
        row("literal percent", "app 100%% %f", f, "app", {"100%", f});
        row("file inside an argument", "app --file=%f", f, "app", {"--file=" + f});
        row("url inside an argument", "app --url=%u", f, "app", {"--url=" + u});
        // A list code may stand only as an argument of its own. Here %F is removed, leaving
        // "--files=", and since the file has then been placed nowhere it is appended, as in the
        // row without a field code.
        row("list code inside an argument is dropped", "app --files=%F", f, "app", {"--files=", f});
        row("empty quoted argument", "app \"\" %f", f, "app", {"", f});
        row("tabs and runs of blanks", "app\t  -x\t%f  ", f, "app", {"-x", f});
        // The assignment gets no special treatment: env is the program, and FOO=1 and app are its
        // ordinary arguments.
        row("env wrapper", "env FOO=1 app %f", f, "env", {"FOO=1", "app", f});
        row("shell characters reach the program untouched", "app %f", "/tmp/a; rm -rf ~ $(id) `id` |x.txt", "app", {"/tmp/a; rm -rf ~ $(id) `id` |x.txt"});
        row("relative file made absolute", "app %f", "docs/x.txt", "app", {cwd + "/docs/x.txt"});
        // Passed as given, "-rf" would look like an option to the program. With the current folder
        // in front it begins with a slash.
        row("file like an option made absolute", "app %f", "-rf", "app", {cwd + "/-rf"});
        row("unknown code dropped", "app %z %f", f, "app", {f});
        // The percent sign ends its argument, so there is no letter to form a code with and it
        // stays: "5%" comes through whole, and the following %f still expands.
        row("lone percent at the end", "app 5% %f", f, "app", {"5%", f});

        auto bad = [](const char* name, const QString& exec) { QTest::newRow(name) << exec << QStringLiteral("/tmp/x") << false << QString() << QStringList(); };
        // Expanding this would make the opened file itself the program to run, so the whole line
        // is refused.
        bad("program from a field code", "%f");
        bad("program from an embedded field code", "run%u --x");
        bad("empty", "");
        bad("blanks only", "   \t ");
        bad("open quote", "app \"--unterminated %f");
        // An empty quoted string is kept as an argument, as a row above shows, but it cannot name
        // a program.
        bad("empty program", "\"\" %f");
    }
    void expandExec() {
        QFETCH(QString, exec);
        QFETCH(QString, file);
        QFETCH(bool, valid);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        const auto command = host::expandExec(exec, file);
        QCOMPARE(command.has_value(), valid);
        // A refused line gives an empty optional, so the comparisons below must not dereference
        // it.
        if (!valid) return;
        QCOMPARE(command->program, program);
        QCOMPARE(command->arguments, arguments);
    }

    void quotingRoundTrips_data() {
        QTest::addColumn<QString>("argument");
        // The texts are those most easily damaged between quoting and reading back. "%f" must
        // return as these two characters and not as the path /tmp/x, which works only if the
        // percent sign is doubled on writing. Each text also serves as the name of its row.
        for (const char* s : {"plain", "", "a b", "\"", "'", "\\", "$HOME", "`x`", "100%", "%f", "a;b", "~", "#", "(x)", "tab\there", "new\nline", "ü日本"})
            QTest::newRow(s) << QString::fromUtf8(s);
    }
    void quotingRoundTrips() {
        QFETCH(QString, argument);
        // Written: quote, then escape for the file. Read: unescape, then split; %% then becomes %.
        const QString line = host::escapeDesktopString(QStringLiteral("prog ") + host::quoteExecArgument(argument));
        const auto command = host::expandExec(host::unescapeDesktopString(line), QStringLiteral("/tmp/x"));
        QVERIFY(command);
        QCOMPARE(command->program, QStringLiteral("prog"));
        // The written line holds no live field code, so expansion also appends /tmp/x at the end.
        // Only the first argument is the one under test.
        QCOMPARE(command->arguments.first(), argument);
    }

    void stringEscapes() {
        QCOMPARE(host::unescapeDesktopString(QStringLiteral("a\\sb\\nc\\td\\re\\\\f\\xg\\")), QStringLiteral("a b\nc\td\re\\f\\xg\\"));
        // The leading blank has to become \s, because the parser drops blanks around a value, as
        // "Name = Viewer" below shows, and a plain one would be lost on reading.
        QCOMPARE(host::escapeDesktopString(QStringLiteral(" a\\b\nc")), QStringLiteral("\\sa\\\\b\\nc"));
    }

    void parsesTheEntryGroup() {
        // One input gathers the awkward cases: CRLF line ends, a group before the wanted one and
        // another after it, blanks around the equals sign, a repeated key, and lines without an
        // equals sign or without a key. The bad lines must be passed over without spoiling the
        // rest.
        const QByteArray data =
            "# comment\r\n"
            "[Other]\r\nName=Wrong\r\n"
            "[Desktop Entry]\r\n"
            "Name = Viewer\r\n"
            "Name[pt]=Visualizador\r\n"
            "Name[pt_BR]=Visualizador BR\r\n"
            "Name=Second\r\n"
            "MimeType=a/b;c\\;d;;e/f\r\n"
            "NoDisplay=true\r\n"
            "Hidden=yes\r\n"
            "Broken line without equals\r\n"
            "=no key\r\n"
            "[Desktop Action new]\r\nExec=evil\r\n";
        const auto entry = host::DesktopEntry::parse(data);
        QVERIFY(entry);
        QCOMPARE(entry->value(QStringLiteral("Name")), QStringLiteral("Viewer"));  // first wins
        QCOMPARE(entry->localizedValue(QStringLiteral("Name"), QLocale(QStringLiteral("pt_BR"))), QStringLiteral("Visualizador BR"));
        // There is no pt_PT key, so the lookup falls back from language and country to the
        // language alone, and for Japanese below to the plain key.
        QCOMPARE(entry->localizedValue(QStringLiteral("Name"), QLocale(QStringLiteral("pt_PT"))), QStringLiteral("Visualizador"));
        QCOMPARE(entry->localizedValue(QStringLiteral("Name"), QLocale(QStringLiteral("ja_JP"))), QStringLiteral("Viewer"));
        // "a/b;c\;d;;e/f" gives three items: the escaped semicolon belongs to "c;d", and the empty
        // item between the two separators is dropped.
        QCOMPARE(entry->listValue(QStringLiteral("MimeType")), (QStringList{QStringLiteral("a/b"), QStringLiteral("c;d"), QStringLiteral("e/f")}));
        QVERIFY(entry->boolValue(QStringLiteral("NoDisplay")));
        QVERIFY(!entry->boolValue(QStringLiteral("Hidden")));  // only "true" is true
        QVERIFY(!entry->contains(QStringLiteral("Exec")));     // actions are not the entry
    }

    void badInputDoesNotCrash() {
        QVERIFY(!host::DesktopEntry::parse(QByteArray()));
        // The length is given because the first byte is zero; taken as a C string the data would
        // be empty and repeat the case above.
        QVERIFY(!host::DesktopEntry::parse(QByteArray("\x00\x01\x02\xff", 4)));
        QVERIFY(!host::DesktopEntry::parse("[Desktop Entry"));
        // The header alone is enough for an entry, even with no keys and no final newline. Callers
        // therefore cannot take a parsed entry to have a Name or an Exec.
        QVERIFY(host::DesktopEntry::parse("[Desktop Entry]"));
        QByteArray huge = "[Desktop Entry]\nName=";
        huge += QByteArray(300000, 'x');
        huge += "\nExec=" + QByteArray(300000, '"');
        const auto entry = host::DesktopEntry::parse(huge);
        QVERIFY(entry);
        QCOMPARE(entry->value(QStringLiteral("Name")).size(), 300000);
        QVERIFY(!host::expandExec(entry->value(QStringLiteral("Exec")), QStringLiteral("/tmp/x")));  // an open quote
        QTemporaryDir dir;
        // The same entry parsed from memory above. Two mebibytes of empty lines add nothing but
        // size, so it is the size that makes load refuse the file.
        writeFile(dir.filePath(QStringLiteral("big.desktop")), huge + QByteArray(2 * 1024 * 1024, '\n'));
        QVERIFY(!host::DesktopEntry::load(dir.filePath(QStringLiteral("big.desktop"))));
        QVERIFY(!host::DesktopEntry::load(dir.filePath(QStringLiteral("missing.desktop"))));
    }

    void scansApplicationFolders() {
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("local"));
        const QString system = dir.filePath(QStringLiteral("system"));
        // Folders are passed in order of precedence and an entry is known by its id, so the local
        // shadow.desktop hides the system one.
        writeFile(local + QStringLiteral("/shadow.desktop"), app("Local Shadow"));
        writeFile(system + QStringLiteral("/shadow.desktop"), app("System Shadow"));
        // Hidden=true in the earlier folder removes the application altogether: the entry of the
        // same id in the system folder must not show through.
        writeFile(local + QStringLiteral("/removed.desktop"), app("Removed", "Hidden=true\n"));
        writeFile(system + QStringLiteral("/removed.desktop"), app("Removed System"));
        writeFile(system + QStringLiteral("/vendor/tool.desktop"), app("Vendor Tool"));
        writeFile(system + QStringLiteral("/link.desktop"), "[Desktop Entry]\nType=Link\nName=Link\nURL=https://x\n");
        writeFile(system + QStringLiteral("/noexec.desktop"), "[Desktop Entry]\nType=Application\nName=No Exec\n");
        writeFile(system + QStringLiteral("/tryexec-missing.desktop"), app("Missing TryExec", "TryExec=/nonexistent/quilta-test-binary\n"));
        // A TryExec without a slash is looked up on the search path, so this row relies on sh
        // being found there.
        writeFile(system + QStringLiteral("/tryexec-present.desktop"), app("Present TryExec", "TryExec=sh\n"));
        writeFile(system + QStringLiteral("/kde-only.desktop"), app("KDE Only", "OnlyShowIn=KDE;\n"));
        writeFile(system + QStringLiteral("/not-gnome.desktop"), app("Not GNOME", "NotShowIn=GNOME;\n"));
        writeFile(system + QStringLiteral("/gnome-only.desktop"), app("GNOME Only", "OnlyShowIn=GNOME;\n"));
        writeFile(system + QStringLiteral("/console.desktop"), app("Console Editor", "Terminal=true\n"));
        writeFile(system + QStringLiteral("/junk.desktop"), QByteArray("\x00\xff", 2));
        writeFile(system + QStringLiteral("/notes.txt"), app("Not An Entry"));

        const QByteArray previous = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        // Runs on every way out of the test, including the early return of a failed comparison. A
        // null value means the variable was not set, so it is removed again and not left empty.
        auto restore = qScopeGuard([&] {
            if (previous.isNull()) qunsetenv("XDG_CURRENT_DESKTOP");
            else qputenv("XDG_CURRENT_DESKTOP", previous);
        });
        const auto apps = host::scanApplications({local, system, dir.filePath(QStringLiteral("absent"))});
        QCOMPARE(names(apps), (QStringList{QStringLiteral("GNOME Only"), QStringLiteral("Local Shadow"),
                                           QStringLiteral("Present TryExec"), QStringLiteral("Vendor Tool")}));
        const auto vendor = std::find_if(apps.begin(), apps.end(), [](const auto& a) { return a.name == QLatin1String("Vendor Tool"); });
        // The subfolder becomes part of the id, with a hyphen in place of the slash:
        // vendor/tool.desktop is vendor-tool.desktop.
        QCOMPARE(vendor->id, QStringLiteral("vendor-tool.desktop"));
        QCOMPARE(vendor->exec, QStringLiteral("vendor tool %f"));
    }

    void ranksByFileType() {
        QMimeDatabase db;
        const QMimeType pdf = db.mimeTypeForName(QStringLiteral("application/pdf"));
        const QMimeType csrc = db.mimeTypeForName(QStringLiteral("text/x-csrc"));
        // Both types come from the MIME database; with an invalid one the rankings below would be
        // tested against an unknown type.
        QVERIFY(pdf.isValid() && csrc.isValid());
        auto info = [](const char* name, QStringList mimes, bool noDisplay = false) {
            host::ApplicationInfo a;
            a.name = QString::fromLatin1(name);
            a.mimeTypes = std::move(mimes);
            a.noDisplay = noDisplay;
            return a;
        };
        const QList<host::ApplicationInfo> apps{
            info("Archiver", {QStringLiteral("application/zip")}),
            info("Editor", {QStringLiteral("text/plain")}),
            info("Hex", {QStringLiteral("application/octet-stream")}),
            info("Hidden Handler", {QStringLiteral("application/pdf")}, true),
            info("Hidden Other", {QStringLiteral("application/zip")}, true),
            info("Images", {QStringLiteral("image/*")}),
            info("Old Viewer", {QStringLiteral("application/x-pdf")}),
            info("Viewer", {QStringLiteral("application/pdf"), QStringLiteral("image/png")}),
        };
        // Starts at a value no ranking can give, so a count that is never written shows up.
        int recommended = -1;
        // The first three suit PDF: two name the type and "Old Viewer" names an alias of it. A
        // noDisplay entry is listed if it handles the type, like "Hidden Handler", while "Hidden
        // Other" is left out. The rest follow by name, and "Hex" is not recommended for its
        // application/octet-stream.
        QCOMPARE(names(host::rankApplicationsFor(apps, pdf, &recommended)),
                 (QStringList{QStringLiteral("Hidden Handler"), QStringLiteral("Old Viewer"), QStringLiteral("Viewer"),
                              QStringLiteral("Archiver"), QStringLiteral("Editor"), QStringLiteral("Hex"), QStringLiteral("Images")}));
        QCOMPARE(recommended, 3);
        // Editors of plain text suit C sources, through the type's parents.
        QCOMPARE(names(host::rankApplicationsFor(apps, csrc, &recommended)).first(), QStringLiteral("Editor"));
        QCOMPARE(recommended, 1);
        QCOMPARE(names(host::rankApplicationsFor(apps, db.mimeTypeForName(QStringLiteral("image/jpeg")), &recommended)).first(),
                 QStringLiteral("Images"));
        QCOMPARE(recommended, 1);
        // An unknown type recommends nothing and still lists what may be shown.
        QCOMPARE(host::rankApplicationsFor(apps, QMimeType(), &recommended).size(), 6);
        // The six are the eight entries less the two noDisplay ones. The count has to be written
        // here too, or the 1 from the call before would remain.
        QCOMPARE(recommended, 0);
    }
};
QUILTA_TEST(TestDesktopEntry)

#include "test_desktop_entry.moc"
