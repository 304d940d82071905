// CallController: placing, announcing, answering, declining and ending calls; teardown, the
// deadlines, the tones, the media engine's events, the ring listener, and microphone, camera and
// audio output.
#include "calls/call_controller.h"

#include "calls/call_log.h"
#include "calls/call_session_look.h"
#include "calls/media/call_engine_types.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api_exception.h"
#include "core/text/i18n.h"
#include "widgets/toast.h"

#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>

namespace quilta {

namespace {

// Runs a request of the engine whose failure does not matter.
QCoro::Task<void> callIgnoringFailure(QCoro::Task<void> task) {
    // The exception ends here, so the wrapped task can be handed to fireAndForget; the teardown
    // paths use this for dispose().
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

}  // namespace

// Returns a changed copy, so the caller publishes the result with engine.set(). For a voice call
// the video source is left empty and cameraFound false, whatever the map says about video.
CallEngineState CallEngineState::withSources(const QVariantMap& sources) const {
    CallEngineState next = *this;
    next.audioSource = sources.value(QStringLiteral("audio")).toString();
    next.videoSource = video ? sources.value(QStringLiteral("video")).toString() : QString();
    next.microphoneFound = sources.value(QStringLiteral("audioFound")).toBool();
    next.cameraFound = video && sources.value(QStringLiteral("videoFound")).toBool();
    // Asked of the copy, after its sources are filled in, so the answer reflects the new sources
    // and not the old ones.
    if (next.noCamera()) next.localVideo = false;
    return next;
}

QString CallController::micDeniedText() {
    return quilta::tr("permissão do microfone negada", "マイクの権限がありません", "microphone permission denied");
}

// The detail becomes the one argument of the translated sentence; callers pass micDeniedText() or
// the result of errText().
QString CallController::mediaFailedText(const QString& detail) {
    const QVariantList args{detail};
    return s(QStringLiteral("toast_call_media_failed"), args);
}

// Rethrows the stored exception to choose the text by its type. The specific handlers stand before
// std::exception, so the generic what() text is a last resort. Nothing is logged here: the callers
// that toast this text log the error themselves first.
QString CallController::errText(std::exception_ptr error) {
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException&) {
        return apiErrorText(error);
    } catch (const CallEngineError& e) {
        // The engine's own text (GStreamer's, often) goes to the log; the person reads ours.
        if (e.message().startsWith(QLatin1String("media element missing")))
            return quilta::tr("falta um componente de áudio e vídeo neste computador", "このコンピューターに音声・映像の部品が足りません",
                              "a sound and video component is missing on this computer");
        return quilta::tr("o som e a imagem da chamada não puderam ser preparados", "通話の音声と映像を準備できませんでした",
                          "the call's sound and picture could not be set up");
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("unknown error");
    }
    // Strips the wrapper from texts of the form PlatformException(code, message, null, null). For
    // "PlatformException(mic, No device, null, null)" the head pattern removes
    // "PlatformException(mic, " and the tail pattern removes ", null, null)", which leaves "No
    // device".
    if (text.startsWith(QLatin1String("PlatformException("))) {
        static const QRegularExpression head(QStringLiteral("^PlatformException\\([^,]*,\\s*"));
        static const QRegularExpression tail(QStringLiteral(",\\s*null.*$"));
        text.remove(head);
        text.remove(tail);
    }
    return text;
}

// The seed is fixed at 0, so the same session gives the same id each time it is computed in this
// process. The casts keep the low 32 bits, so the id may be negative.
int CallController::callNotificationId(qint64 sessionId) {
    return int(uint(qHash(QStringLiteral("call-") + QString::number(sessionId), 0)));
}

// One call at a time: a start during a ring or a call is dropped silently. runStartCall sets
// active before its first wait, so a second tap already finds inCall() true.
QCoro::Task<void> CallController::startCall(qint64 conversationId, bool video) {
    if (inCall() || ringing()) co_return;
    co_await runStartCall(conversationId, video);
}

// Places a call: publishes it at once for the screen, then asks for permissions, bootstraps
// signalling, fetches the ICE servers, starts the engine and creates the offer. After each wait it
// checks that the controller still exists and that the generation is still its own, since a
// hang-up may have happened meanwhile.
QCoro::Task<void> CallController::runStartCall(qint64 conversationId, bool video) {
    QPointer<CallController> self(this);
    outcome.set(nullptr);
    const std::optional<Conversation> conv = env_.conversation ? env_.conversation(conversationId) : std::nullopt;
    ActiveCallSession call;
    call.conversationId = conversationId;
    call.name = conv ? conv->displayName() : s(QStringLiteral("call_incoming_generic"));
    call.avatarUrl = conv ? conv->avatarUrl() : QString();
    call.avatarSeed = conv ? conv->avatarSeed() : 0;
    call.isGroup = conv && conv->isGroup();
    call.callType = video ? QStringLiteral("video") : QStringLiteral("voice");
    call.startedAt = QDateTime::fromMSecsSinceEpoch(clock().nowMs());
    active.set(call);
    // The number this call is known by. If it is 5 here and the user hangs up during the
    // permission question, teardown raises it to 6 and the code after that wait returns without
    // touching the state.
    const int generation = ++generation_;

    // Checked only after active is set, so teardown sees a call in progress, publishes an outcome
    // and closes the call again.
    if (token().isEmpty()) {
        if (env_.toast) env_.toast(s(QStringLiteral("toast_call_session_missing")));
        teardown(QStringLiteral("local"));
        co_return;
    }
    // Candidates left from earlier signalling must not be used in this call. The session id goes
    // back to 0, and while it is 0 endOnServer() sends nothing, so a failure this early makes no
    // request.
    pendingLocalIce_.clear();
    pendingRemoteIce_.clear();
    remoteDescriptionSet_ = false;
    sessionId_ = 0;
    pushedSessionId_ = 0;
    conversationId_ = conversationId;

    try {
        const CallPermissions permissions = co_await env_.media->requestPermissions(video);
        if (!self || generation_ != generation) co_return;
        if (!permissions.audio) {
            if (env_.toast) env_.toast(mediaFailedText(micDeniedText()));
            teardown(QStringLiteral("local"));
            co_return;
        }
        // Signalling is set up before the engine starts, and so before this call's offer can go
        // out.
        co_await ensureBootstrapped();
        if (!self || generation_ != generation) co_return;
        const QVariantList servers = co_await fetchIceServers();
        if (!self || generation_ != generation) co_return;
        const QVariantMap started = co_await env_.media->start(false, servers, video);
        if (!self) co_return;
        // The call ended while the engine was starting. teardown() disposes the engine only when
        // engine holds a value, and that is set further down, so this path has to release what
        // start() has just made.
        if (generation_ != generation) {
            fireAndForget(callIgnoringFailure(env_.media->dispose()));
            co_return;
        }
        CallEngineState state;
        state.video = video;
        state.localVideo = started.value(QStringLiteral("localVideo")).toBool();
        // Only an explicit false means the back camera; a missing "front" entry counts as the
        // front one.
        state.frontCamera = started.value(QStringLiteral("front")) != QVariant(false);
        // From here on teardown() sees an engine state and takes over disposing the engine.
        engine.set(state.withSources(started));
        fireAndForget(refreshAudioRoutes());
        tone(QStringLiteral("ringback"));
        // The offer does not come back as a result here: the engine reports it as a call_offer
        // event, which onEngineEvent() passes to sendCallSignal().
        co_await env_.media->createOffer();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!self) co_return;
        callLog(QStringLiteral("engine setup failed: ") + callErrorLogText(error));
        // An error that belongs to a call already over is only logged. Otherwise a late failure
        // would show a toast and tear down whatever came after it.
        if (generation_ == generation) {
            if (env_.toast) env_.toast(mediaFailedText(errText(error)));
            teardown(QStringLiteral("failed"));
        }
    }
}

