// The freedesktop facilities behind the desktop channels, driven through the channels.
#include "channel_call.h"
#include "desktop_channels.h"
#include "linux_desktop_platform.h"
#include "main_window.h"
#include "open_with_dialog.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

using quilta::bridge::Messenger;

using namespace quilta::test;

namespace {

const QString kLinuxDesktopPlatformDesktop = QString::fromLatin1(host::kDesktopChannel);
const QString kLinuxDesktopPlatformNative = QString::fromLatin1(host::kDesktopNativeChannel);

// Finds the chooser among the application's top-level widgets, which works because it has no
// parent. The visibility test passes over a dialog that is closed but not yet deleted. The first
// match is returned, so tests keep one chooser open at a time.
host::OpenWithDialog* openChooser() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<host::OpenWithDialog*>(w); d && d->isVisible()) return d;
    }
    return nullptr;
}

// What the platform handed to its launcher, recorded in place of starting a process.
struct Launch {
    QString program;
    QStringList arguments;
    QString workingDirectory;
};

}  // namespace

// Stands in for a file manager on a private bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // One element per ShowItems call, so its size tells how many calls arrived and each element
    // holds the URIs of one call.
    QList<QStringList> shown;
public slots:
    // The name and the parameter types form the D-Bus signature that callers address, a list of
    // strings and then a string; changing either makes the call miss this slot.
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        shown << uris;
    }
};

// Each test builds a Rig, sends method calls through its messenger as a client of the channels
// would, and checks the answer together with the side effect: a recorded launch, a file in the
// autostart folder or a call on the private bus. No chosen application is really started.
class TestLinuxDesktopPlatform : public QObject {
    Q_OBJECT

    struct Rig {
        // Holds the files of one test. Being the first member it is destroyed last, so the folder
        // outlives the window and the platform.
        QTemporaryDir dir;
        MainWindow window;
        Messenger messenger;
        QList<Launch> launches;
        bool launchWorks = true;
        // Declared last and so destroyed first, while the window it was given and the launch list
        // its launcher appends to still exist.
        std::unique_ptr<host::LinuxDesktopPlatform> platform;

        // Fills in just the options a test left empty, pointing the autostart and application
        // folders into the temporary folder so that the user's own are left alone. The launcher is
        // replaced in every case.
        explicit Rig(host::LinuxDesktopPlatform::Options options = {}) {
            if (options.autostartDir.isEmpty()) options.autostartDir = dir.filePath(QStringLiteral("config/autostart"));
            if (options.program.isEmpty()) options.program = QStringLiteral("/opt/quilta/bin/quilta");
            if (options.applicationDirs.isEmpty()) options.applicationDirs = {dir.filePath(QStringLiteral("applications"))};
            // Captures this Rig by address, so the Rig must stay where it was built for as long as
            // the platform lives.
            options.launcher = [this](const QString& program, const QStringList& args, const QString& wd) {
                launches.append({program, args, wd});
                return launchWorks;
            };
            platform = std::make_unique<host::LinuxDesktopPlatform>(&window, options);
            host::installDesktopChannels(window, messenger, *platform);
        }
        QString apps() const { return dir.filePath(QStringLiteral("applications")); }
    };

