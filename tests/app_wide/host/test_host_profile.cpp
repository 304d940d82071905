#include "autostart_entry.h"
#include "host_profile.h"
#include "scratch_program_env.h"
#include "single_instance.h"
#include "support/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtTest/QtTest>

#include <unistd.h>

namespace {

// An environment variable for the life of one object (unset for a null value); the old value
// comes back.
class Variable {
public:
    Variable(const char* name, const QString& value) : name_(name), previous_(qgetenv(name)), wasSet_(qEnvironmentVariableIsSet(name)) {
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value.toUtf8());
    }
    ~Variable() {
        if (wasSet_) qputenv(name_, previous_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray previous_;
    bool wasSet_;
};

QByteArray hostProfileReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and folder below `dir`, relative to it.
QStringList contentsOf(const QString& dir) {
    QStringList found;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(dir).relativeFilePath(it.next());
    found.sort();
    return found;
}

}  // namespace

class TestHostProfile : public QObject {
    Q_OBJECT
private slots:
    void withoutAProfileNothingMoves() {
        Variable profile(host::kProfileEnv, QString());
        Variable socket("QUILTA_INSTANCE_SOCKET", QString());
        QVERIFY(host::profileDir().isEmpty());
        QCOMPARE(host::AutostartEntry::defaultDir(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart"));
        QVERIFY(host::SingleInstance::defaultServerName().endsWith(QStringLiteral("/quilta-%1.socket").arg(::getuid())));
    }

    // The autostart entry lies in the profile; the socket has a name of the profile's own, the
    // same for every launch of that profile whichever way its folder is written.
    void theHostsFilesBelongToTheProfile() {
        Variable socket("QUILTA_INSTANCE_SOCKET", QString());
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("demo-profile"));
        QString name;
        {
            Variable profile(host::kProfileEnv, root);
            QCOMPARE(host::profileDir(), root);
            QCOMPARE(host::AutostartEntry::defaultDir(), root + QStringLiteral("/config/autostart"));
            QCOMPARE(host::AutostartEntry().filePath(), root + QStringLiteral("/config/autostart/quilta.desktop"));
            name = host::SingleInstance::defaultServerName();
            QVERIFY2(name.endsWith(QStringLiteral("/quilta-%1-profile-%2.socket").arg(::getuid()).arg(host::profileTag())), qPrintable(name));
        }
        {
            Variable profile(host::kProfileEnv, dir.path() + QStringLiteral("//x/../demo-profile/"));
            QCOMPARE(host::SingleInstance::defaultServerName(), name);
        }
        {
            Variable profile(host::kProfileEnv, dir.filePath(QStringLiteral("other-profile")));
            QVERIFY(host::SingleInstance::defaultServerName() != name);
        }
        Variable none(host::kProfileEnv, QString());
        QVERIFY(host::SingleInstance::defaultServerName() != name);
    }

    // Qt's own settings files (the file dialog's history) go into the profile too.
    void qtSettingsFilesGoIntoTheProfile() {
        const QString before = QFileInfo(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName()).absolutePath();
        const auto restore = qScopeGuard([before] {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, before);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, before);
        });
        {
            Variable none(host::kProfileEnv, QString());
            host::keepQtSettingsInProfile();
            QCOMPARE(QFileInfo(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName()).absolutePath(), before);
        }
        QTemporaryDir dir;
        Variable profile(host::kProfileEnv, dir.path());
        host::keepQtSettingsInProfile();
        QCOMPARE(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName(), dir.filePath(QStringLiteral("config/QtProject.conf")));
        QCOMPARE(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("QtProject")).fileName(),
                 dir.filePath(QStringLiteral("config/QtProject.ini")));
    }

    void firstRunOfTheProgram_data() {
        QTest::addColumn<bool>("ownProfile");
        QTest::newRow("installed client") << false;
        QTest::newRow("profile of its own") << true;
    }
    // The real program's first run in a scratch home: an installed client switches start at login
    // on in the user's autostart folder; a run with a profile leaves that folder (and the rest of
    // the home's configuration and data) alone, keeps its files in the profile, and a second
    // launch of the same profile hands over to the first.
    void firstRunOfTheProgram() {
        QFETCH(bool, ownProfile);
        QTemporaryDir scratch;
        const QString home = scratch.filePath(QStringLiteral("home"));
        const QString config = home + QStringLiteral("/.config");
        const QString data = home + QStringLiteral("/.local/share");
        const QString runtime = scratch.filePath(QStringLiteral("run"));
        const QString profile = scratch.filePath(QStringLiteral("demo-profile"));
        QVERIFY(QDir().mkpath(home));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QProcessEnvironment env = hosttest::scratchProgramEnvironment(home, runtime);
        if (ownProfile) env.insert(QString::fromLatin1(host::kProfileEnv), profile);

        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(QStringLiteral(QUILTA_BINARY), {});
        QVERIFY(first.waitForStarted());
        const auto stop = qScopeGuard([&first] {
            first.kill();
            first.waitForFinished(10000);
        });

        // The start-up has made its first-run decision once it has noted it in the preferences.
        const QString prefs = ownProfile ? profile + QStringLiteral("/config/prefs.ini")
                                         : config + QStringLiteral("/VARENO/quilta/prefs.ini");
        QTRY_VERIFY_WITH_TIMEOUT(hostProfileReadAll(prefs).contains("desktop_startup_initialized=true"), 60000);
        QCOMPARE(first.state(), QProcess::Running);
        const QString realEntry = config + QStringLiteral("/autostart/quilta.desktop");
        QCOMPARE(QFileInfo::exists(realEntry), !ownProfile);
        if (!ownProfile) return;

        QCOMPARE(contentsOf(config), QStringList());
        QCOMPARE(contentsOf(data), QStringList());
        QVERIFY(!QFileInfo::exists(profile + QStringLiteral("/config/autostart/quilta.desktop")));
        const QStringList sockets = QDir(runtime).entryList(QDir::Files | QDir::System);
        QVERIFY2(sockets.filter(QRegularExpression(QStringLiteral("^quilta-%1-profile-[0-9a-f]{12}\\.socket$").arg(::getuid()))).size() == 1,
                 qPrintable(sockets.join(',')));

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(QUILTA_BINARY), {QStringLiteral("quilta://add?c=abcdefghi")});
        QVERIFY(second.waitForStarted());
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
    }
};
QUILTA_TEST(TestHostProfile)

#include "test_host_profile.moc"
