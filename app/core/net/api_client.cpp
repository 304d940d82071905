/*
 * Prepares each request of the HTTP client, starts it and watches its reply for time-outs.
 * createRequest works on a copy of the request: it fixes redirect and cookie handling, checks the
 * Authorization header against the target server and attaches a ReplyDeadlines to the new reply.
 * That object follows the reply's signals from phase to phase and, when time runs out, leaves the
 * phase in a property that timeoutOf reads back. The business server's cookie lives in Session: it
 * is added to outgoing requests and captured from reply headers.
 */
#include "core/net/api_client.h"

#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/net/api_log.h"
#include "core/net/app_config.h"
#include "core/net/session.h"
#include "platform/thread_priority.h"

#include <QtCore/QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkCookie>
#include <QtNetwork/QNetworkCookieJar>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslConfiguration>

#include <mutex>

namespace quilta {

namespace {

// Dynamic property of the reply that holds the TimeoutKind as an int. It is set only when a
// deadline aborts the reply, so a reply that ends in another way reads as None.
constexpr const char* kTimeoutProperty = "quilta_timeout";

// Qt's cookie jar stays out of the way: the session cookie is handled by hand.
class NoCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

QString methodOf(const QNetworkReply* reply) {
    switch (reply->operation()) {
    case QNetworkAccessManager::GetOperation: return QStringLiteral("GET");
    case QNetworkAccessManager::PostOperation: return QStringLiteral("POST");
    case QNetworkAccessManager::PutOperation: return QStringLiteral("PUT");
    case QNetworkAccessManager::DeleteOperation: return QStringLiteral("DELETE");
    case QNetworkAccessManager::HeadOperation: return QStringLiteral("HEAD");
    // Requests with a custom verb share one operation value; Qt keeps the verb itself in this
    // attribute.
    default: return QString::fromLatin1(reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray());
    }
}

// Only an unset attribute takes the fallback. An explicit 0 is kept and later makes schedule()
// start no timer for that phase.
int attributeMs(const QNetworkRequest& request, QNetworkRequest::Attribute attribute, int fallback) {
    const QVariant v = request.attribute(attribute);
    return v.isValid() ? v.toInt() : fallback;
}

// Watches one reply through its phases and aborts it when a phase runs out of time:
// connecting (until the request starts going out), sending the body (longest pause between
// pieces) and receiving (longest wait for the reply or between its pieces). Time comes from the
// process-wide clock; activity only moves a mark, and the one pending timer checks the mark when
// it fires.
class ReplyDeadlines : public QObject {
public:
    // A child of the reply, so it lives exactly as long as the reply needs it and nobody has to
    // delete it.
    ReplyDeadlines(QNetworkReply* reply, const ApiTimeouts& t, bool hasBody)
        : QObject(reply), reply_(reply), timeouts_(t), hasBody_(hasBody) {
        // Starts the connect count afresh, so time spent before the socket began connecting is not
        // charged to the connection itself.
        connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] {
            if (phase_ == TimeoutKind::Connect) enter(TimeoutKind::Connect);
        });
        connect(reply, &QNetworkReply::requestSent, this, [this] { connected(); });
        // With TLS the handshake counts as connecting. This signal and requestSent may both
        // arrive; connected() acts on the first and ignores the other.
        connect(reply, &QNetworkReply::encrypted, this, [this] { connected(); });
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            // A report without any bytes says nothing about the body and must not move the phase.
            if (sent <= 0 && total <= 0) return;
            if (phase_ == TimeoutKind::Connect) enter(TimeoutKind::Send);
            if (phase_ != TimeoutKind::Send) return;
            // With a body of 1000 bytes, a report of 400 only moves the mark, while 1000 starts
            // the wait for the reply. When the total is unknown, the phase stays Send until
            // something of the reply arrives.
            if (total > 0 && sent >= total) enter(TimeoutKind::Receive);
            else activity();
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] { receiving(); });
        connect(reply, &QNetworkReply::readyRead, this, [this] { receiving(); });
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
            if (received > 0) receiving();
        });
        connect(reply, &QNetworkReply::finished, this, [this] {
            // Set first so that later signals cannot start a timer again through enter() or
            // schedule().
            finished_ = true;
            timer_.reset();
        });
        enter(TimeoutKind::Connect);
    }

