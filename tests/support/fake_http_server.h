#pragma once
// An HTTP/1.1 server on 127.0.0.1 for tests: it records every request exactly as received and
// answers as scripted per route (status, body, headers, delay, dropped connection, redirect,
// streamed body kept open). Built on QTcpServer so that it controls the wire completely.
#include "support/port_hold.h"
#include "support/http_parsing.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonValue>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace quilta::test {

struct RecordedFile {
    QString field;
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

struct RecordedRequest {
    int sequence = 0;          // 1, 2, … per server
    int connectionId = 0;      // equal for requests that came over one connection
    QByteArray method;         // "GET", "POST", …
    QByteArray target;         // the request target as sent, e.g. "/modules/chat/api?action=x"
    QString path;              // decoded path without the query, e.g. "/modules/chat/api"
    QByteArray rawQuery;       // the query as sent, without '?'
    Fields query;              // decoded query
    QByteArray httpVersion;    // "HTTP/1.1"
    RawHeaders headers;        // in the order received, duplicates kept
    QByteArray body;           // after any chunked transfer decoding
    Fields form;               // url-encoded form fields, or the non-file fields of a multipart body
    QList<RecordedFile> files; // the file parts of a multipart body
    QList<MultipartPart> parts;  // every part of a multipart body, in order
    bool multipartOk = false;  // a multipart body parsed completely
    QString multipartError;
    QJsonValue json;           // the decoded body when it was sent as JSON (undefined otherwise)
    bool jsonOk = false;
    QDateTime receivedAt;

    QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
    QList<QByteArray> headerAll(const QByteArray& name) const { return headerValues(headers, name); }
    bool hasHeader(const QByteArray& name) const;
    QString queryValue(const QString& name) const { return fieldValue(query, name); }
    QString formValue(const QString& name) const { return fieldValue(form, name); }
    QStringList formValues(const QString& name) const { return fieldValues(form, name); }
    // The form value, else the query value, else the JSON object's value as text; null when absent.
    QString value(const QString& name) const;
    // value() read as a whole number (spaces around it allowed); `fallback` when absent or not one.
    qint64 intValue(const QString& name, qint64 fallback = 0) const;
    // "action" of the query, else of the body.
    QString action() const;
    const RecordedFile* file(const QString& field) const;
    QByteArray bearerToken() const;  // the token of "Authorization: Bearer …", empty when none
    // The value of cookie `name` in the request's Cookie headers, null when not sent.
    QByteArray cookie(const QByteArray& name) const;
};

// One scripted answer. Build with the static helpers and chain the modifiers:
//   Reply::json({{"ok", true}}).withHeader("Set-Cookie", "a=1").after(50)
struct Reply {
    enum class Kind { Normal, Drop, Hang, Stream };
    struct Chunk {
        QByteArray data;
        int afterMs = 0;  // since the previous chunk was written
    };

    Kind kind = Kind::Normal;
    int status = 200;
    QByteArray reason;       // empty: the standard phrase
    QByteArray contentType;  // empty: none sent (unless the body is empty)
    QByteArray body;
    RawHeaders headers;      // extra headers, in order (several Set-Cookie lines are fine)
    int delayMs = 0;         // wait before anything is written
    int truncateAt = -1;     // Normal: send headers and this many body bytes, then close
    bool closeAfter = false; // close the connection after the reply
    QList<Chunk> chunks;     // Stream: chunks written (chunked encoding) after the headers
    bool endStream = false;  // Stream: finish the body after the chunks; otherwise stays open

    static Reply json(const QJsonValue& value, int status = 200);
    static Reply text(const QByteArray& body, const QByteArray& contentType = "text/plain; charset=utf-8",
                      int status = 200);
    static Reply empty(int status = 204);
    static Reply error(int status, const QString& error = QString(), const QString& message = QString());
    static Reply redirect(const QString& location, int status = 302);
    static Reply drop();  // close the connection without answering
    static Reply hang();  // never answer; the connection stays open until the client gives up
    static Reply stream(const QByteArray& contentType = "text/event-stream");

    Reply& withStatus(int s) { status = s; return *this; }
    Reply& withHeader(const QByteArray& name, const QByteArray& value) { headers.append({name, value}); return *this; }
    Reply& after(int ms) { delayMs = ms; return *this; }
    Reply& truncatedAfter(int bytes) { truncateAt = bytes; return *this; }
    Reply& closing() { closeAfter = true; return *this; }
    Reply& chunk(const QByteArray& data, int afterMs = 0) { chunks.append({data, afterMs}); return *this; }
    Reply& event(const QJsonValue& json, int afterMs = 0);  // "data: <json>\n\n"
    Reply& finished() { endStream = true; return *this; }
};

using Handler = std::function<Reply(const RecordedRequest&)>;

// Which requests a route answers. Paths are relative to the server root; a leading "/" is
// optional and a trailing "*" matches any rest. An empty method matches every method; an empty
// action matches requests with any action or none.
struct Route {
    QByteArray method;
    QString path;
    QString action;

