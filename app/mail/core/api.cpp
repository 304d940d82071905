/*
 * Carries the mail client's HTTP traffic through one quilta::ApiClient. get() and post() wrap the
 * building of a request in a function and hand it to send(), which awaits the reply, sorts
 * failures, decodes the body into a JSON object and may sign in again and resend once after a 401.
 * getCached() sits on top of get() and falls back to a stored answer when the network fails.
 * bytes(), download() and stream() talk to the client directly and do not resend. Failures reach
 * the caller as ApiError, where code 0 means that no usable HTTP answer came.
 */
#include "mail/core/api.h"

#include "core/base/reply_wait.h"
#include "core/net/api.h"
#include "core/net/api_client.h"
#include "mail/core/app_state.h"
#include "mail/core/cache.h"
#include "mail/core/config.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QtConcurrent/QtConcurrent>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkReply>

Q_LOGGING_CATEGORY(lcLettraNet, "LETTRA-NET")

namespace lettra {

namespace {

QString mailValueText(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}

// Keeps a log entry on one line: "closed\ndetails" gives "closed", and a text without a line break
// is only trimmed.
QString mailFirstLine(const QString& text) {
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    return (nl >= 0 ? text.left(nl) : text).trimmed();
}

// The name of a transport failure, for the "NET-" reference.
QString mailFailureKind(const QNetworkReply* reply) {
    // The client's own timeout record is asked before Qt's error code, so a request stopped in a
    // known phase is named after that phase and not after the general error its reply ended with.
    switch (quilta::ApiClient::timeoutOf(reply)) {
    case quilta::TimeoutKind::Connect: return QStringLiteral("connectionTimeout");
    case quilta::TimeoutKind::Receive: return QStringLiteral("receiveTimeout");
    case quilta::TimeoutKind::Send: return QStringLiteral("sendTimeout");
    case quilta::TimeoutKind::None: break;
    }
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("connectionError");
    case QNetworkReply::TimeoutError: return QStringLiteral("connectionTimeout");
    case QNetworkReply::OperationCanceledError: return QStringLiteral("cancel");
    default: return QStringLiteral("unknown");
    }
}

// Matches the name in any letter case and puts repeated values on one line: two values "a" and "b"
// come out as "a,b". An absent header gives an empty result, which send() uses as its test for
// presence.
QByteArray mailJoinedHeader(const QNetworkReply* reply, const QByteArray& name) {
    QList<QByteArray> values;
    for (const auto& pair : reply->rawHeaderPairs())
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0) values.append(pair.second.split('\n'));
    return values.join(',');
}

// Whole numbers are written without a fraction, so 42.0 gives "42" and 1.5 gives "1.5". Null,
// missing values, arrays and objects give an empty text, which callers treat as "not given".
QString mailJsonText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// Returns 0 when the reply has no HTTP status, a value no real answer has.
int mailStatusOf(const QNetworkReply* reply) {
    const QVariant s = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return s.isValid() ? s.toInt() : 0;
}

// An error caused by the network rather than by the server's answer: no status, or a connection
// that broke while the body came (Qt's network-layer errors are numbered below 100).
bool mailIsTransportFailure(const QNetworkReply* reply) {
    const QNetworkReply::NetworkError e = reply->error();
    if (e == QNetworkReply::NoError) return false;
    // A 404 has a status and Qt error 203, so it is an answer and not a transport failure. A
    // connection closed by the host after a 200 header has error 2 and is one, although a status
    // exists.
    return !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() || int(e) < 100;
}

QString mailErrText(const QByteArray& body) {
    if (body.isEmpty()) return {};
    // Passing through QString replaces invalid UTF-8 with substitute characters, so one bad byte
    // does not make the whole error body unreadable to the JSON parser.
    const QJsonDocument doc = QJsonDocument::fromJson(QString::fromUtf8(body).toUtf8());
    if (!doc.isObject()) return {};
    const QJsonObject o = doc.object();
    const QString m = mailJsonText(o.value(QStringLiteral("message")));
    return m.isEmpty() ? mailJsonText(o.value(QStringLiteral("error"))) : m;
}

}  // namespace

