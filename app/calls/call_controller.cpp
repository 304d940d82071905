// CallController: the signal exchange with the calls interface: the serial drain chain, the
// bootstrap, the poll loop, applying incoming signals, sending the engine's signals with the
// candidate queues, and attach. Placing, answering and ending calls: call_controller_calls.cpp.
#include "calls/call_controller.h"

#include "calls/call_log.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api_exception.h"
#include "core/text/i18n.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>

#include <vector>

namespace quilta {

// One link of the serial chain: done once its operation has finished.
class CallSerialGate {
public:
    bool done = false;
    // Coroutines parked on this gate. The handles are resumed from here but not owned.
    std::vector<std::coroutine_handle<>> waiters;

    // The flag is set before the list is emptied, so a later arrival passes straight through
    // instead of parking where nobody would wake it. Taking the list out also means a second call
    // resumes nobody twice.
    void complete() {
        done = true;
        for (std::coroutine_handle<> h : std::exchange(waiters, {})) {
            // From the event loop, not from inside the operation that just ended.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
        }
    }

    struct Awaiter {
        // Shared ownership keeps the gate alive while someone waits on it, after serialTail_ has
        // moved on to a newer one.
        std::shared_ptr<CallSerialGate> gate;
        bool await_ready() const noexcept { return gate->done; }
        void await_suspend(std::coroutine_handle<> h) { gate->waiters.push_back(h); }
        void await_resume() const noexcept {}
    };
};

// A pause on the controller's clock (outside the anonymous namespace: it lives in a coroutine's
// frame).
struct CallClockSleep {
    Clock* clock;
    qint64 ms;
    // Stored in the awaiter so that the handle lasts as long as the pause.
    std::shared_ptr<ClockTimer> timer;
    // Suspends even for 0 ms, so a loop that sleeps here always goes through the clock.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { timer = clock->startTimer(ms, [h] { h.resume(); }); }
    void await_resume() const noexcept {}
};

namespace {

// A map as it is, or the JSON object a text holds; anything else an empty map.
QJsonObject callDecode(const QJsonValue& value) {
    if (value.isObject()) return value.toObject();
    // Text that does not begin with a brace is turned down without parsing, so a JSON array or
    // plain words give an empty map.
    if (value.isString() && value.toString().trimmed().startsWith(QLatin1Char('{'))) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && doc.isObject()) return doc.object();
    }
    return {};
}

// The SDP of a value: a map's "sdp", a text (or the "sdp" of the JSON object it holds).
QString callSdpOf(const QJsonValue& value) {
    if (value.isObject()) return asStr(value.toObject().value(QStringLiteral("sdp")));
    const QString text = asStr(value);
    // Leading blanks are skipped just to look at the first character; plain SDP is returned with
    // its own spacing and line ends untouched.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    if (text.mid(i).startsWith(QLatin1Char('{'))) return asStr(callDecode(text).value(QStringLiteral("sdp")));
    return text;
}

// A "signal_type" key wins over "type" whenever it is present, even with an empty value.
// Lower-casing lets "Answer" match the names handleSignal compares with.
QString callSignalType(const QJsonObject& signal) {
    const QJsonValue t = signal.contains(QStringLiteral("signal_type")) ? signal.value(QStringLiteral("signal_type"))
                                                                          : signal.value(QStringLiteral("type"));
    return asStr(t).toLower();
}

// Presence decides, not content: a null under data still hides the value in payload.
QJsonValue callDataOrPayload(const QJsonObject& data, const QJsonObject& payload, const QString& key) {
    return data.contains(key) ? data.value(key) : payload.value(key);
}

}  // namespace

CallController::CallController(Env env, QObject* parent)
    : QObject(parent), env_(std::move(env)), serialTail_(std::make_shared<CallSerialGate>()) {
    // The chain starts with a finished gate, so the first operation has nothing to wait for.
    serialTail_->done = true;
}

