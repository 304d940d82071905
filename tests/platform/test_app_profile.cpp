/*
 * Checks that one environment variable moves the client's folders, preferences and keychain
 * service into a profile, and that the standard places are used without it. The tests set the
 * variable through a scoped guard, let the code under test read it, and compare the paths, names
 * or files that come out. The environment, the preferences store and the secure store are shared
 * by the whole process, so the guard has to be in place before a store is built, and both stores
 * are dropped after each test. The round trip through the real keychain is skipped unless a Secret
 * Service is announced.
 */
#include "platform/app_paths.h"
#include "platform/app_profile.h"
#include "platform/prefs.h"
#include "platform/secure_store.h"
#include "support/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace quilta;
using Status = SecureStoreResult::Status;

namespace {

// QUILTA_PROFILE_DIR for the life of one object (unset for a null value); the old value comes back.
class ProfileVariable {
public:
    // Both members take the old state in the initialiser list, before the body changes the
    // variable. Guards may be nested: they end in reverse order, so an inner one brings back the
    // value set by the outer one.
    explicit ProfileVariable(const QString& value) : previous_(qgetenv(AppProfile::kEnvVar)), wasSet_(qEnvironmentVariableIsSet(AppProfile::kEnvVar)) {
        if (value.isNull()) qunsetenv(AppProfile::kEnvVar);
        else qputenv(AppProfile::kEnvVar, value.toUtf8());
    }
    ~ProfileVariable() {
        if (wasSet_) qputenv(AppProfile::kEnvVar, previous_);
        else qunsetenv(AppProfile::kEnvVar);
    }

private:
    QByteArray previous_;
    // Kept apart from previous_ because qgetenv gives an empty array both for an unset variable
    // and for one set to nothing.
    bool wasSet_;
};

using PathFn = QString (*)();
enum class Folder { Config, Data, Database, Cache };

// Hands back the function, not its result, so that a test can call it once with the profile set
// and once without.
PathFn pathOf(Folder folder) {
    switch (folder) {
    case Folder::Config: return &AppPaths::configDir;
    case Folder::Data: return &AppPaths::dataDir;
    case Folder::Database: return &AppPaths::databaseDir;
    case Folder::Cache: return &AppPaths::cacheDir;
    }
    // No enumerator gets here. A new Folder needs its own case, because the test calls the result
    // without checking it.
    return nullptr;
}

bool secretServiceRunning() { return qEnvironmentVariable("QUILTA_SECRET_SERVICE") == QLatin1String("1"); }

}  // namespace

// QTest keeps column values as metatypes. The macro specialises a Qt template, so it has to stand
// outside the namespace and before the first addColumn or QFETCH of Folder.
Q_DECLARE_METATYPE(Folder)

class TestAppProfile : public QObject {
    Q_OBJECT
private slots:
    // Runs after every data row, when the guards local to the test have already restored the
    // variable. It drops stores that may still point into a deleted temporary profile.
    void cleanup() {
        Prefs::resetForTest();
        SecureStore::resetForTest();
    }

    void folders_data() {
        QTest::addColumn<Folder>("folder");
        QTest::addColumn<QString>("inProfile");
        QTest::addColumn<int>("installed");  // a QStandardPaths::StandardLocation
        QTest::newRow("config") << Folder::Config << "config" << int(QStandardPaths::AppConfigLocation);
        QTest::newRow("data") << Folder::Data << "data" << int(QStandardPaths::AppDataLocation);
        QTest::newRow("database") << Folder::Database << "data" << int(QStandardPaths::AppDataLocation);
        QTest::newRow("cache") << Folder::Cache << "cache" << int(QStandardPaths::CacheLocation);
    }
    // With a profile every folder lies inside it and exists; without one it is the standard
    // location, as before.
    void folders() {
        QFETCH(Folder, folder);
        QFETCH(QString, inProfile);
        QFETCH(int, installed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Just a name, with a space in it. The test doesn't create this folder, so the isDir check
        // below also shows that the code under test does.
        const QString root = dir.filePath(QStringLiteral("demo profile"));
        {
            ProfileVariable profile(root);
            QVERIFY(AppProfile::active());
            const QString path = pathOf(folder)();
            QCOMPARE(path, root + QLatin1Char('/') + inProfile);
            QVERIFY(QFileInfo(path).isDir());
        }
        // The braces matter: with round brackets this line would declare a function and leave the
        // variable as it was.
        ProfileVariable none{QString()};
        QVERIFY(!AppProfile::active());
        QCOMPARE(pathOf(folder)(), QStandardPaths::writableLocation(QStandardPaths::StandardLocation(installed)));
    }

    void theVariableIsTakenAsAnAbsoluteCleanPath_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");  // below the working folder
        QTest::newRow("relative") << "build/demo-profile" << "build/demo-profile";
        // The double slash, the "x/.." pair and the slash at the end all have to go. With a
        // working folder /w the result is /w/build/demo-profile.
        QTest::newRow("dots and slashes") << "./build//x/../demo-profile/" << "build/demo-profile";
        QTest::newRow("spaces around") << "  build/demo-profile \n" << "build/demo-profile";
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("blank") << "   " << QString();
    }
    void theVariableIsTakenAsAnAbsoluteCleanPath() {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        QTemporaryDir work;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        ProfileVariable profile(given);
        const QString dir = AppProfile::dir();
        // Goes back before the result is checked: a failing check leaves the function at once, and
        // the process would stay in a folder that is about to be deleted.
        QVERIFY(QDir::setCurrent(previous));
        if (expected.isNull()) QVERIFY(dir.isEmpty());
        else QCOMPARE(dir, QDir(work.path()).filePath(expected));
    }

