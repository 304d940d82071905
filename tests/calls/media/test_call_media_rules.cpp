// The engine's rules that need no media: ICE URLs in webrtcbin's forms, reading session
// descriptions, the tone clip, the tone requests on a slow player, the facade's methods and its
// desktop dispatch, and the audio routes read from a map.
#include "calls/call_run.h"
#include "calls/media/call_frame_slot.h"
#include "calls/media/call_tones.h"
#include "calls/media/ice_urls.h"
#include "calls/media/quilta_calls.h"
#include "calls/media/sdp_info.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

qint16 sampleAt(const QByteArray& clip, int i) { return qFromLittleEndian<qint16>(clip.constData() + 44 + 2 * i); }

// Each operation takes 30 ms and takes effect when it completes; operations complete in the order
// they were called. The log lists every effect.
class SlowTonePlayer : public CallTonePlayer {
public:
    QStringList log;
    QString playing;  // the clip's kind by its first sounding sample, empty when stopped
    bool looping = false;

    QCoro::Task<void> stop() override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        playing.clear();
        log << QStringLiteral("stop");
    }
    void setLooping(bool loop) override { looping = loop; }
    QCoro::Task<void> play(QByteArray bytes, QString mimeType) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        playing = sampleAt(bytes, 1) == 774 ? QStringLiteral("ring") : QStringLiteral("ringback");
        log << QStringLiteral("play ") + playing + QLatin1Char(' ') + mimeType;
    }
};

QVariant replyOf(DesktopCalls& desktop, const QString& name, const QVariant& args) {
    return runCallTask(QuiltaCalls::desktopDispatch(desktop, name, args));
}

}  // namespace