CallController::~CallController() = default;

Clock& CallController::clock() const { return env_.clock ? *env_.clock : Clock::I(); }

// An empty token stands for signed out throughout this class; having no token source counts the
// same.
QString CallController::token() const { return env_.token ? env_.token() : QString(); }

bool CallController::deadlinePending() const { return deadlineTimer_ && deadlineTimer_->isActive(); }

// The arguments are taken by value so that they live in the coroutine's frame while the request is
// under way.
QCoro::Task<QJsonObject> CallController::post(QString action, ApiParams params) {
    co_return co_await env_.calls(action, params);
}

// Every failure ends here. It is logged when failureLog has text and dropped silently when that is
// empty.
QCoro::Task<void> CallController::runPostQuietly(QString action, ApiParams params, QString failureLog) {
    try {
        co_await env_.calls(action, params);
    } catch (...) {
        if (!failureLog.isEmpty()) callLog(failureLog + callErrorLogText(std::current_exception()));
    }
}

void CallController::postQuietly(QString action, ApiParams params, QString failureLog) {
    fireAndForget(runPostQuietly(std::move(action), std::move(params), std::move(failureLog)));
}

// Runs operations one at a time in call order. Each call puts its own gate at the tail before it
// suspends and waits for the one it replaced: with A, B and C queued, B waits for A's gate and C
// for B's. An operation must not await serialized() itself, since it would wait for a gate that
// opens only after it has returned; that is why the steps below call bootstrap() directly.
QCoro::Task<void> CallController::serialized(std::function<QCoro::Task<void>()> operation) {
    QPointer<CallController> self(this);
    const std::shared_ptr<CallSerialGate> previous = serialTail_;
    const auto mine = std::make_shared<CallSerialGate>();
    serialTail_ = mine;
    CallSerialGate::Awaiter turn{previous};
    co_await turn;
    // The gate opens even when the controller has gone, or the links queued behind this one would
    // never resume.
    if (!self) {
        mine->complete();
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await operation();
    } catch (...) {
        failure = std::current_exception();
    }
    // Opened before the failure is passed on, so an operation that throws does not block those
    // after it. No member is touched from here, as the operation may have outlived the controller.
    mine->complete();
    if (failure) std::rethrow_exception(failure);
}

void CallController::drainSignals() { fireAndForget(drain()); }

QCoro::Task<void> CallController::drain() {
    if (token().isEmpty()) co_return;
    // Named, not written in place: GCC 12 destroys a std::function temporary of a co_await twice.
    const std::function<QCoro::Task<void>()> step = [this] { return drainStep(); };
    // The step captures this without a guard; serialized() calls it only after checking that the
    // controller still exists.
    co_await serialized(step);
}

QCoro::Task<void> CallController::drainStep() {
    // Signed out while this step waited its turn: no request goes out.
    if (token().isEmpty()) co_return;
    // The bootstrap takes up this whole turn, and a later drain does the first poll. If its
    // request fails, bootstrapped_ stays false and the next drain tries again.
    if (!bootstrapped_) {
        co_await bootstrap();
        co_return;
    }
    QPointer<CallController> self(this);
    try {
        const ApiParams params{{QStringLiteral("last_signal_id"), lastSignalId_}};
        const QJsonObject reply = co_await post(QStringLiteral("poll"), params);
        if (!self) co_return;
        QList<QJsonObject> batch;
        for (const QJsonValue& item : asList(reply.value(QStringLiteral("signals")))) {
            if (item.isObject()) batch << item.toObject();
        }
        // The cursor moves past the whole batch before any of it is applied.
        qint64 highest = lastSignalId_;
        // Ids may come in any order and the cursor never moves back: from 40, a batch of 41, 43
        // and 42 gives 43.
        for (const QJsonObject& signal : batch) highest = std::max(highest, asInt(signal.value(QStringLiteral("id"))));
        lastSignalId_ = highest;
        for (const QJsonObject& signal : batch) {
            // A signal that fails is logged; the rest of the batch still applies.
            try {
                co_await handleSignal(signal);
            } catch (...) {
                if (self) callLog(QStringLiteral("signal failed: ") + callErrorLogText(std::current_exception()));
            }
            // Applying a signal can suspend, and the controller may be destroyed meanwhile; the
            // remaining signals are then dropped.
            if (!self) co_return;
        }
    } catch (...) {
        if (self) callLog(QStringLiteral("poll falhou: ") + callErrorLogText(std::current_exception()));
    }
}

