#pragma once
// DesktopCalls: the in-process call engine of the desktop. It holds the media of the current call
// (one CallEngine at a time), the two pictures (own and other side), the event broadcast and the
// one tone player, and carries the facade's methods out (see quilta_calls.h for the methods and
// their argument maps).
//
// Every start begins with a dispose, so a second start replaces the first call. A generation
// counter, raised by every dispose, keeps a superseded start from leaving anything open and keeps
// a superseded call's media from reporting anything.
#include "calls/media/call_engine.h"
#include "calls/media/call_engine_types.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace quilta {

class CallFrameSlot;
class CallTonePlayer;

// The broadcast of engine events: maps with "type" and the event's own keys. Each event reaches
// the listeners connected when it is delivered, from the event loop, in the order emitted.
class CallEventBus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Queues the event for delivery.
    void post(const QVariantMap& event);
Q_SIGNALS:
    void callEvent(const QVariantMap& event);
};

class DesktopCalls : public QObject {
    Q_OBJECT
public:
    explicit DesktopCalls(CallEngineOptions options, QObject* parent = nullptr);
    ~DesktopCalls() override;

    // The app's engine, made at first use with CallEngineOptions::fromEnvironment().
    static DesktopCalls& I();

    // The tone player is made at the first tone request (none installed: tones are silent).
    using TonePlayerFactory = std::function<std::unique_ptr<CallTonePlayer>()>;
    void setTonePlayerFactory(TonePlayerFactory factory);
    // Tests: a player of their own, in place of the factory's.
    void setTonePlayer(std::unique_ptr<CallTonePlayer> player);

    // {"iceServers": list of {"urls", "username", "credential"}, "isVideo": flag, "forceRelay":
    // flag (only relayed candidates), "callkit" (ignored here)} →
    // {"localVideo": isVideo, "front": true}. Fails with "call_cancelled" when a dispose came
    // meanwhile, or with the media's own failure.
    QCoro::Task<QVariantMap> start(QVariantMap arguments);
    // "call_not_started" without a running call. Emit "call_offer" / "call_answer".
    QCoro::Task<void> createOffer();
    QCoro::Task<void> remoteOffer(QString sdp);
    // Ignored without a running call.
    QCoro::Task<void> remoteAnswer(QString sdp);
    // A candidate as a map {"candidate", "sdpMid", "sdpMLineIndex"}, the same wrapped as
    // {"candidate": {...}}, or the JSON text of either. Fails for JSON that cannot be read and for
    // fields of the wrong kind; ignored without a running call.
    QCoro::Task<void> remoteIce(QVariant candidate);
    void mute(bool muted);
    void camera(bool enabled);
    // Takes up the microphone (or camera) that appeared during the call.
    bool useDevice(bool video);
    // {"audio", "video": "device"|"test"|"none" ("" for no picture), "audioFound", "videoFound"}.
    QVariantMap localSources() const;
    void dispose();
    // The tone of a kind (see call_tones.h); the last request made is the one in force.
    QCoro::Task<void> tone(QString kind);

    // The picture of the call: the own camera's (only for a video call) or the other side's.
    // None when there is no such picture in this call.
    CallFrameSlot* video(bool local) const;

    CallEventBus& events() { return *events_; }
    // The running call's media, if any (tests and benchmarks).
    CallEngine* engine() const { return engine_; }
    int generation() const { return generation_; }
    const CallEngineOptions& options() const { return options_; }
    void setOptions(CallEngineOptions options) { options_ = std::move(options); }

    // Tests: makes the app's engine (I()) with these options, or anew from the environment.
    static void resetForTest(std::optional<CallEngineOptions> options = std::nullopt);

Q_SIGNALS:
    // Every tone request, silent kinds included, as it is made.
    void toneRequested(const QString& kind);

private:
    void emitEvent(const QString& type, QVariantMap fields = {});
    CallTonePlayer* tonePlayer();

    // Whether a device probe this start waits for has not answered yet.
    bool probesPending(bool video) const;
    CallEngineOptions options_;
    CallEventBus* events_;
    CallFrameSlot* localSlot_;
    CallFrameSlot* remoteSlot_;
    bool localMade_ = false;   // a local renderer exists in this call (video calls only)
    bool remoteMade_ = false;
    QPointer<CallEngine> engine_;
    int generation_ = 0;
    TonePlayerFactory toneFactory_;
    std::unique_ptr<CallTonePlayer> tone_;
    quint64 toneSequence_ = 0;
};

}  // namespace quilta
