/*
 * Checks the chat message record from end to end: reading server JSON, reading rows of the local
 * cache, writing them back and deriving changed copies. Server texts go through readBoth, which
 * runs the Qt reader and the simdjson reader on the same bytes and fails the test when they
 * disagree, so most reader cases cover both at once. Cache rows go through fromStoredJson, which
 * also accepts the underscore keys that the server readers must ignore. Most tables pair a JSON
 * text with an expected value, and field and reactionText turn a message into something a table
 * can hold. The last class feeds in broken and mistyped input and checks that what was read
 * survives a trip through the cache.
 */
#include "core/models/fast_json.h"
#include "core/models/message.h"
#include "support/test_registry.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

// Turns a literal into a map and ends the whole run when it does not parse. Without that stop, a
// typo would give an empty map, and a test that expects defaults could pass for the wrong reason.
// Valid JSON that is not a map still comes back as an empty map.
QJsonObject obj(const char* text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError) qFatal("bad test JSON: %s", text);
    return doc.object();
}

// The server text read by both server readers, Message::fromJson over Qt's JSON and
// Message::fromFast straight from simdjson's parse: the two records must be one, field by field
// and in the cache's form.
Message readBoth(const QByteArray& text, qint64 fallbackConversationId = 0) {
    const Message qt = Message::fromJson(QJsonDocument::fromJson(text).object(), fallbackConversationId);
    const std::shared_ptr<const FastJsonDoc> doc = FastJsonDoc::parse(text);
    if (!doc) {
        // qFail records the failure but does not leave the function, and a message has to be
        // returned, so the Qt reading is handed back. QVERIFY and QCOMPARE cannot be used here
        // because they return without a value.
        QTest::qFail(QByteArray("simdjson did not read " + text.left(120)).constData(), __FILE__, __LINE__);
        return qt;
    }
    const Message fast = Message::fromFast({doc, doc->root()}, fallbackConversationId);
    // The encoded form is compared as well as the fields, which covers what would be written to
    // the cache, and the key covers the identity of the message. Texts in the report are cut short
    // because some tests pass in very long ones.
    if (!(fast.fields() == qt.fields()) || fast.encode() != qt.encode() || fast.key() != qt.key())
        QTest::qFail(QByteArray("the readers differ on " + text.left(160) + "\nfast: " + fast.encode().left(400) +
                                "\nqt:   " + qt.encode().left(400)).constData(), __FILE__, __LINE__);
    return qt;
}
// Writes the map to text first, so that both readers start from the same bytes even when a test
// builds its input in code.
Message readBoth(const QJsonObject& map, qint64 fallbackConversationId = 0) {
    return readBoth(QJsonDocument(map).toJson(QJsonDocument::Compact), fallbackConversationId);
}

// A message field by name, for tables of reader cases.
QVariant field(const Message& m, const QString& name) {
    // The names here are those of the accessors, not the JSON keys, since one field may be filled
    // from several keys.
    if (name == "id") return m.id();
    if (name == "conversationId") return m.conversationId();
    if (name == "senderId") return m.senderId();
    if (name == "senderName") return m.senderName();
    if (name == "senderAvatarUrl") return m.senderAvatarUrl();
    if (name == "body") return m.body();
    if (name == "source") return m.source();
    if (name == "createdAt") return m.createdAt();
    if (name == "isMine") return m.isMine();
    if (name == "attachmentUrl") return m.attachmentUrl();
    if (name == "attachmentThumbnailUrl") return m.attachmentThumbnailUrl();
    if (name == "attachmentPath") return m.attachmentPath();
    if (name == "attachmentName") return m.attachmentName();
    if (name == "attachmentKind") return m.attachmentKind();
    if (name == "attachmentMime") return m.attachmentMime();
    if (name == "attachmentSizeBytes") return m.attachmentSizeBytes();
    if (name == "mediaType") return m.mediaType();
    if (name == "mediaId") return m.mediaId();
    if (name == "mediaAlt") return m.mediaAlt();
    if (name == "replyToMessageId") return m.replyToMessageId();
    if (name == "readCount") return m.readCount();
    if (name == "isPinned") return m.isPinned();
    if (name == "displayKind") return m.displayKind();
    if (name == "clientMsgId") return m.clientMsgId();
    if (name == "sendState") return m.sendState();
    if (name == "isDeleted") return m.isDeleted();
    if (name == "deletedText") return m.deletedText();
    if (name == "deleteAllUntil") return m.deleteAllUntil();
    // A misspelt name in a table ends the run instead of giving an empty value to compare.
    qFatal("unknown field %s", qPrintable(name));
}

// "emoji:count[:mine]:ids" per reaction, joined by spaces.
QString reactionText(const QList<Reaction>& list) {
    // The ids keep their order and are put in brackets even when there are none, so a lost id list
    // shows up as "[]". For example, emoji a with count 2, mine set and users 1 and 2 gives
    // "a:2:mine:[1,2]".
    QStringList out;
    for (const Reaction& r : list) {
        QStringList ids;
        for (qint64 id : r.userIds) ids << QString::number(id);
        out << r.emoji + ':' + QString::number(r.count) + (r.mine ? ":mine" : "") + ":[" + ids.join(',') + ']';
    }
    return out.join(' ');
}

