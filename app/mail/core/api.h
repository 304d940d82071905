#pragma once
// The mail module's only HTTP client. It reaches the mail server's REST interface under
// AppConfig::apiUrl, adds the module's headers and the mail token (to the mail origin only), turns
// every reply into a JSON map or an ApiError through one envelope, and signs in again by itself
// once per request when the server refuses the token. It runs on an HTTP client of its own
// (15 s to connect, 120 s to send and to receive, no redirects), separate from the chat
// application's.
//
// Queries are ordered lists: the order given is the order sent and the order of the offline
// copy's key. Empty texts are cleaned away.
//
// As with the chat client, pass named values (not temporaries built in place) inside a co_await.
#include "app_export.h"
#include "core/base/ordered_json.h"
#include "core/net/multipart_form.h"
#include "mail/core/api_error.h"
#include "mail/core/api_stream.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;
class QNetworkRequest;

namespace quilta {
class ApiClient;
}

namespace lettra {

class AppState;

using MailQuery = QList<QPair<QString, QVariant>>;
using MailHeaders = QList<QPair<QByteArray, QByteArray>>;
using MailProgress = std::function<void(qint64 done, qint64 total)>;

struct GetOptions {
    bool auth = true;
    MailQuery query = {};
    std::optional<int> timeoutMs = {};  // receive time-out; none: the client's 120 s
};

struct PostOptions {
    bool auth = true;
    std::optional<quilta::MultipartForm> form = {};     // wins over json
    std::optional<quilta::OrderedJsonObject> json = {};  // none: {}
    MailProgress onSend = {};
    std::optional<int> timeoutMs = {};
};

// What a cached read returns: the map and whether it came from the offline copy.
struct CachedResult {
    QJsonObject data;
    bool stale = false;
};

class QUILTA_APP_EXPORT Api : public QObject {
    Q_OBJECT
public:
    static constexpr int kConnectMs = 15000;
    static constexpr int kSendMs = 120000;
    static constexpr int kReceiveMs = 120000;

    explicit Api(AppState& state, QObject* parent = nullptr);
    ~Api() override;

    quilta::ApiClient& client();

    static QUrl url(const QString& path);
    // Accept, User-Agent "LettraKit/<hostVersion> (macos; embedded)", and "Authorization: Bearer
    // <token>" with `auth` while a token is held.
    MailHeaders headers(bool auth = true) const;
    static QString userAgent(const QString& hostVersion);
    // Without the entries whose value is none or an empty text.
    static MailQuery clean(const MailQuery& query);
    // The cleaned query as URL query text, in order.
    static QString queryText(const MailQuery& query);
    // The offline copy's key of a read: path + "?" + queryText.
    static QString cacheKey(const QString& path, const MailQuery& query);
    // The reply map of a body: a JSON object itself, an array as {"list": array}, any other JSON
    // value or an empty body {}; none when the body is not JSON.
    static std::optional<QJsonObject> decodeBody(const QByteArray& body);
    // Answers from this size on are decoded on a worker, not on the UI thread.
    static constexpr qsizetype kDecodeOnWorkerBytes = 256 * 1024;

    QCoro::Task<QJsonObject> get(QString path, GetOptions options = {});
    QCoro::Task<QJsonObject> post(QString path, PostOptions options = {});
    QCoro::Task<QByteArray> bytes(QString path, MailQuery query = {});
    // Writes "<savePath>.part" (created anew, owner-only) as the body arrives, never holding it in
    // memory, and renames it to savePath only when the whole body arrived with a status below
    // 400; on failure the partial file is removed. The receive time-out counts silence between
    // pieces, so a long transfer that keeps moving is never cut.
    QCoro::Task<void> download(QString path, QString savePath, MailQuery query = {}, MailProgress onProgress = {});
    QCoro::Task<CachedResult> getCached(QString path, MailQuery query = {});
    // Opens the event stream; fails with ApiError when no answer comes or on 401. The stream
    // reports its events, transport errors and its end through its signals.
    QCoro::Task<std::unique_ptr<EventStream>> stream();

private:
    using RequestFn = std::function<QNetworkReply*()>;
    QCoro::Task<QJsonObject> send(RequestFn request, QByteArray method, QString path, bool retried);
    QNetworkRequest makeRequest(const QString& path, const MailQuery& query, bool auth, std::optional<int> timeoutMs) const;

    AppState& state_;
    std::unique_ptr<quilta::ApiClient> client_;
};

}  // namespace lettra
