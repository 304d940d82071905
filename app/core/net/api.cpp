/*
 * Sends the app's HTTP requests and turns each reply into a JSON map, message records or an
 * ApiException. A request kind fills an Outgoing; sendRead has start put it on the network and
 * handleRead gathers the bytes, has them decoded on one worker thread and hands the result back to
 * the waiting coroutine. Chat reads of a conversation add a message cache claimed for the session
 * token, and cached reads add offline snapshots. The instance and the client state are
 * process-wide, and the instance can be replaced during a wait, so coroutines that need it
 * afterwards hold it by QPointer.
 */
#include "core/net/api.h"

#include "core/base/app_info.h"
#include "core/base/json.h"
#include "core/base/reply_wait.h"
#include "core/base/thread_handoff.h"
#include "core/models/fast_json.h"
#include "core/net/api_log.h"
#include "core/net/app_config.h"
#include "core/net/server_reach.h"
#include "core/net/session.h"
#include "core/store/offline_snapshots.h"
#include "core/text/app_lang.h"
#include "platform/thread_priority.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QtCore/QByteArrayList>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QThreadPool>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkReply>
#include <QtConcurrent/QtConcurrentRun>

namespace quilta {

Q_LOGGING_CATEGORY(lcApi, "quilta-api")

namespace {

// Holds the one Api. I() fills it on first use, and resetForTest puts a new object in its place,
// which destroys the old one: a reference taken from I() before that is dead, and a QPointer to it
// reads null.
std::unique_ptr<Api>& apiInstance() {
    static std::unique_ptr<Api> a;
    return a;
}

// Kept outside Api, so replacing the instance does not reset it and resetForTest has to put
// "visible" back itself. chatFields sends it along as client_state.
QString& clientStateRef() {
    static QString state = QStringLiteral("visible");
    return state;
}

// Deletes through the event loop. handleRead may be running on from the reply's own finished
// signal, and an immediate delete would destroy the object while it is still emitting.
struct DeleteLater {
    void operator()(QObject* o) const {
        if (o) o->deleteLater();
    }
};

const QByteArray kJsonType = QByteArrayLiteral("application/json; charset=UTF-8");
const QByteArray kFormType = QByteArrayLiteral("application/x-www-form-urlencoded");

QString s(const char* text) { return QString::fromLatin1(text); }

// A header list with `extra` laid over it: a same-named header (case ignored) takes the new value
// in its place, others are appended.
HeaderList overlay(HeaderList base, const HeaderList& extra) {
    // For example, Accept: a and X: 1 overlaid with accept: b and Y: 2 give Accept: b, X: 1, Y: 2.
    // The name keeps the spelling of the base list; only the value changes.
    for (const auto& e : extra) {
        bool replaced = false;
        for (auto& b : base) {
            if (b.first.compare(e.first, Qt::CaseInsensitive) == 0) {
                b.second = e.second;
                replaced = true;
            }
        }
        if (!replaced) base.append(e);
    }
    return base;
}

QUrl withQuery(QUrl url, const ApiParams& query) {
    // The text is already percent-encoded, hence StrictMode, which takes it as it stands. An empty
    // query leaves the URL's own query alone, while a non-empty one replaces it entirely.
    const QByteArray q = encodeQuery(query);
    if (!q.isEmpty()) url.setQuery(QString::fromLatin1(q), QUrl::StrictMode);
    return url;
}

// The name of a failure the HTTP client reports without a text of its own.
QString failureKindName(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: return s("connection refused");
    case QNetworkReply::RemoteHostClosedError: return s("connection closed");
    case QNetworkReply::HostNotFoundError: return s("host not found");
    case QNetworkReply::TimeoutError: return s("timeout");
    case QNetworkReply::OperationCanceledError: return s("cancelled");
    case QNetworkReply::SslHandshakeFailedError: return s("bad certificate");
    default: return s("connection error");
    }
}

// A failure of the transport (no usable reply), as opposed to an HTTP status that Qt also
// reports as an error code.
bool isTransportFailure(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::NoError) return false;
    const int e = int(error);
    // Qt numbers network and proxy errors below 200 and errors derived from an HTTP status from
    // 201 up. So host not found (3) is a transport failure, while a 404, reported as 203, is not
    // and goes on to be read as a reply. The two protocol errors are numbered above 200 but carry
    // no usable reply either.
    return e < 200 || error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

// Reply bodies are decoded here, never on the UI thread: one worker, so bodies are decoded in the
// order their replies arrived and callers go on in that order, as when the decode was inline. It
// runs behind the UI thread (runAsBackgroundWork), so a big reply's decode does not keep the UI
// thread from a core.
struct DecodePool : QThreadPool {
    DecodePool() { setMaxThreadCount(1); }
};

QThreadPool& decodePool() {
    // Shared by decodeInBackground and readInBackground, so bodies from both wait in the same
    // queue. A second pool would break the order between them.
    static DecodePool pool;
    return pool;
}

// Vertical tab and form feed are not JSON whitespace, so Qt's parser would reject them around a
// body. Trimming them first lets such a body still be parsed in place.
bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

QString messageFrom(const QJsonObject& body, int status) {
    // The first key that is present and not null decides, even when its text is empty. {"message":
    // null, "error": "busy"} gives "busy"; a body with none of the keys and status 503 gives "HTTP
    // 503". The "_raw" key is the one decodeBody makes for text that is not JSON.
    for (const char* k : {"message", "error", "_raw"}) {
        const QJsonValue v = body.value(QLatin1String(k));
        if (!v.isUndefined() && !v.isNull()) return asStr(v);
    }
    return QStringLiteral("HTTP %1").arg(status);
}

// What a reply of the chat server says about whether it answers: a failure without a reply
// (`noAnswer`) or any reply with a status. A request cancelled here says nothing.
void noteReach(const QUrl& url, bool noAnswer) {
    // Requests also go to other servers, and their replies must not change what is known about the
    // chat server, so scheme, host and port all have to match.
    const QUrl chat = AppConfig::chatUrl(QString());
    if (url.scheme() != chat.scheme() || url.host() != chat.host() || url.port() != chat.port()) return;
    if (noAnswer) ServerReach::I().noteUnreachable();
    else ServerReach::I().noteAnswered();
}

}  // namespace

