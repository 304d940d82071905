/*
 * Runs a scripted HTTP server for tests on a local Qt TCP socket. Each accepted socket gets an
 * HttpConnection, whose state machine turns bytes into a RecordedRequest, has the server record
 * it, and then asks dispatch for a Reply from the routes. The reply decides whether the connection
 * answers normally, streams chunks, cuts the line or stays silent. A connection handles one
 * request at a time: bytes that arrive meanwhile wait in its buffer until finishReply returns it
 * to reading heads. Streams are children of the server, not of their connection, so a test can
 * still look at one after its client has gone.
 */
#include "support/fake_http_server.h"
#include "support/wait_until.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <cstdio>
#include <exception>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace quilta::test {

namespace {

// Bound on what is buffered while the end of a head, or of a trailer line, has not been seen. It
// is tested only when that end is missing.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;

// A code outside the table, such as the 431 that readHead sends, goes out with the word "Status",
// so the status line still has its three parts.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// Spelled out as ASCII ranges so the result does not depend on the locale, and bytes above 127 are
// refused.
bool isTokenChar(char c) {
    if (c >= 'a' && c <= 'z') return true;
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// Used for the method and for header names. An empty string is no token, and since a space is none
// either, a header written "Host :" is refused.
bool isToken(const QByteArray& s) {
    if (s.isEmpty()) return false;
    for (char c : s)
        if (!isTokenChar(c)) return false;
    return true;
}

// Eighteen digits stay below the 19-digit maximum of qint64, so a later toLongLong cannot
// overflow. Signs and blanks are refused as well.
bool allDigits(const QByteArray& s) {
    if (s.isEmpty() || s.size() > 18) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Drops every leading slash, so "/api", "api" and "//api" compare equal, and "/" becomes the empty
// string. Trailing slashes are kept and do count.
QString normalisedPath(const QString& path) {
    qsizetype i = 0;
    while (i < path.size() && path.at(i) == u'/') ++i;
    return path.mid(i);
}

QJsonValue parseJsonValue(const QByteArray& body, bool* ok) {
    // Wrapping in an array lets scalars at the top level parse too.
    QJsonParseError error;
    // The size test matters because of the wrapping: an empty body gives an array of 0 elements
    // and "1,2" one of 2, and neither is a single JSON value.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "\n]", &error);
    *ok = error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1;
    // Undefined marks a failed parse, which keeps it apart from a body that is a valid JSON null.
    return *ok ? doc.array().at(0) : QJsonValue(QJsonValue::Undefined);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// RecordedRequest

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Searches the form, then the query, then the top level of a JSON object. The tests are for null,
// not for empty, so a field that comes back empty but not null ends the search. JSON values are
// turned into text: true gives "true" and an array gives its compact form, such as "[1,2]". A JSON
// null counts as missing.
QString RecordedRequest::value(const QString& name) const {
    QString v = fieldValue(form, name);
    if (!v.isNull()) return v;
    v = fieldValue(query, name);
    if (!v.isNull()) return v;
    if (json.isObject()) {
        const QJsonValue j = json.toObject().value(name);
        if (j.isString()) return j.toString();
        if (j.isDouble() || j.isBool()) return j.toVariant().toString();
        if (j.isObject() || j.isArray()) return QString::fromUtf8(QJsonDocument::fromVariant(j.toVariant()).toJson(QJsonDocument::Compact));
    }
    return QString();
}

// A missing field, text such as "12.5" and a number beyond 64 bits all fail the conversion and
// give the fallback.
qint64 RecordedRequest::intValue(const QString& name, qint64 fallback) const {
    bool ok = false;
    const qint64 v = value(name).trimmed().toLongLong(&ok);
    return ok ? v : fallback;
}

// Here the query comes before the form, the reverse of value(). With action=a in the query and
// action=b in the form the result is "a". An empty query field falls through to the ordinary
// lookup.
QString RecordedRequest::action() const {
    const QString q = fieldValue(query, QStringLiteral("action"));
    if (!q.isEmpty()) return q;
    const QString v = value(QStringLiteral("action"));
    return v.isNull() ? QString() : v;
}

// Gives the first file of that field. The pointer refers into this request's own list, so it is
// valid only as long as the request lives and its files are not changed.
const RecordedFile* RecordedRequest::file(const QString& field) const {
    for (const auto& f : files)
        if (f.field == field) return &f;
    return nullptr;
}

QByteArray RecordedRequest::bearerToken() const {
    const QByteArray auth = header("Authorization").trimmed();
    // "Bearer " is 7 characters long, so only a longer header can hold a token. The scheme is
    // compared without regard to case, and the token keeps its own.
    if (auth.size() > 7 && auth.left(7).compare("Bearer ", Qt::CaseInsensitive) == 0)
        return auth.mid(7).trimmed();
    return {};
}

QByteArray RecordedRequest::cookie(const QByteArray& name) const {
    for (const QByteArray& line : headerAll("Cookie")) {
        for (const QByteArray& pair : line.split(';')) {
            const QByteArray p = pair.trimmed();
            const qsizetype eq = p.indexOf('=');
            // Splits at the first "=", so "a=b=c" gives "b=c" for the name "a". A pair without a
            // name is skipped, names are case-sensitive, and the first match wins.
            if (eq > 0 && p.left(eq) == name) return p.mid(eq + 1);
        }
    }
    return QByteArray();
}

// ---------------------------------------------------------------------------------------------
// Reply, Route

Reply Reply::json(const QJsonValue& value, int status) {
    Reply r;
    r.status = status;
    r.contentType = "application/json; charset=utf-8";
    if (value.isObject()) r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray()) r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A QJsonDocument holds only an object or an array, so a scalar is written inside an array
        // and the brackets are cut off: 5 becomes "[5]", then "5".
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        r.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return r;
}

Reply Reply::text(const QByteArray& body, const QByteArray& contentType, int status) {
    Reply r;
    r.status = status;
    r.contentType = contentType;
    r.body = body;
    return r;
}

Reply Reply::empty(int status) {
    Reply r;
    r.status = status;
    return r;
}

// Empty arguments leave their key out. With both empty the body is "{}", still a JSON object for
// the client to parse.
Reply Reply::error(int status, const QString& error, const QString& message) {
    QJsonObject o;
    if (!error.isEmpty()) o.insert(QStringLiteral("error"), error);
    if (!message.isEmpty()) o.insert(QStringLiteral("message"), message);
    return json(o, status);
}

Reply Reply::redirect(const QString& location, int status) {
    Reply r;
    r.status = status;
    r.headers.append({"Location", location.toUtf8()});
    return r;
}

// Only the kind matters here: sendReply cuts the connection before any status line is written.
Reply Reply::drop() {
    Reply r;
    r.kind = Kind::Drop;
    return r;
}

// The request stays unanswered and the connection stays busy, which lets a test run into the
// client's timeout.
Reply Reply::hang() {
    Reply r;
    r.kind = Kind::Hang;
    return r;
}

Reply Reply::stream(const QByteArray& contentType) {
    Reply r;
    r.kind = Kind::Stream;
    r.contentType = contentType;
    return r;
}

// Frames the value as one server-sent event. Compact JSON contains no raw line break, so it fits
// on a single data line, and the blank line ends the event. The delay counts from the chunk
// before, as startStream adds the delays up.
Reply& Reply::event(const QJsonValue& json, int afterMs) {
    const Reply encoded = Reply::json(json);
    return chunk("data: " + encoded.body + "\n\n", afterMs);
}

bool Route::matches(const RecordedRequest& request) const {
    if (!method.isEmpty() && method != request.method) return false;
    const QString want = normalisedPath(path);
    const QString have = normalisedPath(request.path);
    if (want.endsWith(u'*')) {
        if (!have.startsWith(want.left(want.size() - 1))) return false;
    } else if (want != have) {
        return false;
    }
    if (!action.isEmpty() && action != request.action()) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// HttpConnection: one client connection, its request parser and its replies.

class HttpConnection : public QObject {
public:
    HttpConnection(FakeHttpServer* server, QTcpSocket* socket, int id)
        : server_(server), socket_(socket), id_(id) {
        // Makes the socket go away together with the connection, instead of with the QTcpServer
        // that created it.
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket_, &QTcpSocket::disconnected, this, [this] { onDisconnected(); });
    }

    int id() const { return id_; }
    bool isOpen() const { return !closed_ && socket_->state() == QAbstractSocket::ConnectedState; }

    // Cuts the connection with a reset, so the client sees a failure at once and never takes
    // the cut for the end of a body.
    void abortNow() {
        if (closed_) return;
#ifdef Q_OS_UNIX
        const qintptr fd = socket_->socketDescriptor();
        if (fd >= 0) {
            // Lingering switched on with a time of 0 makes the close send a reset instead of the
            // normal end of stream.
            const struct linger hard{1, 0};
            ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }
#endif
        socket_->abort();
        // The abort may already have come here through the disconnected signal. closed_ turns the
        // second call into a no-op, and calling it directly covers the case where no signal came.
        onDisconnected();
    }

    void writeRaw(const QByteArray& data) {
        if (!closed_) socket_->write(data);
    }

    // The size line is hexadecimal: 26 bytes go out as "1a", a line break, the data and another
    // line break. False means the client is gone and nothing was written.
    bool writeChunk(const QByteArray& data) {
        if (!isOpen()) return false;
        if (data.isEmpty()) return true;  // an empty chunk would end the body
        socket_->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
        return true;
    }

    void endStream(HttpStream* stream) {
        // Only the stream being served may end the body. A late call from an earlier stream would
        // otherwise write a terminator into the next reply.
        if (stream != stream_) return;
        if (isOpen()) socket_->write("0\r\n\r\n");
        // Cleared before markClosed, because that emits closed() and test code connected to it may
        // call back into this connection.
        stream_ = nullptr;
        stream->markClosed();
        finishReply(closeAfterStream_);
    }

private:
    // Head leads to Body, to ChunkSize or straight to Busy. Chunked bodies cycle through
    // ChunkSize, ChunkData and ChunkEnd until a chunk of size 0 leads to ChunkTrailer. Busy lasts
    // from the complete request until its reply is finished, then Head follows again. Closed is
    // final.
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkEnd, ChunkTrailer, Busy, Closed };

    // Bytes are also collected while a reply is pending; process() then returns at once and leaves
    // them for finishReply to pick up.
    void onReadyRead() {
        buffer_.append(socket_->readAll());
        process();
    }

    void onDisconnected() {
        if (closed_) return;
        // Set before the stream is told, so that a receiver of closed() finds the connection shut
        // and a second call does nothing.
        closed_ = true;
        state_ = State::Closed;
        if (stream_) {
            HttpStream* s = stream_;
            stream_ = nullptr;
            s->markClosed();
        }
        // Deferred because this can run inside a signal of the socket, a child of this object, or
        // further down in one of this object's own methods.
        deleteLater();
    }

    // Answers a request that could not be parsed. It is neither recorded nor dispatched, so tests
    // see no trace of it in the request list. disconnectFromHost still sends the pending answer
    // before it closes.
    void badRequest(int status, const char* why) {
        Q_UNUSED(why);
        RecordedRequest r;
        r.connectionId = id_;
        const QByteArray body = QByteArray("{\"error\":\"bad_request\"}");
        socket_->write("HTTP/1.1 " + QByteArray::number(status) + " " + reasonPhrase(status) +
                       "\r\nContent-Type: application/json\r\nContent-Length: " +
                       QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        state_ = State::Closed;
        buffer_.clear();
        socket_->disconnectFromHost();
    }

    // Runs as far as the buffered bytes allow and returns when a state needs more; the next
    // readyRead resumes in the same state. After an immediate reply the state is Head again, so
    // the loop goes on to a following request that is already buffered.
    void process() {
        while (!closed_) {
            switch (state_) {
            case State::Head:
                if (!readHead()) return;
                break;
            case State::Body: {
                const qint64 need = bodyRemaining_;
                // Takes no more than this body needs. With 10 bytes due and 4 buffered, 4 are
                // taken and 6 remain due; with 15 buffered, the last 5 stay for the next request.
                const qint64 take = qMin<qint64>(need, buffer_.size());
                current_.body.append(buffer_.left(take));
                buffer_.remove(0, take);
                bodyRemaining_ -= take;
                if (bodyRemaining_ > 0) return;
                completeRequest();
                break;
            }
            case State::ChunkSize: {
                const qsizetype nl = buffer_.indexOf('\n');
                if (nl < 0) {
                    if (buffer_.size() > 1024) return badRequest(400, "chunk size line too long");
                    return;
                }
                QByteArray line = buffer_.left(nl).trimmed();
                buffer_.remove(0, nl + 1);
                // Chunk extensions are dropped: "1a;name=x" is read as 1a, which is 26 bytes.
                const qsizetype semi = line.indexOf(';');
                if (semi >= 0) line = line.left(semi).trimmed();
                bool ok = false;
                const qint64 size = line.toLongLong(&ok, 16);
                // At most 15 hexadecimal digits keep the size below 2^60, so adding the body
                // length in the next check cannot overflow.
                if (!ok || size < 0 || line.size() > 15) return badRequest(400, "bad chunk size");
                // Checked on the announced size, before any byte of the chunk is added to the
                // body.
                if (current_.body.size() + size > server_->maxBodySize_) return badRequest(413, "body too large");
                if (size == 0) {
                    state_ = State::ChunkTrailer;
                } else {
                    bodyRemaining_ = size;
                    state_ = State::ChunkData;
                }
                break;
            }
            case State::ChunkData: {
                const qint64 take = qMin<qint64>(bodyRemaining_, buffer_.size());
                current_.body.append(buffer_.left(take));
                buffer_.remove(0, take);
                bodyRemaining_ -= take;
                if (bodyRemaining_ > 0) return;
                state_ = State::ChunkEnd;
                break;
            }
            // A lone carriage return may be the first half of a line break split over two reads,
            // so it waits for more instead of failing.
            case State::ChunkEnd:
                // the line break after the chunk data
                if (buffer_.startsWith("\r\n")) buffer_.remove(0, 2);
                else if (buffer_.startsWith("\n")) buffer_.remove(0, 1);
                else if (buffer_.isEmpty() || buffer_ == "\r") return;
                else return badRequest(400, "chunk without line break");
                state_ = State::ChunkSize;
                break;
            case State::ChunkTrailer: {
                const qsizetype nl = buffer_.indexOf('\n');
                if (nl < 0) {
                    if (buffer_.size() > kMaxHeadBytes) return badRequest(400, "trailer too long");
                    return;
                }
                const QByteArray line = buffer_.left(nl).trimmed();
                buffer_.remove(0, nl + 1);
                // Trailer lines are read and discarded; they do not reach the request's headers.
                // The first empty line ends the request.
                if (line.isEmpty()) completeRequest();
                break;
            }
            case State::Busy:
            case State::Closed:
                return;
            }
        }
    }

    // True means a head was consumed and the state has moved on. False means either that more
    // bytes are needed or that the request was refused; the caller returns in both cases, and
    // state_ tells them apart.
    bool readHead() {
        // Tolerate blank lines before a request line (allowed by the protocol).
        while (buffer_.startsWith("\r\n")) buffer_.remove(0, 2);
        while (buffer_.startsWith("\n")) buffer_.remove(0, 1);
        qsizetype end = buffer_.indexOf("\r\n\r\n");
        qsizetype sep = 4;
        const qsizetype lf = buffer_.indexOf("\n\n");
        // Both line-break styles are accepted, and the earlier blank line wins. With a bare one at
        // 40 and a CRLF one at 90, the head ends at 40, and the later one belongs to the body or
        // to the next request.
        if (lf >= 0 && (end < 0 || lf < end)) { end = lf; sep = 2; }
        if (end < 0) {
            if (buffer_.size() > kMaxHeadBytes) badRequest(431, "head too large");
            return false;
        }
        const QByteArray head = buffer_.left(end);
        buffer_.remove(0, end + sep);

        RecordedRequest r;
        r.connectionId = id_;
        r.receivedAt = QDateTime::currentDateTimeUtc();
        QList<QByteArray> lines = head.split('\n');
        for (QByteArray& l : lines)
            if (l.endsWith('\r')) l.chop(1);
        const QList<QByteArray> requestLine = lines.value(0).split(' ');
        // Splitting at single spaces must give exactly method, target and version, so a target
        // with an unescaped space yields four parts and is refused.
        if (requestLine.size() != 3 || !isToken(requestLine[0]) || requestLine[1].isEmpty() ||
            !(requestLine[2] == "HTTP/1.1" || requestLine[2] == "HTTP/1.0")) {
            badRequest(400, "bad request line");
            return false;
        }
        r.method = requestLine[0];
        r.target = requestLine[1];
        r.httpVersion = requestLine[2];
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray& line = lines[i];
            const qsizetype colon = line.indexOf(':');
            // Folded continuation lines are refused here too, since the space or tab they begin
            // with is no token character.
            if (colon <= 0 || !isToken(line.left(colon))) {
                badRequest(400, "bad header line");
                return false;
            }
            r.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }

        QByteArray pathPart = r.target;
        if (pathPart.startsWith("http://") || pathPart.startsWith("https://")) {
            // For a target in absolute form the search starts after the "//" of the scheme, so the
            // slash found is the one that begins the path.
            const qsizetype slash = pathPart.indexOf('/', pathPart.indexOf("//") + 2);
            pathPart = slash < 0 ? QByteArray("/") : pathPart.mid(slash);
        }
        const qsizetype hash = pathPart.indexOf('#');
        if (hash >= 0) pathPart.truncate(hash);
        // Split before percent-decoding, so an encoded question mark stays part of the path:
        // "/a%3Fb?c=1" gives the path "/a?b" and the raw query "c=1".
        const qsizetype q = pathPart.indexOf('?');
        if (q >= 0) {
            r.rawQuery = pathPart.mid(q + 1);
            pathPart.truncate(q);
        }
        r.path = QString::fromUtf8(QByteArray::fromPercentEncoding(pathPart));
        r.query = decodeFormUrlEncoded(r.rawQuery);

        // Body framing.
        const QList<QByteArray> te = r.headerAll("Transfer-Encoding");
        const QList<QByteArray> cl = r.headerAll("Content-Length");
        chunked_ = false;
        bodyRemaining_ = 0;
        if (!te.isEmpty()) {
            // With both headers present the end of the body would be ambiguous, and the rest of
            // the connection could be read out of step.
            if (!cl.isEmpty()) { badRequest(400, "both framings"); return false; }
            const QList<QByteArray> codings = te.last().split(',');
            // Only the last coding frames the body, so "gzip, chunked" is accepted. The chunks are
            // joined, but the gzip data is recorded as it came.
            if (codings.last().trimmed().toLower() != "chunked") { badRequest(400, "unknown transfer coding"); return false; }
            chunked_ = true;
        } else if (!cl.isEmpty()) {
            QByteArray value;
            for (const QByteArray& c : cl) {
                for (const QByteArray& piece : c.split(',')) {
                    const QByteArray v = piece.trimmed();
                    // Repeated lengths must agree as text: "5, 5" is read as 5, while "5, 6" is
                    // refused.
                    if (!allDigits(v) || (!value.isEmpty() && v != value)) { badRequest(400, "bad content length"); return false; }
                    value = v;
                }
            }
            bodyRemaining_ = value.toLongLong();
            if (bodyRemaining_ > server_->maxBodySize_) { badRequest(413, "body too large"); return false; }
        }

        // Must come before the state change below: the body states append to current_, and
        // completeRequest works on it.
        current_ = r;
        const bool wantsBody = chunked_ || bodyRemaining_ > 0;
        // A client that sent this header may hold its body back until the interim answer arrives.
        // HTTP/1.0 has no such answer.
        if (wantsBody && r.httpVersion == "HTTP/1.1" &&
            r.header("Expect").trimmed().toLower() == "100-continue") {
            socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        if (chunked_) state_ = State::ChunkSize;
        else if (bodyRemaining_ > 0) state_ = State::Body;
        else completeRequest();
        return true;
    }

    void completeRequest() {
        // Set before any handler runs. If test code spins an event loop, new bytes are only
        // buffered and cannot start a second request in the middle of this one.
        state_ = State::Busy;
        RecordedRequest& r = current_;
        const QByteArray contentType = r.header("Content-Type");
        const HeaderParams type = parseHeaderParams(contentType);
        if (type.value == "application/x-www-form-urlencoded") {
            r.form = decodeFormUrlEncoded(r.body);
        } else if (type.value.startsWith("multipart/")) {
            const MultipartBody mp = parseMultipart(r.body, contentType);
            r.multipartOk = mp.ok;
            r.multipartError = mp.error;
            r.parts = mp.parts;
            for (const MultipartPart& p : mp.parts) {
                // File parts go to files and all others become form fields, so value() finds
                // multipart fields in the same way as url-encoded ones.
                if (p.hasFileName) r.files.append({p.name, p.fileName, p.contentType, p.data});
                else r.form.append({p.name, QString::fromUtf8(p.data)});
            }
        } else if (type.value.contains("json") && !r.body.isEmpty()) {
            // Any type containing "json" is parsed, for example application/problem+json. A
            // failure shows only in jsonOk; the request is dispatched all the same.
            r.json = parseJsonValue(r.body, &r.jsonOk);
        }
        // HTTP/1.1 keeps the connection unless the client asks to close it; HTTP/1.0 closes it
        // unless the client asks to keep it.
        keepAlive_ = r.httpVersion == "HTTP/1.1"
                         ? r.header("Connection").toLower().indexOf("close") < 0
                         : r.header("Connection").toLower().indexOf("keep-alive") >= 0;
        isHead_ = r.method == "HEAD";

        // Recorded before dispatch, so the request has its sequence number, a handler finds it in
        // the server's list, and it stays there even if the handler throws.
        server_->record(r);
        Reply reply;
        // An exception must not escape into Qt's event delivery, so it becomes a 500 that carries
        // the exception's text.
        try {
            reply = server_->dispatch(r);
        } catch (const std::exception& e) {
            reply = Reply::error(500, QStringLiteral("handler_failed"), QString::fromUtf8(e.what()));
        } catch (...) {
            reply = Reply::error(500, QStringLiteral("handler_failed"));
        }
        if (closed_) return;  // the recording signal's receivers may have dropped everything
        if (reply.delayMs > 0) {
            // The connection stays Busy during the delay. With this object as context, the timer
            // does not fire once the connection has been deleted.
            QTimer::singleShot(reply.delayMs, this, [this, reply] { sendReply(reply); });
        } else {
            sendReply(reply);
        }
    }

    void sendReply(const Reply& reply) {
        if (closed_) return;
        const RecordedRequest& r = current_;
        switch (reply.kind) {
        case Reply::Kind::Drop:
            server_->logLine(r, -1);
            // A status of 0 reports that the connection was cut without an answer. A hanging
            // request emits no such signal.
            emit server_->replied(r.sequence, 0);
            abortNow();
            return;
        case Reply::Kind::Hang:
            server_->logLine(r, -2);
            return;  // stays busy; nothing more is read from this connection
        case Reply::Kind::Stream:
            startStream(reply);
            return;
        case Reply::Kind::Normal:
            break;
        }
        // A truncated body has to be followed by a close, because only then does the client learn
        // that the missing bytes will not come.
        const bool close = reply.closeAfter || !keepAlive_ || reply.truncateAt >= 0;
        const bool noBody = isHead_ || reply.status == 204 || reply.status == 304 ||
                            (reply.status >= 100 && reply.status < 200);
        QByteArray out = statusLine(reply);
        // A Content-Type among the reply's own headers takes precedence over the contentType
        // field, so the header is not sent twice.
        bool hasContentType = false;
        for (const auto& h : reply.headers)
            if (h.first.compare("Content-Type", Qt::CaseInsensitive) == 0) hasContentType = true;
        if (!reply.contentType.isEmpty() && !hasContentType) out += "Content-Type: " + reply.contentType + "\r\n";
        for (const auto& h : reply.headers) out += h.first + ": " + h.second + "\r\n";
        // The length is that of the full body, also for HEAD and for a truncated reply: with 100
        // bytes cut at 40, the header says 100 and 40 are sent. 204 and 1xx replies carry no
        // length.
        if (!(reply.status == 204 || (reply.status >= 100 && reply.status < 200)))
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        if (!noBody) out += reply.truncateAt >= 0 ? reply.body.left(reply.truncateAt) : reply.body;
        socket_->write(out);
        server_->logLine(r, reply.status);
        emit server_->replied(r.sequence, reply.status);
        // Has to be last, since it clears current_, which r refers to.
        finishReply(close);
    }

    QByteArray statusLine(const Reply& reply) const {
        const QByteArray reason = reply.reason.isEmpty() ? reasonPhrase(reply.status) : reply.reason;
        return "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reason + "\r\n";
    }

    // Sends the head of a chunked reply and hands the body to an HttpStream. The connection stays
    // Busy until that stream ends or the line is cut.
    void startStream(const Reply& reply) {
        const RecordedRequest& r = current_;
        QByteArray out = statusLine(reply);
        if (!reply.contentType.isEmpty()) out += "Content-Type: " + reply.contentType + "\r\n";
        out += "Cache-Control: no-cache\r\n";
        for (const auto& h : reply.headers) out += h.first + ": " + h.second + "\r\n";
        out += "Transfer-Encoding: chunked\r\n";
        out += keepAlive_ ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        socket_->write(out);
        // Kept as a member because the reply no longer exists when endStream needs the answer.
        closeAfterStream_ = !keepAlive_ || reply.closeAfter;
        server_->logLine(r, reply.status);
        emit server_->replied(r.sequence, reply.status);

        auto* stream = new HttpStream(this, r);
        stream->setParent(server_);
        stream_ = stream;
        // Test code reached through signals may delete the stream, so the timers and the final
        // check go through this guard.
        QPointer<HttpStream> guard(stream);
        // Running total of the delays: chunks with 0, 100 and 50 ms go out at 0, 100 and 150 ms.
        // Chunks at time 0 are written before the stream is announced.
        int at = 0;
        for (const Reply::Chunk& c : reply.chunks) {
            at += qMax(0, c.afterMs);
            if (at == 0) writeChunk(c.data);
            else QTimer::singleShot(at, this, [guard, data = c.data] { if (guard) guard->write(data); });
        }
        if (reply.endStream) {
            if (at == 0) endStream(stream);
            else QTimer::singleShot(at, this, [guard] { if (guard) guard->end(); });
        }
        // A stream that has already ended here is not announced: it emits no streamOpened and does
        // not enter the server's list.
        if (guard && guard->isOpen()) server_->streamStarted(stream);
    }

    void finishReply(bool close) {
        if (closed_) return;
        current_ = RecordedRequest();
        if (close) {
            state_ = State::Closed;
            socket_->disconnectFromHost();
            return;
        }
        state_ = State::Head;
        // Bytes buffered during the reply cause no new readyRead, so parsing has to be started
        // from here. Going through the event loop avoids recursion, as process() may be the
        // caller.
        if (!buffer_.isEmpty()) QTimer::singleShot(0, this, [this] { process(); });
    }

    FakeHttpServer* server_;
    QTcpSocket* socket_;
    int id_;
    State state_ = State::Head;
    // Received bytes that the parser has not consumed yet; they may already contain the following
    // request.
    QByteArray buffer_;
    RecordedRequest current_;
    // Bytes still due, of the whole body when it has a Content-Length or of the current chunk when
    // it is chunked.
    qint64 bodyRemaining_ = 0;
    bool chunked_ = false;
    bool keepAlive_ = true;
    bool isHead_ = false;
    // Goes from false to true once and is not reset; after that nothing more is parsed or written.
    bool closed_ = false;
    bool closeAfterStream_ = false;
    // Set only while a streamed reply is running. The stream belongs to the server, not to this
    // connection.
    HttpStream* stream_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// HttpStream

HttpStream::HttpStream(HttpConnection* connection, const RecordedRequest& request)
    : connection_(connection), request_(request) {}

bool HttpStream::isOpen() const { return open_ && connection_ && connection_->isOpen(); }

bool HttpStream::write(const QByteArray& data) {
    if (!isOpen()) return false;
    return connection_->writeChunk(data);
}

bool HttpStream::sendEvent(const QJsonValue& json) {
    return write("data: " + Reply::json(json).body + "\n\n");
}

void HttpStream::end() {
    if (!open_) return;
    // With a connection, endStream writes the final chunk and calls markClosed itself.
    if (connection_) connection_->endStream(this);
    else markClosed();
}

void HttpStream::drop() {
    if (!open_) return;
    if (connection_) connection_->abortNow();
    // Usually already done by way of abortNow; the repeat covers a stream without a connection and
    // otherwise has no effect.
    markClosed();
}

void HttpStream::markClosed() {
    if (!open_) return;
    // Cleared before the signal, so a receiver that calls end() or drop() returns at once and
    // closed() is emitted only once.
    open_ = false;
    emit closed();
}

// ---------------------------------------------------------------------------------------------
// FakeHttpServer

FakeHttpServer::FakeHttpServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, [this] {
        // Entries of deleted connections are removed only when a new client arrives, so the list
        // can hold null pointers in between and its readers check for them.
        connections_.removeIf([](const QPointer<HttpConnection>& c) { return c.isNull(); });
        // Closed streams go when the next client comes (hold streams in a QPointer).
        streams_.removeIf([](const QPointer<HttpStream>& s) {
            if (s && !s->isOpen()) s->deleteLater();
            return s.isNull() || !s->isOpen();
        });
        // One signal can stand for several waiting sockets, so the queue is emptied each time.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            // Counted up before use, so connection ids start at 1 and are not reused.
            ++connectionsSeen_;
            auto* c = new HttpConnection(this, socket, connectionsSeen_);
            c->setParent(this);
            connections_.append(c);
        }
    });
}

FakeHttpServer::~FakeHttpServer() {
    // Streams are children of the server; the connections go first so no stream writes to a
    // socket that is being destroyed.
    for (const auto& c : std::as_const(connections_))
        if (c) delete c.data();
}

bool FakeHttpServer::listen(quint16 port) { return closedPort_.listen(*server_, port); }

void FakeHttpServer::close() { closedPort_.close(*server_); }

bool FakeHttpServer::isListening() const { return server_->isListening(); }

quint16 FakeHttpServer::port() const { return server_->serverPort(); }

QUrl FakeHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port()));
}