// Returning does not prove success: bootstrap() logs its failures instead of throwing, so a caller
// that depends on it must look at bootstrapped_.
QCoro::Task<void> CallController::ensureBootstrapped() {
    if (bootstrapped_) co_return;
    const std::function<QCoro::Task<void>()> step = [this] { return bootstrapUnlessDone(); };
    co_await serialized(step);
}

QCoro::Task<void> CallController::bootstrapUnlessDone() {
    // Checked again once the turn comes, because a drain ahead in the chain may have done the
    // bootstrap already.
    if (!bootstrapped_) co_await bootstrap();
}

// Squares local state with the server's in a fixed order: take the cursor, end an accepted session
// nobody here holds, drop a local ring the server no longer backs, then bring up the call it
// reports as incoming. It must run inside the serial chain, since it moves the same cursor as the
// poll.
QCoro::Task<void> CallController::bootstrap() {
    QPointer<CallController> self(this);
    try {
        const QJsonObject reply = co_await post(QStringLiteral("bootstrap"), ApiParams());
        if (!self) co_return;
        lastSignalId_ = std::max(lastSignalId_, asInt(reply.value(QStringLiteral("last_signal_id"))));
        bootstrapped_ = true;
        QJsonObject s = asMap(reply.value(QStringLiteral("active_session")));
        const qint64 sid = asInt(s.value(QStringLiteral("id")));
        const QString status = asStr(s.value(QStringLiteral("status")));
        // A session counts as held when it is the current one, the pushed one or the one ringing
        // now.
        const bool heldHere = sid > 0 && (sid == sessionId_ || sid == pushedSessionId_ ||
                                          (ringing() && incoming.value()->sessionId == sid));
        if (status == QLatin1String("accepted") && sid > 0 && !heldHere) {
            // The server counts this user in a call that nothing here runs (an answer that
            // failed, a run that quit mid-call): that call is over, or every later call would be
            // refused as busy.
            callLog(QStringLiteral("bootstrap: sessão ") + QString::number(sid) + QStringLiteral(" aceita sem chamada local; encerrando"));
            endedSession_ = sid;
            const std::shared_ptr<bool> none;
            co_await runEndOnServer(sid, QString(), none);
            if (!self) co_return;
            // Emptied so that the incoming branch below skips this session and the log shows none
            // active. sid and status keep their values for the check on the local ring.
            s = QJsonObject();
        }
        if (ringing() && !inCall()) {
            // A ring survives if the server still reports that same session as ringing, or reports
            // the pushed session as accepted. With session 7 ringing here and 9 on the server, 7
            // is torn down before 9 is looked at.
            const bool keep = (sid == incoming.value()->sessionId && status == QLatin1String("ringing")) ||
                              (sid == pushedSessionId_ && status == QLatin1String("accepted"));
            if (!keep) teardown(QStringLiteral("remote"));
        }
        if (!s.isEmpty() && asStr(s.value(QStringLiteral("direction"))) == QLatin1String("incoming") &&
            (status == QLatin1String("ringing") || (status == QLatin1String("accepted") && sid == pushedSessionId_))) {
            const QJsonObject other = asMap(s.value(QStringLiteral("other_user")));
            onPushIncoming(asStr(other.value(QStringLiteral("name"))), asInt(s.value(QStringLiteral("conversation_id"))),
                           asStr(s.value(QStringLiteral("call_mode"))) == QLatin1String("video"), sid);
            for (const QJsonValue& item : asList(reply.value(QStringLiteral("signals")))) {
                if (!item.isObject()) continue;
                const QJsonObject signal = item.toObject();
                const QString type = callSignalType(signal);
                if (asInt(signal.value(QStringLiteral("session_id"))) != sid) continue;
                // Only what is needed to connect is replayed. An invite is left out because the
                // call has just been handed to onPushIncoming.
                if (type != QLatin1String("offer") && type != QLatin1String("ice-candidate") && type != QLatin1String("ice")) continue;
                co_await handleSignal(signal);
                if (!self) co_return;
            }
            // The next poll fetches the newest signal once more.
            lastSignalId_ = lastSignalId_ > 0 ? lastSignalId_ - 1 : 0;
        }
        callLog(QStringLiteral("bootstrap last=") + QString::number(lastSignalId_) + QStringLiteral(" ativa=") +
                (s.isEmpty() ? QStringLiteral("false") : QStringLiteral("true")));
    } catch (...) {
        if (self) callLog(QStringLiteral("bootstrap falhou: ") + callErrorLogText(std::current_exception()));
    }
}