// A number equal to 0 (integer or real); a text "0" is not.
static bool isNumericZero(const QVariant& v) {
    // A parameter that was not given must not count as 0, or chatReading would take the cache
    // protocol as switched off for callers that never mention it.
    if (isNullParam(v)) return false;
    const QJsonValue j = paramJsonValue(v);
    return j.isDouble() && j.toDouble() == 0.0;
}

// ---- JsonBody ----

JsonBody::JsonBody(const QJsonObject& object) : text_(QJsonDocument(object).toJson(QJsonDocument::Compact)) {}
JsonBody::JsonBody(const QJsonArray& array) : text_(QJsonDocument(array).toJson(QJsonDocument::Compact)) {}
JsonBody::JsonBody(const OrderedJsonObject& object) : text_(object.toJsonText()) {}
JsonBody::JsonBody(const ApiParams& params) {
    // Goes through the ordered object because a QJsonObject would sort the keys.
    OrderedJsonObject o;
    for (const auto& e : params.entries()) o.insert(e.first, paramJsonValue(e.second));
    text_ = o.toJsonText();
}

// ---- Api ----

Api::Api(QObject* parent) : QObject(parent), client_(std::make_unique<ApiClient>()) {}

Api& Api::I() {
    auto& a = apiInstance();
    if (!a) a.reset(new Api());
    return *a;
}

void Api::resetForTest() {
    apiInstance().reset(new Api());
    clientStateRef() = QStringLiteral("visible");
}

QString Api::userAgent() {
    return QStringLiteral("VarenoMessenger/%1 (%2) QUILTA-Qt/%3")
        .arg(appVersionText, QLatin1String(AppConfig::kPlatformWord), appBuildNumber);
}

HeaderList Api::headers(bool auth) const {
    HeaderList h{
        {"Accept", "application/json"},
        {"X-Quilta-Presence", "2"},
        {"X-Quilta-Caps", "self"},
        {"User-Agent", userAgent().toUtf8()},
        {"X-Quilta-Dist", "direct"},
    };
    // The token is read when the request is built. Without a session, or with auth false, the
    // header is left out rather than sent empty.
    const QString token = Session::I().token();
    if (auth && !token.isEmpty()) h.append({"Authorization", "Bearer " + token.toUtf8()});
    return h;
}

void Api::addDorvexCookie(HeaderList& headers, const QUrl& url) {
    const QString cookie = Session::I().dorvexCookie();
    // The session cookie goes to no host that AppConfig does not recognise. An existing Cookie
    // header is removed first, whatever its case, so the request carries a single one.
    if (cookie.isEmpty() || !url.isValid() || !AppConfig::isDorvex(url)) return;
    headers.removeIf([](const auto& h) { return h.first.compare("Cookie", Qt::CaseInsensitive) == 0; });
    headers.append({"Cookie", "VARENOSESSID=" + cookie.toUtf8()});
}

QString Api::clientState() { return clientStateRef(); }
void Api::setClientState(const QString& state) { clientStateRef() = state; }

QString Api::apiLang() { return AppLang::apiLang(); }

ApiParams Api::langQuery() { return ApiParams{{QStringLiteral("ui_lang"), apiLang()}}; }

