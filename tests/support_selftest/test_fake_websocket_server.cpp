// The fake WebSocket server against a real QWebSocket client: what it records and each way it
// can be scripted (push, close with a code, refuse, drop, token check).
#include "support/fake_websocket_server.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>
#include <QtWebSockets/QWebSocket>

using namespace quilta::test;

// Drives a scripted WebSocket server with real QWebSocket clients and checks both ends of each
// exchange. Qt Test runs init() and cleanup() around each test, so each one gets a new listening
// server whose first connection has id 1. A test usually sets the server's mode, opens a client
// through open(), waits until the server or client has reached the needed state, and then reads
// the server's records. The waits matter because both ends live in one event loop and nothing
// moves until it runs.
class FakeWebSocketServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebSocketServer> server;

    // Opens a client to `url`; the client records what it receives into `received`.
    std::unique_ptr<QWebSocket> open(const QUrl& url, QStringList* received) {
        auto socket = std::make_unique<QWebSocket>();
        // The handler is attached before the socket opens, so no message can slip past it. It
        // keeps the bare pointer, so the list must outlive the socket; the tests declare the list
        // first for that reason.
        connect(socket.get(), &QWebSocket::textMessageReceived, this,
                [received](const QString& t) { received->append(t); });
        QNetworkRequest req(url);
        req.setRawHeader("User-Agent", "VarenoMessenger/0.1.0 (macOS) QUILTA-Qt/1");
        socket->open(req);
        return socket;
    }