// Does nothing while a loop is running, so each invite and each sent offer can call it freely.
void CallController::startPolling() {
    if (polling_) return;
    polling_ = true;
    fireAndForget(pollLoop(++pollGeneration_));
}

void CallController::stopPolling() {
    polling_ = false;
    // Retires the loop by number as well as by flag. If loop 3 is asleep when polling stops and
    // starts again, the number goes to 4 and then 5; loop 3 wakes to find polling_ true but its
    // number stale, and leaves.
    ++pollGeneration_;
}

QCoro::Task<void> CallController::pollLoop(int generation) {
    QPointer<CallController> self(this);
    // self is tested first because the controller may have been destroyed during the sleep. The
    // pause begins after the drain has finished, so a slow request delays the next poll instead of
    // overlapping it.
    while (self && polling_ && pollGeneration_ == generation) {
        co_await drain();
        if (!self || !polling_ || pollGeneration_ != generation) co_return;
        co_await sleepMs(kPollMs);
    }
}

QCoro::Task<void> CallController::sleepMs(qint64 ms) {
    CallClockSleep pause{&clock(), ms, {}};
    co_await pause;
}

// Payload, session and data may each arrive as an object or as JSON text, so all three are decoded
// first. Apart from an invite, a signal that names a session other than the current one is
// dropped; one with no session id, or one that comes while there is no current session, goes
// through. Exceptions are left to the caller: drainStep logs them per signal.
QCoro::Task<void> CallController::handleSignal(QJsonObject signal) {
    QPointer<CallController> self(this);
    const QString type = callSignalType(signal);
    const qint64 sid = asInt(signal.value(QStringLiteral("session_id")));
    const QJsonObject payload = callDecode(signal.value(QStringLiteral("payload")));
    const QJsonObject session = callDecode(payload.value(QStringLiteral("session")));
    const QJsonObject data = callDecode(payload.value(QStringLiteral("data")));
    const qint64 conversation = asInt(session.value(QStringLiteral("conversation_id")));
    callLog(QStringLiteral("sinal ") + type + QStringLiteral(" session=") + QString::number(sid) + QStringLiteral(" conv=") +
            QString::number(conversation));

    // A signal of another call.
    if (type != QLatin1String("invite") && sessionId_ > 0 && sid > 0 && sid != sessionId_) co_return;

    if (type == QLatin1String("invite")) {
        // Refuses an invite without a session, one for another session during a call, and one for
        // a session already finished. While merely ringing, a new invite replaces the old ring.
        if (sid <= 0 || (inCall() && sid != sessionId_) || finished(sid)) co_return;
        outcome.set(nullptr);
        sessionId_ = sid;
        conversationId_ = conversation;
        // The local conversation comes first for name and picture, then the session's other_user;
        // a name still empty becomes the generic caller text.
        const std::optional<Conversation> conv =
            conversation >= 1 && env_.conversation ? env_.conversation(conversation) : std::nullopt;
        const QJsonObject other = asMap(session.value(QStringLiteral("other_user")));
        QString name = conv ? conv->displayName() : QString();
        if (name.isEmpty()) name = asStr(other.value(QStringLiteral("name")));
        if (name.isEmpty()) name = s(QStringLiteral("call_incoming_generic"));
        QString picture = conv ? conv->avatarUrl() : QString();
        if (picture.isEmpty()) picture = asStr(other.value(QStringLiteral("avatar_url")));
        // A missing call_mode means audio, and below anything other than "video" rings as audio
        // too.
        const QString mode = session.contains(QStringLiteral("call_mode")) ? asStr(session.value(QStringLiteral("call_mode")))
                                                                          : QStringLiteral("audio");
        IncomingCall ring;
        ring.sessionId = sid;
        ring.conversationId = conversation;
        ring.name = name;
        ring.avatarUrl = picture;
        ring.video = mode == QLatin1String("video");
        // The caller's colour as the chat lists give it: by the conversation, else the caller's id.
        ring.avatarSeed = conv ? conv->avatarSeed() : asInt(other.value(QStringLiteral("id")));
        // Set once the ring is complete and sessionId_ is in place, because setting it notifies
        // listeners.
        incoming.set(ring);
        const ApiParams received{{QStringLiteral("session_id"), sid}};
        postQuietly(QStringLiteral("call_received"), received, QString());
        startPolling();
    } else if (type == QLatin1String("offer")) {
        const QString sdp = callSdpOf(callDataOrPayload(data, payload, QStringLiteral("sdp")));
        if (sdp.isEmpty()) co_return;
        // The offer is parked first, and a newer one overwrites it. It is applied at once only if
        // awaitingOffer_ says something is waiting for it; otherwise it stays until
        // applyRemoteOfferAndAnswer is called.
        pendingRemoteOffer_ = sdp;
        if (awaitingOffer_) {
            awaitingOffer_ = false;
            co_await applyRemoteOfferAndAnswer();
        }
    } else if (type == QLatin1String("answer")) {
        tone(QStringLiteral("stop"));
        const QString sdp = callSdpOf(callDataOrPayload(data, payload, QStringLiteral("sdp")));
        if (!sdp.isEmpty() && engine.value()) {
            co_await env_.media->onRemoteAnswer(sdp);
            if (!self) co_return;
            // Raised only after the engine has taken the answer. Until then remote candidates are
            // queued, as they cannot be used without the remote description; the flush then hands
            // over those that came early.
            remoteDescriptionSet_ = true;
            co_await flushRemoteIce();
        }
    } else if (type == QLatin1String("ice-candidate") || type == QLatin1String("ice")) {
        QJsonValue candidate = callDataOrPayload(data, payload, QStringLiteral("candidate"));
        if (candidate.isString()) {
            const QJsonObject decoded = callDecode(candidate);
            // A text candidate must hold a JSON object; a bare candidate line is ignored.
            if (decoded.isEmpty()) co_return;
            candidate = decoded;
        }
        if (!candidate.isObject()) co_return;
        const QVariantMap map = candidate.toObject().toVariantMap();
        // Without an engine or a remote description the candidate waits in pendingRemoteIce_ for
        // flushRemoteIce.
        if (engine.value() && remoteDescriptionSet_) co_await env_.media->onRemoteIce(map);
        else pendingRemoteIce_ << map;
    } else if (type == QLatin1String("handled_elsewhere")) {
        // Stops the ring for this very session only. Once a call is running here the signal has no
        // effect.
        if (ringing() && incoming.value()->sessionId == sid && !inCall()) teardown(QStringLiteral("remote"));
    } else if (type == QLatin1String("accepted")) {
        tone(QStringLiteral("stop"));
        // The other side has picked up, so the deadline now covers connecting and carries
        // "failed", where the one set after the offer carries "missed".
        deadline(kConnectDeadlineMs, QStringLiteral("failed"));
        if (inCall()) active.set(active.value()->withAnswered(true));
    } else if (type == QLatin1String("received")) {
        if (inCall()) active.set(active.value()->withDelivered(true));
    } else if (type == QLatin1String("declined")) {
        if (env_.toast) env_.toast(s(QStringLiteral("call_declined")));
        teardown(QStringLiteral("declined"));
    } else if (type == QLatin1String("busy")) {
        if (env_.toast) env_.toast(s(QStringLiteral("call_busy")));
        teardown(QStringLiteral("busy"));
    } else if (type == QLatin1String("missed")) {
        if (env_.toast) env_.toast(s(QStringLiteral("call_missed")));
        teardown(QStringLiteral("missed"));
    } else if (type == QLatin1String("ended") || type == QLatin1String("cancelled") ||
               type == QLatin1String("tarvo_group_finished")) {
        teardown(QStringLiteral("remote"));
    }
}