// Returns a view into the given bytes, without a copy: the array has to outlive it and stay
// unchanged. A body of nothing but whitespace gives an empty view.
QByteArrayView Api::trimmedBody(const QByteArray& body) {
    qsizetype begin = 0;
    qsizetype end = body.size();
    while (begin < end && isJsonSpace(body.at(begin))) ++begin;
    while (end > begin && isJsonSpace(body.at(end - 1))) --end;
    return QByteArrayView(body.constData() + begin, end - begin);
}

// Gives a map for whatever arrives, so callers need no case for odd replies: an object as it is, a
// list or scalar under "data", other text under "_raw", and an empty map for a blank body. It
// touches no shared state, which lets the decoding worker call it.
QJsonObject Api::decodeBody(const QByteArray& body) {
    // The usual reply, a JSON object or list, is parsed from the received bytes in place.
    const QByteArrayView json = trimmedBody(body);
    if (!json.isEmpty() && (json.front() == '{' || json.front() == '[')) {
        QJsonParseError error{};
        // The array made by fromRawData borrows the bytes of the body and lives only for this
        // parse. If the parse fails, the same bytes are tried once more as text below.
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), json.size()), &error);
        if (error.error == QJsonParseError::NoError) {
            if (doc.isObject()) return doc.object();
            return QJsonObject{{QStringLiteral("data"), doc.array()}};
        }
    }
    // Anything else (a JSON scalar, text that is not JSON) is read as text.
    const QString text = QString::fromUtf8(body).trimmed();
    if (text.isEmpty()) return {};
    // Wrapping the text in a list lets Qt's parser read any JSON value, not only containers.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    // The size check keeps loose lists out: the body 42 becomes [42] and gives {"data": 42}, but
    // 1,2 becomes [1,2] with two elements and ends up under "_raw". An object can still turn up
    // here, for instance behind a no-break space, which the text trim removes and the byte trim
    // does not.
    if (error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1) {
        const QJsonValue v = doc.array().at(0);
        if (v.isObject()) return v.toObject();
        return QJsonObject{{QStringLiteral("data"), v}};
    }
    // The limit counts UTF-16 units of the decoded text, not bytes received.
    return QJsonObject{{QStringLiteral("_raw"), text.size() > kRawBodyLimit ? text.left(kRawBodyLimit) : text}};
}

QFuture<QJsonObject> Api::decodeInBackground(QByteArray body) {
    return QtConcurrent::run(&decodePool(), [body = std::move(body)] {
        runAsBackgroundWork();
        return decodeBody(body);
    });
}

namespace {

// The body, in the parts it arrived in, read by `read` (if any) on the decoding worker, in turn
// with the other bodies; the parts are joined there.
QFuture<ReadReply> readInBackground(QByteArrayList parts, BodyReader read) {
    // The parts were appended on this thread as they arrived; the worker frees them.
    handOff(parts.constData());
    return QtConcurrent::run(&decodePool(), [parts = std::move(parts), read = std::move(read)]() mutable {
        tookOver(parts.constData());
        runAsBackgroundWork();
        // A body that came in one part is used without joining, which saves a copy of it.
        const QByteArray body = parts.size() == 1 ? parts.first() : parts.join();
        // Drops the parts before decoding, so that a joined body is not held in memory twice while
        // it is parsed.
        parts = {};
        ReadReply r;
        // A reader that returns null has declined the body, and whatever it put into the map is
        // overwritten by the plain decode. One that returns a record is responsible for the map
        // too.
        if (read) r.read = read(body, r.map);
        if (!r.read) r.map = Api::decodeBody(body);
        return r;
    });
}

}  // namespace

QCoro::Task<QJsonObject> Api::handle(std::function<QNetworkReply*()> send) {
    BodyReader none;  // named: see send()
    co_return (co_await handleRead(std::move(send), std::move(none))).map;
}

