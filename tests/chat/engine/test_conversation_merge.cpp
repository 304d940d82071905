/*
 * Checks the rules for folding a newer conversation record into the one already held, without a
 * server, database or engine. Records are built from JSON, merged, and read back through the typed
 * getters or, for keys without one, through the raw object. The merge tests cover a single pair of
 * records: what an update may replace, and what stays when the update is silent, blank or cut
 * short. The upsert tests apply the merge to a whole list and also check when no new list is
 * returned.
 */
#include "chat/engine/conversation_merge.h"
#include "core/base/json.h"
#include "support/test_registry.h"

#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

// The avatar is always a.png, so a test whose update carries b.png can tell from the result which
// side the avatar came from.
QJsonObject user(qint64 id, const QString& name) {
    return QJsonObject{{"id", id}, {"name", name}, {"avatar_url", "a.png"}};
}

// Goes through the same decoding as any JSON value, so wrong types and missing keys in a test
// reach the merge as decoded records.
Conversation conv(const QJsonObject& map) { return Conversation::fromJson(QJsonValue(map)); }

}  // namespace

class ConversationMergeTest : public QObject {
    Q_OBJECT
private slots:
    // True only when a is a non-empty, strictly shorter beginning of b, with case respected. The
    // order of the arguments matters: "Ana" against "Ana Souza" is true, the other way round is
    // false.
    void shorterVariant_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("expected");
        QTest::newRow("first name of full name") << "Ana" << "Ana Souza" << true;
        QTest::newRow("equal") << "Ana" << "Ana" << false;
        QTest::newRow("longer") << "Ana Souza" << "Ana" << false;
        // An empty text is a beginning of every text, so it has to be ruled out separately.
        QTest::newRow("empty") << "" << "Ana" << false;
        QTest::newRow("not a prefix") << "Bia" << "Ana Souza" << false;
        QTest::newRow("case differs") << "ana" << "Ana Souza" << false;
    }
    void shorterVariant() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, expected);
        QCOMPARE(isShorterVariant(a, b), expected);
    }

    // An update's name wins unless it is blank or a shorter variant of the stored one. "Sales"
    // over "Sales Team Tokyo" is taken as the same name cut short, while "Support" over "Sales" is
    // a real change.
    void name_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cut short keeps stored") << "Sales Team Tokyo" << "Sales" << "Sales Team Tokyo";
        QTest::newRow("longer replaces") << "Sales" << "Sales Team Tokyo" << "Sales Team Tokyo";
        QTest::newRow("other name replaces") << "Sales" << "Support" << "Support";
        QTest::newRow("empty never replaces") << "Sales" << "" << "Sales";
        // Spaces alone count as empty.
        QTest::newRow("blank never replaces") << "Sales" << "   " << "Sales";
        QTest::newRow("empty over empty") << "" << "" << "";
    }
    void name() {
        QFETCH(QString, stored);
        QFETCH(QString, update);
        QFETCH(QString, expected);
        const Conversation merged = mergeConversationUpdate(conv({{"id", 1}, {"name", stored}, {"type", "group"}}),
                                                            conv({{"id", 1}, {"name", update}, {"type", "group"}}));
        QCOMPARE(merged.name(), expected);
    }

    // A key missing from the update means no news, not a cleared value. Only the keys it does
    // carry, here the unread count and the last message time, change the result.
    void keptWhenLeftOut() {
        const Conversation stored = conv({{"id", 3},
                                          {"source", "site"},
                                          {"last_message_preview", "hello"},
                                          {"group_photo_url", "g.png"},
                                          {"group", QJsonObject{{"name", "Crew"}, {"extra", 1}}},
                                          {"unread_count", 4},
                                          {"custom_key", "kept"}});
        const Conversation update = conv({{"id", 3}, {"unread_count", 1}, {"last_message_at", "2024-05-01 10:00:00"}});
        const Conversation m = mergeConversationUpdate(stored, update);
        QCOMPARE(m.lastMessagePreview(), QStringLiteral("hello"));
        QCOMPARE(m.source(), QStringLiteral("site"));
        QCOMPARE(m.groupPhotoUrl(), QStringLiteral("g.png"));
        // The group object is kept whole, including a key that has nothing to do with its name.
        QCOMPARE(m.rawObject().value("group").toObject().value("extra").toInt(), 1);
        // The update's smaller count replaces the stored 4; the two are neither added nor compared
        // for the larger one.
        QCOMPARE(m.unreadCount(), 1);
        QCOMPARE(m.lastMessageAt(), QStringLiteral("2024-05-01 10:00:00"));
        QCOMPARE(m.rawObject().value("custom_key").toString(), QStringLiteral("kept"));
    }

    // The counterpart of the test above: the same fields, now present in the update, all replace
    // the stored ones.
    void updateWins() {
        const Conversation stored = conv({{"id", 3}, {"source", "site"}, {"last_message_preview", "hello"},
                                          {"group_photo_url", "g.png"}, {"group", QJsonObject{{"name", "Crew"}}}});
        const Conversation update = conv({{"id", 3}, {"source", "portal"}, {"last_message_preview", "bye"},
                                          {"group_photo_url", "h.png"}, {"group", QJsonObject{{"name", "Crew 2"}}}});
        const Conversation m = mergeConversationUpdate(stored, update);
        QCOMPARE(m.lastMessagePreview(), QStringLiteral("bye"));
        QCOMPARE(m.source(), QStringLiteral("portal"));
        QCOMPARE(m.groupPhotoUrl(), QStringLiteral("h.png"));
        QCOMPARE(m.rawObject().value("group").toObject().value("name").toString(), QStringLiteral("Crew 2"));
    }

    // The expected name and avatar together tell three results apart: the stored user kept whole,
    // the update taken whole, or the stored name combined with the update's other fields.
    void otherUser_data() {
        QTest::addColumn<QJsonValue>("storedUser");
        QTest::addColumn<QJsonValue>("updateUser");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<QString>("expectedAvatar");
        QTest::newRow("update without user keeps stored")
            << QJsonValue(user(9, "Ana Souza")) << QJsonValue() << "Ana Souza" << "a.png";
        // A blank name disqualifies the whole user object, so even its new avatar b.png is
        // dropped.
        QTest::newRow("blank name keeps stored") << QJsonValue(user(9, "Ana Souza"))
                                                 << QJsonValue(QJsonObject{{"id", 9}, {"name", " "}, {"avatar_url", "b.png"}})
                                                 << "Ana Souza" << "a.png";
        // Here only the name is held back. "Ana" is a shorter variant of "Ana Souza", so the full
        // name stays, but b.png is accepted.
        QTest::newRow("first name only keeps full name, rest updated")
            << QJsonValue(user(9, "Ana Souza")) << QJsonValue(QJsonObject{{"id", 9}, {"name", "Ana"}, {"avatar_url", "b.png"}})
            << "Ana Souza" << "b.png";
        QTest::newRow("new name replaces") << QJsonValue(user(9, "Ana")) << QJsonValue(user(9, "Ana Souza")) << "Ana Souza"
                                           << "a.png";
        QTest::newRow("no stored user") << QJsonValue() << QJsonValue(user(9, "Bia")) << "Bia" << "a.png";
    }
    void otherUser() {
        QFETCH(QJsonValue, storedUser);
        QFETCH(QJsonValue, updateUser);
        QFETCH(QString, expectedName);
        QFETCH(QString, expectedAvatar);
        QJsonObject s{{"id", 2}, {"type", "direct"}};
        QJsonObject u{{"id", 2}, {"type", "direct"}};
        // A null in the table means that the key is left out of the record altogether, not that it
        // is sent as null.
        if (storedUser.isObject()) s.insert("other_user", storedUser);
        if (updateUser.isObject()) u.insert("other_user", updateUser);
        const Conversation m = mergeConversationUpdate(conv(s), conv(u));
        QVERIFY(m.otherUser().has_value());
        QCOMPARE(m.otherUser()->name(), expectedName);
        QCOMPARE(m.otherUser()->avatarUrl(), expectedAvatar);
    }

    // A kept user keeps the keys the record does not model.
    void keptUserKeepsRawKeys() {
        QJsonObject rawUser = user(9, "Ana Souza");
        rawUser.insert("favourite_colour", "teal");
        // The update has no other_user, so the stored object has to be carried over as raw JSON.
        // Rebuilding it from id, name and avatar would lose the extra key.
        const Conversation m = mergeConversationUpdate(conv({{"id", 2}, {"other_user", rawUser}}), conv({{"id", 2}}));
        QCOMPARE(m.rawObject().value("other_user").toObject().value("favourite_colour").toString(), QStringLiteral("teal"));
    }

    // Bad input never crashes and gives a usable record.
    void badInput() {
        // The stored side has wrong types in all its fields and the update is a JSON null, so
        // neither side offers a usable value.
        const Conversation m = mergeConversationUpdate(conv({{"id", "x"}, {"other_user", 5}, {"group", "str"}}),
                                                       Conversation::fromJson(QJsonValue(QJsonValue::Null)));
        // An id that is not a number reads as 0.
        QCOMPARE(m.id(), 0);
    }
};
QUILTA_TEST(ConversationMergeTest)