// The state is kept by reference, so the AppState has to outlive this object.
Api::Api(AppState& state, QObject* parent) : QObject(parent), state_(state) {}

Api::~Api() = default;

// Created on first use, so the timeouts are set once, before any request can go out, and later
// calls share the same client.
quilta::ApiClient& Api::client() {
    if (!client_) {
        client_ = std::make_unique<quilta::ApiClient>();
        client_->setTimeouts({kConnectMs, kSendMs, kReceiveMs});
    }
    return *client_;
}

QUrl Api::url(const QString& path) { return AppConfig::apiUrl(path); }

QString Api::userAgent(const QString& hostVersion) {
    return QStringLiteral("LettraKit/") + hostVersion + QStringLiteral(" (") + QLatin1String(AppConfig::kPlatform) +
           QStringLiteral("; embedded)");
}

// Without a token the Authorization header is left out instead of being sent empty. send() later
// looks for this header to learn whether a 401 concerns the token.
MailHeaders Api::headers(bool auth) const {
    MailHeaders h;
    h.append(qMakePair(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")));
    h.append(qMakePair(QByteArrayLiteral("User-Agent"), userAgent(state_.hostVersion()).toUtf8()));
    const QString token = state_.token();
    if (auth && !token.isEmpty()) h.append(qMakePair(QByteArrayLiteral("Authorization"), QByteArray("Bearer " + token.toUtf8())));
    return h;
}

// Drops values that carry nothing but keeps false and 0, which are real choices: an empty "q", a
// "page" of 0 and an "unread" of false leave "page=0&unread=false". The order of the remaining
// items is kept.
MailQuery Api::clean(const MailQuery& query) {
    MailQuery out;
    for (const auto& [key, value] : query) {
        if (!value.isValid() || value.isNull()) continue;
        if ((value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) && value.toString().isEmpty())
            continue;
        out.append({key, value});
    }
    return out;
}

QString Api::queryText(const MailQuery& query) {
    QUrlQuery q;
    for (const auto& [key, value] : clean(query)) q.addQueryItem(key, mailValueText(value));
    // A literal "+" reads as a space on the server (form rules), so it travels escaped: a
    // phone-only contact's key "tel:+55…" must arrive as it is. Spaces are already "%20".
    return q.toString(QUrl::FullyEncoded).replace(QLatin1Char('+'), QStringLiteral("%2B"));
}

// Built from the cleaned query, so an empty parameter and an absent one share an entry. Order
// still counts: "a=1&b=2" and "b=2&a=1" are two entries. The "?" is there even without a query, so
// "inbox" is stored as "inbox?".
QString Api::cacheKey(const QString& path, const MailQuery& query) {
    return path + QLatin1Char('?') + queryText(query);
}

// Returns nullopt only for text that is not JSON. An empty body gives {}, an array [1,2] gives
// {"list":[1,2]}, and a bare true or 5 gives {}. It uses no member of the object, so send() can
// run it on a worker thread.
std::optional<QJsonObject> Api::decodeBody(const QByteArray& body) {
    if (body.isEmpty()) return QJsonObject{};
    // Wrapped in an array so that any JSON value parses (Qt reads objects and arrays only).
    const QByteArray text = QString::fromUtf8(body).toUtf8();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &error);
    // The size test rejects bodies that become valid only through the added brackets: "1,2" would
    // parse as two elements, and a body of blanks as none.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) return std::nullopt;
    const QJsonValue v = doc.array().at(0);
    if (v.isObject()) return v.toObject();
    if (v.isArray()) return QJsonObject{{QStringLiteral("list"), v.toArray()}};
    return QJsonObject{};
}

QNetworkRequest Api::makeRequest(const QString& path, const MailQuery& query, bool auth, std::optional<int> timeoutMs) const {
    QUrl u = url(path);
    const QString q = queryText(query);
    // The text is already percent-encoded. An empty one is not set, so that no bare "?" can end
    // the address.
    if (!q.isEmpty()) u.setQuery(q, QUrl::StrictMode);
    QNetworkRequest request(u);
    MailHeaders h = headers(auth);
    for (const auto& [name, value] : h) {
        // The mail token goes to the mail server only.
        if (name == "Authorization" && !AppConfig::isMailOrigin(u)) continue;
        request.setRawHeader(name, value);
    }
    // Without a value the receive timeout given to the client in client() stays in force.
    if (timeoutMs) quilta::ApiClient::setReceiveTimeout(request, *timeoutMs);
    return request;
}

// The parameters are taken by value because the coroutine outlives the caller's expression. The
// request is a function and not a finished object, so that send() can build it again with fresh
// headers for a second attempt. The QPointer lets that function return null once this object is
// gone.
QCoro::Task<QJsonObject> Api::get(QString path, GetOptions options) {
    QPointer<Api> self(this);
    RequestFn request = [self, path, options]() -> QNetworkReply* {
        if (!self) return nullptr;
        return self->client().get(self->makeRequest(path, options.query, options.auth, options.timeoutMs));
    };
    co_return co_await send(std::move(request), QByteArrayLiteral("GET"), path, false);
}

// A form takes precedence over JSON when both are given, and with neither the body is "{}", so the
// server still receives valid JSON.
QCoro::Task<QJsonObject> Api::post(QString path, PostOptions options) {
    QPointer<Api> self(this);
    RequestFn request = [self, path, options]() -> QNetworkReply* {
        if (!self) return nullptr;
        QNetworkRequest r = self->makeRequest(path, {}, options.auth, options.timeoutMs);
        QNetworkReply* reply = nullptr;
        if (options.form) {
            // Built inside the function, so a resend gets a multipart body of its own instead of
            // one that the first attempt has already read.
            QHttpMultiPart* multi = options.form->build(nullptr);
            reply = self->client().post(r, multi);
            // The upload reads from the multipart while it runs, so the reply becomes its owner
            // and both go together.
            multi->setParent(reply);
        } else {
            // Only the JSON branch sets the content type. A multipart type has to name its
            // boundary, which Qt fills in itself.
            r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            const QByteArray body = options.json ? options.json->toJsonText() : QByteArrayLiteral("{}");
            reply = self->client().post(r, body);
        }
        if (options.onSend) {
            const MailProgress progress = options.onSend;
            QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [progress](qint64 s, qint64 t) { progress(s, t); });
        }
        return reply;
    };
    co_return co_await send(std::move(request), QByteArrayLiteral("POST"), path, false);
}

