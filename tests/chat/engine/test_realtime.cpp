#include "core/base/clock.h"
#include "core/net/realtime.h"
#include "support/fake_servers.h"
#include "support/realtime_parse_hold.h"
#include "support/test_registry.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QThreadPool>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

#include <qcoro/qcorotimer.h>

#include <stdexcept>

using namespace quilta;
using namespace std::chrono_literals;
using quilta::test::FakeServers;
using quilta::test::FakeWebSocketServer;
using quilta::test::ParseHold;
using quilta::test::Reply;
using quilta::test::Route;

namespace {

const Route kStream = Route::get(QStringLiteral("modules/chat/stream"));

// A WebSocket peer that completes the handshake and then never says anything again, not even
// an answer to a protocol ping.
class SilentPeer : public QObject {
public:
    SilentPeer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                ++connections;
                auto* buffer = new QByteArray;
                auto* upgraded = new bool(false);
                QObject::connect(s, &QObject::destroyed, [buffer, upgraded] {
                    delete buffer;
                    delete upgraded;
                });
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, buffer, upgraded] {
                    if (*upgraded) {  // handshake answered already: swallow everything
                        s->readAll();
                        return;
                    }
                    buffer->append(s->readAll());
                    if (!buffer->contains("\r\n\r\n")) return;
                    QByteArray key;
                    for (const QByteArray& line : buffer->split('\n')) {
                        if (line.toLower().startsWith("sec-websocket-key:")) key = line.mid(18).trimmed();
                    }
                    const QByteArray accept = QCryptographicHash::hash(QByteArray(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"),
                                                                       QCryptographicHash::Sha1)
                                                  .toBase64();
                    s->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
                    *upgraded = true;
                });
            }
        });
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1/silent").arg(server_.serverPort()); }
    int connections = 0;

private:
    QTcpServer server_;
};

QList<int> seqsOf(const QList<QJsonObject>& events) {
    QList<int> out;
    for (const QJsonObject& e : events) out << e.value("seq").toInt();
    return out;
}

struct Rig {
    FakeServers servers;
    QNetworkAccessManager nam;
    ManualClock clock;
    QList<QJsonObject> events;
    QStringList states;
    int renewCalls = 0;
    int renewsEnded = 0;  // renewals that have finished waiting
    std::optional<RealtimeConfig> renewResult;
    bool renewThrows = false;
    bool renewWaits = false;
    std::unique_ptr<Realtime> rt;

    Rig() {
        servers.chat().on(kStream, Reply::stream());
        RealtimeTransport t;
        t.chatBase = [this] { return servers.chatUrl(); };
        t.userAgent = [] { return QByteArray("QuiltaTest/1.0 (macOS)"); };
        t.client = [this] { return &nam; };
        t.streamRequest = [this] {
            QNetworkRequest r(servers.chat().url(QStringLiteral("modules/chat/stream")));
            r.setRawHeader("Accept", "text/event-stream");
            return r;
        };
        rt = std::make_unique<Realtime>([this](const QJsonObject& e) { events << e; }, t, clock);
        rt->setRenew([this] { return renew(); });
        rt->setKeepAliveIntervalMs(0);
        QObject::connect(rt.get(), &Realtime::stateChanged, [this](const QString&, const QString& now) { states << now; });
    }

    QCoro::Task<std::optional<RealtimeConfig>> renew() {
        ++renewCalls;
        if (renewWaits) co_await QCoro::sleepFor(5ms);
        ++renewsEnded;
        if (renewThrows) throw std::runtime_error("no network");
        // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
        co_return std::optional<RealtimeConfig>(renewResult);
    }

    RealtimeConfig config(const QString& token, int ttl = 3600) const {
        return *RealtimeConfig::fromJson(servers.realtimeBlock(token, ttl));
    }
    FakeWebSocketServer& ws() { return servers.realtime(); }
    QString state() const { return rt->state().value(); }
    bool connected() { return quilta::test::waitUntil([this] { return state() == Realtime::kConnected; }, 5000); }
    bool inFallback() { return quilta::test::waitUntil([this] { return state() == Realtime::kFallback; }, 5000); }
    // The failed attempt's socket has been let go: all it reported (an error, its end) is handled.
    bool socketGone() { return quilta::test::waitUntil([this] { return !rt->hasSocket(); }, 5000); }
};

}  // namespace

