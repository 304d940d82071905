/*
 * Drives Net through a scripted connectivity source and checks its online flag, its kinds and the
 * order of its signals. A test calls freshNet first, which installs the fake and connects the
 * recorders, then usually init, which queries the source, and then notify for later changes. The
 * recorders share one list, so order is compared across signals.
 */
#include "core/net/net.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using K = ConnectionKind;

// QTest data columns look up a type by its metatype, so addColumn and QFETCH need this for the
// kinds.
Q_DECLARE_METATYPE(quilta::ConnectionKinds)

namespace {

// Stands in for the platform: answers the one-shot query and sends change notifications on demand.
class FakeSource : public ConnectivitySource {
public:
    // nullopt means the platform has no answer. That differs from an empty list, which counts as
    // connected.
    std::optional<ConnectionKinds> answer;
    int queries = 0;
    std::optional<ConnectionKinds> query() override {
        ++queries;
        return answer;
    }
    void notify(const ConnectionKinds& kinds) { emit kindsChanged(kinds); }
};

}  // namespace

class TestNet : public QObject {
    Q_OBJECT

    FakeSource* source_ = nullptr;
    QStringList events_;  // "back", "change", "online=…" in the order they were delivered

    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. The
    // reset comes before Net::I() so that the recorders connect to the instance using this source.
    Net& freshNet(std::optional<ConnectionKinds> initial) {
        auto source = std::make_unique<FakeSource>();
        source->answer = std::move(initial);
        source_ = source.get();
        Net::resetForTest(std::move(source));
        Net& net = Net::I();
        events_.clear();
        connect(&net, &Net::onBack, this, [this] { events_ << QStringLiteral("back"); });
        connect(&net, &Net::onChange, this, [this] { events_ << QStringLiteral("change"); });
        // The flag is read at delivery and the bool prints as a digit, giving online=0 or
        // online=1.
        connect(&net.online(), &ObservableBase::changed, this,
                [this, &net] { events_ << QStringLiteral("online=%1").arg(net.isOnline()); });
        return net;
    }

private slots:
    void cleanupTestCase() { Net::resetForTest(); }

    void onlineBeforeAnyAnswer() {
        Net& net = freshNet(std::nullopt);
        QVERIFY(net.isOnline());
        net.init();  // the platform cannot tell: nothing changes
        QVERIFY(net.isOnline());
        QVERIFY(net.types().isEmpty());
        QVERIFY(events_.isEmpty());
    }

    void initialQuerySetsStateWithoutEvents_data() {
        QTest::addColumn<ConnectionKinds>("kinds");
        QTest::addColumn<bool>("online");
        QTest::newRow("wifi") << ConnectionKinds{K::WiFi} << true;
        QTest::newRow("nothing") << ConnectionKinds{K::None} << false;
        QTest::newRow("vpn over ethernet") << ConnectionKinds{K::Ethernet, K::Vpn} << true;
        // The flag is not simply "list not empty": an empty list is online, while a list holding
        // None is offline.
        QTest::newRow("empty list counts as connected") << ConnectionKinds{} << true;
    }
    void initialQuerySetsStateWithoutEvents() {
        QFETCH(ConnectionKinds, kinds);
        QFETCH(bool, online);
        Net& net = freshNet(kinds);
        net.init();
        QCOMPARE(net.isOnline(), online);
        QCOMPARE(net.types(), kinds);
        // Only back and change are ruled out. An online= entry is allowed, since the "nothing" row
        // moves the flag from true to false.
        QVERIFY(!events_.contains(QStringLiteral("back")));
        QVERIFY(!events_.contains(QStringLiteral("change")));
    }

    // Each row: the initial answer, then notifications; the events they must produce, in order.
    void notifications_data() {
        QTest::addColumn<ConnectionKinds>("initial");
        QTest::addColumn<QList<ConnectionKinds>>("changes");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("online");
        QTest::newRow("going offline emits nothing but the flag")
            << ConnectionKinds{K::WiFi} << QList<ConnectionKinds>{{K::None}} << QStringList{"online=0"} << false;
        // The flag flips before back is sent, so a back listener that reads isOnline() already
        // sees true.
        QTest::newRow("offline then back: back, then change")
            << ConnectionKinds{K::WiFi} << QList<ConnectionKinds>{{K::None}, {K::WiFi}}
            << QStringList{"online=0", "online=1", "back", "change"} << true;
        QTest::newRow("vpn added while online: change only")
            << ConnectionKinds{K::WiFi} << QList<ConnectionKinds>{{K::WiFi, K::Vpn}} << QStringList{"change"} << true;
        QTest::newRow("same list again: nothing")
            << ConnectionKinds{K::WiFi} << QList<ConnectionKinds>{{K::WiFi}, {K::WiFi}} << QStringList{} << true;
        QTest::newRow("order counts as a change")
            << ConnectionKinds{K::WiFi, K::Vpn} << QList<ConnectionKinds>{{K::Vpn, K::WiFi}} << QStringList{"change"} << true;
        // None decides even beside another kind: {None, Vpn} is still offline, so changes between
        // such lists stay silent.
        QTest::newRow("offline kinds changing while offline: nothing")
            << ConnectionKinds{K::None} << QList<ConnectionKinds>{{K::None, K::Vpn}, {K::None}} << QStringList{} << false;
        // Traced: Ethernet gives three events, the repeat none, None gives one, and Ethernet again
        // three, seven in all.
        QTest::newRow("one back per transition")
            << ConnectionKinds{K::None}
            << QList<ConnectionKinds>{{K::Ethernet}, {K::Ethernet}, {K::None}, {K::Ethernet}}
            << QStringList{"online=1", "back", "change", "online=0", "online=1", "back", "change"} << true;
    }
    void notifications() {
        QFETCH(ConnectionKinds, initial);
        QFETCH(QList<ConnectionKinds>, changes);
        QFETCH(QStringList, events);
        QFETCH(bool, online);
        Net& net = freshNet(initial);
        net.init();
        // The first query may already have flipped the flag, so only events from the notifications
        // are compared.
        events_.clear();
        for (const ConnectionKinds& kinds : changes) source_->notify(kinds);
        QCOMPARE(events_, events);
        QCOMPARE(net.isOnline(), online);
        // The kinds are stored even when no signal is due. last() needs a non-empty list, so each
        // row must hold at least one change.
        QCOMPARE(net.types(), changes.last());
    }

    // The second init asks the source again, hence two queries, yet one notification still yields
    // a single set of three events.
    void initTwiceSubscribesOnce() {
        Net& net = freshNet(ConnectionKinds{K::None});
        net.init();
        source_->answer = ConnectionKinds{K::None};
        net.init();
        QCOMPARE(source_->queries, 2);
        events_.clear();
        source_->notify({K::WiFi});
        QCOMPARE(events_, (QStringList{"online=1", "back", "change"}));
    }

    // Without init the None notification must not reach the state, or the flag would drop to
    // false.
    void notificationsBeforeInitAreNotWatched() {
        Net& net = freshNet(std::nullopt);
        source_->notify({K::None});
        QVERIFY(net.isOnline());
        QVERIFY(events_.isEmpty());
    }
};
QUILTA_TEST(TestNet)

#include "test_net.moc"