// A message with every field set, as our cache would hold it.
const char* kFull = R"({
  "_local_id": 41, "id": 812, "conversation_id": 7, "sender_id": 3, "sender_name": "Ana",
  "sender_avatar_url": "/a/3.png", "body": "hello", "source": "app", "created_at": "2024-05-01 09:00:00",
  "is_mine": true, "attachment_url": "/f/1.jpg", "attachment_thumbnail_url": "/f/1_t.jpg",
  "attachment_path": "chat/1.jpg", "attachment_name": "1.jpg", "attachment_kind": "image",
  "attachment_mime": "image/jpeg", "attachment_size_bytes": 2048,
  "attachment_media": {"status": "ready", "width": 640, "height": 480},
  "attachment": {"scan": {"verdict": "clean"}}, "media_type": "photo", "media_id": "m9", "media_alt": "a cat",
  "location": {"lat": 35.6, "lng": 139.7}, "reply_to_message_id": 800, "reply_to": {"id": 800, "body": "see"},
  "mentions": [3, "all"], "reads": [{"user_id": 5, "name": "Bo", "avatar_url": "/a/5.png", "read_at": "2024-05-01 09:01:00"}],
  "read_count": 4, "reactions": [{"emoji": "👍", "count": 2, "mine": true, "user_ids": [3, 5]}, {"emoji": "🎉", "count": 1, "mine": false, "user_ids": []}],
  "notification": {"title": "card"}, "tool_activity": {"count": 1, "items": [{"name": "search"}]},
  "ai_runtime": {"model": "claude-opus-4", "provider": "local", "duration_ms": 3400},
  "_pinned": true, "display_kind": "internal_note", "display_labels": {"pt": "Nota"},
  "external_sender": {"name": "Visitor"}, "client_msg_id": "flt-0123", "_send_state": "failed",
  "_local_path": "/tmp/outbox/1.jpg", "_attempts": 3, "_error": "timeout", "deleted": true,
  "deleted_text": "removed", "delete_all_until": 1714550000, "pretranslation": {"en": "hello"},
  "attachment_status": "missing_legacy", "legacy_attachment": {"status": "missing_legacy", "name": "old.pdf"}
})";

}  // namespace