// Sends what the engine produces: an offer, an answer or a local candidate; other types are
// ignored. No exception leaves it, as failures are dealt with in the catch at the end.
QCoro::Task<void> CallController::sendCallSignal(QVariantMap event) {
    QPointer<CallController> self(this);
    const QString type = event.value(QStringLiteral("type")).toString();
    if (token().isEmpty()) {
        callLog(QStringLiteral("sem token — sinal ") + type + QStringLiteral(" descartado"));
        co_return;
    }
    // Noted before any request, so that a different value afterwards shows the call has ended in
    // the meantime.
    const int generation = generation_;
    try {
        if (type == QLatin1String("call_offer")) {
            if (!conversationId_) co_return;
            const qint64 conversation = *conversationId_;
            const std::optional<Conversation> conv = env_.conversation ? env_.conversation(conversation) : std::nullopt;
            // 0 stands for an unknown counterpart, in which case to_user_id is left out of the
            // request.
            const qint64 receiver = conv && conv->counterpartId() ? *conv->counterpartId() : 0;
            const bool video = active.value() && active.value()->isVideo();
            ApiParams params{{QStringLiteral("conversation_id"), conversation}};
            if (receiver > 0) params.set(QStringLiteral("to_user_id"), receiver);
            params.set(QStringLiteral("sdp"), event.value(QStringLiteral("sdp")).toString());
            // The same choice goes out under two keys with different words: a call without video
            // is "voice" here and "audio" in call_mode.
            params.set(QStringLiteral("call_type"), video ? QStringLiteral("video") : QStringLiteral("voice"));
            params.set(QStringLiteral("call_mode"), video ? QStringLiteral("video") : QStringLiteral("audio"));
            const QJsonObject reply = co_await post(QStringLiteral("call_offer"), params);
            if (!self) co_return;
            const QJsonValue ok = reply.value(QStringLiteral("ok"));
            // Only a boolean true counts as success; a 1 or a "true" text is refused. The
            // exception goes to this function's own catch, so a refusal inside a normal reply ends
            // the call like a failed request does.
            if (!(ok.isBool() && ok.toBool())) {
                throw ApiException(200, asStr(reply.value(QStringLiteral("error")), QStringLiteral("call_offer_failed")), reply);
            }
            const qint64 sid = asInt(reply.value(QStringLiteral("session_id")));
            // Leaves before sessionId_ is written, so a late reply cannot put its session in the
            // place of a newer call's.
            if (generation_ != generation) {
                // Ended while the server was answering: end the session it made.
                if (sid > 0) endOnServer(sid);
                co_return;
            }
            // Must come before the flush below, which sends nothing without a session id.
            if (sid > 0) sessionId_ = sid;
            callLog(QStringLiteral("offer enviada session=") + QString::number(sid) + QStringLiteral(" conv=") +
                    QString::number(conversation));
            startPolling();
            deadline(kRingDeadlineMs, QStringLiteral("missed"));
            co_await flushPendingIceCandidates();
        } else if (type == QLatin1String("call_answer")) {
            if (sessionId_ < 1) co_return;
            const ApiParams params{{QStringLiteral("session_id"), sessionId_},
                                   {QStringLiteral("sdp"), event.value(QStringLiteral("sdp")).toString()}};
            co_await post(QStringLiteral("call_answer"), params);
            if (!self) co_return;
            // The held candidates follow once the answer has been posted.
            co_await flushPendingIceCandidates();
        } else if (type == QLatin1String("call_ice")) {
            const QVariantMap candidate = event.value(QStringLiteral("candidate")).toMap();
            if (candidate.isEmpty()) co_return;
            // A caller has no session id until the offer's reply arrives, yet the engine may
            // already produce candidates. They wait here for flushPendingIceCandidates.
            if (sessionId_ < 1) {
                pendingLocalIce_ << candidate;
                co_return;
            }
            const ApiParams params{{QStringLiteral("session_id"), sessionId_},
                                   {QStringLiteral("candidate"), callJsonText(candidate)}};
            co_await post(QStringLiteral("call_ice"), params);
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!self) co_return;
        callLog(QStringLiteral("envio de ") + type + QStringLiteral(" falhou: ") + callErrorLogText(error));
        // A lost answer or candidate is just logged. A failed offer ends the call, unless that
        // call has ended already.
        if (type != QLatin1String("call_offer") || generation_ != generation) co_return;
        QString code;
        try {
            std::rethrow_exception(error);
        } catch (const ApiException& e) {
            code = e.code();
            const int status = e.status();
            // Statuses 0, 403 and 404 show the error's own text and the rest a general message, so
            // a 200 reply without ok falls under the latter.
            if (env_.toast)
                env_.toast(status == 0 || status == 403 || status == 404 ? callApiErrorText(error) : s(QStringLiteral("toast_call_failed")));
        } catch (...) {
            if (env_.toast) env_.toast(s(QStringLiteral("toast_call_failed")));
        }
        // Either busy code ends the call as "busy". An error that is not an ApiException leaves
        // the code empty and ends it as "failed".
        teardown(code == QLatin1String("callee_busy") || code == QLatin1String("caller_busy") ? QStringLiteral("busy")
                                                                                           : QStringLiteral("failed"));
    }
}

