// CallEngine: negotiation, webrtcbin's callbacks on the Qt thread, and the media watchdog. The
// elements themselves are made in call_engine_pipeline.cpp.
#include "calls/media/call_engine_impl.h"
#include "calls/media/call_source_probe.h"
#include "calls/media/sdp_info.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>

#include <gst/sdp/sdp.h>
#include <gst/video/video.h>

#include <chrono>

namespace quilta {

namespace {

// The names are more than labels: onWebrtcState() and watchdogTick() compare against "CONNECTED",
// so a changed spelling here would stop the watchdog from working.
QString callConnectionStateName(GstWebRTCPeerConnectionState s) {
    switch (s) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_NEW: return QStringLiteral("NEW");
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return QStringLiteral("CONNECTING");
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return QStringLiteral("CONNECTED");
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return QStringLiteral("DISCONNECTED");
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return QStringLiteral("FAILED");
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return QStringLiteral("CLOSED");
    }
    return QStringLiteral("NEW");
}

QString callIceStateName(GstWebRTCICEConnectionState s) {
    switch (s) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_NEW: return QStringLiteral("NEW");
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING: return QStringLiteral("CHECKING");
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED: return QStringLiteral("CONNECTED");
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED: return QStringLiteral("COMPLETED");
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED: return QStringLiteral("FAILED");
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED: return QStringLiteral("DISCONNECTED");
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED: return QStringLiteral("CLOSED");
    }
    return QStringLiteral("NEW");
}

// webrtcbin's thread.
void callOnIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
    auto* hook = static_cast<CallEngineHook*>(data);
    if (!candidate || !*candidate) return;  // the end of gathering
    // The text belongs to webrtcbin and is valid during this callback, so it is copied before the
    // work moves to the other thread.
    const QString text = QString::fromUtf8(candidate);
    hook->relay->post([impl = hook->impl, text, mline] {
        // The mid is looked up here and not in the callback, because localSdp is written on the
        // engine's thread.
        Q_EMIT impl->q->localCandidate(text, sdpMidAt(impl->localSdp, int(mline)), int(mline));
    });
}

void callOnConnectionState(GstElement* webrtc, GParamSpec*, gpointer data) {
    auto* hook = static_cast<CallEngineHook*>(data);
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    // The state is read at once and posted as a value, so the lambda has no need to touch the
    // element, which may be gone by the time it runs.
    g_object_get(webrtc, "connection-state", &state, nullptr);
    const QString name = callConnectionStateName(state);
    hook->relay->post([impl = hook->impl, name] { impl->onWebrtcState(name); });
}

void callOnIceState(GstElement* webrtc, GParamSpec*, gpointer data) {
    auto* hook = static_cast<CallEngineHook*>(data);
    GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "ice-connection-state", &state, nullptr);
    const QString name = callIceStateName(state);
    hook->relay->post([impl = hook->impl, name] { Q_EMIT impl->q->iceStateChanged(name); });
}

// A streaming thread.
void callOnPadAdded(GstElement*, GstPad* pad, gpointer data) {
    // webrtcbin's sink pads, which take the outgoing tracks, are reported here as well; the other
    // side's media comes out of source pads.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
    callEngineLinkRemotePad(static_cast<CallEngineHook*>(data), pad);
}

// Whether an object is (inside) one of the sending sources: 0 the sound's, 1 the picture's, -1
// neither. Any thread; the sources are only compared.
int callErrorSource(CallEngineShared* shared, GstObject* from) {
    GstElement* audio = shared->audioSource.load();
    GstElement* video = shared->videoSource.load();
    if (!from || (!audio && !video)) return -1;
    GstObject* at = GST_OBJECT(gst_object_ref(from));
    int found = -1;
    // Climbs from the object towards the pipeline, holding one reference at a time; the parent's
    // is taken before the child's is given back. For an error from an element inside a microphone
    // bin, the first round matches nothing, the second finds the bin and sets 0. By then `at` has
    // moved on to the bin's parent, which is why a reference may be left to release after the
    // loop.
    while (at && found < 0) {
        if (audio && at == GST_OBJECT(audio)) found = 0;
        else if (video && at == GST_OBJECT(video)) found = 1;
        GstObject* parent = gst_object_get_parent(at);
        gst_object_unref(at);
        at = parent;
    }
    if (at) gst_object_unref(at);
    return found;
}

