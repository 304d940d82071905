/*
 * Runs one call at a time: start() builds a CallEngine, the offer, answer and candidate methods
 * pass signalling into it, and its signals go out as maps on the event bus. Two picture slots live
 * as long as the object and are lent to each engine in turn. start() and the offer methods copy
 * the generation before they suspend and compare it on resuming, because dispose() may have ended
 * the call meanwhile; tones use their own sequence number in the same way. An offer can be made or
 * accepted only after start() has set the engine.
 */
#include "calls/media/desktop_calls.h"

#include "calls/media/call_engine.h"
#include "calls/media/call_frame_slot.h"
#include "calls/media/call_source_probe.h"
#include "calls/media/call_tones.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMetaObject>

#include <cmath>

namespace quilta {

Q_LOGGING_CATEGORY(lcDesktopCalls, "quilta-call-media")

namespace {

std::unique_ptr<DesktopCalls>& desktopCallsInstance() {
    static std::unique_ptr<DesktopCalls> instance;
    return instance;
}

void releaseAppDesktopCalls() { desktopCallsInstance().reset(); }

// A whole number may arrive as a double, so 1.0 passes and 1.5 does not. The finite test is needed
// because the floor of infinity equals infinity.
bool isIntegral(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    case QMetaType::Double: {
        const double d = v.toDouble();
        return std::isfinite(d) && std::floor(d) == d;
    }
    default:
        return false;
    }
}

// A missing key gives an invalid variant and a JSON null a null one; both count as not given
// rather than as a wrong type.
bool isAbsent(const QVariant& v) { return !v.isValid() || v.isNull() || v.typeId() == QMetaType::Nullptr; }

}  // namespace

void CallEventBus::post(const QVariantMap& event) {
    // The lambda holds its own copy of the map, and the bus is the context object, so a bus
    // destroyed before delivery drops the event. Queuing also keeps listeners from running inside
    // the code that posted.
    QMetaObject::invokeMethod(this, [this, event] { Q_EMIT callEvent(event); }, Qt::QueuedConnection);
}

