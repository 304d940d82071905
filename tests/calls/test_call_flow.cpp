// Calls end to end: two call controllers, each with its own media engine, over the fake calls
// server on loopback. Answer and hang up, decline, busy, the ring and connect deadlines on the
// hand-driven clock, a network that stops carrying the media and comes back, a network that does
// not come back, signed out, the end of the session.
#include "call_world.h"
#include "core/base/fire_and_forget.h"
#include "core/text/app_lang.h"
#include "quit_signals.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <csignal>

using namespace quilta;
using namespace quilta::test;

namespace {

// Every console line written while it lives.
struct CallLogCapture {
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) { lines() << message; }
    CallLogCapture() {
        lines().clear();
        previous = qInstallMessageHandler(&CallLogCapture::handler);
    }
    ~CallLogCapture() { qInstallMessageHandler(previous); }
    QtMessageHandler previous = nullptr;
};

CallEngineOptions quickLossOptions() {
    CallEngineOptions o = loopbackCallOptions();
    o.mediaTimeoutMs = 1500;
    return o;
}

}  // namespace

class CallFlow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppLang::code().set(QStringLiteral("en")); }

    void answerAndHangUp_data() {
        QTest::addColumn<bool>("video");
        QTest::newRow("voice") << false;
        QTest::newRow("video") << true;
    }
    void answerAndHangUp() {
        QFETCH(bool, video);
        CallLogCapture log;
        CallWorld world;
        world.calls.setIceServers(QJsonArray{QJsonObject{{"urls", "turn:127.0.0.1:3479?transport=udp"},
                                                         {"username", "turn-user-7"}, {"credential", "s3cret-turn"}}});
        fireAndForget(world.a.controller->startCall(CallWorld::kConversation, video));
        QVERIFY(world.a.controller->active.value());
        QCOMPARE(world.a.controller->active.value()->name, QStringLiteral("Bruno Lima"));

        // Bruno's screen rings, his window comes forward, Ana hears the ringback and sees "Ringing…".
        QVERIFY(world.settle([&] { return world.b.controller->incoming.value().has_value(); }));
        const IncomingCall ring = *world.b.controller->incoming.value();
        QCOMPARE(ring.name, QStringLiteral("Ana Souza"));
        QCOMPARE(ring.video, video);
        QCOMPARE(world.b.windowShows, 1);
        QVERIFY(world.b.tones.contains("incoming"));
        QVERIFY(world.settle([&] { return world.a.controller->active.value()->delivered; }));
        QVERIFY(world.a.tones.contains("ringback"));
        const RecordedRequest offer = world.requests("call_offer").value(0);
        QCOMPARE(offer.formValue("call_type"), video ? QStringLiteral("video") : QStringLiteral("voice"));
        QCOMPARE(offer.formValue("call_mode"), video ? QStringLiteral("video") : QStringLiteral("audio"));
        QCOMPARE(offer.formValue("to_user_id"), QStringLiteral("2"));
        QCOMPARE(offer.formValue("conversation_id"), QStringLiteral("101"));

        fireAndForget(world.b.controller->acceptIncomingCall());
        QVERIFY(world.settle([&] { return world.a.connected() && world.b.connected(); }, 15000));
        QVERIFY(world.a.controller->active.value()->answered);
        QCOMPARE(world.a.tones.count("connected"), 1);
        QCOMPARE(world.calls.lastSession()->status, QStringLiteral("accepted"));
        QVERIFY(!world.a.controller->deadlinePending());
        if (video) {
            QVERIFY(world.settle([&] { return world.a.controller->engine.value()->remoteVideo && world.b.controller->engine.value()->remoteVideo; }));
            QVERIFY(world.a.controller->engine.value()->localVideo);
        } else {
            QVERIFY(!world.a.controller->engine.value()->remoteVideo);
        }
        // Sound flows both ways.
        QVERIFY(world.settle([&] { return world.a.engine()->stats().decodedAudioBuffers > 20 && world.b.engine()->stats().decodedAudioBuffers > 20; }));
        // Muting sends silence.
        fireAndForget(world.a.controller->setMuted(true));
        QVERIFY(world.a.controller->muted.value());
        QVERIFY(world.settle([&] { return world.b.engine()->stats().recentAudioPeak < 50; }));

        const CallOutcomeRef before = world.b.controller->outcome.value();
        world.a.controller->clearActiveCall();
        QVERIFY(world.a.idle());
        QVERIFY(world.settle([&] { return world.b.idle(); }));
        QCOMPARE(world.calls.lastSession()->status, QStringLiteral("ended"));
        QCOMPARE(world.a.tones.last(), QStringLiteral("ended"));
        QCOMPARE(world.b.tones.last(), QStringLiteral("ended"));
        QVERIFY(world.b.controller->outcome.value() && world.b.controller->outcome.value() != before);
        QVERIFY(!world.a.controller->muted.value());
        QVERIFY(!world.a.controller->audioRoutes.value());
        QCOMPARE(world.a.controller->media.value(), CallMediaState::idle());
        QVERIFY(!world.a.engine() && !world.b.engine());
        // Only the side that did not hang up is told the call ended.
        QVERIFY(world.a.toasts.isEmpty());
        QCOMPARE(world.b.toasts.size(), 1);
        QVERIFY(world.b.toasts.first().startsWith(QStringLiteral("Call ended · 00:")));

        // The console saw the call (its fixed lines) but no session description, candidate or
        // TURN credential.
        const QStringList lines = CallLogCapture::lines();
        QVERIFY(lines.join('\n').contains("offer enviada session="));
        for (const QString& line : lines) {
            for (const char* secret : {"v=0", "a=fingerprint", "ice-pwd", "candidate:", "s3cret-turn", "turn-user-7"})
                QVERIFY2(!line.contains(QLatin1String(secret)), qPrintable(line.left(200)));
        }
    }

    void declinedCallEndsWithItsToast() {
        CallWorld world;
        fireAndForget(world.a.controller->startCall(CallWorld::kConversation, false));
        QVERIFY(world.settle([&] { return world.b.controller->incoming.value().has_value(); }));
        runCallTask(world.b.controller->declineIncomingCall());
        QVERIFY(world.b.idle());
        QVERIFY(world.settle([&] { return world.a.idle(); }));
        QCOMPARE(world.a.toasts, QStringList{"Call declined"});
        QCOMPARE(world.a.tones.last(), QStringLiteral("busy"));
        QCOMPARE(world.calls.lastSession()->status, QStringLiteral("declined"));
        QVERIFY(world.b.toasts.isEmpty());
    }

    void busyCalleeEndsTheCallAsBusy() {
        CallWorld world;
        // Bruno is on a call with Chen.
        int status = 0;
        world.calls.act(3, "call_offer", {{"to_user_id", 2}, {"conversation_id", 999}, {"sdp", "v=0"}}, &status);
        world.b.wakes = false;
        fireAndForget(world.a.controller->startCall(CallWorld::kConversation, false));
        QVERIFY(world.settle([&] { return world.a.idle(); }));
        QCOMPARE(world.a.toasts, QStringList{"Could not start the call"});
        QCOMPARE(world.a.tones.last(), QStringLiteral("busy"));
        QVERIFY(world.a.controller->outcome.value());
        QCOMPARE(world.requests("call_end").size(), 0);
    }

    void nobodyAnswersWithin55Seconds() {
        CallWorld world;
        world.b.wakes = false;  // Bruno's app is not running
        fireAndForget(world.a.controller->startCall(CallWorld::kConversation, false));
        QVERIFY(world.settle([&] { return world.a.controller->sessionId() > 0 && world.a.controller->deadlinePending(); }));
        world.clock->advance(54'000);
        QVERIFY(world.a.controller->active.value());
        world.clock->advance(1'000);
        QVERIFY(world.a.idle());
        QVERIFY(world.settle([&] { return world.requests("call_end").size() == 1; }));
        QCOMPARE(world.requests("call_end").first().formValue("reason"), QStringLiteral("missed"));
        QCOMPARE(world.a.tones.last(), QStringLiteral("missed"));
        QVERIFY(world.a.toasts.isEmpty());
    }

    void answeredButNoMediaEndsAfter30Seconds() {
        CallWorld world;
        world.calls.failAlways("call_ice", Reply::json(QJsonObject{{"ok", true}}));  // no candidate gets through
        fireAndForget(world.a.controller->startCall(CallWorld::kConversation, false));
        QVERIFY(world.settle([&] { return world.b.controller->incoming.value().has_value(); }));
        fireAndForget(world.b.controller->acceptIncomingCall());
        QVERIFY(world.settle([&] { return world.a.controller->active.value() && world.a.controller->active.value()->answered; }));
        QVERIFY(world.settle([&] { return world.requests("call_answer").size() == 1; }));
        QVERIFY(!world.a.connected());
        world.clock->advance(30'000);
        QVERIFY(world.a.idle());
        QVERIFY(world.settle([&] { return world.b.idle(); }));
        QVERIFY(world.settle([&] {
            for (const RecordedRequest& r : world.requests("call_end"))
                if (r.formValue("reason") == QLatin1String("failed")) return true;
            return false;
        }));
        QCOMPARE(world.a.tones.last(), QStringLiteral("stop"));  // never connected: no closing sound
    }

    void lostMediaReconnectsAndKeepsTheDuration() {
        CallWorld world(quickLossOptions());
        QVERIFY(world.connectCall(false));
        const QDateTime connectedAt = *world.a.controller->media.value().connectedAt;
        world.clock->advance(5'000);
        world.a.engine()->setMediaBlockedForTest(true);
        QVERIFY(world.settle([&] { return world.a.controller->media.value().reconnecting && world.b.controller->media.value().reconnecting; }));
        QVERIFY(world.a.controller->deadlinePending());
        world.a.engine()->setMediaBlockedForTest(false);
        QVERIFY(world.settle([&] { return world.a.connected() && world.b.connected(); }));
        QCOMPARE(*world.a.controller->media.value().connectedAt, connectedAt);
        QCOMPARE(world.a.tones.count("connected"), 1);
        QVERIFY(!world.a.controller->deadlinePending());
        world.clock->advance(60'000);
        QVERIFY(world.a.controller->active.value());
    }

    void mediaThatDoesNotComeBackEndsTheCall() {
        CallWorld world(quickLossOptions());
        QVERIFY(world.connectCall(false));
        world.a.engine()->setMediaBlockedForTest(true);
        QVERIFY(world.settle([&] { return world.a.controller->media.value().reconnecting; }));
        const CallOutcomeRef before = world.a.controller->outcome.value();
        world.clock->advance(29'000);
        QVERIFY(world.a.controller->active.value());
        world.clock->advance(1'000);
        QVERIFY(world.a.idle());
        QVERIFY(world.a.controller->outcome.value() != before);
        QCOMPARE(world.a.tones.last(), QStringLiteral("ended"));
        QVERIFY(world.settle([&] {
            for (const RecordedRequest& r : world.requests("call_end"))
                if (r.formValue("reason") == QLatin1String("failed")) return true;
            return false;
        }));
        QVERIFY(world.settle([&] { return world.b.idle(); }));
    }

    void aFailingSignalDoesNotStopItsBatch() {
        CallWorld world;
        QVERIFY(world.connectCall(false));
        world.a.wakes = false;
        const qint64 sid = world.a.controller->sessionId();
        // A candidate the engine refuses, then the end of the call, in one batch.
        const QJsonObject bad{{"data", QJsonObject{{"candidate", QJsonObject{{"candidate", 5}, {"sdpMLineIndex", "x"}}}}}};
        world.calls.injectSignal(1, "ice-candidate", sid, bad);
        world.calls.injectSignal(1, "ended", sid);
        runCallTask(world.a.controller->drain());
        QVERIFY(world.a.idle());
        QCOMPARE(world.a.controller->lastSignalId(), world.calls.lastSignalId());
    }

    void signedOutPlacesNoCall() {
        CallWorld world;
        world.a.signedIn = false;
        const qsizetype before = world.env.servers.chat().requests().size();
        runCallTask(world.a.controller->startCall(CallWorld::kConversation, true));
        QCOMPARE(world.a.toasts, QStringList{"Session missing to start call"});
        QVERIFY(world.a.idle());
        QVERIFY(world.a.controller->outcome.value());
        QCOMPARE(world.env.servers.chat().requests().size(), before);
        // The 3-s drains make no request either.
        world.clock->advance(10'000);
        QCoreApplication::processEvents();
        QCOMPARE(world.env.servers.chat().requests().size(), before);
    }

    void sessionEndStopsTheCallWithoutARequest() {
        CallWorld world;
        RepliesTaken replies(world.env.servers.chat());
        fireAndForget(world.a.controller->startCall(CallWorld::kConversation, false));
        QVERIFY(world.settle([&] { return world.b.controller->incoming.value().has_value(); }));
        QVERIFY(world.b.controller->bootstrapped());
        // Signed out: what was on its way lands, then nothing more goes out.
        world.b.signedIn = false;
        QVERIFY(replies.waitAll());
        const qsizetype before = world.env.servers.chat().requests().size();
        world.b.controller->onSessionEnd();
        QVERIFY(world.b.idle());
        QVERIFY(!world.b.controller->bootstrapped());
        QCOMPARE(world.b.controller->lastSignalId(), 0);
        QVERIFY(!world.b.controller->outcome.value());
        QVERIFY(replies.waitAll());
        int fromBruno = 0;
        const QList<RecordedRequest> all = world.env.servers.chat().requests();
        for (qsizetype i = before; i < all.size(); ++i) fromBruno += all.at(i).bearerToken() == "tok-bruno" ? 1 : 0;
        QCOMPARE(fromBruno, 0);
        world.a.controller->clearActiveCall();
    }

    // The other side ends a connected call: this side says so, with the call's length; a call
    // this side ends itself needs no such word.
    void aCallTheOtherSideEndsSaysSo() {
        CallWorld world;
        QVERIFY(world.connectCall(false));
        // Both call screens colour the other person as the chat list does (by their user id).
        QCOMPARE(world.a.controller->active.value()->avatarSeed, 2);
        QCOMPARE(world.b.controller->active.value()->avatarSeed, 1);
        world.clock->advance(65'000);
        world.a.controller->clearActiveCall();
        QVERIFY(world.settle([&] { return world.b.idle(); }));
        QCOMPARE(world.b.toasts, QStringList{QStringLiteral("Call ended · 01:05")});
        QVERIFY(world.a.toasts.isEmpty());
    }

    // Without a microphone (or camera) a call still connects: Bruno hears and sees Ana, the
    // missing device is simply not used, nothing is toasted, and a microphone that appears
    // during the call can be switched to.
    void withoutDevicesTheCallConnects_data() {
        QTest::addColumn<bool>("video");
        QTest::newRow("voice") << false;
        QTest::newRow("video") << true;
    }
    void withoutDevicesTheCallConnects() {
        QFETCH(bool, video);
        CallWorld world;
        CallEngineOptions none = loopbackCallOptions();
        none.sources = CallEngineOptions::Sources::Devices;
        none.audioDevice = QStringLiteral("quiltanosuchsrc");
        none.videoDevice = QStringLiteral("quiltanosuchsrc");
        none.deviceWatchMs = 100;
        world.b.desktop->setOptions(none);
        QVERIFY(world.connectCall(video));
        QVERIFY(world.b.toasts.isEmpty());
        const CallEngineState state = *world.b.controller->engine.value();
        QVERIFY(state.noMicrophone());
        QCOMPARE(state.noCamera(), video);
        QVERIFY(!state.localVideo);
        QVERIFY(world.settle([&] { return world.b.engine()->stats().decodedAudioBuffers > 20; }));
        if (video) QVERIFY(world.settle([&] { return world.b.controller->engine.value()->remoteVideo; }));

        world.b.engine()->setDevicesForTest(QStringLiteral("audiotestsrc is-live=true"), QStringLiteral("quiltanosuchsrc"));
        QVERIFY(world.settle([&] { return world.b.controller->engine.value()->microphoneFound; }));
        world.b.controller->muted.set(true);
        QVERIFY(runCallTask(world.b.controller->useDevice(false)));
        QCOMPARE(world.b.engine()->audioSourceKind(), QStringLiteral("device"));
        QVERIFY(!world.b.controller->engine.value()->noMicrophone());
        QVERIFY(!world.b.controller->muted.value());
        world.a.controller->clearActiveCall();
        QVERIFY(world.settle([&] { return world.b.idle(); }));
    }

    // The media cannot start while Bruno answers: he reads why in the app's words, the call ends
    // on the server too, so it does not keep him (and Ana) busy, and the next call connects.
    void aFailedAnswerDoesNotBlockTheNextCall() {
        CallWorld world;
        CallEngineOptions dead = loopbackCallOptions();
        dead.videoWidth = 0;  // no picture can be made
        world.b.desktop->setOptions(dead);
        fireAndForget(world.a.controller->startCall(CallWorld::kConversation, true));
        QVERIFY(world.settle([&] { return world.b.controller->incoming.value().has_value(); }));
        const qint64 first = world.b.controller->incoming.value()->sessionId;
        fireAndForget(world.b.controller->acceptIncomingCall());
        QVERIFY(world.settle([&] { return world.b.idle() && !world.b.toasts.isEmpty(); }));
        QCOMPARE(world.b.toasts.first(), QStringLiteral("Could not start call media: the call's sound and picture could not be set up"));
        QVERIFY(world.settle([&] { return world.calls.session(first)->status == QLatin1String("ended"); }));
        QCOMPARE(world.calls.session(first)->endReason, QStringLiteral("failed"));
        QVERIFY(world.settle([&] { return world.a.idle(); }));

        // Working media again: Ana calls once more and it connects.
        world.b.desktop->setOptions(loopbackCallOptions());
        world.a.toasts.clear();
        QVERIFY(world.connectCall(false));
        QVERIFY(world.a.toasts.isEmpty());
        QVERIFY(world.calls.lastSession()->id != first);
        world.a.controller->clearActiveCall();
        QVERIFY(world.settle([&] { return world.b.idle(); }));
    }

    // A ring of a call that already ended here arrives late (the chat's push, a poll under way at
    // the hang-up): it does not ring again, and Call right after the hang-up places the call.
    void aLateRingOfAnEndedCallDoesNotBlockTheNextCall() {
        CallWorld world;
        QVERIFY(world.connectCall(false));
        const qint64 ended = world.calls.lastSession()->id;
        world.a.controller->clearActiveCall();
        QVERIFY(world.settle([&] { return world.b.idle(); }));
        world.b.controller->onPushIncoming(QStringLiteral("Ana Souza"), CallWorld::kConversation, false, ended);
        QVERIFY(world.b.idle());
        fireAndForget(world.b.controller->startCall(CallWorld::kConversation, false));
        QVERIFY(world.b.controller->active.value());
        QVERIFY(world.settle([&] { return world.a.controller->incoming.value().has_value(); }));
        QVERIFY(world.a.controller->incoming.value()->sessionId != ended);
        runCallTask(world.a.controller->declineIncomingCall());
        QVERIFY(world.settle([&] { return world.a.idle() && world.b.idle(); }));
    }

    // A run that ended mid-call (quit, crash, a failed answer that reached nobody) leaves the
    // server holding an accepted call; the next bootstrap ends it, and calls go through again.
    void bootstrapEndsAnAcceptedCallNothingHereRuns() {
        CallWorld world;
        int status = 0;
        const QJsonObject offer = world.calls.act(1, "call_offer", {{"conversation_id", CallWorld::kConversation}, {"sdp", "v=0"}}, &status);
        const qint64 stale = qint64(offer.value("session_id").toDouble());
        QVERIFY(stale > 0);
        world.calls.act(2, "respond_call", {{"session_id", stale}, {"decision", "accept"}}, &status);
        QCOMPARE(world.calls.session(stale)->status, QStringLiteral("accepted"));
        world.b.wakes = false;

        // Bruno's app starts again (its first drain bootstraps).
        world.b.controller->onSessionEnd();
        runCallTask(world.b.controller->drain());
        QCOMPARE(world.calls.session(stale)->status, QStringLiteral("ended"));
        QVERIFY(world.b.idle());
        bool fromBruno = false;
        for (const RecordedRequest& r : world.requests("call_end")) fromBruno |= r.bearerToken() == "tok-bruno";
        QVERIFY(fromBruno);

        world.b.wakes = true;
        QVERIFY(world.connectCall(false));
        world.a.controller->clearActiveCall();
        QVERIFY(world.settle([&] { return world.b.idle(); }));
    }

    // A call in progress when the application quits ends on the server before it goes.
    void quittingEndsTheCallOnTheServer() {
        CallWorld world;
        QVERIFY(world.connectCall(false));
        const qint64 sid = world.a.controller->sessionId();
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
        QCOMPARE(world.calls.session(sid)->status, QStringLiteral("ended"));
        QVERIFY(world.a.idle());
        QVERIFY(world.settle([&] { return world.b.idle(); }));
    }

    // Ended from outside during a call (SIGTERM: a log-out, a shutdown, kill): the signal takes
    // the program's own way out of its event loop, and the call ends on the server before it goes.
    // Last of the class: the event loop it runs has ended the application's run.
    void sigtermEndsTheCallOnTheServer() {
        CallWorld world;
        QVERIFY(world.connectCall(false));
        const qint64 sid = world.a.controller->sessionId();
        host::QuitSignals signals_;
        QVERIFY(signals_.installed());
        // As the program wires it: the signal leaves the event loop the way Ctrl+Q does.
        connect(&signals_, &host::QuitSignals::quitRequested, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(signals_.lastSignal(), int(SIGTERM));
        QCOMPARE(world.calls.session(sid)->status, QStringLiteral("ended"));
        QVERIFY(world.a.idle());
    }
};
QUILTA_TEST(CallFlow)

#include "test_call_flow.moc"
