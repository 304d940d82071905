// The automatic media download rules: the decision table, summaries, the manual list, the network
// detection and the settings saves against the fake chat server.
#include "engine_test_env.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

// QTest::addColumn and QFETCH carry values through QVariant, so these types must be known to the
// meta-type system. The macro has to stand outside any namespace, hence the full names.
Q_DECLARE_METATYPE(quilta::test::Reply)
Q_DECLARE_METATYPE(quilta::ConnectionKinds)

namespace {

const Route kSet = Route::chatAction(QStringLiteral("media_autodl_prefs_set"));

// A received message in conversation 5 carrying a file of the given kind.
Message received(const QString& kind, const QString& name = {}, qint64 id = 100) {
    MessageFields f;
    f.id = id;
    f.conversationId = 5;
    f.senderId = 40;
    // Returns before any attachment or media field is set, which makes this the plain text message
    // of the tables below.
    if (kind == QLatin1String("none")) return Message(f);
    f.attachmentUrl = QStringLiteral("https://files.example/%1/%2").arg(kind, name.isEmpty() ? QStringLiteral("f") : name);
    f.attachmentName = name.isEmpty() ? QStringLiteral("file.bin") : name;
    // Stickers and locations are marked through mediaType and leave attachmentKind empty. A name
    // not listed here, such as "document", becomes the kind "file", which kindOf() is expected to
    // report as "document".
    if (kind == QLatin1String("photo")) f.attachmentKind = QStringLiteral("image");
    else if (kind == QLatin1String("video")) f.attachmentKind = QStringLiteral("video");
    else if (kind == QLatin1String("audio")) f.attachmentKind = QStringLiteral("audio");
    else if (kind == QLatin1String("sticker")) f.mediaType = QStringLiteral("sticker");
    else if (kind == QLatin1String("location")) f.mediaType = QStringLiteral("location");
    else f.attachmentKind = QStringLiteral("file");
    return Message(f);
}

// Both keys are present even when the arguments are empty. That matters to apply(): this shape
// replaces the current settings, while a bare empty object is ignored.
QJsonObject summary(const QJsonObject& global, const QJsonObject& convs = {}) {
    return QJsonObject{{"global", global}, {"conversations", convs}};
}

}  // namespace

// The tests work on the one MediaAutoDownload instance, so its state outlives a single call.
// init() builds a new environment, signs in and starts the module before each test function and
// each data row, and cleanup() takes the environment down again.
class MediaAutoDownloadTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineTestEnv> env_;
    MediaAutoDownload& m() { return MediaAutoDownload::I(); }

    // Reports the connection and then refreshes explicitly, so the caller can check the result at
    // once without depending on the connectivity signal. The network() test covers the signal on
    // its own.
    void onNetwork(const ConnectionKinds& kinds) {
        env_->connectivity->report(kinds);
        m().refreshNetwork();
    }

