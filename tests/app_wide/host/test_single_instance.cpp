/*
 * Tests host::SingleInstance inside this process and through the built program: the first start on
 * a socket path becomes Primary and listens, and a later launch hands over its arguments and exits
 * with 0. The path joins the two sides; the constructor takes it directly, while child processes
 * get it through QUILTA_INSTANCE_SOCKET. The remaining cases put leftovers, a silent holder or
 * malformed messages on that path. Sockets and child homes sit in temporary folders, so runs do
 * not meet each other.
 */
#include "single_instance.h"
#include "support/test_registry.h"

#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A socket file with nobody behind it, as a program that was killed leaves it.
bool makeStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    // sun_path is a fixed array. A name of exactly its size is turned down too, because one byte
    // must stay for the terminating zero, which the zeroed addr supplies.
    if (size_t(p.size()) >= sizeof(addr.sun_path)) { ::close(fd); return false; }
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    // bind() creates the socket file, and closing the descriptor does not remove it. As listen()
    // was never called, a later connect finds the file but nobody to answer.
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok && QFileInfo::exists(path);
}

// The program under test keeps to a scratch home and reaches no real server.
QProcessEnvironment environmentFor(const QString& socket) {
    // Starts from the inherited environment so the program still finds its libraries, then
    // overrides what must differ. The home lies beside the socket: a socket at /tmp/x/s gives
    // /tmp/x/home, which goes away with the test's temporary folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = QFileInfo(socket).absolutePath() + QStringLiteral("/home");
    QDir().mkpath(home);
    env.insert(QStringLiteral("QUILTA_INSTANCE_SOCKET"), socket);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    for (const char* name : {"QUILTA_CHAT_URL", "QUILTA_DORVEX_URL", "QUILTA_VESTO_URL", "QUILTA_MAIL_URL", "QUILTA_UPDATE_FEED_URL"})
        env.insert(QString::fromLatin1(name), QStringLiteral("http://127.0.0.1:9/"));
    // An id inherited from the desktop session that runs the tests must not reach the child.
    env.remove(QStringLiteral("DESKTOP_AUTOSTART_ID"));
    return env;
}

}  // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void defaultNameLivesInTheRuntimeFolder() {
        // qgetenv() gives a null array for an unset variable and an empty one for a variable set
        // to nothing. The isNull() test at the end relies on this to put back exactly what was
        // there.
        const QByteArray previous = qgetenv("QUILTA_INSTANCE_SOCKET");
        qunsetenv("QUILTA_INSTANCE_SOCKET");
        const QString name = host::SingleInstance::defaultServerName();
        QVERIFY2(name.endsWith(QStringLiteral("/quilta-%1.socket").arg(::getuid())), qPrintable(name));
        qputenv("QUILTA_INSTANCE_SOCKET", "/tmp/elsewhere.sock");
        QCOMPARE(host::SingleInstance::defaultServerName(), QStringLiteral("/tmp/elsewhere.sock"));
        if (previous.isNull()) qunsetenv("QUILTA_INSTANCE_SOCKET");
        else qputenv("QUILTA_INSTANCE_SOCKET", previous);
    }

    // A real second launch of the program hands its arguments over and ends with 0.
    void secondLaunchHandsOverItsArguments() {
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("instance.socket"));
        host::SingleInstance first(socket);
        QCOMPARE(first.start({}), host::SingleInstance::Role::Primary);
        QVERIFY(first.isListening());
        QSignalSpy received(&first, &host::SingleInstance::messageReceived);

        QProcess second;
        second.setProcessEnvironment(environmentFor(socket));
        second.setWorkingDirectory(dir.path());
        // The last argument has a space and non-ASCII letters, so the comparison below shows that
        // argument borders, order and encoding survive the transfer.
        const QStringList args{QStringLiteral("quilta://add?c=abcdefghi"), QStringLiteral("--autostart"), QStringLiteral("ü ß")};
        second.start(QStringLiteral(QUILTA_BINARY), args);
        QVERIFY(second.waitForStarted());
        // The receiver lives in this thread, so both waits are QTRY loops, which keep its events
        // running. A blocking wait for the second process would stop them.
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(received.at(0).at(0).toStringList(), args);
        // The second value of the signal is the sender's working directory. Both sides are made
        // canonical because the temporary folder may be reached through a symbolic link.
        QCOMPARE(QFileInfo(received.at(0).at(1).toString()).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
        QVERIFY(first.isListening());  // and ready for the next one
    }

    void leftoverFilesDoNotBlockTheStart_data() {
        QTest::addColumn<bool>("socketFile");
        // The rows differ in kind: one path is a real socket without a listener, the other is an
        // ordinary empty file that was never a socket.
        QTest::newRow("stale socket") << true;
        QTest::newRow("plain file") << false;
    }
    void leftoverFilesDoNotBlockTheStart() {
        QFETCH(bool, socketFile);
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("s"));
        if (socketFile) QVERIFY(makeStaleSocket(socket));
        else {
            QFile f(socket);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        host::SingleInstance instance(socket);
        QCOMPARE(instance.start({}), host::SingleInstance::Role::Primary);
        QVERIFY(instance.isListening());
        // Only this user may talk to it.
        QCOMPARE(QFileInfo(socket).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());
    }

    // Someone holds the socket but never answers: the launch must not take over.
    void silentHolderFails() {
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("s"));
        QLocalServer holder;
        // The holder listens, so a connection can be made, but this test never reads from one or
        // replies. The result must be Failed, not Primary, and the holder must keep its socket.
        QVERIFY(holder.listen(socket));
        host::SingleInstance instance(socket);
        QCOMPARE(instance.start({QStringLiteral("x")}, 200), host::SingleInstance::Role::Failed);
        QVERIFY(!instance.isListening());
        QVERIFY(holder.isListening());
    }

    void badClientsAreDropped_data() {
        QTest::addColumn<QByteArray>("bytes");
        // A message starts with its length as four big-endian bytes. This row announces one byte
        // more than kMaxMessage and sends nothing after it, so the length alone must cause the
        // drop.
        QByteArray huge(4, '\0');
        qToBigEndian<quint32>(quint32(host::SingleInstance::kMaxMessage + 1), huge.data());
        QTest::newRow("oversized length") << huge;
        QByteArray junk(4, '\0');
        // The announced 8 matches the eight bytes that follow, so the length is right and only the
        // content can be refused.
        qToBigEndian<quint32>(8, junk.data());
        QTest::newRow("wrong magic") << junk + QByteArray("abcdefgh");
        QByteArray truncated(4, '\0');
        // The length 4 covers just the four magic bytes, so the message is complete by its length
        // yet carries no arguments.
        qToBigEndian<quint32>(4, truncated.data());
        QTest::newRow("magic only") << truncated + QByteArray("\x51\x4c\x54\x41", 4);
    }
    void badClientsAreDropped() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("s"));
        host::SingleInstance instance(socket);
        QCOMPARE(instance.start({}), host::SingleInstance::Role::Primary);
        QSignalSpy received(&instance, &host::SingleInstance::messageReceived);
        QLocalSocket client;
        QSignalSpy closed(&client, &QLocalSocket::disconnected);
        client.connectToServer(socket);
        QVERIFY(client.waitForConnected(2000));
        client.write(bytes);
        // The client never closes the connection itself, so this disconnect comes from the
        // instance.
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(received.count(), 0);
        QCOMPARE(client.bytesAvailable(), 0);  // no acknowledgement
    }

    // The whole program: a running quilta takes a later launch's link, and keeps running.
    void programHandsOffToItself() {
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("s"));
        QProcess first;
        first.setProcessEnvironment(environmentFor(socket));
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(QStringLiteral(QUILTA_BINARY), {});
        QVERIFY(first.waitForStarted());
        // Declared after the folder and the process, so it runs before either is destroyed. It
        // asks politely, kills after five seconds, and the last wait collects a killed process;
        // for one already finished it returns at once.
        auto stop = qScopeGuard([&] {
            first.terminate();
            if (!first.waitForFinished(5000)) first.kill();
            first.waitForFinished();
        });
        // A program that dies during start-up ends this wait early instead of using up the 20
        // seconds. The next check then tells the two outcomes apart.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket) || first.state() == QProcess::NotRunning, 20000);
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        second.setProcessEnvironment(environmentFor(socket));
        second.start(QStringLiteral(QUILTA_BINARY), {QStringLiteral("quilta://office?peer=7")});
        // Blocking is fine here, as the receiver is a process with its own event loop.
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
    }
};
QUILTA_TEST(TestSingleInstance)

#include "test_single_instance.moc"