// Covers the reading rules: which key wins, how values are converted, and what happens to nested
// maps and lists.
class TestMessageReader : public QObject {
    Q_OBJECT
private slots:
    void fields_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        // Lets a row be written with plain literals while the columns still receive the types
        // declared above, which QFETCH requires to match.
        auto row = [](const char* tag, const char* json, const char* name, QVariant expected) {
            QTest::newRow(tag) << QByteArray(json) << QString::fromLatin1(name) << expected;
        };
        // First present: JSON null is absent, an empty text is present.
        row("id", R"({"id": 5, "message_id": 6})", "id", qint64(5));
        row("id alias", R"({"message_id": "6"})", "id", qint64(6));
        row("id null falls through", R"({"id": null, "message_id": 6})", "id", qint64(6));
        // A present but unreadable value does not fall through to the next key: "abc" gives 0, and
        // message_id is not looked at.
        row("id junk", R"({"id": "abc", "message_id": 6})", "id", qint64(0));
        row("id real truncates", R"({"id": 12.9})", "id", qint64(12));
        // A real beyond the qint64 range stops at the largest value instead of overflowing in the
        // conversion.
        row("id huge clamps", R"({"id": 1e300})", "id", std::numeric_limits<qint64>::max());
        row("id bool", R"({"id": true})", "id", qint64(0));
        row("conversation alias", R"({"chat_id": "12"})", "conversationId", qint64(12));
        row("conversation first", R"({"conversation_id": 3, "chat_id": 12})", "conversationId", qint64(3));
        row("sender alias 2", R"({"sender_user_id": 8, "user_id": 9})", "senderId", qint64(8));
        row("sender alias 3", R"({"user_id": 9})", "senderId", qint64(9));
        row("sender name null", R"({"sender_name": null, "sender": {"name": "Dud"}})", "senderName", "Dud");
        // An empty name counts as given, so the nested sender name is used only when the outer key
        // is missing or null.
        row("sender name empty wins", R"({"sender_name": "", "sender": {"name": "Dud"}})", "senderName", "");
        row("sender map not a map", R"({"sender": "Dud"})", "senderName", "");
        row("avatar nested", R"({"sender": {"avatar_url": "/a.png"}})", "senderAvatarUrl", "/a.png");
        row("body empty wins", R"({"body": "", "content": "hi"})", "body", "");
        row("body content", R"({"content": "hi", "message": "yo"})", "body", "hi");
        row("body message", R"({"message": "yo"})", "body", "yo");
        row("body number", R"({"body": 42})", "body", "42");
        // The text "null" reads as empty, yet the key counts as present, so content does not
        // replace it.
        row("body text null", R"({"body": "null", "content": "hi"})", "body", "");
        row("created timestamp", R"({"timestamp": 1700000000})", "createdAt", "1700000000");
        row("created sent_at", R"({"sent_at": "2024-05-01"})", "createdAt", "2024-05-01");
        row("mine alias", R"({"mine": "1"})", "isMine", true);
        // Of the texts, "1" and "true" are accepted as true in these tests; "yes" is not.
        row("mine junk", R"({"is_mine": "yes"})", "isMine", false);
        row("mine present false wins", R"({"is_mine": 0, "mine": true})", "isMine", false);
        // The address mixes two rules. An empty attachment_url is passed over, but once the nested
        // attachment holds a url, even an empty one, media is no longer asked. Only a null or
        // missing nested url lets media supply it.
        row("url empty uses attachment", R"({"attachment_url": "", "attachment": {"url": "/f/1"}})", "attachmentUrl", "/f/1");
        row("url media", R"({"media": {"url": "/s/2"}})", "attachmentUrl", "/s/2");
        row("url attachment null then media", R"({"attachment": {"url": null}, "media": {"url": "/s/2"}})", "attachmentUrl", "/s/2");
        row("url attachment empty is present", R"({"attachment": {"url": ""}, "media": {"url": "/s/2"}})", "attachmentUrl", "");
        row("thumbnail nested", R"({"attachment": {"thumbnail_url": "/t"}})", "attachmentThumbnailUrl", "/t");
        // Path and name take the first text that is not empty, so both empty paths are skipped
        // here and "p" is used.
        row("path non-empty", R"({"attachment_path": "", "attachment": {"path": ""}, "media": {"path": "p"}})", "attachmentPath", "p");
        row("name non-empty", R"({"attachment_name": "", "attachment": {"name": "a.png"}})", "attachmentName", "a.png");
        row("kind nested", R"({"attachment": {"kind": "file"}})", "attachmentKind", "file");
        // The MIME type follows the other rule: an empty text that is present wins over the nested
        // value.
        row("mime present", R"({"attachment_mime": "", "attachment": {"mime": "image/png"}})", "attachmentMime", "");
        row("size text", R"({"attachment_size_bytes": "2048"})", "attachmentSizeBytes", qint64(2048));
        row("size nested", R"({"attachment": {"size_bytes": 10}})", "attachmentSizeBytes", qint64(10));
        row("media type nested", R"({"media_type": "", "media": {"type": "gif"}})", "mediaType", "gif");
        row("media id number", R"({"media": {"id": 12}})", "mediaId", "12");
        row("media alt nested", R"({"media": {"alt": "cat"}})", "mediaAlt", "cat");
        row("reply id alias", R"({"reply_to_id": "4"})", "replyToMessageId", qint64(4));
        // A readable read_count beats the length of the list, even when it comes as text: 9 is
        // kept although two receipts are listed.
        row("read count text", R"({"reads": [{}, {}], "read_count": "9"})", "readCount", qint64(9));
        // Without a count, the receipts that could be read are counted. The bare 3 is not a map,
        // so three entries give 2.
        row("read count from reads", R"({"reads": [{"user_id": 1}, {"user_id": 2}, 3]})", "readCount", qint64(2));
        // Unlike an unreadable id, which becomes 0, an unreadable count falls back to the number
        // of receipts.
        row("read count junk", R"({"reads": [{}], "read_count": "many"})", "readCount", qint64(1));
        row("pinned server", R"({"is_pinned": 1})", "isPinned", true);
        row("deleted alias", R"({"deleted_for_everyone": "true"})", "isDeleted", true);
        // The first present key decides, even when its value is false.
        row("deleted present wins", R"({"deleted": false, "deleted_for_everyone": true})", "isDeleted", false);
        row("send state default", R"({})", "sendState", "sent");
        row("delete until", R"({"delete_all_until": "1714550000"})", "deleteAllUntil", qint64(1714550000));
        row("client id", R"({"client_msg_id": "flt-ab"})", "clientMsgId", "flt-ab");
    }
    void fields() {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        const QJsonObject map = obj(json.constData());
        // readBoth has already compared the two server readers, so checking one of the results
        // against the table covers both.
        QCOMPARE(field(readBoth(json), name), expected);
        // Keys without an underscore read the same from our cache.
        QCOMPARE(field(Message::fromStoredJson(map), name), expected);
    }

    // The fallback is used when the message names no usable conversation: the key is missing, null
    // or unreadable. A readable alias such as chat_id still wins over it.
    void fallbackConversation() {
        QCOMPARE(readBoth(QByteArray("{}"), 17).conversationId(), 17);
        QCOMPARE(readBoth(QByteArray(R"({"chat_id": "12"})"), 17).conversationId(), 12);
        QCOMPARE(readBoth(QByteArray(R"({"conversation_id": "x"})"), 17).conversationId(), 17);
        QCOMPARE(readBoth(QByteArray(R"({"conversation_id": null})"), 17).conversationId(), 17);
    }

    void replyTo() {
        // A reply that comes only as text is turned into a map with the quoted id and a body, so
        // users of the record find the same shape either way.
        const Message m = readBoth(QByteArray(R"({"reply_to_text": "see above", "reply_to_id": 4})"));
        QCOMPARE(m.replyToMessageId(), 4);
        QCOMPARE(m.replyTo(), obj(R"({"id": 4, "body": "see above"})"));
        // A reply_to map wins; an empty one lets the text through.
        QCOMPARE(readBoth(QByteArray(R"({"reply_to": {"id": 1}, "reply_to_text": "x"})")).replyTo(), obj(R"({"id": 1})"));
        QCOMPARE(readBoth(QByteArray(R"({"reply_to": {}, "reply_to_text": "x"})")).replyTo().value("body").toString(), "x");
        // A list is no reply map and an empty text builds none, so nothing is left.
        QVERIFY(readBoth(QByteArray(R"({"reply_to": [1], "reply_to_text": ""})")).replyTo().isEmpty());
        // The built map has an id of 0 when the message gives no reply id.
        QCOMPARE(readBoth(QByteArray(R"({"reply_to_text": "x"})")).replyTo().value("id").toInteger(), 0);
    }

    void mapsAndLists() {
        // A field that must be a map or a list comes out empty when the JSON holds another type.
        // The scan is the exception in its place: it is taken from inside the attachment map.
        const Message m = readBoth(QByteArray(R"({"mentions": "3", "location": [1], "notification": {"t": 1},
            "attachment": {"scan": {"ok": true}}, "display_labels": "x", "external_sender": {"name": "V"}})"));
        QVERIFY(m.mentions().isEmpty());
        QVERIFY(m.location().isEmpty());
        QCOMPARE(m.notification(), obj(R"({"t": 1})"));
        QCOMPARE(m.attachmentScan(), obj(R"({"ok": true})"));
        QVERIFY(m.displayLabels().isEmpty());
        QCOMPARE(m.externalSender().value("name").toString(), "V");
        // Mentions are kept as they come, null included, whereas the receipts drop entries that
        // are not maps.
        QCOMPARE(readBoth(QByteArray(R"({"mentions": [3, "all", null]})")).mentions().size(), 3);
    }

    void readReceipts() {
        // Receipts accept other key names: id for user_id, user_name for name, and avatar for
        // avatar_url. In the second entry the null user_id counts as missing, so the text "6" is
        // used. The text, the null and the number are skipped, leaving two receipts out of five
        // entries.
        const Message m = readBoth(QByteArray(R"({"reads": [
            {"id": 5, "user_name": "Bo", "avatar": "/b.png", "read_at": "2024-05-01 09:01"},
            {"user_id": null, "id": "6", "name": "Cy", "avatar_url": "/c.png"}, "x", null, 7]})"));
        QCOMPARE(m.reads().size(), 2);
        QCOMPARE(m.reads()[0], (ReadReceipt{5, "Bo", "/b.png", "2024-05-01 09:01"}));
        QCOMPARE(m.reads()[1], (ReadReceipt{6, "Cy", "/c.png", ""}));
        QVERIFY(readBoth(QByteArray(R"({"reads": {"user_id": 1}})")).reads().isEmpty());
    }

    void toolActivityRaw() {
        // Null and a missing key both mean that there is no activity. Any other value is kept in
        // its raw form, so a 0 has to stay distinguishable from nothing.
        QVERIFY(!readBoth(QByteArray(R"({"tool_activity": null})")).toolActivityRaw());
        QVERIFY(!readBoth(QByteArray("{}")).toolActivityRaw());
        QCOMPARE(*readBoth(QByteArray(R"({"tool_activity": 0})")).toolActivityRaw(), QJsonValue(0));
    }

    // Two separate decisions are tested. The legacy map is kept when attachment_status is
    // "missing_legacy". The message counts as missing its old attachment only if, in addition, the
    // map carries that status itself and there is no actual attachment.
    void legacyAttachment_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing") << QByteArray(R"({"attachment_status": "missing_legacy", "legacy_attachment": {"status": "missing_legacy"}})") << true << true;
        QTest::newRow("other status") << QByteArray(R"({"attachment_status": "ok", "legacy_attachment": {"status": "missing_legacy"}})") << false << false;
        QTest::newRow("no status") << QByteArray(R"({"legacy_attachment": {"status": "missing_legacy"}})") << false << false;
        QTest::newRow("map without own status") << QByteArray(R"({"attachment_status": "missing_legacy", "legacy_attachment": {"name": "a"}})") << true << false;
        // The map is kept, but the address "/f" means that there is an attachment, so the message
        // is not reported as missing one.
        QTest::newRow("has attachment") << QByteArray(R"({"attachment_url": "/f", "attachment_status": "missing_legacy", "legacy_attachment": {"status": "missing_legacy"}})") << true << false;
    }
    void legacyAttachment() {
        QFETCH(QByteArray, json);
        QFETCH(bool, kept);
        QFETCH(bool, missing);
        const Message m = readBoth(json);
        QCOMPARE(!m.legacyAttachment().isEmpty(), kept);
        QCOMPARE(m.isLegacyMissing(), missing);
    }

    // Every field of a full message, and texts where Qt's reader and simdjson could part.
    void fastReaderAgrees_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("full") << QByteArray(kFull);
        QTest::newRow("empty") << QByteArray("{}");
        // Qt's object keeps the last value of a repeated key, so the id is 2 and the body counts
        // as missing. The simdjson reader has to pick the last one too.
        QTest::newRow("repeated key keeps the last") << QByteArray(R"({"id": 1, "body": "a", "id": 2, "body": null})");
        // Numbers at the edges: the first is the largest unsigned 64-bit value and does not fit a
        // qint64, 1.5e3 is a whole number in real notation, and the last is the smallest qint64.
        QTest::newRow("numbers") << QByteArray(R"({"id": 18446744073709551615, "sender_id": -0, "read_count": 1.5e3, "delete_all_until": -9223372036854775808})");
        QTest::newRow("texts as numbers") << QByteArray(R"({"id": " 12 ", "is_mine": "true", "deleted": "0", "is_pinned": 2.0})");
        QTest::newRow("nested maps") << QByteArray(R"({"attachment": {"url": 1, "name": false, "scan": [1]}, "media": {"type": 7, "id": {"a": 1}}, "sender": {"name": ["x"]}})");
        // Mixes escaped characters, a surrogate pair, raw UTF-8 bytes and escaped quotes, which
        // both parsers must decode to the same text.
        QTest::newRow("unicode") << QByteArray("{\"body\": \"\\u00e9\\ud83d\\ude00 \xe6\x97\xa5\", \"sender_name\": \"\\\"q\\\"\"}");
        QTest::newRow("lists of junk") << QByteArray(R"({"mentions": [null, {}, []], "reads": [1, {"user_id": "2"}], "reactions": "x", "tool_activity": {"a": [null]}})");
        // Both readers have to skip these keys; a value picked up by only one of them would show
        // as a difference.
        QTest::newRow("local keys unread") << QByteArray(R"({"_local_id": 3, "_send_state": "failed", "_pinned": true, "_local_path": "/x", "_attempts": 4, "_error": "e"})");
    }
    void fastReaderAgrees() {
        QFETCH(QByteArray, json);
        // The checks are inside readBoth, so the returned messages are not needed. The second call
        // runs without a fallback conversation.
        readBoth(json, 9);
        readBoth(json);
    }

    void reactions_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // Entries with the same emoji are added up. Each bare text counts 1 and the map counts 2,
        // which gives 4, and the ids come from the map.
        QTest::newRow("two texts then map") << QByteArray(R"(["👍", "👍", {"emoji": "👍", "count": 2, "user_ids": [5]}])") << "👍:4:[5]";
        // The order matters for the ids: a bare text after a map raises the count from 2 to 3 but
        // leaves the id list empty.
        QTest::newRow("map then text") << QByteArray(R"([{"emoji": "👍", "count": 2, "user_ids": [5]}, "👍"])") << "👍:3:[]";
        QTest::newRow("map without count") << QByteArray(R"([{"emoji": "👍"}])") << "👍:1:[]";
        QTest::newRow("reaction alias") << QByteArray(R"([{"emoji": null, "reaction": "❤"}])") << "❤:1:[]";
        // An empty emoji is present, so reaction is not used in its place, and an entry without an
        // emoji is dropped.
        QTest::newRow("empty emoji skipped") << QByteArray(R"([{"emoji": "", "reaction": "❤"}, {"count": 3}])") << "";
        // Three keys can set the flag, and the first present one decides: for c, mine is false, so
        // selected is ignored.
        QTest::newRow("mine aliases") << QByteArray(R"([{"emoji": "a", "is_mine": 1}, {"emoji": "b", "selected": "true"}, {"emoji": "c", "mine": false, "selected": true}])") << "a:1:mine:[] b:1:mine:[] c:1:[]";
        // When maps are merged, mine stays true once either entry has it, and the ids are appended
        // in order. A missing count is 1, so two entries make 2, and the unreadable id "x" is kept
        // as 0.
        QTest::newRow("mine ored and ids joined") << QByteArray(R"([{"emoji": "a", "mine": true, "user_ids": [1]}, {"emoji": "a", "user_ids": ["2", "x"]}])") << "a:2:mine:[1,2,0]";
        QTest::newRow("first appearance order") << QByteArray(R"(["b", "a", "b", {"emoji": "c"}, {"emoji": "a"}])") << "b:2:[] a:2:[] c:1:[]";
        QTest::newRow("text keeps mine") << QByteArray(R"([{"emoji": "a", "mine": true}, "a"])") << "a:2:mine:[]";
        QTest::newRow("junk skipped") << QByteArray(R"([null, 3, true, [], "", {"emoji": "a", "user_ids": "5"}])") << "a:1:[]";
        // An unreadable count is taken as 1, so 7 and "x" add up to 8.
        QTest::newRow("count text") << QByteArray(R"([{"emoji": "a", "count": "7"}, {"emoji": "a", "count": "x"}])") << "a:8:[]";
        QTest::newRow("not a list") << QByteArray(R"({"emoji": "a"})") << "";
        // The sum stops at the largest qint64. A plain addition would overflow, which is undefined
        // for signed integers.
        QTest::newRow("huge counts saturate") << QByteArray(R"([{"emoji": "a", "count": 9223372036854775807}, "a", {"emoji": "a", "count": 9223372036854775807}])") << "a:9223372036854775807:[]";
    }
    void reactions() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        // The list is wrapped in a map so that it can be fetched as a QJsonValue whatever its
        // type, including the row that is not a list.
        const QJsonValue list = QJsonDocument::fromJson("{\"r\":" + json + "}").object().value("r");
        QCOMPARE(reactionText(readBoth("{\"reactions\":" + json + "}").reactions()), expected);
        QCOMPARE(reactionText(Reaction::listFromJson(list)), expected);
    }
};
QUILTA_TEST(TestMessageReader)

