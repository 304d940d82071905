#pragma once
// CallEngine: the media of one call over GStreamer's webrtcbin. It opens the microphone (and the
// camera for a video call) or test sources, sends Opus (payload type 111) and VP8 (96), plays the
// other side's sound, hands both pictures to frame slots, and reports candidates and connection
// states. It knows nothing of sessions or servers: its user carries the offer, answer and
// candidates to the other side.
//
// Everything is called and reported on the thread that made the engine (the Qt thread); the
// engine hands webrtcbin's callbacks over to it. After dispose() (or destruction) it reports
// nothing more.
//
// States reported are the WebRTC state names in upper case. webrtcbin never reports "CLOSED"
// (it stays "CONNECTED" after it is stopped), so dispose() reports "CLOSED" itself; and a peer
// that vanishes is not noticed by webrtcbin, so while connected the engine watches the media that
// arrives: nothing for `mediaTimeoutMs` reports "DISCONNECTED", media again "CONNECTED".
#include "calls/media/call_engine_types.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace quilta {

class CallFrameSlot;

class CallEngine : public QObject {
    Q_OBJECT
public:
    // Counters for tests, benchmarks and the watchdog (read on any thread).
    struct Stats {
        quint64 inboundPackets = 0;      // RTP packets from the other side
        quint64 decodedAudioBuffers = 0;
        quint64 decodedVideoFrames = 0;
        int recentAudioPeak = 0;          // peak of the last decoded audio buffer (0…32767)
        int playingLost = 0;              // times the running pipeline fell back to paused
    };

    explicit CallEngine(CallEngineOptions options, QObject* parent = nullptr);
    ~CallEngine() override;

    // Where the pictures go (not owned; they must outlive the engine's pipeline). A null local
    // slot: no preview is made.
    void setFrameSlots(CallFrameSlot* local, CallFrameSlot* remote);

    // Builds the pipeline and opens the devices. Throws CallEngineError ("could not open the
    // microphone", a missing element, …). Starting twice throws.
    void start(bool video, const QList<CallIceServer>& iceServers);
    // Completes once the local media flows into webrtcbin (an offer or answer made earlier would
    // lack the tracks' identifiers). Throws "call_cancelled" when disposed meanwhile.
    QCoro::Task<void> ready();

    // The local offer, set as the local description.
    QCoro::Task<QString> createOffer();
    // Takes the other side's offer (sending with the payload types it chose for Opus and VP8) and
    // returns the local answer, set as the local description.
    QCoro::Task<QString> acceptOffer(QString sdp);
    QCoro::Task<void> acceptAnswer(QString sdp);
    // A candidate of the other side. The section is found by `sdpMid` in the remote description
    // when it names one there, else by `mlineIndex`. Candidates that come before the remote
    // description wait for it.
    void addRemoteCandidate(const QString& candidate, const std::optional<QString>& sdpMid,
                            const std::optional<int>& mlineIndex);

    void setMuted(bool muted);
    void setCameraEnabled(bool enabled);

    // Stops the media at once and releases the devices; reports "CLOSED" (when started) and then
    // nothing more. Safe to call more than once.
    void dispose();

    bool isStarted() const;
    bool isDisposed() const;
    bool isVideo() const;
    // The local and remote descriptions as set (empty before).
    QString localDescription() const;
    QString remoteDescription() const;
    // Which sources feed the tracks: "device", "test" or "none" (no device: silence for the
    // sound, nothing sent for the picture), per kind (empty when the kind is not in the call).
    QString audioSourceKind() const;
    QString videoSourceKind() const;
    // Whether a device missing at the start (kind "none") has been found since.
    bool audioDeviceFound() const;
    bool videoDeviceFound() const;
    // Takes up the device of a kind whose track has none (a device that appeared during the
    // call). True when the track now runs on the device.
    bool useDevice(bool isVideo);
    Stats stats() const;

    // Tests: drop all media in both directions (as a network that stops carrying it would).
    void setMediaBlockedForTest(bool blocked);
    // Tests: the devices looked for from now on (a device that appears or goes).
    void setDevicesForTest(const QString& audioDevice, const QString& videoDevice);

Q_SIGNALS:
    // A local candidate with a candidate text; `sdpMid` is the mid of its section in the local
    // description. The end of gathering is not reported.
    void localCandidate(const QString& candidate, const QString& sdpMid, int mlineIndex);
    void connectionStateChanged(const QString& state);
    void iceStateChanged(const QString& state);
    // A track of the other side arrived: "audio" or "video" (from its caps, not its transceiver).
    void remoteTrack(const QString& kind);
    // A failure of the running media (a device that stopped, say); the engine goes on.
    void mediaError(const QString& message);
    // The source kinds or the found devices changed.
    void sourcesChanged();

public:
    // The inside (call_engine_impl.h), for the engine's own sources.
    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

}  // namespace quilta
