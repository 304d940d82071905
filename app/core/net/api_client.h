#pragma once
// The one HTTP client of the chat application (Api::client()). Every request sent through it:
// - follows no redirect (a 3xx reply reaches the caller as it is);
// - has a connect, a send and a receive time-out (15 s, 60 s and 20 s unless the request says
//   otherwise through the attributes below); a request that runs out of time is aborted and
//   timeoutOf(reply) names the time-out;
// - never uses Qt's cookie jar: the business server's session cookie is added and captured here,
//   by hand, and only for the business server;
// - carries the session's bearer token only to the three configured servers: an Authorization
//   header with the session token is dropped from a request to any other address.
// Requests made elsewhere with their own handling of replies (streams, downloads) use it too.
#include "app_export.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>

class QNetworkReply;

namespace quilta {

struct QUILTA_APP_EXPORT ApiTimeouts {
    int connectMs = 15000;  // until the request starts going out
    int sendMs = 60000;     // longest pause while the body is being sent
    int receiveMs = 20000;  // longest wait for the reply (between received pieces)
};

enum class TimeoutKind { None, Connect, Send, Receive };

class QUILTA_APP_EXPORT ApiClient : public QNetworkAccessManager {
    Q_OBJECT
public:
    // Per-request time-outs in milliseconds (a value of 0 or less: no time-out of that kind).
    static constexpr QNetworkRequest::Attribute kConnectTimeoutAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 71);
    static constexpr QNetworkRequest::Attribute kSendTimeoutAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 72);
    static constexpr QNetworkRequest::Attribute kReceiveTimeoutAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 73);

    explicit ApiClient(QObject* parent = nullptr);

    // The client's time-outs, used by requests that set none of their own.
    const ApiTimeouts& timeouts() const { return timeouts_; }
    void setTimeouts(const ApiTimeouts& timeouts) { timeouts_ = timeouts; }

    static void setReceiveTimeout(QNetworkRequest& request, int ms) { request.setAttribute(kReceiveTimeoutAttribute, ms); }
    static void setSendTimeout(QNetworkRequest& request, int ms) { request.setAttribute(kSendTimeoutAttribute, ms); }

    // Which time-out aborted the reply, if any.
    static TimeoutKind timeoutOf(const QNetworkReply* reply);
    static QString timeoutText(TimeoutKind kind);

    // The business-server session cookie found in a reply's "Set-Cookie" values (in order; the
    // last usable one wins), or none. A value that is empty or "deleted" is not usable.
    static QString sessionCookieIn(const QList<QByteArray>& setCookieValues);

    // How many requests this client has started: a test that must see nothing sent compares it
    // right after the action, as a request starts at once.
    int requestsStarted() const { return started_; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    ApiTimeouts timeouts_;
    int started_ = 0;
};

}  // namespace quilta