// Any thread. Errors carry GStreamer's own text (device trouble and the like), never media
// descriptions.
GstBusSyncReply callBusMessage(GstBus*, GstMessage* message, gpointer data) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_STATE_CHANGED) {
        // A pipeline that loses its state (an element joined it that must preroll) says so with
        // paused to paused, pending paused; while it waits, the own microphone and camera stop.
        auto* hook = static_cast<CallEngineHook*>(data);
        GstState old = GST_STATE_VOID_PENDING;
        GstState now = GST_STATE_VOID_PENDING;
        GstState pending = GST_STATE_VOID_PENDING;
        gst_message_parse_state_changed(message, &old, &now, &pending);
        // dropPipeline() sets `stopping` before it shuts the elements down, which keeps the state
        // changes of a wanted stop out of the count.
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(hook->shared->pipeline) && old == GST_STATE_PAUSED &&
            now == GST_STATE_PAUSED && pending == GST_STATE_PAUSED && !hook->shared->stopping.load())
            ++hook->shared->playingLost;
        return GST_BUS_DROP;
    }
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        auto* hook = static_cast<CallEngineHook*>(data);
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("media error");
        if (error) g_error_free(error);
        g_free(debug);
        // The search climbs through parents, so it is done now, while the message still holds its
        // source; the lambda gets a plain number and a pointer to compare.
        const int source = callErrorSource(hook->shared.get(), GST_MESSAGE_SRC(message));
        if (source >= 0) {
            // Which source failed (compared only): a source that was replaced meanwhile, whose
            // later messages still arrive, is no longer the track's.
            const void* failed = source == 1 ? hook->shared->videoSource.load() : hook->shared->audioSource.load();
            hook->relay->post([impl = hook->impl, text, source, failed] {
                const bool isVideo = source == 1;
                if (failed == (isVideo ? impl->videoSrc : impl->audioSrc)) impl->sourceFailed(isVideo, text);
            });
            return GST_BUS_DROP;
        }
        hook->relay->post([impl = hook->impl, text] {
            if (!impl->started) impl->lastError = text;
            Q_EMIT impl->q->mediaError(text);
        });
    }
    return GST_BUS_DROP;
}

// Two functions with the same body, because a GClosureNotify is called with a second argument and
// a GDestroyNotify is not.
void callHookFreeClosure(gpointer data, GClosure*) { delete static_cast<CallEngineHook*>(data); }
void callHookFree(gpointer data) { delete static_cast<CallEngineHook*>(data); }

QString sdpText(const GstWebRTCSessionDescription* desc) {
    gchar* text = gst_sdp_message_as_text(desc->sdp);
    const QString out = QString::fromUtf8(text);
    g_free(text);
    return out;
}

// Throws on unreadable text, so a result is never null. The caller owns it and has to free it on
// every path, including when a later step throws.
GstWebRTCSessionDescription* parseDescription(const QString& sdp, GstWebRTCSDPType type) {
    GstSDPMessage* message = nullptr;
    if (gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message) != GST_SDP_OK || !message) {
        if (message) gst_sdp_message_free(message);
        throw CallEngineError(QStringLiteral("the other side's media description could not be read"));
    }
    // The new description takes over `message`; freeing the description frees both.
    return gst_webrtc_session_description_new(type, message);
}

}  // namespace

