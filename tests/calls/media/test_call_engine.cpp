// The call media engine with two in-process peers on loopback (test sources, 127.0.0.1 as the
// only local address): connecting, media both ways, mute, the tracks reported, the local
// candidates' sections, and nothing after the end; a browser-style offer; a dispose during start.
#include "calls/call_peer_pair.h"
#include "calls/call_run.h"
#include "calls/media/call_frame_slot.h"
#include "calls/media/call_source_probe.h"
#include "calls/media/quilta_calls.h"
#include "calls/media/sdp_info.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>

#include <optional>

using namespace quilta;
using namespace quilta::test;

namespace {

// Media over loopback under a loaded machine or the sanitizers can be slow to start; a wait that
// is met gives way at once, so only a fault ever waits this long.
constexpr int kWaitMs = kGiveUpFloorMs;

QString eventText(const CallPeer& peer, const QString& type, const QString& key) {
    for (const QVariantMap& e : peer.events) {
        if (e.value(QStringLiteral("type")) == type) return e.value(key).toString();
    }
    return {};
}

// A browser's offer (mids "0" and "1", Opus on 109 and VP8 on 120, as Firefox numbers them).
const char* const kBrowserOffer =
    "v=0\r\n"
    "o=mozilla...THIS_IS_SDPARTA-99.0 4863279485329823456 0 IN IP4 0.0.0.0\r\n"
    "s=-\r\n"
    "t=0 0\r\n"
    "a=fingerprint:sha-256 4C:3B:2A:19:08:F7:E6:D5:C4:B3:A2:91:80:7F:6E:5D:4C:3B:2A:19:08:F7:E6:D5:C4:B3:A2:91:80:7F:6E:5D\r\n"
    "a=group:BUNDLE 0 1\r\n"
    "a=ice-options:trickle\r\n"
    "a=msid-semantic:WMS *\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 109 9 0 8 101\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=sendrecv\r\n"
    "a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level\r\n"
    "a=fmtp:109 maxplaybackrate=48000;stereo=1;useinbandfec=1\r\n"
    "a=fmtp:101 0-15\r\n"
    "a=ice-pwd:8d4bb8c7e8b36e1ac1ef5b0c5f0dc4a2\r\n"
    "a=ice-ufrag:a1b2c3d4\r\n"
    "a=mid:0\r\n"
    "a=msid:{7f9a2c1e-1111-4a4a-9b9b-0123456789ab} {aa11bb22-2222-4c4c-8d8d-0123456789ab}\r\n"
    "a=rtcp-mux\r\n"
    "a=rtpmap:109 opus/48000/2\r\n"
    "a=rtpmap:9 G722/8000/1\r\n"
    "a=rtpmap:0 PCMU/8000\r\n"
    "a=rtpmap:8 PCMA/8000\r\n"
    "a=rtpmap:101 telephone-event/8000/1\r\n"
    "a=setup:actpass\r\n"
    "a=ssrc:1111111111 cname:{0f0e0d0c-3333-4e4e-8f8f-0123456789ab}\r\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 120 124\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=sendrecv\r\n"
    "a=fmtp:120 max-fs=12288;max-fr=60\r\n"
    "a=fmtp:124 apt=120\r\n"
    "a=ice-pwd:8d4bb8c7e8b36e1ac1ef5b0c5f0dc4a2\r\n"
    "a=ice-ufrag:a1b2c3d4\r\n"
    "a=mid:1\r\n"
    "a=msid:{7f9a2c1e-1111-4a4a-9b9b-0123456789ab} {bb33cc44-4444-4d4d-9e9e-0123456789ab}\r\n"
    "a=rtcp-fb:120 nack\r\n"
    "a=rtcp-fb:120 nack pli\r\n"
    "a=rtcp-fb:120 ccm fir\r\n"
    "a=rtcp-fb:120 goog-remb\r\n"
    "a=rtcp-mux\r\n"
    "a=rtpmap:120 VP8/90000\r\n"
    "a=rtpmap:124 rtx/90000\r\n"
    "a=setup:actpass\r\n"
    "a=ssrc:2222222222 cname:{0f0e0d0c-3333-4e4e-8f8f-0123456789ab}\r\n";

}  // namespace

