/*
 * Feeds JSON events to one sink from a WebSocket, with an HTTP event stream standing in while the
 * socket is down. A drop starts the stream and a timer for the next socket; the stream ends once a
 * socket is up. Texts from both sources meet in handleInbound, are parsed on a worker thread and
 * reach the sink in order on this object's thread. Each socket attempt has a number in
 * generation_, and callbacks holding an older number do nothing; epoch_ does the same for parses
 * begun before a stop. Tokens are renewed by a timer, and before a reopen when they are old or
 * attempts keep failing.
 */
#include "core/net/realtime.h"

#include "core/base/clock.h"
#include "core/net/api.h"
#include "core/net/app_config.h"
#include "core/net/realtime_stream.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtWebSockets/QWebSocket>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <exception>

namespace quilta {

Q_LOGGING_CATEGORY(lcRealtime, "quilta-realtime")

namespace {

// How long a socket that is closing politely may take before it is cut.
constexpr int kCloseGraceMs = 2000;

// One worker, so texts are parsed in the order they came.
struct ParsePool : QThreadPool {
    ParsePool() { setMaxThreadCount(1); }
};

// The event object of an inbound text, or none (not JSON, not an object).
std::optional<QJsonObject> parseEvent(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QStringView(text).trimmed().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

}  // namespace

QThreadPool& Realtime::parsePool() {
    static ParsePool pool;
    return pool;
}

RealtimeTransport RealtimeTransport::fromApi() {
    RealtimeTransport t;
    // These are functions and not values, so address, headers and client are looked up anew when
    // an attempt needs them.
    t.chatBase = [] { return QUrl(AppConfig::chatBase()); };
    t.userAgent = [] { return Api::userAgent().toUtf8(); };
    t.client = []() -> QNetworkAccessManager* { return &Api::I().client(); };
    t.streamRequest = [] {
        QNetworkRequest request(AppConfig::chatUrl(QStringLiteral("modules/chat/stream")));
        for (const auto& [name, value] : Api::I().headers(true)) {
            if (name.compare("Accept", Qt::CaseInsensitive) == 0) continue;
            request.setRawHeader(name, value);
        }
        request.setRawHeader("Accept", "text/event-stream");
        request.setRawHeader("Cache-Control", "no-cache");
        // The stream may stay quiet for long: only 600 s of silence count as a failure.
        ApiClient::setReceiveTimeout(request, int(EventStreamLoop::kIdleTimeoutMs));
        return request;
    };
    return t;
}

Realtime::Realtime(EventSink onEvent, QObject* parent)
    : Realtime(std::move(onEvent), RealtimeTransport::fromApi(), Clock::I(), parent) {}

Realtime::Realtime(EventSink onEvent, RealtimeTransport transport, Clock& clock, QObject* parent)
    : QObject(parent), onEvent_(std::move(onEvent)), transport_(std::move(transport)), clock_(clock) {
    tokenIssuedAtMs_ = clock_.nowMs();
}

// Tears down like stop() but without setState, so no state listener is called during destruction.
// A socket still closing is a child of this object and is deleted with it.
Realtime::~Realtime() {
    reconnectTimer_.reset();
    renewTimer_.reset();
    stopStream();
    closeSocket();
    ++generation_;
    ++epoch_;
    parsing_.clear();
}

void Realtime::setOnEvent(EventSink onEvent) { onEvent_ = std::move(onEvent); }

void Realtime::setRenew(Renew renew) { renew_ = std::move(renew); }

bool Realtime::streamRunning() const { return stream_ != nullptr; }

bool Realtime::renewScheduled() const { return renewTimer_ && renewTimer_->isActive(); }

bool Realtime::probeRunning() const { return pingWatchdog_ && pingWatchdog_->isActive(); }

QUrl Realtime::socketUrl(const RealtimeConfig& config, const QUrl& chatBase) {
    const QString url = config.url.trimmed();
    QString address;
    if (url.startsWith(QLatin1String("https://"))) {
        address = QStringLiteral("wss://") + url.mid(8);
    } else if (url.startsWith(QLatin1String("http://"))) {
        address = QStringLiteral("ws://") + url.mid(7);
    } else if (url.startsWith(QLatin1String("ws"))) {
        address = url;
    } else {
        // A path on the chat server's host (its port is not carried over).
        const QString scheme = chatBase.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws");
        QString host = chatBase.host(QUrl::FullyEncoded);
        // host() returns an IPv6 address without its brackets, which a URL needs around the
        // colons.
        if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
        address = scheme + QStringLiteral("://") + host + (url.startsWith(QLatin1Char('/')) ? url : QLatin1Char('/') + url);
    }
    // The address may bring its own query: on an https chat base, the path rt?v=1 becomes
    // /rt?v=1&token=... on the wss host, while plain rt becomes /rt?token=...
    address += address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    address += QStringLiteral("token=") + QString::fromLatin1(formEncodeComponent(config.token));
    return QUrl(address);
}

// Aims at kRenewLeadSeconds before expiry but waits at least kMinRenewDelaySeconds, so short
// lifetimes do not cause renewals in quick succession. A lifetime of zero or less stands for the
// default.
qint64 Realtime::renewDelaySeconds(qint64 ttlSeconds) {
    const qint64 ttl = ttlSeconds > 0 ? ttlSeconds : kDefaultTokenTtlSeconds;
    // For lifetimes under 60 s the upper bound wins: renew when the token runs out.
    return std::min(std::max(ttl - kRenewLeadSeconds, kMinRenewDelaySeconds), ttl);
}

// True in the last kExpiresSoonSeconds of the token's lifetime and after it. A lifetime shorter
// than that margin makes it true from the start, so a reopen then asks for a new token first.
bool Realtime::tokenExpiresSoon() const {
    qint64 ttl = config_ ? config_->tokenTtlSeconds : kDefaultTokenTtlSeconds;
    if (ttl <= 0) ttl = kDefaultTokenTtlSeconds;
    return clock_.nowMs() > tokenIssuedAtMs_ + (ttl - kExpiresSoonSeconds) * 1000;
}

// Listeners run inside this call and may stop or reopen the connection. Callers that go on
// afterwards must therefore check generation_ and config_ again.
void Realtime::setState(const QString& next) {
    const QString previous = state_.value();
    if (previous == next) return;
    qCInfo(lcRealtime).noquote() << "state" << previous << "->" << next;
    state_.set(next);
    emit stateChanged(previous, next);
}

// ---- public operations ----------------------------------------------------------------------

void Realtime::connect(const std::optional<RealtimeConfig>& config) {
    if (!config) {
        stop();
        return;
    }
    const bool sameToken = config_ && config_->token == config->token;
    config_ = *config;
    if (!sameToken) {
        tokenIssuedAtMs_ = clock_.nowMs();
        scheduleRenew();
    }
    if (!socket_) {
        openSocket();
    } else if (!sameToken && state_.value() != kConnected) {
        // An attempt still under way carries the old token in its URL and is replaced. A connected
        // socket is kept, and the new token serves the next one.
        openSocket();
    }
}

void Realtime::setClientState(const QString& value) {
    clientState_ = value == QLatin1String("hidden") ? QStringLiteral("hidden") : QStringLiteral("visible");
    if (state_.value() == kConnected && socket_) sendPresence();
}

// Tests whether the connection still answers. An inbound text within kProbeTimeoutMs ends the
// watchdog through handleInbound; silence replaces the socket. With no socket at all it reopens at
// once instead of waiting for the reconnect timer.
void Realtime::ensureConnected() {
    if (!config_) return;
    if (!socket_) {
        reopenDetached();
        return;
    }
    pingWatchdog_.reset();
    if (socket_->state() == QAbstractSocket::ConnectedState) {
        if (!sendText(QStringLiteral("ping"))) {
            reopenDetached();
            return;
        }
    } else {
        probePending_ = true;  // goes out once the handshake completes
    }
    const int attempt = generation_;
    pingWatchdog_ = clock_.startTimer(kProbeTimeoutMs, [this, attempt] {
        if (attempt != generation_ || !config_) return;
        qCInfo(lcRealtime) << "no answer to the probe of attempt" << attempt;
        reopenDetached();
    });
}

void Realtime::reconnectNow() {
    if (config_) reopenDetached();
}

void Realtime::stop() {
    reconnectTimer_.reset();
    renewTimer_.reset();
    stopStream();
    closeSocket();
    // A reopen that is waiting for a renewal sees the changed number and does not open a socket
    // after the stop.
    ++generation_;
    // Nothing received before the stop reaches the sink after it.
    ++epoch_;
    parsing_.clear();
    config_.reset();
    failures_ = 0;
    probePending_ = false;
    // Comes last, so a listener that calls connect() from here does not have its new config wiped
    // by the steps above.
    setState(kIdle);
}

// ---- socket ---------------------------------------------------------------------------------

void Realtime::openSocket() {
    if (!config_) return;
    closeSocket();
    const int attempt = ++generation_;
    connectedThisAttempt_ = false;
    awaitingPong_ = false;
    probePending_ = false;
    reconnectTimer_.reset();
    setState(kConnecting);
    if (attempt != generation_ || !config_) return;  // a state listener stopped us

    auto* ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket_ = ws;
    QObject::connect(ws, &QWebSocket::connected, this, [this, attempt] { markConnected(attempt); });
    QObject::connect(ws, &QWebSocket::textMessageReceived, this, [this, attempt](const QString& text) { onFrame(attempt, text); });
    QObject::connect(ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, attempt](QAbstractSocket::SocketError error) {
        qCInfo(lcRealtime) << "socket error" << int(error) << "on attempt" << attempt;
        onDrop(attempt);
    });
    QObject::connect(ws, &QWebSocket::disconnected, this, [this, attempt] { onDrop(attempt); });
    QObject::connect(ws, &QWebSocket::pong, this, [this, attempt] {
        if (attempt == generation_) awaitingPong_ = false;
    });
    // A handshake that hangs may give no signal at all; this timer turns it into a drop so that
    // the fallback starts.
    connectTimer_ = clock_.startTimer(kConnectTimeoutMs, [this, attempt] {
        if (attempt != generation_ || connectedThisAttempt_) return;
        qCInfo(lcRealtime) << "attempt" << attempt << "timed out";
        discardSocket();
        onDrop(attempt);
    });

