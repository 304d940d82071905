#include "platform/connectivity.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;

class TestConnectivity : public QObject {
    Q_OBJECT
private slots:
    // Whatever this machine offers (a NetworkManager or GLib backend, or none), the platform
    // source answers with a usable list or not at all.
    void platformSourceAnswersOrStaysSilent() {
        auto source = makePlatformConnectivitySource();
        QVERIFY(source);
        const std::optional<ConnectionKinds> kinds = source->query();
        if (kinds) {
            QVERIFY(!kinds->isEmpty());
            qInfo() << "connectivity here:" << connectionKindName(kinds->first());
        }
    }
};
QUILTA_TEST(TestConnectivity)

#include "test_connectivity.moc"
