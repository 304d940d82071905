/*
 * Checks the values that Message derives from its stored fields, such as its key, send flags,
 * attachment kind, preview address, origin flags, AI label and duration. Most cases are tables: Qt
 * Test calls the slot ending in _data first, then runs the slot of the same name once per row,
 * with QFETCH reading the columns by name. Messages are built from MessageFields where just the
 * derivation matters, and through Message::fromJson where reading the JSON is part of the check.
 * Several helpers and slots fold separate yes/no answers into one string, so a wrong extra flag
 * fails a row as surely as a missing one.
 */
#include "core/models/message.h"
#include "support/test_registry.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

// Text that does not parse, or whose top level is not an object, yields an empty object here. A
// typo in a literal therefore shows up as absent fields in the failing comparison, not as a parse
// error.
QJsonObject messageDerivedObj(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// The trailing defaults let a test name just the fields it cares about. mediaType comes last, so a
// test that needs it alone has to pass six empty arguments first.
Message attachment(const QString& name, const QString& kind, const QString& mime, const QString& url = {},
                   const QString& localPath = {}, const QString& thumb = {}, const QString& mediaType = {}) {
    MessageFields f;
    f.attachmentName = name;
    f.attachmentKind = kind;
    f.attachmentMime = mime;
    f.attachmentUrl = url;
    f.localPath = localPath;
    f.attachmentThumbnailUrl = thumb;
    f.mediaType = mediaType;
    return Message(f);
}

// The three predicates are asked independently and joined, so a message claiming to be both image
// and video gives "image+video" and matches no row. "file" means something is attached that none
// of the three accepts; "none" means nothing is attached.
QString kindOf(const Message& m) {
    QStringList out;
    if (m.isImage()) out << "image";
    if (m.isVideo()) out << "video";
    if (m.isAudio()) out << "audio";
    if (out.isEmpty()) out << (m.hasAttachment() ? "file" : "none");
    return out.join('+');
}

// Puts the object straight into the field, so these tests do not depend on how Message::fromJson
// finds it.
Message withAi(const char* json) {
    MessageFields f;
    f.aiRuntime = messageDerivedObj(json);
    return Message(f);
}

}  // namespace

// Qt Test finds the tests through the meta-object, so they must stay private slots. As Q_OBJECT is
// used in a .cpp file, the generated .moc has to be included after the class.
class TestMessageDerived : public QObject {
    Q_OBJECT
private slots:
    // A positive id wins and gives "m:" plus the number. Otherwise a client id gives "c:" plus its
    // text, and with neither the key falls back to "m:0". An id of -3 counts as no server id, just
    // like 0.
    void key_data() {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("expected");
        // The qint64 casts are needed because Qt Test wants the streamed type to match the column
        // type exactly; a plain 0 would be an int.
        QTest::newRow("outbox copy") << "flt-ab" << qint64(0) << "c:flt-ab";
        QTest::newRow("server copy") << "flt-ab" << qint64(812) << "m:812";
        QTest::newRow("neither") << "" << qint64(0) << "m:0";
        QTest::newRow("negative id") << "flt-ab" << qint64(-3) << "c:flt-ab";
        QTest::newRow("id only") << "" << qint64(5) << "m:5";
    }
    void key() {
        QFETCH(QString, clientId);
        QFETCH(qint64, id);
        QFETCH(QString, expected);
        MessageFields f;
        f.clientMsgId = clientId;
        f.id = id;
        QCOMPARE(Message(f).key(), expected);
    }

    // Pending and failed depend on the state text alone, while being in the outbox also requires
    // the message to be mine. That is why another person's pending message is pending but not in
    // the outbox.
    void sendState_data() {
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("outbox");
        QTest::newRow("mine pending") << true << "pending" << true << false << true;
        QTest::newRow("mine failed") << true << "failed" << false << true << true;
        QTest::newRow("mine sent") << true << "sent" << false << false << false;
        QTest::newRow("other pending") << false << "pending" << true << false << false;
        QTest::newRow("case matters") << true << "Pending" << false << false << false;
    }
    void sendState() {
        QFETCH(bool, mine);
        QFETCH(QString, state);
        QFETCH(bool, pending);
        QFETCH(bool, failed);
        QFETCH(bool, outbox);
        MessageFields f;
        f.isMine = mine;
        f.sendState = state;
        const Message m(f);
        QCOMPARE(m.isPending(), pending);
        QCOMPARE(m.isFailed(), failed);
        QCOMPARE(m.inOutbox(), outbox);
    }

