// Where the business session cookie and the bearer token go: cookie capture from every reply of
// the business server, cookie sending to that server only, and the token only to our servers.
#include "api_test_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QCoro/QCoroNetworkReply>
#include <QtNetwork/QNetworkReply>

using namespace quilta;
using namespace quilta::test;

namespace {

QNetworkReply* rawGet(const QUrl& url, const HeaderList& headers) {
    QNetworkRequest request(url);
    for (const auto& h : headers) request.setRawHeader(h.first, h.second);
    return Api::I().client().get(request);
}

// Blocks until the reply has finished, whatever its outcome, then hands it to the event loop for
// deletion. The pointer must not be used after this call.
void finish(QNetworkReply* reply) {
    runTask(qCoro(reply).waitForFinished());
    reply->deleteLater();
}

// A Qt message handler is a plain function without a user data argument, so its target list has to
// be reachable from file scope. The list itself belongs to the running test; while this is null,
// messages are dropped.
QStringList* capturedLog = nullptr;
// The category is put in front of the text so that a search of the log covers it too. A null
// category becomes an empty string.
void captureMessage(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (capturedLog) capturedLog->append(QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + message);
}

}  // namespace

// Qt Test runs each private slot as a test and pairs a slot with the one of the same name plus
// _data, which supplies its rows.
class TestApiCookies : public QObject {
    Q_OBJECT
private slots:
    void theSessionCookieIsCapturedFromBusinessReplies_data() {
        // The values stand in the order the server sends them, which matters for the rows that
        // carry the same cookie name twice.
        QTest::addColumn<QList<QByteArray>>("setCookies");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("held");     // cookie held before the reply
        QTest::addColumn<QString>("expected");  // cookie held after it

        using L = QList<QByteArray>;
        QTest::newRow("new value") << L{"VARENOSESSID=abc; Path=/; HttpOnly"} << 200 << QString() << QStringLiteral("abc");
        QTest::newRow("replaces") << L{"VARENOSESSID=new"} << 200 << QStringLiteral("old") << QStringLiteral("new");
        // Headers are read in order, giving "one", then nothing for the other name, then "two".
        // The value ends at the semicolon, so the Secure attribute is not part of it.
        QTest::newRow("later of two wins") << L{"VARENOSESSID=one", "other=1", "VARENOSESSID=two; Secure"} << 200 << QString() << QStringLiteral("two");
        // The value "deleted" counts as a removal notice and not as a session, so the held cookie
        // survives it.
        QTest::newRow("deleted keeps") << L{"VARENOSESSID=deleted; expires=Thu, 01 Jan 1970 00:00:01 GMT"} << 200 << QStringLiteral("keep")
                                       << QStringLiteral("keep");
        QTest::newRow("empty keeps") << L{"VARENOSESSID=; Max-Age=0"} << 200 << QStringLiteral("keep") << QStringLiteral("keep");
        // Here the last header does not win: "good" is taken first and the removal notice after it
        // is passed over, leaving "good".
        QTest::newRow("deleted after good") << L{"VARENOSESSID=good", "VARENOSESSID=deleted"} << 200 << QString() << QStringLiteral("good");
        // The name is matched with case, so the lower-case spelling is a different cookie and
        // "keep" stays.
        QTest::newRow("other names ignored") << L{"PHPSESSID=zzz", "varenosessid=lower"} << 200 << QStringLiteral("keep") << QStringLiteral("keep");
        QTest::newRow("blank around") << L{"   VARENOSESSID=spaced   ; Path=/"} << 200 << QString() << QStringLiteral("spaced");
        // Capture does not depend on success: this reply and the redirect below still deliver
        // their cookie.
        QTest::newRow("on an error reply") << L{"VARENOSESSID=err"} << 500 << QString() << QStringLiteral("err");
        QTest::newRow("on a redirect") << L{"VARENOSESSID=moved"} << 302 << QString() << QStringLiteral("moved");
        QTest::newRow("none") << L{} << 200 << QStringLiteral("keep") << QStringLiteral("keep");
    }
    void theSessionCookieIsCapturedFromBusinessReplies() {
        QFETCH(QList<QByteArray>, setCookies);
        QFETCH(int, status);
        QFETCH(QString, held);
        QFETCH(QString, expected);

        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        // Rows with an empty held value skip this call and so start with no cookie at all.
        if (!held.isEmpty()) runTask(Session::I().setDorvexCookie(held));
        Reply reply = Reply::json(QJsonObject{{"ok", true}}, status);
        for (const QByteArray& c : setCookies) reply.withHeader("Set-Cookie", c);
        env.servers.dorvex().on(Route::get(QStringLiteral("api/c.php")), reply);
        // An error status can make the call throw. The exception is swallowed because the test is
        // about the cookie, which must have been taken either way.
        try {
            runTask(Api::I().dorvexGet(QStringLiteral("api/c.php")));
        } catch (const ApiException&) {
        }
        // The cookie in memory must be right as soon as the call returns, whereas the stored copy
        // below is polled, which allows its write to land a little later.
        QCOMPARE(Session::I().dorvexCookie(), expected);
        QTRY_COMPARE(env.secrets->entries().value(QStringLiteral("dorvex_session_cookie")), expected);
    }