// Shows a ring. A repeat of the ring on screen and a ring during a call are ignored; a ring of
// another session takes the place of the one shown.
void CallController::onPushIncoming(const QString& name, qint64 conversationId, bool video, qint64 sessionId) {
    if (sessionId <= 0 || (ringing() && incoming.value()->sessionId == sessionId) || inCall()) return;
    if (finished(sessionId)) {
        callLog(QStringLiteral("ring of ended session ") + QString::number(sessionId) + QStringLiteral(" ignored"));
        return;
    }
    // An id below 1 means no known conversation, so no lookup is made. The name shown is the
    // conversation's, else the one delivered with the ring, else the generic text.
    const std::optional<Conversation> conv =
        conversationId >= 1 && env_.conversation ? env_.conversation(conversationId) : std::nullopt;
    sessionId_ = sessionId;
    conversationId_ = conversationId;
    QString shown = conv ? conv->displayName() : QString();
    if (shown.isEmpty()) shown = name;
    if (shown.isEmpty()) shown = s(QStringLiteral("call_incoming_generic"));
    incoming.set(IncomingCall{sessionId, conversationId, shown, conv ? conv->avatarUrl() : QString(), video,
                              conv ? conv->avatarSeed() : 0});
    postQuietly(QStringLiteral("call_received"), ApiParams{{QStringLiteral("session_id"), sessionId}}, QString());
    startPolling();
}