// Carries one request from sending to result. It returns only for a status from 200 to 299 and
// otherwise throws ApiException, where status 0 means that no usable HTTP reply came. What it
// needs from the reply is copied out before the decode, since the reply is released by then.
QCoro::Task<ReadReply> Api::handleRead(std::function<QNetworkReply*()> send, BodyReader read) {
    // Taken before sending, so that a 401 is reported against the token in use at that time. The
    // user may have signed in again while the reply was on its way.
    const QString token = Session::I().token();

    QNetworkReply* raw = nullptr;
    try {
        // Whatever the starter throws leaves here as an ApiException, so callers have one type to
        // catch. One that is already an ApiException keeps its own status and text.
        raw = send();
    } catch (const ApiException&) {
        throw;
    } catch (const std::exception& e) {
        throw ApiException(0, QString::fromUtf8(e.what()));
    } catch (...) {
        throw ApiException(0, QStringLiteral("unknown error"));
    }
    if (!raw) throw ApiException(0, QStringLiteral("no request was sent"));
    // From here on the reply is released on each way out, including the throws below.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(raw);
    // The body is taken as it arrives, a part a turn: taken whole once the reply has finished, a
    // big one (15 MB for a workspace of 20,000 conversations) would be copied in one turn.
    auto parts = std::make_shared<QByteArrayList>();
    connect(raw, &QNetworkReply::readyRead, raw, [raw, parts] { parts->append(raw->readAll()); });
    emit requestStarted(raw->url());
    // Told once the coroutine has ended, whichever way, and its awaiter has run on.
    const auto told = qScopeGuard([self = QPointer<Api>(this), url = raw->url()] {
        if (self) QMetaObject::invokeMethod(self.data(), [self, url] { if (self) emit self->replyTaken(url); }, Qt::QueuedConnection);
    });

    QNetworkReply* pending = reply.get();
    co_await replyFinished(pending);

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Has to be asked while the reply still exists, because the timeout is looked up by the reply
    // object.
    const TimeoutKind timeout = ApiClient::timeoutOf(reply.get());
    const QString path = reply->url().path();
    // A status alone does not make a reply usable: a connection lost halfway through a 200 has
    // both a status and a network error, and fails here. A 404 or 500 has an error code too, but
    // passes on so that its body can supply the message.
    if (timeout != TimeoutKind::None || (isTransportFailure(error) || (!statusAttr.isValid() && error != QNetworkReply::NoError))) {
        QString message = timeout != TimeoutKind::None ? ApiClient::timeoutText(timeout) : reply->errorString();
        if (message.isEmpty()) message = failureKindName(error);
        qCInfo(lcApi).noquote() << path << "failed:" << message;
        // A request cancelled by its caller says nothing about the server. A timeout is tested
        // first, so it counts as unreachable even where Qt reports the ended reply as cancelled.
        if (timeout != TimeoutKind::None || error != QNetworkReply::OperationCanceledError) noteReach(reply->url(), true);
        throw ApiException(0, message);
    }

    const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;
    noteReach(reply->url(), false);
    // The reply is let go before the decode is awaited: its manager may go meanwhile.
    const bool ok = status >= 200 && status <= 299;
    // Picks up what came in after the last readyRead. It also means the list has at least one
    // part, if only an empty one, when it goes to the worker.
    parts->append(reply->readAll());
    // The caller's reader is used for successful replies only. An error body is decoded as a plain
    // map, because messageFrom and the exception need its keys.
    QFuture<ReadReply> decoding = readInBackground(std::move(*parts), ok ? std::move(read) : BodyReader());
    reply.reset();
    ReadReply decoded = co_await decoding;
    const QJsonObject& body = decoded.map;

    if (status == 401) {
        qCInfo(lcApi).noquote() << path << "-> 401";
        // Reported before the throw, so the session learns of the expiry even if the caller
        // swallows the exception.
        SessionExpiryBus::reportUnauthorized(token);
        throw ApiException(401, QStringLiteral("HTTP 401"), body);
    }
    if (ok) co_return decoded;

    qCInfo(lcApi).noquote() << path << "->" << status;
    throw ApiException(status, messageFrom(body, status), body);
}

// Builds and sends the request, and returns a reply that the caller has to release. A multipart
// form wins over a plain body, and a body wins over the method: a GET that has a body goes out
// through sendCustomRequest, not get.
QNetworkReply* Api::start(const Outgoing& out) {
    QNetworkRequest request(out.url);
    for (const auto& h : out.headers) request.setRawHeader(h.first, h.second);
    if (!out.contentType.isEmpty()) request.setRawHeader("Content-Type", out.contentType);
    ApiClient::setReceiveTimeout(request, out.receiveMs);

    QNetworkReply* reply = nullptr;
    if (out.multipart) {
        QHttpMultiPart* multi = out.multipart->build(nullptr);
        reply = client_->sendCustomRequest(request, out.method, multi);
        // Qt reads the form while it uploads, so it has to live as long as the reply. As the
        // reply's child it is freed together with it.
        multi->setParent(reply);
    } else if (out.body) {
        reply = client_->sendCustomRequest(request, out.method, *out.body);
    } else if (out.method == "GET") {
        reply = client_->get(request);
    } else {
        reply = client_->sendCustomRequest(request, out.method);
    }

    if (out.progress) {
        SendProgress progress = out.progress;
        connect(reply, &QNetworkReply::uploadProgress, reply, [progress](qint64 sent, qint64 total) {
            // Qt may signal 0 of 0 when there is nothing to upload or the upload has ended; passed
            // on, that would look like progress falling back to the start.
            if (total > 0 || sent > 0) progress(sent, total);
        });
    }
    if (out.cancel) {
        // The cancel handle can outlive the reply, so the callback holds a guarded pointer and
        // does nothing once the reply is finished or gone.
        QPointer<QNetworkReply> guard(reply);
        const ApiCancel cancel = *out.cancel;
        const int id = cancel.onCancel([guard] {
            if (guard && !guard->isFinished()) guard->abort();
        });
        // Takes the callback off when the request ends; a handle used for many requests would
        // otherwise gather one for each.
        connect(reply, &QNetworkReply::finished, reply, [cancel, id] { cancel.removeCallback(id); });
    }
    return reply;
}

