#pragma once
// The chat application's one HTTP client for the chat server, the business (DORVEX) server and
// the card (Vesto) server. Every request kind runs through the error envelope handle(): the result
// is the decoded reply map of a 2xx reply; anything else fails with ApiException.
//
//   const ApiParams params{{QStringLiteral("force"), 1}};
//   const QJsonObject r = co_await Api::I().chat(QStringLiteral("bootstrap"), params);
//
// Time-outs, redirects, the session cookie and where the token may go: see api_client.h.
//
// Calling these from a coroutine: inside a co_await expression pass named values, not
// temporaries built in place. GCC 12 destroys a temporary that holds a std::function twice (a
// lambda written in place as `onCached` crashes), and a braced list written in place as an
// argument does not compile there.
#include "app_export.h"
#include "core/base/ordered_json.h"
#include "core/models/message.h"
#include "core/net/api_cancel.h"
#include "core/net/api_client.h"
#include "core/net/api_exception.h"
#include "core/net/api_params.h"
#include "core/net/multipart_form.h"
#include "core/store/message_cache.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QFuture>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

namespace quilta {

// Request headers in their order.
using HeaderList = QList<QPair<QByteArray, QByteArray>>;
// Bytes sent and total, while a body goes out.
using SendProgress = std::function<void(qint64 sent, qint64 total)>;

// The JSON text of a request body, built from any JSON shape (an OrderedJsonObject keeps its
// key order; ApiParams too).
class QUILTA_APP_EXPORT JsonBody {
public:
    JsonBody(const QJsonObject& object);
    JsonBody(const QJsonArray& array);
    JsonBody(const OrderedJsonObject& object);
    JsonBody(const ApiParams& params);
    const QByteArray& text() const { return text_; }

private:
    QByteArray text_;
};

// A reader of a 2xx reply's body, run on the HTTP client's decoding worker in place of decodeBody:
// it fills `map` with the reply map it leaves as JSON and returns values of its own (records read
// straight from the body), or returns null to have the body decoded as decodeBody does.
using BodyReader = std::function<std::shared_ptr<const void>(const QByteArray& body, QJsonObject& map)>;

// A reply read by a BodyReader: the map, and what the reader made (null: the map is the whole
// reply, decoded as decodeBody does).
struct ReadReply {
    QJsonObject map;
    std::shared_ptr<const void> read;
};

// A chat reply that carries messages, with their records read on the decoding worker as
// Message::fromJson reads them: the map items of "messages" in order, and "message" when it is a
// map. The map is the rest of the reply as chat() gives it: every key but "messages".
struct MessagesReply {
    QJsonObject map;
    QList<Message> messages;
    bool listed = false;  // "messages" was a list with items (maps or not)
    std::optional<Message> message;
};

// Options of Api::dorvexPost, meant for designated initializers:
//   Api::I().dorvexPost(path, {.form = ApiParams{{"id", 3}}, .timeoutMs = 30000})
// (every member has an initializer so that leaving some out draws no warning).
struct DorvexPostOptions {
    bool auth = true;                     // false: no Authorization header
    std::optional<ApiParams> form = {};   // form body (none: no body)
    std::optional<JsonBody> json = {};    // JSON body; wins over the form
    ApiParams query = {};
    std::optional<int> timeoutMs = {};    // receive time-out, else 20 s
};

// Options of Api::vestoRequest, as above.
struct VestoOptions {
    ApiParams query = {};
    std::optional<MultipartForm> form = {};  // multipart body; wins over json
    std::optional<JsonBody> json = {};
    std::optional<int> timeoutMs = {};
};

class QUILTA_APP_EXPORT Api : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kChatPath = "modules/chat/api";
    static constexpr const char* kCallsPath = "modules/chat_calls/api";
    static constexpr const char* kCallHistoryPath = "modules/chat_calls/history_v1.php";
    static constexpr const char* kVestoPath = "api/mobile.php";
    static constexpr int kDefaultReceiveMs = 20000;
    static constexpr int kChatMultipartReceiveMs = 90000;
    static constexpr int kDorvexMultipartReceiveMs = 120000;
    static constexpr int kRawBodyLimit = 300;

    static Api& I();
    // A fresh client: new connection pool, empty message cache, client state "visible".
    static void resetForTest();

    // The shared HTTP client, for requests that need their own handling of replies.
    ApiClient& client() { return *client_; }

    // The common headers in their order: Accept, X-Quilta-Presence, X-Quilta-Caps, User-Agent,
    // X-Quilta-Dist, and Authorization (with `auth` and a session token). The token is read now.
    HeaderList headers(bool auth = true) const;
    // "VarenoMessenger/<version> (macOS) QUILTA-Qt/<build>".
    static QString userAgent();
    // For other HTTP clients: sets "Cookie: VARENOSESSID=…" (replacing any Cookie header) when a
    // business cookie is held and `url` is on the business server.
    static void addDorvexCookie(HeaderList& headers, const QUrl& url);

    // The error envelope: runs `send` (which starts one request on client()) and turns its reply
    // into the decoded map of a 2xx reply, or an ApiException.
    QCoro::Task<QJsonObject> handle(std::function<QNetworkReply*()> send);
    // The same with a reader for a 2xx reply's body (failed replies' bodies are decoded as in
    // handle and end in the same ApiException).
    QCoro::Task<ReadReply> handleRead(std::function<QNetworkReply*()> send, BodyReader read);
    // The decoded body: "" -> {}; a JSON object -> itself; other JSON -> {"data": v}; anything
    // else -> {"_raw": the trimmed text cut to 300 characters}.
    // Safe on any thread.
    static QJsonObject decodeBody(const QByteArray& body);
    // The body without the white space around it, as decodeBody parses it.
    static QByteArrayView trimmedBody(const QByteArray& body);
    // decodeBody on the client's decoding worker; bodies are decoded in the order given.
    static QFuture<QJsonObject> decodeInBackground(QByteArray body);