class RealtimeAddressTest : public QObject {
    Q_OBJECT
private slots:
    void socketUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        const QString https = "https://chat.example.com:8443/app/";
        QTest::newRow("https") << "https://rt.example.com/ws" << "t1" << https << "wss://rt.example.com/ws?token=t1";
        QTest::newRow("http") << "http://rt.example.com:81/ws" << "t1" << https << "ws://rt.example.com:81/ws?token=t1";
        QTest::newRow("wss kept") << "wss://rt.example.com/ws" << "t1" << https << "wss://rt.example.com/ws?token=t1";
        QTest::newRow("ws kept") << "ws://rt.example.com/ws" << "t1" << https << "ws://rt.example.com/ws?token=t1";
        QTest::newRow("trimmed") << "  https://rt.example.com/ws \n" << "t1" << https << "wss://rt.example.com/ws?token=t1";
        QTest::newRow("query kept") << "https://rt.example.com/ws?node=3" << "t1" << https << "wss://rt.example.com/ws?node=3&token=t1";
        QTest::newRow("bare path on https") << "realtime/ws" << "t1" << https << "wss://chat.example.com/realtime/ws?token=t1";
        QTest::newRow("rooted path on http") << "/realtime" << "t1" << "http://10.0.0.5:8080/" << "ws://10.0.0.5/realtime?token=t1";
        QTest::newRow("token encoded") << "wss://h/ws" << "a b+c/d=é" << https << "wss://h/ws?token=a+b%2Bc%2Fd%3D%C3%A9";
        QTest::newRow("token cannot add parameters") << "wss://h/ws" << "x&admin=1#f" << https << "wss://h/ws?token=x%26admin%3D1%23f";
    }
    void socketUrl() {
        QFETCH(QString, url);
        QFETCH(QString, token);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        RealtimeConfig c;
        c.url = url;
        c.token = token;
        QCOMPARE(Realtime::socketUrl(c, QUrl(base)).toString(QUrl::FullyEncoded), expected);
    }

    void renewDelay_data() {
        QTest::addColumn<qint64>("ttl");
        QTest::addColumn<qint64>("delay");
        QTest::newRow("hour") << qint64(3600) << qint64(3000);
        QTest::newRow("15 min") << qint64(900) << qint64(300);
        QTest::newRow("10 min") << qint64(600) << qint64(60);
        QTest::newRow("5 min") << qint64(300) << qint64(60);
        QTest::newRow("1 min") << qint64(60) << qint64(60);
        QTest::newRow("under a minute") << qint64(30) << qint64(30);
        QTest::newRow("zero") << qint64(0) << qint64(3000);
        QTest::newRow("negative") << qint64(-10) << qint64(3000);
        QTest::newRow("a day") << qint64(86400) << qint64(85800);
    }
    void renewDelay() {
        QFETCH(qint64, ttl);
        QFETCH(qint64, delay);
        QCOMPARE(Realtime::renewDelaySeconds(ttl), delay);
    }
};

class RealtimeTest : public QObject {
    Q_OBJECT
private slots:
    void connectsAndSpeaksTheProtocol() {
        Rig r;
        QCOMPARE(r.state(), Realtime::kIdle);
        r.rt->connect(r.config("tok en/1+"));
        QCOMPARE(r.state(), Realtime::kConnecting);
        QVERIFY(r.connected());
        QCOMPARE(r.ws().connections().size(), 1);
        const auto conn = r.ws().connection(1);
        QCOMPARE(conn.requestUrl.path(), "/realtime");
        QCOMPARE(conn.queryValue("token"), "tok en/1+");
        QCOMPARE(conn.header("User-Agent"), QByteArray("QuiltaTest/1.0 (macOS)"));
        QVERIFY(conn.header("Authorization").isEmpty());

        QVERIFY(r.ws().waitForFrames(1));
        QCOMPARE(r.ws().framesFrom(1).at(0), R"({"type":"presence","client_state":"visible"})");

        r.ws().sendText(1, " PiNg \n");
        r.ws().sendText(1, "ping");
        QVERIFY(r.ws().waitForFrames(3));
        QCOMPARE(r.ws().framesFrom(1).mid(1), (QStringList{"pong", "pong"}));

        for (const char* t : {"pong", "[1,2]", "not json", "   ", "\"text\"", "{\"type\":"}) r.ws().sendText(1, QString::fromUtf8(t));
        r.ws().sendText(1, "  {\"type\":\"message_created\",\"conversation_id\":7}  ");
        QTRY_COMPARE(r.events.size(), 1);
        QCOMPARE(r.events.at(0).value("conversation_id").toInt(), 7);

        r.rt->setClientState("hidden");
        r.rt->setClientState("minimised");
        QVERIFY(r.ws().waitForFrames(5));
        QCOMPARE(r.ws().framesFrom(1).mid(3), (QStringList{R"({"type":"presence","client_state":"hidden"})",
                                                          R"({"type":"presence","client_state":"visible"})"}));
        QCOMPARE(r.states, (QStringList{"connecting", "connected"}));
    }

