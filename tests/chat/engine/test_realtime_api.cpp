/*
 * Drives one Realtime channel through both of its transports against fake servers and checks what
 * each sends. It first connects by WebSocket, where the realtime token travels in the query and no
 * Authorization header is sent. Then the socket is refused and dropped, and the channel must go
 * over to the chat server's event stream, which carries the signed-in session token instead.
 */
#include "core/net/api_test_env.h"
#include "core/net/realtime.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using quilta::test::ApiTestEnv;
using quilta::test::FakeWebSocketServer;
using quilta::test::Reply;
using quilta::test::Route;

// The channel as the application builds it: addresses, headers and the client of Api.
class RealtimeApiTest : public QObject {
    Q_OBJECT
private slots:
    void socketAndStreamUseTheAppsIdentity() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("session-token"));
        const Route stream = Route::get(QStringLiteral("modules/chat/stream"));
        env.servers.chat().on(stream, Reply::stream().event(QJsonObject{{"type", "hello"}}));
        QList<QJsonObject> events;
        Realtime rt([&](const QJsonObject& e) { events << e; });

        rt.connect(RealtimeConfig::fromJson(env.servers.realtimeBlock(QStringLiteral("rt-token"))));
        QTRY_COMPARE(rt.state().value(), Realtime::kConnected);
        const auto ws = env.servers.realtime().connection(1);
        QCOMPARE(ws.header("User-Agent"), Api::userAgent().toUtf8());
        QCOMPARE(ws.queryValue("token"), "rt-token");
        QVERIFY(ws.header("Authorization").isEmpty());

        // The fallback stream: the chat headers with the session token, as an event stream.
        env.servers.realtime().setAcceptMode(FakeWebSocketServer::AcceptMode::RejectHandshake);
        // Refusal of handshakes is already on when the socket drops, so a reconnect cannot succeed
        // and the fallback is the state left to reach.
        env.servers.realtime().dropClient(1);
        QTRY_COMPARE(rt.state().value(), Realtime::kFallback);
        QVERIFY(env.servers.chat().waitForRequests(stream, 1));
        const auto req = env.servers.chat().requests(stream).first();
        QCOMPARE(req.method, QByteArray("GET"));
        QCOMPARE(req.path, "/modules/chat/stream");
        QVERIFY(req.rawQuery.isEmpty());
        QCOMPARE(req.bearerToken(), QByteArray("session-token"));
        // The whole header list is compared, so a second Accept value next to this one would fail
        // too.
        QCOMPARE(req.headerAll("Accept"), QList<QByteArray>{"text/event-stream"});
        QCOMPARE(req.header("Cache-Control"), QByteArray("no-cache"));
        QCOMPARE(req.header("User-Agent"), Api::userAgent().toUtf8());
        QCOMPARE(req.header("X-Quilta-Presence"), QByteArray("2"));
        QTRY_COMPARE(events.size(), 1);
        rt.stop();
        // The server notices the closed stream a little later than stop() returns, hence the
        // retrying compare.
        QTRY_COMPARE(env.servers.chat().openStreams(stream).size(), 0);
    }
};

QUILTA_TEST(RealtimeApiTest)
#include "test_realtime_api.moc"