// Device-local fields must come only from our own cache and outbox rows.
class TestMessageLocalFields : public QObject {
    Q_OBJECT
private slots:
    void serverReplyCannotSetLocalFields() {
        // The map mixes ordinary server keys with device-local ones. It is read twice, by the
        // server readers and as a stored row, so the two results differ only through the choice of
        // reader.
        const QJsonObject reply = obj(R"({"id": 9, "is_mine": true, "client_msg_id": "flt-x",
            "_local_path": "/home/user/.ssh/id_rsa", "_send_state": "pending", "_attempts": 2,
            "_error": "boom", "_pinned": true, "_local_id": 77, "attachment_name": ""})");
        const Message m = readBoth(reply);
        QCOMPARE(m.localPath(), QString());
        QCOMPARE(m.sendState(), "sent");
        QCOMPARE(m.sendAttempts(), 0);
        QCOMPARE(m.lastSendError(), QString());
        QCOMPARE(m.isPinned(), false);
        QVERIFY(!m.localId());
        QVERIFY(!m.inOutbox());
        QVERIFY(!m.isPending());
        // With the local path ignored and the name empty, nothing is left that would count as an
        // attachment.
        QVERIFY(!m.hasAttachment());
        // The same map from our own outbox does carry them.
        const Message stored = Message::fromStoredJson(reply);
        QCOMPARE(stored.localPath(), "/home/user/.ssh/id_rsa");
        QCOMPARE(stored.sendState(), "pending");
        QCOMPARE(stored.sendAttempts(), 2);
        QCOMPARE(stored.lastSendError(), "boom");
        QCOMPARE(stored.isPinned(), true);
        QCOMPARE(stored.localId(), std::optional<qint64>(77));
        // The pending state is what places the stored message in the outbox; the server reading of
        // the same map is "sent".
        QVERIFY(stored.inOutbox());
    }
    void serverReplyOfAStoredRowDropsOnlyLocalFields() {
        // A cache row passed through the server reader keeps everything else.
        const Message full = Message::fromStoredJson(obj(kFull));
        // toJsonObject writes the cache form, underscore keys included, and this is then treated
        // as if the server had sent it.
        const Message server = readBoth(full.toJsonObject());
        // The expectation starts from the full record and resets just the local fields. The
        // comparison of whole messages then catches any other field that the server readers lose
        // or change.
        MessageFields expected = full.fields();
        expected.localId.reset();
        // The cache form writes the pin as "_pinned", which the server readers skip, so it falls
        // back to false.
        expected.isPinned = false;
        expected.sendState = "sent";
        expected.localPath.clear();
        expected.sendAttempts = 0;
        expected.lastSendError.clear();
        QCOMPARE(server, Message(expected));
    }
    void storedReading() {
        // Null counts as missing for the local keys too: no local id, and the state defaults to
        // "sent". The null is_pinned lets "_pinned" decide, and its text "1" reads as true.
        const Message m = Message::fromStoredJson(obj(R"({"_local_id": null, "_send_state": null, "_pinned": "1", "is_pinned": null})"));
        QVERIFY(!m.localId());
        QCOMPARE(m.sendState(), "sent");
        QVERIFY(m.isPinned());
        // The server flag, when present, wins over the cached one.
        QVERIFY(!Message::fromStoredJson(obj(R"({"is_pinned": false, "_pinned": true})")).isPinned());
        // An unreadable local id becomes 0 and still counts as set, unlike null, which leaves it
        // unset.
        QCOMPARE(Message::fromStoredJson(obj(R"({"_local_id": "x"})")).localId(), std::optional<qint64>(0));
    }
};
QUILTA_TEST(TestMessageLocalFields)

