/*
 * Checks that secrets written through the secure store come back unchanged, are deleted on request
 * and do not end up in ordinary files. Each store call yields a task that QCoro::waitFor runs to
 * completion, so the checks read as plain sequential code. The store is one shared instance: a
 * test that wants the memory backend installs it before fetching the instance, and cleanup resets
 * it afterwards. The environment decides which keychain tests run, because the round trips need a
 * Secret Service while the failure test needs a machine without a session bus.
 */
#include "platform/secure_store.h"
#include "support/test_registry.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>

using namespace quilta;
using Status = SecureStoreResult::Status;

namespace {

// Only the exact value 1 counts. An unset variable, or one holding "true", reads as no service,
// and the keychain tests then skip instead of failing.
bool secureStoreSecretServiceRunning() { return qEnvironmentVariable("QUILTA_SECRET_SERVICE") == QLatin1String("1"); }

// True when some file below the test-mode config, data or cache directories holds `needle`:
// secrets must never land in a plain file.
bool anyPlainFileHolds(const QByteArray& needle) {
    // writableLocation follows the test mode of QStandardPaths, so the scan looks where this
    // process would itself write, hidden files and subdirectories included.
    for (auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation, QStandardPaths::GenericCacheLocation}) {
        QDirIterator it(QStandardPaths::writableLocation(location), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            // The size test comes first so that a file of 4 MiB (4194304 bytes) or more is never
            // loaded. Such files and ones that cannot be opened are passed over, so a false result
            // speaks only for the files that were read.
            if (f.size() < 4 * 1024 * 1024 && f.open(QIODevice::ReadOnly) && f.readAll().contains(needle)) return true;
        }
    }
    return false;
}

}  // namespace

class TestSecureStore : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function, failed ones included, so a backend installed by one test does
    // not reach the next.
    void cleanup() { SecureStore::resetForTest(); }

    void memoryBackendKeepsEntriesUntilDeleted() {
        SecureStore::resetForTest(std::make_unique<MemorySecureStoreBackend>());
        SecureStore& store = SecureStore::I();
        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("auth_token"))).status, Status::NotFound);
        QVERIFY(QCoro::waitFor(store.write(QStringLiteral("auth_token"), QStringLiteral("tok-1"))).ok());
        // The second write to the same key must replace the first value, not fail or be ignored;
        // the read below expects tok-2.
        QVERIFY(QCoro::waitFor(store.write(QStringLiteral("auth_token"), QStringLiteral("tok-2"))).ok());
        const SecureStoreResult read = QCoro::waitFor(store.read(QStringLiteral("auth_token")));
        QVERIFY(read.ok());
        QCOMPARE(read.value, QStringLiteral("tok-2"));
        QVERIFY(QCoro::waitFor(store.remove(QStringLiteral("auth_token"))).ok());
        // Removing a key that is already gone still counts as success, so callers need not read
        // before they delete.
        QVERIFY(QCoro::waitFor(store.remove(QStringLiteral("auth_token"))).ok());
        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("auth_token"))).status, Status::NotFound);
    }

    void anUnavailableKeychainFailsEveryOperationClearly() {
        auto backend = std::make_unique<MemorySecureStoreBackend>();
        // Set while the test still holds the concrete type; after the move below this pointer is
        // empty.
        backend->setUnavailable(true);
        SecureStore::resetForTest(std::move(backend));
        SecureStore& store = SecureStore::I();
        // The braces evaluate left to right, so the write, read and remove have all finished
        // before the first check.
        for (const SecureStoreResult& r : {QCoro::waitFor(store.write(QStringLiteral("auth_token"), QStringLiteral("s3cret"))),
                                           QCoro::waitFor(store.read(QStringLiteral("auth_token"))),
                                           QCoro::waitFor(store.remove(QStringLiteral("auth_token")))}) {
            QCOMPARE(r.status, Status::Unavailable);
            QVERIFY(!r.error.isEmpty());
            QVERIFY(r.value.isEmpty());
        }
    }

    // The system keychain: entries round-trip, overwrite, and deleting twice is fine.
    void systemKeychainRoundTrip() {
        if (!secureStoreSecretServiceRunning())
            QSKIP("No Secret Service in this session (scripts/test starts one with gnome-keyring-daemon and sets QUILTA_SECRET_SERVICE=1)");
        SecureStore& store = SecureStore::I();
        // The process id ties the value to this run, so the file scan at the end does not match an
        // older leftover. The ö takes two bytes in UTF-8 and the 2000 x characters add length, so
        // a wrong encoding or a truncation shows in the comparison.
        const QString secret = QStringLiteral("tök-%1-").arg(QCoreApplication::applicationPid()) + QString(2000, QLatin1Char('x'));
        for (const char* key : {"auth_token", "dorvex_session_cookie"}) {
            const QString k = QString::fromLatin1(key);
            const SecureStoreResult first = QCoro::waitFor(store.write(k, QStringLiteral("old")));
            QVERIFY2(first.ok(), qPrintable(first.error));
            QVERIFY(QCoro::waitFor(store.write(k, secret)).ok());
            const SecureStoreResult read = QCoro::waitFor(store.read(k));
            QVERIFY2(read.ok(), qPrintable(read.error));
            QCOMPARE(read.value, secret);
            QVERIFY(QCoro::waitFor(store.remove(k)).ok());
            QCOMPARE(QCoro::waitFor(store.read(k)).status, Status::NotFound);
        }
        // Never written by this client, deleted at sign-out all the same.
        const SecureStoreResult gone = QCoro::waitFor(store.remove(QStringLiteral("ios_verified_access")));
        QVERIFY2(gone.ok(), qPrintable(gone.error));
        QVERIFY(!anyPlainFileHolds(secret.toUtf8()));
    }

    void entriesOfOtherServicesAreSeparate() {
        if (!secureStoreSecretServiceRunning()) QSKIP("No Secret Service in this session");
        auto other = makeKeychainBackend(QStringLiteral("quilta-other"));
        SecureStore& store = SecureStore::I();
        QVERIFY(QCoro::waitFor(store.write(QStringLiteral("auth_token"), QStringLiteral("ours"))).ok());
        // Same key, different service name: if the two shared entries, this read would find
        // "ours".
        QCOMPARE(QCoro::waitFor(other->read(QStringLiteral("auth_token"))).status, Status::NotFound);
        QVERIFY(QCoro::waitFor(store.remove(QStringLiteral("auth_token"))).ok());
    }

    // Without any session bus there is no keychain: the write fails with a reason and the secret
    // goes nowhere else (the plain-file fallback stays off).
    void withoutAKeychainAWriteFailsAndNothingIsStoredInClear() {
        if (secureStoreSecretServiceRunning() || !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("A session bus is present; this checks the machine without one");
        const QString secret = QStringLiteral("never-in-a-file-%1").arg(QCoreApplication::applicationPid());
        const SecureStoreResult r = QCoro::waitFor(SecureStore::I().write(QStringLiteral("auth_token"), secret));
        QVERIFY(!r.ok());
        QVERIFY(!r.error.isEmpty());
        // The reason must not quote the value, or the secret would travel wherever the error text
        // goes.
        QVERIFY(!r.error.contains(secret));
        QVERIFY(!anyPlainFileHolds(secret.toUtf8()));
    }
};
QUILTA_TEST(TestSecureStore)

#include "test_secure_store.moc"
