// Sending through the chat engine: what the user sees at once, what reaches the server once the
// connection is back, survival of an engine that ends without a stop, and discarding mid-request.
#include "chat/engine/attachment_upload.h"
#include "chat/engine/outbox.h"
#include "chat/engine/engine_test_env.h"
#include "message_write_log.h"
#include "support/fake_chat_send.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

constexpr qint64 kConv = 5;
const QString kOld = QStringLiteral("2023-01-01 09:00:00");

// One message of the server already in the conversation's stored list.
void storeServerMessage(qint64 conversationId, qint64 id, const QString& createdAt) {
    MessageFields f;
    f.id = id;
    f.conversationId = conversationId;
    f.senderId = 8;
    f.body = QStringLiteral("earlier");
    f.createdAt = createdAt;
    LocalDb::I().replaceMessages(conversationId, {messageRowOf(Message(std::move(f)))});
}

// The world: the stateful chat backend for the workspace, the sending side on the same server, a
// hand-driven clock and a conversation 5 with one earlier message in the database.
struct Env {
    EngineTestEnv engine;
    FakeChatSend send{engine.api.servers.chat()};
    ManualClock* clock = nullptr;

    Env() {
        clock = &engine.api.useManualClock(1'700'000'000'000LL);
        engine.signIn();
        engine.backend.setBlock(QStringLiteral("conversations"),
                                QJsonArray{convJson(kConv, "2023-01-01 09:00:00"), convJson(6, "2023-02-01 09:00:00")});
        storeServerMessage(kConv, 1, kOld);
    }
    ChatController& e() { return engine.e(); }
    bool start() { return engine.startAndSync(); }
    void setOnline(bool online) {
        engine.connectivity->report(online ? ConnectionKinds{ConnectionKind::WiFi}
                                           : ConnectionKinds{ConnectionKind::None});
    }
    QStringList keys(qint64 conv = kConv) {
        QStringList out;
        for (const Message& m : e().messagesFor(conv).value()) out.append(m.key());
        return out;
    }
    QStringList storedKeys(qint64 conv = kConv) const {
        QStringList out;
        for (const MessageRow& r : LocalDb::I().messages(conv)) out.append(r.mkey);
        return out;
    }
    std::optional<Message> byClientId(const QString& cid, qint64 conv = kConv) {
        for (const Message& m : e().messagesFor(conv).value())
            if (m.clientMsgId() == cid) return m;
        return std::nullopt;
    }
    // Fires the delayed list writes.
    void writeLists() { clock->advance(MessageStore::kPersistDelayMs + 1); }
};

// Runs one statement on the database file through a connection of its own; the error text, empty
// when it went through.
QString execOnDbFile(const QString& sql) {
    const QString name = QStringLiteral("outbox-test-side");
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(LocalDb::I().filePath());
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql)) failure = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}

QString onlyPendingId(ChatController& e, qint64 conv = kConv) {
    QString cid;
    for (const Message& m : e.messagesFor(conv).value())
        if (m.inOutbox()) {
            if (!cid.isEmpty()) return QString();
            cid = m.clientMsgId();
        }
    return cid;
}

}  // namespace