// Runs after buildPipeline() has made the elements and before the pipeline is set to playing, so
// that no early candidate, pad or error goes unheard. Every connection gets a hook of its own,
// freed with that connection; its shared pointers keep the relay and the counters alive for a
// callback that is still running on another thread.
void CallEngine::Impl::connectSignals() {
    const auto hook = [this] { return new CallEngineHook{relay, shared, this}; };
    g_signal_connect_data(webrtc, "on-ice-candidate", G_CALLBACK(callOnIceCandidate), hook(), callHookFreeClosure, GConnectFlags(0));
    g_signal_connect_data(webrtc, "notify::connection-state", G_CALLBACK(callOnConnectionState), hook(), callHookFreeClosure,
                          GConnectFlags(0));
    g_signal_connect_data(webrtc, "notify::ice-connection-state", G_CALLBACK(callOnIceState), hook(), callHookFreeClosure,
                          GConnectFlags(0));
    g_signal_connect_data(webrtc, "pad-added", G_CALLBACK(callOnPadAdded), hook(), callHookFreeClosure, GConnectFlags(0));
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, callBusMessage, hook(), callHookFree);
    gst_object_unref(bus);
}

// Has to be called before the signal that uses the promise, so that dispose() can end the wait at
// any moment. The list holds weak pointers and thus keeps no finished wait alive; expired entries
// are cleared at each call, which keeps it short.
void CallEngine::Impl::trackPromise(const GstPromiseWait& wait) {
    std::erase_if(promises, [](const std::weak_ptr<GstPromiseState>& p) { return p.expired(); });
    promises.push_back(wait.state());
}

void CallEngine::Impl::applyCandidate(const PendingCandidate& c) {
    // The mid wins, then the index, then section 0. For example, a mid that is not in remoteSdp
    // together with index 1 gives section 1, and a candidate with neither gives 0. A negative
    // index from the other side also ends at 0, so the cast to guint below cannot wrap.
    int index = c.mid ? sdpIndexOfMid(remoteSdp, *c.mid) : -1;
    if (index < 0 && c.index) index = *c.index;
    if (index < 0) index = 0;
    g_signal_emit_by_name(webrtc, "add-ice-candidate", guint(index), c.candidate.toUtf8().constData());
}

void CallEngine::Impl::onWebrtcState(const QString& state) {
    webrtcState = state;
    if (state == QLatin1String("CONNECTED")) {
        // The silence is measured from this moment: the counter's present value is the baseline
        // and the clock starts again. Without this, time spent connecting would count as lost
        // media. It holds for a reconnection too.
        lastInbound = shared->inbound.load();
        sinceInbound.restart();
        mediaLost = false;
        if (!watchdog.isActive()) watchdog.start();
    }
    Q_EMIT q->connectionStateChanged(state);
}

// Compares the packet counter with its value at the last tick; any difference counts as life. With
// a timeout of 5000 ms and ticks every 250 ms, silence is reported on the first tick past 5000 ms,
// so up to about a quarter of a second late. mediaLost makes this one report per silence, and one
// "CONNECTED" when packets return. webrtcState itself is left untouched, since webrtcbin still
// counts as connected.
void CallEngine::Impl::watchdogTick() {
    if (disposed || webrtcState != QLatin1String("CONNECTED")) return;
    const quint64 now = shared->inbound.load();
    if (now != lastInbound) {
        lastInbound = now;
        sinceInbound.restart();
        if (mediaLost) {
            mediaLost = false;
            Q_EMIT q->connectionStateChanged(QStringLiteral("CONNECTED"));
        }
        return;
    }
    if (!mediaLost && sinceInbound.elapsed() > options.mediaTimeoutMs) {
        mediaLost = true;
        Q_EMIT q->connectionStateChanged(QStringLiteral("DISCONNECTED"));
    }
}