QCoro::Task<void> CallController::acceptIncomingCall(bool fromSystem) {
    if (!ringing()) co_return;
    co_await runAccept(fromSystem);
}

// Turns the ring into an active call, tells the server, then prepares the engine. The generation
// is not raised here: the call keeps the ring's number, and only a teardown or a new call makes
// the waits below give up.
QCoro::Task<void> CallController::runAccept(bool /*fromSystem: no system call screen on the desktop*/) {
    QPointer<CallController> self(this);
    // A copy, because incoming is emptied a few lines down while the ring's data is needed until
    // the end.
    const IncomingCall ring = *incoming.value();
    tone(QStringLiteral("stop"));
    const std::optional<Conversation> conv =
        ring.conversationId >= 1 && env_.conversation ? env_.conversation(ring.conversationId) : std::nullopt;
    incoming.set(std::nullopt);
    sessionId_ = ring.sessionId;
    conversationId_ = ring.conversationId;
    ActiveCallSession call;
    call.conversationId = ring.conversationId;
    call.name = ring.name;
    call.avatarUrl = ring.avatarUrl;
    call.avatarSeed = ring.avatarSeed;
    call.isGroup = conv && conv->isGroup();
    call.callType = ring.video ? QStringLiteral("video") : QStringLiteral("voice");
    call.startedAt = QDateTime::fromMSecsSinceEpoch(clock().nowMs());
    call.answered = true;
    active.set(call);
    cancelCallNotification(ring.sessionId);
    // Armed before the first request, so the 30 s cover the accept request, the permission
    // question, the ICE servers and the engine start as well as the connection itself.
    deadline(kConnectDeadlineMs, QStringLiteral("failed"));

    const int generation = generation_;
    try {
        const ApiParams respond{{QStringLiteral("session_id"), ring.sessionId}, {QStringLiteral("decision"), QStringLiteral("accept")}};
        co_await post(QStringLiteral("respond_call"), respond);
        if (!self || generation_ != generation) co_return;
        const CallPermissions permissions = co_await env_.media->requestPermissions(ring.video);
        if (!self || generation_ != generation) co_return;
        if (!permissions.audio) {
            if (env_.toast) env_.toast(mediaFailedText(micDeniedText()));
            // The accept has already reached the server, so the session must be ended there.
            // teardown() asks for the same end again, but endOnServer() remembers the id and sends
            // nothing the second time.
            endOnServer(ring.sessionId);
            teardown(QStringLiteral("local"));
            co_return;
        }
        const QVariantList servers = co_await fetchIceServers();
        if (!self || generation_ != generation) co_return;
        const QVariantMap started = co_await env_.media->start(false, servers, ring.video);
        if (!self) co_return;
        // As in runStartCall(): engine is not set yet, so teardown() could not dispose what this
        // start made.
        if (generation_ != generation) {
            fireAndForget(callIgnoringFailure(env_.media->dispose()));
            co_return;
        }
        CallEngineState state;
        state.video = ring.video;
        state.localVideo = started.value(QStringLiteral("localVideo")).toBool();
        state.frontCamera = started.value(QStringLiteral("front")) != QVariant(false);
        engine.set(state.withSources(started));
        fireAndForget(refreshAudioRoutes());
        startPolling();
        // The caller's offer may have arrived before the engine was ready, in which case it was
        // kept and is answered now.
        if (!pendingRemoteOffer_.isEmpty()) {
            co_await applyRemoteOfferAndAnswer();
        } else {
            // Raised before the drain, so the signals it fetches already find the flag set.
            // Draining at once saves waiting for the next poll.
            awaitingOffer_ = true;
            drainSignals();
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!self) co_return;
        callLog(QStringLiteral("falha ao atender: ") + callErrorLogText(error));
        if (generation_ == generation) {
            if (env_.toast) env_.toast(mediaFailedText(errText(error)));
            teardown(QStringLiteral("failed"));
        }
    }
}