class TestControllerOutbox : public QObject {
    Q_OBJECT
private slots:
    // While the message cannot go it is shown at the end of its conversation, stored, counted and
    // previewed; when the way is clear it goes once and the server's copy takes its place.
    void sentOnceWhenBack_data() {
        QTest::addColumn<bool>("offline");  // else: online, but the server drops every request
        QTest::newRow("device offline") << true;
        QTest::newRow("server down") << false;
    }
    void sentOnceWhenBack() {
        QFETCH(bool, offline);
        Env env;
        QVERIFY(env.start());
        if (offline) env.setOnline(false);
        else env.send.setDown(true);

        env.e().sender().sendText(kConv, QStringLiteral("  hello there \n"), {8});
        const QString cid = onlyPendingId(env.e());
        QVERIFY(cid.startsWith("flt-"));
        QCOMPARE(env.keys(), (QStringList{"m:1", "c:" + cid}));
        const Message pending = *env.byClientId(cid);
        QCOMPARE(pending.body(), QString("hello there"));
        QCOMPARE(pending.senderId(), qint64(7));
        QCOMPARE(pending.mentions(), (QJsonArray{8}));
        QCOMPARE(pending.createdAt(), outboxStamp(env.clock->nowMs()));
        QCOMPARE(env.e().outboxCount.value(), 1);
        QCOMPARE(LocalDb::I().outbox().size(), 1);
        // The conversation moves to the top with the pending text as its preview.
        QCOMPARE(env.e().conversations.value().first().id(), kConv);
        QCOMPARE(env.e().conversations.value().first().lastMessagePreview(), QString("hello there"));
        QCOMPARE(env.e().conversations.value().first().lastMessageAt(), pending.createdAt());

        if (!offline) {
            QVERIFY(waitUntil([&] { return env.byClientId(cid)->sendState() == "failed"; }, 10000));
            QCOMPARE(env.keys(), (QStringList{"m:1", "c:" + cid}));
            QVERIFY(env.e().outbox().retryPending());
        }
        QVERIFY(env.send.stored().isEmpty());

        if (offline) {
            env.setOnline(true);
        } else {
            env.send.setDown(false);
            env.clock->advance(Outbox::kRetryMs);
        }
        QVERIFY(waitUntil([&] { return env.send.stored().size() == 1 && env.e().outboxCount.value() == 0; }, 10000));
        const qint64 id = env.send.stored().first().id;
        QCOMPARE(env.send.storedClientIds(), QStringList{cid});
        QCOMPARE(env.keys(), (QStringList{"m:1", QStringLiteral("m:%1").arg(id)}));
        QCOMPARE(env.byClientId(cid)->id(), id);
        QVERIFY(LocalDb::I().outbox().isEmpty());
        env.writeLists();
        QCOMPARE(env.storedKeys(), (QStringList{"m:1", QStringLiteral("m:%1").arg(id)}));

        // Nothing is left to send: more runs change nothing.
        runTask(env.e().sender().flush(true));
        QCOMPARE(env.send.stored().size(), 1);
        QCOMPARE(env.keys().size(), 2);
    }