QUrl FakeHttpServer::url(const QString& path) const {
    // The base ends in a slash and the path loses its leading ones, so the join has exactly one,
    // whether or not the caller wrote it.
    return QUrl(baseUrl().toString() + normalisedPath(path));
}

void FakeHttpServer::on(const Route& route, const Reply& reply) {
    on(route, [reply](const RecordedRequest&) { return reply; });
}

// Order matters: among equally specific routes dispatch picks the one added last, so a test can
// override a default by adding its own.
void FakeHttpServer::on(const Route& route, Handler handler) {
    routes_.append({route, std::move(handler), false});
}

void FakeHttpServer::once(const Route& route, const Reply& reply) {
    once(route, [reply](const RecordedRequest&) { return reply; });
}

// One-shot routes are used up in the order they were added, which lets a test script a failure
// followed by a success.
void FakeHttpServer::once(const Route& route, Handler handler) {
    routes_.append({route, std::move(handler), true});
}

void FakeHttpServer::setFallback(Handler handler) { fallback_ = std::move(handler); }

void FakeHttpServer::clearRoutes() { routes_.clear(); }

QList<RecordedRequest> FakeHttpServer::requests(const Route& route) const {
    QList<RecordedRequest> out;
    for (const auto& r : requests_)
        if (route.matches(r)) out.append(r);
    return out;
}

