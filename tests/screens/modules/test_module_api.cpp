// The records client against the fake business server: what it sends and how it reads replies.
#include "api/modules/module_api.h"
#include "screens/modules/modules_test_env.h"
#include "support/test_registry.h"

#include <QtCore/QJsonDocument>

using namespace quilta;
using namespace quilta::test;

// Each test calls ModuleApi against a new environment and then reads back what the fake server
// recorded. Queries and bodies are compared as raw bytes, so a change in order, names or escaping
// shows up even where the parsed values would be equal.
class ModuleApiTest : public QObject {
    Q_OBJECT
private slots:
    void listSendsQueryInOrder() {
        ModulesTestEnv env;
        const ModuleListPage page = runTask(ModuleApi::fetchList(ModuleKind::tickets, 1, QStringLiteral("  press "), QStringLiteral("open")));
        QCOMPARE(page.items.size(), 1);
        QCOMPARE(page.items.first().title, QStringLiteral("Press line 2 stops at start-up"));
        const RecordedRequest r = env.dorvex().requests(Route::get(QStringLiteral("api/mobile/tickets.php"))).last();
        // The search text is trimmed, so "  press " goes out as q=press, and it comes last, after
        // scope.
        QCOMPARE(r.rawQuery, QByteArray("ui_lang=en&page=1&per_page=20&scope=open&q=press"));
        QCOMPARE(r.bearerToken(), QByteArray("module-token"));
    }

    void detailReadsReplyLevelMembers() {
        ModulesTestEnv env;
        const ModuleDetail d = runTask(ModuleApi::fetchDetail(ModuleKind::tickets, 3));
        QCOMPARE(d.id, 3);
        QCOMPARE(d.comments.size(), 1);
        QVERIFY(d.canEdit);
        // The web address, the edit right and the comments sit beside the record in the reply, not
        // inside it, so the reader has to merge both levels.
        QCOMPARE(d.webUrl, QStringLiteral("https://dorvex.example/tickets/3"));
        const RecordedRequest r = env.dorvex().requests(Route::get(QStringLiteral("api/mobile/tickets.php"))).last();
        QCOMPARE(r.rawQuery, QByteArray("ui_lang=en&id=3"));
    }

    void detailFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // A 200 without the "quote" member counts as a failure. The client raises it as status
        // 500, so callers need not check for an empty record.
        QTest::newRow("missing record") << 200 << QByteArray(R"({"ok":true})") << "resposta sem \"quote\"";
        // An empty message column means that the text is not compared for this row; the status
        // must still come through as 422.
        QTest::newRow("server 422") << 422 << QByteArray(R"({"message":"Inválido","message_en":"Invalid"})") << "";
    }
    void detailFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        ModulesTestEnv env;
        env.dorvex().once(Route::get(QStringLiteral("api/mobile/quotes.php")), Reply::json(QJsonDocument::fromJson(body).object(), status));
        const ApiException e = failureOf(ModuleApi::fetchDetail(ModuleKind::quotes, 11));
        // Maps the row's HTTP status to the expected one: 200 with an unusable body becomes 500,
        // while 422 stays 422.
        QCOMPARE(e.status(), status == 200 ? 500 : status);
        if (!message.isEmpty()) QCOMPARE(e.message(), message);
    }

    void filesSendNoLanguage() {
        ModulesTestEnv env;
        const QList<AttachmentEntry> files = runTask(ModuleApi::fetchFiles(ModuleKind::tickets, 3));
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(1).viewer, QStringLiteral("image"));
        const RecordedRequest r = env.dorvex().requests(Route::get(QStringLiteral("api/mobile/files.php"))).last();
        // The kind goes out in the singular, "ticket", although the list address uses the plural.
        // The exact match also proves that ui_lang is absent.
        QCOMPARE(r.rawQuery, QByteArray("kind=ticket&id=3"));
    }

    void attachmentAddress() {
        ModulesTestEnv env;
        QCOMPARE(ModuleApi::attachmentUrl(ModuleKind::reports, 21, 4),
                 env.api.servers.dorvexUrl().toString() + QStringLiteral("api/mobile/file.php?kind=report&id=21&att=4"));
        // The address is put together locally, so building it must not cause a request of any
        // kind.
        QCOMPARE(env.dorvex().requestCount(Route::any(QStringLiteral("*"))), 0);
    }

    void commentBody() {
        ModulesTestEnv env;
        const ModuleComment c = runTask(ModuleApi::postTicketComment(3, QStringLiteral("On my way")));
        QVERIFY(c.mine);
        QCOMPARE(c.body, QStringLiteral("On my way"));
        const RecordedRequest r = env.dorvex().requests(Route::post(QStringLiteral("api/mobile/ticket_comment.php"))).last();
        // ticket_id comes before body here, whereas a QJsonObject would sort its keys and put body
        // first. The expected bytes therefore depend on the client keeping its own order.
        QCOMPARE(r.body, QByteArray(R"({"ticket_id":3,"body":"On my way"})"));
        // This reply says ok but has no comment in it. The client must fail as it does for a
        // detail without its record, rather than return an empty comment.
        env.dorvex().once(Route::post(QStringLiteral("api/mobile/ticket_comment.php")), Reply::json(QJsonObject{{"ok", true}}));
        const ApiException e = failureOf(ModuleApi::postTicketComment(3, QStringLiteral("x")));
        QCOMPARE(e.status(), 500);
        QCOMPARE(e.message(), QStringLiteral("resposta sem \"comment\""));
    }

    void reportActionBodies_data() {
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QByteArray>("body");
        // When confirming, the given reason is dropped and the body has no reason member at all.
        QTest::newRow("confirm") << false << "ignored" << QByteArray(R"({"action":"confirm_resolution","id":21})");
        // When reopening, the reason is sent with its outer blanks removed.
        QTest::newRow("reopen") << true << "  still slow " << QByteArray(R"({"action":"reopen_report","id":21,"reason":"still slow"})");
    }
    void reportActionBodies() {
        QFETCH(bool, reopen);
        QFETCH(QString, reason);
        QFETCH(QByteArray, body);
        ModulesTestEnv env;
        runTask(ModuleApi::confirmReport(21, reason, reopen));
        const RecordedRequest r = env.dorvex().requests(Route::post(QStringLiteral("api/mobile/reports.php"))).last();
        QCOMPARE(r.body, body);
        // "application/json" has 16 characters, so a charset after it does not matter.
        QCOMPARE(r.header("Content-Type").left(16), QByteArray("application/json"));
    }
};

QUILTA_TEST(ModuleApiTest)
#include "test_module_api.moc"