    QNetworkRequest request(socketUrl(*config_, transport_.chatBase ? transport_.chatBase() : QUrl()));
    if (transport_.userAgent) request.setRawHeader("User-Agent", transport_.userAgent());
    ws->open(request);  // may report a failure at once, through the handlers above
}

void Realtime::closeSocket() {
    pingWatchdog_.reset();
    keepAliveTimer_.reset();
    connectTimer_.reset();
    if (!socket_) return;
    QWebSocket* ws = socket_;
    socket_ = nullptr;
    // Cut before close(), or the disconnect we ask for ourselves would reach onDrop and start the
    // fallback stream.
    QObject::disconnect(ws, nullptr, this, nullptr);
    // Let the close frame go out; the socket goes away when the server answers or soon after.
    QObject::connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
    QTimer::singleShot(kCloseGraceMs, ws, &QObject::deleteLater);
    ws->close(QWebSocketProtocol::CloseCodeNormal);
}

void Realtime::discardSocket() {
    keepAliveTimer_.reset();
    connectTimer_.reset();
    if (!socket_) return;
    QWebSocket* ws = socket_;
    socket_ = nullptr;
    QObject::disconnect(ws, nullptr, this, nullptr);
    ws->abort();
    // Deletion waits for the event loop because this can run inside one of the socket's own
    // signals.
    ws->deleteLater();
}

void Realtime::markConnected(int attempt) {
    if (attempt != generation_ || !socket_) return;
    connectedThisAttempt_ = true;
    failures_ = 0;
    connectTimer_.reset();
    setState(kConnected);
    if (attempt != generation_) return;
    sendPresence();
    // The stream ends only now and not when the attempt begins, so events keep coming during the
    // handshake.
    stopStream();
    if (keepAliveIntervalMs_ > 0) {
        keepAliveTimer_ = clock_.startTimer(keepAliveIntervalMs_, [this, attempt] { keepAliveTick(attempt); });
    }
    if (probePending_) {
        probePending_ = false;
        sendText(QStringLiteral("ping"));
    }
}

void Realtime::keepAliveTick(int attempt) {
    if (attempt != generation_ || !socket_) return;
    // The flag set at one tick is judged at the next. With an interval of 20 s, a ping sent at 20
    // s and still unanswered at 40 s drops the socket.
    if (awaitingPong_) {
        qCInfo(lcRealtime) << "keep-alive ping unanswered on attempt" << attempt;
        discardSocket();
        onDrop(attempt);
        return;
    }
    awaitingPong_ = true;
    socket_->ping();
    keepAliveTimer_ = clock_.startTimer(keepAliveIntervalMs_, [this, attempt] { keepAliveTick(attempt); });
}

void Realtime::onFrame(int attempt, const QString& text) {
    if (attempt != generation_) return;
    // A text proves that the connection is up, so the attempt counts as connected even if that
    // signal has not been handled yet.
    if (state_.value() != kConnected) markConnected(attempt);
    if (attempt != generation_) return;
    handleInbound(text);
}

namespace {
qint64& reconnectDelayOverride() {
    static qint64 ms = 0;
    return ms;
}
}  // namespace

qint64 Realtime::reconnectDelayMs() {
    return reconnectDelayOverride() > 0 ? reconnectDelayOverride() : kReconnectDelayMs;
}

void Realtime::setReconnectDelayForTest(qint64 ms) { reconnectDelayOverride() = ms; }

void Realtime::onDrop(int attempt) {
    // One failure can raise both error and disconnected; only the first report for an attempt
    // counts.
    if (attempt != generation_ || attempt == droppedGeneration_) return;
    droppedGeneration_ = attempt;
    // Counts only attempts that never connected. Two failed handshakes give 2, while a socket that
    // was up and then dropped leaves the count at 0, as markConnected set it.
    if (!connectedThisAttempt_) ++failures_;
    connectedThisAttempt_ = false;
    discardSocket();
    if (!config_) return;
    qCInfo(lcRealtime) << "attempt" << attempt << "dropped; failures in a row:" << failures_;
    setState(kFallback);
    if (attempt != generation_ || !config_) return;
    startStream();
    // The delay does not grow with the number of failures, since the stream carries the events
    // meanwhile.
    reconnectTimer_ = clock_.startTimer(reconnectDelayMs(), [this, attempt] {
        if (attempt == generation_ && !socket_) reopenDetached();
    });
}

bool Realtime::sendText(const QString& text) {
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) return false;
    return socket_->sendTextMessage(text) > 0;
}