    // A send writes its one row, however many the conversation has stored: the other rows are
    // neither rewritten when the message is queued, nor by the list write that follows, nor when
    // the server's copy takes the pending one's place.
    void sendWritesOneRow_data() {
        QTest::addColumn<int>("stored");
        QTest::newRow("one stored message") << 1;
        QTest::newRow("200 stored messages") << 200;
    }
    void sendWritesOneRow() {
        QFETCH(int, stored);
        Env env;
        QList<MessageRow> rows;
        const QDateTime first = QDateTime::fromString(kOld, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        for (int id = 1; id <= stored; ++id) {
            MessageFields f;
            f.id = id;
            f.conversationId = kConv;
            f.senderId = 8;
            f.body = QStringLiteral("earlier %1").arg(id);
            f.createdAt = first.addSecs(id).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            rows.append(messageRowOf(Message(std::move(f))));
        }
        LocalDb::I().replaceMessages(kConv, rows);
        QVERIFY(env.start());
        env.e().messageStore(kConv).load();
        QCOMPARE(env.keys().size(), stored);
        env.writeLists();
        QCOMPARE(logMessageWrites(), QString());

        env.setOnline(false);
        env.e().sender().sendText(kConv, QStringLiteral("one more"));
        const QString cid = onlyPendingId(env.e());
        QVERIFY(!cid.isEmpty());
        QCOMPARE(loggedWrites(), QStringList{"insert c:" + cid});
        env.writeLists();
        QCOMPARE(loggedWrites(), QStringList{"insert c:" + cid});
        QCOMPARE(env.storedKeys().size(), stored + 1);

        env.setOnline(true);
        QVERIFY(waitUntil([&] { return env.send.stored().size() == 1 && env.e().outboxCount.value() == 0; }, 10000));
        env.writeLists();
        const QString sentKey = QStringLiteral("m:%1").arg(env.send.stored().first().id);
        const QStringList writes = loggedWrites();
        QCOMPARE(writes.mid(0, 2), (QStringList{"insert c:" + cid, "delete c:" + cid}));
        QVERIFY(writes.contains("insert " + sentKey));
        for (const QString& w : writes) QVERIFY2(w.endsWith(" c:" + cid) || w.endsWith(" " + sentKey), qPrintable(w));
        QCOMPARE(env.storedKeys().size(), stored + 1);
        QCOMPARE(env.storedKeys().last(), sentKey);
    }

    // A reply from a notification that could not go out directly: sent through the outbox as a
    // plain text, leaving the reply the user is writing in the conversation alone.
    void notificationReplyLeavesTheReplyDraft() {
        Env env;
        QVERIFY(env.start());
        const Message quoted = Message::fromJson(QJsonObject{{"id", 1}, {"conversation_id", kConv}, {"body", "first"}});
        env.e().replyDrafts.insert(kConv, quoted);
        env.e().sender().queueNotificationReply(kConv, QStringLiteral("On my way"));
        QVERIFY(waitUntil([&] { return env.send.stored().size() == 1 && env.e().outboxCount.value() == 0; }, 10000));
        QCOMPARE(env.send.stored().first().body, QStringLiteral("On my way"));
        QVERIFY(env.e().replyDrafts.value(kConv).has_value());
        env.e().sender().queueNotificationReply(kConv, QStringLiteral("   "));  // nothing to send
        env.e().sender().queueNotificationReply(0, QStringLiteral("lost?"));
        runTask(env.e().sender().flush(true));
        QCOMPARE(env.send.stored().size(), 1);
    }

    // An engine that ends without a stop, after the row was written and before (or while) the
    // message went out: the next engine on the same database sends it, and the server keeps one.
    void nextEngineSendsOnce_data() {
        QTest::addColumn<bool>("replyLost");  // else: queued while offline, never tried
        QTest::newRow("queued offline") << false;
        QTest::newRow("stored by the server, answer lost") << true;
    }
    void nextEngineSendsOnce() {
        QFETCH(bool, replyLost);
        Env env;
        QVERIFY(env.start());
        if (replyLost) env.send.loseReplies(1);
        else env.setOnline(false);
        env.e().sender().sendText(kConv, QStringLiteral("survives"));
        const QString cid = onlyPendingId(env.e());
        QVERIFY(!cid.isEmpty());
        if (replyLost) QVERIFY(waitUntil([&] { return env.send.stored().size() == 1; }, 10000));

        env.engine.engine.reset();  // no stop, no pending list write
        QCOMPARE(LocalDb::I().outbox().size(), 1);
        env.setOnline(true);
        env.engine.engine = std::make_unique<ChatController>();
        QVERIFY(env.start());
        QVERIFY(waitUntil([&] { return LocalDb::I().outbox().isEmpty() && env.e().outboxCount.value() == 0; }, 10000));

        QCOMPARE(env.send.storedClientIds(), QStringList{cid});
        const qint64 id = env.send.stored().first().id;
        QCOMPARE(env.keys(), (QStringList{"m:1", QStringLiteral("m:%1").arg(id)}));
        env.writeLists();
        QCOMPARE(env.storedKeys(), (QStringList{"m:1", QStringLiteral("m:%1").arg(id)}));
    }

    // Discarding the entry whose request is running: nothing of it stays, and the run goes on.
    void discardDuringRequest() {
        Env env;
        QVERIFY(env.start());
        env.send.loseReplies(1);
        env.e().sender().sendText(kConv, QStringLiteral("regret"));
        const QString first = onlyPendingId(env.e());
        QVERIFY(waitUntil([&] { return env.send.stored().size() == 1; }, 10000));
        env.e().sender().sendText(kConv, QStringLiteral("next"));  // asks the running flusher for one more run
        QCOMPARE(LocalDb::I().outbox().size(), 2);

        env.e().sender().discard(*env.byClientId(first));
        QVERIFY(!env.byClientId(first));
        QVERIFY(waitUntil([&] { return env.send.stored().size() == 2 && env.e().outboxCount.value() == 0; }, 10000));
        QVERIFY(LocalDb::I().outbox().isEmpty());
        env.writeLists();
        QVERIFY(!env.byClientId(first));
        for (const MessageRow& r : LocalDb::I().messages(kConv)) QVERIFY2(r.clientId != first, qPrintable(r.mkey));
        QCOMPARE(env.keys().size(), 2);
        QVERIFY(env.e().outbox().uploadProgress.value().isEmpty());
        QVERIFY(env.e().outbox().uploadStage.value().isEmpty());
        QVERIFY(env.e().outbox().isDiscarded(first));

        // cancelUpload finds nothing more to drop for that id.
        env.e().sender().cancelUpload(first);
        QCOMPARE(env.keys().size(), 2);
    }

    void blankTextKeepsTheReplyDraft_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("queued");
        QTest::newRow("spaces and line breaks") << QString(" \n\t \n") << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("text") << QString("answer") << 1;
    }
    void blankTextKeepsTheReplyDraft() {
        QFETCH(QString, text);
        QFETCH(int, queued);
        Env env;
        QVERIFY(env.start());
        env.setOnline(false);
        MessageFields f;
        f.id = 1;
        f.conversationId = kConv;
        f.senderName = QStringLiteral("Bea");
        f.body = QStringLiteral("question");
        env.e().replyDrafts.insert(kConv, Message(f));
        env.e().sender().sendText(kConv, text);
        QCOMPARE(LocalDb::I().outbox().size(), queued);
        QCOMPARE(env.e().replyDrafts.contains(kConv), queued == 0);
        if (queued) QCOMPARE(env.byClientId(onlyPendingId(env.e()))->replyToMessageId(), qint64(1));
    }