class ConversationUpsertTest : public QObject {
    Q_OBJECT
private slots:
    // The column "added" tells whether a new list comes back at all, so it is also true when a
    // known conversation is merged. The size tells the two apart: 2 after a merge, 3 after an
    // append.
    void upsert_data() {
        QTest::addColumn<QJsonObject>("update");
        QTest::addColumn<bool>("markRead");
        QTest::addColumn<bool>("added");
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("unread");
        QTest::newRow("known one merged") << QJsonObject{{"id", 1}, {"unread_count", 5}} << false << true << 2 << qint64(5);
        // Marking as read is applied after the merge: the update's 5 would replace the stored 3,
        // but the result is 0.
        QTest::newRow("mark read clears unread") << QJsonObject{{"id", 1}, {"unread_count", 5}} << true << true << 2 << qint64(0);
        QTest::newRow("new one appended") << QJsonObject{{"id", 7}, {"unread_count", 2}} << false << true << 3 << qint64(2);
        // An unknown conversation from the "context" source joins the list only if it has external
        // data. Otherwise there is no new list, and the caller keeps the one it has.
        QTest::newRow("context without external skipped")
            << QJsonObject{{"id", 8}, {"source", "context"}} << false << false << 2 << qint64(0);
        // The record has no unread_count, which reads as 0.
        QTest::newRow("context with external added")
            << QJsonObject{{"id", 8}, {"source", "context"}, {"external", QJsonObject{{"kind", "portal"}}}} << false << true << 3
            << qint64(0);
    }
    void upsert() {
        QFETCH(QJsonObject, update);
        QFETCH(bool, markRead);
        QFETCH(bool, added);
        QFETCH(int, size);
        QFETCH(qint64, unread);
        const QList<Conversation> list{conv({{"id", 1}, {"name", "One"}, {"unread_count", 3}}), conv({{"id", 2}})};
        const auto next = ConversationUpsert::upsert(list, conv(update), markRead);
        QCOMPARE(next.has_value(), added);
        // In the skipped case there is no list to look into, so the remaining checks do not apply.
        if (!next) return;
        QCOMPARE(next->size(), size);
        const qint64 id = asInt(update.value("id"));
        for (const Conversation& c : *next)
            if (c.id() == id) QCOMPARE(c.unreadCount(), unread);
        // The update for id 1 carries no name, so "One" can only come from the stored record.
        if (id == 1) QCOMPARE(next->first().name(), QStringLiteral("One"));  // merged, not replaced
    }

    // Unlike upsert, mergeInto never adds. The unknown id 5 gives no list, while the known id 4
    // takes the new unread count and keeps its name.
    void mergeIntoContextList() {
        const QList<Conversation> list{conv({{"id", 4}, {"name", "Deal 4"}})};
        QVERIFY(!ConversationUpsert::mergeInto(list, conv({{"id", 5}})));
        const auto next = ConversationUpsert::mergeInto(list, conv({{"id", 4}, {"unread_count", 2}}));
        QVERIFY(next);
        QCOMPARE(next->first().unreadCount(), 2);
        QCOMPARE(next->first().name(), QStringLiteral("Deal 4"));
    }
};
QUILTA_TEST(ConversationUpsertTest)

#include "test_conversation_merge.moc"