bool FakeHttpServer::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    return quilta::test::waitUntil(done, timeoutMs);
}

bool FakeHttpServer::waitForRequests(int count, int timeoutMs) {
    // Asks for at least this many, so requests that arrive between two checks do not make the wait
    // miss its target.
    return waitUntil([this, count] { return requestCount() >= count; }, timeoutMs);
}

bool FakeHttpServer::waitForRequests(const Route& route, int count, int timeoutMs) {
    return waitUntil([this, route, count] { return requestCount(route) >= count; }, timeoutMs);
}

QList<HttpStream*> FakeHttpServer::openStreams() const {
    QList<HttpStream*> out;
    for (const auto& s : streams_)
        if (s && s->isOpen()) out.append(s.data());
    return out;
}

QList<HttpStream*> FakeHttpServer::openStreams(const Route& route) const {
    QList<HttpStream*> out;
    for (HttpStream* s : openStreams())
        if (route.matches(s->request())) out.append(s);
    return out;
}

bool FakeHttpServer::waitForStreams(const Route& route, int count, int timeoutMs) {
    return waitUntil([this, route, count] { return openStreams(route).size() >= count; }, timeoutMs);
}

// Counts the streams that accepted the data. Empty data counts as accepted although nothing is
// sent.
int FakeHttpServer::pushToStreams(const Route& route, const QByteArray& data) {
    int n = 0;
    for (HttpStream* s : openStreams(route))
        if (s->write(data)) ++n;
    return n;
}