    // The visibility chosen before the connection goes out when it connects.
    void presenceFollowsClientState() {
        Rig r;
        r.rt->setClientState("hidden");
        r.rt->connect(r.config("t"));
        QVERIFY(r.ws().waitForFrames(1));
        QCOMPARE(r.ws().framesFrom(1).at(0), R"({"type":"presence","client_state":"hidden"})");
    }

    void failingSinkDoesNotStopTheChannel() {
        Rig r;
        int calls = 0;
        r.rt->setOnEvent([&](const QJsonObject&) {
            if (++calls == 1) throw std::runtime_error("boom");
        });
        r.rt->connect(r.config("t"));
        QVERIFY(r.connected());
        r.ws().sendText(1, "{\"n\":1}");
        r.ws().sendText(1, "{\"n\":2}");
        QTRY_COMPARE(calls, 2);
        QCOMPARE(r.state(), Realtime::kConnected);
    }

    // Texts are parsed on the worker and reach the sink in the order they came; a "ping" is
    // answered, and the probe's watchdog ended, at once, whatever is still being parsed.
    void eventsKeepTheirOrderWhileParsed() {
        Rig r;
        r.rt->connect(r.config("t"));
        QVERIFY(r.connected());
        QVERIFY(r.ws().waitForFrames(1));  // the presence
        ParseHold hold;
        r.rt->ensureConnected();
        QVERIFY(r.rt->probeRunning());
        for (int seq = 1; seq <= 3; ++seq) r.ws().sendText(1, QStringLiteral("{\"seq\":%1}").arg(seq));
        r.ws().sendText(1, "ping");
        QVERIFY(r.ws().waitForFrames(3));  // the probe's "ping", then our "pong"
        QCOMPARE(r.ws().framesFrom(1).last(), "pong");
        QCOMPARE(r.rt->eventsParsing(), 3);
        QVERIFY(r.events.isEmpty());
        QVERIFY(!r.rt->probeRunning());  // the first text answered the probe
        hold.release();
        QVERIFY(quilta::test::waitUntil([&] { return r.events.size() == 3; }, 5000));
        QCOMPARE(seqsOf(r.events), (QList<int>{1, 2, 3}));
        QCOMPARE(r.rt->eventsParsing(), 0);
        r.clock.advance(Realtime::kProbeTimeoutMs * 2);
        QCOMPARE(r.ws().connections().size(), 1);
    }

    // What is still being parsed when the channel stops (a disconnect, signing out) never
    // reaches the sink, also once the channel runs again; what a replaced socket brought does.
    void eventsParsedAfterStopAreDropped() {
        Rig r;
        r.rt->connect(r.config("t"));
        QVERIFY(r.connected());
        {
            ParseHold hold;
            r.ws().sendText(1, "{\"seq\":1}");
            QVERIFY(quilta::test::waitUntil([&] { return r.rt->eventsParsing() == 1; }, 5000));
            r.rt->stop();
            QCOMPARE(r.rt->eventsParsing(), 0);
        }
        r.rt->connect(r.config("t2"));
        QVERIFY(r.connected());
        {
            ParseHold hold;
            r.ws().sendText(2, "{\"seq\":2}");
            QVERIFY(quilta::test::waitUntil([&] { return r.rt->eventsParsing() == 1; }, 5000));
            r.rt->reconnectNow();  // replaced, not stopped: the text it brought still counts
        }
        QVERIFY(r.connected());
        r.ws().sendText(3, "{\"seq\":3}");
        QVERIFY(quilta::test::waitUntil([&] { return r.events.size() == 2; }, 5000));
        QCOMPARE(seqsOf(r.events), (QList<int>{2, 3}));
    }

    // A channel that goes while a text is being parsed: the parse ends touching nothing.
    void destroyedWhileParsing() {
        auto r = std::make_unique<Rig>();
        r->rt->connect(r->config("t"));
        QVERIFY(r->connected());
        auto hold = std::make_unique<ParseHold>();
        r->ws().sendText(1, "{\"seq\":1}");
        QVERIFY(quilta::test::waitUntil([&] { return r->rt->eventsParsing() == 1; }, 5000));
        r->rt.reset();
        hold.reset();
        Realtime::parsePool().waitForDone();
        QCoreApplication::sendPostedEvents();
        QVERIFY(r->events.isEmpty());
    }

