/*
 * Checks the edits that deletions, attachment updates, message replacement and reaction toggles
 * make to a chat's messages. The list edits take a list and return a new one, or an empty result
 * when nothing would change, which the tests read as false. The first test class covers deletions,
 * from reading a delete event's ids, scope and user to blanking or removing messages; the second
 * covers updates. Reaction toggles work on a reaction list alone and return the new list directly.
 */
#include "chat/engine/message_list_edits.h"
#include "support/test_registry.h"
#include "sync_test_util.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::synctest;

namespace {

// Starts from server() and gives the content, attachment, reply and state fields non-empty values.
// A check that a field is empty after deletion proves something only because the field started out
// filled, so a field added to the placeholder rules needs a value here too.
Message rich(qint64 id) {
    MessageFields f = server(id, int(id)).fields();
    f.senderId = 42;
    f.senderName = QStringLiteral("Ana");
    f.body = QStringLiteral("secret plan");
    f.attachmentUrl = QStringLiteral("https://x/a.jpg");
    f.attachmentThumbnailUrl = QStringLiteral("https://x/a_t.jpg");
    f.attachmentName = QStringLiteral("a.jpg");
    f.attachmentKind = QStringLiteral("image");
    f.attachmentMime = QStringLiteral("image/jpeg");
    f.attachmentSizeBytes = 1234;
    f.attachmentMedia = QJsonObject{{QStringLiteral("status"), QStringLiteral("ready")}};
    f.attachmentScan = QJsonObject{{QStringLiteral("verdict"), QStringLiteral("clean")}};
    f.mediaType = QStringLiteral("image");
    f.mediaId = QStringLiteral("m1");
    f.mediaAlt = QStringLiteral("alt");
    f.location = QJsonObject{{QStringLiteral("lat"), 1}};
    f.reactions = {Reaction{QStringLiteral("👍"), 1, true, {7}}};
    f.replyToMessageId = 3;
    f.replyTo = QJsonObject{{QStringLiteral("id"), 3}};
    f.isPinned = true;
    f.deleteAllUntil = 1700000000;
    f.localPath = QStringLiteral("/home/u/a.jpg");
    f.reads = {ReadReceipt{9, QStringLiteral("B"), {}, at(9)}};
    f.deletedText = QStringLiteral("gone");
    return Message(f);
}

}  // namespace

class DeletionEditsTest : public QObject {
    Q_OBJECT
private slots:
    // Deletion blanks what the message said and carried, along with its reactions, reply link, pin
    // and deleteAllUntil. Id, key, sender and creation time survive, so the placeholder can still
    // be found and ordered like the message it stands for.
    void placeholderKeepsOnlyWhatMayShow() {
        const Message before = rich(10);
        const Message p = MessageListEdits::deletedPlaceholder(before);
        QVERIFY(p.isDeleted());
        QVERIFY(p.body().isEmpty());
        QVERIFY(p.attachmentUrl().isEmpty());
        QVERIFY(p.attachmentName().isEmpty());
        QVERIFY(p.attachmentKind().isEmpty());
        QVERIFY(p.attachmentMedia().isEmpty());
        QVERIFY(p.attachmentScan().isEmpty());
        QVERIFY(p.mediaType().isEmpty() && p.mediaId().isEmpty() && p.mediaAlt().isEmpty());
        QVERIFY(p.location().isEmpty());
        QVERIFY(p.reactions().isEmpty());
        QCOMPARE(p.replyToMessageId(), 0);
        QVERIFY(p.replyTo().isEmpty());
        QVERIFY(!p.isPinned());
        QCOMPARE(p.deleteAllUntil(), 0);
        // Kept.
        QCOMPARE(p.id(), before.id());
        QCOMPARE(p.key(), before.key());
        QCOMPARE(p.senderId(), before.senderId());
        QCOMPARE(p.senderName(), before.senderName());
        QCOMPARE(p.createdAt(), before.createdAt());
        // The attachment is cleared in part: url, name and kind go, while thumbnail, MIME type,
        // size and local path stay.
        QCOMPARE(p.attachmentThumbnailUrl(), before.attachmentThumbnailUrl());
        QCOMPARE(p.attachmentMime(), before.attachmentMime());
        QCOMPARE(p.attachmentSizeBytes(), before.attachmentSizeBytes());
        QCOMPARE(p.localPath(), before.localPath());
        QCOMPARE(p.reads(), before.reads());
        QCOMPARE(p.deletedText(), before.deletedText());
    }

