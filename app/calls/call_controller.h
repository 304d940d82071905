#pragma once
// CallController: one-to-one voice and video calls. It holds the state the call screens show,
// exchanges call signals with the chat server's calls interface by plain requests (no socket of
// its own), fetches pending signals by polling, and drives the media engine (QuiltaCalls).
//
// - Signals are fetched by drains that run one at a time (a serial chain): the first drain after
//   sign-in bootstraps, later ones poll from the signal cursor. While a call rings or runs a poll
//   loop drains every 1.2 s; otherwise a 3-s timer does. The chat engine wakes a drain for
//   realtime "call…" events and when the app comes to the foreground.
// - A call generation, raised by every new call and every teardown, makes every wait give up
//   when the call it belonged to is over; teardown is the one way a call ends.
// - Deadlines: nobody answers within 55 s ("missed"); answered but no media within 30 s, or media
//   lost and not back within 30 s ("failed").
//
// Everything runs on the UI thread; timers come from the injectable Clock.
#include "app_export.h"
#include "calls/call_models.h"
#include "calls/media/quilta_calls.h"
#include "core/base/clock.h"
#include "core/base/observable.h"
#include "core/models/conversation.h"
#include "core/net/api_params.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quilta {

class CallSerialGate;

class QUILTA_APP_EXPORT CallController : public QObject {
    Q_OBJECT
public:
    // What the controller talks to; I() wires the application's own.
    struct Env {
        // A request to the calls interface (Api::calls): the reply map, or ApiException.
        std::function<QCoro::Task<QJsonObject>(const QString& action, const ApiParams& params)> calls;
        // The session token; empty while signed out.
        std::function<QString()> token;
        QuiltaCalls* media = nullptr;
        std::function<std::optional<Conversation>(qint64 id)> conversation;
        std::function<void(const QString& text)> toast;
        std::function<void()> showWindow;
        // Cancels the local notification with this id (no call notification is shown on the
        // desktop, so the app's controller leaves it empty).
        std::function<void(int id)> cancelNotification;
        // Run once by attach(): the chat engine's hooks, the routes' call hooks and the like.
        std::function<void(CallController& controller)> onAttach;
        Clock* clock = nullptr;  // none: Clock::I()
    };

    static constexpr int kPollMs = 1200;
    static constexpr int kIdleDrainMs = 3000;
    static constexpr int kRingDeadlineMs = 55000;
    static constexpr int kConnectDeadlineMs = 30000;
    static constexpr int kReconnectDeadlineMs = 30000;

    explicit CallController(Env env, QObject* parent = nullptr);
    ~CallController() override;

    // The application's controller over Api, Session, QuiltaCalls::I(), ChatController, toast and
    // DesktopWindow, made at first use.
    static CallController& I();
    // Tests: the next I() makes a new controller.
    static void resetForTest();

    Observable<std::optional<IncomingCall>> incoming;
    Observable<std::optional<ActiveCallSession>> active;
    Observable<CallOutcomeRef> outcome;
    Observable<std::optional<CallEngineState>> engine;
    Observable<bool> muted{false};
    Observable<CallMediaState> media;
    Observable<std::optional<CallAudioRoutes>> audioRoutes;

    // Once per controller: hooks, the engine's events, a first drain, the ring listener and the
    // 3-s drain timer.
    void attach();
    bool attached() const { return attached_; }

    // Fetches and applies pending signals once, in the background; never fails.
    void drainSignals();
    // The same, completing when this drain has run (tests).
    QCoro::Task<void> drain();

    // Placing, announcing, answering, declining and ending calls.
    QCoro::Task<void> startCall(qint64 conversationId, bool video);
    void onPushIncoming(const QString& name, qint64 conversationId, bool video, qint64 sessionId);
    QCoro::Task<void> acceptIncomingCall(bool fromSystem = false);
    QCoro::Task<void> declineIncomingCall();
    void clearActiveCall();
    void teardown(const QString& reason = QStringLiteral("local"));
    // The chat engine's session ended (sign-out, expiry): the call ends locally, nothing is sent,
    // and the next sign-in bootstraps again.
    void onSessionEnd();

    // Microphone, camera and audio output.
    QCoro::Task<void> setMuted(bool muted);
    QCoro::Task<void> setCameraEnabled(bool enabled);
    // Switches the call to a microphone (or camera) that appeared during it and turns it on;
    // true when the call now uses it.
    QCoro::Task<bool> useDevice(bool video);
    QCoro::Task<void> switchCamera();
    QCoro::Task<void> refreshAudioRoutes();
    QCoro::Task<bool> setAudioRoute(QString id);