private:
    int limitOf(TimeoutKind phase) const {
        switch (phase) {
        case TimeoutKind::Connect: return timeouts_.connectMs;
        case TimeoutKind::Send: return timeouts_.sendMs;
        case TimeoutKind::Receive: return timeouts_.receiveMs;
        case TimeoutKind::None: break;
        }
        return 0;
    }
    void connected() {
        if (phase_ != TimeoutKind::Connect) return;
        enter(hasBody_ ? TimeoutKind::Send : TimeoutKind::Receive);
    }
    // Entered from any phase, since a server may answer before the whole body is out. Upload
    // progress that follows no longer changes the phase.
    void receiving() {
        if (phase_ == TimeoutKind::Receive) activity();
        else enter(TimeoutKind::Receive);
    }
    void activity() { mark_ = Clock::I().nowMs(); }
    // A new phase starts its own count with its own limit.
    void enter(TimeoutKind phase) {
        if (finished_) return;
        phase_ = phase;
        activity();
        schedule(limitOf(phase));
    }
    // Replaces the pending timer, so at most one is held at a time. A limit of 0 or less leaves
    // the phase without a deadline.
    void schedule(qint64 ms) {
        timer_.reset();
        if (ms <= 0 || finished_) return;
        timer_ = Clock::I().startTimer(ms, [this] { check(); });
    }
    void check() {
        if (finished_ || !reply_) return;
        const qint64 limit = limitOf(phase_);
        if (limit <= 0) return;
        // With a limit of 20000 ms and the last activity 15000 ms after the phase began, the timer
        // fires at 20000, finds 5000 ms of quiet and waits another 15000.
        const qint64 quiet = Clock::I().nowMs() - mark_;
        if (quiet < limit) {
            schedule(limit - quiet);
            return;
        }
        // The path only: queries may carry personal data.
        qCInfo(lcApi).noquote() << methodOf(reply_) << reply_->url().path() << ApiClient::timeoutText(phase_);
        // Must come before abort(), which emits finished() at once: handlers of that signal
        // already ask timeoutOf() for the reason.
        reply_->setProperty(kTimeoutProperty, int(phase_));
        reply_->abort();
    }

    QPointer<QNetworkReply> reply_;
    ApiTimeouts timeouts_;
    bool hasBody_;
    bool finished_ = false;
    TimeoutKind phase_ = TimeoutKind::Connect;
    qint64 mark_ = 0;
    std::unique_ptr<ClockTimer> timer_;
};

void captureSessionCookie(QNetworkReply* reply) {
    QList<QByteArray> values;
    for (const auto& pair : reply->rawHeaderPairs()) {
        if (pair.first.compare("set-cookie", Qt::CaseInsensitive) != 0) continue;
        // Qt joins repeated Set-Cookie headers with line feeds.
        for (const QByteArray& v : pair.second.split('\n')) values.append(v);
    }
    if (values.isEmpty()) return;
    const QString candidate = ApiClient::sessionCookieIn(values);
    if (candidate.isEmpty()) return;
    Session& session = Session::I();
    // An unchanged cookie needs no new save, and a reply that arrives after logout must not put a
    // cookie back into the session.
    if (candidate == session.dorvexCookie() || !session.isLoggedIn()) return;
    fireAndForget(session.setDorvexCookie(candidate));
}

// The first https request of the process sets TLS up on the thread that makes it: Qt loads its
// TLS plugin and OpenSSL and reads the system's certificates, 10–20 ms on the UI thread. Done
// once ahead, on a worker behind the UI thread (Qt guards that set-up for any thread).
void prepareTlsAhead() {
    // Process-wide, so creating another client does not repeat the work.
    static std::once_flag once;
    std::call_once(once, [] {
        (void)QtConcurrent::run([] {
            runAsBackgroundWork();
            (void)QSslConfiguration::defaultConfiguration();
        });
    });
}

}  // namespace

