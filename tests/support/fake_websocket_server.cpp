/*
 * Plays the server side of WebSocket connections and keeps what happened on them for tests to
 * query. A client that passes the origin check reaches onNewConnection, which records it, wires
 * its socket and may then drop or refuse it. Incoming frames are recorded before listeners hear of
 * them, and endings are settled in onClosed. Ids are 1-based positions in connections_, whose
 * entries outlive their sockets, while sockets_ holds the sockets still in use. The wait functions
 * test this state against a count until a timeout.
 */
#include "support/fake_websocket_server.h"
#include "support/wait_until.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkRequest>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketCorsAuthenticator>
#include <QtWebSockets/QWebSocketServer>

#include <cstdio>

namespace quilta::test {

QString WsConnection::queryValue(const QString& name) const {
    // The query is passed on still encoded so that the form decoder decodes it just once:
    // "token=a%2Bb+c" gives "a+b c".
    return fieldValue(decodeFormUrlEncoded(requestUrl.query(QUrl::FullyEncoded).toUtf8()), name);
}

FakeWebSocketServer::FakeWebSocketServer(QObject* parent)
    : QObject(parent),
      server_(new QWebSocketServer(QStringLiteral("quilta-fake"), QWebSocketServer::NonSecureMode, this)) {
    connect(server_, &QWebSocketServer::newConnection, this, &FakeWebSocketServer::onNewConnection);
    // Emitted during the handshake, before the upgrade is answered: refusing here makes the
    // server answer with an HTTP error instead of switching protocols.
    connect(server_, &QWebSocketServer::originAuthenticationRequired, this,
            [this](QWebSocketCorsAuthenticator* auth) {
                // A handshake refused here never reaches onNewConnection, so it leaves no entry in
                // connections_.
                if (mode_ == AcceptMode::RejectHandshake) auth->setAllowed(false);
            },
            Qt::DirectConnection);
}

FakeWebSocketServer::~FakeWebSocketServer() {
    for (const auto& s : std::as_const(sockets_)) {
        if (!s) continue;
        // Without this, abort() could run onClosed, which removes from sockets_ during the loop
        // and emits signals from an object being destroyed.
        s->disconnect(this);
        s->abort();
    }
}

bool FakeWebSocketServer::listen(quint16 port) { return closedPort_.listen(*server_, port); }

void FakeWebSocketServer::close() { closedPort_.close(*server_); }

bool FakeWebSocketServer::isListening() const { return server_->isListening(); }

quint16 FakeWebSocketServer::port() const { return server_->serverPort(); }

QUrl FakeWebSocketServer::url(const QString& path) const {
    QString p = path;
    while (p.startsWith(u'/')) p.remove(0, 1);
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port()) + p);
}

void FakeWebSocketServer::onNewConnection() {
    while (QWebSocket* socket = server_->nextPendingConnection()) {
        // Qt leaves deleting the socket to the caller; as a child it goes with this server at the
        // latest.
        socket->setParent(this);
        WsConnection c;
        c.id = int(connections_.size()) + 1;
        c.requestUrl = socket->requestUrl();
        const QNetworkRequest request = socket->request();
        for (const QByteArray& name : request.rawHeaderList()) c.headers.append({name, request.rawHeader(name)});
        c.connectedAt = QDateTime::currentDateTimeUtc();
        const int id = c.id;
        connections_.append(c);
        sockets_.insert(id, socket);

        connect(socket, &QWebSocket::textMessageReceived, this, [this, id, socket](const QString& text) {
            frames_.append({id, text, QDateTime::currentDateTimeUtc()});
            // With a limit of 3, a fourth frame pushes out the oldest. waitForFrames counts the
            // frames kept, so its count must not exceed the limit.
            if (recordLimit_ > 0 && frames_.size() > recordLimit_) frames_.remove(0, frames_.size() - recordLimit_);
            if (answerPing_ && text.trimmed().compare(QStringLiteral("ping"), Qt::CaseInsensitive) == 0)
                socket->sendTextMessage(QStringLiteral("pong"));
            emit frameReceived(id, text);
            if (frameHandler_) frameHandler_(id, text);
        });
        connect(socket, &QWebSocket::disconnected, this, [this, id, socket] { onClosed(id, socket); });

        log(QStringLiteral("connect %1").arg(c.requestUrl.path()));
        if (mode_ == AcceptMode::DropAfterHandshake) {
            connections_[id - 1].closeCode = 1006;  // abnormal closure, no close frame
            socket->abort();
            // abort() may already have run onClosed through the disconnected signal; a second run
            // finds the entry closed and just schedules the deletion again, which Qt allows.
            // Listeners get clientDisconnected here without an earlier clientConnected.
            onClosed(id, socket);
            continue;
        }
        // The client is already in connections_ at this point, so a refused one still counts for
        // waitForConnections.
        if (authorizer_ && !authorizer_(c)) {
            WsConnection& rejected = connections_[id - 1];
            // Marked closed before close(), so the later onClosed just deletes the socket and
            // emits no clientDisconnected.
            rejected.open = false;
            rejected.closeCode = 1008;
            rejected.closeReason = QStringLiteral("unauthorized");
            sockets_.remove(id);
            log(QStringLiteral("refused #%1").arg(id));
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, rejected.closeReason);
            continue;
        }
        emit clientConnected(id);
    }
}