    void markDeleted() {
        const QList<Message> list{rich(1), rich(2), rich(3)};
        // Unknown id 99 is ignored because 2 matches; with 99 alone, further down, the result is
        // empty.
        const auto next = MessageListEdits::markDeleted(list, {2, 99});
        QVERIFY(next);
        QCOMPARE(keys(*next), keys(list));  // order unchanged
        QVERIFY(!next->at(0).isDeleted());
        QVERIFY(next->at(1).isDeleted());
        QVERIFY(!next->at(2).isDeleted());
        // Again: nothing left to change.
        QVERIFY(!MessageListEdits::markDeleted(*next, {2}));
        QVERIFY(!MessageListEdits::markDeleted(list, {}));
        QVERIFY(!MessageListEdits::markDeleted(list, {99}));
    }

    void remove() {
        const QList<Message> list{server(1, 1), server(2, 2), server(3, 3)};
        // Both ends go and the middle message stays. Ids that match nothing give an empty result,
        // not a copy of the list.
        const auto next = MessageListEdits::remove(list, {1, 3});
        QVERIFY(next);
        QCOMPARE(keys(*next), QStringLiteral("m:2"));
        QVERIFY(!MessageListEdits::remove(list, {7}));
        QVERIFY(!MessageListEdits::remove(list, {}));
    }

    // The first two columns are the event and its data object; the other three are what the
    // parsers should read from the pair. Missing values come out as no ids, an empty scope and
    // user 0.
    void eventFields_data() {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<qint64>("user");
        const auto list = [](std::initializer_list<QJsonValue> v) { return QJsonArray(v); };
        // Ids may be numbers or numeric text. Of 1, "2", 0, -4 and "x", the first two pass; zero,
        // negatives and text that is no number are dropped.
        QTest::newRow("top level") << QJsonObject{{"message_ids", list({1, "2", 0, -4, "x"})}, {"scope", "me"}, {"user_id", 7}}
                                   << QJsonObject{} << QList<qint64>{1, 2} << "me" << qint64(7);
        QTest::newRow("from data") << QJsonObject{} << QJsonObject{{"message_ids", list({5})}, {"scope", "all"}, {"user_id", "8"}}
                                   << QList<qint64>{5} << "all" << qint64(8);
        // The two lists are not merged: with 1 in the event and 2 in data, the result is 1.
        QTest::newRow("top level wins") << QJsonObject{{"message_ids", list({1})}}
                                        << QJsonObject{{"message_ids", list({2})}} << QList<qint64>{1} << QString() << qint64(0);
        // A JSON null counts as absent, so the list in data is used.
        QTest::newRow("null top falls back") << QJsonObject{{"message_ids", QJsonValue::Null}}
                                             << QJsonObject{{"message_ids", list({3})}} << QList<qint64>{3} << QString() << qint64(0);
        QTest::newRow("not a list") << QJsonObject{{"message_ids", "1,2"}} << QJsonObject{} << QList<qint64>{} << QString() << qint64(0);
        QTest::newRow("nothing") << QJsonObject{} << QJsonObject{} << QList<qint64>{} << QString() << qint64(0);
    }
    void eventFields() {
        QFETCH(QJsonObject, event);
        QFETCH(QJsonObject, data);
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, scope);
        QFETCH(qint64, user);
        QCOMPARE(MessageListEdits::deletedIds(event, data), QSet<qint64>(ids.begin(), ids.end()));
        QCOMPARE(MessageListEdits::deletedScope(event, data), scope);
        QCOMPARE(MessageListEdits::deletedByUser(event, data), user);
    }
};
QUILTA_TEST(DeletionEditsTest)

