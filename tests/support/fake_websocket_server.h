#pragma once
// A plain (ws://) WebSocket server on 127.0.0.1 for tests: records each connection with its
// request address and headers and every text frame received, and lets the test push frames,
// close clients with a code, or refuse and drop connections.
#include "support/port_hold.h"
#include "support/http_parsing.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonValue>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>

class QWebSocket;
class QWebSocketServer;

namespace quilta::test {

struct WsConnection {
    int id = 0;               // 1, 2, … per server
    QUrl requestUrl;          // as requested, query included (e.g. "?token=…")
    RawHeaders headers;       // handshake headers
    QDateTime connectedAt;
    bool open = true;
    int closeCode = 0;        // the close code once closed (by either side)
    QString closeReason;

    QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
    QString queryValue(const QString& name) const;  // decoded with form rules ('+' is a space)
};

struct WsFrame {
    int connectionId = 0;
    QString text;
    QDateTime receivedAt;
};

class FakeWebSocketServer : public QObject {
    Q_OBJECT
public:
    enum class AcceptMode {
        Accept,              // normal
        RejectHandshake,     // answer the upgrade with an HTTP error, no WebSocket
        DropAfterHandshake,  // complete the handshake, then cut the connection at once
    };

    explicit FakeWebSocketServer(QObject* parent = nullptr);
    ~FakeWebSocketServer() override;

    bool listen(quint16 port = 0);  // 127.0.0.1; port 0 picks a free one
    void close();                   // stop listening (new connections are refused); clients stay;
                                    // the port stays taken until listen() or the server's end
    bool isListening() const;
    quint16 port() const;
    // "ws://127.0.0.1:<port>/" + path (a leading "/" in path is optional).
    QUrl url(const QString& path = QString()) const;

    void setAcceptMode(AcceptMode mode) { mode_ = mode; }
    // Answer an inbound text "ping" (any case) with "pong" (off by default).
    void setAnswerPing(bool on) { answerPing_ = on; }
    // Called for every new connection before it is recorded as open; return false to close it
    // at once with code 1008 (e.g. a bad token in the query).
    void setAuthorizer(std::function<bool(const WsConnection&)> check) { authorizer_ = std::move(check); }
    // Called for every text frame (after it is recorded).
    void setFrameHandler(std::function<void(int connectionId, const QString& text)> handler) {
        frameHandler_ = std::move(handler);
    }
    void setLogName(const QString& name) { logName_ = name; }
    // Keep only the newest `count` received frames (0: keep all, the default). For long runs.
    void setRecordLimit(int count) { recordLimit_ = count; }

    QList<WsConnection> connections() const { return connections_; }  // every one, open or not
    WsConnection connection(int id) const;
    QList<int> openConnectionIds() const;
    int openCount() const { return int(openConnectionIds().size()); }
    QList<WsFrame> frames() const { return frames_; }
    QStringList framesFrom(int connectionId) const;
    void clearFrames() { frames_.clear(); }

    // The number of clients the text went to.
    bool sendText(int connectionId, const QString& text);
    int broadcast(const QString& text);
    int broadcastJson(const QJsonValue& json);
    void closeClient(int connectionId, int code = 1000, const QString& reason = QString());
    void closeAll(int code = 1000, const QString& reason = QString());
    void dropClient(int connectionId);  // cut the TCP connection without a close frame

    bool waitForConnections(int count, int timeoutMs = 5000);  // in total, open or not
    bool waitForOpenCount(int count, int timeoutMs = 5000);
    bool waitForFrames(int count, int timeoutMs = 5000);

signals:
    void clientConnected(int connectionId);
    void clientDisconnected(int connectionId);
    void frameReceived(int connectionId, const QString& text);

private:
    void onNewConnection();
    void onClosed(int id, QWebSocket* socket);
    bool waitUntil(const std::function<bool()>& done, int timeoutMs);
    void log(const QString& line) const;

    QWebSocketServer* server_ = nullptr;
    PortHold closedPort_;  // a closed server's port stays taken and refusing
    AcceptMode mode_ = AcceptMode::Accept;
    bool answerPing_ = false;
    std::function<bool(const WsConnection&)> authorizer_;
    std::function<void(int, const QString&)> frameHandler_;
    QList<WsConnection> connections_;
    QHash<int, QPointer<QWebSocket>> sockets_;
    QList<WsFrame> frames_;
    QString logName_;
    int recordLimit_ = 0;
};

}  // namespace quilta::test