// The ring disappears before the request is sent, so the user does not wait for the network. A
// failed rejection is logged and the ring is torn down all the same.
QCoro::Task<void> CallController::declineIncomingCall() {
    if (!ringing()) co_return;
    QPointer<CallController> self(this);
    const qint64 sid = incoming.value()->sessionId;
    incoming.set(std::nullopt);
    if (!token().isEmpty()) {
        try {
            const ApiParams reject{{QStringLiteral("session_id"), sid}};
            co_await post(QStringLiteral("call_reject"), reject);
        } catch (...) {
            if (self) callLog(QStringLiteral("hangup falhou: ") + callErrorLogText(std::current_exception()));
        }
        if (!self) co_return;
    }
    // With incoming already empty, teardown() works from sessionId_. With no active call it
    // publishes no outcome, sends no call_end and plays no closing tone.
    teardown(QStringLiteral("local"));
}

// Keeps the latest 32 ids in order of ending: the 33rd pushes out the first. An id already listed
// keeps its place, and 0 stands for no session and is not noted.
void CallController::noteFinished(qint64 sessionId) {
    if (sessionId <= 0 || finishedSessions_.contains(sessionId)) return;
    finishedSessions_.append(sessionId);
    if (finishedSessions_.size() > 32) finishedSessions_.removeFirst();
}

void CallController::clearActiveCall() {
    // Must come before teardown(), which clears both the session id and the ring. ringing()
    // chooses between rejecting a call not yet answered and ending one in progress.
    if (sessionId_ > 0) hangUp(sessionId_, ringing());
    teardown(QStringLiteral("local"));
}

void CallController::hangUp(qint64 sessionId, bool reject) {
    if (!reject) {
        endOnServer(sessionId);
        return;
    }
    postQuietly(QStringLiteral("call_reject"), ApiParams{{QStringLiteral("session_id"), sessionId}},
                QStringLiteral("hangup falhou: "));
}

// Only the last ended session is remembered. It is marked before the request goes out, so a second
// end that comes while the first is on its way is dropped; a request that fails is not repeated.
void CallController::endOnServer(qint64 sessionId, const QString& reason) {
    if (sessionId <= 0 || sessionId == endedSession_) return;
    endedSession_ = sessionId;
    fireAndForget(runEndOnServer(sessionId, reason, nullptr));
}

// Takes its arguments by value because it outlives the caller. After the wait it uses only those
// copies and no member of the controller.
QCoro::Task<void> CallController::runEndOnServer(qint64 sessionId, QString reason, std::shared_ptr<bool> done) {
    ApiParams params{{QStringLiteral("session_id"), sessionId}};
    if (!reason.isEmpty()) params.set(QStringLiteral("reason"), reason);
    try {
        co_await env_.calls(QStringLiteral("call_end"), params);
    } catch (...) {
        callLog(QStringLiteral("hangup falhou: ") + callErrorLogText(std::current_exception()));
    }
    // Set after a failure too, so endBeforeQuit() does not wait out its full limit for a request
    // that is already over.
    if (done) *done = true;
}

