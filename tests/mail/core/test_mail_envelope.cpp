// The mail client's envelope against the fake mail server: replies become maps or ApiErrors,
// queries are cleaned and ordered, the offline copy is used only when no answer came, and no
// secret reaches the log.
#include "mail/core/api.h"
#include "mail/core/cache.h"
#include "mail/core/mail_api.h"
#include "mail/mail_test_env.h"
#include "support/test_registry.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using namespace lettra;
using namespace quilta::test;

namespace {

// Runs the request and hands back the error as a value, so a test can check its fields one by one.
// If the request succeeds, an error with code -1 comes back, and the caller's comparison fails
// instead of passing unnoticed. Exceptions of other types go through.
ApiError mailFailureOf(QCoro::Task<QJsonObject>&& task) {
    try {
        runTask(std::move(task));
    } catch (const ApiError& e) {
        return e;
    }
    return ApiError(-1, QStringLiteral("no failure"));
}

// Adds the API prefix, so a test names the same short path here and in the call to get().
Route mailRoute(const QString& path) { return Route::any(QStringLiteral("api/mobile/v1/") + path); }

// Qt's message handler is a plain function pointer and can't carry an object along, so the
// captured lines have to live outside the test class.
QStringList g_mailLog;
void mailLogCapture(QtMsgType, const QMessageLogContext&, const QString& text) { g_mailLog.append(text); }

}  // namespace

