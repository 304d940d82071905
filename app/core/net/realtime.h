#pragma once
// The live channel to the chat server while a user is signed in: a WebSocket whose address and
// short-lived token come from the workspace bootstrap, with an HTTP event stream as fallback
// whenever the socket is down, token renewal before expiry, the window's visibility sent as
// presence, and answers to the server's keep-alive texts. Every inbound event object, from either
// channel, goes to one sink: the texts are parsed on a worker of their own and handed to the sink
// on this object's thread in the order they came; stop() drops those still being parsed.
#include "app_export.h"
#include "core/base/observable.h"
#include "core/models/engine_records.h"

#include <QtCore/QFuture>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkRequest>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QThreadPool;
class QWebSocket;

namespace quilta {

class Clock;
class ClockTimer;
class EventStreamLoop;

// What the channel needs of the HTTP side; `fromApi()` is the application's own.
struct QUILTA_APP_EXPORT RealtimeTransport {
    std::function<QUrl()> chatBase;                  // the chat server's base address
    std::function<QByteArray()> userAgent;           // sent in the WebSocket handshake
    std::function<QNetworkAccessManager*()> client;  // runs the fallback stream
    // The fallback stream's GET ("modules/chat/stream" with the authenticated chat headers).
    std::function<QNetworkRequest()> streamRequest;

    static RealtimeTransport fromApi();
};

class QUILTA_APP_EXPORT Realtime : public QObject {
    Q_OBJECT
public:
    using EventSink = std::function<void(const QJsonObject&)>;
    // Fetches a fresh token; none when the server gave none. May throw.
    using Renew = std::function<QCoro::Task<std::optional<RealtimeConfig>>()>;

    // States.
    static inline const QString kIdle = QStringLiteral("idle");
    static inline const QString kConnecting = QStringLiteral("connecting");
    static inline const QString kConnected = QStringLiteral("connected");
    static inline const QString kFallback = QStringLiteral("fallback");

    static constexpr qint64 kReconnectDelayMs = 3'000;
    // The wait before reopening a dropped socket: kReconnectDelayMs unless a test or the soak's
    // quick mode set another (0 or less restores it).
    static qint64 reconnectDelayMs();
    static void setReconnectDelayForTest(qint64 ms);
    static constexpr qint64 kConnectTimeoutMs = 15'000;
    static constexpr qint64 kKeepAliveIntervalMs = 20'000;  // protocol pings; one unanswered closes
    static constexpr qint64 kProbeTimeoutMs = 4'000;        // silence after our "ping" probe
    static constexpr qint64 kDefaultTokenTtlSeconds = 3'600;
    static constexpr qint64 kExpiresSoonSeconds = 300;      // before the end of the lifetime
    static constexpr qint64 kRenewLeadSeconds = 600;
    static constexpr qint64 kMinRenewDelaySeconds = 60;
    static constexpr int kRenewAfterFailures = 2;           // consecutive attempts that never connected

    explicit Realtime(EventSink onEvent, QObject* parent = nullptr);
    Realtime(EventSink onEvent, RealtimeTransport transport, Clock& clock, QObject* parent = nullptr);
    ~Realtime() override;

    void setOnEvent(EventSink onEvent);
    void setRenew(Renew renew);
    // Interval of the protocol keep-alive pings (0 turns them off), for tests that jump the
    // clock far ahead of the peer's answers.
    void setKeepAliveIntervalMs(qint64 ms) { keepAliveIntervalMs_ = ms; }

    // Applies bootstrap settings; none does what `stop` does. The same token keeps a live
    // socket and the renewal schedule; a new token restarts the schedule and is used at the
    // next opening (at once unless the socket is connected).
    void connect(const std::optional<RealtimeConfig>& config);
    // "hidden" for "hidden", "visible" for anything else; sent at once when connected.
    void setClientState(const QString& value);
    // Probes a live socket with "ping" (reopening when nothing comes back within 4 s); reopens
    // when there is no socket.
    void ensureConnected();
    // Reopens at once (after a renewal when the token is old or attempts keep failing).
    void reconnectNow();
    // Ends everything and returns to "idle".
    void stop();