    // A socket that goes quiet after our "ping" is replaced 4 s later; an answer keeps it.
    void probeReopensSilentSocket() {
        Rig r;
        r.rt->connect(r.config("t"));
        QVERIFY(r.connected());
        r.rt->ensureConnected();
        QVERIFY(r.ws().waitForFrames(2));
        QCOMPARE(r.ws().framesFrom(1).last(), "ping");
        const int gen = r.rt->generation();
        r.clock.advance(Realtime::kProbeTimeoutMs - 1);
        QCOMPARE(r.rt->generation(), gen);  // a socket opens at once or not at all
        QCOMPARE(r.ws().connections().size(), 1);
        r.clock.advance(1);
        QCOMPARE(r.state(), Realtime::kConnecting);
        QVERIFY(r.connected());
        QCOMPARE(r.ws().connections().size(), 2);
        QTRY_VERIFY(!r.ws().connection(1).open);
        QCOMPARE(r.ws().connection(1).closeCode, 1000);

        r.ws().setAnswerPing(true);
        r.rt->ensureConnected();
        QVERIFY(r.rt->probeRunning());
        QTRY_VERIFY(!r.rt->probeRunning());  // the server's "pong" arrived
        const int kept = r.rt->generation();
        r.clock.advance(Realtime::kProbeTimeoutMs * 2);
        QCOMPARE(r.rt->generation(), kept);
        QCOMPARE(r.ws().connections().size(), 2);
        QCOMPARE(r.state(), Realtime::kConnected);
    }

    void probeWithoutSocketReopens() {
        Rig r;
        r.ws().setAcceptMode(FakeWebSocketServer::AcceptMode::RejectHandshake);
        r.rt->connect(r.config("t"));
        QVERIFY(r.inFallback());
        const int gen = r.rt->generation();
        r.rt->ensureConnected();
        QCOMPARE(r.rt->generation(), gen + 1);
        QCOMPARE(r.state(), Realtime::kConnecting);
    }