void CallController::endBeforeQuit() {
    const qint64 sid = sessionId_;
    // With no call, no session id, a session already ended or no token there is nothing to send,
    // so the local cleanup is enough.
    if (!inCall() || sid <= 0 || sid == endedSession_ || token().isEmpty()) {
        teardown(QStringLiteral("local"));
        return;
    }
    // Marked by hand because runEndOnServer() is called directly; without it the teardown() below
    // would send a second call_end.
    endedSession_ = sid;
    // The event loop is about to stop: wait here (briefly) for the request to go out.
    auto done = std::make_shared<bool>(false);
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The upper limit: quitting is held up for at most about two seconds when the server does not
    // answer. The flag is shared, so a request that finishes later still has somewhere to write.
    guard.start(2000);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, done] {
        if (*done) loop.quit();
    });
    poll.start(10);
    fireAndForget(runEndOnServer(sid, QString(), done));
    // A request that finished without suspending has already set the flag, and then the loop is
    // not entered.
    if (!*done) loop.exec();
    teardown(QStringLiteral("local"));
}

// Ends whatever is going on and returns the controller to idle; with no call it still clears the
// state and raises the generation. What the later steps need (in call or not, media connected, the
// session ids) is read first, because the resets below wipe it.
void CallController::teardown(const QString& reason) {
    deadlineTimer_.reset();
    const bool wasInCall = inCall();
    const bool mediaConnected = media.value().connectedAt.has_value();
    // A call the other side ended says so for a moment, with how long it lasted, rather than
    // simply vanishing.
    if (wasInCall && mediaConnected && reason == QLatin1String("remote") && env_.toast) {
        // Whole seconds, rounded down: connected at 10,000 ms and ended at 75,900 ms gives 65.
        const qint64 seconds = (clock().nowMs() - media.value().connectedAt->toMSecsSinceEpoch()) / 1000;
        env_.toast(w(QStringLiteral("call_ended")) + QStringLiteral(" · ") + callDuration(seconds));
    }
    tone(QStringLiteral("stop"));
    if (wasInCall) outcome.set(std::make_shared<const CallOutcome>());
    // The session in use and the one ringing are usually the same, but both are kept so that each
    // is noted as finished and has its notification cancelled.
    const qint64 sid = sessionId_;
    const qint64 ringingSid = ringing() ? incoming.value()->sessionId : 0;
    noteFinished(sid);
    noteFinished(ringingSid);
    // A call that ends here (a failure of the media or the engine, a hang-up, a deadline) ends on
    // the server as well, or the server would keep this user busy; calls the server ended
    // already are not ended again.
    const bool endedByServer = reason == QLatin1String("remote") || reason == QLatin1String("declined") ||
                               reason == QLatin1String("busy") || reason == QLatin1String("missed");
    // Only "failed" is passed on as a reason; a local hang-up sends call_end without one. When
    // hangUp() or deadline() has already ended this session, endOnServer() drops the repeat.
    if (wasInCall && !endedByServer && !token().isEmpty())
        endOnServer(sid, reason == QLatin1String("failed") ? reason : QString());
    // Makes pending waits and deadlines of this call stale: they compare the number they captured
    // with this one and stop.
    ++generation_;
    muted.set(false);
    media.set(CallMediaState::idle());
    audioRoutes.set(std::nullopt);
    // A value here means start() has finished and its result was taken over. A start still under
    // way is disposed by runStartCall() or runAccept() when it resumes and finds the generation
    // changed.
    if (engine.value()) {
        fireAndForget(callIgnoringFailure(env_.media->dispose()));
        engine.set(std::nullopt);
    }
    conversationId_.reset();
    sessionId_ = 0;
    pushedSessionId_ = 0;
    pendingRemoteOffer_.clear();
    awaitingOffer_ = false;
    pendingLocalIce_.clear();
    pendingRemoteIce_.clear();
    remoteDescriptionSet_ = false;
    active.set(std::nullopt);
    incoming.set(std::nullopt);
    stopPolling();
    cancelCallNotification(sid);
    if (ringingSid != sid) cancelCallNotification(ringingSid);
    // A ring that was declined or withdrawn ends without a closing tone.
    if (!wasInCall) return;
    // Comes after incoming is cleared, because desktopIncomingChanged() answers an empty ring with
    // "stop", which would cut this tone off. Busy and declined share one tone; other endings
    // except "missed" play "ended" only when media had connected.
    if (reason == QLatin1String("busy") || reason == QLatin1String("declined")) tone(QStringLiteral("busy"));
    else if (reason == QLatin1String("missed")) tone(QStringLiteral("missed"));
    else tone(mediaConnected ? QStringLiteral("ended") : QStringLiteral("stop"));
}