    void prefsLiveInTheProfile() {
        QTemporaryDir dir;
        ProfileVariable profile(dir.path());
        // Must follow the guard, so that the next Prefs::I() builds its store with the profile's
        // path.
        Prefs::resetForTest();
        QCOMPARE(Prefs::I().filePath(), dir.filePath(QStringLiteral("config/prefs.ini")));
        QVERIFY(Prefs::I().setBool(QStringLiteral("demo_seen"), true));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("config/prefs.ini"))));
    }

    // The keychain service of a profile is its own, the same on every run of that profile, and
    // a new one once the folder was deleted (so a reset profile finds no old sign-in).
    void keychainServiceOfAProfile() {
        {
            ProfileVariable none{QString()};
            QCOMPARE(SecureStore::serviceName(), QString::fromLatin1(SecureStore::kService));
            QVERIFY(AppProfile::id().isEmpty());
        }
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("profile"));
        ProfileVariable profile(root);
        const QString first = SecureStore::serviceName();
        QVERIFY2(first.startsWith(QStringLiteral("quilta-profile-")), qPrintable(first));
        QCOMPARE(SecureStore::serviceName(), first);
        QVERIFY(QFile::exists(root + QStringLiteral("/profile-id")));

        QTemporaryDir otherDir;
        {
            // Hides the first profile only within this block. The service name read after the
            // block belongs to root again.
            ProfileVariable other(otherDir.path());
            QVERIFY(SecureStore::serviceName() != first);
        }

        QVERIFY(QDir(root).removeRecursively());
        // The variable still names the same path, so a changed name can only come from a new id,
        // not from another location.
        const QString renewed = SecureStore::serviceName();
        QVERIFY(renewed.startsWith(QStringLiteral("quilta-profile-")));
        QVERIFY(renewed != first);
    }

    void aDamagedIdIsReplaced_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("too short") << QByteArray("abc");
        QTest::newRow("not hex") << QByteArray("zzzzzzzzzzzzzzzz");
        QTest::newRow("upper case") << QByteArray("ABCDEF0123456789");
        // The explicit length is needed because the first byte is zero, where a plain C string
        // would end.
        QTest::newRow("binary") << QByteArray("\0\1\2\3\4\5\6\7\0\1\2\3\4\5\6\7", 16);
        // 1 << 20 is 1,048,576 bytes of a valid hex digit, so only the length is wrong.
        QTest::newRow("huge") << QByteArray(1 << 20, 'a');
    }
    void aDamagedIdIsReplaced() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString idFile = dir.filePath(QString::fromLatin1(AppProfile::kIdFile));
        QFile file(idFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ProfileVariable profile(dir.path());
        const QString id = AppProfile::id();
        QCOMPARE(id.size(), 16);
        QCOMPARE(AppProfile::id(), id);
        // The id in use must also be the one on disk, or the next run would get another. Trimming
        // allows for white space around it.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().trimmed(), id.toLatin1());
    }

    // Through the real keychain: what a profile stores is not seen by the installed client, and
    // the other way round.
    void profileEntriesDoNotMeetTheInstalledOnes() {
        if (!secretServiceRunning()) QSKIP("No Secret Service in this session (scripts/test starts one and sets QUILTA_SECRET_SERVICE=1)");
        QTemporaryDir dir;
        ProfileVariable profile(dir.path());
        SecureStore::resetForTest();
        SecureStore& demo = SecureStore::I();
        auto installed = makeKeychainBackend(QString::fromLatin1(SecureStore::kService));
        // a key of this run's own: other test programs in the same session use the real keychain
        const QString key = QStringLiteral("profile_probe_%1").arg(QCoreApplication::applicationPid());
        QVERIFY(QCoro::waitFor(demo.write(key, QStringLiteral("demo"))).ok());
        // The installed side is read before anything is written there, so a hit could only be the
        // profile's own entry.
        QCOMPARE(QCoro::waitFor(installed->read(key)).status, Status::NotFound);
        QVERIFY(QCoro::waitFor(installed->write(key, QStringLiteral("installed"))).ok());
        QCOMPARE(QCoro::waitFor(demo.read(key)).value, QStringLiteral("demo"));
        // Removing the installed entry must leave the profile's entry of the same key alone. The
        // two removals also leave the keychain without this run's key.
        QVERIFY(QCoro::waitFor(installed->remove(key)).ok());
        QCOMPARE(QCoro::waitFor(demo.read(key)).value, QStringLiteral("demo"));
        QVERIFY(QCoro::waitFor(demo.remove(key)).ok());
    }
};
QUILTA_TEST(TestAppProfile)

#include "test_app_profile.moc"
