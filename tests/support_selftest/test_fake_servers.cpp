// The set of all servers: distinct addresses, the environment overrides and their restoring,
// and one event reaching both realtime channels.
#include "support/fake_servers.h"
#include "support/test_registry.h"
#include "support_selftest/client_helpers.h"

#include <QtCore/QJsonObject>
#include <QtTest/QtTest>
#include <QtWebSockets/QWebSocket>

#include <set>

using namespace quilta::test;

// Starts the whole set of fake servers anew in each test and checks how they act together: their
// addresses, the environment variables that point at them, and the separation of their routes and
// request counts. Destroying the set is what puts the environment back, so the restore test keeps
// it in an inner scope and looks at the variables after that scope ends. The last test follows one
// pushed event out to a WebSocket client and an HTTP stream client.
class FakeServersTest : public QObject {
    Q_OBJECT
private slots:
    void addressesAreDistinctAndEndWithSlash() {
        FakeServers servers;
        QVERIFY(servers.ok());
        // A set drops duplicates, so two servers sharing an address would leave fewer than seven
        // entries.
        std::set<QString> seen;
        for (const auto& [name, value] : servers.environment()) {
            const QString url = QString::fromUtf8(value);
            QVERIFY2(url.startsWith("http://127.0.0.1:") && url.endsWith('/'), qPrintable(url));
            seen.insert(url);
        }
        QCOMPARE(seen.size(), size_t(7));  // five servers and the two tile bases
        QVERIFY(servers.realtimeUrl().toString().startsWith("ws://127.0.0.1:"));
        const QJsonObject block = servers.realtimeBlock("rt-token", 900);
        QCOMPARE(block.value("url").toString(), servers.realtimeUrl().toString());
        QCOMPARE(block.value("token").toString(), QString("rt-token"));
        QCOMPARE(block.value("token_ttl_seconds").toInt(), 900);
    }

    void environmentIsSetAndRestored() {
        // One variable starts with a value and one starts unset, which covers both ways of
        // restoring: writing the old value back, and removing the variable instead of leaving it
        // empty.
        qputenv("QUILTA_CHAT_URL", "https://before.example/");
        qunsetenv("QUILTA_MAIL_URL");
        {
            FakeServers servers;
            servers.applyEnvironment();
            QCOMPARE(qgetenv("QUILTA_CHAT_URL"), servers.chatUrl().toString().toUtf8());
            QCOMPARE(qgetenv("QUILTA_DORVEX_URL"), servers.dorvexUrl().toString().toUtf8());
            QCOMPARE(qgetenv("QUILTA_VESTO_URL"), servers.vestoUrl().toString().toUtf8());
            QCOMPARE(qgetenv("QUILTA_MAIL_URL"), servers.mailUrl().toString().toUtf8());
            QCOMPARE(qgetenv("QUILTA_UPDATE_FEED_URL"), servers.updateFeedUrl().toString().toUtf8());
            servers.applyEnvironment();  // twice: the first saved values still win
        }
        QCOMPARE(qgetenv("QUILTA_CHAT_URL"), QByteArray("https://before.example/"));
        QVERIFY(!qEnvironmentVariableIsSet("QUILTA_MAIL_URL"));
        // The test does not clear this variable beforehand, so the check relies on it being unset
        // when the test starts.
        QVERIFY(!qEnvironmentVariableIsSet("QUILTA_UPDATE_FEED_URL"));
        qunsetenv("QUILTA_CHAT_URL");
    }

    void serversAnswerIndependently() {
        FakeServers servers;
        // The route is added to one server only. The same path gives 200 there and 404 on the
        // other, and the request that got 404 is still counted.
        servers.dorvex().on(Route::get("api/tasks.php"), Reply::json(QJsonObject{{"tasks", QJsonArray()}}));
        QNetworkAccessManager nam;
        QNetworkReply* onDorvex = nam.get(QNetworkRequest(servers.dorvex().url("api/tasks.php")));
        QNetworkReply* onVesto = nam.get(QNetworkRequest(servers.vesto().url("api/tasks.php")));
        QVERIFY(waitFinished(onDorvex) && waitFinished(onVesto));
        QCOMPARE(statusOf(onDorvex), 200);
        QCOMPARE(statusOf(onVesto), 404);
        QCOMPARE(servers.dorvex().requestCount(), 1);
        QCOMPARE(servers.vesto().requestCount(), 1);
        QCOMPARE(servers.chat().requestCount(), 0);
    }

    void realtimeEventReachesSocketAndStream() {
        FakeServers servers;
        servers.chat().on(Route::get("modules/chat/stream"), Reply::stream());
        QNetworkAccessManager nam;
        QNetworkReply* stream = nam.get(QNetworkRequest(servers.chat().url("modules/chat/stream")));
        QByteArray streamed;
        connect(stream, &QNetworkReply::readyRead, this, [&] { streamed += stream->readAll(); });
        QWebSocket socket;
        QStringList frames;
        connect(&socket, &QWebSocket::textMessageReceived, this, [&](const QString& t) { frames.append(t); });
        QUrl url = servers.realtimeUrl();
        url.setQuery("token=t");
        socket.open(url);
        // Both clients must be connected before the push, because the count of 2 expected below is
        // one socket plus one stream.
        QVERIFY(servers.realtime().waitForOpenCount(1));
        QVERIFY(servers.chat().waitForStreams(Route::get("modules/chat/stream"), 1));

        QCOMPARE(servers.pushRealtimeEvent(QJsonObject{{"type", "message_created"}, {"conversation_id", 7}}), 2);
        // Stream data may arrive in several pieces, so the wait goes on until the blank line that
        // ends an event has been read.
        QVERIFY(spinUntil([&] { return !frames.isEmpty() && streamed.contains("\n\n"); }, 5000));
        // QJsonObject keeps its keys sorted, so "conversation_id" comes before "type" although the
        // event was built the other way round.
        QCOMPARE(frames.first(), QString("{\"conversation_id\":7,\"type\":\"message_created\"}"));
        QCOMPARE(streamed, QByteArray("data: {\"conversation_id\":7,\"type\":\"message_created\"}\n\n"));
        stream->abort();
    }
};

QUILTA_TEST(FakeServersTest)
#include "test_fake_servers.moc"