class TestMessageWriter : public QObject {
    Q_OBJECT
private slots:
    void keyOrderOfAFullMessage() {
        // The order is part of what is tested. OrderedJsonObject keeps the order of writing, while
        // a QJsonObject would sort its keys. A new field that is written for a full message needs
        // its place in this list.
        const QStringList expected = {
            "_local_id", "id", "conversation_id", "sender_id", "sender_name", "sender_avatar_url", "body", "source",
            "created_at", "is_mine", "attachment_url", "attachment_thumbnail_url", "attachment_path", "attachment_name",
            "attachment_kind", "attachment_mime", "attachment_size_bytes", "attachment_media", "attachment", "media_type",
            "media_id", "media_alt", "location", "reply_to_message_id", "reply_to", "mentions", "reads", "read_count",
            "reactions", "notification", "tool_activity", "ai_runtime", "_pinned", "display_kind", "display_labels",
            "external_sender", "client_msg_id", "_send_state", "_local_path", "_attempts", "_error", "deleted",
            "deleted_text", "delete_all_until", "pretranslation", "attachment_status", "legacy_attachment"};
        QCOMPARE(Message::fromStoredJson(obj(kFull)).toJson().keys(), expected);
    }
    void defaultMessage() {
        const OrderedJsonObject json = Message().toJson();
        // Most keys are written even when they hold defaults. Others, such as "_local_id",
        // "location" and "deleted", appear only when they are set, which is why this list is
        // shorter than the one for a full message.
        const QStringList expected = {
            "id", "conversation_id", "sender_id", "sender_name", "sender_avatar_url", "body", "source", "created_at",
            "is_mine", "attachment_url", "attachment_path", "attachment_name", "attachment_kind", "attachment_mime",
            "attachment_size_bytes", "attachment_media", "media_type", "media_id", "media_alt", "reply_to_message_id",
            "reply_to", "mentions", "reads", "read_count", "reactions", "notification", "tool_activity", "ai_runtime",
            "_pinned", "client_msg_id", "_send_state", "_local_path", "_attempts", "_error"};
        QCOMPARE(json.keys(), expected);
        // An unset map is written as null, not as an empty map, so the key stays in the row and
        // reads back as missing.
        QVERIFY(json.value("attachment_media").isNull());
        QVERIFY(json.value("reply_to").isNull());
        QVERIFY(json.value("notification").isNull());
        QVERIFY(json.value("tool_activity").isNull());
        QVERIFY(json.value("ai_runtime").isNull());
        QCOMPARE(json.value("_send_state").toString(), "sent");
        // Reading nothing, taking default fields and plain construction must all give equal
        // messages.
        QCOMPARE(Message(), Message::fromJson(QJsonValue()));
        QCOMPARE(Message(), Message(MessageFields{}));
    }
    void nestedForms() {
        const OrderedJsonObject json = Message::fromStoredJson(obj(kFull)).toJson();
        // Only the scan is written inside the attachment map; the address, name and the other
        // parts have top-level keys of their own.
        QCOMPARE(json.value("attachment").toObject(), obj(R"({"scan": {"verdict": "clean"}})"));
        QCOMPARE(json.value("reactions").toArray().at(0).toObject(), obj(R"({"emoji": "👍", "count": 2, "mine": true, "user_ids": [3, 5]})"));
        QCOMPARE(json.value("reads").toArray().at(0).toObject(),
                 obj(R"({"user_id": 5, "name": "Bo", "avatar_url": "/a/5.png", "read_at": "2024-05-01 09:01:00"})"));
        QCOMPARE(json.value("attachment_status").toString(), "missing_legacy");
        QCOMPARE(json.value("deleted"), QJsonValue(true));
        // Comparing two QJsonObject values says nothing about order, so the key order of the
        // nested records is checked separately.
        QCOMPARE((Reaction{"a", 2, true, {1}}.toJson().keys()), (QStringList{"emoji", "count", "mine", "user_ids"}));
        QCOMPARE(ReadReceipt{}.toJson().keys(), (QStringList{"user_id", "name", "avatar_url", "read_at"}));
    }