private slots:
    void init() {
        server = std::make_unique<FakeWebSocketServer>();
        QVERIFY(server->listen());
    }
    void cleanup() { server.reset(); }

    void recordsAddressHeadersAndFrames() {
        QStringList received;
        QSignalSpy frames(server.get(), &FakeWebSocketServer::frameReceived);
        QUrl url = server->url("/realtime");
        // The value covers two decodings at once: '+' and the escape %2F, so "a+b%2Fc" must come
        // back as "a b/c".
        url.setQuery("token=a+b%2Fc");
        auto client = open(url, &received);
        // Both ends are awaited: the client has to be connected before it can send, and the server
        // has to hold the connection before its record is read.
        QVERIFY(quilta::test::waitUntil([&] { return client->state() == QAbstractSocket::ConnectedState; }, 5000));
        QVERIFY(server->waitForOpenCount(1));

        const WsConnection c = server->connection(1);
        QCOMPARE(c.requestUrl.path(), QString("/realtime"));
        QCOMPARE(c.queryValue("token"), QString("a b/c"));  // form rules: '+' is a space
        // The client sent "User-Agent"; asking for it in lower case shows that the lookup ignores
        // case.
        QCOMPARE(c.header("user-agent"), QByteArray("VarenoMessenger/0.1.0 (macOS) QUILTA-Qt/1"));
        QVERIFY(c.open);

        client->sendTextMessage("{\"type\":\"presence\",\"client_state\":\"visible\"}");
        client->sendTextMessage("ping");
        QVERIFY(server->waitForFrames(2));
        QCOMPARE(server->framesFrom(1), (QStringList{"{\"type\":\"presence\",\"client_state\":\"visible\"}", "ping"}));
        QCOMPARE(frames.count(), 2);
        // The first argument of the signal is the connection id, the same number that framesFrom()
        // takes.
        QCOMPARE(frames.at(0).at(0).toInt(), 1);
        QVERIFY(received.isEmpty());  // ping is not answered unless asked for
    }

    void pushToOneAndAll() {
        QStringList a, b;
        auto first = open(server->url("rt"), &a);
        auto second = open(server->url("rt"), &b);
        QVERIFY(server->waitForOpenCount(2));
        QVERIFY(server->sendText(1, "only-first"));
        // The result is the number of clients reached. The first client ends up with two messages,
        // the direct one and this one, and the second with one.
        QCOMPARE(server->broadcastJson(QJsonObject{{"type", "message_created"}, {"conversation_id", 12}}), 2);
        QVERIFY(quilta::test::waitUntil([&] { return a.size() == 2 && b.size() == 1; }, 5000));
        QCOMPARE(a.first(), QString("only-first"));
        QCOMPARE(QJsonDocument::fromJson(b.first().toUtf8()).object().value("conversation_id").toInt(), 12);
        // An id that no connection has gives false.
        QVERIFY(!server->sendText(99, "nobody"));
    }

    void closeClientWithCode() {
        QStringList received;
        auto client = open(server->url(), &received);
        QVERIFY(server->waitForOpenCount(1));
        // The spy has to exist before closeClient(), or the signal could be sent with nobody
        // counting it.
        QSignalSpy gone(server.get(), &FakeWebSocketServer::clientDisconnected);
        // Codes 4000 to 4999 are left to applications by the WebSocket protocol, so 4001 can carry
        // a meaning of its own and must arrive unchanged.
        server->closeClient(1, 4001, "token expired");
        QVERIFY(quilta::test::waitUntil([&] { return client->state() == QAbstractSocket::UnconnectedState; }, 5000));
        QCOMPARE(int(client->closeCode()), 4001);
        QCOMPARE(client->closeReason(), QString("token expired"));
        // The client's state says nothing about the server's side, so the server's own count is
        // awaited before its record is read.
        QVERIFY(server->waitForOpenCount(0));
        QCOMPARE(server->connection(1).closeCode, 4001);
        QVERIFY(!server->connection(1).open);
        QVERIFY(waitForSignals(gone, 0));
    }

    void clientCloseIsRecorded() {
        QStringList received;
        auto client = open(server->url(), &received);
        QVERIFY(server->waitForOpenCount(1));
        client->close(QWebSocketProtocol::CloseCodeNormal);
        QVERIFY(server->waitForOpenCount(0));
        QCOMPARE(server->connection(1).closeCode, 1000);
    }

    void rejectHandshake() {
        server->setAcceptMode(FakeWebSocketServer::AcceptMode::RejectHandshake);
        QStringList received;
        auto client = open(server->url(), &received);
        // QWebSocket has both a getter and a signal called error, so the overload with the
        // SocketError argument must be picked by hand.
        QSignalSpy errors(client.get(), QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error));
        QVERIFY(quilta::test::waitUntil([&] { return errors.count() > 0 || client->state() == QAbstractSocket::UnconnectedState; }, 5000));
        QVERIFY(client->state() != QAbstractSocket::ConnectedState);
        // A refused handshake leaves no record at all, unlike a dropped connection, which stays
        // listed with a close code.
        QCOMPARE(server->connections().size(), 0);
    }

    void dropAfterHandshake() {
        server->setAcceptMode(FakeWebSocketServer::AcceptMode::DropAfterHandshake);
        QStringList received;
        auto client = open(server->url(), &received);
        // This waits for the number of recorded connections, not of open ones: the server drops
        // the client at once, so an open count of 1 might be gone before it is seen.
        QVERIFY(server->waitForConnections(1));
        QVERIFY(quilta::test::waitUntil([&] { return client->state() == QAbstractSocket::UnconnectedState; }, 5000));
        QCOMPARE(server->openCount(), 0);
        // 1006 is the code reserved for a connection that ended without a Close frame; it is never
        // sent over the wire.
        QCOMPARE(server->connection(1).closeCode, 1006);
    }

    void dropClientWithoutCloseFrame() {
        QStringList received;
        auto client = open(server->url(), &received);
        QVERIFY(server->waitForOpenCount(1));
        server->dropClient(1);
        QVERIFY(quilta::test::waitUntil([&] { return client->state() == QAbstractSocket::UnconnectedState; }, 5000));
        QCOMPARE(server->connection(1).closeCode, 1006);
    }

    void stoppedServerRefusesConnections() {
        // The port is kept so that the same address can be tried while the server is stopped and
        // again after it restarts.
        const quint16 port = server->port();
        server->close();
        QStringList received;
        auto client = open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)), &received);
        QSignalSpy errors(client.get(), QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error));
        // At least one error must have arrived before errors.at(0) is read below.
        QVERIFY(waitForSignals(errors, 0));
        QCOMPARE(errors.at(0).at(0).value<QAbstractSocket::SocketError>(), QAbstractSocket::ConnectionRefusedError);
        QTcpServer other;  // the port stays taken while closed: no other test's server gets it
        QVERIFY(!other.listen(QHostAddress::LocalHost, port));
        QVERIFY(server->listen(port));  // and it comes back on the same address
        auto again = open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)), &received);
        QVERIFY(server->waitForOpenCount(1));
    }

    void authorizerClosesBadTokens() {
        server->setAuthorizer([](const WsConnection& c) { return c.queryValue("token") == "good"; });
        QStringList received;
        QUrl bad = server->url("realtime");
        bad.setQuery("token=bad");
        auto refused = open(bad, &received);
        // The state alone would not prove that the server has judged the token, so the wait also
        // asks for the recorded connection.
        QVERIFY(quilta::test::waitUntil([&] { return refused->state() == QAbstractSocket::UnconnectedState && server->connections().size() == 1; }, 5000));
        // The client can read a close code only from a Close frame, so a bad token is turned away
        // after the handshake, not during it. 1008 is the protocol's code for a policy violation.
        QCOMPARE(int(refused->closeCode()), 1008);
        QCOMPARE(server->openCount(), 0);

        QUrl good = server->url("realtime");
        good.setQuery("token=good");
        auto accepted = open(good, &received);
        QVERIFY(server->waitForOpenCount(1));
        // The refused client used up id 1 and stays recorded, so the accepted one is number 2.
        QCOMPARE(server->openConnectionIds(), QList<int>{2});
    }

    void answerPingWhenAsked() {
        server->setAnswerPing(true);
        QStringList received;
        auto client = open(server->url(), &received);
        // The server counts a connection open before the client has read the handshake's answer,
        // and a client that is not connected yet drops what it is asked to send.
        QVERIFY(waitUntil([&] { return client->state() == QAbstractSocket::ConnectedState; }, 5000));
        QVERIFY(server->waitForOpenCount(1));
        // Blanks and capitals check that the server trims the text and ignores case before
        // comparing; the answer is a plain lower-case "pong".
        client->sendTextMessage(" PING ");
        QVERIFY(quilta::test::waitUntil([&] { return received == QStringList{"pong"}; }, 5000));
    }
};

QUILTA_TEST(FakeWebSocketServerTest)
#include "test_fake_websocket_server.moc"