    // The server took a file, but the engine could not remove its outbox row (a write that fails,
    // like an engine killed at that moment). The row must not outlive the file's copy: the next
    // run sends the same client id again, the server answers with the copy it holds, and nothing
    // stays behind as "failed" with the file gone.
    void fileSentButRowNotRemoved() {
        Env env;
        QVERIFY(env.start());
        env.setOnline(false);
        QTemporaryDir dir;
        const QString path = dir.filePath("report.bin");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, 'r'));
        file.close();
        const std::optional<QString> cid =
            runTask(env.e().sender().sendAttachment(kConv, path, QStringLiteral("report.bin"), QStringLiteral("figures")));
        QVERIFY(cid.has_value());
        const QString copy = QDir(outboxDir()).filePath(*cid + "-report.bin");
        QVERIFY(QFile::exists(copy));
        QCOMPARE(LocalDb::I().outbox().size(), 1);

        // Outbox rows cannot be deleted for a while.
        QCOMPARE(execOnDbFile(QStringLiteral("CREATE TRIGGER keep_outbox_rows BEFORE DELETE ON messages "
                                             "WHEN old.outbox = 1 BEGIN SELECT RAISE(ABORT, 'disk busy'); END")),
                 QString());
        env.setOnline(true);
        QVERIFY(waitUntil([&] { return env.send.stored().size() == 1 && !env.e().outbox().isFlushing(); }, 10000));
        QCOMPARE(env.send.storedClientIds(), QStringList{*cid});
        QCOMPARE(LocalDb::I().outbox().size(), 1);  // still there: the server's answer is not recorded
        QCOMPARE(execOnDbFile(QStringLiteral("DROP TRIGGER keep_outbox_rows")), QString());

        runTask(env.e().sender().flush(true));
        QVERIFY(LocalDb::I().outbox().isEmpty());
        QCOMPARE(env.e().outboxCount.value(), 0);
        QCOMPARE(env.send.storedClientIds(), QStringList{*cid});  // once on the server
        QVERIFY(!QFile::exists(copy));
        const qint64 id = env.send.stored().first().id;
        QCOMPARE(env.keys(), (QStringList{"m:1", QStringLiteral("m:%1").arg(id)}));
        env.writeLists();
        QCOMPARE(env.storedKeys(), (QStringList{"m:1", QStringLiteral("m:%1").arg(id)}));
        QVERIFY(LocalDb::I().outbox().isEmpty());
    }

    // Stickers and files take the same road; a refused file says why and queues nothing.
    void mediaAndFiles() {
        Env env;
        QVERIFY(env.start());
        QStringList toasts;
        connect(&env.e(), &ChatController::toast, &env.e(), [&toasts](const QString& t) { toasts.append(t); });

        MediaItem emoji;
        emoji.id = QStringLiteral("smile");
        emoji.kind = QStringLiteral("emoji");
        env.e().sender().sendMedia(kConv, emoji);
        QVERIFY(LocalDb::I().outbox().isEmpty());
        MediaItem sticker = emoji;
        sticker.kind = QStringLiteral("sticker");
        sticker.url = QStringLiteral("packs/smile.webp");
        env.e().sender().sendMedia(kConv, sticker);

        QTemporaryDir dir;
        const QString path = dir.filePath("notes.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'x'));
        file.close();
        const std::optional<QString> cid = runTask(env.e().sender().sendAttachment(kConv, path, QStringLiteral("notes.txt"),
                                                                          QStringLiteral("see notes")));
        QVERIFY(cid.has_value());
        QVERIFY(waitUntil([&] { return env.send.stored().size() == 2 && env.e().outboxCount.value() == 0; }, 10000));
        QCOMPARE(env.send.stored()[0].mediaId, QString("smile"));
        QCOMPARE(env.send.stored()[1].fileName, QString("notes.txt"));
        QCOMPARE(env.send.stored()[1].data, QByteArray(1000, 'x'));
        QCOMPARE(env.send.stored()[1].clientMsgId, *cid);
        QVERIFY(QFile::exists(path));  // the user's file stays; only the outbox copy goes
        QVERIFY(!QFile::exists(QDir(outboxDir()).filePath(*cid + "-notes.txt")));
        for (const QString& k : env.keys()) QVERIFY2(k.startsWith("m:"), qPrintable(k));
        QVERIFY(toasts.isEmpty());

        const std::optional<QString> missing =
            runTask(env.e().sender().sendAttachment(kConv, dir.filePath("gone.txt"), QStringLiteral("gone.txt")));
        QVERIFY(!missing);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(env.keys().size(), 3);
    }
};

QUILTA_TEST(TestControllerOutbox)
#include "test_controller_outbox.moc"