    static Route get(const QString& path) { return {"GET", path, {}}; }
    static Route post(const QString& path) { return {"POST", path, {}}; }
    static Route any(const QString& path) { return {{}, path, {}}; }
    // A chat action: POST "modules/chat/api" with this action.
    static Route chatAction(const QString& action) { return {"POST", QStringLiteral("modules/chat/api"), action}; }
    static Route endpointAction(const QByteArray& method, const QString& path, const QString& action) {
        return {method, path, action};
    }
    bool matches(const RecordedRequest& request) const;
};

class HttpConnection;

// A reply body that stays open: write more chunks at any time, end it or cut the connection.
// Owned by the server; a closed stream is deleted when the next client connects, so keep it
// in a QPointer.
class HttpStream : public QObject {
    Q_OBJECT
public:
    bool isOpen() const;
    const RecordedRequest& request() const { return request_; }
    bool write(const QByteArray& data);    // one chunk; false when the stream is closed
    bool sendEvent(const QJsonValue& json);  // "data: <compact json>\n\n"
    void end();                            // final chunk; the connection stays usable
    void drop();                           // close the connection at once
signals:
    void closed();
private:
    friend class HttpConnection;
    friend class FakeHttpServer;
    HttpStream(HttpConnection* connection, const RecordedRequest& request);
    void markClosed();
    QPointer<HttpConnection> connection_;
    RecordedRequest request_;
    bool open_ = true;
};

class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    explicit FakeHttpServer(QObject* parent = nullptr);
    ~FakeHttpServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    // Stops listening; the port stays taken until listen() or the server's end, so connections
    // to it are refused rather than reaching another test's server.
    void close();
    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>/", always ending in "/"; `path` (relative) is appended.
    QUrl baseUrl() const;
    QUrl url(const QString& path) const;

    // A route answered with a fixed reply or by a callable, for every matching request. Later
    // routes win over earlier ones; a route naming an action wins over one that does not.
    void on(const Route& route, const Reply& reply);
    void on(const Route& route, Handler handler);
    // Answers the next matching request only; one-shot replies are used in the order added
    // and win over every permanent route.
    void once(const Route& route, const Reply& reply);
    void once(const Route& route, Handler handler);
    // Answer for requests that match no route (default: 404 JSON {"error":"not_found"}).
    void setFallback(Handler handler);
    void clearRoutes();

    // Every request received so far, in order.
    QList<RecordedRequest> requests() const { return requests_; }
    QList<RecordedRequest> requests(const Route& route) const;
    int requestCount() const { return int(requests_.size()); }
    int requestCount(const Route& route) const { return int(requests(route).size()); }
    RecordedRequest lastRequest() const { return requests_.isEmpty() ? RecordedRequest() : requests_.last(); }
    void clearRequests() { requests_.clear(); }
    // Runs the event loop until `count` requests (in total, or matching `route`) have arrived.
    bool waitForRequests(int count, int timeoutMs = 5000);
    bool waitForRequests(const Route& route, int count, int timeoutMs = 5000);

    // Streams that are still open, optionally only those whose request matches `route`.
    QList<HttpStream*> openStreams() const;
    QList<HttpStream*> openStreams(const Route& route) const;
    bool waitForStreams(const Route& route, int count, int timeoutMs = 5000);
    // Writes `data` as one chunk to every open stream matching `route`; the number written to.
    int pushToStreams(const Route& route, const QByteArray& data);
    int pushEvent(const Route& route, const QJsonValue& json);

    int connectionCount() const { return connectionsSeen_; }
    int openConnectionCount() const;
    // Closes every client connection now (open streams included).
    void dropAllConnections();

    // Largest request body accepted; larger ones get 413 and the connection is closed.
    void setMaxBodySize(qint64 bytes) { maxBodySize_ = bytes; }
    // One line per request on stderr ("[name] POST /path action=x -> 200"); never the query,
    // headers or body, so no token or password reaches the log.
    void setLogName(const QString& name) { logName_ = name; }
    // Keep only the newest `count` recorded requests (0: keep all, the default). For long runs.
    void setRecordLimit(int count) { recordLimit_ = count; }

signals:
    void requestReceived(const quilta::test::RecordedRequest& request);
    void replied(int sequence, int status);
    void streamOpened(quilta::test::HttpStream* stream);

private:
    friend class HttpConnection;
    struct RouteEntry {
        Route route;
        Handler handler;
        bool oneShot = false;
    };
    Reply dispatch(RecordedRequest& request);
    void record(RecordedRequest& request);
    void logLine(const RecordedRequest& request, int status) const;
    void streamStarted(HttpStream* stream);
    bool waitUntil(const std::function<bool()>& done, int timeoutMs);

    QTcpServer* server_ = nullptr;
    PortHold closedPort_;  // a closed server's port stays taken and refusing
    QList<RouteEntry> routes_;
    Handler fallback_;
    QList<RecordedRequest> requests_;
    QList<QPointer<HttpStream>> streams_;
    QList<QPointer<HttpConnection>> connections_;
    int connectionsSeen_ = 0;
    int sequence_ = 0;
    qint64 maxBodySize_ = 256ll * 1024 * 1024;
    QString logName_;
    int recordLimit_ = 0;
};

}  // namespace quilta::test

Q_DECLARE_METATYPE(quilta::test::RecordedRequest)