QCoro::Task<QJsonObject> Api::send(Outgoing out) {
    BodyReader none;  // named: see below
    co_return (co_await sendRead(std::move(out), std::move(none))).map;
}

QCoro::Task<ReadReply> Api::sendRead(Outgoing out, BodyReader read) {
    QPointer<Api> self(this);
    // Named, not a temporary: GCC 12 destroys temporaries passed to a coroutine inside a
    // co_await expression twice.
    std::function<QNetworkReply*()> starter = [self, out]() -> QNetworkReply* {
        if (!self) throw ApiException(0, QStringLiteral("the client was shut down"));
        return self->start(out);
    };
    co_return co_await handleRead(std::move(starter), std::move(read));
}

// ---- request kinds ----

namespace {

QList<Message> messageRecords(const QJsonValue& list, qint64 conversationId) {
    QList<Message> out;
    // Entries that are not maps are skipped, so the result can be shorter than the list.
    for (const QJsonValue& item : asList(list))
        if (item.isObject()) out.append(Message::fromJson(item.toObject(), conversationId));
    return out;
}

// The fallback conversation of a reply's messages: `conversationId`, else the reply's own.
qint64 fallbackConversation(const QJsonObject& map, qint64 conversationId) {
    // 0 stands for "not known". A request for conversation 42 uses 42 even if the reply names
    // another; with 0, the id in the reply's "conversation" map is used.
    if (conversationId != 0) return conversationId;
    return asInt(asMap(map.value(QLatin1String("conversation"))).value(QLatin1String("id")));
}

// A reply's messages read straight from simdjson's parse of the body, and the map of its other
// keys. False where simdjson does not read the body as a map (Qt's reader then decides) or the
// reply carries a cache delta, whose maps the message cache keeps as Qt's reader makes them.
bool readMessagesFast(const QByteArray& body, qint64 conversationId, QJsonObject& map, MessagesReply& page) {
    const QByteArrayView json = Api::trimmedBody(body);
    if (json.isEmpty() || json.front() != '{') return false;
    const std::shared_ptr<const FastJsonDoc> doc = FastJsonDoc::parse(json.data(), json.size());
    simdjson::dom::object root;
    // get_object fails for a root that is not a map, and the caller then falls back to Qt's
    // reader. The map and page of the caller have not been touched by then.
    if (!doc || doc->root().get_object().get(root) != simdjson::SUCCESS) return false;
    // A repeated key keeps its last value, as Qt's reader does.
    std::optional<simdjson::dom::element> messages, message;
    QJsonObject rest;
    for (const simdjson::dom::key_value_pair field : root) {
        if (field.key == "messages_delta") return false;
        // Held back from the map: turning a long list into Qt values is the cost this path avoids.
        // The single "message" below is kept in both places, as messagesOf does.
        if (field.key == "messages") {
            messages = field.value;
            continue;
        }
        if (field.key == "message") message = field.value;
        rest.insert(fastText(field.key), toQJsonValue(field.value));
    }
    // Must wait until the loop is over, because "conversation" may follow "messages" in the body.
    // This is also why the loop only notes the two elements instead of reading them.
    const qint64 fallback = fallbackConversation(rest, conversationId);
    simdjson::dom::array list;
    if (messages && messages->get_array().get(list) == simdjson::SUCCESS) {
        // Says whether the server listed anything at all, so it is true even if no entry is a map
        // and the records stay empty.
        page.listed = list.size() > 0;
        for (const simdjson::dom::element item : list)
            if (item.is_object()) page.messages.append(Message::fromFast({doc, item}, fallback));
    }
    if (message && message->is_object()) page.message = Message::fromFast({doc, *message}, fallback);
    map = std::move(rest);
    return true;
}

// The BodyReader of replies with messages: the messages read as records (straight from
// simdjson's parse where it reads the body) and left out of the map.
BodyReader messagesReader(qint64 conversationId) {
    return [conversationId](const QByteArray& body, QJsonObject& map) -> std::shared_ptr<const void> {
        // The record is returned as a void pointer. chatReading casts it back to MessagesReply, so
        // the type made here and the one named there have to stay the same.
        auto page = std::make_shared<MessagesReply>();
        if (readMessagesFast(body, conversationId, map, *page)) return page;
        *page = Api::messagesOf(Api::decodeBody(body), conversationId);
        // The map leaves the record and travels in ReadReply; chatReading puts it back into its
        // own copy.
        map = std::move(page->map);
        return page;
    };
}

}  // namespace