    // The socket drops, the event stream takes over at once and delivers, the socket comes back
    // 3 s later and the stream ends; every event arrives once and in order.
    void dropFallsBackToStreamAndReturns() {
        Rig r;
        r.rt->connect(r.config("t"));
        QVERIFY(r.connected());
        r.servers.pushRealtimeEvent(QJsonObject{{"seq", 1}});
        QTRY_COMPARE(r.events.size(), 1);

        r.ws().dropClient(1);
        QVERIFY(r.inFallback());
        QVERIFY(r.rt->streamRunning());
        QVERIFY(r.servers.chat().waitForStreams(kStream, 1));
        const auto req = r.servers.chat().requests(kStream).last();
        QCOMPARE(req.method, QByteArray("GET"));
        QCOMPARE(req.header("Accept"), QByteArray("text/event-stream"));
        QVERIFY(req.body.isEmpty());

        QCOMPARE(r.servers.pushRealtimeEvent(QJsonObject{{"seq", 2}}), 1);
        r.servers.chat().pushToStreams(kStream, "data: {\"seq\":\ndata: 3}\n\n{\"seq\":4}\n");
        QTRY_COMPARE(r.events.size(), 4);

        const int gen = r.rt->generation();
        r.clock.advance(Realtime::kReconnectDelayMs - 1);
        QCOMPARE(r.rt->generation(), gen);  // a socket opens at once or not at all
        QCOMPARE(r.ws().connections().size(), 1);
        r.clock.advance(1);
        QVERIFY(r.connected());
        QCOMPARE(r.ws().connections().size(), 2);
        QVERIFY(!r.rt->streamRunning());
        QTRY_COMPARE(r.servers.chat().openStreams(kStream).size(), 0);

        QCOMPARE(r.servers.pushRealtimeEvent(QJsonObject{{"seq", 5}}), 1);
        QTRY_COMPARE(r.events.size(), 5);
        // One more over the same socket: a copy of any earlier one would come before it.
        QCOMPARE(r.servers.pushRealtimeEvent(QJsonObject{{"seq", 6}}), 1);
        QTRY_VERIFY(!r.events.isEmpty() && r.events.last().value("seq").toInt() == 6);
        QList<int> seqs;
        for (const auto& e : r.events) seqs << e.value("seq").toInt();
        QCOMPARE(seqs, (QList<int>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(r.rt->failures(), 0);
        QCOMPARE(r.renewCalls, 0);
        QCOMPARE(r.states, (QStringList{"connecting", "connected", "fallback", "connecting", "connected"}));
    }

    // A "ping" over the stream cannot be answered and is not an event.
    void streamPingIsIgnored() {
        Rig r;
        r.ws().setAcceptMode(FakeWebSocketServer::AcceptMode::RejectHandshake);
        r.rt->connect(r.config("t"));
        QVERIFY(r.inFallback());
        QVERIFY(r.servers.chat().waitForStreams(kStream, 1));
        r.servers.chat().pushToStreams(kStream, "data: ping\n\ndata: {\"ok\":1}\n\n");
        QTRY_COMPARE(r.events.size(), 1);
    }

    void sameTokenKeepsSocketAndSchedule() {
        Rig r;
        r.renewResult = r.config("t2");
        r.rt->connect(r.config("t1"));
        QVERIFY(r.connected());
        const int gen = r.rt->generation();
        r.clock.advance(1000'000);
        r.rt->connect(r.config("t1"));
        QCOMPARE(r.rt->generation(), gen);
        QCOMPARE(r.state(), Realtime::kConnected);
        r.clock.advance(1999'999);
        QCOMPARE(r.renewCalls, 0);
        r.clock.advance(1);  // 3000 s after the token was first taken
        QTRY_COMPARE(r.rt->config()->token, "t2");
        QCOMPARE(r.renewCalls, 1);
        QCOMPARE(r.rt->generation(), gen);  // the renewed token waits for the next opening
        QCOMPARE(r.ws().connections().size(), 1);
    }

    void newTokenWhileConnectedKeepsSocketRestartsSchedule() {
        Rig r;
        r.rt->connect(r.config("t1"));
        QVERIFY(r.connected());
        const int gen = r.rt->generation();
        r.clock.advance(2000'000);
        r.rt->connect(r.config("t2"));
        QCOMPARE(r.rt->config()->token, "t2");
        QCOMPARE(r.rt->tokenIssuedAtMs(), r.clock.nowMs());
        QCOMPARE(r.rt->generation(), gen);  // the socket is kept
        QCOMPARE(r.ws().connections().size(), 1);
        r.clock.advance(2999'999);
        QCOMPARE(r.renewCalls, 0);
        r.clock.advance(1);
        QCOMPARE(r.renewCalls, 1);
        // The next opening uses the new token.
        r.ws().dropClient(1);
        QVERIFY(r.inFallback());
        r.clock.advance(Realtime::kReconnectDelayMs);
        QVERIFY(r.connected());
        QCOMPARE(r.ws().connection(2).queryValue("token"), "t2");
    }

    void newTokenWhileConnectingStartsNewAttempt() {
        Rig r;
        r.rt->connect(r.config("t1"));
        const int gen = r.rt->generation();
        r.rt->connect(r.config("t2"));
        QCOMPARE(r.rt->generation(), gen + 1);
        QVERIFY(r.connected());
        QTRY_COMPARE(r.ws().openCount(), 1);
        const auto open = r.ws().connection(r.ws().openConnectionIds().at(0));
        QCOMPARE(open.queryValue("token"), "t2");
        QCOMPARE(r.state(), Realtime::kConnected);
    }

    void renewalTimingFollowsLifetime_data() {
        QTest::addColumn<int>("ttl");
        QTest::addColumn<qint64>("delayS");
        QTest::newRow("15 min") << 900 << qint64(300);
        QTest::newRow("10 min") << 600 << qint64(60);
        QTest::newRow("none") << 0 << qint64(3000);
    }
    void renewalTimingFollowsLifetime() {
        QFETCH(int, ttl);
        QFETCH(qint64, delayS);
        Rig r;
        r.renewResult = r.config("t2", ttl);
        r.rt->connect(r.config("t1", ttl));
        QVERIFY(r.connected());
        r.clock.advance(delayS * 1000 - 1);
        QCOMPARE(r.renewCalls, 0);
        r.clock.advance(1);
        QCOMPARE(r.renewCalls, 1);
        QTRY_COMPARE(r.rt->config()->token, "t2");
        // The next renewal counts from the new token.
        r.renewResult = r.config("t3", ttl);
        r.clock.advance(delayS * 1000 - 1);
        QCOMPARE(r.renewCalls, 1);
        r.clock.advance(1);
        QTRY_COMPARE(r.rt->config()->token, "t3");
        QCOMPARE(r.ws().connections().size(), 1);
    }

    // A failed or empty renewal keeps the token and arms nothing until a new token comes.
    void failedRenewalKeepsConfig_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("throws") << 0;
        QTest::newRow("no config") << 1;
        QTest::newRow("same token") << 2;
    }
    void failedRenewalKeepsConfig() {
        QFETCH(int, mode);
        Rig r;
        r.renewThrows = mode == 0;
        if (mode == 2) r.renewResult = r.config("t1", 900);
        r.rt->connect(r.config("t1", 900));
        QVERIFY(r.connected());
        const qint64 issued = r.rt->tokenIssuedAtMs();
        QSignalSpy renewed(r.rt.get(), &Realtime::renewalFinished);
        r.clock.advance(300'000);
        QCOMPARE(r.renewCalls, 1);
        QVERIFY(quilta::test::waitForSignals(renewed, 0));
        QCOMPARE(r.rt->config()->token, "t1");
        QCOMPARE(r.rt->tokenIssuedAtMs(), issued);
        QVERIFY(!r.rt->renewScheduled());
        r.clock.advance(3600'000);
        QCOMPARE(r.renewCalls, 1);
        QCOMPARE(r.state(), Realtime::kConnected);
    }

    // An old token is renewed before the socket is opened again.
    void expiringTokenIsRenewedBeforeReopening() {
        Rig r;
        r.rt->connect(r.config("old"));
        QVERIFY(r.connected());
        r.clock.advance(3000'000);  // the scheduled renewal gets nothing: the token stays
        QCOMPARE(r.renewCalls, 1);
        QVERIFY(!r.rt->tokenExpiresSoon());
        r.clock.advance(300'000);
        QVERIFY(!r.rt->tokenExpiresSoon());
        r.clock.advance(1);  // more than 3300 s after issue
        QVERIFY(r.rt->tokenExpiresSoon());
        r.renewResult = r.config("fresh");
        r.renewWaits = true;
        r.rt->reconnectNow();
        QCOMPARE(r.renewCalls, 2);
        QVERIFY(r.ws().waitForConnections(2));
        QVERIFY(r.connected());
        QCOMPARE(r.ws().connection(2).queryValue("token"), "fresh");
        QVERIFY(!r.rt->tokenExpiresSoon());
    }

    // Two attempts in a row that never connect: every later retry renews first. An error and
    // the end of one attempt count once and arm one retry.
    void failedAttemptsRenewBeforeRetrying() {
        Rig r;
        r.renewResult = r.config("t1");  // the same token: nothing changes, the socket opens anyway
        r.ws().setAcceptMode(FakeWebSocketServer::AcceptMode::RejectHandshake);
        r.rt->connect(r.config("t1"));
        QVERIFY(r.inFallback());
        QVERIFY(r.socketGone());
        QCOMPARE(r.rt->failures(), 1);
        int gen = r.rt->generation();

        r.clock.advance(Realtime::kReconnectDelayMs);
        QCOMPARE(r.rt->generation(), gen + 1);  // opened at once, no renewal
        QCOMPARE(r.renewCalls, 0);
        QVERIFY(r.inFallback());
        QVERIFY(r.socketGone());
        QCOMPARE(r.rt->failures(), 2);
        gen = r.rt->generation();

        r.clock.advance(Realtime::kReconnectDelayMs);
        QCOMPARE(r.renewCalls, 1);
        QTRY_COMPARE(r.rt->generation(), gen + 1);  // opened after the renewal
        QTRY_COMPARE(r.rt->failures(), 3);

        r.ws().setAcceptMode(FakeWebSocketServer::AcceptMode::Accept);
        r.clock.advance(Realtime::kReconnectDelayMs);
        QCOMPARE(r.renewCalls, 2);
        QVERIFY(r.connected());
        QCOMPARE(r.rt->failures(), 0);
        QVERIFY(!r.rt->streamRunning());
    }

    // Callers that need a renewal while one runs share it.
    void renewalIsSharedAndOpensOnce() {
        Rig r;
        r.renewWaits = true;
        r.renewResult = r.config("t2");
        r.ws().setAcceptMode(FakeWebSocketServer::AcceptMode::RejectHandshake);
        r.rt->connect(r.config("t1"));
        QVERIFY(r.inFallback());
        r.clock.advance(Realtime::kReconnectDelayMs);
        QTRY_COMPARE(r.rt->failures(), 2);
        const int gen = r.rt->generation();
        r.ws().setAcceptMode(FakeWebSocketServer::AcceptMode::Accept);
        r.rt->reconnectNow();
        r.rt->reconnectNow();
        r.rt->ensureConnected();
        QCOMPARE(r.renewCalls, 1);
        QVERIFY(r.connected());  // the joined callers resumed as the shared renewal ended, before this
        QCOMPARE(r.rt->generation(), gen + 1);
        QCOMPARE(r.ws().connections().size(), 1);
        QCOMPARE(r.ws().connection(1).queryValue("token"), "t2");
    }

    // The server keeps cutting live connections: each time the stream takes over and the socket
    // comes back 3 s later; a connection that was up is no failure, so no renewal is needed.
    void serverDroppingRepeatedly() {
        Rig r;
        r.rt->connect(r.config("t"));
        for (int round = 1; round <= 6; ++round) {
            QVERIFY(r.connected());
            QCOMPARE(r.ws().connections().size(), round);
            r.ws().dropClient(round);
            QVERIFY(r.inFallback());
            QCOMPARE(r.rt->failures(), 0);
            QVERIFY(r.rt->streamRunning());
            QVERIFY(r.servers.chat().waitForRequests(kStream, round));
            QTRY_COMPARE(r.servers.chat().openStreams(kStream).size(), 1);
            r.servers.chat().pushEvent(kStream, QJsonObject{{"round", round}});
            QTRY_COMPARE(r.events.size(), round);
            r.clock.advance(Realtime::kReconnectDelayMs);
        }
        QVERIFY(r.connected());
        QCOMPARE(r.renewCalls, 0);
        QTRY_COMPARE(r.servers.chat().openStreams(kStream).size(), 0);
        QCOMPARE(r.ws().openCount(), 1);
    }

    // Connections cut right after the handshake, over and over: the channel keeps retrying
    // every 3 s with the stream running, and settles once the server behaves.
    void serverCuttingEveryHandshake() {
        Rig r;
        r.ws().setAcceptMode(FakeWebSocketServer::AcceptMode::DropAfterHandshake);
        r.rt->connect(r.config("t"));
        for (int round = 1; round <= 8; ++round) {
            QVERIFY(r.ws().waitForConnections(round));
            QVERIFY(r.inFallback());
            QVERIFY(r.rt->streamRunning());
            QVERIFY(r.socketGone());  // the cut is handled and its retry armed before the clock moves
            r.clock.advance(Realtime::kReconnectDelayMs);
        }
        QVERIFY(r.servers.chat().waitForStreams(kStream, 1));
        r.servers.chat().pushEvent(kStream, QJsonObject{{"during", "fallback"}});
        QTRY_COMPARE(r.events.size(), 1);

        // The attempt the last advance started is cut too, and its retry waits on the clock,
        // before the server accepts again (a drop seen after the advance would wait for good).
        QVERIFY(r.ws().waitForConnections(9));
        QVERIFY(r.inFallback());
        QVERIFY(r.socketGone());
        r.ws().setAcceptMode(FakeWebSocketServer::AcceptMode::Accept);
        r.clock.advance(Realtime::kReconnectDelayMs);
        // The new handshake runs over a real socket: on a busy machine it may take a moment.
        QTRY_VERIFY(r.connected());
        QCOMPARE(r.rt->failures(), 0);
        QTRY_COMPARE(r.servers.chat().openStreams(kStream).size(), 0);
        QCOMPARE(r.ws().openCount(), 1);
    }

    void handshakeTimesOut() {
        Rig r;
        r.servers.chat().on(Route::any("hang"), Reply::hang());
        RealtimeConfig c;
        c.url = r.servers.chat().url("hang").toString();
        c.token = "t";
        r.rt->connect(c);
        QVERIFY(r.servers.chat().waitForRequests(Route::any("hang"), 1));
        r.clock.advance(Realtime::kConnectTimeoutMs - 1);
        QCOMPARE(r.state(), Realtime::kConnecting);  // the limit is the clock's: it has not come
        r.clock.advance(1);
        QCOMPARE(r.state(), Realtime::kFallback);
        QCOMPARE(r.rt->failures(), 1);
        QVERIFY(r.rt->streamRunning());
    }

    // Protocol pings every 20 s; one left unanswered until the next counts as a drop.
    void unansweredKeepAliveDrops() {
        SilentPeer peer;
        Rig r;
        r.rt->setKeepAliveIntervalMs(Realtime::kKeepAliveIntervalMs);
        RealtimeConfig c;
        c.url = peer.url();
        c.token = "t";
        r.rt->connect(c);
        QVERIFY(r.connected());
        r.clock.advance(Realtime::kKeepAliveIntervalMs);
        QVERIFY(r.rt->awaitingPong());
        QCOMPARE(r.state(), Realtime::kConnected);  // only the next tick counts the silence
        r.clock.advance(Realtime::kKeepAliveIntervalMs);
        QCOMPARE(r.state(), Realtime::kFallback);
        QCOMPARE(r.rt->failures(), 0);
    }

    void answeredKeepAliveStays() {
        Rig r;
        r.rt->setKeepAliveIntervalMs(Realtime::kKeepAliveIntervalMs);
        r.rt->connect(r.config("t"));
        QVERIFY(r.connected());
        for (int i = 0; i < 4; ++i) {
            r.clock.advance(Realtime::kKeepAliveIntervalMs);
            QVERIFY(r.rt->awaitingPong());
            QTRY_VERIFY(!r.rt->awaitingPong());  // the peer's pong came back
        }
        QCOMPARE(r.state(), Realtime::kConnected);
        QCOMPARE(r.ws().connections().size(), 1);
    }

    void stopEndsEverything_data() {
        QTest::addColumn<bool>("viaConnect");
        QTest::newRow("stop") << false;
        QTest::newRow("connect without config") << true;
    }
    void stopEndsEverything() {
        QFETCH(bool, viaConnect);
        Rig r;
        r.rt->connect(r.config("t"));
        QVERIFY(r.connected());
        if (viaConnect) r.rt->connect(std::nullopt);
        else r.rt->stop();
        QCOMPARE(r.state(), Realtime::kIdle);
        QVERIFY(!r.rt->config());
        QVERIFY(!r.rt->hasSocket());
        QVERIFY(!r.rt->streamRunning());
        QCOMPARE(r.clock.pendingTimers(), 0);
        QTRY_VERIFY(!r.ws().connection(1).open);
        QCOMPARE(r.ws().connection(1).closeCode, 1000);
        r.rt->ensureConnected();
        r.rt->reconnectNow();
        r.rt->setClientState("hidden");
        r.clock.advance(3600'000);
        QVERIFY(!r.rt->hasSocket());  // nothing opened one
        QCOMPARE(r.clock.pendingTimers(), 0);
        QCOMPARE(r.ws().connections().size(), 1);
        QCOMPARE(r.state(), Realtime::kIdle);
    }

    // Stopping in fallback ends the stream and the retry; late socket news change nothing.
    void stopInFallback() {
        Rig r;
        r.rt->connect(r.config("t"));
        QVERIFY(r.connected());
        r.ws().dropClient(1);
        QVERIFY(r.inFallback());
        QVERIFY(r.servers.chat().waitForStreams(kStream, 1));
        r.rt->stop();
        QTRY_COMPARE(r.servers.chat().openStreams(kStream).size(), 0);
        r.servers.chat().pushEvent(kStream, QJsonObject{{"late", 1}});
        r.clock.advance(60'000);
        // Nothing is left to bring news: no socket, no stream, no timer.
        QVERIFY(!r.rt->hasSocket());
        QVERIFY(!r.rt->streamRunning());
        QCOMPARE(r.clock.pendingTimers(), 0);
        QVERIFY(r.events.isEmpty());
        QCOMPARE(r.ws().connections().size(), 1);
        QCOMPARE(r.servers.chat().requestCount(kStream), 1);
        QCOMPARE(r.rt->failures(), 0);
    }

    void reconnectNowReplacesLiveSocket() {
        Rig r;
        r.rt->reconnectNow();  // nothing held: nothing happens
        QCOMPARE(r.state(), Realtime::kIdle);
        r.rt->connect(r.config("t"));
        QVERIFY(r.connected());
        r.rt->reconnectNow();
        QCOMPARE(r.state(), Realtime::kConnecting);
        QVERIFY(r.connected());
        QCOMPARE(r.ws().connections().size(), 2);
        QTRY_COMPARE(r.ws().openCount(), 1);
    }

    // Connecting again with the settings in use while in fallback opens the socket at once.
    void connectInFallbackOpensAtOnce() {
        Rig r;
        r.rt->connect(r.config("t"));
        QVERIFY(r.connected());
        r.ws().dropClient(1);
        QVERIFY(r.inFallback());
        r.rt->connect(r.config("t"));
        QCOMPARE(r.state(), Realtime::kConnecting);
        QVERIFY(r.connected());
    }

    void destroyedWhileBusy() {
        auto r = std::make_unique<Rig>();
        r->renewWaits = true;
        r->ws().setAcceptMode(FakeWebSocketServer::AcceptMode::RejectHandshake);
        r->rt->connect(r->config("t"));
        QVERIFY(r->inFallback());
        r->clock.advance(Realtime::kReconnectDelayMs);
        QTRY_COMPARE(r->rt->failures(), 2);
        r->rt->reconnectNow();  // waits for a renewal
        r->rt.reset();
        // The renewal it waited for ends after the channel has gone, and must touch nothing.
        QVERIFY(quilta::test::waitUntil([&] { return r->renewsEnded == r->renewCalls; }, 5000));
        r->clock.advance(60'000);
    }
};

QUILTA_TEST(RealtimeAddressTest)
QUILTA_TEST(RealtimeTest)
#include "test_realtime.moc"
