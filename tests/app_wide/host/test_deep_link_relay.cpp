/*
 * Drives host::DeepLinkRelay over an in-process Messenger, with the test playing the app at the
 * other end. Links leave the relay in two ways: the app fetches the waiting ones with
 * getInitialLinks on the host channel, or the relay sends them as onLink calls on the app channel.
 * Either way a link goes out once and in order, and it stays pending while nobody takes it.
 * Sending goes through the event loop, so the tests wait for links to arrive instead of looking
 * right after add().
 */
#include "channel_call.h"
#include "deep_link_relay.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using quilta::bridge::Messenger;
using quilta::bridge::MethodCall;
using quilta::bridge::MethodResult;

namespace {

// Calls on kHost are answered by the relay, those on kApp by the app. Mixing them up would leave a
// call without a handler.
const QString kHost = QString::fromLatin1(host::kDeepLinksChannel);
const QString kApp = QString::fromLatin1(host::kDeepLinksAppChannel);

// The app's side: records the links it is handed.
struct AppSide {
    QStringList links;
    // Kept so that a test can show that the relay sends nothing but onLink.
    QStringList otherCalls;
    void install(Messenger& messenger) {
        // The handler holds a bare this, so the AppSide has to stay alive and in place for as long
        // as calls can reach it.
        messenger.setHandler(kApp, [this](const MethodCall& call, const MethodResult& result) {
            if (call.method != QLatin1String("onLink")) {
                otherCalls << call.method;
                return result.notImplemented();
            }
            // The link travels in a map under "text"; without that key an empty string would be
            // recorded, and the comparison in the test would show it.
            links << call.arguments.toMap().value(QStringLiteral("text")).toString();
            result.success();
        });
    }
};

QStringList initialLinks(Messenger& messenger) {
    const auto r = hosttest::callChannel(messenger, kHost, QStringLiteral("getInitialLinks"));
    // An empty list is a valid answer, so a failed call gets a marker that no expected list
    // contains.
    if (!r || !r->isSuccess()) return {QStringLiteral("<no answer>")};
    return r->value.toStringList();
}

}  // namespace

class TestDeepLinkRelay : public QObject {
    Q_OBJECT
private slots:
    void linksAmongArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("none") << QStringList{QStringLiteral("--autostart")} << QStringList();
        // Two of the six pass. The scheme may be in capitals and the link keeps its spelling, but
        // it has to stand at the very start, which rules out the path and "xquilta".
        QTest::newRow("mixed") << QStringList{QStringLiteral("quilta://add?c=abcdefghi"), QStringLiteral("--autostart"),
                                              QStringLiteral("https://example.com/?c=x"), QStringLiteral("QUILTA://office?peer=2"),
                                              QStringLiteral("/home/u/quilta://x"), QStringLiteral("xquilta://a")}
                               << QStringList{QStringLiteral("quilta://add?c=abcdefghi"), QStringLiteral("QUILTA://office?peer=2")};
        QTest::newRow("auth callback") << QStringList{QStringLiteral("quilta://auth?state=s&social_code=abc")}
                                       << QStringList{QStringLiteral("quilta://auth?state=s&social_code=abc")};
        // 15 characters of link plus 200000 more are over the length the relay accepts, so the
        // link is dropped whole and not cut short.
        QTest::newRow("huge") << QStringList{QStringLiteral("quilta://add?c=") + QString(200000, QLatin1Char('a'))} << QStringList();
        QTest::newRow("empty") << QStringList{QString()} << QStringList();
    }
    void linksAmongArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, links);
        QCOMPARE(host::DeepLinkRelay::linksIn(arguments), links);
    }

    void launchLinksAreHandedOutOnce() {
        Messenger messenger;
        host::DeepLinkRelay relay(&messenger);
        // Added before install(), as links from the command line are; they have to wait until the
        // app asks.
        relay.add({QStringLiteral("quilta://add?c=abcdefghi")});
        relay.install();
        QCOMPARE(initialLinks(messenger), QStringList{QStringLiteral("quilta://add?c=abcdefghi")});
        // The first answer emptied the store. An app that asks again must not open the same link
        // twice.
        QCOMPARE(initialLinks(messenger), QStringList());
        QVERIFY(hosttest::callChannel(messenger, kHost, QStringLiteral("somethingElse"))->isNotImplemented());
    }

    void laterLinksGoToTheAppInOrder() {
        Messenger messenger;
        host::DeepLinkRelay relay(&messenger);
        relay.install();
        AppSide app;
        app.install(messenger);
        // Nothing is waiting yet, so the three links below can only arrive through onLink.
        QCOMPARE(initialLinks(messenger), QStringList());
        relay.add({QStringLiteral("quilta://office?peer=1"), QStringLiteral("quilta://office?peer=2")});
        relay.add({QStringLiteral("quilta://office?peer=1")});  // the same link again is a new event
        QTRY_COMPARE(app.links.size(), 3);
        QCOMPARE(app.links, (QStringList{QStringLiteral("quilta://office?peer=1"), QStringLiteral("quilta://office?peer=2"),
                                         QStringLiteral("quilta://office?peer=1")}));
        // A link the app has accepted must not stay behind, or getInitialLinks would hand it out
        // again.
        QVERIFY(relay.pending().isEmpty());
        QVERIFY(app.otherCalls.isEmpty());
    }

    void linksWaitUntilTheAppListens() {
        Messenger messenger;
        host::DeepLinkRelay relay(&messenger);
        relay.install();
        relay.add({QStringLiteral("quilta://a")});
        // Gives the relay the chance to try sending. With no handler on the app channel, the link
        // has to be back in pending() afterwards.
        QCoreApplication::processEvents();
        QCOMPARE(relay.pending(), QStringList{QStringLiteral("quilta://a")});

        AppSide app;
        app.install(messenger);
        relay.add({QStringLiteral("quilta://b")});
        // The link that waited comes along with the new one, and ahead of it.
        QTRY_COMPARE(app.links, (QStringList{QStringLiteral("quilta://a"), QStringLiteral("quilta://b")}));
    }

    void aHandlerThatGoesAwayKeepsTheLink() {
        Messenger messenger;
        host::DeepLinkRelay relay(&messenger);
        relay.install();
        AppSide app;
        app.install(messenger);
        relay.add({QStringLiteral("quilta://a")});
        messenger.setHandler(kApp, nullptr);  // gone before the call is dispatched
        // The call was already on its way, so the relay has to notice that nobody took it and put
        // the link back.
        QTRY_COMPARE(relay.pending(), QStringList{QStringLiteral("quilta://a")});
        // The link that came back can still be fetched the other way, so losing the handler costs
        // nothing.
        QCOMPARE(initialLinks(messenger), QStringList{QStringLiteral("quilta://a")});
        QVERIFY(app.links.isEmpty());
    }
};
QUILTA_TEST(TestDeepLinkRelay)

#include "test_deep_link_relay.moc"