private slots:
    void init() {
        env_ = std::make_unique<EngineTestEnv>();
        env_->signIn();
        // The module is started after sign-in, and runTask waits for the start to finish, so tests
        // begin with the defaults: photos on mobile, four kinds on wifi, none when roaming.
        runTask(m().start());
    }
    void cleanup() { env_.reset(); }

    void kindOf_data() {
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("kind");
        // An empty kind means there is nothing to decide. Stickers and locations belong here
        // although received() gives them an attachment url.
        QTest::newRow("no attachment") << "none" << "";
        QTest::newRow("sticker") << "sticker" << "";
        QTest::newRow("location") << "location" << "";
        QTest::newRow("photo") << "photo" << "photo";
        QTest::newRow("video") << "video" << "video";
        QTest::newRow("audio") << "audio" << "audio";
        QTest::newRow("anything else") << "document" << "document";
    }
    void kindOf() {
        QFETCH(QString, made);
        QFETCH(QString, kind);
        QCOMPARE(MediaAutoDownload::kindOf(received(made)), kind);
    }

    // The decision, in its order: nothing to decide, own, local file, voice note, by hand,
    // conversation mode, network set.
    void allows_data() {
        QTest::addColumn<QString>("network");
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mode");  // conversation 5: "on", "off" or ""
        QTest::addColumn<bool>("mine");
        QTest::addColumn<bool>("byHand");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("wifi photo") << "wifi" << "photo" << "" << "" << false << false << true;
        QTest::newRow("wifi document") << "wifi" << "document" << "" << "" << false << false << true;
        QTest::newRow("wifi audio") << "wifi" << "audio" << "" << "" << false << false << true;
        QTest::newRow("mobile photo") << "mobile" << "photo" << "" << "" << false << false << true;
        // The mobile default holds photos alone, so the same document that passes on wifi is
        // refused here.
        QTest::newRow("mobile document") << "mobile" << "document" << "" << "" << false << false << false;
        QTest::newRow("mobile video") << "mobile" << "video" << "" << "" << false << false << false;
        // A voice note is recognised by its file name: a known prefix, a dash and eight digits, in
        // upper or lower case. It passes on mobile although audio is not in the mobile set. Seven
        // digits, as in audio-1234567.m4a below, are too few.
        QTest::newRow("mobile voice note") << "mobile" << "audio" << "audio-20240501.m4a" << "" << false << false << true;
        QTest::newRow("mobile voice note, upper case") << "mobile" << "audio" << "VOZ-12345678.ogg" << "" << false << false << true;
        QTest::newRow("mobile other audio") << "mobile" << "audio" << "song.mp3" << "" << false << false << false;
        QTest::newRow("mobile short digits") << "mobile" << "audio" << "audio-1234567.m4a" << "" << false << false << false;
        QTest::newRow("off blocks wifi photo") << "wifi" << "photo" << "" << "off" << false << false << false;
        // Own messages are settled before the conversation mode is looked at, so "off" does not
        // stop them.
        QTest::newRow("off, own message") << "wifi" << "photo" << "" << "off" << true << false << true;
        QTest::newRow("off, downloaded by hand") << "wifi" << "photo" << "" << "off" << false << true << true;
        // Mode "on" overrides the network set: documents are refused on mobile by default, yet
        // pass here.
        QTest::newRow("on allows mobile document") << "mobile" << "document" << "" << "on" << false << false << true;
        // A sticker has no kind, so it is allowed before the "off" mode is reached.
        QTest::newRow("off, sticker") << "wifi" << "sticker" << "" << "off" << false << false << true;
        QTest::newRow("by hand on mobile") << "mobile" << "video" << "" << "" << false << true << true;
    }
    void allows() {
        QFETCH(QString, network);
        QFETCH(QString, made);
        QFETCH(QString, name);
        QFETCH(QString, mode);
        QFETCH(bool, mine);
        QFETCH(bool, byHand);
        QFETCH(bool, allowed);
        onNetwork(network == "mobile" ? ConnectionKinds{ConnectionKind::Cellular} : ConnectionKinds{ConnectionKind::WiFi});
        QCOMPARE(m().network(), network);
        // The empty global part keeps the default network sets, so the row tests the conversation
        // mode alone. With an empty mode no summary is applied and conversation 5 has no override.
        if (!mode.isEmpty()) m().apply(summary(QJsonObject{}, QJsonObject{{"5", mode}}));
        MessageFields f = received(made, name).fields();
        f.isMine = mine;
        const Message msg(f);
        // Has to run before allows(), which then finds the message in the manual list. The
        // download is recorded for the very message that is asked about, since the list goes by
        // message key.
        if (byHand) runTask(m().markDownloaded(msg));
        QCOMPARE(m().allows(msg), allowed);
    }

    // A video on mobile in a conversation set to "off" would be refused on two counts; the local
    // path alone turns the answer round.
    void localFileIsAlwaysAllowed() {
        onNetwork({ConnectionKind::Cellular});
        m().apply(summary(QJsonObject{}, QJsonObject{{"5", "off"}}));
        MessageFields f = received("video").fields();
        f.localPath = "/tmp/outgoing.mp4";
        QVERIFY(m().allows(Message(f)));
    }

    void voiceNoteByWaveform() {
        onNetwork({ConnectionKind::Cellular});
        // The name recording.m4a does not look like a voice note, so the first check fails. Adding
        // waveform data to the same message is enough to change that.
        MessageFields f = received("audio", "recording.m4a").fields();
        QVERIFY(!m().allows(Message(f)));
        f.attachmentMedia = QJsonObject{{"waveform", QJsonArray{1, 40, 80}}};
        QVERIFY(MediaAutoDownload::isVoiceNote(Message(f)));
        QVERIFY(m().allows(Message(f)));
    }

    void network_data() {
        QTest::addColumn<ConnectionKinds>("kinds");
        QTest::addColumn<QString>("network");
        QTest::newRow("wifi") << ConnectionKinds{ConnectionKind::WiFi} << "wifi";
        QTest::newRow("ethernet") << ConnectionKinds{ConnectionKind::Ethernet} << "wifi";
        QTest::newRow("cellular") << ConnectionKinds{ConnectionKind::Cellular} << "mobile";
        // Wifi wins when both are present. In this table cellular alone gives "mobile"; a VPN
        // alone and no connection at all both fall back to "wifi".
        QTest::newRow("cellular and wifi") << ConnectionKinds{ConnectionKind::Cellular, ConnectionKind::WiFi} << "wifi";
        QTest::newRow("vpn") << ConnectionKinds{ConnectionKind::Vpn} << "wifi";
        QTest::newRow("none") << ConnectionKinds{ConnectionKind::None} << "wifi";
    }
    void network() {
        QFETCH(ConnectionKinds, kinds);
        QFETCH(QString, network);
        // Starts from "mobile" so that a row expecting "wifi" proves a change and does not just
        // see the initial value.
        onNetwork({ConnectionKind::Cellular});
        QCOMPARE(m().network(), QString("mobile"));
        // The connectivity signal alone is enough: no explicit refresh here.
        env_->connectivity->report(kinds);
        QCOMPARE(m().network(), network);
    }

    void apply_data() {
        QTest::addColumn<QJsonValue>("input");
        QTest::addColumn<QStringList>("mobile");
        QTest::addColumn<QStringList>("wifi");
        QTest::addColumn<QStringList>("roaming");
        QTest::addColumn<QList<qint64>>("overrides");
        const QStringList all{"audio", "document", "photo", "video"};
        // "hologram" and the number 3 are dropped and "photo" stays. The wifi and roaming lists
        // are missing from the input, so they take their defaults.
        QTest::newRow("unknown kinds dropped, others default")
            << QJsonValue(summary(QJsonObject{{"mobile", QJsonArray{"photo", "hologram", 3}}}))
            << QStringList{"photo"} << all << QStringList{} << QList<qint64>{};
        // A list that is present but empty is a real choice of no kinds, unlike a missing list,
        // which means the default.
        QTest::newRow("empty list means none")
            << QJsonValue(summary(QJsonObject{{"wifi", QJsonArray{}}, {"roaming", QJsonArray{"video"}}}))
            << QStringList{"photo"} << QStringList{} << QStringList{"video"} << QList<qint64>{};
        // A global part of the wrong type still counts as a summary: the three sets go back to
        // their defaults and changed is sent.
        QTest::newRow("global not an object") << QJsonValue(QJsonObject{{"global", "x"}}) << QStringList{"photo"} << all
                                              << QStringList{} << QList<qint64>{};
        // An override needs a positive numeric id and a known mode given as text. 0, "abc" and -4
        // fail on the id, "maybe" and 1 on the mode, which leaves 13.
        QTest::newRow("bad overrides ignored")
            << QJsonValue(summary(QJsonObject{}, QJsonObject{{"0", "on"}, {"abc", "off"}, {"-4", "on"}, {"12", "maybe"},
                                                             {"13", "off"}, {"14", 1}}))
            << QStringList{"photo"} << all << QStringList{} << QList<qint64>{13};
    }
    void apply() {
        QFETCH(QJsonValue, input);
        QFETCH(QStringList, mobile);
        QFETCH(QStringList, wifi);
        QFETCH(QStringList, roaming);
        QFETCH(QList<qint64>, overrides);
        // Sets an empty mobile list and an override for 99. If apply() merged instead of
        // replacing, one of them would show up in the results below.
        m().apply(summary(QJsonObject{{"mobile", QJsonArray{}}}, QJsonObject{{"99", "on"}}));  // something to replace
        // Created after the first apply(), so the count of 1 covers the tested call alone.
        QSignalSpy changed(&m(), &MediaAutoDownload::changed);
        m().apply(input);
        QCOMPARE(changed.count(), 1);
        // QSet has no fixed order, so the kinds are sorted before they are compared with the
        // alphabetical lists in the table.
        const auto sorted = [](const QSet<QString>& s) {
            QStringList l(s.begin(), s.end());
            l.sort();
            return l;
        };
        QCOMPARE(sorted(m().globalKinds("mobile")), mobile);
        QCOMPARE(sorted(m().globalKinds("wifi")), wifi);
        QCOMPARE(sorted(m().globalKinds("roaming")), roaming);
        QList<qint64> ids = m().conversationModes().keys();
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, overrides);
    }

    // Input that is no object, or an object with nothing in it, is ignored: no signal, and earlier
    // settings stay. Any of these rows taken as a summary would reset wifi to four kinds and drop
    // the override for 5.
    void emptySummaryChangesNothing_data() {
        QTest::addColumn<QJsonValue>("input");
        QTest::newRow("empty object") << QJsonValue(QJsonObject{});
        QTest::newRow("null") << QJsonValue();
        QTest::newRow("list") << QJsonValue(QJsonArray{1});
        QTest::newRow("text") << QJsonValue("summary");
    }
    void emptySummaryChangesNothing() {
        QFETCH(QJsonValue, input);
        m().apply(summary(QJsonObject{{"wifi", QJsonArray{"photo"}}}, QJsonObject{{"5", "off"}}));
        QSignalSpy changed(&m(), &MediaAutoDownload::changed);
        m().apply(input);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m().globalKinds("wifi"), QSet<QString>{"photo"});
        QCOMPARE(m().conversationMode(5), QString("off"));
    }

    // reset() puts the network sets and conversation modes back to their defaults but leaves the
    // manual list and the detected network alone. The last check depends on both: video is not in
    // the mobile default, so the message passes because it was downloaded by hand.
    void resetKeepsManualListAndNetwork() {
        onNetwork({ConnectionKind::Cellular});
        const Message msg = received("video");
        runTask(m().markDownloaded(msg));
        m().apply(summary(QJsonObject{{"mobile", QJsonArray{}}}, QJsonObject{{"5", "off"}}));
        m().reset();
        QCOMPARE(m().globalKinds("mobile"), QSet<QString>{"photo"});
        QCOMPARE(m().conversationMode(5), QString("default"));
        QCOMPARE(m().network(), QString("mobile"));
        QVERIFY(m().allows(msg));
    }

    // A message with an id gets "m" plus the id; with id 0 the key is "u" plus the hash of its
    // attachment url. The hash values are fixed here because a different result would give
    // different keys, and keys stored earlier would no longer match.
    void manualKeysAndHash() {
        QCOMPARE(MediaAutoDownload::textHash(""), 1u);
        QCOMPARE(MediaAutoDownload::textHash("a"), 170824770u);
        QCOMPARE(MediaAutoDownload::textHash("https://files.example/x.jpg"), 781175201u);
        // The emoji takes two UTF-16 units in a QString, so this text guards how the hash walks
        // characters outside the basic range.
        QCOMPARE(MediaAutoDownload::textHash(QString::fromUtf8("写真😀")), 602195619u);
        QCOMPARE(MediaAutoDownload::manualKey(received("photo", {}, 42)), QString("m42"));
        MessageFields f = received("photo", {}, 0).fields();
        f.attachmentUrl = "https://files.example/x.jpg";
        QCOMPARE(MediaAutoDownload::manualKey(Message(f)), QString("u781175201"));
    }

    void manualListKeepsTheNewest3000() {
        // 2,999 keys from earlier runs, then two downloads by hand.
        QStringList earlier;
        for (qint64 id = 1; id <= 2999; ++id) earlier << QStringLiteral("m%1").arg(id);
        Prefs::I().setStringList("quilta_media_manual_v1", earlier);
        // The preference is written first, then the module is reset and started again, since the
        // stored list is read at start.
        MediaAutoDownload::resetForTest();
        runTask(m().start());
        QCOMPARE(m().manualKeys().size(), 2999);
        runTask(m().markDownloaded(received("photo", {}, 3000)));
        QCOMPARE(Prefs::I().getStringList("quilta_media_manual_v1").size(), 3000);
        // This makes 3001 keys, one over the limit, so the oldest, m1, is dropped and the stored
        // list runs from m2 to m3001.
        runTask(m().markDownloaded(received("photo", {}, 3001)));
        const QStringList stored = Prefs::I().getStringList("quilta_media_manual_v1");
        QCOMPARE(stored.size(), 3000);
        QCOMPARE(stored.first(), QString("m2"));
        QCOMPARE(stored.last(), QString("m3001"));
        // The limit applies to the stored list: in memory m1 is still known until the next start,
        // which gives 3001 here and 3000 after the restart below.
        QCOMPARE(m().manualKeys().size(), 3001);
        QSignalSpy changed(&m(), &MediaAutoDownload::changed);
        runTask(m().markDownloaded(received("photo", {}, 5)));  // already known: nothing
        QCOMPARE(changed.count(), 0);

        // A new start reads the stored list back.
        MediaAutoDownload::resetForTest();
        runTask(m().start());
        QCOMPARE(m().manualKeys().size(), 3000);
        onNetwork({ConnectionKind::Cellular});
        QVERIFY(m().allows(received("video", {}, 3001)));
        // m1 was dropped from storage, so after the restart its video follows the mobile default
        // and is refused, while 3001 is still allowed.
        QVERIFY(!m().allows(received("video", {}, 1)));
    }

    void summaryTexts() {
        QCOMPARE(m().summaryOf("wifi"), QString("All media"));
        QCOMPARE(m().summaryOf("roaming"), QString("No media"));
        // Given as video, photo but shown as "Photos, Videos": the text follows a fixed order of
        // kinds, not the order of the input.
        m().apply(summary(QJsonObject{{"mobile", QJsonArray{"video", "photo"}}}));
        QCOMPARE(m().summaryOf("mobile"), QString("Photos, Videos"));
        // Unknown names do not fail: a network falls back to the roaming label and a kind to the
        // documents label.
        QCOMPARE(MediaAutoDownload::networkLabel("elsewhere"), QString("When roaming"));
        QCOMPARE(MediaAutoDownload::kindLabel("other"), QString("Documents"));
    }

    // The kinds are sent in a fixed order, so video and photo go out as "photo,video". The reply
    // then names photo and audio, and that set wins over the one that was requested.
    void saveNetworkSendsAndAppliesTheReply() {
        env_->api.servers.chat().once(kSet, Reply::json(QJsonObject{
                                                {"summary", summary(QJsonObject{{"mobile", QJsonArray{"photo", "audio"}}})}}));
        const auto error = runTask(m().saveNetwork("mobile", {"video", "photo"}));
        QVERIFY(!error.has_value());
        const RecordedRequest r = env_->api.servers.chat().requests(kSet).first();
        QCOMPARE(r.formValue("scope"), QString("global"));
        QCOMPARE(r.formValue("mobile"), QString("photo,video"));
        QCOMPARE(r.formValue("ui_lang"), Api::apiLang());
        QCOMPARE(m().globalKinds("mobile"), (QSet<QString>{"photo", "audio"}));
    }

    // The text column is what the save returns to its caller: the server's own message when it
    // sends one, otherwise a general text, also when the connection drops.
    void failedSavesRollBack_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("server message") << Reply::error(422, "bad", "Pick fewer kinds") << "Pick fewer kinds";
        QTest::newRow("no message") << Reply::error(500) << "Could not save. Please try again.";
        QTest::newRow("no connection") << Reply::drop() << "Could not save. Please try again.";
    }
    void failedSavesRollBack() {
        QFETCH(Reply, reply);
        QFETCH(QString, text);
        auto& chat = env_->api.servers.chat();
        // Three saves follow, each with up to two tries, so six queued replies cover the worst
        // case of 3 x 2.
        for (int i = 0; i < 6; ++i) chat.once(kSet, reply);  // a dropped connection may be retried once

        // The wifi set is back to its four default kinds, not the single one that was asked for.
        QCOMPARE(runTask(m().saveNetwork("wifi", {"photo"})), std::optional<QString>(text));
        QCOMPARE(m().globalKinds("wifi").size(), 4);

        // Begins at "off" so that a rollback to the earlier mode can be told from a fall back to
        // "default".
        m().apply(summary(QJsonObject{}, QJsonObject{{"5", "off"}}));
        QCOMPARE(runTask(m().saveConversation(5, "on")), std::optional<QString>(text));
        QCOMPARE(m().conversationMode(5), QString("off"));

        // The empty mobile set differs from the default, so finding it still empty shows that the
        // failed reset was undone.
        m().apply(summary(QJsonObject{{"mobile", QJsonArray{}}}));
        QCOMPARE(runTask(m().resetDefaults()), std::optional<QString>(text));
        QVERIFY(m().globalKinds("mobile").isEmpty());
    }

    void saveConversationAndResetDefaultsFields() {
        auto& chat = env_->api.servers.chat();
        // The reply carries no summary, so the mode checked below comes from what the save itself
        // applied. The route is set with on() rather than once() because two saves use it.
        chat.on(kSet, Reply::json(QJsonObject{{"ok", true}}));
        QVERIFY(!runTask(m().saveConversation(5, "default")).has_value());
        QCOMPARE(chat.requests(kSet).last().formValue("scope"), QString("conversation"));
        QCOMPARE(chat.requests(kSet).last().formValue("conversation_id"), QString("5"));
        QCOMPARE(chat.requests(kSet).last().formValue("mode"), QString("default"));
        QCOMPARE(m().conversationMode(5), QString("default"));
        QVERIFY(!runTask(m().resetDefaults()).has_value());
        // Resetting sends the defaults written out for the three networks. Roaming has no kinds,
        // so its field is empty.
        const RecordedRequest r = chat.requests(kSet).last();
        QCOMPARE(r.formValue("mobile"), QString("photo"));
        QCOMPARE(r.formValue("wifi"), QString("photo,audio,video,document"));
        QCOMPARE(r.formValue("roaming"), QString(""));
    }

    void reloadAndTheRealtimeEvent() {
        env_->backend.setBlock("media_autodl_prefs", summary(QJsonObject{{"wifi", QJsonArray{"document"}}}));
        // The event carries no settings; it makes the module fetch them from the backend. That
        // happens in the background, hence the wait of up to five seconds.
        env_->e().onRealtime(QJsonObject{{"type", "media_autodl_prefs_updated"}});
        QVERIFY(waitUntil([this] { return m().globalKinds("wifi") == QSet<QString>{"document"}; }, 5000));
        // A failed reload must leave the last good settings in place instead of returning to the
        // defaults.
        env_->api.servers.chat().once(Route::chatAction("media_autodl_prefs"), Reply::error(500));
        runTask(m().reload());  // ignored failure
        QCOMPARE(m().globalKinds("wifi"), QSet<QString>{"document"});
    }

    // Settings also arrive with the first sync. Stopping the engine drops them, so wifi goes from
    // audio alone back to the four default kinds.
    void bootstrapAppliesAndStopResets() {
        env_->backend.setBlock("media_autodl_prefs", summary(QJsonObject{{"wifi", QJsonArray{"audio"}}}));
        QVERIFY(env_->startAndSync());
        QCOMPARE(m().globalKinds("wifi"), QSet<QString>{"audio"});
        runTask(env_->e().stop());
        QCOMPARE(m().globalKinds("wifi").size(), 4);
    }
};

QUILTA_TEST(MediaAutoDownloadTest)
#include "test_media_auto_download.moc"