namespace {
// Tells the app's client that a request for `url` is on its way (quilta::Api::requestStarted, at
// once) and, when the returned guard goes, that its reply has been handed to whoever awaited it
// (quilta::Api::replyTaken, queued so that the awaiter has acted on it first): tests wait for
// these instead of for time, as they do for the chat client's requests.
auto tellTests(QUrl url) {
    emit quilta::Api::I().requestStarted(url);
    return qScopeGuard([url = std::move(url)] {
        quilta::Api& app = quilta::Api::I();
        QPointer<quilta::Api> alive(&app);
        QMetaObject::invokeMethod(&app, [alive, url] { if (alive) emit alive->replyTaken(url); }, Qt::QueuedConnection);
    });
}
}  // namespace

// Runs one attempt and turns its outcome into a JSON object or an ApiError. The steps are ordered:
// transport failures first, as they have no trustworthy status, then decoding, then the 401
// handling, and only then success or a general error. retried is true only in the call this
// function makes to itself, which limits a request to two attempts.
QCoro::Task<QJsonObject> Api::send(RequestFn request, QByteArray method, QString path, bool retried) {
    QNetworkReply* raw = request();
    if (!raw) throw ApiError(0, QStringLiteral("network"), QStringLiteral("network"));
    // The coroutine can resume from inside a signal of the reply, where deleting the sender at
    // once would break Qt, so deletion is left to the event loop.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });
    // Lives in the coroutine frame, so its end signal is queued on return and on throw alike. A
    // resend nests another send() with its own pair of signals.
    const auto told = tellTests(raw->url());
    co_await quilta::replyFinished(reply.get());

    // 1. No answer at all.
    if (mailIsTransportFailure(reply.get())) {
        const QString ref = QStringLiteral("NET-") + mailFailureKind(reply.get());
        QString detail = quilta::ApiClient::timeoutText(quilta::ApiClient::timeoutOf(reply.get()));
        if (detail.isEmpty()) detail = reply->errorString();
        qCInfo(lcLettraNet).noquote() << ref << method << path << mailFirstLine(detail);
        const QString message = reply->errorString().isEmpty() ? QStringLiteral("network") : reply->errorString();
        // Code 0 is what getCached() tests before it uses a stored answer, so it must stay
        // reserved for failures without an HTTP answer.
        throw ApiError(0, QStringLiteral("network"), message, QJsonObject{{QStringLiteral("_ref"), ref}});
    }
    // 2, 3. Status and body.
    const int status = mailStatusOf(reply.get());
    const QByteArray body = reply->readAll();
    // A long answer (a mail of some megabytes) is decoded on a worker: the UI thread would
    // otherwise stand still for a quarter of a second on a 10 MB mail.
    std::optional<QJsonObject> decoded;
    if (body.size() >= kDecodeOnWorkerBytes) {
        QPointer<Api> alive(this);
        // A named future: a temporary in the awaited expression is freed twice by this compiler.
        QFuture<std::optional<QJsonObject>> work = QtConcurrent::run(&Api::decodeBody, body);
        decoded = co_await work;
        // The Api may have been destroyed while the worker ran, and the steps below use state_, so
        // the call ends here in that case.
        if (!alive) throw ApiError(0, QStringLiteral("network"), QStringLiteral("network"));
    } else {
        decoded = decodeBody(body);
    }
    // Has to be read before reply.reset() below. A 401 to a request without a token says nothing
    // about the token, and then no new sign-in is tried.
    const bool carriedToken = reply->request().hasRawHeader("Authorization");
    // 4. Not JSON: a proxy or firewall page.
    if (!decoded) {
        const QByteArray mitigated = mailJoinedHeader(reply.get(), "cf-mitigated");
        const QByteArray ray = mailJoinedHeader(reply.get(), "cf-ray");
        qCInfo(lcLettraNet).noquote() << "non-json" << method << path
                                      << QStringLiteral("status=%1").arg(status)
                                      << "ct=" + QString::fromLatin1(mailJoinedHeader(reply.get(), "Content-Type"))
                                      << "server=" + QString::fromLatin1(mailJoinedHeader(reply.get(), "Server"))
                                      << "cf-ray=" + QString::fromLatin1(ray)
                                      << "cf-mitigated=" + QString::fromLatin1(mitigated)
                                      << QStringLiteral("bytes=%1").arg(body.size());
        // A page that is not JSON is an error even with status 200, which gives "bad_response" and
        // the reference "HTTP 200"; a 403 gives "blocked". A 401 is let through with an empty
        // object, so that the token handling below still takes place.
        if (status != 401) {
            QString ref = QStringLiteral("HTTP %1").arg(status);
            if (!ray.isEmpty()) ref += QStringLiteral(" · cf-ray ") + QString::fromLatin1(ray);
            const QString word = (!mitigated.isEmpty() || status == 403) ? QStringLiteral("blocked") : QStringLiteral("bad_response");
            throw ApiError(status, word, QString(), QJsonObject{{QStringLiteral("_ref"), ref}});
        }
        decoded = QJsonObject{};
    }
    const QJsonObject map = *decoded;
    reply.reset();
    // 5. The token was refused.
    if (status == 401) {
        // A new sign-in needs a host, a first attempt, no sign-in already running and a request
        // that carried the token. Without the isSigningIn() test, a 401 met during a sign-in could
        // start another one inside it.
        if (state_.hasHost() && !retried && !state_.isSigningIn() && carriedToken) {
            QPointer<Api> self(this);
            state_.dropTokenInMemory();
            const bool ok = co_await state_.embedSignIn();
            if (!self) throw ApiError(0, QStringLiteral("network"), QStringLiteral("network"));
            // request() builds new headers from state_.token(), so the second attempt uses the
            // token as the sign-in left it. Passing true makes another 401 final.
            if (ok) co_return co_await send(std::move(request), method, path, true);
        }
        const QString word = mailJsonText(map.value(QStringLiteral("error")));
        // These two words do not call the unauthorized handler. Any other 401 does, including one
        // without an "error" value.
        if (word != QLatin1String("login_failed") && word != QLatin1String("not_linked")) state_.onUnauthorized();
        QString message = mailJsonText(map.value(QStringLiteral("message")));
        if (message.isEmpty()) message = word;
        throw ApiError(401, word.isEmpty() ? QStringLiteral("unauthorized") : word, message, map);
    }
    // 6. Success.
    const QJsonValue ok = map.value(QStringLiteral("ok"));
    // Only a boolean false in "ok" overrules a 2xx status; a missing "ok" passes. A 200 with
    // {"ok":false,"error":"quota"} goes on to the next step and becomes an ApiError with code 200
    // and the word "quota".
    if (status >= 200 && status <= 299 && !(ok.isBool() && !ok.toBool())) co_return map;
    // 7. Any other answer.
    QString word = mailJsonText(map.value(QStringLiteral("error")));
    // A 500 with an empty object gives the word "http_500" and an empty message, since the message
    // is taken from the body alone.
    if (word.isEmpty()) word = QStringLiteral("http_%1").arg(status);
    QString message = mailJsonText(map.value(QStringLiteral("message")));
    if (message.isEmpty()) message = mailJsonText(map.value(QStringLiteral("error")));
    throw ApiError(status, word, message, map);
}