    // "idle", "connecting", "connected" or "fallback".
    Observable<QString>& state() { return state_; }
    const std::optional<RealtimeConfig>& config() const { return config_; }
    QString clientState() const { return clientState_; }
    int failures() const { return failures_; }
    int generation() const { return generation_; }
    qint64 tokenIssuedAtMs() const { return tokenIssuedAtMs_; }
    bool hasSocket() const { return socket_ != nullptr; }
    bool streamRunning() const;
    bool renewScheduled() const;
    bool tokenExpiresSoon() const;
    // A "ping" probe waits for an answer.
    bool probeRunning() const;
    // A protocol keep-alive ping waits for its pong.
    bool awaitingPong() const { return awaitingPong_; }
    // Inbound texts being parsed, not yet handed to the sink.
    int eventsParsing() const { return int(parsing_.size()); }
    // The one worker that parses inbound texts (tests hold it to catch texts on their way).
    static QThreadPool& parsePool();

    // The WebSocket address for a config: https→wss, http→ws, ws… unchanged, a bare path on the
    // chat server's host; then the token as a query parameter. It carries the token: never log it.
    static QUrl socketUrl(const RealtimeConfig& config, const QUrl& chatBase);
    // Delay before renewing a token of this lifetime: lifetime − 600 s, at least 60 s, at most
    // the lifetime (a lifetime of 0 or less counts as 3600 s).
    static qint64 renewDelaySeconds(qint64 ttlSeconds);

signals:
    // Every change of state, with the state before it.
    void stateChanged(const QString& previous, const QString& current);
    // The renewal in progress has ended (callers that joined it resume).
    void renewalFinished();

private:
    void setState(const QString& next);
    void openSocket();
    void closeSocket();
    void discardSocket();
    void markConnected(int attempt);
    void onFrame(int attempt, const QString& text);
    void onDrop(int attempt);
    void handleInbound(const QString& text);
    // Hands the parsed texts at the head of the queue to the sink.
    void deliverParsed();
    bool sendText(const QString& text);
    void sendPresence();
    void armKeepAlive(int attempt);
    void scheduleRenew();
    void startStream();
    void stopStream();
    void reopenDetached();
    QCoro::Task<void> reopen();
    QCoro::Task<void> renewToken();
    void renewDetached();
    void keepAliveTick(int attempt);

    EventSink onEvent_;
    Renew renew_;
    RealtimeTransport transport_;
    Clock& clock_;

    Observable<QString> state_{kIdle};
    std::optional<RealtimeConfig> config_;
    QWebSocket* socket_ = nullptr;
    EventStreamLoop* stream_ = nullptr;  // the running fallback loop; none when no stream runs
    std::unique_ptr<ClockTimer> reconnectTimer_;
    std::unique_ptr<ClockTimer> renewTimer_;
    std::unique_ptr<ClockTimer> pingWatchdog_;
    std::unique_ptr<ClockTimer> connectTimer_;
    std::unique_ptr<ClockTimer> keepAliveTimer_;
    qint64 keepAliveIntervalMs_ = kKeepAliveIntervalMs;
    int generation_ = 0;
    int droppedGeneration_ = -1;
    bool connectedThisAttempt_ = false;
    bool awaitingPong_ = false;
    bool probePending_ = false;  // a "ping" probe waits for the handshake
    int failures_ = 0;
    qint64 tokenIssuedAtMs_ = 0;
    bool renewInFlight_ = false;
    QString clientState_ = QStringLiteral("visible");

    // An inbound text on its way through the parse worker; none: it was no event object.
    struct Parsing {
        int epoch = 0;
        QFuture<std::optional<QJsonObject>> event;
    };
    std::deque<Parsing> parsing_;  // in the order the texts came
    int epoch_ = 0;                // stop() moves it on: texts of an earlier one are dropped
};

}  // namespace quilta