    void noCookieIsTakenWhileSignedOutOrFromOtherServers() {
        ApiTestEnv env;
        const Reply withCookie = Reply::json(QJsonObject{}).withHeader("Set-Cookie", "VARENOSESSID=stray");
        env.servers.dorvex().on(Route::get(QStringLiteral("api/c.php")), withCookie);
        runTask(Api::I().dorvexGet(QStringLiteral("api/c.php")));
        QCOMPARE(Session::I().dorvexCookie(), QString());

        // The business server is not called again after sign-in, so a cookie found below could
        // only come from the chat or card reply, or from the earlier signed-out one.
        env.signIn(QStringLiteral("tok"));
        env.servers.chat().on(Route::chatAction(QStringLiteral("c")), withCookie);
        env.servers.vesto().on(Route::any(QStringLiteral("api/mobile.php")), withCookie);
        runTask(Api::I().chat(QStringLiteral("c")));
        runTask(Api::I().vestoRequest("GET"));
        QCOMPARE(Session::I().dorvexCookie(), QString());
        // Checks that the key is absent, which is stricter than finding an empty value under it.
        QVERIFY(!env.secrets->entries().contains(QStringLiteral("dorvex_session_cookie")));
    }

    void theCookieGoesToTheBusinessServerOnly() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        runTask(Session::I().setDorvexCookie(QStringLiteral("sess-1")));
        env.servers.dorvex().on(Route::any(QStringLiteral("*")), Reply::json(QJsonObject{}));
        env.servers.chat().on(Route::any(QStringLiteral("*")), Reply::json(QJsonObject{}));
        env.servers.vesto().on(Route::any(QStringLiteral("*")), Reply::json(QJsonObject{}));

