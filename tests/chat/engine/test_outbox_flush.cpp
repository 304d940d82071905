// The outbox flusher against the stateful fake chat server: the durability promise (never lost,
// never sent twice), order, the failure classes, the retry on the clock, single flight, discard.
#include "outbox_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

using namespace quilta;
using namespace quilta::test;

namespace {

const Route kSendMessage = Route::chatAction(QStringLiteral("send_message"));

QString cid(int n) { return QStringLiteral("flt-%1").arg(n, 32, 10, QLatin1Char('0')); }

}  // namespace

class TestOutboxFlush : public QObject {
    Q_OBJECT
private slots:
    void sendsInOrderAndServerCopyReplacesPending() {
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        // Equal stamps: the client id decides, so split parts go out in part order.
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("second"), cid(2), QStringLiteral("2024-01-01 10:00:00")));
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("first"), cid(1), QStringLiteral("2024-01-01 10:00:00")));
        outbox.enqueue(OutboxEnv::text(6, QStringLiteral("earliest"), cid(3), QStringLiteral("2024-01-01 09:00:00")));
        QCOMPARE(host.outboxCount, 3);
        QCOMPARE(host.keys(5), (QStringList{"c:" + cid(2), "c:" + cid(1)}));

        runTask(outbox.flush());
        QCOMPARE(env.send->storedClientIds(), (QStringList{cid(3), cid(1), cid(2)}));
        const RecordedRequest r = env.chat().requests(kSendMessage).first();
        QCOMPARE(r.formValue("conversation_id"), QString("6"));
        QCOMPARE(r.formValue("chat_id"), QString("6"));
        QCOMPARE(r.formValue("message"), QString("earliest"));
        QCOMPARE(r.formValue("body"), QString("earliest"));
        QCOMPARE(r.formValue("client_msg_id"), cid(3));
        QVERIFY(r.formValue("reply_to_message_id").isNull());
        QVERIFY(r.formValue("mentions").isNull());
        QCOMPARE(r.bearerToken(), QByteArray("tok-outbox"));
        // The pending copies were replaced by the server's, and no outbox row remains.
        for (const QString& k : host.keys(5)) QVERIFY2(k.startsWith("m:"), qPrintable(k));
        QVERIFY(LocalDb::I().outbox().isEmpty());
        QCOMPARE(host.outboxCount, 0);
        QVERIFY(!outbox.retryPending());
    }

    void replyShapes_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("state");  // of the local copy afterwards
        QTest::newRow("one copy as a map") << int(FakeChatSend::ReplyShape::MessageMap) << QString();
        QTest::newRow("copies as a list") << int(FakeChatSend::ReplyShape::MessagesList) << QString();
        QTest::newRow("no copy: marked sent") << int(FakeChatSend::ReplyShape::NoCopy) << QString("sent");
    }
    void replyShapes() {
        QFETCH(int, shape);
        QFETCH(QString, state);
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        env.send->setReplyShape(FakeChatSend::ReplyShape(shape));
        env.send->setConversation(QJsonObject{{"id", 5}, {"name", "Team"}});
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("hi"), cid(1), QStringLiteral("2024-01-01 10:00:00")));
        runTask(outbox.flush());
        QCOMPARE(host.list(5).size(), 1);
        const Message m = host.list(5).first();
        if (state.isEmpty()) {
            QVERIFY(m.id() > 1000);
            QCOMPARE(m.clientMsgId(), cid(1));
            QCOMPARE(m.key(), QStringLiteral("m:%1").arg(m.id()));
        } else {
            QCOMPARE(m.sendState(), state);
            QVERIFY(!m.inOutbox());
        }
        QCOMPARE(host.upserted.size(), 1);
        QCOMPARE(host.sentIn, (QList<qint64>{5}));
        QVERIFY(LocalDb::I().outbox().isEmpty());
    }

    // Which failures stop the run (and retry) and which only fail their entry.
    void failureClasses_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stopsRun");
        QTest::newRow("400 refused") << 400 << false;
        QTest::newRow("403 refused") << 403 << false;
        QTest::newRow("413 refused") << 413 << false;
        QTest::newRow("422 refused") << 422 << false;
        QTest::newRow("499 refused") << 499 << false;
        QTest::newRow("401 transient") << 401 << true;
        QTest::newRow("408 transient") << 408 << true;
        QTest::newRow("429 transient") << 429 << true;
        QTest::newRow("500 transient") << 500 << true;
        QTest::newRow("503 transient") << 503 << true;
        QTest::newRow("302-like 3xx transient") << 399 << true;
        QTest::newRow("no connection") << 0 << true;
    }
    void failureClasses() {
        QFETCH(int, status);
        QFETCH(bool, stopsRun);
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("a"), cid(1), QStringLiteral("2024-01-01 10:00:00")));
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("b"), cid(2), QStringLiteral("2024-01-01 10:00:01")));
        if (status == 0) env.send->setDown(true);
        else env.send->failNext(status, 1, QStringLiteral("server says no"));
        runTask(outbox.flush());
        env.send->setDown(false);

        const std::optional<Message> first = host.find(5, cid(1));
        QVERIFY(first);
        QCOMPARE(first->sendState(), QString("failed"));
        QCOMPARE(first->sendAttempts(), 1);
        if (status != 0 && status != 401) QCOMPARE(first->lastSendError(), QString("server says no"));
        QVERIFY(!first->lastSendError().isEmpty());
        QCOMPARE(outbox.retryPending(), stopsRun);
        QCOMPARE(env.send->storedClientIds(), stopsRun ? QStringList() : QStringList{cid(2)});
        // The failed entry keeps its row and goes out at a later run, in its place.
        QCOMPARE(LocalDb::I().outbox().size(), stopsRun ? 2 : 1);
        if (stopsRun) {
            env.clock->advance(Outbox::kRetryMs);
            QVERIFY(settle([&] { return env.send->stored().size() == 2 && !outbox.isFlushing(); }));
            QCOMPARE(env.send->storedClientIds(), (QStringList{cid(1), cid(2)}));
        } else {
            runTask(outbox.flush());
            QCOMPARE(env.send->storedClientIds(), (QStringList{cid(2), cid(1)}));
        }
        QVERIFY(LocalDb::I().outbox().isEmpty());
    }

    // One warning line per refused send: the status written as "HTTP 413:" and the server's
    // error, never the text that was sent.
    void refusalLogLine() {
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("secret words"), cid(1), QStringLiteral("2024-01-01 10:00:00")));
        env.send->failNext(413, 1, QStringLiteral("too long"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^quilta-outbox FALHOU %1 HTTP 413: too long scripted$")
                                                    .arg(cid(1))));
        runTask(outbox.flush());
        QCOMPARE(host.find(5, cid(1))->sendState(), QString("failed"));
    }

    // Entries queued within one second while the outbox is held up (equal stamps) go out in the
    // order they were queued.
    void sameSecondEntriesGoOutInQueueOrder() {
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        QStringList ids;
        for (int i = 0; i < 20; ++i) {
            ids.append(newClientMsgId());
            outbox.enqueue(OutboxEnv::text(5, QString::number(i), ids.last(), QStringLiteral("2024-01-01 10:00:00")));
        }
        runTask(outbox.flush());
        QCOMPARE(env.send->storedClientIds(), ids);
    }

    void serverDownThenBackSendsOnceInOrder() {
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        env.send->setDown(true);
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("one"), cid(1), QStringLiteral("2024-01-01 10:00:00")));
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("two"), cid(2), QStringLiteral("2024-01-01 10:00:01")));
        runTask(outbox.flush());
        QCOMPARE(host.find(5, cid(1))->sendState(), QString("failed"));
        QCOMPARE(host.find(5, cid(2))->sendState(), QString("pending"));  // never tried: the run stopped
        QCOMPARE(host.find(5, cid(2))->sendAttempts(), 0);
        QVERIFY(outbox.retryPending());

        // A retry while still down: the same again, one timer only.
        env.clock->advance(Outbox::kRetryMs);
        QVERIFY(settle([&] { return !outbox.isFlushing() && outbox.retryPending(); }));
        QCOMPARE(host.find(5, cid(1))->sendAttempts(), 2);
        env.clock->advance(MessageStore::kPersistDelayMs);  // the stored state of the entry is written
        QCOMPARE(env.clock->pendingTimers(), 1);

        env.send->setDown(false);
        env.clock->advance(Outbox::kRetryMs);
        QVERIFY(settle([&] { return env.send->stored().size() == 2 && !outbox.isFlushing(); }));
        QCOMPARE(env.send->storedClientIds(), (QStringList{cid(1), cid(2)}));
        QVERIFY(LocalDb::I().outbox().isEmpty());
        QVERIFY(!outbox.retryPending());
    }

    void offlineArmsRetryAndForceSendsAnyway() {
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        env.net->set(false);
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("x"), cid(1), QStringLiteral("2024-01-01 10:00:00")));
        runTask(outbox.flush());
        QCOMPARE(env.chat().requestCount(kSendMessage), 0);
        QVERIFY(outbox.retryPending());
        QCOMPARE(host.find(5, cid(1))->sendAttempts(), 0);
        runTask(outbox.flush(true));
        QCOMPARE(env.send->storedClientIds(), (QStringList{cid(1)}));
    }

    void withoutTokenNothingHappens() {
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("x"), cid(1), QStringLiteral("2024-01-01 10:00:00")));
        runTask(Session::I().logout());
        runTask(outbox.flush(true));
        QCOMPARE(env.chat().requestCount(kSendMessage), 0);
        QVERIFY(!outbox.retryPending());
        QCOMPARE(LocalDb::I().outbox().size(), 1);
    }

    // The engine ends (destroyed, no stop) after the user pressed send and before anything went
    // out; a new engine on the same database sends the message, once.
    void killedBeforeSendingRestartSendsOnce() {
        OutboxEnv env;
        env.net->set(false);
        {
            ListsHost host;
            Outbox outbox(&host.stores);
            host.watch(outbox);
            const QList<Message> parts = pendingTextMessages(5, QStringLiteral("  survive me  "), {}, OutboxEnv::me(),
                                                             std::nullopt, cid(1), QStringLiteral("2024-01-01 10:00:00"));
            for (const Message& m : parts) outbox.enqueue(m);
            outbox.startFlush();
        }
        QCOMPARE(env.chat().requestCount(kSendMessage), 0);
        const QList<MessageRow> rows = LocalDb::I().outbox();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(Message::decode(rows.first().json).sendState(), QString("pending"));

        env.net->set(true);
        ListsHost host;  // nothing loaded yet, as after a restart
        Outbox outbox(&host.stores);
        host.watch(outbox);
        runTask(outbox.flush());
        QCOMPARE(env.chat().requestCount(kSendMessage), 1);
        QCOMPARE(env.send->storedClientIds(), (QStringList{cid(1)}));
        QCOMPARE(env.send->stored().first().body, QString("survive me"));
        QVERIFY(host.stores.loadedIds().contains(5));
        QCOMPARE(host.list(5).size(), 1);
        QVERIFY(host.list(5).first().id() > 0);
        runTask(outbox.flush());
        QCOMPARE(env.chat().requestCount(kSendMessage), 1);
    }

    // The engine ends while its request is out; the server stored the message. The next engine
    // repeats the request with the same client id and the server keeps one message.
    void killedDuringRequestRestartSendsSameId() {
        OutboxEnv env;
        env.send->loseReplies(1);
        {
            ListsHost host;
            Outbox outbox(&host.stores);
            host.watch(outbox);
            outbox.enqueue(OutboxEnv::text(5, QStringLiteral("once"), cid(1), QStringLiteral("2024-01-01 10:00:00")));
            outbox.startFlush();
            QVERIFY(env.chat().waitForRequests(kSendMessage, 1));
        }
        QCOMPARE(env.send->stored().size(), 1);
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        runTask(outbox.flush());
        const QList<RecordedRequest> sent = env.chat().requests(kSendMessage);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].formValue("client_msg_id"), sent[0].formValue("client_msg_id"));
        QCOMPARE(env.send->stored().size(), 1);
        QVERIFY(LocalDb::I().outbox().isEmpty());
        QCOMPARE(host.list(5).size(), 1);
        QCOMPARE(host.list(5).first().id(), env.send->stored().first().id);
    }

    // The server accepts but its reply never arrives: the request times out, the run stops, and
    // the retry carries the same client id; the server keeps one message.
    void lostReplyRetriesWithSameId() {
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        env.send->loseReplies(1);
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("once"), cid(1), QStringLiteral("2024-01-01 10:00:00")));
        outbox.startFlush();
        QVERIFY(env.chat().waitForRequests(kSendMessage, 1));
        QVERIFY(settle([&] {
            env.clock->advance(1000);  // past the receive time-out, a second at a time
            return !outbox.isFlushing();
        }));
        QCOMPARE(host.find(5, cid(1))->sendState(), QString("failed"));
        QVERIFY(outbox.retryPending());
        env.clock->advance(Outbox::kRetryMs);
        QVERIFY(settle([&] { return LocalDb::I().outbox().isEmpty() && !outbox.isFlushing(); }));
        const QList<RecordedRequest> sent = env.chat().requests(kSendMessage);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].formValue("client_msg_id"), cid(1));
        QCOMPARE(sent[1].formValue("client_msg_id"), cid(1));
        QCOMPARE(env.send->stored().size(), 1);
        QCOMPARE(host.list(5).size(), 1);
        QVERIFY(host.list(5).first().id() > 0);
    }

    void callsDuringRunCollapseIntoOne() {
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("x"), cid(1), QStringLiteral("2024-01-01 10:00:00")));
        env.chat().once(kSendMessage, Reply::json(QJsonObject{{"ok", true}}).after(50));
        int runs = 0;
        connect(&env.chat(), &FakeHttpServer::requestReceived, this, [&runs](const RecordedRequest& r) {
            if (r.action() == QLatin1String("send_message")) ++runs;
        });
        outbox.startFlush();
        QVERIFY(outbox.isFlushing());
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("y"), cid(2), QStringLiteral("2024-01-01 10:00:01")));
        outbox.startFlush();
        outbox.startFlush();
        outbox.startFlush();
        QVERIFY(settle([&] { return !outbox.isFlushing() && LocalDb::I().outbox().isEmpty(); }));
        // The first run sent x (answered without a copy: marked sent); exactly one more run sent y.
        QCOMPARE(runs, 2);
        QCOMPARE(env.send->storedClientIds(), (QStringList{cid(2)}));
        // x left the outbox as "sent" (the later merge of y's copy may drop that local line).
        const std::optional<Message> x = host.find(5, cid(1));
        QVERIFY(!x || x->sendState() == QLatin1String("sent"));
    }

    // Rows and list entries that already carry a server id are not sent again, whatever their
    // stored send state says.
    void entriesWithServerIdAreNotCollected() {
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        MessageFields f = OutboxEnv::text(5, QStringLiteral("already"), cid(1), QStringLiteral("2024-01-01 10:00:00")).fields();
        f.id = 77;
        f.sendState = QStringLiteral("failed");
        const Message sentOne(f);
        QVERIFY(sentOne.inOutbox());
        LocalDb::I().replaceMessages(5, {messageRowOf(sentOne)});
        host.stores.at(6).list.set({Message([&] { MessageFields g = f; g.conversationId = 6; g.clientMsgId = cid(2); g.id = 78; return g; }())});
        runTask(outbox.flush(true));
        QCOMPARE(env.chat().requestCount(kSendMessage), 0);
        QCOMPARE(host.outboxCount, 0);  // nothing to send
    }

    void discardDuringRequestLeavesNothing() {
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        env.send->loseReplies(1);
        const Message doomed = OutboxEnv::text(5, QStringLiteral("doomed"), cid(1), QStringLiteral("2024-01-01 10:00:00"));
        outbox.enqueue(doomed);
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("next"), cid(2), QStringLiteral("2024-01-01 10:00:01")));
        outbox.startFlush();
        QVERIFY(env.chat().waitForRequests(kSendMessage, 1));
        outbox.discard(doomed);
        QVERIFY(settle([&] { return !outbox.isFlushing(); }));
        QVERIFY(!host.find(5, cid(1)));
        QVERIFY(!outbox.uploadProgress.value().contains(cid(1)));
        QVERIFY(!outbox.uploadStage.value().contains(cid(1)));
        // The run went on with the next entry; only its row went, and the discarded one has none.
        QCOMPARE(env.chat().requests(kSendMessage).last().formValue("client_msg_id"), cid(2));
        QVERIFY(LocalDb::I().outbox().isEmpty());
        QVERIFY(!outbox.retryPending());
        for (const MessageRow& row : LocalDb::I().messages(5)) QVERIFY(row.clientId != cid(1));
        // Never sent again by this outbox, even if an old copy shows up.
        host.stores.at(5).list.set(host.list(5) + QList<Message>{doomed});
        runTask(outbox.flush());
        QCOMPARE(env.chat().requestCount(kSendMessage), 2);
    }

    void stopEndsRetryAndIgnoresLateResults() {
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        env.send->setDown(true);
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("x"), cid(1), QStringLiteral("2024-01-01 10:00:00")));
        runTask(outbox.flush());
        QVERIFY(outbox.retryPending());
        const int before = env.chat().requestCount(kSendMessage);
        outbox.stop();
        QVERIFY(!outbox.retryPending());
        env.send->setDown(false);
        env.clock->advance(Outbox::kRetryMs * 2);
        QCoreApplication::processEvents();
        QCOMPARE(env.chat().requestCount(kSendMessage), before);
    }
};

QUILTA_TEST(TestOutboxFlush)
#include "test_outbox_flush.moc"