int FakeHttpServer::pushEvent(const Route& route, const QJsonValue& json) {
    return pushToStreams(route, "data: " + Reply::json(json).body + "\n\n");
}

int FakeHttpServer::openConnectionCount() const {
    int n = 0;
    for (const auto& c : connections_)
        if (c && c->isOpen()) ++n;
    return n;
}

void FakeHttpServer::dropAllConnections() {
    // Works on a copy, because abortNow reaches test code through closed(), and that code may
    // cause the list to change.
    const auto list = connections_;
    for (const auto& c : list)
        if (c) c->abortNow();
}

// Tries one-shot routes first, however unspecific they are, then the best-scoring lasting route,
// then the fallback, and at last answers 404.
Reply FakeHttpServer::dispatch(RecordedRequest& request) {
    for (qsizetype i = 0; i < routes_.size(); ++i) {
        if (routes_[i].oneShot && routes_[i].route.matches(request)) {
            const Handler h = routes_[i].handler;
            // Removed before the handler runs, so a request arriving while it runs cannot use the
            // route again, and the handler may change the list. The copy above keeps the handler
            // alive.
            routes_.removeAt(i);
            return h(request);
        }
    }
    int bestScore = -1;
    qsizetype best = -1;
    for (qsizetype i = 0; i < routes_.size(); ++i) {
        const RouteEntry& e = routes_[i];
        if (e.oneShot || !e.route.matches(request)) continue;
        // An action weighs 4, an exact path 2 and a method 1. A wildcard path with an action
        // scores 4 and beats an exact path with a method, which scores 3.
        const int score = (e.route.action.isEmpty() ? 0 : 4) +
                          (e.route.path.endsWith(u'*') ? 0 : 2) + (e.route.method.isEmpty() ? 0 : 1);
        // The equal case lets the later route win. Starting from -1 means that even a route with a
        // score of 0 is chosen.
        if (score >= bestScore) {
            bestScore = score;
            best = i;
        }
    }
    if (best >= 0) {
        const Handler h = routes_[best].handler;  // a copy: the handler may change the routes
        return h(request);
    }
    if (fallback_) return fallback_(request);
    return Reply::error(404, QStringLiteral("not_found"));
}