// The counterpart of readMessagesFast on Qt's values. The two must agree on the fallback id, on
// "listed" and on which keys stay in the map, since either may read a given reply.
MessagesReply Api::messagesOf(QJsonObject map, qint64 conversationId) {
    MessagesReply out;
    const qint64 fallback = fallbackConversation(map, conversationId);
    const QJsonValue list = map.take(QLatin1String("messages"));
    out.listed = !asList(list).isEmpty();
    out.messages = messageRecords(list, fallback);
    const QJsonValue one = map.value(QLatin1String("message"));
    if (one.isObject()) out.message = Message::fromJson(one.toObject(), fallback);
    out.map = std::move(map);
    return out;
}

QCoro::Task<QJsonObject> Api::chat(QString action, ApiParams params, std::optional<int> timeoutMs,
                                   std::optional<ApiCancel> cancel) {
    // Without records the messages stay in the map under "messages", and the other fields of the
    // reply are left unset.
    co_return (co_await chatReading(std::move(action), std::move(params), timeoutMs, std::move(cancel), false)).map;
}

QCoro::Task<MessagesReply> Api::chatMessages(QString action, ApiParams params, std::optional<int> timeoutMs,
                                             std::optional<ApiCancel> cancel) {
    co_return co_await chatReading(std::move(action), std::move(params), timeoutMs, std::move(cancel), true);
}

// Sends a chat action and, for open_conversation, lets the server send only what the cache lacks.
// The known revisions go out with the request, the reply is merged into the cache and the full
// list comes back. If the merge fails, the whole conversation is asked for once more with the
// protocol off.
QCoro::Task<MessagesReply> Api::chatReading(QString action, ApiParams params, std::optional<int> timeoutMs,
                                            std::optional<ApiCancel> cancel, bool records) {
    QPointer<Api> self(this);
    const QString token = Session::I().token();
    // Claimed before the known revisions are read, so that they are looked up for the present
    // session.
    cache_.claim(token);

    const QString convText = formValueText(params.value(QStringLiteral("conversation_id")));
    bool isNumber = false;
    qint64 conversationId = convText.trimmed().toLongLong(&isNumber);
    // An id that is missing or not a number becomes 0, which turns the cache off and leaves the
    // conversation to be named by the reply.
    if (!isNumber) conversationId = 0;
    const bool protocolOff = isNumericZero(params.value(QStringLiteral("message_cache_protocol")));
    // The protocolOff test also ends the recursion below: the repeated request sets the protocol
    // to 0, so it cannot reach the merge again.
    const bool useCache = action == QLatin1String("open_conversation") && conversationId != 0 && !protocolOff;

    ApiParams fields = chatFields(action, params);
    if (useCache) {
        fields.set(QStringLiteral("message_cache_protocol"), 1);
        fields.set(QStringLiteral("known_message_revisions"), QString::fromUtf8(cache_.knownRevisionsText(conversationId)));
    }

    Outgoing out = actionPost(kChatPath, action, fields, timeoutMs.value_or(client_->timeouts().receiveMs), cancel);
    BodyReader reader = records ? messagesReader(conversationId) : BodyReader();
    ReadReply read = co_await sendRead(std::move(out), std::move(reader));
    // The record is shared and const, so it is copied. There is none when the plain map was asked
    // for, and the reply then starts out empty.
    MessagesReply reply = read.read ? *static_cast<const MessagesReply*>(read.read.get()) : MessagesReply();
    reply.map = std::move(read.map);
    // The Api may have been destroyed during the wait, and cache_ with it. The reply itself is
    // complete without the cache.
    if (!self) co_return reply;

    // A reply that belongs to a token no longer in use must not enter the cache. One without a
    // "message_ids" list did not follow the cache protocol and is returned as it came.
    if (!useCache || Session::I().token() != token || !reply.map.value(QStringLiteral("message_ids")).isArray())
        co_return reply;

    const std::optional<QJsonArray> messages = cache_.merge(conversationId, reply.map);
    if (!messages) {
        qCInfo(lcApi) << "message cache missed a message; asking for the whole conversation";
        params.set(QStringLiteral("message_cache_protocol"), 0);
        const std::optional<ApiCancel> noCancel;
        co_return co_await chatReading(action, std::move(params), timeoutMs, noCancel, records);
    }
    if (!records) {
        // The merged list replaces whatever the reply had under this key, so the caller sees a
        // whole conversation and need not know of the cache.
        reply.map.insert(QStringLiteral("messages"), *messages);
        co_return reply;
    }
    // The listed messages are the server's maps the cache holds: their records are read on a
    // pool thread.
    QFuture<QList<Message>> reading = QtConcurrent::run([list = QJsonValue(*messages), conversationId] {
        runAsBackgroundWork();
        return messageRecords(list, conversationId);
    });
    reply.messages = co_await reading;
    reply.listed = !reply.messages.isEmpty();
    co_return reply;
}