    // Name, kind and mime can disagree, and these rows fix who wins: an audio name beats a video
    // kind, and an audio or image kind beats a video name. File extensions match in either case.
    void attachmentKind_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("localPath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("png name") << "a.png" << "" << "" << "" << "" << "image";
        QTest::newRow("upper JPG") << "a.JPG" << "" << "" << "" << "" << "image";
        // The "/f" address is there so that something counts as attached. Without a name, address
        // or local path the result is "none", whatever the kind says.
        QTest::newRow("image kind") << "" << "image" << "" << "/f" << "" << "image";
        QTest::newRow("kind lowered") << "" << "IMAGE/PNG" << "" << "/f" << "" << "image";
        // A kind must be exactly "image" or start with "image/"; sharing the first letters is not
        // enough.
        QTest::newRow("kind prefix needs slash") << "" << "imagex" << "" << "/f" << "" << "file";
        QTest::newRow("mime") << "" << "" << "image/png" << "/f" << "" << "image";
        // The kind is compared in lower case but the mime is compared as stored, so "IMAGE/PNG"
        // works as a kind and "IMAGE/png" fails as a mime.
        QTest::newRow("mime as stored") << "" << "" << "IMAGE/png" << "/f" << "" << "file";
        QTest::newRow("video name") << "clip.MP4" << "" << "" << "" << "" << "video";
        QTest::newRow("video mime") << "x.bin" << "" << "video/mp4" << "" << "" << "video";
        QTest::newRow("video kind") << "" << "video" << "" << "/f" << "" << "video";
        QTest::newRow("3gp") << "x.3GP" << "" << "" << "" << "" << "video";
        QTest::newRow("audio name beats video kind") << "voice.m4a" << "video/mp4" << "" << "" << "" << "audio";
        QTest::newRow("audio kind beats video name") << "x.mp4" << "audio" << "" << "" << "" << "audio";
        QTest::newRow("image kind with video name") << "x.mp4" << "image" << "" << "" << "" << "image";
        QTest::newRow("audio mime") << "" << "" << "audio/ogg" << "/f" << "" << "audio";
        QTest::newRow("weba") << "n.weba" << "" << "" << "" << "" << "audio";
        QTest::newRow("document") << "doc.pdf" << "" << "" << "" << "" << "file";
        QTest::newRow("no dot") << "apng" << "" << "" << "" << "" << "file";
        // The extension must end the name. In a regular expression a plain $ also matches before a
        // final newline, which would wrongly accept this name.
        QTest::newRow("trailing newline") << "a.png\n" << "" << "" << "" << "" << "file";
        // U+212A is the Kelvin sign, which Unicode case folding turns into "k". Matching that
        // ignores case by Unicode rules would read this as "mkv", so the row holds extensions to
        // ASCII letters.
        QTest::newRow("non-ascii look-alike") << QString("a.m\u212Av") << "" << "" << "" << "" << "file";
        QTest::newRow("nothing attached") << "" << "image" << "image/png" << "" << "" << "none";
        QTest::newRow("local file only") << "" << "image" << "" << "" << "/tmp/a" << "image";
    }
    void attachmentKind() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, mime);
        QFETCH(QString, url);
        QFETCH(QString, localPath);
        QFETCH(QString, expected);
        QCOMPARE(kindOf(attachment(name, kind, mime, url, localPath)), expected);
    }
    void attachmentNameFallbackMakesAnImage() {
        // The nested name must be used when the top-level one is present but empty, not just when
        // it is missing.
        QVERIFY(Message::fromJson(messageDerivedObj(R"({"attachment_name": "", "attachment": {"name": "a.png"}})")).isImage());
    }

    // The thumbnail "/t" is expected for a plain photo alone. Gifs, stickers, pack media, videos
    // and files that are not images keep their full address.
    void previewUrl_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("mediaType");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("photo") << "photo.jpg" << "" << "" << "" << "/f/p.jpg" << "/t";
        QTest::newRow("gif name") << "a.gif" << "" << "" << "" << "/f/a.gif" << "/f/a.gif";
        QTest::newRow("GIF name") << "A.GIF" << "" << "" << "" << "/f/a" << "/f/a";
        QTest::newRow("gif mime") << "" << "" << "IMAGE/GIF" << "" << "/f/a" << "/f/a";
        // The kind makes this an image, so the gif mime is what keeps the thumbnail from being
        // chosen.
        QTest::newRow("gif mime exact") << "" << "image" << "image/gif" << "" << "/f/a" << "/f/a";
        QTest::newRow("sticker") << "s.png" << "" << "" << "sticker" << "/f/s" << "/f/s";
        QTest::newRow("pack address") << "s.png" << "" << "" << "" << "/assets/chat-media/s.png" << "/assets/chat-media/s.png";
        QTest::newRow("video") << "clip.mp4" << "" << "" << "" << "/f/c" << "/f/c";
        QTest::newRow("video kind on image name") << "a.png" << "video" << "" << "" << "/f/a" << "/f/a";
        // The name alone would earn the thumbnail, as in the photo row; the video mime overrules
        // it even with a capital letter.
        QTest::newRow("video mime on image name") << "a.png" << "" << "Video/mp4" << "" << "/f/a" << "/f/a";
        QTest::newRow("not an image") << "doc.pdf" << "" << "" << "" << "/f/d" << "/f/d";
    }
    void previewUrl() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, mime);
        QFETCH(QString, mediaType);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(attachment(name, kind, mime, url, {}, "/t", mediaType).attachmentPreviewUrl(), expected);
        // Without a thumbnail the full address is shown.
        QCOMPARE(attachment(name, kind, mime, url, {}, {}, mediaType).attachmentPreviewUrl(), url);
    }

    // Either the type or the address is enough. The type ignores case, while the address must
    // contain the pack folder in exact case, though a host may come before it.
    void packMedia_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("expected");
        QTest::newRow("sticker any case") << "Sticker" << "" << true;
        QTest::newRow("gif") << "gif" << "/f" << true;
        QTest::newRow("emoji") << "EMOJI" << "" << true;
        QTest::newRow("pack address") << "" << "https://x/assets/chat-media/a.webp" << true;
        QTest::newRow("address case matters") << "" << "/ASSETS/chat-media/a" << false;
        QTest::newRow("photo") << "photo" << "/f/a.png" << false;
        QTest::newRow("location") << "location" << "" << false;
    }
    void packMedia() {
        QFETCH(QString, type);
        QFETCH(QString, address);
        QFETCH(bool, expected);
        QCOMPARE(isPackMediaRef(type, address), expected);
        // The same row goes through the message, which must pass its media type and address on to
        // the same rule.
        QCOMPARE(attachment({}, {}, {}, address, {}, {}, type).isPackMedia(), expected);
    }

    // These predicates compare exactly, unlike the pack media rule: "GIF" is not a gif here,
    // though "EMOJI" counts as pack media above.
    void mediaType() {
        QVERIFY(attachment({}, {}, {}, {}, {}, {}, "gif").isGif());
        QVERIFY(!attachment({}, {}, {}, {}, {}, {}, "GIF").isGif());
        QVERIFY(attachment({}, {}, {}, {}, {}, {}, "sticker").isSticker());
        QVERIFY(attachment({}, {}, {}, {}, {}, {}, "location").isLocation());
    }

    // The source is matched by its start, so "call_missed" is a call and "recall" is not. Internal
    // notes and automatic messages to the client are system lines as well, hence two words in
    // their rows.
    void origin_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("displayKind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "app" << "" << "";
        QTest::newRow("call") << "call" << "" << "call";
        QTest::newRow("call prefix") << "call_missed" << "" << "call";
        QTest::newRow("not at start") << "recall" << "" << "";
        QTest::newRow("notification") << "notification.task" << "" << "notification";
        QTest::newRow("internal note") << "" << "internal_note" << "note system";
        QTest::newRow("auto to client") << "" << "auto_to_client" << "auto system";
        QTest::newRow("external") << "" << "external" << "external";
        QTest::newRow("case matters") << "Call" << "External" << "";
    }
    void origin() {
        QFETCH(QString, source);
        QFETCH(QString, displayKind);
        QFETCH(QString, expected);
        MessageFields f;
        f.source = source;
        f.displayKind = displayKind;
        const Message m(f);
        // The order of the checks below is the order of words in the expected column, so "note
        // system" would fail if the two were swapped.
        QStringList flags;
        if (m.isCallLog()) flags << "call";
        if (m.isNotification()) flags << "notification";
        if (m.isInternalNote()) flags << "note";
        if (m.isAutoToClient()) flags << "auto";
        if (m.isSystemLine()) flags << "system";
        if (m.isExternalSender()) flags << "external";
        QCOMPARE(flags.join(' '), expected);
    }

    // Below 10000 ms the text has one decimal, below 60000 ms whole seconds, and from there
    // minutes with two-digit seconds. Zero, negative and absent durations give an empty text.
    void aiRuntimeDuration_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << QByteArray(R"({"duration_ms": 0})") << "";
        QTest::newRow("absent") << QByteArray(R"({"model": "x"})") << "";
        QTest::newRow("negative") << QByteArray(R"({"duration_ms": -5})") << "";
        QTest::newRow("1 ms") << QByteArray(R"({"duration_ms": 1})") << "0.0s";
        QTest::newRow("3.4 s") << QByteArray(R"({"duration_ms": 3400})") << "3.4s";
        QTest::newRow("half up") << QByteArray(R"({"duration_ms": 3450})") << "3.5s";
        // The form is chosen before rounding: 9960 is below 10000, so it keeps its decimal and
        // becomes "10.0s", not "10s". In the same way 59600 gives "60s", not "1m00s".
        QTest::newRow("rounds to 10") << QByteArray(R"({"duration_ms": 9960})") << "10.0s";
        QTest::newRow("text") << QByteArray(R"({"duration_ms": "42000"})") << "42s";
        QTest::newRow("10 s") << QByteArray(R"({"duration_ms": 10000})") << "10s";
        // 42.5 goes to 43; rounding halves to the even number would give 42.
        QTest::newRow("half away") << QByteArray(R"({"duration_ms": 42500})") << "43s";
        QTest::newRow("rounds to 60") << QByteArray(R"({"duration_ms": 59600})") << "60s";
        QTest::newRow("1m01s") << QByteArray(R"({"duration_ms": 61000})") << "1m01s";
        QTest::newRow("10m00s") << QByteArray(R"({"duration_ms": 600000})") << "10m00s";
        // Seconds are rounded before minutes are split off: 119.6 s becomes 120, then 2m00s.
        // Splitting first would leave 1 minute and 59.6 seconds, shown as 1m60s.
        QTest::newRow("carries a minute") << QByteArray(R"({"duration_ms": 119600})") << "2m00s";
        QTest::newRow("real truncates") << QByteArray(R"({"duration_ms": 3400.9})") << "3.4s";
        // The largest qint64. It rounds to 9223372036854776 s, and taking away 153722867280912
        // minutes leaves 56. Adding 500 to the milliseconds before dividing would overflow.
        QTest::newRow("huge") << QByteArray(R"({"duration_ms": 9223372036854775807})") << "153722867280912m56s";
    }
    void aiRuntimeDuration() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(withAi(json.constData()).aiRuntimeDuration(), expected);
    }

    // Parts are joined in the order route, provider or orchestrator, model. The orchestrator
    // stands in when there is no provider, and a part that repeats an earlier one, ignoring case,
    // is dropped.
    void aiRuntimeLabel_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QByteArray("{}") << "";
        QTest::newRow("local opus") << QByteArray(R"({"model": "claude-opus-4", "provider": "local"})") << "OVIK · Opus 4";
        QTest::newRow("orchestrator") << QByteArray(R"({"orchestrator": "agent", "model": "gpt-oss-120b"})") << "agent · Gpt Oss 120b";
        QTest::newRow("duplicate dropped") << QByteArray(R"({"route": "Opus", "model": "opus"})") << "Opus";
        // A provider containing the word "local" or "ovik" is shown as OVIK and removes the route.
        // The hyphen ends the word here, whereas "localhost" in the next row is a single word and
        // stays as it is.
        QTest::newRow("local drops route") << QByteArray(R"({"route": "fast", "provider": "Ovik-gpu", "model": "x"})") << "OVIK · x";
        QTest::newRow("local must be a word") << QByteArray(R"({"provider": "localhost", "route": "r"})") << "r · localhost";
        QTest::newRow("orchestrator hidden by provider") << QByteArray(R"({"provider": "anthropic", "orchestrator": "agent"})") << "anthropic";
        // Blank text counts as absent after trimming, so the blank provider does not hide the
        // orchestrator.
        QTest::newRow("trimmed parts") << QByteArray(R"({"route": "  ", "provider": " ", "orchestrator": " agent "})") << "agent";
        // The leading "claude" goes together with the whole run of separators after it; the
        // remaining underscores and hyphens become spaces.
        QTest::newRow("claude prefix variants") << QByteArray(R"({"model": "Claude__ sonnet_4-5"})") << "Sonnet 4 5";
        QTest::newRow("claude prefix only at start") << QByteArray(R"({"model": "my-claude-haiku"})") << "my claude Haiku";
        // Known model words get a capital first letter and lower case for the rest, so "GLM" turns
        // into "Glm". "gpt4" and "opusx" merely contain such words and are left alone.
        QTest::newRow("whole words only") << QByteArray(R"({"model": "gpt4 opusx GLM"})") << "gpt4 opusx Glm";
        QTest::newRow("cortex") << QByteArray(R"({"model": "CORTEX_mini"})") << "Cortex mini";
        QTest::newRow("dedupe ignores case") << QByteArray(R"({"provider": "ovik", "model": "ovik"})") << "OVIK";
        // A number becomes its digits and a list its compact JSON text, so odd input still gives a
        // label.
        QTest::newRow("non-text values") << QByteArray(R"({"model": 5, "provider": ["x"]})") << "[\"x\"] · 5";
    }
    void aiRuntimeLabel() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(withAi(json.constData()).aiRuntimeLabel(), expected);
    }

    void toolActivity() {
        // The 5 is not an object and is skipped, so two items remain and, with no count given, the
        // count is 2. An absent kind or name becomes "tool" but an empty kind stays empty, and a
        // null status becomes "completed" just like an absent one.
        const Message m = Message::fromJson(messageDerivedObj(R"({"tool_activity": {"items": [{"name": "search", "summary": "3 hits"}, 5, {"kind": "", "status": null}]}})"));
        QVERIFY(m.toolActivity());
        QCOMPARE(m.toolActivity()->count, 2);
        QCOMPARE(m.toolActivity()->items[0], (ToolActivityItem{"tool", "search", "", "completed", "3 hits"}));
        QCOMPARE(m.toolActivity()->items[1], (ToolActivityItem{"", "tool", "", "completed", ""}));
        QVERIFY(!Message().toolActivity());
    }
    // At least one object in the list is required; a count of 3 does not help without one. A count
    // of 1 or more is taken even as text and may exceed the list, while 0 or junk falls back to
    // the number of items.
    void toolActivityReader_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("count");  // -1: none
        QTest::newRow("not a map") << QByteArray(R"([{"items": [{}]}])") << qint64(-1);
        QTest::newRow("empty map") << QByteArray("{}") << qint64(-1);
        QTest::newRow("items not a list") << QByteArray(R"({"items": {"a": {}}, "count": 3})") << qint64(-1);
        QTest::newRow("no map items") << QByteArray(R"({"items": [1, "x", null], "count": 3})") << qint64(-1);
        QTest::newRow("count given") << QByteArray(R"({"items": [{}], "count": "5"})") << qint64(5);
        QTest::newRow("count below 1") << QByteArray(R"({"items": [{}, {}], "count": 0})") << qint64(2);
        QTest::newRow("count junk") << QByteArray(R"({"items": [{}], "count": "many"})") << qint64(1);
    }
    void toolActivityReader() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, count);
        // Wrapping the text in a list and taking element 0 gives the reader a value of whatever
        // kind the row holds, including the list in the first row.
        const QJsonValue value = QJsonDocument::fromJson("[" + json + "]").array().at(0);
        const auto activity = ToolActivity::fromJson(value);
        QCOMPARE(activity ? activity->count : -1, count);
    }

    void attachmentMediaInfo() {
        QVERIFY(!Message().attachmentMediaInfo());
        const Message m = Message::fromJson(messageDerivedObj(R"({"attachment_media": {"status": "ready", "play_url": "/p", "waveform": [1, 200]}})"));
        // QVERIFY leaves the test when it fails, so the next line reads the waveform just when the
        // info exists.
        QVERIFY(m.attachmentMediaInfo() && m.attachmentMediaInfo()->ready());
        // The sample of 200 is brought down to 100, while 1 passes unchanged.
        QCOMPARE(m.attachmentMediaInfo()->waveform, (QList<int>{1, 100}));
    }

    void copiesShareTheirData() {
        const Message a = Message::fromJson(messageDerivedObj(R"({"body": "hello", "attachment_name": "a.png"})"));
        const Message b = a;  // NOLINT: the copy is the point
        // Comparing addresses, not text, shows that a copy refers to the same stored strings. It
        // also requires body() and key() to return references to lasting data, so the derived key
        // cannot be built anew on each call.
        QCOMPARE(&a.body(), &b.body());
        QCOMPARE(&a.key(), &b.key());
        QCOMPARE(a, b);
        // Equality must still look at content: this message has its own data and differs by one
        // character in the body.
        QVERIFY(!(a == Message::fromJson(messageDerivedObj(R"({"body": "hello!", "attachment_name": "a.png"})"))));
    }
};
QUILTA_TEST(TestMessageDerived)

#include "test_message_derived.moc"