QCoro::Task<void> CallController::flushPendingIceCandidates() {
    if (sessionId_ <= 0 || pendingLocalIce_.isEmpty()) co_return;
    QPointer<CallController> self(this);
    // Taken out before the first await, so a second flush started meanwhile cannot send the same
    // candidates again.
    const QList<QVariantMap> held = std::exchange(pendingLocalIce_, {});
    // Copied so that the whole list goes to one session, even if sessionId_ changes between
    // requests.
    const qint64 sid = sessionId_;
    for (const QVariantMap& candidate : held) {
        // Caught per candidate: one that fails does not hold back the rest.
        try {
            const ApiParams params{{QStringLiteral("session_id"), sid}, {QStringLiteral("candidate"), callJsonText(candidate)}};
            co_await post(QStringLiteral("call_ice"), params);
        } catch (...) {
        }
        if (!self) co_return;
    }
    callLog(QString::number(held.size()) + QStringLiteral(" candidatos ICE represados enviados"));
}

QCoro::Task<void> CallController::flushRemoteIce() {
    // Without an engine the queue is left as it is, so nothing is lost before there is one to
    // receive it.
    if (!engine.value() || pendingRemoteIce_.isEmpty()) co_return;
    QPointer<CallController> self(this);
    const QList<QVariantMap> held = std::exchange(pendingRemoteIce_, {});
    for (const QVariantMap& candidate : held) {
        try {
            co_await env_.media->onRemoteIce(candidate);
        } catch (...) {
        }
        if (!self) co_return;
    }
}