ApiParams Api::chatFields(const QString& action, const ApiParams& params) {
    ApiParams fields{{QStringLiteral("action"), action}, {QStringLiteral("client_state"), clientState()}};
    // The caller's entries are set after the two defaults.
    for (const auto& e : params.entries()) fields.set(e.first, e.second);
    return fields;
}

// Puts the action both in the URL and, through the fields, in the form. The fields have to contain
// it already; nothing is added to them here.
Api::Outgoing Api::actionPost(const char* path, const QString& action, const ApiParams& fields, int receiveMs,
                              std::optional<ApiCancel> cancel) const {
    Outgoing out;
    out.method = "POST";
    out.url = withQuery(AppConfig::chatUrl(s(path)), ApiParams{{QStringLiteral("action"), action}});
    out.headers = headers(true);
    out.contentType = kFormType;
    out.body = encodeForm(fields);
    out.receiveMs = receiveMs;
    out.cancel = std::move(cancel);
    return out;
}

// For callers with a reader of their own. It claims the message cache as chatReading does but
// neither reads nor fills it, so the reply is exactly what the server sent.
QCoro::Task<ReadReply> Api::chatRead(QString action, ApiParams params, BodyReader read) {
    cache_.claim(Session::I().token());
    Outgoing out = actionPost(kChatPath, action, chatFields(action, params), client_->timeouts().receiveMs, std::nullopt);
    co_return co_await sendRead(std::move(out), std::move(read));
}

QCoro::Task<QJsonObject> Api::chatMultipart(QString action, MultipartForm form, std::optional<ApiCancel> cancel,
                                            SendProgress progress) {
    Outgoing out;
    out.method = "POST";
    // The form is sent as the caller built it, so the action travels in the URL only and
    // client_state is not added.
    out.url = withQuery(AppConfig::chatUrl(s(kChatPath)), ApiParams{{QStringLiteral("action"), action}});
    out.headers = headers(true);
    out.multipart = std::move(form);
    out.receiveMs = kChatMultipartReceiveMs;
    out.cancel = cancel;
    out.progress = std::move(progress);
    co_return co_await send(std::move(out));
}

QCoro::Task<QJsonObject> Api::chatPublic(QString path, JsonBody json) {
    Outgoing out;
    out.method = "POST";
    out.url = AppConfig::chatUrl(path);
    // Sent without the session token, even when there is one.
    out.headers = headers(false);
    out.contentType = kJsonType;
    out.body = json.text();
    out.receiveMs = kDefaultReceiveMs;
    co_return co_await send(std::move(out));
}

QCoro::Task<QJsonObject> Api::calls(QString action, ApiParams params) {
    // Unlike chatFields, this adds no client_state.
    ApiParams fields{{QStringLiteral("action"), action}};
    for (const auto& e : params.entries()) fields.set(e.first, e.second);
    Outgoing out = actionPost(kCallsPath, action, fields, kDefaultReceiveMs, std::nullopt);
    co_return co_await send(std::move(out));
}

QCoro::Task<QJsonObject> Api::callHistory(QString action, ApiParams params, bool write) {
    Outgoing out;
    out.headers = headers(true);
    out.receiveMs = kDefaultReceiveMs;
    // A write is a POST with a JSON body that repeats the action of the URL. A read is a GET with
    // its parameters in the query, together with the interface language.
    if (write) {
        ApiParams body{{QStringLiteral("action"), action}};
        for (const auto& e : params.entries()) body.set(e.first, e.second);
        out.method = "POST";
        out.url = withQuery(AppConfig::chatUrl(s(kCallHistoryPath)), ApiParams{{QStringLiteral("action"), action}});
        out.contentType = kJsonType;
        out.body = JsonBody(body).text();
    } else {
        ApiParams query{{QStringLiteral("action"), action}, {QStringLiteral("ui_lang"), apiLang()}};
        for (const auto& e : params.entries()) query.set(e.first, e.second);
        out.method = "GET";
        out.url = withQuery(AppConfig::chatUrl(s(kCallHistoryPath)), query);
    }
    co_return co_await send(std::move(out));
}

QCoro::Task<QJsonObject> Api::dorvexGet(QString path, ApiParams query, std::optional<int> timeoutMs, HeaderList extraHeaders) {
    Outgoing out;
    out.method = "GET";
    out.url = withQuery(AppConfig::dorvexUrl(path), query);
    // The extra headers are laid over the standard ones, so a caller can replace one as well as
    // add to them.
    out.headers = overlay(headers(true), extraHeaders);
    out.receiveMs = timeoutMs.value_or(kDefaultReceiveMs);
    co_return co_await send(std::move(out));
}