    // State for tests and diagnostics.
    qint64 sessionId() const { return sessionId_; }
    qint64 lastSignalId() const { return lastSignalId_; }
    bool bootstrapped() const { return bootstrapped_; }
    bool polling() const { return polling_; }
    int generation() const { return generation_; }
    bool deadlinePending() const;
    QuiltaCalls& mediaFacade() const { return *env_.media; }

    // The id of the local notification of a call session: a 32-bit hash of "call-" + the id.
    static int callNotificationId(qint64 sessionId);
    // The short text of a failure for a toast.
    static QString errText(std::exception_ptr error);

private:
    friend class CallControllerTestAccess;

    // Signalling (call_controller.cpp).
    QCoro::Task<QJsonObject> post(QString action, ApiParams params);
    void postQuietly(QString action, ApiParams params, QString failureLog);
    QCoro::Task<void> runPostQuietly(QString action, ApiParams params, QString failureLog);
    QCoro::Task<void> serialized(std::function<QCoro::Task<void>()> operation);
    QCoro::Task<void> drainStep();
    QCoro::Task<void> ensureBootstrapped();
    QCoro::Task<void> bootstrapUnlessDone();
    QCoro::Task<void> bootstrap();
    void startPolling();
    void stopPolling();
    QCoro::Task<void> pollLoop(int generation);
    QCoro::Task<void> sleepMs(qint64 ms);
    QCoro::Task<void> handleSignal(QJsonObject signal);
    QCoro::Task<void> sendCallSignal(QVariantMap event);
    QCoro::Task<void> flushPendingIceCandidates();
    QCoro::Task<void> flushRemoteIce();
    QCoro::Task<void> applyRemoteOfferAndAnswer();
    QCoro::Task<QVariantList> fetchIceServers();
    void armIdleDrain();

    // Calls (call_controller_calls.cpp).
    QCoro::Task<void> runStartCall(qint64 conversationId, bool video);
    void hangUp(qint64 sessionId, bool reject);
    // Ends a session on the server once (a later end of the same session sends nothing).
    void endOnServer(qint64 sessionId, const QString& reason = QString());
    QCoro::Task<void> runEndOnServer(qint64 sessionId, QString reason, std::shared_ptr<bool> done);
    // The application quits: a call in progress ends on the server before it goes.
    void endBeforeQuit();
    void deadline(int ms, const QString& reason);
    void tone(const QString& kind);
    QCoro::Task<void> runTone(QString kind);
    void cancelCallNotification(qint64 sessionId);
    void onEngineEvent(const QVariantMap& event);
    QCoro::Task<void> notificationAction(QVariantMap event);
    void onMediaState(bool connected);
    void desktopIncomingChanged();
    QCoro::Task<void> runAccept(bool fromSystem);
    static QString micDeniedText();
    static QString mediaFailedText(const QString& detail);

    Clock& clock() const;
    QString token() const;
    bool inCall() const { return active.value().has_value(); }
    bool ringing() const { return incoming.value().has_value(); }

    Env env_;
    std::unique_ptr<ClockTimer> deadlineTimer_;
    std::unique_ptr<ClockTimer> idleDrainTimer_;
    qint64 ringingSessionId_ = 0;
    bool attached_ = false;
    qint64 sessionId_ = 0;
    qint64 pushedSessionId_ = 0;
    std::optional<qint64> conversationId_;
    qint64 lastSignalId_ = 0;
    bool bootstrapped_ = false;
    int generation_ = 0;
    bool polling_ = false;
    int pollGeneration_ = 0;
    std::shared_ptr<CallSerialGate> serialTail_;
    QString pendingRemoteOffer_;
    bool awaitingOffer_ = false;
    QList<QVariantMap> pendingLocalIce_;
    QList<QVariantMap> pendingRemoteIce_;
    bool remoteDescriptionSet_ = false;
    // The last session this side ended on the server (or that must not be ended from here).
    qint64 endedSession_ = 0;
    // The latest sessions that ended here (answered or not): a ring of one of them that arrives
    // late (a push, a poll that was under way at the hang-up) is stale, and must not take the
    // place of the next call.
    QList<qint64> finishedSessions_;
    void noteFinished(qint64 sessionId);
    bool finished(qint64 sessionId) const { return sessionId > 0 && finishedSessions_.contains(sessionId); }
};

}  // namespace quilta