class MailEnvelopeTest : public QObject {
    Q_OBJECT
private slots:
    // The code is the HTTP status in every row. The error word comes from a JSON body when there
    // is one and is otherwise made up from the status and the kind of body. ref is filled only for
    // pages that aren't JSON, to give the user something to quote.
    void failures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("ray");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("ref");
        // A 200 status isn't enough for success: "ok": false makes it a failure. Without a message
        // of its own, the error word "quota" is used for the message too.
        QTest::newRow("ok false") << 200 << QByteArray(R"({"ok": false, "error": "quota"})") << QByteArray("application/json")
                                  << QByteArray() << 200 << "quota" << "quota" << "";
        // With no body there is no word to read, so the error is built from the status as
        // "http_500", and ref stays empty.
        QTest::newRow("500 empty") << 500 << QByteArray() << QByteArray() << QByteArray() << 500 << "http_500" << "" << "";
        QTest::newRow("404 word and message") << 404 << QByteArray(R"({"error": "not_found", "message": "Gone"})")
                                              << QByteArray("application/json") << QByteArray() << 404 << "not_found" << "Gone" << "";
        // A page with status 403 is taken as a block on the way to the server, while other pages
        // that should have been JSON are "bad_response", as in the next two rows.
        QTest::newRow("403 page blocked") << 403 << QByteArray("<html>denied</html>") << QByteArray("text/html") << QByteArray()
                                          << 403 << "blocked" << "" << "HTTP 403";
        QTest::newRow("502 page with ray") << 502 << QByteArray("<html>bad gateway</html>") << QByteArray("text/html")
                                           << QByteArray("8a1b2c") << 502 << "bad_response" << "" << "HTTP 502 · cf-ray 8a1b2c";
        QTest::newRow("200 page") << 200 << QByteArray("<html>hi</html>") << QByteArray("text/html") << QByteArray() << 200
                                  << "bad_response" << "" << "HTTP 200";
    }
    void failures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, ray);
        MailTestEnv env;
        Reply reply = Reply::text(body, contentType, status);
        // The header is added only when the row has a value, so the other rows test a reply
        // without it and not one with an empty header.
        if (!ray.isEmpty()) reply.withHeader("cf-ray", ray);
        // once() answers a single request, so the reply has to be in place before get() is called.
        env.servers.mail().once(mailRoute(QStringLiteral("probe")), reply);
        const ApiError e = mailFailureOf(env.state().api().get(QStringLiteral("probe")));
        QTEST(e.code(), "code");
        QTEST(e.error(), "error");
        QTEST(e.message(), "message");
        QTEST(e.ref(), "ref");
    }

    // A 403 isn't the only status that leads to "blocked": this 503 page does so too, while the
    // 502 page in the rows above stays "bad_response". The ray id goes into ref in the same form.
    void mitigatedPageIsBlocked() {
        MailTestEnv env;
        env.servers.mail().once(mailRoute(QStringLiteral("probe")), FakeMailBackend::proxyPage(503, "77ab", true));
        const ApiError e = mailFailureOf(env.state().api().get(QStringLiteral("probe")));
        QCOMPARE(e.error(), QStringLiteral("blocked"));
        QCOMPARE(e.ref(), QStringLiteral("HTTP 503 · cf-ray 77ab"));
    }

    // get() returns an object whatever the server sends. An array is wrapped under "list", an
    // object passes through unchanged, and a bare value such as 5 gives an empty object without an
    // error.
    void successShapes() {
        MailTestEnv env;
        env.servers.mail().once(mailRoute(QStringLiteral("a")), Reply::text("[1, 2]", "application/json"));
        env.servers.mail().once(mailRoute(QStringLiteral("b")), Reply::json(QJsonObject{{QStringLiteral("x"), 1}}));
        env.servers.mail().once(mailRoute(QStringLiteral("c")), Reply::text("5", "application/json"));
        const QJsonObject a = runTask(env.state().api().get(QStringLiteral("a")));
        QCOMPARE(a.value(QStringLiteral("list")).toArray(), (QJsonArray{1, 2}));
        QCOMPARE(runTask(env.state().api().get(QStringLiteral("b"))).value(QStringLiteral("x")).toInt(), 1);
        QVERIFY(runTask(env.state().api().get(QStringLiteral("c"))).isEmpty());
    }

    // An answer of some megabytes (a long mail) is decoded on a worker by the same rules: an
    // object, an array as {"list"}, a page that is not JSON.
    void longAnswersDecodeLikeShortOnes() {
        MailTestEnv env;
        // The paragraph has 33 characters and is repeated once for every 16 bytes of the limit, so
        // the text is about twice as long as the size from which decoding moves to the worker.
        const QString html = QStringLiteral("<p>Lorem ipsum dolor sit amet</p>").repeated(int(Api::kDecodeOnWorkerBytes / 16));
        const QByteArray object = QJsonDocument(QJsonObject{{QStringLiteral("uid"), 7}, {QStringLiteral("html"), html}}).toJson();
        // Guards the point of the test: below the limit the answer would take the short path, and
        // the checks would pass without touching the worker.
        QVERIFY(object.size() > Api::kDecodeOnWorkerBytes);
        // The JSON is put together by hand, which works because the paragraph holds no quotes or
        // backslashes that would need escaping.
        QByteArray array = "[\"" + html.toUtf8() + "\", 2]";
        QByteArray page = "<html>" + QByteArray(Api::kDecodeOnWorkerBytes, 'x') + "</html>";
        env.servers.mail().once(mailRoute(QStringLiteral("a")), Reply::text(object, "application/json"));
        env.servers.mail().once(mailRoute(QStringLiteral("b")), Reply::text(array, "application/json"));
        env.servers.mail().once(mailRoute(QStringLiteral("c")), Reply::text(page, "text/html", 502));
        const QJsonObject a = runTask(env.state().api().get(QStringLiteral("a")));
        QCOMPARE(a.value(QStringLiteral("uid")).toInt(), 7);
        QCOMPARE(a.value(QStringLiteral("html")).toString(), html);
        const QJsonObject b = runTask(env.state().api().get(QStringLiteral("b")));
        QCOMPARE(b.value(QStringLiteral("list")).toArray().size(), 2);
        QCOMPARE(b.value(QStringLiteral("list")).toArray().at(0).toString(), html);
        // The error must come back from the worker to the caller as the same ApiError that a short
        // page gives, with only the status in ref as no ray id was sent.
        const ApiError c = mailFailureOf(env.state().api().get(QStringLiteral("c")));
        QCOMPARE(c.error(), QStringLiteral("bad_response"));
        QCOMPARE(c.ref(), QStringLiteral("HTTP 502"));
    }

    void transportFailure() {
        MailTestEnv env;
        env.mailOffline();
        const ApiError e = mailFailureOf(env.state().api().get(QStringLiteral("probe")));
        // The server comes back before the checks, since a failing QCOMPARE leaves the slot at
        // once.
        env.mailOnline();
        // Code 0 means that no HTTP answer came at all, which keeps it apart from every server
        // status. Only the "NET-" prefix of ref is checked, not what follows it.
        QCOMPARE(e.code(), 0);
        QCOMPARE(e.error(), QStringLiteral("network"));
        QVERIFY2(e.ref().startsWith(QStringLiteral("NET-")), qPrintable(e.ref()));
    }

    void headersAndCleanQuery() {
        MailTestEnv env;
        // Signing in comes first, because the Authorization header needs the token it brings. Its
        // own requests are then cleared from the record before the search is sent.
        runTask(env.state().startEmbedded(&env.host));
        QVERIFY(env.state().isRunning());
        MailApi api(env.state());
        env.servers.mail().clearRequests();
        runTask(api.search(QString(), QStringLiteral("INBOX")));
        const RecordedRequest r = env.servers.mail().lastRequest();
        // The empty search text was passed but must not show up as "q=", so the folder is all that
        // is left of the query.
        QCOMPARE(r.rawQuery, QByteArray("folder=INBOX"));
        QCOMPARE(r.header("User-Agent"), QByteArray("LettraKit/QUILTA 1.0.0+1 (macos; embedded)"));
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        QVERIFY(r.header("Authorization").startsWith("Bearer mt-"));
        // The network layer adds headers of its own, so only these three are picked out and their
        // order among each other is checked. Names are compared exactly, which also fixes their
        // spelling.
        QStringList order;
        for (const auto& h : r.headers)
            if (h.first == "Accept" || h.first == "User-Agent" || h.first == "Authorization") order.append(QString::fromLatin1(h.first));
        QCOMPARE(order, (QStringList{QStringLiteral("Accept"), QStringLiteral("User-Agent"), QStringLiteral("Authorization")}));
    }

    // The tab is sent only for the inbox and only when it isn't empty, and fresh=1 appears only
    // when asked for. The order of the parameters is fixed, which matters because cache keys are
    // built from the query in its given order.
    void messagesQuery_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("inbox tab") << "INBOX" << "updates" << false << QByteArray("folder=INBOX&tab=updates&page=2&size=50");
        QTest::newRow("tab ignored elsewhere") << "INBOX.Sent" << "updates" << false << QByteArray("folder=INBOX.Sent&page=2&size=50");
        QTest::newRow("fresh") << "INBOX" << "" << true << QByteArray("folder=INBOX&page=2&size=50&fresh=1");
    }
    void messagesQuery() {
        QFETCH(QString, folder);
        QFETCH(QString, tab);
        QFETCH(bool, fresh);
        MailTestEnv env;
        // Three messages don't fill a second page of 50, which doesn't matter here: the test looks
        // only at the query that was sent.
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 3);
        runTask(env.state().startEmbedded(&env.host));
        MailApi api(env.state());
        runTask(api.messages(folder, 2, fresh, tab));
        QTEST(env.servers.mail().lastRequest().rawQuery, "query");
    }

    // The steps build on each other: first no copy exists, then a good reply leaves one, then the
    // copy is used, passed over and used again. They can't be reordered.
    void cachedReads() {
        MailTestEnv env;
        // 60 messages are more than one page of 50, so both the live reply and the copy must hold
        // exactly one full page.
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 60);
        runTask(env.state().startEmbedded(&env.host));
        MailApi api(env.state());
        // Offline with no earlier good reply: the same code-0 error.
        env.mailOffline();
        try {
            runTask(api.messages(QStringLiteral("INBOX"), 1));
            QFAIL("expected a failure");
        } catch (const ApiError& e) {
            QCOMPARE(e.code(), 0);
        }
        env.mailOnline();
        const MessagesPage fresh = runTask(api.messages(QStringLiteral("INBOX"), 1));
        QVERIFY(!fresh.stale);
        QCOMPARE(fresh.rows.size(), 50);
        // Offline after a good reply: the copy, marked stale.
        env.mailOffline();
        const MessagesPage stale = runTask(api.messages(QStringLiteral("INBOX"), 1));
        env.mailOnline();
        QVERIFY(stale.stale);
        QCOMPARE(stale.rows.size(), 50);
        QCOMPARE(stale.rows.first().uid, fresh.rows.first().uid);
        // A server error is not covered by the copy.
        env.servers.mail().once(mailRoute(QStringLiteral("messages")), Reply::error(500, QStringLiteral("boom")));
        try {
            runTask(api.messages(QStringLiteral("INBOX"), 1));
            QFAIL("expected a failure");
        } catch (const ApiError& e) {
            QCOMPARE(e.code(), 500);
        }
        // "fresh" and another tab are other requests: offline, they find nothing.
        env.mailOffline();
        // The fresh flag and the tab are part of the query and so of the cache key, which is why
        // the copy of the plain request isn't found for either.
        QVERIFY_THROWS_EXCEPTION(ApiError, runTask(api.messages(QStringLiteral("INBOX"), 1, true)));
        QVERIFY_THROWS_EXCEPTION(ApiError, runTask(api.messages(QStringLiteral("INBOX"), 1, false, QStringLiteral("updates"))));
        // Neither the server error nor the two failed requests may have removed or replaced the
        // copy of the plain request.
        QCOMPARE(runTask(api.messages(QStringLiteral("INBOX"), 1)).stale, true);
        env.mailOnline();
    }

    void cacheKeys() {
        const MailQuery withEmpty{{QStringLiteral("q"), QString()}, {QStringLiteral("folder"), QStringLiteral("INBOX")}};
        const MailQuery without{{QStringLiteral("folder"), QStringLiteral("INBOX")}};
        // Empty values are dropped before the key is made, so a search with an empty text shares
        // its copy with one that has none, just as both send the same query.
        QCOMPARE(Api::cacheKey(QStringLiteral("search"), withEmpty), Api::cacheKey(QStringLiteral("search"), without));
        // The key keeps the order of the parameters as given and writes a space as %20. The
        // question mark stays even when there are no parameters, as in "counts?".
        QCOMPARE(Api::cacheKey(QStringLiteral("messages"), {{QStringLiteral("page"), 1}, {QStringLiteral("folder"), QStringLiteral("A B")}}),
                 QStringLiteral("messages?page=1&folder=A%20B"));
        QCOMPARE(Api::cacheKey(QStringLiteral("counts"), {}), QStringLiteral("counts?"));
    }

    void cacheFiles() {
        QTemporaryDir dir;
        JsonCache cache(dir.filePath(QStringLiteral("c")));
        cache.write(QStringLiteral("k"), QStringLiteral("s"), QJsonObject{{QStringLiteral("a"), 1}});
        QCOMPARE(cache.read(QStringLiteral("k"), QStringLiteral("s"))->value(QStringLiteral("a")).toInt(), 1);
        // The second argument separates stores under the same key: what was written for "s" isn't
        // found for "other".
        QVERIFY(!cache.read(QStringLiteral("k"), QStringLiteral("other")).has_value());
        // Cached mail is private, so neither the group nor other users may read the folder.
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("c"))).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        // The pending write has to finish first, or it could replace the broken file that is put
        // in its place next.
        cache.flush();
        QFile f(dir.filePath(QStringLiteral("c/")) + JsonCache::fileName(QStringLiteral("k"), QStringLiteral("s")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Valid JSON but not an object. The cache must treat it as no copy and not hand out an
        // empty object or throw.
        f.write("[1]");
        f.close();
        QVERIFY(!cache.read(QStringLiteral("k"), QStringLiteral("s")).has_value());
        cache.clear();
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("c"))));
        // After a clear the cache must still be usable, so a write creates the folder again. The
        // check comes without a flush, so the folder has to exist as soon as write() returns.
        cache.write(QStringLiteral("k"), QStringLiteral("s"), QJsonObject{});
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("c"))));
    }

    // Copies are written on a thread of their own, in the order given: the last of many writes
    // of one key is what read() answers at once and what is on disk afterwards (whole, with no
    // side file left); a clear drops writes not yet done, so nothing comes back after sign-out.
    void cacheWritesInOrderOffTheUiThread() {
        QTemporaryDir dir;
        JsonCache cache(dir.filePath(QStringLiteral("c")));
        // A large filler makes each write take a while, so some are likely still waiting when
        // read() and clear() are called.
        const QString big = QStringLiteral("x").repeated(200000);
        for (int i = 1; i <= 40; ++i)
            cache.write(QStringLiteral("k"), QStringLiteral("s"), QJsonObject{{QStringLiteral("n"), i}, {QStringLiteral("pad"), big}});
        // Read before the flush on purpose: the answer has to be the newest value given, even if
        // the disk still holds an older one.
        QCOMPARE(cache.read(QStringLiteral("k"), QStringLiteral("s"))->value(QStringLiteral("n")).toInt(), 40);
        cache.flush();
        const QString path = dir.filePath(QStringLiteral("c/")) + JsonCache::fileName(QStringLiteral("k"), QStringLiteral("s"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("n")).toInt(), 40);
        f.close();
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".part")));
        // A second key is used so that a leftover file can't be mistaken for one from the first
        // part of the test.
        for (int i = 0; i < 20; ++i) cache.write(QStringLiteral("k2"), QStringLiteral("s"), QJsonObject{{QStringLiteral("pad"), big}});
        cache.clear();
        QVERIFY(!cache.read(QStringLiteral("k2"), QStringLiteral("s")).has_value());
        cache.flush();
        // Either outcome is fine: the whole folder is gone, or it exists without a file for this
        // key.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("c"))) ||
                !QFileInfo::exists(dir.filePath(QStringLiteral("c/")) + JsonCache::fileName(QStringLiteral("k2"), QStringLiteral("s"))));
    }

    void downloadKeepsPartialAway() {
        MailTestEnv env;
        runTask(env.state().startEmbedded(&env.host));
        const QString target = env.dir.filePath(QStringLiteral("dl/a.bin"));
        env.servers.mail().once(mailRoute(QStringLiteral("attachment/5")), Reply::text("abcdef", "application/octet-stream"));
        runTask(env.state().api().download(QStringLiteral("attachment/5"), target));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("abcdef"));
        // The side file must be gone after a good download as well, not only after a broken one.
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".part")));
        const QString broken = env.dir.filePath(QStringLiteral("dl/b.bin"));
        // The reply promises ten bytes and ends after four. This must be an error, with neither a
        // short file under the final name nor a side file left behind.
        env.servers.mail().once(mailRoute(QStringLiteral("attachment/6")), Reply::text("0123456789", "application/octet-stream").truncatedAfter(4));
        QVERIFY_THROWS_EXCEPTION(ApiError, runTask(env.state().api().download(QStringLiteral("attachment/6"), broken)));
        QVERIFY(!QFileInfo::exists(broken));
        QVERIFY(!QFileInfo::exists(broken + QStringLiteral(".part")));
        env.servers.mail().once(mailRoute(QStringLiteral("attachment/7")), Reply::error(404, QStringLiteral("not_found")));
        // The body of an error reply must not be saved as if it were the attachment.
        QVERIFY_THROWS_EXCEPTION(ApiError, runTask(env.state().api().download(QStringLiteral("attachment/7"), broken)));
        QVERIFY(!QFileInfo::exists(broken));
    }

    void sendFormOrder() {
        MailTestEnv env;
        runTask(env.state().startEmbedded(&env.host));
        MailApi api(env.state());
        OutgoingMail m;
        m.to = QStringLiteral("b@x.test");
        m.subject = QStringLiteral("S");
        m.body = QStringLiteral("B");
        m.draftUid = 12;
        // Only the first file names its content type; the second leaves it empty and must still be
        // sent.
        const QList<OutgoingFile> files{{QStringLiteral("a.txt"), {}, "A", "text/plain"}, {QStringLiteral("b.txt"), {}, "B", {}}};
        runTask(api.send(m, files));
        const RecordedRequest r = env.servers.mail().lastRequest();
        QStringList names;
        for (const auto& part : r.parts) names.append(part.name);
        // Fields that weren't set are left out of the form. The text fields come before the files,
        // and each file is a part of its own under the same name "files". The number of the draft
        // is sent as text.
        QCOMPARE(names, (QStringList{"to", "subject", "body", "draftUid", "files", "files"}));
        QCOMPARE(r.formValue(QStringLiteral("draftUid")), QStringLiteral("12"));
    }

    void noSecretInTheLog() {
        MailTestEnv env;
        g_mailLog.clear();
        // Nothing may leave the slot before the old handler is back, so all checks that can fail
        // come after it is restored; otherwise later tests would log into this list.
        QtMessageHandler previous = qInstallMessageHandler(mailLogCapture);
        // Switches on every level of the mail categories, so that the most detailed messages are
        // searched as well.
        QLoggingCategory::setFilterRules(QStringLiteral("LETTRA-*=true"));
        runTask(env.state().startEmbedded(&env.host));
        const QString token = env.state().token();
        // Two failures follow, a page instead of JSON and a lost connection, because error paths
        // are where request details tend to be logged.
        env.servers.mail().once(mailRoute(QStringLiteral("probe")), FakeMailBackend::proxyPage(403));
        mailFailureOf(env.state().api().get(QStringLiteral("probe")));
        env.mailOffline();
        mailFailureOf(env.state().api().get(QStringLiteral("probe2")));
        env.mailOnline();
        MailApi api(env.state());
        // Whether adding the account succeeds doesn't matter, only that the password passed
        // through the client. The exception is swallowed so that the handler is restored in any
        // case.
        try {
            runTask(api.addAccount(QStringLiteral("x@y.test"), QStringLiteral("hunter2-secret")));
        } catch (...) {
        }
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        // An empty token would be "contained" in every line, and the loop would then fail for the
        // wrong reason.
        QVERIFY(!token.isEmpty());
        // Shows that the capture worked. Without it an empty list would pass the loop below and
        // prove nothing.
        QVERIFY2(g_mailLog.join(QLatin1Char('\n')).contains(QStringLiteral("non-json")), qPrintable(g_mailLog.join('\n')));
        for (const QString& line : std::as_const(g_mailLog)) {
            QVERIFY2(!line.contains(token), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("ott-")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("hunter2")), qPrintable(line));
        }
    }
};

QUILTA_TEST(MailEnvelopeTest)
#include "test_mail_envelope.moc"