QCoro::Task<void> CallController::applyRemoteOfferAndAnswer() {
    if (pendingRemoteOffer_.isEmpty() || !engine.value()) co_return;
    QPointer<CallController> self(this);
    // Taken after the check above, so an offer that comes before the engine stays pending, and one
    // that is taken is applied once. If the engine throws, the error reaches the caller and
    // remoteDescriptionSet_ is not raised.
    const QString sdp = std::exchange(pendingRemoteOffer_, {});
    co_await env_.media->onRemoteOffer(sdp);
    if (!self) co_return;
    remoteDescriptionSet_ = true;
    co_await flushRemoteIce();
}

// Gives the whole list or none: a failure yields an empty list rather than an exception, so
// callers need no handling of their own.
QCoro::Task<QVariantList> CallController::fetchIceServers() {
    QVariantList out;
    try {
        const QJsonObject reply = co_await post(QStringLiteral("ice_servers"), ApiParams());
        for (const QJsonValue& item : asList(reply.value(QStringLiteral("ice_servers")))) {
            if (!item.isObject()) continue;
            const QJsonObject entry = item.toObject();
            const QJsonValue urlsValue = entry.value(QStringLiteral("urls"));
            QStringList urls;
            // A single text becomes a list of one. Empty entries are removed next, and a server
            // left with no URL is skipped.
            if (urlsValue.isArray()) {
                for (const QJsonValue& u : urlsValue.toArray()) urls << asStr(u);
            } else {
                urls << asStr(urlsValue);
            }
            urls.removeAll(QString());
            if (urls.isEmpty()) continue;
            out << QVariantMap{{QStringLiteral("urls"), urls},
                               {QStringLiteral("username"), asStr(entry.value(QStringLiteral("username")))},
                               {QStringLiteral("credential"), asStr(entry.value(QStringLiteral("credential")))}};
        }
    } catch (...) {
        callLog(QStringLiteral("ice_servers falhou: ") + callErrorLogText(std::current_exception()));
        out.clear();
    }
    co_return out;
}