ApiClient::ApiClient(QObject* parent) : QNetworkAccessManager(parent) {
    setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    setCookieJar(new NoCookieJar(this));
    prepareTlsAhead();
}

TimeoutKind ApiClient::timeoutOf(const QNetworkReply* reply) {
    if (!reply) return TimeoutKind::None;
    const QVariant v = reply->property(kTimeoutProperty);
    return v.isValid() ? TimeoutKind(v.toInt()) : TimeoutKind::None;
}

QString ApiClient::timeoutText(TimeoutKind kind) {
    switch (kind) {
    case TimeoutKind::Connect: return QStringLiteral("Connection timed out");
    case TimeoutKind::Send: return QStringLiteral("Sending timed out");
    case TimeoutKind::Receive: return QStringLiteral("Receiving timed out");
    case TimeoutKind::None: break;
    }
    return {};
}

QString ApiClient::sessionCookieIn(const QList<QByteArray>& setCookieValues) {
    static const QByteArray prefix("VARENOSESSID=");
    QString candidate;
    for (const QByteArray& raw : setCookieValues) {
        const qsizetype semi = raw.indexOf(';');
        const QByteArray first = (semi >= 0 ? raw.left(semi) : raw).trimmed();
        if (!first.startsWith(prefix)) continue;
        const QByteArray value = first.mid(prefix.size());
        // Skipping keeps an earlier find: "VARENOSESSID=a; path=/" followed by
        // "VARENOSESSID=deleted" yields "a".
        if (value.isEmpty() || value == "deleted") continue;
        candidate = QString::fromUtf8(value);
    }
    return candidate;
}

QNetworkReply* ApiClient::createRequest(Operation op, const QNetworkRequest& original, QIODevice* outgoingData) {
    ++started_;
    QNetworkRequest request(original);
    // Overrides whatever the request asked for, because the server checks below look at this one
    // URL and not at a redirect's target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Manual keeps Qt from filling in or storing cookies, so the Cookie header set below goes out
    // as written.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    const QUrl url = request.url();
    Session& session = Session::I();

    // The session token goes to the configured servers only.
    if (!AppConfig::isConfiguredServer(url) && request.hasRawHeader("Authorization")) {
        const QString token = session.token();
        const QByteArray auth = request.rawHeader("Authorization");
        // Only a header that contains the session token is dropped; other credentials meant for
        // another host stay. The null value removes the header.
        if (!token.isEmpty() && auth.contains(token.toUtf8())) {
            request.setRawHeader("Authorization", QByteArray());
            qCWarning(lcApi).noquote() << "dropped the session token from a request to another host:" << url.host();
        }
    }

    const bool dorvex = AppConfig::isDorvex(url);
    // A Cookie header set by the caller wins over the session's cookie.
    if (dorvex && !session.dorvexCookie().isEmpty() && !request.hasRawHeader("Cookie"))
        request.setRawHeader("Cookie", "VARENOSESSID=" + session.dorvexCookie().toUtf8());

    ApiTimeouts t = timeouts_;
    t.connectMs = attributeMs(request, kConnectTimeoutAttribute, t.connectMs);
    t.sendMs = attributeMs(request, kSendTimeoutAttribute, t.sendMs);
    t.receiveMs = attributeMs(request, kReceiveTimeoutAttribute, t.receiveMs);

    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    // A sequential device cannot tell its size in advance, so it counts as a body. An empty buffer
    // does not, and its request goes from connecting straight to receiving.
    const bool hasBody = outgoingData && (outgoingData->isSequential() || outgoingData->size() > 0);
    new ReplyDeadlines(reply, t, hasBody);
    if (dorvex) {
        QPointer<QNetworkReply> guard(reply);
        // Runs as soon as the headers are in, so the cookie is captured without waiting for the
        // body.
        connect(reply, &QNetworkReply::metaDataChanged, reply, [guard] {
            if (guard) captureSessionCookie(guard);
        });
    }
    return reply;
}

}  // namespace quilta