class CallEnginePeers : public QObject {
    Q_OBJECT
private slots:
    void connectsAndCarriesMedia_data() {
        QTest::addColumn<bool>("video");
        QTest::addColumn<QVariantList>("servers");
        QTest::newRow("audio") << false << QVariantList{};
        const QVariantList unreachable{
            QVariantMap{{"urls", QVariantList{"stun:127.0.0.1:3478"}}},
            QVariantMap{{"urls", "turn:127.0.0.1:3479?transport=udp"}, {"username", "u@x"}, {"credential", "p:w/d"}}};
        QTest::newRow("audio, unreachable STUN and TURN") << false << unreachable;
        QTest::newRow("audio and video") << true << QVariantList{};
    }

    void connectsAndCarriesMedia() {
        QFETCH(bool, video);
        QFETCH(QVariantList, servers);
        CallPeer a(loopbackCallOptions());
        CallPeer b(loopbackCallOptions());
        trickleBetween(a, b);
        const QVariantMap args{{"iceServers", servers}, {"isVideo", video}};

        const QVariantMap started = runCallTask(a.calls->start(args));
        QCOMPARE(started.value("localVideo").toBool(), video);
        runCallTask(b.calls->start(args));
        QCOMPARE(a.calls->video(true) != nullptr, video);
        QVERIFY(a.calls->video(false));

        runCallTask(a.calls->createOffer());
        QTRY_COMPARE(a.count("call_offer"), 1);
        const QString offer = eventText(a, "call_offer", "sdp");
        QVERIFY(offer.contains("a=rtpmap:111 OPUS/48000/2"));
        QCOMPARE(offer.contains("a=rtpmap:96 VP8/90000"), video);
        QVERIFY(offer.contains("a=ssrc:"));
        runCallTask(b.calls->remoteOffer(offer));
        QTRY_COMPARE(b.count("call_answer"), 1);
        runCallTask(a.calls->remoteAnswer(eventText(b, "call_answer", "sdp")));

        QTRY_VERIFY_WITH_TIMEOUT(a.connected() && b.connected(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(a.stats().decodedAudioBuffers > 25 && b.stats().decodedAudioBuffers > 25, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(b.stats().recentAudioPeak > 2000, kWaitMs);

        // Only a video call reports the other side's picture, and then pictures arrive.
        if (video) {
            QTRY_VERIFY_WITH_TIMEOUT(a.count("remote_video") == 1 && b.count("remote_video") == 1, kWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(a.calls->video(false)->pushed() > 5 && a.calls->video(true)->pushed() > 5, kWaitMs);
            QCOMPARE(a.count("local_video"), 1);
        } else {
            // Both pipelines run on with every track the other side sends: a picture would have
            // been reported by the time more sound has come through.
            const quint64 heardA = a.stats().decodedAudioBuffers;
            const quint64 heardB = b.stats().decodedAudioBuffers;
            QTRY_VERIFY_WITH_TIMEOUT(a.stats().decodedAudioBuffers > heardA + 10 && b.stats().decodedAudioBuffers > heardB + 10,
                                     kWaitMs);
            QCOMPARE(a.count("remote_video") + b.count("remote_video"), 0);
            QCOMPARE(a.count("local_video"), 0);
        }
        // The other side's tracks joined a running pipeline without pausing it (which would stop
        // the own microphone and camera until their first key frame).
        QCOMPARE(a.calls->engine()->stats().playingLost, 0);
        QCOMPARE(b.calls->engine()->stats().playingLost, 0);

        // Every candidate names the section it belongs to by the mid of the local description.
        const QString localA = a.calls->engine()->localDescription();
        int candidates = 0;
        for (const QVariantMap& e : a.events) {
            if (e.value("type") != QLatin1String("call_ice")) continue;
            const QVariantMap c = e.value("candidate").toMap();
            QCOMPARE(c.value("sdpMid").toString(), sdpMidAt(localA, c.value("sdpMLineIndex").toInt()));
            QVERIFY(!c.value("candidate").toString().isEmpty());
            ++candidates;
        }
        QVERIFY(candidates > 0);
        QCOMPARE(sdpMidAt(localA, 0), QStringLiteral("audio0"));

        // Muting sends silence.
        a.calls->mute(true);
        QTRY_VERIFY_WITH_TIMEOUT(b.stats().recentAudioPeak < 50, kWaitMs);
        a.calls->mute(false);
        QTRY_VERIFY_WITH_TIMEOUT(b.stats().recentAudioPeak > 2000, kWaitMs);

        // After the end: nothing more is reported and no media arrives.
        a.calls->dispose();
        b.calls->dispose();
        const qsizetype eventsA = a.events.size();
        const qsizetype eventsB = b.events.size();
        // The engines are gone: only what they posted before could still arrive.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(a.events.size(), eventsA);
        QCOMPARE(b.events.size(), eventsB);
        QVERIFY(!a.calls->engine());
        QVERIFY(!a.calls->video(false));
        QCOMPARE(a.offThread + b.offThread, 0);
    }

    void answersBrowserOfferWithItsPayloadTypesAndMids() {
        CallPeer b(loopbackCallOptions());
        runCallTask(b.calls->start({{"isVideo", true}}));
        runCallTask(b.calls->remoteOffer(QString::fromLatin1(kBrowserOffer)));
        QTRY_COMPARE(b.count("call_answer"), 1);
        const QString answer = eventText(b, "call_answer", "sdp");
        QCOMPARE(sdpPayloadType(answer, "OPUS", "audio"), 109);
        QCOMPARE(sdpPayloadType(answer, "VP8", "video"), 120);
        const QList<SdpMediaSection> sections = sdpMediaSections(answer);
        QCOMPARE(sections.size(), 2);
        QCOMPARE(sections.at(0), (SdpMediaSection{"audio", "0"}));
        QCOMPARE(sections.at(1), (SdpMediaSection{"video", "1"}));
        QVERIFY(answer.contains("a=ssrc:"));
        // The answerer's own candidates carry the browser's mids.
        QTRY_VERIFY_WITH_TIMEOUT(b.count("call_ice") > 0, kWaitMs);
        for (const QVariantMap& e : b.events) {
            if (e.value("type") != QLatin1String("call_ice")) continue;
            const QVariantMap c = e.value("candidate").toMap();
            QCOMPARE(c.value("sdpMid").toString(), c.value("sdpMLineIndex").toInt() == 0 ? QString("0") : QString("1"));
        }
        b.calls->dispose();
    }

    // webrtcbin notices neither a peer that vanished nor media that stopped: the engine's watchdog
    // does, and reports the media back when it returns.
    void lostMediaIsReportedAndItsReturnToo() {
        CallEngineOptions options = loopbackCallOptions();
        options.mediaTimeoutMs = 800;
        CallPeer a(options);
        CallPeer b(options);
        trickleBetween(a, b);
        runCallTask(a.calls->start({{"isVideo", false}}));
        runCallTask(b.calls->start({{"isVideo", false}}));
        runCallTask(a.calls->createOffer());
        QTRY_COMPARE(a.count("call_offer"), 1);
        runCallTask(b.calls->remoteOffer(eventText(a, "call_offer", "sdp")));
        QTRY_COMPARE(b.count("call_answer"), 1);
        runCallTask(a.calls->remoteAnswer(eventText(b, "call_answer", "sdp")));
        QTRY_VERIFY_WITH_TIMEOUT(a.connected() && b.connected(), kWaitMs);

        a.calls->engine()->setMediaBlockedForTest(true);
        QTRY_VERIFY_WITH_TIMEOUT(a.states("connection").endsWith("DISCONNECTED") && b.states("connection").endsWith("DISCONNECTED"), kWaitMs);
        a.calls->engine()->setMediaBlockedForTest(false);
        QTRY_VERIFY_WITH_TIMEOUT(a.states("connection").endsWith("CONNECTED") && b.states("connection").endsWith("CONNECTED"), kWaitMs);

        // The other side goes away without a word.
        b.calls->dispose();
        QTRY_VERIFY_WITH_TIMEOUT(a.states("connection").endsWith("DISCONNECTED"), kWaitMs);
        a.calls->dispose();
    }

    void disposeDuringStartCancelsIt() {
        CallPeer a(loopbackCallOptions());
        QCoro::Task<QVariantMap> starting = a.calls->start({{"isVideo", true}});
        a.calls->dispose();
        bool cancelled = false;
        try {
            runCallTask(std::move(starting));
        } catch (const CallEngineError& e) {
            cancelled = e.message() == QLatin1String("call_cancelled");
        }
        QVERIFY(cancelled);
        QVERIFY(!a.calls->engine());
        QCOMPARE(a.count("local_video"), 0);
        // A new start after it works, and a second start replaces the first.
        runCallTask(a.calls->start({{"isVideo", false}}));
        QVERIFY(a.calls->engine());
        QPointer<CallEngine> first = a.calls->engine();
        runCallTask(a.calls->start({{"isVideo", false}}));
        QVERIFY(first.isNull() || first->isDisposed());
        QVERIFY(a.calls->engine() && a.calls->engine() != first);
        a.calls->dispose();
    }

    void withoutACallTheOperationsSayNotStarted() {
        CallPeer a(loopbackCallOptions());
        const auto failureOf = [](QCoro::Task<void> task) {
            try {
                runCallTask(std::move(task));
            } catch (const CallEngineError& e) {
                return e.message();
            }
            return QStringLiteral("none");
        };
        QCOMPARE(failureOf(a.calls->createOffer()), QStringLiteral("call_not_started"));
        QCOMPARE(failureOf(a.calls->remoteOffer("v=0")), QStringLiteral("call_not_started"));
        QCOMPARE(failureOf(a.calls->remoteAnswer("v=0")), QStringLiteral("none"));
        QCOMPARE(failureOf(a.calls->remoteIce(QVariantMap{{"candidate", "candidate:1 1 UDP 1 127.0.0.1 9 typ host"}})),
                 QStringLiteral("none"));
        QCOMPARE(failureOf(a.calls->remoteIce(QStringLiteral("{not json"))), QStringLiteral("a candidate could not be read"));
        QCOMPARE(failureOf(a.calls->remoteIce(QVariantMap{{"candidate", "c"}, {"sdpMLineIndex", "zero"}})),
                 QStringLiteral("a candidate's index is not a whole number"));
        QCOMPARE(failureOf(a.calls->remoteIce(QVariantMap{{"candidate", 7}})), QStringLiteral("a candidate is not a text"));
    }
};
QUILTA_TEST(CallEnginePeers)

// Machines whose microphone or camera opens but gives no media: the probe tells them apart, and
// a device that fails during a call hands its track over to the test source instead of ending
// the call.
class CallSourceFallback : public QObject {
    Q_OBJECT
private slots:
    void init() { CallSourceProbe::resetForTest(); }

    void probeRunsTheSource_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("works");
        QTest::newRow("streams") << "audiotestsrc is-live=true" << true;
        QTest::newRow("opens, then fails") << "audiotestsrc is-live=true ! identity error-after=1" << false;
        QTest::newRow("camera that fails") << "videotestsrc is-live=true ! identity error-after=1" << false;
        QTest::newRow("no such element") << "quiltanosuchsrc" << false;
    }
    void probeRunsTheSource() {
        QFETCH(QString, description);
        QFETCH(bool, works);
        QCOMPARE(CallSourceProbe::cached(description), CallSourceProbe::Result::Unknown);
        const auto expected = works ? CallSourceProbe::Result::Works : CallSourceProbe::Result::Fails;
        // A long limit: a working source ends the probe with its first buffer and a failing one
        // with its error, so only a loaded machine ever waits, and it must not turn "works" into
        // "fails".
        constexpr int kGiveUpMs = 30000;
        QCOMPARE(CallSourceProbe::probeNow(description, kGiveUpMs), expected);
        QCOMPARE(CallSourceProbe::cached(description), expected);
        // In the background, once per run.
        CallSourceProbe::resetForTest();
        CallSourceProbe::probeInBackground(description, kGiveUpMs);
        QTRY_COMPARE_WITH_TIMEOUT(CallSourceProbe::cached(description), expected, kWaitMs);
    }

    void failingDevicesGiveWayToTestSources_data() {
        QTest::addColumn<bool>("video");
        QTest::addColumn<int>("failAfter");
        // 1: the device never gives media (the probe finds out before the call); 40: it fails
        // during the call (the track switches source).
        QTest::newRow("voice, dead microphone") << false << 1;
        QTest::newRow("voice, microphone fails mid-call") << false << 40;
        QTest::newRow("video, both fail mid-call") << true << 40;
    }
    void failingDevicesGiveWayToTestSources() {
        QFETCH(bool, video);
        QFETCH(int, failAfter);
        CallEngineOptions devices = loopbackCallOptions();
        devices.sources = CallEngineOptions::Sources::DevicesElseTest;
        devices.audioDevice = QStringLiteral("audiotestsrc is-live=true freq=300 ! identity error-after=%1").arg(failAfter);
        devices.videoDevice = QStringLiteral("videotestsrc is-live=true pattern=ball ! identity error-after=%1").arg(failAfter);
        CallPeer a(devices);
        CallPeer b(loopbackCallOptions());
        trickleBetween(a, b);
        const QVariantMap args{{"isVideo", video}};
        runCallTask(a.calls->start(args));
        runCallTask(b.calls->start(args));
        runCallTask(a.calls->createOffer());
        QTRY_COMPARE(a.count("call_offer"), 1);
        runCallTask(b.calls->remoteOffer(eventText(a, "call_offer", "sdp")));
        QTRY_COMPARE(b.count("call_answer"), 1);
        runCallTask(a.calls->remoteAnswer(eventText(b, "call_answer", "sdp")));
        QTRY_VERIFY_WITH_TIMEOUT(a.connected() && b.connected(), kWaitMs);

        // The devices are replaced, the call goes on, and the other side gets the tone (and the
        // picture).
        QTRY_COMPARE_WITH_TIMEOUT(a.calls->engine()->audioSourceKind(), QStringLiteral("test"), kWaitMs);
        if (video) QTRY_COMPARE_WITH_TIMEOUT(a.calls->engine()->videoSourceKind(), QStringLiteral("test"), kWaitMs);
        const quint64 audioBefore = b.stats().decodedAudioBuffers;
        QTRY_VERIFY_WITH_TIMEOUT(b.stats().decodedAudioBuffers > audioBefore + 50, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(b.stats().recentAudioPeak > 2000, kWaitMs);
        if (video) {
            const quint64 framesBefore = b.stats().decodedVideoFrames;
            QTRY_VERIFY_WITH_TIMEOUT(b.stats().decodedVideoFrames > framesBefore + 10, kWaitMs);
        }
        QVERIFY(!a.states("connection").contains(QStringLiteral("CLOSED")));
        QCOMPARE(a.calls->engine()->stats().playingLost, 0);
        // Later calls of this run go straight to the test source.
        QCOMPARE(CallSourceProbe::cached(devices.audioDevice), CallSourceProbe::Result::Fails);
        a.calls->dispose();
        b.calls->dispose();
        CallPeer again(devices);
        runCallTask(again.calls->start(args));
        QCOMPARE(again.calls->engine()->audioSourceKind(), QStringLiteral("test"));
        again.calls->dispose();
        QCOMPARE(a.offThread + b.offThread, 0);
    }

    // Without test sources, a missing or failing device is left out: the call connects, the other
    // side's sound and picture arrive, this side sends silence and no picture, and a device that
    // appears during the call is found and can be taken up.
    void missingDevicesAreLeftOut_data() {
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("device");
        QTest::newRow("voice, no microphone") << false << "quiltanosuchsrc";
        QTest::newRow("voice, microphone that fails at once") << false << "audiotestsrc is-live=true ! identity error-after=1";
        QTest::newRow("voice, microphone that fails during the call") << false << "audiotestsrc is-live=true ! identity error-after=120";
        // Opens, then fails on the way to playing (a sound server without a microphone does so).
        QTest::newRow("voice, microphone that fails to start")
            << false << "filesrc location=/nonexistent/quilta-mic ! audio/x-raw,format=S16LE,rate=48000,channels=1,layout=interleaved";
        QTest::newRow("video, no microphone and no camera") << true << "quiltanosuchsrc";
    }
    void missingDevicesAreLeftOut() {
        QFETCH(bool, video);
        QFETCH(QString, device);
        CallEngineOptions devices = loopbackCallOptions();
        devices.sources = CallEngineOptions::Sources::Devices;
        devices.audioDevice = device;
        devices.videoDevice = device;
        devices.deviceWatchMs = 100;
        CallPeer a(devices);
        CallPeer b(loopbackCallOptions());
        trickleBetween(a, b);
        const QVariantMap args{{"isVideo", video}};
        const QVariantMap started = runCallTask(a.calls->start(args));
        QCOMPARE(started.value("localVideo").toBool(), false);
        runCallTask(b.calls->start(args));
        runCallTask(a.calls->createOffer());
        QTRY_COMPARE(a.count("call_offer"), 1);
        runCallTask(b.calls->remoteOffer(eventText(a, "call_offer", "sdp")));
        QTRY_COMPARE(b.count("call_answer"), 1);
        runCallTask(a.calls->remoteAnswer(eventText(b, "call_answer", "sdp")));
        QTRY_VERIFY_WITH_TIMEOUT(a.connected() && b.connected(), kWaitMs);

        CallEngine* engine = a.calls->engine();
        QTRY_COMPARE_WITH_TIMEOUT(engine->audioSourceKind(), QStringLiteral("none"), kWaitMs);
        if (video) QCOMPARE(engine->videoSourceKind(), QStringLiteral("none"));
        QCOMPARE(a.count("local_video"), 0);
        // This side hears and sees the other; the other hears silence and gets no picture.
        QTRY_VERIFY_WITH_TIMEOUT(a.stats().decodedAudioBuffers > 50, kWaitMs);
        if (video) QTRY_VERIFY_WITH_TIMEOUT(a.stats().decodedVideoFrames > 10, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(b.stats().decodedAudioBuffers > 50, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(b.stats().recentAudioPeak < 100, kWaitMs);
        QCOMPARE(b.stats().decodedVideoFrames, quint64(0));
        // (A microphone that streams for a while before it fails is found again at once.)
        if (device == QLatin1String("quiltanosuchsrc")) QVERIFY(!engine->audioDeviceFound());

        // The devices appear.
        engine->setDevicesForTest(QStringLiteral("audiotestsrc is-live=true freq=300"),
                                  QStringLiteral("videotestsrc is-live=true pattern=ball"));
        QTRY_VERIFY_WITH_TIMEOUT(engine->audioDeviceFound(), kWaitMs);
        if (video) QTRY_VERIFY_WITH_TIMEOUT(engine->videoDeviceFound(), kWaitMs);
        QTRY_VERIFY(a.count("local_sources") > 0);
        QVERIFY(runCallTask(QuiltaCalls(*a.calls).useDevice(QStringLiteral("audio"))));
        QCOMPARE(engine->audioSourceKind(), QStringLiteral("device"));
        QTRY_VERIFY_WITH_TIMEOUT(b.stats().recentAudioPeak > 2000, kWaitMs);
        if (video) {
            QVERIFY(a.calls->useDevice(true));
            QCOMPARE(engine->videoSourceKind(), QStringLiteral("device"));
            QTRY_COMPARE(a.count("local_video"), 1);
            QTRY_VERIFY_WITH_TIMEOUT(b.stats().decodedVideoFrames > 10, kWaitMs);
        }
        QVERIFY(!a.states("connection").contains(QStringLiteral("CLOSED")));
        a.calls->dispose();
        b.calls->dispose();
        QCOMPARE(a.offThread + b.offThread, 0);
    }
};
QUILTA_TEST(CallSourceFallback)

#include "test_call_engine.moc"
