#pragma once
// Every server the client talks to, on 127.0.0.1, for one test: chat (HTTP actions and event
// stream, plus the realtime WebSocket), business (DORVEX), card (Vesto), mail REST and the
// update feed. applyEnvironment() points the application at them through the QUILTA_*_URL
// overrides; the destructor puts the environment back as it was.
#include "support/fake_http_server.h"
#include "support/fake_tile_server.h"
#include "support/fake_websocket_server.h"

#include <QtCore/QJsonObject>

#include <optional>

namespace quilta::test {

class FakeServers : public QObject {
    Q_OBJECT
public:
    // portBase 0: free ports. Otherwise chat = portBase, realtime = +1, business = +2,
    // card = +3, mail = +4, update feed = +5, map tiles = +6.
    explicit FakeServers(quint16 portBase = 0, QObject* parent = nullptr);
    ~FakeServers() override;

    bool ok() const { return ok_; }  // every server listens
    // Which server did not listen and why ("port 20002 (business): The address is already in
    // use"); empty when every one listens.
    const QString& listenFailure() const { return listenFailure_; }

    FakeHttpServer& chat() { return chat_; }
    FakeWebSocketServer& realtime() { return realtime_; }
    FakeHttpServer& dorvex() { return dorvex_; }
    FakeHttpServer& vesto() { return vesto_; }
    FakeHttpServer& mail() { return mail_; }
    FakeHttpServer& updates() { return updates_; }
    // Map tiles: the base maps on a server of their own, the business layers on the business one.
    FakeHttpServer& tileHost() { return tiles_; }
    FakeTileServer& tiles() { return tileServer_; }

    // Base addresses, each ending in "/".
    QUrl chatUrl() const { return chat_.baseUrl(); }
    QUrl dorvexUrl() const { return dorvex_.baseUrl(); }
    QUrl vestoUrl() const { return vesto_.baseUrl(); }
    QUrl mailUrl() const { return mail_.baseUrl(); }
    QUrl updateFeedUrl() const { return updates_.baseUrl(); }
    // The realtime WebSocket address, "ws://127.0.0.1:<port>/realtime" (no token).
    QUrl realtimeUrl() const { return realtime_.url(QStringLiteral("realtime")); }
    // A "realtime" block as the bootstrap sends it: {"url", "token", "token_ttl_seconds"}.
    QJsonObject realtimeBlock(const QString& token, int ttlSeconds = 3600) const;

    // The QUILTA_*_URL variable names and the addresses they are set to, in a fixed order.
    QList<QPair<QByteArray, QByteArray>> environment() const;
    // Sets the variables for this process; the destructor (or restoreEnvironment) restores the
    // values they had before, unsetting those that were unset.
    void applyEnvironment();
    void restoreEnvironment();

    // Sends one event to every realtime WebSocket client and every open chat event stream
    // ("modules/chat/stream"); the number of receivers.
    int pushRealtimeEvent(const QJsonObject& event);

    void setLogging(bool on);  // one line per request on stderr, tagged per server
    void setRecordLimit(int count);  // see FakeHttpServer::setRecordLimit

private:
    FakeHttpServer chat_;
    FakeWebSocketServer realtime_;
    FakeHttpServer dorvex_;
    FakeHttpServer vesto_;
    FakeHttpServer mail_;
    FakeHttpServer updates_;
    FakeHttpServer tiles_;
    FakeTileServer tileServer_;
    bool ok_ = false;
    QString listenFailure_;
    QList<QPair<QByteArray, std::optional<QByteArray>>> savedEnv_;
};

}  // namespace quilta::test