void Realtime::sendPresence() {
    // Written by hand: the server expects "type" first.
    sendText(QStringLiteral("{\"type\":\"presence\",\"client_state\":\"%1\"}").arg(clientState_));
}

void Realtime::handleInbound(const QString& text) {
    // Even a blank text or a ping shows that the server is there, so this precedes the checks. A
    // plain "pong" passes on to the parser, which drops it as not JSON.
    pingWatchdog_.reset();
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.isEmpty()) return;
    if (trimmed.compare(QLatin1String("ping"), Qt::CaseInsensitive) == 0) {
        sendText(QStringLiteral("pong"));
        return;
    }
    // Parsed on the worker; the watcher brings the parse back to this thread.
    Parsing next{epoch_, QtConcurrent::run(&parsePool(), parseEvent, text)};
    auto* watcher = new QFutureWatcher<std::optional<QJsonObject>>(this);
    QObject::connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        deliverParsed();
    });
    // The finished signal arrives through the event loop, so even a parse that is already done
    // cannot reach deliverParsed before the entry is queued below.
    watcher->setFuture(next.event);
    parsing_.push_back(std::move(next));
}

void Realtime::deliverParsed() {
    const QPointer<Realtime> self(this);
    // Only the front is taken: if the second parse is reported first, it waits for the first, and
    // one call may then deliver both. The sink may delete this object, hence the check of self in
    // each round.
    while (self && !parsing_.empty() && parsing_.front().event.isFinished()) {
        const Parsing done = std::move(parsing_.front());
        // Removed before the sink runs, because the sink may call stop(), which clears this queue.
        parsing_.pop_front();
        if (done.epoch != epoch_) continue;
        const std::optional<QJsonObject> event = done.event.result();
        if (!event || !onEvent_) continue;
        const EventSink sink = onEvent_;  // the sink may replace itself
        // An exception must not escape into Qt's event loop, and one failing event must not hold
        // up those behind it.
        try {
            sink(*event);
        } catch (const std::exception& e) {
            qCWarning(lcRealtime) << "event handler failed:" << e.what();
        } catch (...) {
            qCWarning(lcRealtime) << "event handler failed";
        }
    }
}

