// The QtPositioning service on this machine: an NMEA source gives fixes with an accuracy, an
// unreachable feed or a missing file fails at once, and the default source (GeoClue where it
// runs, else none) answers within its time limit whatever the machine offers.
#include "core/location/fake_location_platform.h"
#include "core/location/location_test_env.h"
#include "platform/location_platform.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

QByteArray qtNmea(const QByteArray& body) {
    quint8 sum = 0;
    for (char c : body) sum ^= quint8(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// Two seconds near Tokyo Station: RMC then GGA (HDOP 1.0) per second.
QByteArray qtNmeaWalk() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray out;
    for (int i = 0; i < 3; ++i) {
        const QDateTime t = now.addSecs(i);
        const QByteArray time = t.toString("HHmmss.zzz").left(9).toLatin1();
        const QByteArray date = t.toString("ddMMyy").toLatin1();
        out += qtNmea("GPRMC," + time + ",A,3540.8738,N,13946.0272,E,2.72,90.0," + date + ",,,A");
        out += qtNmea("GPGGA," + time + ",3540.8738,N,13946.0272,E,1,09,1.0,40.0,M,39.0,M,,");
    }
    return out;
}

struct PositionSourceEnv {
    explicit PositionSourceEnv(const QByteArray& value) {
        if (value.isNull()) qunsetenv("QUILTA_POSITION_SOURCE");
        else qputenv("QUILTA_POSITION_SOURCE", value);
    }
    ~PositionSourceEnv() { qunsetenv("QUILTA_POSITION_SOURCE"); }
};

}  // namespace

class QtLocationPlatformTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void init() { Prefs::resetForTest(dir_.filePath("prefs.ini")); }
    void cleanup() { Prefs::resetForTest(); }

    void nmeaFileGivesFixesWithAccuracy() {
        const QString path = dir_.filePath("walk.nmea");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(qtNmeaWalk());
        file.close();
        PositionSourceEnv source("nmea:" + path.toUtf8());
        auto platform = makeQtLocationPlatform();
        QVERIFY(runTask(platform->isServiceEnabled()));
        QCOMPARE(runTask(platform->checkPermission()), LocationPermission::denied);
        auto fix = startTask(platform->currentPosition(PositionSettings{}, 5000));
        QVERIFY(waitUntil([&] { return fix->done; }, 8000));
        QVERIFY(!fix->failed);
        QVERIFY(std::abs(fix->value->lat - 35.681230) < 1e-4);
        QVERIFY(std::abs(fix->value->lng - 139.767120) < 1e-4);
        QCOMPARE(fix->value->accuracyM, 10.0);  // twice HDOP 1.0 times the 5-m range error
        // A first fix counts as the permission, also for the next start.
        QCOMPARE(runTask(platform->checkPermission()), LocationPermission::whileInUse);
        QCOMPARE(runTask(makeQtLocationPlatform()->checkPermission()), LocationPermission::whileInUse);
        QVERIFY(runTask(platform->lastKnownPosition()).has_value());
    }

    void unreachableSourcesFailAtOnce_data() {
        QTest::addColumn<QByteArray>("setting");
        QTest::newRow("missing file") << QByteArray("nmea:/nonexistent/quilta.nmea");
        QTest::newRow("closed port") << QByteArray("nmea:socket://127.0.0.1:%1");
    }
    void unreachableSourcesFailAtOnce() {
        QFETCH(QByteArray, setting);
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        PositionSourceEnv source(setting.replace("%1", QByteArray::number(closedPort)));
        auto platform = makeQtLocationPlatform();
        auto fix = startTask(platform->currentPosition(PositionSettings{}, 60000));
        QVERIFY(waitUntil([&] { return fix->done; }, 5000));  // far sooner than the time limit
        QVERIFY(fix->failed);
        QVERIFY(!runTask(platform->lastKnownPosition()));
    }

    void defaultSourceAnswersWithinItsLimit() {
        PositionSourceEnv source(QByteArray{});
        auto platform = makeQtLocationPlatform();
        runTask(platform->isServiceEnabled());  // either answer is fine on this machine
        auto fix = startTask(platform->currentPosition(PositionSettings{}, 1500));
        QVERIFY(waitUntil([&] { return fix->done; }, 10000));
        auto stream = platform->positionStream(PositionSettings{});
        stream.reset();  // cancelling a stream (or having none) never blocks
    }
};

QUILTA_TEST(QtLocationPlatformTest)
#include "test_qt_location_platform.moc"