    // "visible" or "hidden", sent with every chat action; the chat engine sets it.
    static QString clientState();
    static void setClientState(const QString& state);
    // {"ui_lang": the UI language as the servers know it}, for business-server reads.
    static ApiParams langQuery();
    // The UI language code sent to the servers ("jp" for Japanese).
    static QString apiLang();

    // A chat action: form POST to "modules/chat/api?action=…" with "action", "client_state" and
    // the params; "open_conversation" uses the message cache.
    QCoro::Task<QJsonObject> chat(QString action, ApiParams params = {}, std::optional<int> timeoutMs = {},
                                  std::optional<ApiCancel> cancel = {});
    // chat() with the reply's messages read as records on the decoding worker (see MessagesReply),
    // the conversation of "conversation_id" as their fallback (none: that of the reply's
    // "conversation"). The records of cached messages are kept with them.
    QCoro::Task<MessagesReply> chatMessages(QString action, ApiParams params, std::optional<int> timeoutMs = {},
                                            std::optional<ApiCancel> cancel = {});
    // A reply map's messages read as chatMessages reads them (Qt's values), here and now (for
    // replies that come another way, such as an upload's).
    static MessagesReply messagesOf(QJsonObject map, qint64 conversationId);
    // A chat action whose 2xx reply body `read` reads (see BodyReader); no message cache.
    QCoro::Task<ReadReply> chatRead(QString action, ApiParams params, BodyReader read);
    // A chat action with a multipart body (90 s receive time-out).
    QCoro::Task<QJsonObject> chatMultipart(QString action, MultipartForm form, std::optional<ApiCancel> cancel = {},
                                           SendProgress progress = {});
    // An unauthenticated JSON POST on the chat server.
    QCoro::Task<QJsonObject> chatPublic(QString path, JsonBody json);
    // The calls interface: form POST "action" then the params.
    QCoro::Task<QJsonObject> calls(QString action, ApiParams params = {});
    // The call history: read is a GET with "action", "ui_lang" and the params in the query;
    // write is a JSON POST {"action", params…}.
    QCoro::Task<QJsonObject> callHistory(QString action, ApiParams params = {}, bool write = false);

    // Business server. `extraHeaders` come after the common ones and replace a same-named one.
    QCoro::Task<QJsonObject> dorvexGet(QString path, ApiParams query = {}, std::optional<int> timeoutMs = {},
                                       HeaderList extraHeaders = {});
    QCoro::Task<QJsonObject> dorvexPost(QString path, DorvexPostOptions options = {});
    QCoro::Task<QJsonObject> dorvexMultipart(QString path, MultipartForm form, std::optional<ApiCancel> cancel = {},
                                             SendProgress progress = {});
    // A GET through the offline snapshots: `onCached` gets the saved copy (if any) while the
    // request runs; the fresh reply is saved and returned. A change of session meanwhile fails
    // with ApiException(0, "session_changed").
    QCoro::Task<QJsonObject> dorvexGetCached(QString path, std::function<void(const QJsonObject&)> onCached = {},
                                             ApiParams query = {}, std::optional<int> timeoutMs = {});

    // The card server's one endpoint "api/mobile.php" with any method.
    QCoro::Task<QJsonObject> vestoRequest(QByteArray method, VestoOptions options = {});

    ChatMessageCache& messageCache() { return cache_; }

signals:
    // A request for `url` is on its way (sent at once, before it leaves): with replyTaken, tests
    // know whether anything they must see answered is still out.
    void requestStarted(const QUrl& url);
    // The reply to a request for `url` (or its failure) has been handed to whoever awaited it.
    // Sent queued, so that reader has already acted on it: tests wait for it instead of for time.
    void replyTaken(const QUrl& url);

private:
    explicit Api(QObject* parent = nullptr);

    struct Outgoing {
        QByteArray method;
        QUrl url;
        HeaderList headers;
        QByteArray contentType;  // empty: none
        std::optional<QByteArray> body;
        std::optional<MultipartForm> multipart;
        int receiveMs = kDefaultReceiveMs;
        std::optional<ApiCancel> cancel;
        SendProgress progress;
    };
    QCoro::Task<QJsonObject> send(Outgoing out);
    QCoro::Task<ReadReply> sendRead(Outgoing out, BodyReader read);
    // chat() and chatMessages(): with `records`, the messages are read as records.
    QCoro::Task<MessagesReply> chatReading(QString action, ApiParams params, std::optional<int> timeoutMs,
                                           std::optional<ApiCancel> cancel, bool records);
    // "action", "client_state", then the params.
    static ApiParams chatFields(const QString& action, const ApiParams& params);
    // A form POST of `fields` to "<path>?action=…" on the chat server.
    Outgoing actionPost(const char* path, const QString& action, const ApiParams& fields, int receiveMs,
                        std::optional<ApiCancel> cancel) const;
    QNetworkReply* start(const Outgoing& out);
    static QCoro::Task<QJsonValue> snapshotFetch(QString path, ApiParams query, std::optional<int> timeoutMs, QString key);

    std::unique_ptr<ApiClient> client_;
    ChatMessageCache cache_;
};

}  // namespace quilta