    // Two entries that may be offered and two that may not. The viewer claims PDF and the editor
    // claims no type, so for a PDF they fall under different headings. The tests write these after
    // building the Rig and still expect to see them, so the folders have to be read when the
    // chooser is wanted and not at construction.
    static void addApplications(const Rig& rig) {
        writeFile(rig.apps() + QStringLiteral("/viewer.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Paper Viewer\nExec=paper-viewer --open %f\nMimeType=application/pdf;\n");
        writeFile(rig.apps() + QStringLiteral("/editor.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Any Editor\nExec=\"/opt/any editor/bin/edit\" %U\nPath=/srv\n");
        // Claims PDF just as the viewer does, so only Hidden=true can keep it out of the list.
        writeFile(rig.apps() + QStringLiteral("/gone.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\nExec=gone %f\nMimeType=application/pdf;\n");
        writeFile(rig.apps() + QStringLiteral("/quilta.desktop"),
                  "[Desktop Entry]\nType=Application\nName=QUILTA\nExec=quilta %u\nMimeType=x-scheme-handler/quilta;\n");
    }

    // Makes the row with exactly this text current. Names in the test entries must therefore be
    // unique and differ from the headings. A failed comparison here returns from this helper
    // alone; the calling test records the failure and runs on.
    static void pick(host::OpenWithDialog* chooser, const QString& name) {
        const auto items = chooser->list()->findItems(name, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        chooser->list()->setCurrentItem(items.first());
    }

private slots:
    void openWithLaunchesTheChosenApplication() {
        Rig rig;
        addApplications(rig);
        // The name contains a semicolon, blanks, a tilde and a command substitution. Any shell on
        // the way would split or expand it, which the comparison of the arguments below would
        // show.
        const QString file = rig.dir.filePath(QStringLiteral("docs/a; rm -rf ~ $(x).pdf"));
        writeFile(file, "%PDF-1.4\n");
        // Returns before there is an answer: pending stays empty until the chooser is settled,
        // which lets the test work the dialog in between.
        auto pending = hosttest::startCall(rig.messenger, kLinuxDesktopPlatformDesktop, QStringLiteral("openWith"), file);
        QTRY_VERIFY(openChooser());
        host::OpenWithDialog* chooser = openChooser();
        QVERIFY(!chooser->isModal());
        QVERIFY(!chooser->parentWidget());  // free-standing, not a sheet of the window

        // The PDF viewer comes first under its heading; hidden entries and we ourselves do not show.
        QStringList rows;
        for (int i = 0; i < chooser->list()->count(); ++i) rows << chooser->list()->item(i)->text();
        QCOMPARE(rows, (QStringList{QStringLiteral("Recommended applications"), QStringLiteral("Paper Viewer"),
                                    QStringLiteral("Other applications"), QStringLiteral("Any Editor")}));
        // The first application is chosen from the start, although row 0 is a heading.
        QCOMPARE(chooser->chosen()->name, QStringLiteral("Paper Viewer"));

        // Other calls are served while the chooser is open.
        const auto enabled = hosttest::callChannel(rig.messenger, kLinuxDesktopPlatformDesktop, QStringLiteral("startupEnabled"));
        QVERIFY(enabled && enabled->isSuccess());
        QVERIFY(!pending->has_value());

        pick(chooser, QStringLiteral("Paper Viewer"));
        chooser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
        QTRY_VERIFY(pending->has_value());
        QCOMPARE((*pending)->value, QVariant(true));
        QCOMPARE(rig.launches.size(), 1);
        QCOMPARE(rig.launches.at(0).program, QStringLiteral("paper-viewer"));
        // The file name reaches the program as one argument, untouched by any shell.
        QCOMPARE(rig.launches.at(0).arguments, (QStringList{QStringLiteral("--open"), file}));
        // Waits, since the answer may arrive before the dialog has disappeared.
        QTRY_VERIFY(!openChooser());
    }

    void openWithUsesTheEntrysUrlAndFolder() {
        Rig rig;
        addApplications(rig);
        const QString file = rig.dir.filePath(QStringLiteral("notes.pdf"));
        writeFile(file, "%PDF-1.4\n");
        auto pending = hosttest::startCall(rig.messenger, kLinuxDesktopPlatformDesktop, QStringLiteral("openWith"), file);
        QTRY_VERIFY(openChooser());
        pick(openChooser(), QStringLiteral("Any Editor"));
        // Emits the list's signal by hand in place of a double click or Enter on the row; it must
        // have the same effect as the Open button.
        emit openChooser()->list()->itemActivated(openChooser()->list()->currentItem());
        QTRY_VERIFY(pending->has_value());
        QCOMPARE((*pending)->value, QVariant(true));
        QCOMPARE(rig.launches.size(), 1);
        QCOMPARE(rig.launches.at(0).program, QStringLiteral("/opt/any editor/bin/edit"));
        // The entry uses %U, so the program receives the encoded URL and not the path. The quoted
        // program with a blank in it stays in one piece, and the Path key becomes the working
        // directory.
        QCOMPARE(rig.launches.at(0).arguments, QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
        QCOMPARE(rig.launches.at(0).workingDirectory, QStringLiteral("/srv"));
    }

    // Each row names one way for the call to come to nothing; the text selects the action in the
    // test below.
    void openWithFailures_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("window closed") << "close";
        QTest::newRow("program does not start") << "launch fails";
        QTest::newRow("file removed meanwhile") << "file gone";
        QTest::newRow("unusable Exec line") << "bad exec";
    }
    // All five ways must answer the call as a success holding false. None is an error to the
    // caller, and none may leave the call unanswered.
    void openWithFailures() {
        QFETCH(QString, how);
        Rig rig;
        addApplications(rig);
        // The quote in Exec is never closed, so no command can be made from it. The entry is
        // offered all the same, and the failure appears only when it is chosen.
        writeFile(rig.apps() + QStringLiteral("/broken.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Broken\nExec=broken \"--unterminated %f\nMimeType=application/pdf;\n");
        rig.launchWorks = how != QLatin1String("launch fails");
        const QString file = rig.dir.filePath(QStringLiteral("x.pdf"));
        writeFile(file, "%PDF-1.4\n");
        auto pending = hosttest::startCall(rig.messenger, kLinuxDesktopPlatformDesktop, QStringLiteral("openWith"), file);
        QTRY_VERIFY(openChooser());
        host::OpenWithDialog* chooser = openChooser();
        pick(chooser, how == QLatin1String("bad exec") ? QStringLiteral("Broken") : QStringLiteral("Paper Viewer"));
        // The file has to vanish after the chooser opened and before Open is clicked; that is the
        // gap this row covers.
        if (how == QLatin1String("file gone")) QVERIFY(QFile::remove(file));
        if (how == QLatin1String("cancel")) chooser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        else if (how == QLatin1String("close")) chooser->close();
        else chooser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
        QTRY_VERIFY(pending->has_value());
        QVERIFY((*pending)->isSuccess());
        QCOMPARE((*pending)->value, QVariant(false));
        // Just one row gets as far as the launcher, which then reports failure. The others must
        // stop earlier: nothing was chosen, the file is gone, or Exec cannot be used.
        const int expectedLaunches = how == QLatin1String("launch fails") ? 1 : 0;
        QCOMPARE(rig.launches.size(), expectedLaunches);
    }

    // The PDF is never written here, yet the chooser opens: a missing file stops the launch, not
    // the dialog.
    void openWithChooserGoneWithoutAnswerAnswersFalse() {
        Rig rig;
        addApplications(rig);
        auto pending = hosttest::startCall(rig.messenger, kLinuxDesktopPlatformDesktop, QStringLiteral("openWith"), rig.dir.filePath(QStringLiteral("x.pdf")));
        QTRY_VERIFY(openChooser());
        // Destroys the dialog without accepting or rejecting it, so the answer must not depend on
        // either of those; otherwise the caller would wait for ever.
        delete openChooser();
        QTRY_VERIFY(pending->has_value());
        QVERIFY((*pending)->isSuccess());
        QCOMPARE((*pending)->value, QVariant(false));
    }

    void openWithFilterNarrowsTheList() {
        Rig rig;
        addApplications(rig);
        auto pending = hosttest::startCall(rig.messenger, kLinuxDesktopPlatformDesktop, QStringLiteral("openWith"), rig.dir.filePath(QStringLiteral("x.pdf")));
        QTRY_VERIFY(openChooser());
        host::OpenWithDialog* chooser = openChooser();
        auto* filter = chooser->findChild<QLineEdit*>(QStringLiteral("filter"));
        QVERIFY(filter);
        // The match ignores case and may lie inside the name: "edit" finds "Any Editor". Headings
        // with no matching application below them are hidden as well.
        QTest::keyClicks(filter, QStringLiteral("edit"));
        QStringList visible;
        for (int i = 0; i < chooser->list()->count(); ++i)
            if (!chooser->list()->item(i)->isHidden()) visible << chooser->list()->item(i)->text();
        QCOMPARE(visible, QStringList{QStringLiteral("Any Editor")});
        // The earlier selection is hidden now: Open needs a new choice.
        QVERIFY(!chooser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->isEnabled());
        // Settles the open call, so that no chooser is left on the screen for the next test to
        // find.
        chooser->reject();
        QTRY_VERIFY(pending->has_value());
    }

    void startAtLoginThroughTheChannel() {
        Rig rig;
        const QString entry = rig.dir.filePath(QStringLiteral("config/autostart/quilta.desktop"));
        // Asks through the channel each time and keeps nothing, so each comparison sees the state
        // of that moment.
        auto ask = [&] { return hosttest::callChannel(rig.messenger, kLinuxDesktopPlatformDesktop, QStringLiteral("startupEnabled"))->value; };
        QCOMPARE(ask(), QVariant(false));
        QVERIFY(hosttest::callChannel(rig.messenger, kLinuxDesktopPlatformDesktop, QStringLiteral("setStartupEnabled"), true)->isSuccess());
        QVERIFY(QFile::exists(entry));
        QCOMPARE(ask(), QVariant(true));
        // Read from the disk each time: a change made elsewhere shows at once.
        QVERIFY(QFile::remove(entry));
        QCOMPARE(ask(), QVariant(false));
        // Switched on again, so that the map call that follows has an entry to remove; without
        // this step the file would be missing anyway.
        QVERIFY(hosttest::callChannel(rig.messenger, kLinuxDesktopPlatformDesktop, QStringLiteral("setStartupEnabled"), true)->isSuccess());
        // A map holding true switches it off.
        QVERIFY(hosttest::callChannel(rig.messenger, kLinuxDesktopPlatformDesktop, QStringLiteral("setStartupEnabled"),
                                      QVariantMap{{QStringLiteral("enabled"), true}})->isSuccess());
        QVERIFY(!QFile::exists(entry));
        QCOMPARE(ask(), QVariant(false));
    }

    // With a file in place of the folder the entry cannot be written. The caller must get an error
    // it can recognise by its code, with the location in the message and no details, while asking
    // for the state still gives a plain false.
    void startAtLoginFailureIsLoginItemError() {
        QTemporaryDir dir;
        // A plain file where the autostart folder should be.
        writeFile(dir.filePath(QStringLiteral("autostart")), "not a folder");
        host::LinuxDesktopPlatform::Options options;
        options.autostartDir = dir.filePath(QStringLiteral("autostart"));
        // The folder set here is not empty, so the Rig keeps it and does not put its own in place.
        Rig rig(options);
        const auto r = hosttest::callChannel(rig.messenger, kLinuxDesktopPlatformDesktop, QStringLiteral("setStartupEnabled"), true);
        QVERIFY(r && r->isError());
        QCOMPARE(r->code, QStringLiteral("login_item_error"));
        QVERIFY2(r->message.contains(QStringLiteral("autostart")), qPrintable(r->message));
        QVERIFY(!r->details.isValid());
        QCOMPARE(hosttest::callChannel(rig.messenger, kLinuxDesktopPlatformDesktop, QStringLiteral("startupEnabled"))->value, QVariant(false));
    }

    // The answer follows the option given at construction. The second Rig leaves it at its default
    // and answers false, so the value belongs to each platform object and is not shared.
    void launchedAtLoginComesFromTheStart() {
        host::LinuxDesktopPlatform::Options options;
        options.launchedAsLoginItem = true;
        Rig rig(options);
        QCOMPARE(hosttest::callChannel(rig.messenger, kLinuxDesktopPlatformDesktop, QStringLiteral("launchedAtLogin"))->value, QVariant(true));
        Rig plain;
        QCOMPARE(hosttest::callChannel(plain.messenger, kLinuxDesktopPlatformDesktop, QStringLiteral("launchedAtLogin"))->value, QVariant(false));
    }

    void characterPaletteAnswersTrue() {
        Rig rig;
        const auto r = hosttest::callChannel(rig.messenger, kLinuxDesktopPlatformNative, QStringLiteral("showCharacterPalette"));
        QVERIFY(r && r->isSuccess());
        QCOMPARE(r->value, QVariant(true));
    }

    // Runs a bus daemon of its own with a file manager registered on it, then asks three platforms
    // to reveal the same path: one that reaches the manager, one that looks for a service nobody
    // offers, and one without a working bus.
    void revealFileAsksTheFileManager() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed: no private bus for a stand-in file manager");
        QProcess daemon;
        // Without forking the daemon stays a child of this process and can be killed at the end.
        // It prints its address on standard output, which is the only way the test learns where to
        // connect.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(daemon.waitForStarted());
        QTRY_VERIFY(daemon.canReadLine());
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        // Declared before the connection objects and the Rigs, so it runs after they are gone. Qt
        // keeps connections by name for the whole process, hence each name is released here,
        // before the daemon is stopped.
        auto cleanup = qScopeGuard([&] {
            QDBusConnection::disconnectFromBus(QStringLiteral("fm-service"));
            QDBusConnection::disconnectFromBus(QStringLiteral("fm-client"));
            QDBusConnection::disconnectFromBus(QStringLiteral("fm-dead"));
            daemon.kill();
            daemon.waitForFinished();
        });

        // The service and the client use separate named connections, so the request really travels
        // over the bus even though both ends are in this process.
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("fm-service"));
        QVERIFY(service.isConnected());
        FakeFileManager fileManager;
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager, QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        QVERIFY(QDBusConnection::connectToBus(address, QStringLiteral("fm-client")).isConnected());

        host::LinuxDesktopPlatform::Options options;
        // The platform is told the name of a connection, not given the connection itself, so that
        // name must be connected before the Rig is used.
        options.busConnection = QStringLiteral("fm-client");
        Rig rig(options);
        // A blank and a number sign must be encoded, as %20 and %23. Left as it is, the number
        // sign would start a fragment and cut the file name down to "report ".
        const QString missing = QStringLiteral("/no/such folder/report #1.pdf");
        const auto r = hosttest::callChannel(rig.messenger, kLinuxDesktopPlatformNative, QStringLiteral("revealFile"), QVariantMap{{QStringLiteral("path"), missing}});
        QVERIFY(r && r->isSuccess());
        QCOMPARE(r->value, QVariant(true));  // existence is not tested
        QCOMPARE(fileManager.shown.size(), 1);
        QCOMPARE(fileManager.shown.at(0), QStringList{QStringLiteral("file:///no/such%20folder/report%20%231.pdf")});

        // No file manager on the bus: false, so the caller opens the folder itself.
        host::LinuxDesktopPlatform::Options noManager = options;
        // Everything else is copied from the working options, so the bus is alive and the missing
        // service alone decides the answer.
        noManager.fileManagerService = QStringLiteral("org.example.NobodyHere");
        Rig lonely(noManager);
        const auto none = hosttest::callChannel(lonely.messenger, kLinuxDesktopPlatformNative, QStringLiteral("revealFile"), QVariantMap{{QStringLiteral("path"), missing}});
        QVERIFY(none && none->isSuccess());
        QCOMPARE(none->value, QVariant(false));

        // No bus at all: false at once.
        QVERIFY(!QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("fm-dead")).isConnected());
        host::LinuxDesktopPlatform::Options dead = options;
        dead.busConnection = QStringLiteral("fm-dead");
        Rig offline(dead);
        const auto off = hosttest::callChannel(offline.messenger, kLinuxDesktopPlatformNative, QStringLiteral("revealFile"), QVariantMap{{QStringLiteral("path"), missing}});
        QVERIFY(off && off->isSuccess());
        QCOMPARE(off->value, QVariant(false));
        QCOMPARE(fileManager.shown.size(), 1);
    }
};
QUILTA_TEST(TestLinuxDesktopPlatform)

#include "test_linux_desktop_platform.moc"