void FakeHttpServer::record(RecordedRequest& request) {
    request.sequence = ++sequence_;
    requests_.append(request);
    // Keeps the newest entries: with a limit of 100, the 101st request pushes out the oldest. A
    // limit of 0 keeps them all.
    if (recordLimit_ > 0 && requests_.size() > recordLimit_) requests_.remove(0, requests_.size() - recordLimit_);
    // Emitted after the request is stored, so receivers already find it in the list, but before
    // dispatch, so a receiver can still add the route that answers it.
    emit requestReceived(request);
}

// Prints nothing unless a log name is set. The values -1 and -2 are markers from sendReply for a
// cut and for a missing answer, not HTTP codes.
void FakeHttpServer::logLine(const RecordedRequest& request, int status) const {
    if (logName_.isEmpty()) return;
    QString line = QStringLiteral("[%1] %2 %3").arg(logName_, QString::fromLatin1(request.method), request.path);
    const QString action = request.action();
    if (!action.isEmpty()) line += QStringLiteral(" action=") + action.left(60);
    if (status == -1) line += QStringLiteral(" -> dropped");
    else if (status == -2) line += QStringLiteral(" -> no answer");
    else line += QStringLiteral(" -> %1").arg(status);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void FakeHttpServer::streamStarted(HttpStream* stream) {
    // Listed before the signal, so a receiver of streamOpened can already reach the stream through
    // openStreams or pushToStreams.
    streams_.append(stream);
    emit streamOpened(stream);
}

}  // namespace quilta::test