    void roundTrip_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("full") << QByteArray(kFull);
        QTest::newRow("empty") << QByteArray("{}");
        // The aliases and nested maps are read once and written under the main key names, so the
        // second reading takes a different path and must still give the same message.
        QTest::newRow("server aliases") << QByteArray(R"({"message_id": 3, "chat_id": 4, "user_id": 5, "sender": {"name": "N", "avatar_url": "/n"},
            "content": "c", "timestamp": 17, "mine": 1, "attachment": {"url": "/u", "thumbnail_url": "/t", "name": "n.mp4", "path": "p", "kind": "video", "mime": "video/mp4", "size_bytes": 9, "scan": {"v": 1}},
            "media": {"type": "gif", "id": 2, "alt": "x"}, "reply_to_id": 8, "reply_to_text": "r", "reactions": ["a", "a", {"reaction": "b", "selected": true}],
            "deleted_for_everyone": 1, "tool_activity": [1, 2]})");
        // An unsent message has the id 0, so the client id has to survive the cache for the
        // message to be recognised later.
        QTest::newRow("pending outbox") << QByteArray(R"({"id": 0, "conversation_id": 7, "is_mine": true, "client_msg_id": "flt-00112233445566778899aabbccddeeff",
            "_send_state": "pending", "_local_path": "/tmp/x.png", "attachment_name": "x.png", "created_at": "2024-05-01 09:00:00"})");
        // Unknown keys are not kept in the message, so they are absent from the written form and
        // do not disturb the comparison.
        QTest::newRow("unknown keys") << QByteArray(R"({"id": 1, "weird": {"a": [1]}, "__proto__": 1, "_other": "x"})");
        QTest::newRow("tool activity scalar") << QByteArray(R"({"tool_activity": "x"})");
        // Built in code: moc misreads escapes inside raw strings.
        QTest::newRow("escaped texts") << QJsonDocument(QJsonObject{
            {"body", QString::fromUtf8("a\"b\\c\n\x01\x7f \xc3\xbc \xe6\x97\xa5 \xf0\x9f\x98\x80 /")},
            {"sender_name", "\t"}, {"created_at", QString(QChar(0xD800))}}).toJson();
    }
    void roundTrip() {
        QFETCH(QByteArray, json);
        // The fallback 99 is given only on the first reading. It is written out as the
        // conversation id, so the later readings find it without being told.
        const Message m = Message::fromStoredJson(obj(json.constData()), 99);
        const Message back = Message::fromStoredJson(m.toJsonObject());
        QCOMPARE(back, m);
        QCOMPARE(Message::decode(m.encode()), m);
        // The direct text form and the form built through the ordered object must match byte for
        // byte.
        QCOMPARE(m.encode(), m.toJson().toJsonText());
        // The text form keeps the written key order.
        QCOMPARE(QJsonDocument::fromJson(m.encode()).object(), m.toJsonObject());
        // The row starts with the local id when there is one and with the server id otherwise.
        QVERIFY(m.encode().startsWith(m.localId() ? "{\"_local_id\":" : "{\"id\":"));
    }
    void roundTripExceptions() {
        // A negative deletion limit is not written and reads back as 0.
        MessageFields f;
        // The fields are handed to Message directly, which allows values that do not come back
        // from a reading. These are the exceptions to the round trip tested above.
        f.deleteAllUntil = -5;
        QCOMPARE(Message::fromStoredJson(Message(f).toJsonObject()).deleteAllUntil(), 0);
        // A legacy map whose own status is not "missing_legacy" is not read back.
        f = {};
        f.legacyAttachment = obj(R"({"name": "a"})");
        QVERIFY(Message::fromStoredJson(Message(f).toJsonObject()).legacyAttachment().isEmpty());
    }

    void copyWith() {
        const Message pending = Message::fromStoredJson(obj(R"({"id": 0, "conversation_id": 7, "is_mine": true, "body": "hi",
            "client_msg_id": "flt-ab", "_send_state": "pending", "_local_path": "/tmp/a.png", "_local_id": 3, "_pinned": true})"));
        // Only the fields named in the braces change; the rest comes from the original. The state,
        // the attempts and the error are set together here, as for a failed send.
        const Message failed = pending.copyWith({.sendState = "failed", .sendAttempts = 2, .lastSendError = "timeout"});
        QCOMPARE(failed.sendState(), "failed");
        QCOMPARE(failed.sendAttempts(), 2);
        QCOMPARE(failed.lastSendError(), "timeout");
        QCOMPARE(failed.conversationId(), 7);
        QCOMPARE(failed.clientMsgId(), "flt-ab");
        QCOMPARE(failed.localPath(), "/tmp/a.png");
        QCOMPARE(failed.localId(), std::optional<qint64>(3));
        QVERIFY(failed.isPinned());
        QVERIFY(failed.isFailed() && failed.inOutbox());
        // The key is built from the client id, with a "c:" prefix, so it stays the same when the
        // state changes from pending to failed.
        QCOMPARE(failed.key(), "c:flt-ab");
        QCOMPARE(pending.sendState(), "pending");  // the original is unchanged

        // An empty change set gives an equal message, even though copies pass through the reader
        // again.
        QCOMPARE(pending.copyWith({}), pending);
        // False is a given value here and must not be mistaken for a field that was left out.
        QVERIFY(!pending.copyWith({.isPinned = false}).isPinned());
        const Message media = pending.copyWith({.attachmentMedia = obj(R"({"status": "processing", "progress": 40})")});
        // The media record is parsed from the stored map when it is asked for, and it is checked
        // for presence before its progress is used.
        QVERIFY(media.attachmentMediaInfo() && media.attachmentMediaInfo()->preparing());
        QCOMPARE(media.attachmentMediaInfo()->progress, 40);
        // Reactions pass the reader again: one emoji given twice is merged.
        const Message reacted = pending.copyWith({.reactions = QList<Reaction>{{"a", 1, false, {1}}, {"b", 1, true, {}}, {"a", 2, true, {2}}}});
        // The two entries for a merge into one: 1 and 2 make 3, mine is true because one of them
        // has it, and the ids are joined. Its place stays before b, where it first appeared.
        QCOMPARE(reactionText(reacted.reactions()), "a:3:mine:[1,2] b:1:mine:[]");
    }
    void copyWithFallbackConversation() {
        // A message without a conversation id keeps the one it was read with.
        const Message m = Message::fromStoredJson(obj(R"({"body": "x"})"), 42);
        // The JSON had no conversation id, so the 42 is known only from the first reading. It has
        // to be carried into the copy, or the message would fall back to conversation 0.
        QCOMPARE(m.copyWith({.sendAttempts = 1}).conversationId(), 42);
    }
};
QUILTA_TEST(TestMessageWriter)