void FakeWebSocketServer::onClosed(int id, QWebSocket* socket) {
    WsConnection& c = connections_[id - 1];
    if (!c.open) {
        socket->deleteLater();
        return;
    }
    c.open = false;
    // Zero means that no code was stored beforehand, so the socket's own is taken. After
    // closeClient(id, 4001) the entry keeps 4001, whatever the socket reports.
    if (c.closeCode == 0) {
        c.closeCode = int(socket->closeCode());
        c.closeReason = socket->closeReason();
    }
    sockets_.remove(id);
    socket->deleteLater();
    log(QStringLiteral("closed #%1 code %2").arg(id).arg(c.closeCode));
    // Emitted last, so a slot that calls connection() or openCount() already sees the closed
    // state.
    emit clientDisconnected(id);
}

WsConnection FakeWebSocketServer::connection(int id) const {
    // An unknown id gives a default entry. Tell it by its id of 0, because its open field is true.
    if (id < 1 || id > connections_.size()) return {};
    return connections_[id - 1];
}

QList<int> FakeWebSocketServer::openConnectionIds() const {
    QList<int> out;
    for (const auto& c : connections_)
        if (c.open && sockets_.value(c.id)) out.append(c.id);
    return out;
}

QStringList FakeWebSocketServer::framesFrom(int connectionId) const {
    QStringList out;
    for (const auto& f : frames_)
        if (f.connectionId == connectionId) out.append(f.text);
    return out;
}

bool FakeWebSocketServer::sendText(int connectionId, const QString& text) {
    QWebSocket* s = sockets_.value(connectionId);
    // An unknown id has no socket, so the test stops before connections_ is indexed out of range.
    // A true result means the text was handed to the socket, not that the client received it.
    if (!s || !connections_[connectionId - 1].open) return false;
    s->sendTextMessage(text);
    return true;
}

int FakeWebSocketServer::broadcast(const QString& text) {
    int n = 0;
    for (int id : openConnectionIds())
        if (sendText(id, text)) ++n;
    return n;
}

// A string, number, bool or null is not sent and gives 0, the same result as having no open
// client.
int FakeWebSocketServer::broadcastJson(const QJsonValue& json) {
    QByteArray text;
    if (json.isObject()) text = QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    else if (json.isArray()) text = QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    else return 0;
    return broadcast(QString::fromUtf8(text));
}

void FakeWebSocketServer::closeClient(int connectionId, int code, const QString& reason) {
    QWebSocket* s = sockets_.value(connectionId);
    if (!s) return;
    WsConnection& c = connections_[connectionId - 1];
    // Stored before the close so that onClosed keeps them; the entry itself stays open until the
    // socket reports the disconnect.
    c.closeCode = code;
    c.closeReason = reason;
    s->close(QWebSocketProtocol::CloseCode(code), reason);
}

void FakeWebSocketServer::closeAll(int code, const QString& reason) {
    for (int id : openConnectionIds()) closeClient(id, code, reason);
}

void FakeWebSocketServer::dropClient(int connectionId) {
    QWebSocket* s = sockets_.value(connectionId);
    if (!s) return;
    connections_[connectionId - 1].closeCode = 1006;  // abnormal closure, no close frame
    s->abort();
    onClosed(connectionId, s);
}

bool FakeWebSocketServer::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    // The qualified name reaches the free function; a plain waitUntil would call this member again
    // without end.
    return quilta::test::waitUntil(done, timeoutMs);
}

bool FakeWebSocketServer::waitForConnections(int count, int timeoutMs) {
    return waitUntil([this, count] { return connections_.size() >= count; }, timeoutMs);
}

bool FakeWebSocketServer::waitForOpenCount(int count, int timeoutMs) {
    // An exact match, since this count can fall as well as rise; the total in waitForConnections
    // only grows.
    return waitUntil([this, count] { return openCount() == count; }, timeoutMs);
}

bool FakeWebSocketServer::waitForFrames(int count, int timeoutMs) {
    return waitUntil([this, count] { return frames_.size() >= count; }, timeoutMs);
}

void FakeWebSocketServer::log(const QString& line) const {
    if (logName_.isEmpty()) return;
    std::fprintf(stderr, "[%s] %s\n", logName_.toLocal8Bit().constData(), line.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace quilta::test
