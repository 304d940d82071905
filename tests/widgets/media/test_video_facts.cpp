// The facts the media views are built from: the length text, the video card's height, which
// address a video message plays, the link media card's form, and the texts of these views.
#include "core/net/api_test_env.h"
#include "support/test_json.h"
#include "support/test_registry.h"

#include "core/media/video_facts.h"
#include "core/models/message.h"
#include "core/net/app_config.h"
#include "core/text/app_lang.h"
#include "widgets/media/video_texts.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

// Qt Test runs each private slot as a test and pairs it by name with a slot ending in _data, so a
// test and its table must be renamed together. A paired test runs once per row, and QFETCH reads
// columns by name and exact type. A failed QVERIFY or QCOMPARE leaves only the current call, so
// the other rows still run.
class VideoFactsTest : public QObject {
    Q_OBJECT
private slots:
    // Rows pin two rules: a length that comes to no whole second gives an empty text, and the hour
    // part appears only from 3600 s on.
    void mediaDuration_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QString();
        QTest::newRow("negative") << qint64(-4000) << QString();
        QTest::newRow("499 ms") << qint64(499) << QString();
        QTest::newRow("500 ms rounds up") << qint64(500) << QStringLiteral("0:01");
        QTest::newRow("5 s") << qint64(5000) << QStringLiteral("0:05");
        QTest::newRow("65 s") << qint64(65'000) << QStringLiteral("1:05");
        QTest::newRow("12:30") << qint64(750'000) << QStringLiteral("12:30");
        // Rounding has to come before the split into hours, minutes and seconds: 3,599,500 ms
        // becomes 3600 s and so 1:00:00. Splitting first could give 59:60 or 59:59.
        QTest::newRow("59:59.5 rounds to an hour") << qint64(3'599'500) << QStringLiteral("1:00:00");
        QTest::newRow("one hour") << qint64(3'600'000) << QStringLiteral("1:00:00");
        QTest::newRow("1:02:05") << qint64(3'725'000) << QStringLiteral("1:02:05");
        // Hours are not wrapped into days or limited to two digits.
        QTest::newRow("long") << qint64(100LL * 3600 * 1000) << QStringLiteral("100:00:00");
    }
    void mediaDuration() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatMediaDuration(ms), text);
    }

    // The height is the width divided by the picture's ratio, then held within limits. Scale
    // multiplies the lower limit of an uploading card.
    void cardHeight_data() {
        QTest::addColumn<QByteArray>("media");  // "attachment_media", "" for none
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("uploading");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("playerRatio");  // 0: the player has not reported one
        QTest::addColumn<double>("height");
        // 250 * 1920 / 1080 is about 444.4, which the upper limit cuts to 380.
        QTest::newRow("portrait is clamped") << QByteArray("{'width':1080,'height':1920}") << 250.0 << false << 1.0 << 0.0 << 380.0;
        QTest::newRow("landscape") << QByteArray("{'width':1920,'height':1080}") << 250.0 << false << 1.0 << 0.0 << 140.625;
        QTest::newRow("no media: 16:9") << QByteArray() << 250.0 << false << 1.0 << 0.0 << 140.625;
        // A missing side is filled in by itself, with 9 for the height or 16 for the width, and
        // the known side is kept. Here 250 * 9 / 12 = 187.5; in the next row 250 * 20 / 16 =
        // 312.5.
        QTest::newRow("width without height: 9") << QByteArray("{'width':12,'status':'ready'}") << 250.0 << false << 1.0 << 0.0 << 187.5;
        QTest::newRow("height without width: 16") << QByteArray("{'height':20,'status':'ready'}") << 250.0 << false << 1.0 << 0.0 << 312.5;
        // 250 * 500 / 4000 is only 31.25, so the lower limit of 110 applies.
        QTest::newRow("very wide: at least 110") << QByteArray("{'width':4000,'height':500}") << 250.0 << false << 1.0 << 0.0 << 110.0;
        QTest::newRow("uploading: at least 160") << QByteArray() << 250.0 << true << 1.0 << 0.0 << 160.0;
        // The 16:9 height of 140.625 is below the uploading limit, which grows with the text
        // scale: 160 * 1.3 = 208.
        QTest::newRow("uploading, large text") << QByteArray() << 250.0 << true << 1.3 << 0.0 << 208.0;
        // 190 * 1920 / 1080 = 337.78 is already above the scaled limit of 208 and below 380, so
        // neither limit changes it.
        QTest::newRow("uploading portrait stays") << QByteArray("{'width':1080,'height':1920}") << 190.0 << true << 1.3 << 0.0 << 337.0 + 7.0 / 9.0;
        // A ratio of 1 reported by the player makes the card square, although the message's own
        // media says 16:9.
        QTest::newRow("the player's ratio wins") << QByteArray("{'width':1920,'height':1080}") << 250.0 << false << 1.0 << 1.0 << 250.0;
        QTest::newRow("link media at 260") << QByteArray() << 260.0 << false << 1.0 << 0.0 << 146.25;
    }
    void cardHeight() {
        QFETCH(QByteArray, media);
        QFETCH(double, width);
        QFETCH(bool, uploading);
        QFETCH(double, scale);
        QFETCH(double, playerRatio);
        QFETCH(double, height);
        // An empty cell stands for a message with no media at all, which is a different input from
        // media with missing sides.
        const std::optional<AttachmentMedia> am = media.isEmpty() ? std::nullopt : AttachmentMedia::fromJson(Jq(media));
        const std::optional<double> ratio = playerRatio > 0 ? std::optional<double>(playerRatio) : std::nullopt;
        // The tolerance is absolute, since heights such as 337.78 have no exact binary form.
        QVERIFY(qAbs(videoCardHeight(am, width, uploading, scale, ratio) - height) < 0.01);
    }

    // The play address counts only once the status is ready; until then, or when it is missing,
    // the upload is the source. Relative addresses go through the chat base, with or without a
    // leading slash, and absolute ones stay as they are.
    void playedAddress_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("source");  // "@x" stands for AppConfig::chat("x")
        QTest::addColumn<QString>("poster");
        QTest::addColumn<bool>("processing");
        QTest::newRow("ready copy") << QByteArray("{'id':5,'attachment_url':'/media/up.mov','attachment_media':"
                                                  "{'status':'ready','play_url':'/media/play.mp4','poster_url':'/media/p.jpg'}}")
                                    << QStringLiteral("@media/play.mp4") << QStringLiteral("@media/p.jpg") << false;
        QTest::newRow("ready without play address") << QByteArray("{'id':5,'attachment_url':'/media/up.mov','attachment_media':{'status':'ready'}}")
                                                    << QStringLiteral("@media/up.mov") << QStringLiteral("") << false;
        // The play address is present here but must be passed over, because the copy is not ready
        // yet.
        QTest::newRow("processing plays the upload") << QByteArray("{'id':5,'attachment_url':'media/up.mov','attachment_media':"
                                                                   "{'status':'processing','play_url':'/media/play.mp4'}}")
                                                     << QStringLiteral("@media/up.mov") << QStringLiteral("") << true;
        QTest::newRow("queued") << QByteArray("{'id':5,'attachment_url':'https://cdn.example.com/v.mp4','attachment_media':{'status':'queued'}}")
                                << QStringLiteral("https://cdn.example.com/v.mp4") << QStringLiteral("") << true;
        QTest::newRow("absolute play address kept") << QByteArray("{'id':5,'attachment_media':{'status':'ready','play_url':'https://cdn.example.com/p.m3u8'}}")
                                                    << QStringLiteral("https://cdn.example.com/p.m3u8") << QStringLiteral("") << false;
        QTest::newRow("nothing to play") << QByteArray("{'id':5}") << QStringLiteral("") << QStringLiteral("") << false;
    }
    void playedAddress() {
        QFETCH(QByteArray, message);
        QFETCH(QString, source);
        QFETCH(QString, poster);
        QFETCH(bool, processing);
        ApiTestEnv env;
        // Addresses marked with @ are built here and not in the table, so that AppConfig::chat is
        // called while env exists. The table slot runs before this body.
        auto resolve = [](const QString& s) { return s.startsWith(QLatin1Char('@')) ? AppConfig::chat(s.mid(1)) : s; };
        const Message m = Message::fromJson(Jq(message));
        QCOMPARE(videoSourceOf(m), resolve(source));
        QCOMPARE(videoPosterOf(m), resolve(poster));
        QCOMPARE(videoProcessing(m.attachmentMediaInfo()), processing);
        QVERIFY(!videoUploading(m));
    }

    // A video still being sent plays its local file and counts as uploading until it has an id.
    void localVideo() {
        // One set of fields is changed step by step, and a new Message is built from it for each
        // check.
        MessageFields f;
        f.isMine = true;
        f.clientMsgId = QStringLiteral("c-1");
        f.sendState = QStringLiteral("pending");
        f.localPath = QStringLiteral("/tmp/outbox/c-1.mp4");
        f.attachmentKind = QStringLiteral("video");
        const Message pending(f);
        QCOMPARE(videoSourceOf(pending), QStringLiteral("/tmp/outbox/c-1.mp4"));
        QVERIFY(videoUploading(pending));
        f.sendState = QStringLiteral("failed");
        QVERIFY(!videoUploading(Message(f)));
        // The state goes back to pending before the id is set, so the last check shows that the id
        // alone ends the upload.
        f.sendState = QStringLiteral("pending");
        f.id = 12;
        QVERIFY(!videoUploading(Message(f)));
    }

    // Audio and video are played in the card only with a play address; without one they fall back
    // to the external form. Width, ratio and tile colour are checked on every row, whatever the
    // form.
    void linkForm_data() {
        QTest::addColumn<QByteArray>("media");
        QTest::addColumn<int>("form");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<quint32>("tile");
        // The enum values are stored as int, which QTest columns and QFETCH handle without
        // registering the type.
        const int audio = int(LinkMediaForm::Audio), video = int(LinkMediaForm::Video), external = int(LinkMediaForm::External);
        QTest::newRow("audio") << QByteArray("{'kind':'audio','play_url':'/a.mp3'}") << audio << 260.0 << 16.0 / 9 << 0xFF1AB7EAu;
        QTest::newRow("audio without play address") << QByteArray("{'kind':'audio'}") << external << 260.0 << 16.0 / 9 << 0xFF1AB7EAu;
        QTest::newRow("video") << QByteArray("{'kind':'video','play_url':'/v.m3u8','hls':true}") << video << 260.0 << 16.0 / 9 << 0xFF1AB7EAu;
        QTest::newRow("video without play address") << QByteArray("{'kind':'video','open_url':'https://v.example.com'}") << external << 260.0 << 16.0 / 9 << 0xFF1AB7EAu;
        // YouTube stays external even when a play address is given.
        QTest::newRow("youtube") << QByteArray("{'kind':'youtube','play_url':'/x'}") << external << 260.0 << 16.0 / 9 << 0xFFFF0033u;
        QTest::newRow("youtube short") << QByteArray("{'kind':'youtube','is_short':true}") << external << 190.0 << 0.5625 << 0xFFFF0033u;
        // The narrow shape follows is_short and the tile colour follows the kind, so a short of
        // another kind is 190 wide but keeps the common colour.
        QTest::newRow("other short") << QByteArray("{'kind':'vimeo','is_short':true}") << external << 190.0 << 0.5625 << 0xFF1AB7EAu;
    }
    void linkForm() {
        QFETCH(QByteArray, media);
        QFETCH(int, form);
        QFETCH(double, width);
        QFETCH(double, ratio);
        QFETCH(quint32, tile);
        const std::optional<LinkMedia> m = LinkMedia::fromJson(Jq(media));
        // This must stay ahead of the checks below, which dereference m.
        QVERIFY(m);
        QCOMPARE(int(linkMediaFormOf(*m)), form);
        QCOMPARE(linkExternalWidth(*m), width);
        QVERIFY(qAbs(linkExternalRatio(*m) - ratio) < 1e-9);
        QCOMPARE(linkTileColor(*m), tile);
    }

    // The open address falls back from the media's open_url to the preview's url, and the provider
    // line from provider to site_name. The line is shown in upper case.
    void linkTexts_data() {
        QTest::addColumn<QByteArray>("preview");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("provider");
        QTest::newRow("open address and provider") << QByteArray("{'url':'https://a.example/x','site_name':'Site','media':"
                                                                 "{'kind':'youtube','provider':'YouTube','open_url':'https://youtu.be/1'}}")
                                                   << QStringLiteral("https://youtu.be/1") << QStringLiteral("YOUTUBE");
        QTest::newRow("preview address and site name") << QByteArray("{'url':'https://a.example/x','site_name':'Vimeo Site','media':{'kind':'vimeo'}}")
                                                       << QStringLiteral("https://a.example/x") << QStringLiteral("VIMEO SITE");
        QTest::newRow("nothing") << QByteArray("{'media':{'kind':'vimeo'}}") << QStringLiteral("") << QStringLiteral("");
    }
    void linkTexts() {
        QFETCH(QByteArray, preview);
        QFETCH(QString, open);
        QFETCH(QString, provider);
        const QJsonValue v = Jq(preview);
        // A preview always has an address; the last row reads one and then drops it.
        std::optional<LinkPreview> p = LinkPreview::fromJson(v, QStringLiteral("https://requested.example"));
        QVERIFY(p);
        // The row's JSON is asked, not p, because p->url has already been filled from the
        // requested address when the row gives none.
        if (!v.toObject().contains(QStringLiteral("url"))) p->url.clear();
        QCOMPARE(linkOpenAddress(*p), open);
        QCOMPARE(linkProviderLine(*p), provider);
    }

    // Every text of the media views exists in every UI language.
    void textsInEveryLanguage() {
        const QStringList langs{"pt", "ja", "en", "tl", "zh", "vi", "es"};
        // The language code is shared state reached through a static call, so it is saved here and
        // put back after the checks.
        const QString before = AppLang::code().value();
        for (const QString& key : videoTextKeys()) {
            for (const QString& lang : langs) {
                AppLang::code().set(lang);
                const QString text = videoText(key);
                // An unknown key comes back unchanged, so a text equal to its key counts as
                // missing. The message names the language and key, which the nested loops would
                // otherwise hide.
                QVERIFY2(!text.isEmpty() && text != key, qPrintable(lang + ": " + key));
            }
        }
        // The loop ends on another language, so English must be set before its exact wording is
        // compared.
        AppLang::code().set(QStringLiteral("en"));
        QCOMPARE(videoText(QStringLiteral("cannot_play")), QStringLiteral("This video cannot be played here."));
        QCOMPARE(videoText(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));
        AppLang::code().set(before);
    }
};

// The moc include has to follow the class, because a Q_OBJECT class declared in a .cpp file needs
// its generated code compiled in that same file.
QUILTA_TEST(VideoFactsTest)
#include "test_video_facts.moc"