class MessageUpdateEditsTest : public QObject {
    Q_OBJECT
private slots:
    void attachmentMediaReplacesWholeBlock() {
        const QList<Message> list{rich(1), rich(2)};
        const QJsonObject media{{QStringLiteral("hls_url"), QStringLiteral("https://x/v.m3u8")}};
        const auto next = MessageListEdits::replaceAttachmentMedia(list, 2, media);
        QVERIFY(next);
        QCOMPARE(next->at(1).attachmentMedia(), media);  // "status" gone: replaced, not merged
        QCOMPARE(next->at(0).attachmentMedia(), list[0].attachmentMedia());
        QVERIFY(!MessageListEdits::replaceAttachmentMedia(list, 3, media));
        // An empty block is refused rather than used to clear the stored one.
        QVERIFY(!MessageListEdits::replaceAttachmentMedia(list, 2, {}));
        QVERIFY(!MessageListEdits::replaceAttachmentMedia(list, 0, media));
    }

    void setMessageByKey() {
        const QList<Message> list{server(1, 1), pending(QStringLiteral("flt-a"), 2)};
        // The edited copy keeps the pending message's key, so it replaces that entry in place.
        MessageFields f = list[1].fields();
        f.sendState = QStringLiteral("failed");
        const auto next = MessageListEdits::setMessage(list, Message(f));
        QVERIFY(next);
        QVERIFY(next->at(1).isFailed());
        QVERIFY(!MessageListEdits::setMessage(list, server(9, 9)));  // not in the list: not added
    }

    // Toggling flips mine and moves count by one, up when joining and down when leaving. The user
    // id list is left as it was, so its length may differ from count afterwards.
    void toggle_data() {
        QTest::addColumn<QList<Reaction>>("before");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QList<Reaction>>("after");
        const QString up = QStringLiteral("👍");
        const QString party = QStringLiteral("🎉");
        // 1 - 1 = 0 leaves nobody, so the entry is dropped instead of staying with count 0.
        QTest::newRow("own with count 1 removed") << QList<Reaction>{{up, 1, true, {1}}} << up << QList<Reaction>{};
        QTest::newRow("others' count 2 joined") << QList<Reaction>{{up, 2, false, {3, 4}}} << up
                                                << QList<Reaction>{{up, 3, true, {3, 4}}};
        // Count goes from 3 to 2 and mine to false, yet the list still names 1, 3 and 4.
        QTest::newRow("own with count 3 lowered") << QList<Reaction>{{up, 3, true, {1, 3, 4}}} << up
                                                  << QList<Reaction>{{up, 2, false, {1, 3, 4}}};
        // An emoji not yet present goes to the end with count 1, mine true and no user ids.
        QTest::newRow("new emoji appended") << QList<Reaction>{{up, 2, false, {3, 4}}} << party
                                            << QList<Reaction>{{up, 2, false, {3, 4}}, {party, 1, true, {}}};
        QTest::newRow("order kept") << QList<Reaction>{{up, 1, false, {}}, {party, 1, false, {}}} << up
                                    << QList<Reaction>{{up, 2, true, {}}, {party, 1, false, {}}};
        // There is no reaction left to take away here, so removal has to cover a count that is
        // already 0 and not just one that reaches it.
        QTest::newRow("broken count 0 own dropped") << QList<Reaction>{{up, 0, true, {}}} << up << QList<Reaction>{};
        QTest::newRow("into empty") << QList<Reaction>{} << up << QList<Reaction>{{up, 1, true, {}}};
    }
    void toggle() {
        QFETCH(QList<Reaction>, before);
        QFETCH(QString, emoji);
        QFETCH(QList<Reaction>, after);
        QCOMPARE(MessageListEdits::toggledReactions(before, emoji), after);
    }
};
QUILTA_TEST(MessageUpdateEditsTest)

#include "test_list_edits.moc"
