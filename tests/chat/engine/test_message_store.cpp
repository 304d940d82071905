// A conversation's message store against the local database on a real file: a change writes the
// rows that changed and no others, the stored window keeps the newest messages and every unsent
// one, and a store reads its rows once, under the messages already in memory.
#include "message_write_log.h"
#include "outbox_env.h"
#include "support/test_registry.h"

#include <QtCore/QDateTime>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

constexpr qint64 kStoreConv = 5;

// A server message `id` of the conversation, one second after the previous id.
Message storeTestMessage(qint64 id, const QString& body = QString()) {
    MessageFields f;
    f.id = id;
    f.conversationId = kStoreConv;
    f.senderId = 8;
    f.body = body.isEmpty() ? QStringLiteral("message %1").arg(id) : body;
    f.createdAt = QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addSecs(id).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return Message(std::move(f));
}

QList<Message> storeTestMessages(qint64 from, qint64 to) {
    QList<Message> out;
    for (qint64 id = from; id <= to; ++id) out.append(storeTestMessage(id));
    return out;
}

void putStoreRows(const QList<Message>& messages) {
    QList<MessageRow> rows;
    for (const Message& m : messages) rows.append(messageRowOf(m));
    LocalDb::I().replaceMessages(kStoreConv, rows);
}

QStringList storeTestKeys() {
    QStringList out;
    for (const MessageRow& r : LocalDb::I().messages(kStoreConv)) out.append(r.mkey);
    return out;
}

}  // namespace

class TestMessageStore : public QObject {
    Q_OBJECT
private slots:
    // Edits, removals and merges: each write touches only the rows of the messages it changed.
    void writesOnlyWhatChanged() {
        OutboxEnv env;
        putStoreRows(storeTestMessages(1, 100));
        MessageStores stores;
        MessageStore& store = stores.at(kStoreConv);
        store.load();
        QCOMPARE(store.list.value().size(), 100);
        QCOMPARE(logMessageWrites(), QString());

        QList<Message> next = store.list.value();
        next[10] = storeTestMessage(11, QStringLiteral("edited"));
        next.removeAt(20);  // message 21
        store.publish(next);
        QVERIFY(store.hasPendingWrite());
        QVERIFY(loggedWrites().isEmpty());  // a moment later
        env.clock->advance(MessageStore::kPersistDelayMs + 1);
        QVERIFY(!store.hasPendingWrite());
        QStringList writes = loggedWrites();
        writes.sort();
        QCOMPARE(writes, (QStringList{"delete m:21", "insert m:11"}));

        // A page from the server with one new message and the rest unchanged.
        store.merge(storeTestMessages(90, 101));
        env.clock->advance(MessageStore::kPersistDelayMs + 1);
        QCOMPARE(loggedWrites().mid(2), QStringList{"insert m:101"});
        QCOMPARE(storeTestKeys().size(), 100);

        // Nothing changed: nothing is written.
        store.publish(store.list.value());
        env.clock->advance(MessageStore::kPersistDelayMs + 1);
        QCOMPARE(loggedWrites().size(), 3);
    }

    // The stored window: the newest rows, and an unsent message however old it is.
    void windowKeepsNewestAndUnsent() {
        OutboxEnv env;
        MessageStores stores;
        MessageStore& store = stores.at(kStoreConv);
        store.load();
        const Message unsent = OutboxEnv::text(kStoreConv, QStringLiteral("old but unsent"),
                                               QStringLiteral("flt-%1").arg(1, 32, 10, QLatin1Char('0')),
                                               QStringLiteral("2024-01-01 08:00:00"));
        store.publish(QList<Message>{unsent} + storeTestMessages(1, LocalDb::kMessageWindow + 10));
        store.writePending();
        QStringList keys = storeTestKeys();
        QCOMPARE(keys.size(), LocalDb::kMessageWindow + 1);
        QCOMPARE(keys.first(), unsent.key());
        QCOMPARE(keys[1], QStringLiteral("m:11"));

        // One more message: the oldest server row leaves, the unsent one stays.
        QCOMPARE(logMessageWrites(), QString());
        store.merge({storeTestMessage(LocalDb::kMessageWindow + 11)});
        store.writePending();
        QStringList writes = loggedWrites();
        writes.sort();
        QCOMPARE(writes, (QStringList{"delete m:11", QStringLiteral("insert m:%1").arg(LocalDb::kMessageWindow + 11)}));
        keys = storeTestKeys();
        QCOMPARE(keys.first(), unsent.key());
        QCOMPARE(keys[1], QStringLiteral("m:12"));
    }

    // Stored rows come in once, under the messages already in memory; the same key takes the
    // stored copy's place.
    void readsOnceUnderMemory() {
        OutboxEnv env;
        putStoreRows(storeTestMessages(1, 3));
        MessageStores stores;
        MessageStore& store = stores.at(kStoreConv);
        store.list.set({storeTestMessage(2, QStringLiteral("newer copy")), storeTestMessage(4)});
        QVERIFY(!store.isLoaded());
        QVERIFY(!stores.loadedIds().contains(kStoreConv));
        store.load();
        QVERIFY(stores.loadedIds().contains(kStoreConv));
        QStringList bodies;
        for (const Message& m : store.list.value()) bodies.append(m.body());
        QCOMPARE(bodies, (QStringList{"message 1", "newer copy", "message 3", "message 4"}));
        putStoreRows(storeTestMessages(1, 1));
        store.load();  // once only
        QCOMPARE(store.list.value().size(), 4);
    }
};

QUILTA_TEST(TestMessageStore)
#include "test_message_store.moc"