// There is one deadline at a time; a new one replaces the last. It ends the call only if, at that
// moment, the call is the same one and its media is not connected or is still reconnecting.
void CallController::deadline(int ms, const QString& reason) {
    deadlineTimer_.reset();
    const int generation = generation_;
    deadlineTimer_ = clock().startTimer(ms, [this, generation, reason] {
        if (generation_ != generation || !inCall()) return;
        const CallMediaState m = media.value();
        if (m.connectedAt && !m.reconnecting) return;
        // Needed for "missed": teardown() counts that as ended by the server and would send
        // nothing. For "failed" teardown() would send the end itself, and the remembered id keeps
        // it to one request.
        endOnServer(sessionId_, reason);
        teardown(reason);
    });
}

void CallController::tone(const QString& kind) { fireAndForget(runTone(kind)); }

// A tone that cannot be played is only logged, so it never stops the call step that asked for it.
QCoro::Task<void> CallController::runTone(QString kind) {
    try {
        co_await env_.media->callTone(kind);
    } catch (...) {
        callLog(QStringLiteral("tone ") + kind + QStringLiteral(" failed: ") + callErrorLogText(std::current_exception()));
    }
}

void CallController::cancelCallNotification(qint64 sessionId) {
    if (sessionId <= 0 || !env_.cancelNotification) return;
    try {
        env_.cancelNotification(callNotificationId(sessionId));
    } catch (...) {
    }
}

// Turns engine reports into the media state and the reconnect deadline. Reports that arrive after
// teardown, or before the engine state is set, are ignored.
void CallController::onMediaState(bool connected) {
    if (!inCall() || !engine.value()) return;
    const CallMediaState m = media.value();
    if (connected) {
        deadlineTimer_.reset();
        if (!m.connectedAt) tone(QStringLiteral("connected"));
        // The ice_state and connection events can both report the same connection; the second
        // changes nothing and plays no second tone.
        if (m.connectedAt && !m.reconnecting) return;
        CallMediaState next;
        // After a reconnection the first connection time is kept, so the duration includes the
        // gap: connected at 0 s, lost at 40 s, back at 50 s and ended at 100 s counts as 100 s.
        next.connectedAt = m.connectedAt ? m.connectedAt : QDateTime::fromMSecsSinceEpoch(clock().nowMs());
        media.set(next);
        return;
    }
    // Only the first loss counts. With DISCONNECTED at 0 s and FAILED at 10 s the call still ends
    // at 30 s, not 40. A loss before media has ever connected leaves the running deadline as it
    // is.
    if (m.connectedAt && !m.reconnecting) {
        media.set(CallMediaState{m.connectedAt, true});
        // Media that does not come back ends the call instead of leaving it reconnecting.
        deadline(kReconnectDeadlineMs, QStringLiteral("failed"));
    }
}