// A payloader's source pad gets its caps when the first media has come through it, so caps on each
// pad mean that each track is flowing. A kind without a payloader, such as the picture in a sound
// call, is not waited for.
bool CallEngine::Impl::sinkPadsReady() const {
    for (GstElement* pay : {audioPay, videoPay}) {
        if (!pay) continue;
        GstPad* pad = gst_element_get_static_pad(pay, "src");
        const bool hasCaps = gst_pad_has_current_caps(pad);
        gst_object_unref(pad);
        if (!hasCaps) return false;
    }
    return true;
}

CallEngine::CallEngine(CallEngineOptions options, QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {
    d->q = this;
    d->options = std::move(options);
    d->relay = std::make_shared<GstRelay>(this);
    d->watchdog.setInterval(250);
    connect(&d->watchdog, &QTimer::timeout, this, [this] { d->watchdogTick(); });
    // The floor of 50 ms stops a small or zero option from making the timer spin: 0 gives 50,
    // while 2000 stays 2000.
    d->deviceWatch.setInterval(std::max(50, d->options.deviceWatchMs));
    connect(&d->deviceWatch, &QTimer::timeout, this, [this] { d->watchDevices(); });
}

// Looks for a device for each kind that started without one. A kind that is not in the call has an
// empty name and is passed over, as is one whose device was already found and waits for
// useDevice(). Once no kind is left to look for, the timer stops itself.
void CallEngine::Impl::watchDevices() {
    if (disposed || !started) {
        deviceWatch.stop();
        return;
    }
    bool looking = false;
    for (const bool isVideo : {false, true}) {
        const QString& kind = isVideo ? videoKind : audioKind;
        bool& found = isVideo ? videoFound : audioFound;
        bool& checking = isVideo ? videoChecking : audioChecking;
        if (kind != QLatin1String("none") || found) continue;
        // Set before the test for a running probe, so the timer goes on while an answer is
        // awaited. The `checking` flag keeps it to one probe per kind, however slow the probe is
        // compared with the timer.
        looking = true;
        if (checking) continue;
        checking = true;
        const QString description = isVideo ? options.videoDevice : options.audioDevice;
        // The engine can be destroyed while the probe runs. The pool thread just carries this
        // pointer along; it is looked into on the Qt thread, where the engine lives.
        QPointer<CallEngine> engine(q);
        // The probe only touches GStreamer; its answer comes back to this thread.
        QThreadPool::globalInstance()->start([engine, description, isVideo] {
            const bool works = CallSourceProbe::check(description, 1500) == CallSourceProbe::Result::Works;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [engine, description, isVideo, works] {
                    // An answer that arrives after the engine's end is dropped here.
                    if (!engine || engine->d->disposed) return;
                    Impl& d = *engine->d;
                    (isVideo ? d.videoChecking : d.audioChecking) = false;
                    // `checking` was cleared first, so a failed probe is tried again at a later
                    // tick. The answer counts if it is still about the present device setting and
                    // the track still has no source; both may have changed while the probe ran.
                    const QString now = isVideo ? d.options.videoDevice : d.options.audioDevice;
                    if (!works || now != description || (isVideo ? d.videoKind : d.audioKind) != QLatin1String("none")) return;
                    (isVideo ? d.videoFound : d.audioFound) = true;
                    qCInfo(lcCallMedia).noquote() << "quilta-call-media:" << (isVideo ? "a camera" : "a microphone") << "was found";
                    Q_EMIT engine->sourcesChanged();
                },
                Qt::QueuedConnection);
        });
    }
    if (!looking) deviceWatch.stop();
}

