// The elements of a call: the sending branches (source → encoder → payloader → webrtcbin), the
// ICE settings, and the receiving branch made for each pad webrtcbin adds.
#include "calls/media/call_engine_impl.h"
#include "calls/media/call_source_probe.h"
#include "calls/media/ice_urls.h"

#include <QtCore/QLoggingCategory>

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>
#include <nice/agent.h>

#include <cstdlib>

namespace quilta {

Q_LOGGING_CATEGORY(lcCallMedia, "quilta-call-media")

namespace {

// gst_element_link only works on elements that share a parent, so the callers add both to the bin
// first. A refused link becomes an exception naming the two elements, which spares the callers a
// check after each step.
void linkOrThrow(GstElement* a, GstElement* b) {
    if (!gst_element_link(a, b)) {
        throw CallEngineError(QStringLiteral("media elements could not be linked: ") + QString::fromUtf8(GST_ELEMENT_NAME(a)) +
                              QStringLiteral(" → ") + QString::fromUtf8(GST_ELEMENT_NAME(b)));
    }
}

// The element takes its own reference to the caps when the property is set, so the one made here
// is released. The filter is returned unparented, for the caller to add to a bin.
GstElement* capsFilter(const char* caps) {
    GstElement* f = makeGstElement("capsfilter");
    GstCaps* c = gst_caps_from_string(caps);
    g_object_set(f, "caps", c, nullptr);
    gst_caps_unref(c);
    return f;
}

// Whether an element reaches READY on its own (a sink that opens).
bool opensAlone(GstElement* e) {
    // READY is the state in which a sink opens its device. The element goes back to NULL whatever
    // the result, because it must not be released in a higher state.
    const GstStateChangeReturn r = gst_element_set_state(e, GST_STATE_READY);
    const bool ok = r != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(e, GST_STATE_NULL);
    return ok;
}

}  // namespace

// Whether a capture source opens its device: many open it only on the way to PAUSED (a sound
// source that picks a server without a microphone, a file that is not there), and one that fails
// there inside the call would fail the call's own start.
GstElement* parseCallSource(const QString& description) {
    GError* error = nullptr;
    // TRUE makes the bin expose its unlinked pads as ghost pads, which lets the parsed description
    // be linked like a single source element.
    GstElement* source = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    // The parser can report an error and still return a partly built bin, so both are released.
    if (error) {
        g_error_free(error);
        if (source) gst_object_unref(source);
        return nullptr;
    }
    // The result stops being floating here: the caller holds a real reference and has to release
    // it even after a bin has taken its own.
    if (source) gst_object_ref_sink(source);
    return source;
}

bool callSourceOpens(GstElement* source) {
    // A live source answers NO_PREROLL, which counts as open. An ASYNC answer is waited for at
    // most 2 seconds, and one still pending then also counts as open: only a definite FAILURE
    // gives false. The wait blocks the calling thread. The source is left in NULL, ready to be
    // added to a pipeline.
    GstStateChangeReturn r = gst_element_set_state(source, GST_STATE_PAUSED);
    if (r == GST_STATE_CHANGE_ASYNC) r = gst_element_get_state(source, nullptr, nullptr, 2 * GST_SECOND);
    const bool ok = r != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(source, GST_STATE_NULL);
    return ok;
}

namespace {

// Counts (and, when blocked, drops) the RTP packets that arrive from the other side.
GstPadProbeReturn callInboundProbe(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* shared = static_cast<std::shared_ptr<CallEngineShared>*>(data)->get();
    // The block is tested before counting, so `inbound` stands still while the call is blocked,
    // even if packets keep arriving.
    if (shared->blocked.load()) return GST_PAD_PROBE_DROP;
    // A list counts by its packets, not as one arrival: a list of 5 adds 5.
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) ++shared->inbound;
    else if (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST)
        shared->inbound += gst_buffer_list_length(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
    return GST_PAD_PROBE_OK;
}

// Drops the packets this side sends while blocked.
GstPadProbeReturn callOutboundProbe(GstPad*, GstPadProbeInfo*, gpointer data) {
    auto* shared = static_cast<std::shared_ptr<CallEngineShared>*>(data)->get();
    return shared->blocked.load() ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

// The same for the picture, which is also withheld while there is no camera.
GstPadProbeReturn callOutboundVideoProbe(GstPad*, GstPadProbeInfo*, gpointer data) {
    auto* shared = static_cast<std::shared_ptr<CallEngineShared>*>(data)->get();
    // Either switch alone stops the picture. They are separate so that lifting the block does not
    // start sending the placeholder's black frames.
    return shared->blocked.load() || shared->withholdVideo.load() ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

// Counts decoded sound and keeps the peak of its last buffer (S16 samples).
GstPadProbeReturn callDecodedAudioProbe(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* shared = static_cast<std::shared_ptr<CallEngineShared>*>(data)->get();
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        int peak = 0;
        const auto* samples = reinterpret_cast<const qint16*>(map.data);
        // The sample is widened to int before abs, since -32768 has no positive counterpart in 16
        // bits. It gives 32768 here, which the store below limits to 32767. An empty buffer gives
        // a peak of 0.
        for (gsize i = 0; i < map.size / 2; ++i) peak = std::max(peak, std::abs(int(samples[i])));
        gst_buffer_unmap(buffer, &map);
        shared->audioPeak.store(std::min(peak, 32767));
    }
    // Counted even when the buffer could not be mapped; the peak then keeps its previous value.
    ++shared->audioBuffers;
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn callDecodedVideoProbe(GstPad*, GstPadProbeInfo*, gpointer data) {
    ++static_cast<std::shared_ptr<CallEngineShared>*>(data)->get()->videoFrames;
    return GST_PAD_PROBE_OK;
}

// Runs when a probe goes away, by removal or together with its pad, and gives up that probe's
// share of the counters.
void freeSharedRef(gpointer data) { delete static_cast<std::shared_ptr<CallEngineShared>*>(data); }

// Each probe gets its own heap copy of the shared_ptr, so a probe still running on a streaming
// thread cannot outlive the counters it touches. The pad must be a static one that exists as soon
// as the element is made; only the reference taken for the lookup is released here.
void addSharedProbe(GstElement* element, const char* padName, GstPadProbeType type, GstPadProbeCallback fn,
                    const std::shared_ptr<CallEngineShared>& shared) {
    GstPad* pad = gst_element_get_static_pad(element, padName);
    gst_pad_add_probe(pad, type, fn, new std::shared_ptr<CallEngineShared>(shared), freeSharedRef);
    gst_object_unref(pad);
}

// An RGB picture from an appsink, copied into a QImage for the slot.
GstFlowReturn callFrameArrived(GstAppSink* sink, gpointer data) {
    auto* slot = static_cast<CallFrameSlot*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_OK;
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) && buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // The view borrows the mapped memory, so the deep copy has to be made before the unmap.
        // The stride is passed because rows are padded to 4 bytes: at a width of 638 a row has
        // 1914 bytes of pixels but takes 1916, and without the stride the picture would slant.
        const QImage view(map.data, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                          GST_VIDEO_INFO_PLANE_STRIDE(&info, 0), QImage::Format_RGB888);
        QImage copy = view.copy();
        gst_buffer_unmap(buffer, &map);
        slot->push(std::move(copy));
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// queue ! videoconvert ! RGB ! appsink → slot (the slot outlives the pipeline); the elements,
// entry first.
QList<GstElement*> frameSinkBranch(GstBin* bin, CallFrameSlot* slot, bool leaky) {
    GstElement* queue = makeGstElement("queue");
    if (leaky) g_object_set(queue, "leaky", 2 /* downstream */, "max-size-buffers", 2u, nullptr);
    GstElement* convert = makeGstElement("videoconvert");
    GstElement* rgb = capsFilter("video/x-raw,format=RGB");
    GstElement* sink = makeGstElement("appsink");
    // Not asynchronous: see callEngineLinkRemotePad.
    g_object_set(sink, "sync", FALSE, "async", FALSE, "max-buffers", 1u, "drop", TRUE, "emit-signals", FALSE, "qos", FALSE,
                 nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = callFrameArrived;
    // The slot is passed as a bare pointer without a destroy function, so the branch neither owns
    // it nor keeps it alive.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, slot, nullptr);
    gst_bin_add_many(bin, queue, convert, rgb, sink, nullptr);
    linkOrThrow(queue, convert);
    linkOrThrow(convert, rgb);
    linkOrThrow(rgb, sink);
    return {queue, convert, rgb, sink};
}

// A capture source ends its stream only when it fails; its end must not end the track, which
// goes on with another source.
GstPadProbeReturn dropEosProbe(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    // Only the end of stream is dropped. Caps, segment and other events have to pass, or the
    // elements downstream could not handle the data.
    return event && GST_EVENT_TYPE(event) == GST_EVENT_EOS ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

// The probe sits on the sink pad of the entry element, which stays when a source is replaced, so
// it covers later sources too.
void dropEndOfStream(GstElement* entry) {
    GstPad* pad = gst_element_get_static_pad(entry, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, dropEosProbe, nullptr, nullptr);
    gst_object_unref(pad);
}

// webrtcbin makes a new sink pad for each request, one per track sent. The caller owns the
// returned reference.
GstPad* requestWebrtcSink(GstElement* webrtc) {
    GstPad* pad = gst_element_request_pad_simple(webrtc, "sink_%u");
    if (!pad) throw CallEngineError(QStringLiteral("the call connection has no room for another track"));
    return pad;
}

void linkToWebrtc(GstElement* pay, GstElement* webrtc) {
    GstPad* src = gst_element_get_static_pad(pay, "src");
    GstPad* sink = requestWebrtcSink(webrtc);
    const GstPadLinkReturn r = gst_pad_link(src, sink);
    // Both references are released before the result is checked, so the throw below leaks neither
    // pad.
    gst_object_unref(src);
    gst_object_unref(sink);
    if (r != GST_PAD_LINK_OK) throw CallEngineError(QStringLiteral("a track could not join the call connection"));
}

}  // namespace

QString CallEngine::Impl::pickAudioSink() const {
    if (!options.audioOutput) return QStringLiteral("fakesink");
    GstElement* probe = gst_element_factory_make("autoaudiosink", nullptr);
    if (!probe) return QStringLiteral("fakesink");
    // Takes the new element out of its floating state, so that the unref below really frees it.
    // The probe is never put in the pipeline; just the factory name is kept, and the receiving
    // branch makes its own sink from it.
    gst_object_ref_sink(probe);
    const bool ok = opensAlone(probe);
    gst_object_unref(probe);
    if (!ok) qCInfo(lcCallMedia).noquote() << "no sound output; the other side is not heard";
    return ok ? QStringLiteral("autoaudiosink") : QStringLiteral("fakesink");
}

// Live, so the frames and samples come at clock speed like those of a device instead of as fast as
// the encoder takes them. The element is returned floating, and the bin it is added to becomes its
// owner.
GstElement* CallEngine::Impl::makeTestSource(bool isVideo) {
    GstElement* src = makeGstElement(isVideo ? "videotestsrc" : "audiotestsrc");
    if (isVideo) {
        gst_util_set_object_arg(G_OBJECT(src), "pattern", options.testPattern.toUtf8().constData());
        g_object_set(src, "is-live", TRUE, "horizontal-speed", 2, nullptr);
    } else {
        g_object_set(src, "is-live", TRUE, "freq", options.testToneHz, "volume", 0.3, nullptr);
        gst_util_set_object_arg(G_OBJECT(src), "wave", "sine");
    }
    return src;
}

// The track keeps a running source, so its encoder and payloader stay in place and a real source
// can take over later without a new negotiation. Silence is really sent; black frames are encoded
// but stopped at the payloader's probe once setWithout has set `withholdVideo`.
GstElement* CallEngine::Impl::makePlaceholder(bool isVideo) {
    GstElement* src = makeGstElement(isVideo ? "videotestsrc" : "audiotestsrc");
    if (isVideo) gst_util_set_object_arg(G_OBJECT(src), "pattern", "black");
    else gst_util_set_object_arg(G_OBJECT(src), "wave", "silence");
    g_object_set(src, "is-live", TRUE, nullptr);
    return src;
}

// Only records the state and starts the look-out for devices; the caller puts the placeholder in.
// sourceFailed calls it before replaceSource, so the picture is already withheld when the first
// black frame comes.
void CallEngine::Impl::setWithout(bool isVideo) {
    (isVideo ? videoKind : audioKind) = QStringLiteral("none");
    (isVideo ? videoFound : audioFound) = false;
    if (isVideo) shared->withholdVideo.store(true);
    qCInfo(lcCallMedia).noquote() << "quilta-call-media:" << (isVideo ? "no camera; no picture is sent" : "no microphone; silence is sent");
    // Starting a running QTimer begins its interval again, so a second missing device must not
    // postpone the check already due for the first.
    if (!deviceWatch.isActive()) deviceWatch.start();
}

// A source element (floating, as made) and its kind, "device", "test" or "none".
GstElement* CallEngine::Impl::openSource(bool isVideo, QString& kind) {
    if (options.sources == CallEngineOptions::Sources::Test) {
        kind = QStringLiteral("test");
        return makeTestSource(isVideo);
    }
    const QString description = isVideo ? options.videoDevice : options.audioDevice;
    const bool fallBack = options.sources == CallEngineOptions::Sources::DevicesElseTest;
    const auto useTest = [&](const char* why) {
        qCInfo(lcCallMedia).noquote() << "quilta-call-media:" << (isVideo ? "the camera" : "the microphone") << why
                                      << "; sending a test" << (isVideo ? "picture" : "tone");
        kind = QStringLiteral("test");
        return makeTestSource(isVideo);
    };
    const auto without = [&] {
        setWithout(isVideo);
        kind = QStringLiteral("none");
        return makePlaceholder(isVideo);
    };
    // A description known to fail is not opened again, which saves the wait of up to 2 seconds in
    // callSourceOpens.
    if (CallSourceProbe::cached(description) == CallSourceProbe::Result::Fails)
        return fallBack ? useTest("gives no media") : without();
    GstElement* device = parseCallSource(description);
    if (device) {
        if (callSourceOpens(device)) {
            kind = QStringLiteral("device");
            return device;  // the reference taken out of the floating state goes with the caller
        }
        gst_object_unref(device);
    }
    // Reached both when the description does not parse and when the device does not open. The
    // failure is remembered for the next call of openSource.
    CallSourceProbe::markFailed(description);
    return fallBack ? useTest("could not be opened") : without();
}

// Builds the whole sending branch for sound and joins it to webrtcbin last, when the chain and its
// probe are complete. Any step may throw CallEngineError; elements already added then stay in the
// pipeline and go when it is released.
void CallEngine::Impl::addAudioSource() {
    GstBin* bin = GST_BIN(pipeline);
    GstElement* src = openSource(false, audioKind);
    GstElement* convert = makeGstElement("audioconvert");
    GstElement* resample = makeGstElement("audioresample");
    // One format whichever source feeds it, so a source replaced during the call changes nothing
    // downstream.
    GstElement* rate = capsFilter("audio/x-raw,rate=48000,channels=1");
    volume = makeGstElement("volume");
    // The mute setting is applied as the element is made, so a call muted before the pipeline
    // exists does not send sound at its start.
    g_object_set(volume, "mute", muted ? TRUE : FALSE, nullptr);
    GstElement* enc = makeGstElement("opusenc");
    audioPay = makeGstElement("rtpopuspay");
    g_object_set(audioPay, "pt", guint(opusPt), nullptr);
    gst_bin_add_many(bin, src, convert, resample, rate, volume, enc, audioPay, nullptr);
    // A device element was taken out of its floating state by openSource; the bin holds its own
    // reference now, so ours goes.
    if (audioKind == QLatin1String("device")) gst_object_unref(src);
    audioSrc = src;
    audioEntry = convert;
    // Published for the other threads, which compare a failing element with this pointer and must
    // not use it otherwise.
    shared->audioSource.store(src);
    dropEndOfStream(convert);
    linkOrThrow(src, convert);
    linkOrThrow(convert, resample);
    linkOrThrow(resample, rate);
    linkOrThrow(rate, volume);
    linkOrThrow(volume, enc);
    linkOrThrow(enc, audioPay);
    addSharedProbe(audioPay, "src", GST_PAD_PROBE_TYPE_BUFFER, callOutboundProbe, shared);
    linkToWebrtc(audioPay, webrtc);
}

// Same pattern as the sound, with a tee after the size filter: one arm goes through queue, valve
// and encoder to webrtcbin, the other shows the own picture when there is a local slot.
void CallEngine::Impl::addVideoSource() {
    GstBin* bin = GST_BIN(pipeline);
    GstElement* src = openSource(true, videoKind);
    GstElement* convert = makeGstElement("videoconvert");
    GstElement* scale = makeGstElement("videoscale");
    GstElement* rate = makeGstElement("videorate");
    // With 640, 480 and 30 in the options this gives
    // "video/x-raw,width=640,height=480,framerate=30/1,pixel-aspect-ratio=1/1". Scaler and rate
    // converter adapt any source to it, so the encoder sees no change when the source is replaced.
    const QByteArray caps = QStringLiteral("video/x-raw,width=%1,height=%2,framerate=%3/1,pixel-aspect-ratio=1/1")
                                .arg(options.videoWidth)
                                .arg(options.videoHeight)
                                .arg(options.videoFps)
                                .toUtf8();
    GstElement* size = capsFilter(caps.constData());
    GstElement* tee = makeGstElement("tee");
    // Leaky: webrtcbin holds the track's data until the call is negotiated, and a slow encoder
    // must not hold up the own picture either; old frames go first.
    GstElement* queue = makeGstElement("queue");
    // A limit of 0 turns the byte and time limits off, so the two buffers alone decide when the
    // queue is full.
    g_object_set(queue, "leaky", 2 /* downstream */, "max-size-buffers", 2u, "max-size-bytes", 0u,
                 "max-size-time", guint64(0), nullptr);
    // The valve comes after the tee: with the camera switched off nothing reaches the encoder, but
    // the own-picture arm still gets frames.
    valve = makeGstElement("valve");
    g_object_set(valve, "drop", cameraOn ? FALSE : TRUE, nullptr);
    videoEnc = makeGstElement("vp8enc");
    // Tuned for delay rather than quality: the shortest deadline and no frames held back for
    // look-ahead. The bit rate is in bits per second. A key frame comes at least every 60 frames,
    // which at 30 frames a second is every 2 seconds.
    g_object_set(videoEnc, "deadline", gint64(1), "cpu-used", 8, "target-bitrate", 900000, "keyframe-max-dist", 60,
                 "threads", 2, "lag-in-frames", 0, nullptr);
    gst_util_set_object_arg(G_OBJECT(videoEnc), "end-usage", "cbr");
    gst_util_set_object_arg(G_OBJECT(videoEnc), "error-resilient", "default");
    videoPay = makeGstElement("rtpvp8pay");
    g_object_set(videoPay, "pt", guint(vp8Pt), nullptr);
    gst_util_set_object_arg(G_OBJECT(videoPay), "picture-id-mode", "15-bit");
    gst_bin_add_many(bin, src, convert, scale, rate, size, tee, queue, valve, videoEnc, videoPay, nullptr);
    if (videoKind == QLatin1String("device")) gst_object_unref(src);
    videoSrc = src;
    videoEntry = convert;
    shared->videoSource.store(src);
    dropEndOfStream(convert);
    linkOrThrow(src, convert);
    linkOrThrow(convert, scale);
    linkOrThrow(scale, rate);
    linkOrThrow(rate, size);
    linkOrThrow(size, tee);
    linkOrThrow(tee, queue);
    linkOrThrow(queue, valve);
    linkOrThrow(valve, videoEnc);
    linkOrThrow(videoEnc, videoPay);
    // The payloader pushes lists of packets as well as single ones.
    addSharedProbe(videoPay, "src", GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                   callOutboundVideoProbe, shared);
    linkToWebrtc(videoPay, webrtc);
    if (localSlot) linkOrThrow(tee, frameSinkBranch(bin, localSlot, true).first());
}

// Swaps a failed device for its substitute while the encoder, payloader and webrtcbin pad stay as
// they are, so the other side needs no new offer.
void CallEngine::Impl::sourceFailed(bool isVideo, const QString& message) {
    // A failure can be handled after the call has ended or its pipeline is gone; there is nothing
    // left to replace then.
    if (disposed || !pipeline) return;
    QString& kind = isVideo ? videoKind : audioKind;
    // Test sources and placeholders have no further substitute. Reporting their failure instead of
    // replacing them keeps a broken element from being swapped for another of its kind without
    // end.
    if (kind != QLatin1String("device")) {
        // A source that fails before its media flows fails the start (ready() reports it).
        if (!sinkPadsReady()) lastError = message;
        Q_EMIT q->mediaError(message);
        return;
    }
    // Remembered, so that the next openSource goes straight to the substitute.
    CallSourceProbe::markFailed(isVideo ? options.videoDevice : options.audioDevice);
    if (options.sources == CallEngineOptions::Sources::DevicesElseTest) {
        qCInfo(lcCallMedia).noquote() << "quilta-call-media:" << (isVideo ? "the camera" : "the microphone") << "failed ("
                                      << message << "); sending a test" << (isVideo ? "picture" : "tone");
        replaceSource(isVideo, makeTestSource(isVideo), QStringLiteral("test"));
    } else {
        qCInfo(lcCallMedia).noquote() << "quilta-call-media:" << (isVideo ? "the camera" : "the microphone") << "failed ("
                                      << message << ")";
        setWithout(isVideo);
        replaceSource(isVideo, makePlaceholder(isVideo), QStringLiteral("none"));
    }
    // A source that failed on the pipeline's way to playing stopped it there: it goes on.
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    Q_EMIT q->sourcesChanged();
}

// Takes over the floating source on every path. The order matters: stop the old one, unlink,
// remove, add the new one, link, and only then start it.
bool CallEngine::Impl::replaceSource(bool isVideo, GstElement* source, const QString& kind) {
    GstElement*& src = isVideo ? videoSrc : audioSrc;
    GstElement* entry = isVideo ? videoEntry : audioEntry;
    if (!pipeline || !src || !entry) {
        // No bin will take the source, so it is sunk and released here, which frees it.
        gst_object_unref(gst_object_ref_sink(source));
        return false;
    }
    GstElement* old = src;
    std::atomic<GstElement*>& current = isVideo ? shared->videoSource : shared->audioSource;
    // Cleared first, so that during the swap no element compares equal to the current source, and
    // late messages of the old one are not taken for a failure of the new one.
    current.store(nullptr);
    // Setting NULL stops the source's streaming thread before its pad is unlinked, and an element
    // has to be in NULL before it is freed. Removing it below drops the bin's reference, so `old`
    // must not be used after that.
    gst_element_set_state(old, GST_STATE_NULL);
    gst_element_unlink(old, entry);
    gst_bin_remove(GST_BIN(pipeline), old);
    gst_bin_add(GST_BIN(pipeline), source);
    src = source;
    (isVideo ? videoKind : audioKind) = kind;
    current.store(source);
    if (!gst_element_link(source, entry)) {
        Q_EMIT q->mediaError(QStringLiteral("the new source could not be linked"));
        return false;
    }
    // An element added to a running pipeline stays in NULL until it is told to follow its parent;
    // without this the track would get no data.
    gst_element_sync_state_with_parent(source);
    return true;
}

// Runs after webrtcbin is made and before any track is added. webrtcbin takes a single STUN server
// as a property, while TURN servers are added one by one, and a refused one does not stop the
// rest.
void CallEngine::Impl::configureIce(const QList<CallIceServer>& iceServers) {
    const WebrtcIceConfig ice = webrtcIceConfig(iceServers);
    if (!ice.stunServer.isEmpty()) g_object_set(webrtc, "stun-server", ice.stunServer.toUtf8().constData(), nullptr);
    for (const QString& turn : ice.turnServers) {
        gboolean added = FALSE;
        g_signal_emit_by_name(webrtc, "add-turn-server", turn.toUtf8().constData(), &added);
        // The URL carries credentials: the log names only how many were refused.
        if (!added) qCInfo(lcCallMedia).noquote() << "a TURN server was refused";
    }

    GstObject* ice_agent = nullptr;
    g_object_get(webrtc, "ice-agent", &ice_agent, nullptr);
    if (!ice_agent) return;
    NiceAgent* agent = nullptr;
    // The property is looked up first because reading one that does not exist makes GLib print a
    // warning. `agent` then stays null and the local addresses cannot be applied.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice_agent), "agent")) g_object_get(ice_agent, "agent", &agent, nullptr);
    if (agent) {
        g_object_set(agent, "upnp", options.upnp ? TRUE : FALSE, nullptr);
        // With no address added, libnice gathers candidates on all the interfaces it finds; adding
        // some limits it to those. Text that does not parse is logged and skipped.
        for (const QString& address : options.localAddresses) {
            NiceAddress a;
            nice_address_init(&a);
            if (nice_address_set_from_string(&a, address.toUtf8().constData()))
                nice_agent_add_local_address(agent, &a);
            else
                qCInfo(lcCallMedia).noquote() << "not an address:" << address;
        }
        g_object_unref(agent);
    } else if (!options.localAddresses.isEmpty()) {
        qCInfo(lcCallMedia).noquote() << "the ICE agent takes no local addresses";
    }
    // g_object_get handed out references of its own, so the ICE agent is released here as the
    // inner agent was above.
    gst_object_unref(ice_agent);
}

void CallEngine::Impl::buildPipeline(bool withVideo, const QList<CallIceServer>& iceServers) {
    // Stored in the member at once, so that a pipeline left half built by a throw further down can
    // still be reached and released.
    pipeline = gst_pipeline_new("quilta-call");
    webrtc = makeGstElement("webrtcbin", "webrtc");
    // All tracks share one transport, so one ICE connection carries both sound and picture.
    gst_util_set_object_arg(G_OBJECT(webrtc), "bundle-policy", "max-bundle");
    if (options.relayOnly) gst_util_set_object_arg(G_OBJECT(webrtc), "ice-transport-policy", "relay");
    gst_bin_add(GST_BIN(pipeline), webrtc);
    configureIce(iceServers);
    // These plain fields are read on streaming threads without a lock, so they have to be written
    // before the pipeline starts and left alone while it runs.
    shared->pipeline = pipeline;
    shared->remoteSlot = remoteSlot;
    shared->audioSinkFactory = pickAudioSink();
    // Sound comes first, so its webrtcbin pad is requested before the picture's.
    addAudioSource();
    if (withVideo) addVideoSource();
}

// Reads the pad's caps, builds a matching decoder chain, starts it, and links the pad last. As
// this is a streaming thread, it uses only the shared state; signals of the engine go through the
// relay.
void callEngineLinkRemotePad(CallEngineHook* hook, GstPad* pad) {
    CallEngineShared* shared = hook->shared.get();
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    QString media;
    QString encoding;
    // Caps without a structure leave both strings empty, and the pad then ends in the fakesink
    // branch. The strings are copied into QString before the caps are released.
    if (caps && gst_caps_get_size(caps) > 0) {
        const GstStructure* s = gst_caps_get_structure(caps, 0);
        media = QString::fromUtf8(gst_structure_get_string(s, "media"));
        encoding = QString::fromUtf8(gst_structure_get_string(s, "encoding-name")).toUpper();
    }
    if (caps) gst_caps_unref(caps);

    // Placed before the pad is linked, so the first packet is already counted, and on every pad,
    // so blocking also covers media that is not decoded.
    gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST), callInboundProbe,
                      new std::shared_ptr<CallEngineShared>(hook->shared), freeSharedRef);

    GstBin* bin = GST_BIN(shared->pipeline);
    QList<GstElement*> chain;
    try {
        if (media == QLatin1String("audio") && encoding == QLatin1String("OPUS")) {
            GstElement* dec = makeGstElement("opusdec");
            GstElement* out = makeGstElement(shared->audioSinkFactory.toUtf8().constData());
            // autoaudiosink is a bin, and `async-handling` makes it deal with its sink's
            // asynchronous start itself instead of passing it up to the pipeline. A fakesink is
            // simply set not to be asynchronous.
            if (shared->audioSinkFactory == QLatin1String("fakesink")) g_object_set(out, "sync", FALSE, "async", FALSE, nullptr);
            else g_object_set(out, "async-handling", TRUE, nullptr);
            chain = {makeGstElement("queue"), makeGstElement("rtpopusdepay"), dec, makeGstElement("audioconvert"),
                     makeGstElement("audioresample"), out};
            addSharedProbe(dec, "src", GST_PAD_PROBE_TYPE_BUFFER, callDecodedAudioProbe, hook->shared);
        } else if (media == QLatin1String("video") && encoding == QLatin1String("VP8")) {
            GstElement* dec = makeGstElement("vp8dec");
            chain = {makeGstElement("queue"), makeGstElement("rtpvp8depay"), dec};
            addSharedProbe(dec, "src", GST_PAD_PROBE_TYPE_BUFFER, callDecodedVideoProbe, hook->shared);
        } else {
            // Media that cannot be decoded is still consumed: a pad left unlinked would return an
            // error to the thread that pushes into it.
            GstElement* sink = makeGstElement("fakesink");
            g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
            chain = {sink};
        }
        // All are added before the first link, since linking needs a common parent.
        for (GstElement* e : chain) gst_bin_add(bin, e);
        for (qsizetype i = 0; i + 1 < chain.size(); ++i) linkOrThrow(chain.at(i), chain.at(i + 1));
        if (media == QLatin1String("video") && encoding == QLatin1String("VP8")) {
            QList<GstElement*> tail;
            if (shared->remoteSlot) {
                tail = frameSinkBranch(bin, shared->remoteSlot, false);
            } else {
                // Without a slot the pictures are thrown away, but the decoder still runs and
                // `videoFrames` still counts.
                GstElement* sink = makeGstElement("fakesink");
                g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
                gst_bin_add(bin, sink);
                tail = {sink};
            }
            linkOrThrow(chain.last(), tail.first());
            chain += tail;
        }
        // The sinks added here neither preroll nor hold the pipeline: an asynchronous sink joining
        // the running pipeline would send it back to paused until its first buffer (the other
        // side's first key frame), stopping the own microphone and camera meanwhile and leaving
        // a source replaced in that time paused for good.
        // Downstream first, so no buffer reaches an element that is not running yet.
        for (qsizetype i = chain.size() - 1; i >= 0; --i) gst_element_sync_state_with_parent(chain.at(i));
        GstPad* sinkPad = gst_element_get_static_pad(chain.first(), "sink");
        gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
    } catch (const CallEngineError& e) {
        const QString message = e.message();
        hook->relay->post([impl = hook->impl, message] { Q_EMIT impl->q->mediaError(message); });
        return;
    }

    const QString kind = media == QLatin1String("video") ? QStringLiteral("video") : QStringLiteral("audio");
    // Caps that name neither sound nor picture announce no track; `kind` would call them "audio"
    // otherwise.
    if (media == QLatin1String("audio") || media == QLatin1String("video"))
        hook->relay->post([impl = hook->impl, kind] { Q_EMIT impl->q->remoteTrack(kind); });
}

}  // namespace quilta