// Returns the body undecoded. A 401 is reported to the state at once, without the new sign-in that
// send() may try.
QCoro::Task<QByteArray> Api::bytes(QString path, MailQuery query) {
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(client().get(makeRequest(path, query, true, {})),
                                                                    [](QNetworkReply* r) { r->deleteLater(); });
    const auto told = tellTests(reply->url());
    co_await quilta::replyFinished(reply.get());
    if (mailIsTransportFailure(reply.get())) throw ApiError(0, QStringLiteral("network"), reply->errorString());
    const int status = mailStatusOf(reply.get());
    const QByteArray body = reply->readAll();
    if (status == 401) {
        state_.onUnauthorized();
        throw ApiError(401, QStringLiteral("unauthorized"));
    }
    // Wider than in send(): any status below 400 counts as success here, and an "ok" field in the
    // body is not looked at.
    if (status < 400) co_return body;
    throw ApiError(status, QStringLiteral("http_%1").arg(status), mailErrText(body));
}

// Writes to savePath with ".part" added and renames at the end, so an existing file stays in place
// until the whole new one has arrived.
QCoro::Task<void> Api::download(QString path, QString savePath, MailQuery query, MailProgress onProgress) {
    const QString partPath = savePath + QStringLiteral(".part");
    QDir().mkpath(QFileInfo(savePath).absolutePath());
    // Shared with the readyRead handler, which lives as long as the reply. The reply is deleted
    // later by the event loop, possibly after this coroutine has ended.
    auto file = std::make_shared<QFile>(partPath);
    // A fresh file of our own, readable by this user only: a stale ".part" is removed first and
    // the new one is created exclusively, so no link planted under its name is followed.
    QFile::remove(partPath);
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw ApiError(0, QStringLiteral("network"), file->errorString());
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(client().get(makeRequest(path, query, true, {})),
                                                                    [](QNetworkReply* r) { r->deleteLater(); });
    auto writeFailed = std::make_shared<bool>(false);
    QNetworkReply* r = reply.get();
    // Writing each chunk as it comes keeps large files out of memory. A short write is only noted
    // here, because exceptions must not leave a slot, and is raised after the transfer.
    connect(r, &QNetworkReply::readyRead, r, [r, file, writeFailed] {
        const QByteArray chunk = r->readAll();
        if (file->write(chunk) != chunk.size()) *writeFailed = true;
    });
    if (onProgress) connect(r, &QNetworkReply::downloadProgress, r, [onProgress](qint64 a, qint64 b) { onProgress(a, b); });
    co_await quilta::replyFinished(r);
    // Picks up bytes that were still buffered when the reply finished.
    const QByteArray rest = r->readAll();
    if (!rest.isEmpty() && file->write(rest) != rest.size()) *writeFailed = true;
    // Closed before any removal or rename, since some platforms refuse these for an open file.
    file->close();
    // Every error from here on passes through this, because the body of an error answer has been
    // written to the partial file too and must not stay behind.
    auto fail = [&](ApiError error) -> ApiError {
        QFile::remove(partPath);
        return error;
    };
    if (mailIsTransportFailure(r)) throw fail(ApiError(0, QStringLiteral("network"), r->errorString()));
    const int status = mailStatusOf(r);
    if (status == 401) {
        state_.onUnauthorized();
        throw fail(ApiError(401, QStringLiteral("unauthorized")));
    }
    if (status >= 400) throw fail(ApiError(status, QStringLiteral("http_%1").arg(status)));
    if (*writeFailed) throw fail(ApiError(0, QStringLiteral("network"), QStringLiteral("write failed")));
    // QFile::rename does not overwrite, so an earlier file under the final name has to go first.
    QFile::remove(savePath);
    if (!QFile::rename(partPath, savePath)) throw fail(ApiError(0, QStringLiteral("network"), QStringLiteral("rename failed")));
}