class CallMediaRules : public QObject {
    Q_OBJECT
private slots:
    void iceUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::newRow("browser STUN") << "stun:stun.example.com:19302" << "" << "" << "stun://stun.example.com:19302";
        QTest::newRow("STUN without port") << "stun:stun.example.com" << "" << "" << "stun://stun.example.com:3478";
        QTest::newRow("STUN already in webrtcbin form") << "stun://10.0.0.1:3478" << "" << "" << "stun://10.0.0.1:3478";
        QTest::newRow("STUN on IPv6") << "stun:[2001:db8::1]:3478" << "" << "" << "stun://[2001:db8::1]:3478";
        QTest::newRow("STUNS is not taken") << "stuns:stun.example.com:5349" << "" << "" << "";
        QTest::newRow("TURN over UDP") << "turn:turn.example.com:3478?transport=udp" << "alice" << "secret"
                                       << "turn://alice:secret@turn.example.com:3478?transport=udp";
        QTest::newRow("TURN credentials encoded") << "turn:turn.example.com" << "1700000000:al ice@x" << "p/w:d+="
                                                  << "turn://1700000000%3Aal%20ice%40x:p%2Fw%3Ad%2B%3D@turn.example.com:3478";
        QTest::newRow("TURNS default port") << "turns:turn.example.com?transport=tcp" << "u" << "p"
                                            << "turns://u:p@turn.example.com:5349?transport=tcp";
        QTest::newRow("TURN without user") << "turn:10.0.0.2:3479" << "" << "" << "turn://10.0.0.2:3479";
        QTest::newRow("credentials in the URL win") << "turn://bob:pw@h:1" << "alice" << "secret" << "turn://bob:pw@h:1";
        QTest::newRow("unknown scheme") << "http://example.com" << "" << "" << "";
        QTest::newRow("no host") << "turn::3478" << "u" << "p" << "";
        QTest::newRow("bad port") << "stun:h:99999" << "" << "" << "";
        QTest::newRow("garbage") << "nothing" << "" << "" << "";
    }
    void iceUrls() {
        QFETCH(QString, url);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        const QString got = url.startsWith("stun") ? webrtcStunUrl(url) : webrtcTurnUrl(url, user, password);
        QCOMPARE(got, expected);
    }

    void iceConfigTakesTheFirstStunAndEveryTurn() {
        const QVariantList list{
            QVariantMap{{"urls", QVariantList{"stun:a:1", "stun:b:2", "turn:t1:3478?transport=udp"}}, {"username", "u"}, {"credential", "c"}},
            QVariantMap{{"urls", "turns:t2"}, {"username", "v"}, {"credential", "d"}},
            QVariantMap{{"urls", QVariantList{}}},
            QStringLiteral("not a map"),
        };
        const QList<CallIceServer> servers = CallIceServer::listFrom(list);
        QCOMPARE(servers.size(), 2);
        const WebrtcIceConfig config = webrtcIceConfig(servers);
        QCOMPARE(config.stunServer, QStringLiteral("stun://a:1"));
        QCOMPARE(config.turnServers, (QStringList{"turn://u:c@t1:3478?transport=udp", "turns://v:d@t2:5349"}));
    }

    void sdpSections() {
        const QString sdp = "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:audio0\r\na=rtpmap:111 OPUS/48000/2\r\n"
                            "m=video 9 UDP/TLS/RTP/SAVPF 96 97\r\na=rtpmap:97 rtx/90000\r\na=rtpmap:96 VP8/90000\r\na=mid:video1\r\n"
                            "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n";
        QCOMPARE(sdpMediaSections(sdp), (QList<SdpMediaSection>{{"audio", "audio0"}, {"video", "video1"}, {"application", ""}}));
        QCOMPARE(sdpMidAt(sdp, 1), QStringLiteral("video1"));
        QCOMPARE(sdpMidAt(sdp, 5), QString());
        QCOMPARE(sdpIndexOfMid(sdp, "video1"), 1);
        QCOMPARE(sdpIndexOfMid(sdp, "1"), -1);
        QCOMPARE(sdpPayloadType(sdp, "opus"), 111);
        QCOMPARE(sdpPayloadType(sdp, "VP8", "video"), 96);
        QCOMPARE(sdpPayloadType(sdp, "VP8", "audio"), -1);
        QCOMPARE(sdpPayloadType("a=rtpmap:x OPUS/48000", "OPUS"), -1);
        QCOMPARE(sdpPayloadType(QString(), "OPUS"), -1);
    }

    void toneClip_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("firstSamples");
        QTest::addColumn<int>("sounding");
        QTest::newRow("incoming") << "incoming" << QList<int>{0, 774, 1524, 2230, 2868} << 11199;
        QTest::newRow("ringtone") << "ringtone" << QList<int>{0, 774, 1524, 2230, 2868} << 11199;
        QTest::newRow("ringback") << "ringback" << QList<int>{0, 748, 1474, 2160, 2786} << 5600;
    }
    void toneClip() {
        QFETCH(QString, kind);
        QFETCH(QList<int>, firstSamples);
        QFETCH(int, sounding);
        const QByteArray clip = callToneClip(kind);
        QCOMPARE(clip.size(), 96044);
        QCOMPARE(clip.left(4), QByteArray("RIFF"));
        QCOMPARE(qFromLittleEndian<quint32>(clip.constData() + 4), 96036u);
        QCOMPARE(clip.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint32>(clip.constData() + 16), 16u);
        QCOMPARE(qFromLittleEndian<quint16>(clip.constData() + 20), quint16(1));
        QCOMPARE(qFromLittleEndian<quint16>(clip.constData() + 22), quint16(1));
        QCOMPARE(qFromLittleEndian<quint32>(clip.constData() + 24), 16000u);
        QCOMPARE(qFromLittleEndian<quint32>(clip.constData() + 28), 32000u);
        QCOMPARE(qFromLittleEndian<quint16>(clip.constData() + 32), quint16(2));
        QCOMPARE(qFromLittleEndian<quint16>(clip.constData() + 34), quint16(16));
        QCOMPARE(clip.mid(36, 4), QByteArray("data"));
        QCOMPARE(qFromLittleEndian<quint32>(clip.constData() + 40), 96000u);
        for (int i = 0; i < firstSamples.size(); ++i) QCOMPARE(int(sampleAt(clip, i)), firstSamples.at(i));
        // Sound only inside the bursts (0 ≤ i < 5600 and, for a ring, 9600 < i < 15200); inside,
        // only the sine's own zero crossings read 0.
        const bool ring = kind != QLatin1String("ringback");
        int inside = 0;
        int nonZeroInside = 0;
        for (int i = 0; i < 48000; ++i) {
            const bool burst = i < 5600 || (ring && i > 9600 && i < 15200);
            if (!burst) {
                QCOMPARE(int(sampleAt(clip, i)), 0);
                continue;
            }
            ++inside;
            nonZeroInside += sampleAt(clip, i) != 0 ? 1 : 0;
        }
        QCOMPARE(inside, sounding);
        QVERIFY(nonZeroInside > sounding - sounding / 150);
        // The burst edges: t = 0.35, 0.6 and 0.95 exactly are silent.
        QVERIFY(sampleAt(clip, 5599) != 0);
        QCOMPARE(int(sampleAt(clip, 5600)), 0);
        QCOMPARE(int(sampleAt(clip, 9600)), 0);
        QCOMPARE(int(sampleAt(clip, 15200)), 0);
        if (ring) {
            QVERIFY(sampleAt(clip, 9601) != 0);
            QVERIFY(sampleAt(clip, 15199) != 0);
        } else {
            QCOMPARE(int(sampleAt(clip, 9601)), 0);
        }
    }

    void silentKindsMakeNoClip() {
        for (const char* kind : {"stop", "connected", "busy", "missed", "ended", ""}) {
            QVERIFY(!callToneSounds(kind));
            QVERIFY(callToneClip(kind).isEmpty());
        }
    }

    void lastToneRequestWins_data() {
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("playing");
        QTest::newRow("stop right after incoming") << QStringList{"incoming", "stop"} << "";
        QTest::newRow("ringback right after incoming") << QStringList{"incoming", "ringback"} << "ringback";
        QTest::newRow("incoming, stop, incoming") << QStringList{"incoming", "stop", "incoming"} << "ring";
        QTest::newRow("stop while nothing plays") << QStringList{"stop"} << "";
        QTest::newRow("connected stops the ring") << QStringList{"incoming", "connected"} << "";
    }
    void lastToneRequestWins() {
        QFETCH(QStringList, requests);
        QFETCH(QString, playing);
        DesktopCalls desktop(CallEngineOptions{});
        auto owned = std::make_unique<SlowTonePlayer>();
        SlowTonePlayer* player = owned.get();
        desktop.setTonePlayer(std::move(owned));
        std::vector<QCoro::Task<void>> tasks;
        // Each request starts at once and waits on the player's first step (30 ms), so each comes
        // before the one before it has finished; the player acts only inside these tasks.
        for (const QString& kind : requests) tasks.push_back(desktop.tone(kind));
        for (QCoro::Task<void>& t : tasks) runCallTask(std::move(t));
        QCOMPARE(player->playing, playing);
        if (!playing.isEmpty()) {
            QVERIFY(player->looping);
            QVERIFY(player->log.last().endsWith("audio/wav"));
        }
    }

    void incomingThenLaterRingbackSwitches() {
        DesktopCalls desktop(CallEngineOptions{});
        auto owned = std::make_unique<SlowTonePlayer>();
        SlowTonePlayer* player = owned.get();
        desktop.setTonePlayer(std::move(owned));
        runCallTask(desktop.tone("incoming"));
        QCOMPARE(player->playing, QStringLiteral("ring"));
        runCallTask(desktop.tone("ringback"));
        QCOMPARE(player->log, (QStringList{"stop", "play ring audio/wav", "stop", "play ringback audio/wav"}));
    }

    void desktopDispatch_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<QVariant>("reply");
        const QVariantMap granted{{"audio", true}, {"camera", true}};
        QTest::newRow("requestPermissions") << "requestPermissions" << QVariant(QVariantMap{{"video", true}}) << QVariant(granted);
        QTest::newRow("hasPermissions") << "hasPermissions" << QVariant() << QVariant(granted);
        QTest::newRow("audioRoutes") << "audioRoutes" << QVariant()
                                     << QVariant(QVariantMap{{"routes", QVariantList{QVariantMap{{"id", "system"}, {"type", "speaker"}, {"name", "System"}}}},
                                                             {"current", "system"}});
        QTest::newRow("setAudioRoute system") << "setAudioRoute" << QVariant(QVariantMap{{"id", "system"}}) << QVariant(true);
        QTest::newRow("setAudioRoute other") << "setAudioRoute" << QVariant(QVariantMap{{"id", "speaker"}}) << QVariant(false);
        QTest::newRow("setAudioRoute without a map") << "setAudioRoute" << QVariant("system") << QVariant(false);
        QTest::newRow("switchCamera") << "switchCamera" << QVariant() << QVariant(true);
        QTest::newRow("requestBluetoothPermission") << "requestBluetoothPermission" << QVariant() << QVariant(true);
        QTest::newRow("toggleSpeaker") << "toggleSpeaker" << QVariant() << QVariant();
        QTest::newRow("toggleMute without a call") << "toggleMute" << QVariant(QVariantMap{{"muted", true}}) << QVariant();
        QTest::newRow("dispose without a call") << "dispose" << QVariant() << QVariant();
        QTest::newRow("onRemoteAnswer before start") << "onRemoteAnswer" << QVariant(QVariantMap{{"sdp", "v=0"}}) << QVariant();
    }
    void desktopDispatch() {
        QFETCH(QString, method);
        QFETCH(QVariant, arguments);
        QFETCH(QVariant, reply);
        DesktopCalls desktop(CallEngineOptions{});
        QCOMPARE(replyOf(desktop, method, arguments), reply);
    }

    void methodsWithoutADesktopMeaningFail_data() {
        QTest::addColumn<QString>("method");
        QTest::newRow("callkitAnswer") << "callkitAnswer";
        QTest::newRow("callkitSetMuted") << "callkitSetMuted";
        QTest::newRow("unknown") << "reticulate";
    }
    void methodsWithoutADesktopMeaningFail() {
        QFETCH(QString, method);
        DesktopCalls desktop(CallEngineOptions{});
        QString failure;
        try {
            replyOf(desktop, method, QVariantMap{});
        } catch (const CallEngineError& e) {
            failure = e.message();
        }
        QCOMPARE(failure, QStringLiteral("Desktop call method: ") + method);
    }

    void facadeReadsItsReplies() {
        DesktopCalls desktop(CallEngineOptions{});
        QuiltaCalls calls(desktop);
        QCOMPARE(runCallTask(calls.requestPermissions(true)).audio, true);
        const CallAudioRoutes routes = runCallTask(calls.audioRoutes());
        QCOMPARE(routes.routes, (QList<CallAudioRoute>{{"system", "speaker", "System"}}));
        QCOMPARE(routes.current, std::optional<QString>("system"));
        QCOMPARE(runCallTask(calls.setAudioRoute("system")), true);
        QCOMPARE(runCallTask(calls.setAudioRoute("earpiece")), false);
        QCOMPARE(runCallTask(calls.switchCamera()), true);
        QCOMPARE(&calls.events(), &desktop.events());
    }

    void frameSlotKeepsOnlyTheNewestFrame() {
        CallFrameSlot slot;
        int told = 0;
        connect(&slot, &CallFrameSlot::frameReady, this, [&] { ++told; });
        for (int i = 1; i <= 3; ++i) {
            QImage frame(4, 2, QImage::Format_RGB888);
            frame.fill(QColor(i, 0, 0));
            slot.push(frame);
        }
        QCoreApplication::processEvents();
        QCOMPARE(told, 1);
        QCOMPARE(slot.pushed(), 3u);
        QCOMPARE(slot.dropped(), 2u);
        QCOMPARE(qRed(slot.latest().pixel(0, 0)), 3);
        slot.clear();
        QVERIFY(slot.latest().isNull());
    }

    void audioRoutesFromMap() {
        const QVariantMap map{{"routes", QVariantList{QVariantMap{{"id", "bt1"}, {"type", "bluetooth"}, {"name", "  Buds "}},
                                                      QVariantMap{{"id", "speaker"}},
                                                      QVariantMap{{"id", ""}, {"type", "wired"}},
                                                      QVariantMap{{"type", "earpiece"}},
                                                      "not a map"}},
                              {"current", 3}};
        const CallAudioRoutes routes = CallAudioRoutes::fromMap(map);
        QCOMPARE(routes.routes, (QList<CallAudioRoute>{{"bt1", "bluetooth", "Buds"}, {"speaker", "speaker", ""}}));
        QVERIFY(!routes.current);
        QCOMPARE(CallAudioRoutes::fromMap({{"routes", "x"}, {"current", "speaker"}}).current, std::optional<QString>("speaker"));
    }
};
QUILTA_TEST(CallMediaRules)

#include "test_call_media_rules.moc"