// JSON wins if both kinds of body are given.
QCoro::Task<QJsonObject> Api::dorvexPost(QString path, DorvexPostOptions options) {
    Outgoing out;
    out.method = "POST";
    out.url = withQuery(AppConfig::dorvexUrl(path), options.query);
    out.headers = headers(options.auth);
    if (options.json) {
        out.contentType = kJsonType;
        out.body = options.json->text();
    } else {
        out.contentType = kFormType;
        if (options.form) out.body = encodeForm(*options.form);
        else out.body = QByteArray();
    }
    out.receiveMs = options.timeoutMs.value_or(kDefaultReceiveMs);
    co_return co_await send(std::move(out));
}

QCoro::Task<QJsonObject> Api::dorvexMultipart(QString path, MultipartForm form, std::optional<ApiCancel> cancel,
                                              SendProgress progress) {
    Outgoing out;
    out.method = "POST";
    out.url = AppConfig::dorvexUrl(path);
    out.headers = headers(true);
    out.multipart = std::move(form);
    out.receiveMs = kDorvexMultipartReceiveMs;
    out.cancel = cancel;
    out.progress = std::move(progress);
    co_return co_await send(std::move(out));
}

// The network half of a cached read. It offers the server the revision of the stored copy and
// returns either the new reply or, when the server says nothing has changed, the stored one.
QCoro::Task<QJsonValue> Api::snapshotFetch(QString path, ApiParams query, std::optional<int> timeoutMs, QString key) {
    const std::optional<QJsonObject> stored = OfflineSnapshots::read(key);
    HeaderList extra{{"X-Quilta-Snapshot", "1"}};
    if (stored) {
        const QJsonValue revision = stored->value(QStringLiteral("_snapshot_revision"));
        // Without a stored copy or a text revision in it, the header is left out, and the server
        // has nothing to compare with.
        if (revision.isString()) extra.append({"X-Quilta-Snapshot-Revision", revision.toString().toUtf8()});
    }
    QJsonObject reply;
    try {
        reply = co_await Api::I().dorvexGet(path, query, timeoutMs, extra);
    } catch (const ApiException& e) {
        // A refused read must not show a revoked account's data again.
        if (e.status() == 401 || e.status() == 403) OfflineSnapshots::discard(key);
        throw;
    }
    const QJsonValue unchanged = reply.value(QStringLiteral("_snapshot_unchanged"));
    if (unchanged.isBool() && unchanged.toBool()) {
        // "Unchanged" is of no use without a copy to return, so the request is repeated without
        // the snapshot headers, which asks for the plain data.
        if (stored) co_return *stored;
        const HeaderList plain;
        co_return co_await Api::I().dorvexGet(path, query, timeoutMs, plain);
    }
    co_return reply;
}

QCoro::Task<QJsonObject> Api::dorvexGetCached(QString path, std::function<void(const QJsonObject&)> onCached,
                                              ApiParams query, std::optional<int> timeoutMs) {
    // Comes before any snapshot call here, so that the key and the load work on the bound store.
    Session::bindOfflineSnapshots();
    // Path and query together make the key, so the same path with another query has its own copy.
    const QString key = OfflineSnapshots::key(path, query.toJsonObject());
    // Captures everything by value, since the fetch may outlive this call's arguments. It does not
    // hold the Api; snapshotFetch gets it from I().
    OfflineSnapshots::Fetch fetch = [path, query, timeoutMs, key] { return snapshotFetch(path, query, timeoutMs, key); };
    try {
        co_return co_await OfflineSnapshots::load(key, std::move(fetch), std::move(onCached));
    } catch (const SnapshotStateError& e) {
        // Turned into status 0, so that callers handle it like a failed connection and catch a
        // single type.
        throw ApiException(0, e.message());
    }
}

// The method may come in any case: start compares it with "GET" in capitals.
QCoro::Task<QJsonObject> Api::vestoRequest(QByteArray method, VestoOptions options) {
    Outgoing out;
    out.method = method.toUpper();
    out.url = withQuery(AppConfig::vestoUrl(s(kVestoPath)), options.query);
    out.headers = headers(true);
    // A form excludes the JSON body, and its content type is left unset here. With neither of them
    // no body is set, so a GET goes out as a plain get.
    if (options.form) {
        out.multipart = std::move(options.form);
    } else {
        out.contentType = kJsonType;
        if (options.json) out.body = options.json->text();
    }
    out.receiveMs = options.timeoutMs.value_or(kDefaultReceiveMs);
    co_return co_await send(std::move(out));
}

}  // namespace quilta