// ---- fallback stream ------------------------------------------------------------------------

void Realtime::startStream() {
    if (stream_) return;
    EventStreamLoop::Hooks hooks;
    hooks.client = transport_.client;
    hooks.request = transport_.streamRequest;
    hooks.wanted = [this] { return config_.has_value(); };
    hooks.onText = [this](const QString& text) { handleInbound(text); };
    stream_ = new EventStreamLoop(std::move(hooks), clock_, this);
    stream_->start();
}

void Realtime::stopStream() {
    if (!stream_) return;
    EventStreamLoop* loop = stream_;
    // Cleared before cancel(), so code called from there already finds no stream running.
    stream_ = nullptr;
    loop->cancel();
    loop->deleteLater();
}

// ---- reopening and renewal ------------------------------------------------------------------

void Realtime::reopenDetached() {
    // Dropping a QCoro task does not cancel it; the coroutine runs on, which is why it guards
    // itself with a QPointer.
    [[maybe_unused]] QCoro::Task<void> task = reopen();
}

QCoro::Task<void> Realtime::reopen() {
    if (!config_) co_return;
    // A usable token opens the socket at once. After kRenewAfterFailures failures in a row the
    // token itself is suspect and is renewed first; if that renewal brings nothing, the old token
    // is tried again.
    if (!tokenExpiresSoon() && failures_ < kRenewAfterFailures) {
        openSocket();
        co_return;
    }
    const int attempt = generation_;
    const QPointer<Realtime> self(this);
    co_await renewToken();
    if (!self || !config_) co_return;
    // Someone opened a socket (or stopped) while we waited: that one stands.
    if (attempt != generation_) co_return;
    openSocket();
}