DesktopCalls::DesktopCalls(CallEngineOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      events_(new CallEventBus(this)),
      localSlot_(new CallFrameSlot(this)),
      remoteSlot_(new CallFrameSlot(this)) {}

DesktopCalls::~DesktopCalls() {
    // The media stops before the slots it paints into go.
    dispose();
}

DesktopCalls& DesktopCalls::I() {
    std::unique_ptr<DesktopCalls>& instance = desktopCallsInstance();
    if (!instance) {
        instance = std::make_unique<DesktopCalls>(CallEngineOptions::fromEnvironment());
        // Where a missing microphone is replaced by the test tone, find out now, in the
        // background, so the first call does not wait for it.
        if (instance->options_.sources == CallEngineOptions::Sources::DevicesElseTest)
            CallSourceProbe::probeInBackground(instance->options_.audioDevice);
        // The media and the tone player go while the application still exists, not among the
        // statics at exit.
        static bool routineAdded = false;
        // The instance can be made more than once, but the routine needs registering only once.
        if (!routineAdded) {
            routineAdded = true;
            qAddPostRoutine(releaseAppDesktopCalls);
        }
    }
    return *instance;
}

void DesktopCalls::resetForTest(std::optional<CallEngineOptions> options) {
    // The new object is built first; the assignment then destroys the old one, which disposes its
    // call. References taken from I() earlier are invalid afterwards.
    desktopCallsInstance() = std::make_unique<DesktopCalls>(options ? *options : CallEngineOptions::fromEnvironment());
}

void DesktopCalls::setTonePlayerFactory(TonePlayerFactory factory) { toneFactory_ = std::move(factory); }

void DesktopCalls::setTonePlayer(std::unique_ptr<CallTonePlayer> player) { tone_ = std::move(player); }

CallTonePlayer* DesktopCalls::tonePlayer() {
    if (!tone_ && toneFactory_) tone_ = toneFactory_();
    return tone_.get();
}

void DesktopCalls::emitEvent(const QString& type, QVariantMap fields) {
    fields.insert(QStringLiteral("type"), type);
    events_->post(fields);
}

// Unknown covers a probe still running as well as one never started. The camera counts only for a
// video call.
bool DesktopCalls::probesPending(bool video) const {
    return CallSourceProbe::cached(options_.audioDevice) == CallSourceProbe::Result::Unknown ||
           (video && CallSourceProbe::cached(options_.videoDevice) == CallSourceProbe::Result::Unknown);
}

QCoro::Task<QVariantMap> DesktopCalls::start(QVariantMap arguments) {
    dispose();
    // Taken after dispose() has raised the counter, so a later dispose or start makes the two
    // differ.
    const int gen = generation_;
    QPointer<DesktopCalls> self(this);
    const QVariant videoArg = arguments.value(QStringLiteral("isVideo"));
    // Only a real boolean counts: the text "true" or the number 1 gives a call without video.
    const bool isVideo = videoArg.typeId() == QMetaType::Bool && videoArg.toBool();
    const QList<CallIceServer> servers = CallIceServer::listFrom(arguments.value(QStringLiteral("iceServers")).toList());

    if (options_.sources != CallEngineOptions::Sources::Test) {
        // Each device is tried once per run: one that does not stream is left out (or replaced
        // by its test source) from the start, rather than failing inside the running call.
        CallSourceProbe::probeInBackground(options_.audioDevice);
        if (isVideo) CallSourceProbe::probeInBackground(options_.videoDevice);
        QElapsedTimer waited;
        waited.start();
        // Polls every 20 ms for about 3,500 ms at most, the default probe time of 2,500 ms plus
        // 1,000 ms of slack. If that runs out, the call goes on with the verdict still Unknown.
        while (probesPending(isVideo) && waited.elapsed() < CallSourceProbe::kTimeoutMs + 1000) {
            const std::chrono::milliseconds pause(20);
            co_await QCoro::sleepFor(pause);
            // self is tested first, since reading generation_ would touch a destroyed object.
            if (!self || gen != generation_) throw CallEngineError(QStringLiteral("call_cancelled"));
        }
    }
    // A copy, so forceRelay applies to this call and options_ stays as set.
    CallEngineOptions options = options_;
    const QVariant relay = arguments.value(QStringLiteral("forceRelay"));
    options.relayOnly = relay.typeId() == QMetaType::Bool && relay.toBool();
    auto* engine = new CallEngine(options, this);
    engine->setFrameSlots(isVideo ? localSlot_ : nullptr, remoteSlot_);
    // Each handler carries this call's generation, so signals from an engine that dispose() has
    // retired are dropped instead of being reported as the new call's.
    connect(engine, &CallEngine::localCandidate, this, [this, gen](const QString& candidate, const QString& mid, int index) {
        if (gen != generation_) return;
        emitEvent(QStringLiteral("call_ice"),
                  {{QStringLiteral("candidate"), QVariantMap{{QStringLiteral("candidate"), candidate},
                                                             {QStringLiteral("sdpMid"), mid},
                                                             {QStringLiteral("sdpMLineIndex"), index}}}});
    });
    connect(engine, &CallEngine::connectionStateChanged, this, [this, gen](const QString& state) {
        if (gen == generation_) emitEvent(QStringLiteral("connection"), {{QStringLiteral("state"), state}});
    });
    connect(engine, &CallEngine::iceStateChanged, this, [this, gen](const QString& state) {
        if (gen == generation_) emitEvent(QStringLiteral("ice_state"), {{QStringLiteral("state"), state}});
    });
    connect(engine, &CallEngine::remoteTrack, this, [this, gen](const QString& kind) {
        if (gen == generation_ && kind == QLatin1String("video")) emitEvent(QStringLiteral("remote_video"));
    });
    connect(engine, &CallEngine::sourcesChanged, this, [this, gen] {
        if (gen == generation_) emitEvent(QStringLiteral("local_sources"), localSources());
    });
    connect(engine, &CallEngine::mediaError, this, [gen, this](const QString& message) {
        if (gen == generation_) qCInfo(lcDesktopCalls).noquote() << message;
    });
    // Set before the engine starts, so a sourcesChanged raised during the start already finds it
    // through localSources().
    engine_ = engine;
    localMade_ = isVideo;
    remoteMade_ = true;
    try {
        engine->start(isVideo, servers);
    } catch (...) {
        // A dispose during the start may have cleared or replaced engine_; the newer state is then
        // left alone.
        if (engine_ == engine) {
            engine_ = nullptr;
            localMade_ = remoteMade_ = false;
        }
        engine->deleteLater();
        throw;
    }
    co_await engine->ready();
    // An unchanged generation also means dispose() has not scheduled this engine for deletion, so
    // it can be used below.
    if (!self || gen != generation_) throw CallEngineError(QStringLiteral("call_cancelled"));
    // A call without a camera has no own picture to show.
    const bool localVideo = isVideo && engine->videoSourceKind() != QLatin1String("none");
    if (localVideo) emitEvent(QStringLiteral("local_video"), {{QStringLiteral("front"), true}});
    QVariantMap reply = localSources();
    reply.insert(QStringLiteral("localVideo"), localVideo);
    reply.insert(QStringLiteral("front"), true);
    co_return reply;
}

QCoro::Task<void> DesktopCalls::createOffer() {
    if (!engine_) throw CallEngineError(QStringLiteral("call_not_started"));
    const int gen = generation_;
    QPointer<DesktopCalls> self(this);
    const QString sdp = co_await engine_->createOffer();
    // Unlike start(), a superseded offer ends without an error and emits nothing.
    if (!self || gen != generation_) co_return;
    emitEvent(QStringLiteral("call_offer"), {{QStringLiteral("sdp"), sdp}});
}

QCoro::Task<void> DesktopCalls::remoteOffer(QString sdp) {
    if (!engine_) throw CallEngineError(QStringLiteral("call_not_started"));
    const int gen = generation_;
    QPointer<DesktopCalls> self(this);
    const QString answer = co_await engine_->acceptOffer(sdp);
    if (!self || gen != generation_) co_return;
    emitEvent(QStringLiteral("call_answer"), {{QStringLiteral("sdp"), answer}});
}

QCoro::Task<void> DesktopCalls::remoteAnswer(QString sdp) {
    if (!engine_) co_return;
    // Nothing of this object is used after the wait, so no generation check follows.
    co_await engine_->acceptAnswer(sdp);
}

QCoro::Task<void> DesktopCalls::remoteIce(QVariant candidate) {
    QVariant c = candidate;
    // Text is parsed first and unwrapped after, so {"candidate": {"candidate": "x", "sdpMid":
    // "0"}} ends as the flat map {"candidate": "x", "sdpMid": "0"}. Valid JSON that is not an
    // object, such as a list, is ignored.
    if (c.typeId() == QMetaType::QString || c.typeId() == QMetaType::QByteArray) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(c.toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) throw CallEngineError(QStringLiteral("a candidate could not be read"));
        c = doc.toVariant();
    }
    if (c.typeId() == QMetaType::QVariantMap) {
        const QVariant inner = c.toMap().value(QStringLiteral("candidate"));
        if (inner.typeId() == QMetaType::QVariantMap) c = inner;
    }
    if (c.typeId() != QMetaType::QVariantMap) co_return;
    const QVariantMap m = c.toMap();
    const QVariant text = m.value(QStringLiteral("candidate"));
    const QVariant mid = m.value(QStringLiteral("sdpMid"));
    const QVariant index = m.value(QStringLiteral("sdpMLineIndex"));
    if (!isAbsent(text) && text.typeId() != QMetaType::QString) throw CallEngineError(QStringLiteral("a candidate is not a text"));
    if (!isAbsent(mid) && mid.typeId() != QMetaType::QString) throw CallEngineError(QStringLiteral("a candidate's section is not a text"));
    if (!isAbsent(index) && !isIntegral(index)) throw CallEngineError(QStringLiteral("a candidate's index is not a whole number"));
    // Tested after the checks above, so a malformed candidate fails even when no call is running.
    if (!engine_) co_return;
    engine_->addRemoteCandidate(isAbsent(text) ? QString() : text.toString(),
                                isAbsent(mid) ? std::nullopt : std::optional<QString>(mid.toString()),
                                isAbsent(index) ? std::nullopt : std::optional<int>(int(index.toLongLong())));
}