// Changes a track from "none" to its device while the call runs. A track already on its device
// counts as success with nothing done; a test source or a kind outside the call is refused.
bool CallEngine::useDevice(bool isVideo) {
    if (!d->started || d->disposed || !d->pipeline) return false;
    QString& kind = isVideo ? d->videoKind : d->audioKind;
    if (kind == QLatin1String("device")) return true;
    if (kind != QLatin1String("none")) return false;
    const QString description = isVideo ? d->options.videoDevice : d->options.audioDevice;
    GstElement* device = parseCallSource(description);
    if (!device) return false;
    // The device is tried before the track is touched: if it does not open, replaceSource() is not
    // reached and the track keeps what it had. The reference from parseCallSource() is given back
    // on both outcomes.
    bool ok = callSourceOpens(device) && d->replaceSource(isVideo, device, QStringLiteral("device"));
    gst_object_unref(device);
    if (!ok) {
        (isVideo ? d->videoFound : d->audioFound) = false;
        Q_EMIT sourcesChanged();
        return false;
    }
    CallSourceProbe::markWorks(description);
    (isVideo ? d->videoFound : d->audioFound) = false;
    if (isVideo) {
        // Lowered before the key frame is requested, so that frame cannot meet a raised flag.
        d->shared->withholdVideo.store(false);
        if (d->videoEnc) {
            // The other side needs a key frame to show the picture.
            GstPad* src = gst_element_get_static_pad(d->videoEnc, "src");
            // Key frame requests travel upstream, so the event goes in at the encoder's source
            // pad. The call takes ownership of the event; only the pad needs releasing.
            gst_pad_send_event(src, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
            gst_object_unref(src);
        }
    }
    Q_EMIT sourcesChanged();
    return true;
}

CallEngine::~CallEngine() { dispose(); }

void CallEngine::setFrameSlots(CallFrameSlot* local, CallFrameSlot* remote) {
    d->localSlot = local;
    d->remoteSlot = remote;
}

// Order matters. The relay closes first, so nothing the dying pipeline reports reaches the engine;
// `stopping` is raised next; then the change to NULL stops the streaming threads and releases the
// devices. It may be called with no pipeline or with one that was only partly built.
void CallEngine::Impl::dropPipeline() {
    relay->close();
    if (pipeline) {
        shared->stopping.store(true);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
    // These pointers are borrowed from the pipeline and would dangle after its release. Other
    // methods test them for null, so clearing them turns those methods into harmless no-ops on the
    // elements.
    pipeline = webrtc = volume = valve = audioPay = videoPay = videoEnc = nullptr;
    audioSrc = audioEntry = videoSrc = videoEntry = nullptr;
}

void CallEngine::Impl::startPipeline() {
    // A pipeline of its own relay: what the previous one posted is dropped with it.
    relay = std::make_shared<GstRelay>(q);
    // A fresh block also starts the counters again and has `stopping` down, while callbacks of the
    // former pipeline keep the old block through their hooks.
    shared = std::make_shared<CallEngineShared>();
    try {
        buildPipeline(video, iceServers);
        connectSignals();
        // Just an outright failure ends the start. A change that is still under way is accepted,
        // and ready() waits for the media itself.
        if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            throw CallEngineError(QStringLiteral("the call media could not start"));
    } catch (...) {
        dropPipeline();
        throw;
    }
}

void CallEngine::start(bool video, const QList<CallIceServer>& iceServers) {
    if (d->disposed) throw CallEngineError(QStringLiteral("call_cancelled"));
    if (d->started || d->pipeline) throw CallEngineError(QStringLiteral("the call media is already running"));
    ensureGstInitialised();
    d->video = video;
    d->iceServers = iceServers;
    try {
        d->startPipeline();
    } catch (...) {
        // A failed start ends the engine for good: a second start() throws "call_cancelled". The
        // flag is set directly, not through dispose(), so no "CLOSED" is reported for a call that
        // never ran; startPipeline() has already dropped the pipeline.
        d->disposed = true;
        throw;
    }
    d->started = true;
}

// Polls every 10 ms until each track has caps. The time limits below count from this call, not
// from start().
QCoro::Task<void> CallEngine::ready() {
    QPointer<CallEngine> self(this);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // The engine may have been deleted during the sleep, so `self` has to be tested before `d`
        // is touched in each round.
        if (!self || d->disposed) throw CallEngineError(QStringLiteral("call_cancelled"));
        if (!d->started) throw CallEngineError(QStringLiteral("call_not_started"));
        if (!d->lastError.isEmpty()) throw CallEngineError(d->lastError);
        if (d->sinkPadsReady()) co_return;
        // Past deviceStartMs, a device track that is still silent is handed to sourceFailed(), and
        // the loop goes on waiting. Tracks that already run without a device are left alone, and
        // so are test sources.
        if (waited.elapsed() > d->options.deviceStartMs && d->options.sources != CallEngineOptions::Sources::Test) {
            // A device that neither streams nor reports a failure.
            for (const bool isVideo : {false, true}) {
                GstElement* pay = isVideo ? d->videoPay : d->audioPay;
                const QString& kind = isVideo ? d->videoKind : d->audioKind;
                if (!pay || kind != QLatin1String("device")) continue;
                GstPad* pad = gst_element_get_static_pad(pay, "src");
                const bool hasCaps = gst_pad_has_current_caps(pad);
                gst_object_unref(pad);
                if (!hasCaps) d->sourceFailed(isVideo, QStringLiteral("no media from the device"));
            }
        }
        // The last resort, so that an offer or answer cannot hang on media that never starts.
        if (waited.elapsed() > 10000) throw CallEngineError(QStringLiteral("the local media did not start"));
        const std::chrono::milliseconds pause(10);
        co_await QCoro::sleepFor(pause);
    }
}

QCoro::Task<QString> CallEngine::createOffer() {
    co_await ready();
    GstPromiseWait made(d->relay);
    made.setFailureText(QStringLiteral("the offer could not be made"));
    // Registered before the signal is emitted; a dispose() during the wait then finds this promise
    // and ends it.
    d->trackPromise(made);
    g_signal_emit_by_name(d->webrtc, "create-offer", nullptr, made.promise());
    const GstStructure* reply = co_await made;
    GstWebRTCSessionDescription* offer = nullptr;
    // The reply belongs to the promise, but this call hands out a copy of the description, which
    // has to be freed here.
    if (reply) gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
    if (!offer) throw CallEngineError(QStringLiteral("the offer could not be made"));
    const QString text = sdpText(offer);
    // Stored before the description is applied, because applying it starts the gathering of
    // candidates, and callOnIceCandidate() looks up each one's mid in localSdp.
    d->localSdp = text;
    GstPromiseWait set(d->relay);
    set.setFailureText(QStringLiteral("the offer could not be applied"));
    d->trackPromise(set);
    g_signal_emit_by_name(d->webrtc, "set-local-description", offer, set.promise());
    // webrtcbin has taken its own copy, so this one can go before the wait, where no exception can
    // leak it.
    gst_webrtc_session_description_free(offer);
    // The text is returned after webrtcbin has accepted it, so the caller does not send an offer
    // that is not in force here.
    co_await set;
    co_return text;
}

QCoro::Task<QString> CallEngine::acceptOffer(QString sdp) {
    if (!d->started || d->disposed) throw CallEngineError(QStringLiteral("call_not_started"));
    GstWebRTCSessionDescription* offer = parseDescription(sdp, GST_WEBRTC_SDP_TYPE_OFFER);
    // Send with the payload types the other side chose: webrtcbin does not rewrite them, and it
    // holds each track's data until the call is negotiated, so a payloader cannot change its type
    // now. Nothing has left this side yet (no description, no candidates), so the pipeline is made
    // again with the offer's types.
    const int opus = sdpPayloadType(sdp, QStringLiteral("OPUS"), QStringLiteral("audio"));
    const int vp8 = sdpPayloadType(sdp, QStringLiteral("VP8"), QStringLiteral("video"));
    // A negative type means that the offer does not name the codec, and the present type stays.
    // With Opus at 111 here, an offer with 109 causes a rebuild, while one with 111 keeps the
    // running pipeline. A VP8 difference matters in a video call alone.
    if ((opus >= 0 && opus != d->opusPt) || (d->video && vp8 >= 0 && vp8 != d->vp8Pt)) {
        if (opus >= 0) d->opusPt = opus;
        if (vp8 >= 0) d->vp8Pt = vp8;
        // This closes the relay and startPipeline() makes a new one, so every wait below has to
        // take d->relay after this point.
        d->dropPipeline();
        try {
            d->startPipeline();
        } catch (...) {
            gst_webrtc_session_description_free(offer);
            throw;
        }
    }
    // The offer is a plain pointer, so it is freed by hand when the wait throws, for example
    // because the call was cancelled.
    try {
        co_await ready();
    } catch (...) {
        gst_webrtc_session_description_free(offer);
        throw;
    }

    GstPromiseWait remote(d->relay);
    remote.setFailureText(QStringLiteral("the other side's offer could not be applied"));
    d->trackPromise(remote);
    g_signal_emit_by_name(d->webrtc, "set-remote-description", offer, remote.promise());
    gst_webrtc_session_description_free(offer);
    co_await remote;
    // A filled remoteSdp is the sign that candidates may go straight to webrtcbin, so it is set
    // after the description is in force. Candidates that came during the waits above were queued;
    // the next line applies them in order of arrival. There is no suspension between the two
    // lines, so none can slip in unseen.
    d->remoteSdp = sdp;
    for (const Impl::PendingCandidate& c : std::exchange(d->pendingRemote, {})) d->applyCandidate(c);

    GstPromiseWait made(d->relay);
    made.setFailureText(QStringLiteral("the answer could not be made"));
    d->trackPromise(made);
    // The answer is built from the remote description, so this step cannot come before that one
    // has been applied.
    g_signal_emit_by_name(d->webrtc, "create-answer", nullptr, made.promise());
    const GstStructure* reply = co_await made;
    GstWebRTCSessionDescription* answer = nullptr;
    if (reply) gst_structure_get(reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &answer, nullptr);
    if (!answer) throw CallEngineError(QStringLiteral("the answer could not be made"));
    const QString text = sdpText(answer);
    d->localSdp = text;
    GstPromiseWait set(d->relay);
    set.setFailureText(QStringLiteral("the answer could not be applied"));
    d->trackPromise(set);
    g_signal_emit_by_name(d->webrtc, "set-local-description", answer, set.promise());
    gst_webrtc_session_description_free(answer);
    co_await set;
    co_return text;
}

QCoro::Task<void> CallEngine::acceptAnswer(QString sdp) {
    // An answer that comes after hanging up is ordinary timing, so it is ignored here, whereas
    // acceptOffer() throws because its caller needs a text back.
    if (!d->started || d->disposed) co_return;
    GstWebRTCSessionDescription* answer = parseDescription(sdp, GST_WEBRTC_SDP_TYPE_ANSWER);
    GstPromiseWait remote(d->relay);
    remote.setFailureText(QStringLiteral("the other side's answer could not be applied"));
    d->trackPromise(remote);
    g_signal_emit_by_name(d->webrtc, "set-remote-description", answer, remote.promise());
    gst_webrtc_session_description_free(answer);
    co_await remote;
    d->remoteSdp = sdp;
    for (const Impl::PendingCandidate& c : std::exchange(d->pendingRemote, {})) d->applyCandidate(c);
}

void CallEngine::addRemoteCandidate(const QString& candidate, const std::optional<QString>& sdpMid,
                                    const std::optional<int>& mlineIndex) {
    if (!d->started || d->disposed || candidate.isEmpty()) return;
    const Impl::PendingCandidate c{candidate, sdpMid, mlineIndex};
    // An empty remoteSdp means that webrtcbin has no sections yet to which a candidate could
    // belong. The queue is emptied by acceptOffer() or acceptAnswer().
    if (d->remoteSdp.isEmpty()) {
        d->pendingRemote << c;
        return;
    }
    d->applyCandidate(c);
}

void CallEngine::setMuted(bool muted) {
    d->muted = muted;
    // Muting at the volume element replaces the sound with silence; the track itself keeps
    // sending, so no new negotiation is needed.
    if (d->volume) g_object_set(d->volume, "mute", muted ? TRUE : FALSE, nullptr);
}

void CallEngine::setCameraEnabled(bool enabled) {
    const bool was = d->cameraOn;
    // Remembered even when there is no valve, as in a sound call.
    d->cameraOn = enabled;
    if (!d->valve) return;
    g_object_set(d->valve, "drop", enabled ? FALSE : TRUE, nullptr);
    // The valve is already open here, so the requested frame gets through. Only a change from off
    // to on asks for one; enabling a camera that is on costs nothing.
    if (enabled && !was && d->videoEnc) {
        // The other side needs a key frame to show the picture again.
        GstPad* src = gst_element_get_static_pad(d->videoEnc, "src");
        gst_pad_send_event(src, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
        gst_object_unref(src);
    }
}

void CallEngine::dispose() {
    if (d->disposed) return;
    // Set first, so that a nested or second call returns at once and every method that tests the
    // flag already sees the end.
    d->disposed = true;
    const bool wasStarted = d->started;
    d->watchdog.stop();
    d->deviceWatch.stop();
    // Coroutines waiting for webrtcbin would otherwise wait for ever: they end with
    // "call_cancelled", from the event loop rather than from inside this call.
    for (const std::weak_ptr<GstPromiseState>& weak : d->promises) {
        if (std::shared_ptr<GstPromiseState> s = weak.lock(); s && !s->done) {
            // The lambda's shared pointer keeps the state alive until the event loop runs it, even
            // if the waiting coroutine has gone by then.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [s] { s->finish(true); }, Qt::QueuedConnection);
        }
    }
    d->promises.clear();
    d->dropPipeline();
    // Emitted directly and last: the relay is closed by now, and a listener finds the devices
    // already released.
    if (wasStarted) Q_EMIT connectionStateChanged(QStringLiteral("CLOSED"));
}

// `started` stays set after dispose(), so it takes both flags to tell a running engine.
bool CallEngine::isStarted() const { return d->started && !d->disposed; }
bool CallEngine::isDisposed() const { return d->disposed; }
bool CallEngine::isVideo() const { return d->video; }
QString CallEngine::localDescription() const { return d->localSdp; }
QString CallEngine::remoteDescription() const { return d->remoteSdp; }
QString CallEngine::audioSourceKind() const { return d->audioKind; }
QString CallEngine::videoSourceKind() const { return d->videoKind; }
bool CallEngine::audioDeviceFound() const { return d->audioFound; }
bool CallEngine::videoDeviceFound() const { return d->videoFound; }

// Each counter is read by itself while the streaming threads go on, so the numbers may be from
// slightly different moments. They start again from zero when acceptOffer() rebuilds the pipeline.
CallEngine::Stats CallEngine::stats() const {
    Stats s;
    s.inboundPackets = d->shared->inbound.load();
    s.decodedAudioBuffers = d->shared->audioBuffers.load();
    s.decodedVideoFrames = d->shared->videoFrames.load();
    s.recentAudioPeak = d->shared->audioPeak.load();
    s.playingLost = d->shared->playingLost.load();
    return s;
}

void CallEngine::setMediaBlockedForTest(bool blocked) { d->shared->blocked.store(blocked); }

// A running source is not changed. The next watchDevices() or useDevice() reads the new names, and
// a probe still running for an old name is discarded when its answer arrives.
void CallEngine::setDevicesForTest(const QString& audioDevice, const QString& videoDevice) {
    d->options.audioDevice = audioDevice;
    d->options.videoDevice = videoDevice;
}

}  // namespace quilta