void Realtime::renewDetached() {
    [[maybe_unused]] QCoro::Task<void> task = renewToken();
}

QCoro::Task<void> Realtime::renewToken() {
    const QPointer<Realtime> self(this);
    // Only one renewal runs at a time; a second caller waits for it and then reads the result from
    // config_.
    if (renewInFlight_) {
        co_await qCoro(this, &Realtime::renewalFinished);
        co_return;
    }
    if (!renew_) co_return;
    renewInFlight_ = true;
    // The copy keeps the callable and its captures alive while the coroutine is suspended, even if
    // setRenew replaces the member.
    const Renew renew = renew_;
    std::optional<RealtimeConfig> fresh;
    bool ok = true;
    try {
        fresh = co_await renew();
    } catch (const std::exception& e) {
        ok = false;
        qCInfo(lcRealtime) << "token renewal failed:" << e.what();
    } catch (...) {
        ok = false;
        qCInfo(lcRealtime) << "token renewal failed";
    }
    if (!self) co_return;
    renewInFlight_ = false;
    // A stop during the wait leaves no config, and the answer is dropped. An unchanged token keeps
    // its issue time, so its age goes on counting.
    if (ok && fresh && config_ && fresh->token != config_->token) {
        qCInfo(lcRealtime) << "token renewed";
        config_ = *fresh;
        tokenIssuedAtMs_ = clock_.nowMs();
        scheduleRenew();
    }
    // Emitted after failures too, or waiting callers would never resume, and after config_ is
    // updated, so that they see the new token.
    emit renewalFinished();
}

void Realtime::scheduleRenew() {
    renewTimer_.reset();
    if (!config_) return;
    const qint64 delayMs = renewDelaySeconds(config_->tokenTtlSeconds) * 1000;
    renewTimer_ = clock_.startTimer(delayMs, [this] {
        // Renewal only stores the token and leaves an open socket alone; the next openSocket uses
        // it.
        if (config_) renewDetached();
    });
}

}  // namespace quilta