// The second member of the result tells the source: false for an answer just received, true for a
// stored copy. Each successful answer replaces the stored one under the same key and cache scope.
QCoro::Task<CachedResult> Api::getCached(QString path, MailQuery query) {
    const QString key = cacheKey(path, query);
    GetOptions options;
    options.query = query;
    QPointer<Api> self(this);
    try {
        const QJsonObject map = co_await get(path, options);
        if (self) state_.cache().write(key, state_.cacheScope(), map);
        co_return CachedResult{map, false};
    } catch (const ApiError& e) {
        // Only a network failure may use the stored copy. A 401 or 500 is a real answer and is
        // passed on, so old data does not hide it.
        if (e.code() != 0 || !self) throw;
        const std::optional<QJsonObject> stored = state_.cache().read(key, state_.cacheScope());
        // With nothing stored, the caller gets the original network error.
        if (!stored) throw;
        co_return CachedResult{*stored, true};
    }
}

QCoro::Task<std::unique_ptr<EventStream>> Api::stream() {
    QNetworkRequest request = makeRequest(QStringLiteral("stream"), {}, true, 0);
    // Replaces the JSON Accept header that headers() has put in.
    request.setRawHeader("Accept", "text/event-stream");
    auto stream = std::make_unique<EventStream>(client().get(request));
    QPointer<EventStream> guard(stream.get());
    // Waits only when the headers are still to come; waiting for a signal that has already been
    // sent would never end.
    if (!stream->headersKnown()) co_await qCoro(stream.get(), &EventStream::headersArrived);
    if (!guard) throw ApiError(0, QStringLiteral("network"), QStringLiteral("network"));
    QNetworkReply* reply = stream->reply();
    if (stream->status() == 0) {
        const QString message = reply ? reply->errorString() : QString();
        throw ApiError(0, QStringLiteral("network"), message.isEmpty() ? QStringLiteral("network") : message);
    }
    if (stream->status() == 401) {
        stream->cancel();
        state_.onUnauthorized();
        throw ApiError(401, QStringLiteral("unauthorized"));
    }
    // Statuses other than 0 and 401 are not errors here: a 500 also comes back as a stream, and
    // the caller has to look at its status().
    co_return stream;
}

}  // namespace lettra
