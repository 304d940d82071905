#pragma once
// The inside of CallEngine, shared by its two sources (call_engine.cpp: negotiation, callbacks,
// the media watchdog; call_engine_pipeline.cpp: the elements). Includes GStreamer.
#include "calls/media/call_engine.h"
#include "calls/media/call_frame_slot.h"
#include "calls/media/gst_bridge.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>

#include <atomic>
#include <vector>

#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

namespace quilta {

Q_DECLARE_LOGGING_CATEGORY(lcCallMedia)

// What the streaming threads touch: counters and switches, alive as long as any probe or
// callback that holds it.
struct CallEngineShared {
    std::atomic<quint64> inbound{0};
    std::atomic<quint64> audioBuffers{0};
    std::atomic<quint64> videoFrames{0};
    std::atomic<int> audioPeak{0};
    std::atomic<bool> blocked{false};
    std::atomic<bool> withholdVideo{false};  // no camera: the picture's packets are not sent
    std::atomic<int> playingLost{0};
    std::atomic<bool> stopping{false};  // the pipeline is being stopped on purpose
    // The sending sources now in the pipeline (compared, never used, off the Qt thread).
    std::atomic<GstElement*> audioSource{nullptr};
    std::atomic<GstElement*> videoSource{nullptr};
    // Fixed once the pipeline runs.
    GstElement* pipeline = nullptr;     // not owned
    CallFrameSlot* remoteSlot = nullptr;
    QString audioSinkFactory;           // "autoaudiosink" or "fakesink"
};

// The user data of webrtcbin's signals and the bus handler.
struct CallEngineHook {
    std::shared_ptr<GstRelay> relay;
    std::shared_ptr<CallEngineShared> shared;
    CallEngine::Impl* impl = nullptr;  // only touched in functions posted through the relay
};

struct CallEngine::Impl {
    CallEngine* q = nullptr;
    CallEngineOptions options;
    std::shared_ptr<GstRelay> relay;
    std::shared_ptr<CallEngineShared> shared = std::make_shared<CallEngineShared>();

    GstElement* pipeline = nullptr;
    GstElement* webrtc = nullptr;    // owned by the pipeline
    GstElement* volume = nullptr;
    GstElement* valve = nullptr;
    GstElement* audioPay = nullptr;
    GstElement* videoPay = nullptr;
    GstElement* videoEnc = nullptr;
    GstElement* audioSrc = nullptr;    // the source and the first element after it
    GstElement* audioEntry = nullptr;
    GstElement* videoSrc = nullptr;
    GstElement* videoEntry = nullptr;
    CallFrameSlot* localSlot = nullptr;
    CallFrameSlot* remoteSlot = nullptr;

    // The payload types sent: Opus 111 and VP8 96 when this side offers (the browsers' usual
    // numbers); when it answers, those of the offer.
    int opusPt = 111;
    int vp8Pt = 96;
    QList<CallIceServer> iceServers;

    bool started = false;
    bool disposed = false;
    bool video = false;
    bool muted = false;
    bool cameraOn = true;
    QString audioKind;
    QString videoKind;
    QString localSdp;
    QString remoteSdp;
    QString lastError;  // a pipeline error seen while starting
    // Missing devices found again since the start (kind "none"), and the look-out for them.
    bool audioFound = false;
    bool videoFound = false;
    bool audioChecking = false;
    bool videoChecking = false;
    QTimer deviceWatch;

    struct PendingCandidate {
        QString candidate;
        std::optional<QString> mid;
        std::optional<int> index;
    };
    QList<PendingCandidate> pendingRemote;
    std::vector<std::weak_ptr<GstPromiseState>> promises;

    // The media watchdog.
    QTimer watchdog;
    QElapsedTimer sinceInbound;
    quint64 lastInbound = 0;
    QString webrtcState;
    bool mediaLost = false;

    // call_engine_pipeline.cpp
    void buildPipeline(bool withVideo, const QList<CallIceServer>& iceServers);
    void addAudioSource();
    void addVideoSource();
    void configureIce(const QList<CallIceServer>& iceServers);
    GstElement* openSource(bool isVideo, QString& kind);
    GstElement* makeTestSource(bool isVideo);
    // What feeds a track without its device: silence, or a black picture that is not sent.
    GstElement* makePlaceholder(bool isVideo);
    // A sending source failed (a device that stopped, or never started): its track goes on
    // with the test source (DevicesElseTest) or without the device (Devices); a test source's
    // failure is reported.
    void sourceFailed(bool isVideo, const QString& message);
    // Puts `source` (floating) in place of a track's source; false when it could not be linked.
    bool replaceSource(bool isVideo, GstElement* source, const QString& kind);
    void setWithout(bool isVideo);
    // Looks for the missing devices (Devices only), on a worker thread.
    void watchDevices();
    QString pickAudioSink() const;
    // call_engine.cpp
    void connectSignals();
    // Stops and releases the pipeline (nothing it posted runs afterwards).
    void dropPipeline();
    // Builds and starts the pipeline for the current settings; throws CallEngineError.
    void startPipeline();
    void trackPromise(const GstPromiseWait& wait);
    void applyCandidate(const PendingCandidate& c);
    void onWebrtcState(const QString& state);
    void watchdogTick();
    bool sinkPadsReady() const;
    QCoro::Task<void> awaitPromise(GstPromiseWait& wait);
};

// call_engine_pipeline.cpp: whether a capture source opens its device (set to PAUSED and back).
bool callSourceOpens(GstElement* source);
// call_engine_pipeline.cpp: a capture source made from its description, out of the floating state
// (the caller owns the reference), or null when the description does not parse.
GstElement* parseCallSource(const QString& description);
// call_engine_pipeline.cpp: the receiving branch for a pad webrtcbin added (streaming thread).
void callEngineLinkRemotePad(CallEngineHook* hook, GstPad* pad);

}  // namespace quilta