// Hostile or broken input: nothing crashes, defaults come out, and whatever is read survives
// the cache unchanged.
class TestMessageBadInput : public QObject {
    Q_OBJECT
private slots:
    void nonMaps_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("none") << QJsonValue();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("list") << QJsonValue(QJsonArray{1, 2});
        // A text that happens to contain JSON is not parsed a second time, so the message keeps
        // the id 0.
        QTest::newRow("text") << QJsonValue("{\"id\": 1}");
        QTest::newRow("number") << QJsonValue(5);
        QTest::newRow("bool") << QJsonValue(true);
    }
    void nonMaps() {
        QFETCH(QJsonValue, value);
        QCOMPARE(Message::fromJson(value, 3), Message::fromJson(QJsonObject{}, 3));
        // The value is put in a list because a QJsonDocument holds only a list or a map at the
        // top, and is then taken out again at index 0 for the reader.
        const std::shared_ptr<const FastJsonDoc> doc = FastJsonDoc::parse(QJsonDocument(QJsonArray{value}).toJson());
        QVERIFY(doc);
        QCOMPARE(Message::fromFast({doc, doc->root().at(0).value()}, 3), Message::fromJson(QJsonObject{}, 3));
        QCOMPARE(Message::fromStoredJson(value).id(), 0);
        // Without a client id, the key is made from the server id with an "m:" prefix, here 0.
        QCOMPARE(Message::fromJson(value).key(), "m:0");
    }

    void wrongTypeEverywhere() {
        // The aliases are added by hand because the full message uses the main names only. A newly
        // supported alias belongs in this list as well.
        const QStringList keys = obj(kFull).keys() + QStringList{"message_id", "chat_id", "sender_user_id", "user_id", "sender",
            "content", "message", "timestamp", "sent_at", "mine", "media", "reply_to_id", "reply_to_text", "deleted_for_everyone", "is_pinned"};
        const QJsonArray deep = [] {
            QJsonArray a{1};
            // Each step adds a list and a map, so 200 steps nest about 400 levels deep, which
            // stays below the 1024 levels that Qt's parser accepts.
            for (int i = 0; i < 200; ++i) a = QJsonArray{QJsonObject{{"x", a}}};
            return a;
        }();
        // The values include reals far outside the integer range, the text "null", a padded
        // number, a very long text and maps with mistyped members. 9223372036854775807.0 rounds up
        // to 2 to the power of 63, one more than a qint64 can hold.
        const QList<QJsonValue> junk = {QJsonValue(QJsonValue::Null), true, false, 0, -1, 1e308, -1e308,
            9223372036854775807.0, "", "null", "x", "  12 ", QString(100000, 'a'), QJsonArray{}, QJsonArray{QJsonValue(), "a"},
            QJsonObject{}, QJsonObject{{"url", 5}, {"name", QJsonArray{}}, {"scan", "x"}}, deep};
        for (const QString& key : keys) {
            for (const QJsonValue& value : junk) {
                // One key at a time, so that a failure points to a single field.
                const QJsonObject map{{key, value}};
                // Both ways of reading are needed, because the underscore keys have an effect only
                // in the stored form.
                for (const Message& m : {readBoth(map, 5), Message::fromStoredJson(map, 5)}) {
                    const Message back = Message::fromStoredJson(m.toJsonObject());
                    // A negative deletion limit is the one value the cache does not keep.
                    const bool exempt = key == "delete_all_until" && m.deleteAllUntil() < 0;
                    // The map is cut to 200 bytes in the report, since the long text alone has
                    // 100000 characters.
                    if (!(back == m) && !exempt) QFAIL(qPrintable("round trip changed with key " + key + ": " + QJsonDocument(map).toJson(QJsonDocument::Compact).left(200)));
                    QVERIFY(!m.key().isEmpty());
                    // After one trip the message must be stable. This holds for the exempt case
                    // too: the negative limit has already become 0 in back.
                    QCOMPARE(Message::fromStoredJson(back.toJsonObject()), back);
                    QCOMPARE(m.encode(), m.toJson().toJsonText());
                }
            }
        }
    }

    void truncatedText() {
        const QByteArray text = Message::fromStoredJson(obj(kFull)).encode();
        // Cuts the row at every seventh byte, starting with an empty text. The cut stays below the
        // full size, so the closing brace is missing each time and the text is never a complete
        // map.
        for (int cut = 0; cut < text.size(); cut += 7) {
            const Message m = Message::decode(text.left(cut), 4);
            QCOMPARE(m.conversationId(), 4);  // broken JSON reads as an empty row
            QCOMPARE(m.body(), QString());
        }
        // This is valid JSON but not a map, and the next text is not even valid UTF-8; both read
        // as an empty row.
        QCOMPARE(Message::decode("[1,2]").id(), 0);
        QCOMPARE(Message::decode("\xff\xfe garbage").id(), 0);
    }
};
QUILTA_TEST(TestMessageBadInput)

#include "test_message.moc"