        runTask(Api::I().dorvexGet(QStringLiteral("api/a.php")));
        // The cookie is expected with auth switched off as well, so it does not hang on that
        // option.
        runTask(Api::I().dorvexPost(QStringLiteral("api/b.php"), {.auth = false}));
        for (const RecordedRequest& r : env.servers.dorvex().requests()) {
            // Comparing the whole list also proves there is exactly one Cookie header, not a
            // second one added beside it.
            QCOMPARE(r.headerAll("Cookie"), QList<QByteArray>{"VARENOSESSID=sess-1"});
        }
        // The chat and card servers sit on the same host (another port): they never get it.
        runTask(Api::I().chat(QStringLiteral("x")));
        runTask(Api::I().calls(QStringLiteral("x")));
        runTask(Api::I().vestoRequest("POST", {.json = QJsonObject{{"a", 1}}}));
        for (const RecordedRequest& r : env.servers.chat().requests() + env.servers.vesto().requests())
            QVERIFY2(!r.hasHeader("Cookie"), r.target.constData());
    }

    void aRequestWithItsOwnCookieKeepsIt() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        runTask(Session::I().setDorvexCookie(QStringLiteral("sess-1")));
        env.servers.dorvex().on(Route::any(QStringLiteral("*")), Reply::json(QJsonObject{}));
        // The odd spelling shows that the caller's header is recognised whatever its case. The
        // server must see "mine=1" alone, neither joined with sess-1 nor followed by it.
        runTask(Api::I().dorvexGet(QStringLiteral("api/own.php"), {}, {}, {{"cOoKiE", "mine=1"}}));
        QCOMPARE(env.servers.dorvex().lastRequest().headerAll("Cookie"), QList<QByteArray>{"mine=1"});
    }

    void qtsCookieJarStaysOutOfTheWay() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        // With Path=/ an ordinary cookie jar would return this cookie on the next request to the
        // same host. No session cookie is held here, so the second request must have no Cookie
        // header at all.
        env.servers.dorvex().on(Route::get(QStringLiteral("api/set.php")),
                                Reply::json(QJsonObject{}).withHeader("Set-Cookie", "tracker=1; Path=/"));
        env.servers.dorvex().on(Route::get(QStringLiteral("api/next.php")), Reply::json(QJsonObject{}));
        runTask(Api::I().dorvexGet(QStringLiteral("api/set.php")));
        runTask(Api::I().dorvexGet(QStringLiteral("api/next.php")));
        QVERIFY(!env.servers.dorvex().lastRequest().hasHeader("Cookie"));
    }

    void businessServerMatching_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("dorvex");
        // The wider of the two answers: the chat and card rows are configured servers without
        // being the business server, and no row has it the other way round.
        QTest::addColumn<bool>("configured");
        QTest::newRow("same origin") << QStringLiteral("https://biz.example/api/x.php?a=1") << true << true;
        QTest::newRow("host case") << QStringLiteral("https://BIZ.Example/other") << true << true;
        // 443 is the default port of https, so naming it changes nothing, while 8443 below makes a
        // different origin.
        QTest::newRow("explicit default port") << QStringLiteral("https://biz.example:443/x") << true << true;
        QTest::newRow("plain http") << QStringLiteral("http://biz.example/x") << false << false;
        QTest::newRow("other port") << QStringLiteral("https://biz.example:8443/x") << false << false;
        // The host has to match as a whole. This row would pass a comparison of endings, and the
        // next one a comparison of beginnings.
        QTest::newRow("sub domain") << QStringLiteral("https://evil.biz.example/x") << false << false;
        QTest::newRow("suffix trick") << QStringLiteral("https://biz.example.evil.test/x") << false << false;
        QTest::newRow("chat server") << QStringLiteral("https://chat.example/x") << false << true;
        QTest::newRow("card server") << QStringLiteral("https://cards.example/api/mobile.php") << false << true;
        QTest::newRow("elsewhere") << QStringLiteral("https://cdn.example/x") << false << false;
        QTest::newRow("no host") << QStringLiteral("/relative/path") << false << false;
        QTest::newRow("garbage") << QStringLiteral("::not a url::") << false << false;
    }
    void businessServerMatching() {
        QFETCH(QString, url);
        QFETCH(bool, dorvex);
        QFETCH(bool, configured);
        // The variables are set before resetForTest so that the addresses looked up afterwards
        // come from them.
        qputenv("QUILTA_CHAT_URL", "https://chat.example/");
        qputenv("QUILTA_DORVEX_URL", "https://biz.example/");
        qputenv("QUILTA_VESTO_URL", "https://cards.example/");
        AppConfig::resetForTest();
        QCOMPARE(AppConfig::isDorvex(QUrl(url)), dorvex);
        QCOMPARE(AppConfig::isConfiguredServer(QUrl(url)), configured);
        for (const char* name : {"QUILTA_CHAT_URL", "QUILTA_DORVEX_URL", "QUILTA_VESTO_URL"}) qunsetenv(name);
        AppConfig::resetForTest();
    }

    void cookieHeadersForOtherClients() {
        ApiTestEnv env;
        const QUrl biz = env.servers.dorvex().url(QStringLiteral("api/doc.php"));
        HeaderList h{{"Accept", "*/*"}, {"cookie", "theirs=1"}};
        // The list is edited in place. With no cookie held, even the caller's own "cookie" entry
        // stays.
        Api::addDorvexCookie(h, biz);  // no cookie held: unchanged
        QCOMPARE(h.size(), 2);

        env.signIn(QStringLiteral("tok"));
        runTask(Session::I().setDorvexCookie(QStringLiteral("s9")));
        Api::addDorvexCookie(h, biz);
        // Once a cookie is held, the caller's entry is replaced whatever its case, so the list
        // still has two entries. This differs from a request sent through dorvexGet, where the
        // caller's own cookie wins.
        QCOMPARE(h, (HeaderList{{"Accept", "*/*"}, {"Cookie", "VARENOSESSID=s9"}}));

        HeaderList other{{"Accept", "*/*"}};
        // The target address decides: neither the chat server nor a string that names no server
        // gets an entry, so the size stays 1.
        Api::addDorvexCookie(other, env.servers.chat().url(QStringLiteral("x")));
        Api::addDorvexCookie(other, QUrl(QStringLiteral("::bad::")));
        QCOMPARE(other.size(), 1);
    }

    void theTokenNeverLeavesOurServers() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("secret-token"));
        env.servers.mail().on(Route::any(QStringLiteral("*")), Reply::json(QJsonObject{}));
        env.servers.chat().on(Route::any(QStringLiteral("*")), Reply::json(QJsonObject{}));

        // Another client's own token to another server is left alone; ours is dropped.
        finish(rawGet(env.servers.mail().url(QStringLiteral("a")), Api::I().headers(true)));
        finish(rawGet(env.servers.mail().url(QStringLiteral("b")), {{"Authorization", "Bearer mail-token"}}));
        finish(rawGet(env.servers.chat().url(QStringLiteral("c")), Api::I().headers(true)));
        // Each request was finished before the next began, so index 0 is "a" and index 1 is "b".
        const QList<RecordedRequest> mail = env.servers.mail().requests();
        QCOMPARE(mail.size(), 2);
        QVERIFY(!mail.at(0).hasHeader("Authorization"));
        QCOMPARE(mail.at(1).bearerToken(), QByteArray("mail-token"));
        // Also proves that headers(true) really carries the token, so its absence from request "a"
        // is the client's doing.
        QCOMPARE(env.servers.chat().lastRequest().bearerToken(), QByteArray("secret-token"));
    }

    void noSecretEverReachesTheLog() {
        ApiTestEnv env;
        QStringList log;
        capturedLog = &log;
        // Switches on every level of the matching categories, debug included, so that the quietest
        // messages are searched too.
        QLoggingCategory::setFilterRules(QStringLiteral("quilta*=true"));
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);

        ErrorReport::install();
        env.signIn(QStringLiteral("tok-SECRET-1"));
        QSignalSpy answered(&Api::I().client(), &QNetworkAccessManager::finished);
        // Taken together with the spy, after sign-in, so both count from the same point. The wait
        // below ends when the finished signals equal the requests started since: if the counter
        // moved from 2 to 6, it needs four.
        const int started = Api::I().client().requestsStarted();
        env.servers.dorvex().on(Route::any(QStringLiteral("*")),
                                Reply::error(401).withHeader("Set-Cookie", "VARENOSESSID=COOKIE-SECRET-2"));
        env.servers.chat().on(Route::any(QStringLiteral("*")), Reply::hang());
        env.servers.mail().on(Route::any(QStringLiteral("*")), Reply::json(QJsonObject{}));
        // The token is also passed as a query value, so a log line that printed the full address
        // would be caught.
        failureOf(Api::I().dorvexGet(QStringLiteral("api/x.php"), {{QStringLiteral("q"), QStringLiteral("tok-SECRET-1")}}));
        failureOf(Api::I().chat(QStringLiteral("slow"), {}, 100));
        finish(rawGet(env.servers.mail().url(QStringLiteral("x")), Api::I().headers(true)));
        ErrorReport::send({QStringLiteral("E"), QStringLiteral("e")}, {}, QStringLiteral("s"));
        runTask(Session::I().logout());
        // Every request's reply is in, and logged where it is.
        QVERIFY(waitUntil([&] { return answered.size() == Api::I().client().requestsStarted() - started; }, 5000));

        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        capturedLog = nullptr;
        // An empty log would let the loop below pass without checking a single line.
        QVERIFY(!log.isEmpty());
        for (const QString& line : log) {
            // The token and the cookie value share this word, so one search covers both.
            QVERIFY2(!line.contains(QLatin1String("SECRET")), qPrintable(line));
        }
    }

    void aRedirectCarriesNothingAnywhere() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("secret-token"));
        runTask(Session::I().setDorvexCookie(QStringLiteral("sess")));
        // The target would answer normally if the redirect were followed, so the zero count below
        // means that no request was made.
        env.servers.mail().on(Route::any(QStringLiteral("*")), Reply::json(QJsonObject{}));
        env.servers.dorvex().on(Route::get(QStringLiteral("api/jump.php")),
                                Reply::redirect(env.servers.mail().url(QStringLiteral("steal")).toString(), 307));
        // The redirect comes back to the caller as a failure with its own status, 307, instead of
        // being followed.
        QCOMPARE(failureOf(Api::I().dorvexGet(QStringLiteral("api/jump.php"))).status(), 307);
        QCOMPARE(env.servers.mail().requestCount(), 0);
    }
};

QUILTA_TEST(TestApiCookies)
#include "test_api_cookies.moc"