// Sorts the engine's events: signals go to the server, the others update the published state.
// Where an event changes the engine state it works on a copy and sets it whole, and does nothing
// when there is no engine state, so a late event cannot bring back an ended call.
void CallController::onEngineEvent(const QVariantMap& event) {
    const QString type = event.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("call_offer") || type == QLatin1String("call_answer") || type == QLatin1String("call_ice")) {
        fireAndForget(sendCallSignal(event));
    } else if (type == QLatin1String("remote_video")) {
        if (engine.value()) {
            CallEngineState next = *engine.value();
            next.remoteVideo = true;
            engine.set(next);
        }
    } else if (type == QLatin1String("local_video")) {
        if (engine.value()) {
            CallEngineState next = *engine.value();
            next.localVideo = true;
            next.frontCamera = event.value(QStringLiteral("front")) != QVariant(false);
            engine.set(next);
        }
    } else if (type == QLatin1String("local_sources")) {
        if (engine.value()) engine.set(engine.value()->withSources(event));
    } else if (type == QLatin1String("ice_state")) {
        const QString state = event.value(QStringLiteral("state")).toString();
        // This event is used only for success; losses are taken from the "connection" event below.
        if (state == QLatin1String("CONNECTED") || state == QLatin1String("COMPLETED")) onMediaState(true);
    } else if (type == QLatin1String("connection")) {
        const QString state = event.value(QStringLiteral("state")).toString();
        if (engine.value()) {
            CallEngineState next = *engine.value();
            next.connection = state;
            engine.set(next);
        }
        if (state == QLatin1String("CONNECTED")) onMediaState(true);
        else if (state == QLatin1String("DISCONNECTED") || state == QLatin1String("FAILED")) onMediaState(false);
    } else if (type == QLatin1String("notification_action")) {
        fireAndForget(notificationAction(event));
    } else if (type == QLatin1String("audio_routes")) {
        if (inCall()) audioRoutes.set(CallAudioRoutes::fromMap(event));
    }
}

QCoro::Task<void> CallController::notificationAction(QVariantMap event) {
    QPointer<CallController> self(this);
    const qint64 sid = asInt(QJsonValue::fromVariant(event.value(QStringLiteral("session_id"))));
    const QString action = event.value(QStringLiteral("action")).toString();
    if (sid <= 0 || token().isEmpty()) co_return;
    // Stops the ring on this computer only: with no active call, teardown() sends nothing to the
    // server.
    if (action == QLatin1String("decline_local")) {
        if (ringing() && incoming.value()->sessionId == sid && !inCall()) teardown(QStringLiteral("local"));
        co_return;
    }
    // The action names a session this controller does not hold, so the state is fetched afresh
    // before giving up. The bootstrap goes through the serial chain so that it cannot overlap a
    // drain.
    if (sid != sessionId_ || (!ringing() && !inCall())) {
        const std::function<QCoro::Task<void>()> step = [this] { return bootstrap(); };
        co_await serialized(step);
        if (!self) co_return;
        co_await drain();
        if (!self) co_return;
    }
    // Still not the current session after the refresh: the action is dropped and its notification
    // removed.
    if (sid != sessionId_) {
        cancelCallNotification(sid);
        co_return;
    }
    // The state is tested again here because the waits above may have changed it; an action that
    // no longer fits does nothing.
    if (action == QLatin1String("answer") && ringing()) co_await acceptIncomingCall();
    else if (action == QLatin1String("decline") && ringing()) co_await declineIncomingCall();
    else if (action == QLatin1String("end") && inCall()) clearActiveCall();
    else if (action == QLatin1String("mute") && inCall()) co_await setMuted(!muted.value());
}

void CallController::desktopIncomingChanged() {
    const std::optional<IncomingCall>& ring = incoming.value();
    // A change within the same ring, such as a new name, must not restart the tone or raise the
    // window again.
    if (ring && ring->sessionId == ringingSessionId_) return;
    ringingSessionId_ = ring ? ring->sessionId : 0;
    if (!ring) {
        tone(QStringLiteral("stop"));
        return;
    }
    tone(QStringLiteral("incoming"));
    // A window that cannot be shown is logged, and the ring goes on.
    try {
        if (env_.showWindow) env_.showWindow();
    } catch (...) {
        callLog(QStringLiteral("show window failed: ") + callErrorLogText(std::current_exception()));
    }
}

