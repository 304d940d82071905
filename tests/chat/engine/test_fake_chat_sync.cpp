/*
 * Runs a fake chat server, plants conversations and messages in it, then checks the JSON it
 * answers to form posts made over HTTP. Each test builds its own FakeHttpServer and attaches a
 * FakeChatSync to it, so planted messages do not carry over to the next test. Requests go through
 * post(), which waits for the reply, so a later step can build on what an earlier request changed.
 * Checks read the reply body and, for the unread count, the fake's own state.
 */
#include "support/fake_chat_sync.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QtTest>

using namespace quilta::test;

// The fake chat server's synchronisation actions, as a client sees them on the wire.
class FakeChatSyncTest : public QObject {
    Q_OBJECT
    QNetworkAccessManager nam_;

    // Sends the action as the first form field, then the given fields in order, and returns the
    // parsed reply. The HTTP status is not returned, so tests judge a request by its body alone.
    QJsonObject post(FakeHttpServer& server, const QString& action, const QList<QPair<QString, QString>>& fields) {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("action"), action);
        for (const auto& [k, v] : fields) form.addQueryItem(k, v);
        QNetworkRequest request(server.url(QStringLiteral("modules/chat/api")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        QNetworkReply* reply = nam_.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
        QSignalSpy done(reply, &QNetworkReply::finished);
        (void)waitForSignals(done, reply->isFinished() ? -1 : 0);
        // A body that is not a JSON object parses to an empty object, so sizes read from it come
        // out as 0.
        const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return body;
    }

private slots:
    void cacheFormSendsOnlyChangedMessages() {
        FakeHttpServer server;
        QVERIFY(server.listen());
        FakeChatSync sync(server, 1);
        sync.setConversation(QJsonObject{{"id", 5}, {"unread_count", 3}});
        // The last argument is a count: ids run from 10 to 59. The newest 40 of those are 20 to
        // 59, which is why the first id below is 20 and older history remains.
        sync.addMessages(5, 10, 50);
        const QJsonObject first = post(server, "open_conversation", {{"conversation_id", "5"}, {"limit", "40"},
                                                                      {"message_cache_protocol", "1"},
                                                                      {"known_message_revisions", "{}"}});
        QCOMPARE(first.value("message_ids").toArray().size(), 40);
        QCOMPARE(first.value("message_ids").toArray().first().toInteger(), 20);
        QCOMPARE(first.value("messages_delta").toArray().size(), 40);
        QVERIFY(first.value("has_more_history").toBool());

        // Reusing id 30 replaces that message. Its revision no longer matches the one handed out
        // in the first reply, while the other 39 still do.
        sync.putMessage(5, QJsonObject{{"id", 30}, {"body", "edited"}, {"created_at", FakeChatSync::timeText(30)}});
        const QString known = QString::fromUtf8(QJsonDocument(first.value("message_revisions").toObject()).toJson(QJsonDocument::Compact));
        const QJsonObject second = post(server, "open_conversation", {{"conversation_id", "5"}, {"limit", "40"},
                                                                       {"message_cache_protocol", "1"},
                                                                       {"known_message_revisions", known},
                                                                       {"mark_read", "1"}});
        QCOMPARE(second.value("messages_delta").toArray().size(), 1);
        QCOMPARE(second.value("messages_delta").toArray().first().toObject().value("body").toString(), QStringLiteral("edited"));
        QCOMPARE(sync.conversation(5).value("unread_count").toInt(), 0);

        // Without the cache protocol fields the same action answers with full messages and no
        // message_ids.
        const QJsonObject plain = post(server, "open_conversation", {{"conversation_id", "5"}, {"limit", "40"}});
        QCOMPARE(plain.value("messages").toArray().size(), 40);
        QVERIFY(!plain.contains("message_ids"));
    }

    void olderPagesAndMarks() {
        FakeHttpServer server;
        QVERIFY(server.listen());
        FakeChatSync sync(server, 1);
        sync.setConversation(QJsonObject{{"id", 5}});
        sync.addMessages(5, 1, 45);
        sync.setPins(5, {3, 44});
        // Ids 1 to 45 exist, so asking before 6 leaves 1 to 5: five messages, under the limit of
        // 30, with nothing older to load.
        const QJsonObject older = post(server, "load_older_messages", {{"conversation_id", "5"}, {"before_message_id", "6"}, {"limit", "30"}});
        QCOMPARE(older.value("messages").toArray().size(), 5);
        QVERIFY(!older.value("has_more_history").toBool());
        const QJsonObject marks = post(server, "message_marks", {{"conversation_id", "5"}});
        QCOMPARE(marks.value("marks").toArray().size(), 2);
    }

    void reactToggles() {
        FakeHttpServer server;
        QVERIFY(server.listen());
        FakeChatSync sync(server, 1);
        sync.setConversation(QJsonObject{{"id", 5}});
        // User 2 already holds this reaction, so the count goes 1, 2, 1 over the two posts and the
        // entry survives the second one with mine false.
        sync.putMessage(5, QJsonObject{{"id", 9}, {"reactions", QJsonArray{QJsonObject{{"emoji", "x"}, {"count", 1}, {"user_ids", QJsonArray{2}}}}}});
        QJsonObject r = post(server, "react", {{"message_id", "9"}, {"emoji", "x"}});
        QCOMPARE(r.value("reactions").toArray().first().toObject().value("count").toInt(), 2);
        r = post(server, "react", {{"message_id", "9"}, {"emoji", "x"}});
        QCOMPARE(r.value("reactions").toArray().first().toObject().value("count").toInt(), 1);
        QCOMPARE(r.value("reactions").toArray().first().toObject().value("mine").toBool(), false);
    }
};
QUILTA_TEST(FakeChatSyncTest)

#include "test_fake_chat_sync.moc"