void DesktopCalls::mute(bool muted) {
    if (engine_) engine_->setMuted(muted);
}

void DesktopCalls::camera(bool enabled) {
    if (engine_) engine_->setCameraEnabled(enabled);
}

bool DesktopCalls::useDevice(bool video) {
    if (!engine_ || !engine_->useDevice(video)) return false;
    // A video call that began without a camera sent no local_video at its start, so it is
    // announced here.
    if (video) emitEvent(QStringLiteral("local_video"), {{QStringLiteral("front"), true}});
    return true;
}

QVariantMap DesktopCalls::localSources() const {
    if (!engine_) return {};
    return {{QStringLiteral("audio"), engine_->audioSourceKind()},
            {QStringLiteral("video"), engine_->videoSourceKind()},
            {QStringLiteral("audioFound"), engine_->audioDeviceFound()},
            {QStringLiteral("videoFound"), engine_->videoDeviceFound()}};
}

void DesktopCalls::dispose() {
    // The counter rises and engine_ is cleared before the engine stops, so signals raised by
    // stopping are dropped and calls made from there find no engine. deleteLater() keeps the
    // object until the event loop runs again, for engine code that may still be on the stack.
    ++generation_;
    if (CallEngine* engine = engine_) {
        engine_ = nullptr;
        engine->dispose();
        engine->deleteLater();
    }
    localMade_ = remoteMade_ = false;
    // The next call reuses these slots; clearing them after the engine's dispose keeps the old
    // picture from showing there.
    localSlot_->clear();
    remoteSlot_->clear();
}

QCoro::Task<void> DesktopCalls::tone(QString kind) {
    // If request 1, "incoming", is still waiting in stop() when request 2 arrives, it resumes,
    // finds 1 against 2 and plays nothing.
    const quint64 sequence = ++toneSequence_;
    QPointer<DesktopCalls> self(this);
    // Sent before the player is looked up, so listeners hear of requests even when there is no
    // player.
    Q_EMIT toneRequested(kind);
    CallTonePlayer* player = tonePlayer();
    if (!player) co_return;
    co_await player->stop();
    // A request made meanwhile is the one in force; it stops and starts on its own.
    if (!self || sequence != toneSequence_) co_return;
    if (!callToneSounds(kind)) co_return;
    const QByteArray clip = callToneClip(kind);
    player->setLooping(true);
    co_await player->play(clip, QStringLiteral("audio/wav"));
}

// The slots exist between calls too, so the flags decide whether a picture belongs to the current
// one: a call without video gives null for the local side.
CallFrameSlot* DesktopCalls::video(bool local) const {
    if (local) return localMade_ ? localSlot_ : nullptr;
    return remoteMade_ ? remoteSlot_ : nullptr;
}

}  // namespace quilta