// The published value changes first and stays even when there is no engine or the engine fails. No
// member is used after the wait, so no check that the controller still exists is needed.
QCoro::Task<void> CallController::setMuted(bool value) {
    muted.set(value);
    if (!engine.value()) co_return;
    try {
        co_await env_.media->toggleMute(value);
    } catch (...) {
    }
}

QCoro::Task<bool> CallController::useDevice(bool video) {
    const std::optional<CallEngineState> state = engine.value();
    // Allowed only while the engine state says such a device was found; withSources() sets these
    // flags from the engine's reports.
    if (!state || !(video ? state->cameraFound : state->microphoneFound)) co_return false;
    QPointer<CallController> self(this);
    bool taken = false;
    try {
        taken = co_await env_.media->useDevice(video ? QStringLiteral("video") : QStringLiteral("audio"));
    } catch (...) {
        if (self) callLog(QStringLiteral("useDevice falhou: ") + callErrorLogText(std::current_exception()));
    }
    // The call may have ended during the wait, and then there is no state left to update.
    if (!self || !engine.value()) co_return false;
    if (taken) {
        // Starts from the current state, not the one read before the wait, so changes made by
        // events in between are kept. The found flag is cleared because the device is now in use.
        CallEngineState next = *engine.value();
        (video ? next.videoSource : next.audioSource) = QStringLiteral("device");
        (video ? next.cameraFound : next.microphoneFound) = false;
        if (video) next.localVideo = true;
        engine.set(next);
        // A device the user has just chosen should be heard or seen at once, so the microphone is
        // unmuted or the camera turned on.
        if (!video) co_await setMuted(false);
        else co_await setCameraEnabled(true);
    }
    co_return taken;
}

// Leaves the engine state untouched, whether or not the engine accepts the change.
QCoro::Task<void> CallController::setCameraEnabled(bool enabled) {
    if (!engine.value()) co_return;
    try {
        co_await env_.media->toggleCamera(enabled);
    } catch (...) {
    }
}

QCoro::Task<void> CallController::switchCamera() {
    if (!engine.value()) co_return;
    QPointer<CallController> self(this);
    try {
        // The engine answers with the camera now in use, so the state follows that answer rather
        // than flipping its own flag. On a failure the old value stays.
        const bool front = co_await env_.media->switchCamera();
        if (!self || !engine.value()) co_return;
        CallEngineState next = *engine.value();
        next.frontCamera = front;
        engine.set(next);
    } catch (...) {
    }
}

QCoro::Task<void> CallController::refreshAudioRoutes() {
    if (!engine.value()) co_return;
    QPointer<CallController> self(this);
    try {
        const CallAudioRoutes routes = co_await env_.media->audioRoutes();
        if (!self) co_return;
        // Checked again after the wait, so a late answer does not put routes back after teardown()
        // has cleared them.
        if (engine.value() && inCall()) audioRoutes.set(routes);
    } catch (...) {
        if (self) callLog(QStringLiteral("audioRoutes falhou: ") + callErrorLogText(std::current_exception()));
    }
}

QCoro::Task<bool> CallController::setAudioRoute(QString id) {
    if (!engine.value()) co_return false;
    QPointer<CallController> self(this);
    bool switched = false;
    bool failed = false;
    try {
        switched = co_await env_.media->setAudioRoute(id);
    } catch (...) {
        failed = true;
        if (self)
            callLog(QStringLiteral("setAudioRoute(") + id + QStringLiteral(") falhou: ") + callErrorLogText(std::current_exception()));
    }
    if (!self) co_return false;
    // Read again even after a failure, so the list shows the output really in use and not the one
    // asked for.
    co_await refreshAudioRoutes();
    co_return failed ? false : switched;
}

}  // namespace quilta
