// The request kinds: what each sends (address, method, body, headers, time-out, cancellation) and
// the form encoding of their parameters.
#include "api_test_env.h"
#include "core/text/i18n.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryFile>

using namespace quilta;
using namespace quilta::test;

namespace {

QStringList names(const Fields& fields) {
    QStringList out;
    for (const auto& f : fields) out.append(f.first);
    return out;
}


}  // namespace

class TestApiKinds : public QObject {
    Q_OBJECT
private slots:
    void formValues_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");  // null: left out of the form
        QTest::newRow("text") << QVariant(QStringLiteral("a b&c=d é")) << QStringLiteral("a b&c=d é");
        QTest::newRow("empty text") << QVariant(QString()) << QStringLiteral("");
        QTest::newRow("int") << QVariant(2) << QStringLiteral("2");
        QTest::newRow("negative int64") << QVariant(qint64(-9007199254740993LL)) << QStringLiteral("-9007199254740993");
        QTest::newRow("whole real") << QVariant(2.0) << QStringLiteral("2.0");
        QTest::newRow("real") << QVariant(0.5) << QStringLiteral("0.5");
        QTest::newRow("shortest real") << QVariant(0.1) << QStringLiteral("0.1");
        QTest::newRow("huge real") << QVariant(1e21) << QStringLiteral("1e+21");
        QTest::newRow("tiny real") << QVariant(1.5e-7) << QStringLiteral("1.5e-7");
        QTest::newRow("true") << QVariant(true) << QStringLiteral("true");
        QTest::newRow("false") << QVariant(false) << QStringLiteral("false");
        QTest::newRow("null variant") << QVariant() << QString();
        QTest::newRow("nullptr") << QVariant::fromValue(nullptr) << QString();
        QTest::newRow("json null") << QVariant::fromValue(QJsonValue(QJsonValue::Null)) << QString();
        QTest::newRow("list") << QVariant(QVariantList{1, QStringLiteral("x"), true}) << QStringLiteral("[1,\"x\",true]");
        QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}) << QStringLiteral("[\"a\",\"b\"]");
        QTest::newRow("map") << QVariant(QVariantMap{{QStringLiteral("k"), 1}}) << QStringLiteral("{\"k\":1}");
        QTest::newRow("json array") << QVariant::fromValue(QJsonArray{1, 2}) << QStringLiteral("[1,2]");
        QTest::newRow("json object") << QVariant::fromValue(QJsonObject{{"a", "b"}}) << QStringLiteral("{\"a\":\"b\"}");
        QTest::newRow("json integer") << QVariant::fromValue(QJsonValue(qint64(5))) << QStringLiteral("5");
        QTest::newRow("json real") << QVariant::fromValue(QJsonValue(2.5)) << QStringLiteral("2.5");
        QTest::newRow("json text") << QVariant::fromValue(QJsonValue(QStringLiteral("t"))) << QStringLiteral("t");
        QTest::newRow("bytes") << QVariant(QByteArray("raw")) << QStringLiteral("raw");
    }
    void formValues() {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(formValueText(value), text);
        QCOMPARE(formValueText(value).isNull(), text.isNull());
        const QByteArray body = encodeForm(ApiParams{{QStringLiteral("before"), 1}, {QStringLiteral("v"), value}, {QStringLiteral("after"), 2}});
        if (text.isNull()) {
            QCOMPARE(body, QByteArray("before=1&after=2"));
        } else {
            const Fields decoded = decodeFormUrlEncoded(body);
            QCOMPARE(names(decoded), (QStringList{"before", "v", "after"}));
            QCOMPARE(fieldValue(decoded, QStringLiteral("v")), text);
        }
    }

    void formComponentsAreEncoded() {
        QCOMPARE(formEncodeComponent(QStringLiteral("a b+c&d=e/f~g-h.i_j*")), QByteArray("a+b%2Bc%26d%3De%2Ff~g-h.i_j%2A"));
        QCOMPARE(formEncodeComponent(QStringLiteral("日")), QByteArray("%E6%97%A5"));
        QCOMPARE(encodeForm({}), QByteArray());
        ApiParams p{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}};
        p.set(QStringLiteral("a"), 3);
        QCOMPARE(encodeForm(p), QByteArray("a=3&b=2"));
        QCOMPARE(encodeQuery(ApiParams{{QStringLiteral("ids"), QVariantList{1, 2}}, {QStringLiteral("q"), QStringLiteral("x y")}}),
                 QByteArray("ids=1&ids=2&q=x+y"));
    }

    void chatActionsAreFormPosts() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        Api::setClientState(QStringLiteral("hidden"));
        env.servers.chat().on(Route::chatAction(QStringLiteral("send_message")), Reply::json(QJsonObject{{"ok", true}}));
        const QJsonObject r = runTask(Api::I().chat(
            QStringLiteral("send_message"),
            {{QStringLiteral("conversation_id"), 12}, {QStringLiteral("text"), QStringLiteral("hi & bye")},
             {QStringLiteral("skip"), QVariant()}, {QStringLiteral("client_state"), QStringLiteral("mine")},
             {QStringLiteral("ratio"), 2.0}, {QStringLiteral("tags"), QVariantList{QStringLiteral("a")}}}));
        QCOMPARE(r, (QJsonObject{{"ok", true}}));
        const RecordedRequest q = env.servers.chat().lastRequest();
        QCOMPARE(q.method, QByteArray("POST"));
        QCOMPARE(q.path, QStringLiteral("/modules/chat/api"));
        QCOMPARE(q.queryValue(QStringLiteral("action")), QStringLiteral("send_message"));
        QVERIFY(q.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        QCOMPARE(names(q.form), (QStringList{"action", "client_state", "conversation_id", "text", "ratio", "tags"}));
        QCOMPARE(q.formValue(QStringLiteral("client_state")), QStringLiteral("mine"));
        QCOMPARE(q.formValue(QStringLiteral("text")), QStringLiteral("hi & bye"));
        QCOMPARE(q.formValue(QStringLiteral("ratio")), QStringLiteral("2.0"));
        QCOMPARE(q.formValue(QStringLiteral("tags")), QStringLiteral("[\"a\"]"));

        runTask(Api::I().chat(QStringLiteral("send_message")));
        QCOMPARE(env.servers.chat().lastRequest().formValue(QStringLiteral("client_state")), QStringLiteral("hidden"));
    }

    void cancellingAChatActionFailsItWithStatusZero() {
        ApiTestEnv env;
        env.servers.chat().on(Route::chatAction(QStringLiteral("wait")), Reply::hang());
        ApiCancel cancel;
        auto task = Api::I().chat(QStringLiteral("wait"), {}, {}, cancel);
        QVERIFY(env.servers.chat().waitForRequests(1));
        cancel.cancel();
        const ApiException e = failureOf(std::move(task));
        QCOMPARE(e.status(), 0);
        QVERIFY(!e.message().isEmpty());

        // A handle already cancelled stops the next request at once.
        QCOMPARE(failureOf(Api::I().chat(QStringLiteral("wait"), {}, {}, cancel)).status(), 0);
    }

    void multipartUploadsReportProgressAndCanBeCancelled() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        env.servers.chat().on(Route::chatAction(QStringLiteral("send_attachment")), Reply::json(QJsonObject{{"id", 9}}));
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(QByteArray(300 * 1024, 'f'));
        file.flush();

        MultipartForm form;
        form.addField(QStringLiteral("conversation_id"), QStringLiteral("4"));
        form.addFile(QStringLiteral("file"), file.fileName(), QStringLiteral("photo \"1\".jpg"), "image/jpeg");
        form.addBytes(QStringLiteral("thumb"), QByteArray("tiny"), QStringLiteral("t.png"), "image/png");
        QList<QPair<qint64, qint64>> progress;
        const QJsonObject r = runTask(Api::I().chatMultipart(QStringLiteral("send_attachment"), form, std::nullopt,
                                                                    [&progress](qint64 s, qint64 t) { progress.append({s, t}); }));
        QCOMPARE(r.value(QStringLiteral("id")).toInt(), 9);
        const RecordedRequest q = env.servers.chat().lastRequest();
        QVERIFY(q.multipartOk);
        QCOMPARE(q.queryValue(QStringLiteral("action")), QStringLiteral("send_attachment"));
        QCOMPARE(q.formValue(QStringLiteral("conversation_id")), QStringLiteral("4"));
        QVERIFY(q.formValue(QStringLiteral("client_state")).isNull());  // only form chat actions carry it
        QVERIFY(q.file(QStringLiteral("file")));
        QCOMPARE(q.file(QStringLiteral("file"))->data.size(), 300 * 1024);
        QCOMPARE(q.file(QStringLiteral("file"))->contentType, QByteArray("image/jpeg"));
        QCOMPARE(q.file(QStringLiteral("thumb"))->data, QByteArray("tiny"));
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().first, progress.last().second);
        for (int i = 1; i < progress.size(); ++i) QVERIFY(progress.at(i).first >= progress.at(i - 1).first);

        env.servers.chat().on(Route::chatAction(QStringLiteral("slow_upload")), Reply::hang());
        ApiCancel cancel;
        auto task = Api::I().chatMultipart(QStringLiteral("slow_upload"), form, cancel);
        QVERIFY(env.servers.chat().waitForRequests(Route::chatAction(QStringLiteral("slow_upload")), 1));
        cancel.cancel();
        QCOMPARE(failureOf(std::move(task)).status(), 0);

        MultipartForm missing;
        missing.addFile(QStringLiteral("file"), QStringLiteral("/nonexistent/file.bin"));
        QCOMPARE(failureOf(Api::I().chatMultipart(QStringLiteral("send_attachment"), missing)).status(), 0);
    }

    void publicChatCallsCarryNoToken() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        env.servers.chat().on(Route::post(QStringLiteral("auth/register.php")), Reply::json(QJsonObject{{"ok", true}}));
        OrderedJsonObject body{{QStringLiteral("zeta"), 1}, {QStringLiteral("alpha"), QStringLiteral("x")}};
        runTask(Api::I().chatPublic(QStringLiteral("/auth/register.php"), body));
        const RecordedRequest q = env.servers.chat().lastRequest();
        QVERIFY(!q.hasHeader("Authorization"));
        QCOMPARE(q.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
        QCOMPARE(q.body, QByteArray("{\"zeta\":1,\"alpha\":\"x\"}"));
    }

    void callsAndCallHistory() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        AppLang::code().set(QStringLiteral("ja"));
        env.servers.chat().on(Route::any(QStringLiteral("modules/chat_calls/*")), Reply::json(QJsonObject{{"ok", true}}));

        runTask(Api::I().calls(QStringLiteral("ring"), {{QStringLiteral("call_id"), 5}, {QStringLiteral("action"), QStringLiteral("ring2")}}));
        RecordedRequest q = env.servers.chat().lastRequest();
        QCOMPARE(q.path, QStringLiteral("/modules/chat_calls/api"));
        QCOMPARE(names(q.form), (QStringList{"action", "call_id"}));
        QCOMPARE(q.formValue(QStringLiteral("action")), QStringLiteral("ring2"));
        QCOMPARE(q.queryValue(QStringLiteral("action")), QStringLiteral("ring"));

        runTask(Api::I().callHistory(QStringLiteral("list"), {{QStringLiteral("page"), 2}}));
        q = env.servers.chat().lastRequest();
        QCOMPARE(q.method, QByteArray("GET"));
        QCOMPARE(q.path, QStringLiteral("/modules/chat_calls/history_v1.php"));
        QCOMPARE(names(q.query), (QStringList{"action", "ui_lang", "page"}));
        QCOMPARE(q.queryValue(QStringLiteral("ui_lang")), QStringLiteral("jp"));

        runTask(Api::I().callHistory(QStringLiteral("list"), {{QStringLiteral("ui_lang"), QStringLiteral("pt")}}));
        QCOMPARE(env.servers.chat().lastRequest().queryValue(QStringLiteral("ui_lang")), QStringLiteral("pt"));

        runTask(Api::I().callHistory(QStringLiteral("mark_seen"), {{QStringLiteral("ids"), QVariantList{1, 2}}, {QStringLiteral("at"), 1.0}}, true));
        q = env.servers.chat().lastRequest();
        QCOMPARE(q.method, QByteArray("POST"));
        QCOMPARE(q.queryValue(QStringLiteral("action")), QStringLiteral("mark_seen"));
        QCOMPARE(q.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
        QCOMPARE(jsonKeysInOrder(q.body), (QStringList{"action", "ids", "at"}));
        QCOMPARE(q.json.toObject().value(QStringLiteral("ids")).toArray(), (QJsonArray{1, 2}));
        AppLang::code().set(QStringLiteral("en"));
        QCOMPARE(Api::langQuery().value(QStringLiteral("ui_lang")).toString(), QStringLiteral("en"));
    }

    void businessServerReadsAndWrites() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        env.servers.dorvex().on(Route::any(QStringLiteral("api/*")), Reply::json(QJsonObject{{"ok", true}}));

        runTask(Api::I().dorvexGet(QStringLiteral("api/tasks.php"),
                                          {{QStringLiteral("q"), QStringLiteral("a b&c")}, {QStringLiteral("n"), 3}, {QStringLiteral("none"), QVariant()}},
                                          std::nullopt, {{"accept", "text/plain"}, {"X-Extra", "1"}}));
        RecordedRequest q = env.servers.dorvex().lastRequest();
        QCOMPARE(q.method, QByteArray("GET"));
        QCOMPARE(q.path, QStringLiteral("/api/tasks.php"));
        QCOMPARE(q.queryValue(QStringLiteral("q")), QStringLiteral("a b&c"));
        QCOMPARE(q.queryValue(QStringLiteral("n")), QStringLiteral("3"));
        QVERIFY(q.queryValue(QStringLiteral("none")).isNull());
        QCOMPARE(q.headerAll("Accept"), QList<QByteArray>{"text/plain"});
        QCOMPARE(q.header("X-Extra"), QByteArray("1"));

        runTask(Api::I().dorvexGet(QStringLiteral("api/plain.php")));
        QVERIFY(env.servers.dorvex().lastRequest().rawQuery.isEmpty());

        runTask(Api::I().dorvexPost(QStringLiteral("api/save.php"),
                                           {.form = ApiParams{{QStringLiteral("a"), 1}}, .json = JsonBody(QJsonObject{{"j", true}}),
                                            .query = {{QStringLiteral("v"), 2}}}));
        q = env.servers.dorvex().lastRequest();
        QCOMPARE(q.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
        QCOMPARE(q.body, QByteArray("{\"j\":true}"));
        QCOMPARE(q.queryValue(QStringLiteral("v")), QStringLiteral("2"));
        QCOMPARE(q.bearerToken(), QByteArray("tok"));

        runTask(Api::I().dorvexPost(QStringLiteral("api/form.php"), {.auth = false, .form = ApiParams{{QStringLiteral("x"), 1.0}}}));
        q = env.servers.dorvex().lastRequest();
        QCOMPARE(q.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(q.body, QByteArray("x=1.0"));
        QVERIFY(!q.hasHeader("Authorization"));

        runTask(Api::I().dorvexPost(QStringLiteral("api/empty.php")));
        QVERIFY(env.servers.dorvex().lastRequest().body.isEmpty());

        MultipartForm form;
        form.addField(QStringLiteral("title"), QStringLiteral("Report"));
        runTask(Api::I().dorvexMultipart(QStringLiteral("api/upload.php"), form));
        q = env.servers.dorvex().lastRequest();
        QVERIFY(q.multipartOk);
        QCOMPARE(q.formValue(QStringLiteral("title")), QStringLiteral("Report"));
    }

    void cardServerRequests() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        env.servers.vesto().on(Route::any(QStringLiteral("api/mobile.php")), Reply::json(QJsonObject{{"ok", true}}));

        runTask(Api::I().vestoRequest("put", {.query = {{QStringLiteral("action"), QStringLiteral("card_save")}},
                                                     .json = JsonBody(QJsonObject{{"name", "A"}})}));
        RecordedRequest q = env.servers.vesto().lastRequest();
        QCOMPARE(q.method, QByteArray("PUT"));
        QCOMPARE(q.queryValue(QStringLiteral("action")), QStringLiteral("card_save"));
        QCOMPARE(q.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
        QCOMPARE(q.json.toObject().value(QStringLiteral("name")).toString(), QStringLiteral("A"));

        MultipartForm form;
        form.addBytes(QStringLiteral("image"), QByteArray("png"), QStringLiteral("c.png"), "image/png");
        runTask(Api::I().vestoRequest("POST", {.form = form, .json = JsonBody(QJsonObject{{"ignored", 1}})}));
        q = env.servers.vesto().lastRequest();
        QVERIFY(q.header("Content-Type").startsWith("multipart/form-data"));
        QCOMPARE(q.file(QStringLiteral("image"))->data, QByteArray("png"));

        runTask(Api::I().vestoRequest("GET", {.query = {{QStringLiteral("action"), QStringLiteral("list")}}}));
        QCOMPARE(env.servers.vesto().lastRequest().method, QByteArray("GET"));
    }
};

QUILTA_TEST(TestApiKinds)
#include "test_api_kinds.moc"