void CallController::attach() {
    if (attached_) return;
    attached_ = true;
    if (env_.onAttach) env_.onAttach(*this);
    connect(&env_.media->events(), &CallEventBus::callEvent, this, [this](const QVariantMap& event) {
        // Exceptions are stopped here because Qt does not support them leaving a slot.
        try {
            onEngineEvent(event);
        } catch (...) {
            callLog(QStringLiteral("evento falhou: ") + callErrorLogText(std::current_exception()));
        }
    });
    // When signed in, this starts the bootstrap at once instead of waiting for the first idle
    // tick.
    if (!token().isEmpty()) drainSignals();
    connect(&incoming, &ObservableBase::changed, this, &CallController::desktopIncomingChanged);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &CallController::endBeforeQuit);
    armIdleDrain();
}

// Rearms itself at each firing, which keeps a slow drain going between calls. While the poll loop
// runs the tick does nothing but rearm.
void CallController::armIdleDrain() {
    idleDrainTimer_ = clock().startTimer(kIdleDrainMs, [this] {
        if (!polling_) drainSignals();
        armIdleDrain();
    });
}

void CallController::onSessionEnd() {
    // Signed out: nothing is sent; the next sign-in's bootstrap ends what the server still holds.
    endedSession_ = sessionId_;
    teardown(QStringLiteral("local"));
    // The next sign-in asks the server afresh: a call still ringing then rings again.
    finishedSessions_.clear();
    outcome.set(nullptr);
    bootstrapped_ = false;
    // Must go back to 0, because bootstrap keeps the larger of the two cursors: an old 900 would
    // win over a new sign-in's 12 and stay in use.
    lastSignalId_ = 0;
}

}  // namespace quilta
