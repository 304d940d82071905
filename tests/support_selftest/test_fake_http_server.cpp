// The fake HTTP server against a real client: what it records, how it routes, and each way it
// can be scripted to answer (delay, drop, redirect, streamed body, keep-alive, 100-continue).
#include "support/fake_http_server.h"
#include "support/test_registry.h"
#include "support_selftest/client_helpers.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>

using namespace quilta::test;

// Drives a scripted HTTP server over loopback and checks both ends of the exchange: what the
// client got back and what the server recorded. A test first registers routes with on() or once(),
// then sends through get(), post(), a hand-built request or raw bytes, waits with a spinning
// helper, and only then reads replies and records. init() and cleanup() run around every test
// function and data row, so routes, request counts and sequence numbers never carry over. Raw
// bytes are used where QNetworkAccessManager could not produce the input, such as repeated
// headers, pipelining or broken framing.
class FakeHttpServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeHttpServer> server;
    // Declared after the server, so it is destroyed first even if cleanup() has not run; live
    // replies then go away while the server still exists.
    std::unique_ptr<QNetworkAccessManager> nam;

    // The manager is the parent of the returned reply, so tests may leave it undeleted and
    // cleanup() frees it. The path may carry a query string and works with or without a leading
    // slash.
    QNetworkReply* get(const QString& path, const RawHeaders& headers = {}) {
        QNetworkRequest req(server->url(path));
        for (const auto& h : headers) req.setRawHeader(h.first, h.second);
        return nam->get(req);
    }
    QNetworkReply* post(const QString& path, const QByteArray& body, const QByteArray& contentType,
                        const RawHeaders& headers = {}) {
        QNetworkRequest req(server->url(path));
        req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        // setRawHeader replaces an earlier value of the same name, so a Content-Type in this list
        // would override the argument, and a name listed twice keeps its last value.
        for (const auto& h : headers) req.setRawHeader(h.first, h.second);
        return nam->post(req, body);
    }

private slots:
    // QVERIFY returns on failure, so the client is not created when the server cannot listen, and
    // Qt Test then skips the test function itself.
    void init() {
        server = std::make_unique<FakeHttpServer>();
        QVERIFY(server->listen());
        nam = std::make_unique<QNetworkAccessManager>();
    }
    // The client goes first so that unfinished replies, such as open streams, are torn down while
    // their server is alive. Resetting an already empty server pointer does nothing, which lets a
    // test destroy the server itself.
    void cleanup() {
        nam.reset();
        server.reset();
    }

    void baseUrlEndsWithSlash() {
        QVERIFY(server->port() > 0);
        QCOMPARE(server->baseUrl().toString(), QStringLiteral("http://127.0.0.1:%1/").arg(server->port()));
        QCOMPARE(server->url("/api/x.php").toString(), server->baseUrl().toString() + "api/x.php");
    }

    // Headers arrive in the order the client sent them; the test reads them as sent.
    void recordsRequestLineQueryAndHeaders() {
        server->on(Route::get("api/tasks.php"), Reply::json(QJsonObject{{"tasks", QJsonArray()}}));
        // The query mixes a plus sign, which form decoding turns into a space, and %C3%A9, the two
        // UTF-8 bytes of one letter. The raw query must keep both as written, and only
        // queryValue() decodes them.
        QNetworkReply* reply = get("api/tasks.php?limit=600&q=a+b&x=%C3%A9",
                                   {{"X-First", "1"}, {"X-Second", "2"}, {"Authorization", "Bearer tok en"}});
        QVERIFY(waitFinished(reply));
        QCOMPARE(statusOf(reply), 200);
        QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object().value("tasks").isArray(), true);

        QCOMPARE(server->requestCount(), 1);
        const RecordedRequest r = server->lastRequest();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, QString("/api/tasks.php"));
        QCOMPARE(r.rawQuery, QByteArray("limit=600&q=a+b&x=%C3%A9"));
        QCOMPARE(r.queryValue("limit"), QString("600"));
        QCOMPARE(r.queryValue("q"), QString("a b"));
        QCOMPARE(r.queryValue("x"), QString::fromUtf8("é"));
        // The token is the whole rest of the header value, inner space included, not just its
        // first word.
        QCOMPARE(r.bearerToken(), QByteArray("tok en"));
        // Starting at -1 makes a missing header fail the check below. The names are compared with
        // exact case here, and second == first + 1 also demands that nothing was slipped in
        // between the two.
        qsizetype first = -1, second = -1;
        for (qsizetype i = 0; i < r.headers.size(); ++i) {
            if (r.headers[i].first == "X-First") first = i;
            if (r.headers[i].first == "X-Second") second = i;
        }
        QVERIFY(first >= 0 && second == first + 1);
        QCOMPARE(r.header("x-second"), QByteArray("2"));  // look-up ignores case
        QVERIFY(r.receivedAt.isValid());
    }

    // A client library cannot send the same header twice; a raw request can.
    void duplicateHeadersAreKept() {
        server->on(Route::get("dup"), Reply::text("ok"));
        const QByteArray answer = rawExchange(server->port(),
            "GET /dup HTTP/1.1\r\nHost: x\r\nCookie: a=1\r\nX-Tag: one\r\nCookie: VARENOSESSID=abc\r\n"
            "X-Tag: two\r\nConnection: close\r\n\r\n");
        QVERIFY(answer.startsWith("HTTP/1.1 200"));
        const RecordedRequest r = server->lastRequest();
        QCOMPARE(r.headerAll("cookie"), (QList<QByteArray>{"a=1", "VARENOSESSID=abc"}));
        QCOMPARE(r.headerAll("X-Tag"), (QList<QByteArray>{"one", "two"}));
        // The wanted cookie sits in the second Cookie header, so the look-up has to go through all
        // of them rather than stop at the first.
        QCOMPARE(r.cookie("VARENOSESSID"), QByteArray("abc"));
        // Null, not merely empty, marks a cookie that was not sent.
        QVERIFY(r.cookie("missing").isNull());
        QStringList names;
        for (const auto& h : r.headers) names.append(QString::fromLatin1(h.first));
        // Repeated names stay at their own positions instead of being grouped, so the list mirrors
        // the request line by line.
        QCOMPARE(names, (QStringList{"Host", "Cookie", "X-Tag", "Cookie", "X-Tag", "Connection"}));
    }

    void formBodyAndChatAction() {
        server->on(Route::chatAction("bootstrap"), Reply::json(QJsonObject{{"ok", true}}));
        QUrlQuery form;
        form.addQueryItem("action", "bootstrap");
        form.addQueryItem("client_state", "visible");
        form.addQueryItem("known_revisions", "{\"contacts\":\"r1\"}");
        form.addQueryItem("text", "a+b & c=d é");
        // QUrlQuery leaves a plus sign as it is, while a form decoder reads it as a space: "a+b"
        // would come back as "a b". Real spaces are already %20 at this point, so each remaining
        // plus is a literal one and can be replaced.
        const QByteArray body = form.query(QUrl::FullyEncoded).toUtf8().replace("+", "%2B");
        // The action is in the URL and in the body, so both the query and the form look-up below
        // have something to find.
        QNetworkReply* reply = post("modules/chat/api?action=bootstrap", body, "application/x-www-form-urlencoded");
        QVERIFY(waitFinished(reply));
        QCOMPARE(statusOf(reply), 200);

        const RecordedRequest r = server->lastRequest();
        QCOMPARE(r.action(), QString("bootstrap"));
        QCOMPARE(r.queryValue("action"), QString("bootstrap"));
        QCOMPARE(r.formValue("client_state"), QString("visible"));
        QCOMPARE(r.formValue("known_revisions"), QString("{\"contacts\":\"r1\"}"));
        QCOMPARE(r.formValue("text"), QString::fromUtf8("a+b & c=d é"));
        // value() is asked for a field that only the body carries, so it has to look beyond the
        // query.
        QCOMPARE(r.value("client_state"), QString("visible"));
        QCOMPARE(r.form.first().first, QString("action"));  // order as sent
    }

    // The URL has no query here, so the router must have the parsed form body before it can choose
    // a chatAction route. The two counts show that a route given to requestCount() filters by
    // action as well as by path.
    void actionFromBodyOnlyStillRoutes() {
        server->on(Route::chatAction("send_message"), Reply::json(QJsonObject{{"ok", true}}));
        QNetworkReply* reply = post("modules/chat/api", "action=send_message&body=x", "application/x-www-form-urlencoded");
        QVERIFY(waitFinished(reply));
        QCOMPARE(statusOf(reply), 200);
        QCOMPARE(server->requestCount(Route::chatAction("send_message")), 1);
        QCOMPARE(server->requestCount(Route::chatAction("bootstrap")), 0);
    }

    // A bare scalar counts as valid JSON, while "1 2" does not: a complete value followed by more
    // data must be refused, not cut off after the first value.
    void jsonBody_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::newRow("object") << QByteArray("{\"action\":\"x\",\"n\":2}") << true;
        QTest::newRow("array") << QByteArray("[1,2]") << true;
        QTest::newRow("scalar") << QByteArray("\"text\"") << true;
        QTest::newRow("truncated") << QByteArray("{\"action\":") << false;
        QTest::newRow("two values") << QByteArray("1 2") << false;
    }
    void jsonBody() {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        // The charset parameter is there on purpose: the body has to be recognised as JSON
        // although the header is more than the bare media type.
        QNetworkReply* reply = post("modules/chat/public", body, "application/json; charset=UTF-8");
        QVERIFY(waitFinished(reply));
        QCOMPARE(statusOf(reply), 404);  // no route: the fallback answers
        const RecordedRequest r = server->lastRequest();
        // The bytes are kept unchanged even when they do not parse; jsonOk alone reports the
        // failure.
        QCOMPARE(r.body, body);
        QCOMPARE(r.jsonOk, ok);
        // Only this row has members to look up. The number 2 comes back as the text "2", and
        // action() finds its value in the JSON because the URL has none.
        if (QByteArray(QTest::currentDataTag()) == "object") {
            QCOMPARE(r.value("action"), QString("x"));
            QCOMPARE(r.value("n"), QString("2"));
            QCOMPARE(r.action(), QString("x"));
        }
    }

    void multipartFromQHttpMultiPart() {
        server->on(Route::chatAction("send_attachment"), Reply::json(QJsonObject{{"ok", true}}));
        QByteArray fileData;
        // 7 and 256 share no factor, so the pattern runs through all 256 byte values, including
        // NUL, CR and LF. A parser that treats the content as text or lines would damage it.
        for (int i = 0; i < 70000; ++i) fileData.append(char((i * 7) % 256));
        // These 16 bytes look like a part delimiter but are not the boundary the client generates,
        // so they must stay in the file, making it 70016 bytes long.
        fileData.append("\r\n--boundary\r\n\r\n");

        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart field;
        field.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"conversation_id\"");
        field.setBody("12");
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"file\"; filename=\"photo 1.jpg\"");
        file.setHeader(QNetworkRequest::ContentTypeHeader, "image/jpeg");
        file.setBody(fileData);
        multi->append(field);
        multi->append(file);
        QNetworkRequest req(server->url("modules/chat/api?action=send_attachment"));
        QNetworkReply* reply = nam->post(req, multi);
        // The upload reads from the multipart object while the request runs, and post() does not
        // take ownership of it. As a child of the reply it lives exactly as long as needed.
        multi->setParent(reply);
        QVERIFY(waitFinished(reply));
        QCOMPARE(statusOf(reply), 200);

        const RecordedRequest r = server->lastRequest();
        QVERIFY2(r.multipartOk, qPrintable(r.multipartError));
        QCOMPARE(r.action(), QString("send_attachment"));
        QCOMPARE(r.formValue("conversation_id"), QString("12"));
        QCOMPARE(r.files.size(), 1);
        const RecordedFile* f = r.file("file");
        QVERIFY(f);
        QCOMPARE(f->fileName, QString("photo 1.jpg"));
        QCOMPARE(f->contentType, QByteArray("image/jpeg"));
        QCOMPARE(f->data.size(), fileData.size());
        QCOMPARE(f->data, fileData);
    }

    // Two rules explain the results: queued once() replies are used up first, in the order they
    // were added, and after that the newest matching on() route answers. For api/x.php, n=1 gives
    // the 503, n=2 gives "once-2", and n=3 reaches the second handler, which is why calls ends at
    // 1.
    void routingPrecedence() {
        int calls = 0;
        server->on(Route::any("api/*"), Reply::text("wildcard"));
        server->on(Route::get("api/x.php"), Reply::text("first"));
        // The handler holds a reference to a local variable while the server lives on until
        // cleanup(), so requests to this path must be over before the test returns.
        server->on(Route::get("api/x.php"), [&calls](const RecordedRequest& r) {
            ++calls;
            return Reply::text("second " + r.queryValue("n").toUtf8());
        });
        server->once(Route::get("api/x.php"), Reply::error(503, "busy"));
        server->once(Route::get("api/x.php"), Reply::text("once-2"));

        // QVERIFY expands to a plain return and cannot be used in a lambda that returns a value,
        // so a timeout becomes a text that fails the comparison. Both returns spell out QByteArray
        // so that one return type is deduced.
        auto fetch = [this](const QString& path) {
            QNetworkReply* reply = get(path);
            if (!waitFinished(reply)) return QByteArray("timeout");
            return QByteArray(QByteArray::number(statusOf(reply)) + " " + reply->readAll());
        };
        QCOMPARE(fetch("api/x.php?n=1"), QByteArray("503 {\"error\":\"busy\"}"));
        QCOMPARE(fetch("api/x.php?n=2"), QByteArray("200 once-2"));
        QCOMPARE(fetch("api/x.php?n=3"), QByteArray("200 second 3"));
        QCOMPARE(fetch("api/other.php"), QByteArray("200 wildcard"));
        QCOMPARE(fetch("nothing/here"), QByteArray("404 {\"error\":\"not_found\"}"));
        QCOMPARE(calls, 1);

        server->setFallback([](const RecordedRequest&) { return Reply::text("fallback", "text/plain", 418); });
        QCOMPARE(fetch("nothing/here"), QByteArray("418 fallback"));
        // The two once() answers count like the handler's; the wildcard and unrouted requests do
        // not.
        QCOMPARE(server->requestCount(Route::get("api/x.php")), 3);
    }

    void replyHeadersAndCookies() {
        // withHeader() adds and does not replace: the second Set-Cookie must leave the first in
        // place, in the order they were added.
        server->on(Route::post("system/api/mobile/login.php"),
                   Reply::json(QJsonObject{{"token", "t"}})
                       .withHeader("Set-Cookie", "VARENOSESSID=one; Path=/; HttpOnly")
                       .withHeader("Set-Cookie", "VARENOSESSID=two; Path=/")
                       .withHeader("X-Extra", "yes"));
        QNetworkReply* reply = post("system/api/mobile/login.php", "email=a", "application/x-www-form-urlencoded");
        QVERIFY(waitFinished(reply));
        QCOMPARE(statusOf(reply), 200);
        QCOMPARE(reply->rawHeader("X-Extra"), QByteArray("yes"));
        const QByteArray cookies = reply->rawHeader("Set-Cookie");  // the client joins them
        QVERIFY2(cookies.contains("VARENOSESSID=one") && cookies.contains("VARENOSESSID=two"), cookies);
        QVERIFY(cookies.indexOf("one") < cookies.indexOf("two"));
    }

    void redirectIsScripted() {
        server->on(Route::get("old"), Reply::redirect("/new"));
        QNetworkRequest req(server->url("old"));
        // Qt 6 follows redirects by default. It would go on to /new, which has no route, and the
        // test would see the 404 from there instead of the 302.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = nam->get(req);
        QVERIFY(waitFinished(reply));
        QCOMPARE(statusOf(reply), 302);
        QCOMPARE(reply->rawHeader("Location"), QByteArray("/new"));
    }

    // A delayed reply does not hold up the server: a later, undelayed request on another
    // connection is answered first.
    void delayDoesNotBlock() {
        server->on(Route::get("slow"), Reply::text("slow").after(400));
        server->on(Route::get("fast"), Reply::text("fast"));
        QNetworkReply* slow = get("slow");
        // The second request is sent only after the first has reached the server, so the order of
        // arrival is certain before the order of answers is checked.
        QVERIFY(server->waitForRequests(1));
        QNetworkReply* fast = get("fast");
        QVERIFY(waitFinished(fast));
        // Holds because the undelayed exchange completes well within the scripted delay; a much
        // shorter delay would turn this into a race.
        QVERIFY(!slow->isFinished());
        QVERIFY(waitFinished(slow));
        QCOMPARE(slow->readAll(), QByteArray("slow"));
    }

    // A dropped connection reaches the client as a closed connection. The client resends a
    // request whose connection closed before any answer, so the server sees it more than once.
    void dropClosesWithoutAnswer() {
        server->on(Route::post("modules/chat/api"), Reply::drop());
        QNetworkReply* reply = post("modules/chat/api", "action=x", "application/x-www-form-urlencoded");
        QVERIFY(waitFinished(reply));
        QCOMPARE(reply->error(), QNetworkReply::RemoteHostClosedError);
        // With no status line received there is no status code, which statusOf() reports as 0.
        QCOMPARE(statusOf(reply), 0);
        QVERIFY(server->requestCount() >= 1);
        // A resent request must carry its form body again, so every recorded attempt is checked,
        // not only the last.
        for (const RecordedRequest& r : server->requests()) QCOMPARE(r.formValue("action"), QString("x"));
    }

    void dropOnceThenClientResendsAndSucceeds() {
        // The drop is used up by the first attempt, so the client's resend falls through to the
        // lasting route. The count of 2 shows that a dropped request is recorded too.
        server->once(Route::get("flaky"), Reply::drop());
        server->on(Route::get("flaky"), Reply::text("fine"));
        QNetworkReply* reply = get("flaky");
        QVERIFY(waitFinished(reply));
        QCOMPARE(reply->error(), QNetworkReply::NoError);  // the client's own resend got through
        QCOMPARE(reply->readAll(), QByteArray("fine"));
        QCOMPARE(server->requestCount(), 2);
    }

    void truncatedBodyFailsTheClient() {
        // Only 100 of the 1000 body bytes are let through, so the client has to report an error
        // rather than pass off a short body as complete.
        server->on(Route::get("file.bin"), Reply::text(QByteArray(1000, 'x'), "application/octet-stream").truncatedAfter(100));
        QNetworkReply* reply = get("file.bin");
        QVERIFY(waitFinished(reply));
        QVERIFY(reply->error() != QNetworkReply::NoError);
    }

    void hangUntilClientGivesUp() {
        server->on(Route::get("never"), Reply::hang());
        QNetworkRequest req(server->url("never"));
        // The client's own limit of 150 ms ends the wait, since the server will not answer at all.
        req.setTransferTimeout(150);
        QNetworkReply* reply = nam->get(req);
        QVERIFY(waitFinished(reply));
        QVERIFY(reply->error() != QNetworkReply::NoError);
        // The server learns of the closed socket through its event loop, some time after the
        // client has given up, so the count is polled instead of read once.
        QVERIFY(spinUntil([this] { return server->openConnectionCount() == 0; }, 5000));
    }

    // The client sees the first chunk before the second one is written, then the rest.
    void streamedBodyArrivesOverTime() {
        // A QPointer turns null when the stream object is deleted, so the later check cannot touch
        // a dead object. The signal is connected before the request is sent, or the opening could
        // be missed.
        QPointer<HttpStream> opened;
        connect(server.get(), &FakeHttpServer::streamOpened, this, [&opened](HttpStream* s) { opened = s; });
        // The script has no finished(), which leaves the stream open for the events pushed later
        // in the test.
        server->on(Route::get("modules/chat/stream"), Reply::stream().chunk("data: {\"n\":1}\n\n"));
        QNetworkRequest req(server->url("modules/chat/stream"));
        req.setRawHeader("Accept", "text/event-stream");
        QNetworkReply* reply = nam->get(req);
        QByteArray got;
        // Reading here empties the reply's buffer, so readAll() after the finish returns only what
        // is left, and got must be appended to, not overwritten.
        connect(reply, &QNetworkReply::readyRead, this, [&] { got += reply->readAll(); });

        QVERIFY(spinUntil([&] { return got.contains("\"n\":1"); }, 5000));
        QCOMPARE(statusOf(reply), 200);
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QString("text/event-stream"));
        QVERIFY(opened);
        QCOMPARE(server->openStreams(Route::get("modules/chat/stream")).size(), 1);
        QVERIFY(!got.contains("\"n\":2"));

        // The return value is the number of open streams that got the event. The JSON is wrapped
        // as "data: ...", with a blank line that marks the end of the event.
        QCOMPARE(server->pushEvent(Route::get("modules/chat/stream"), QJsonObject{{"n", 2}}), 1);
        QVERIFY(spinUntil([&] { return got.contains("data: {\"n\":2}\n\n"); }, 5000));
        QVERIFY(!reply->isFinished());

        // write() sends the bytes as given, without the framing that pushEvent() adds; a line
        // starting with a colon is a comment in an event stream.
        QVERIFY(opened->write(": comment\n\n"));
        // An orderly end completes the body, so the client finishes with NoError.
        opened->end();
        QVERIFY(waitFinished(reply));
        got += reply->readAll();
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(got, QByteArray("data: {\"n\":1}\n\ndata: {\"n\":2}\n\n: comment\n\n"));
        QCOMPARE(server->openStreams().size(), 0);
    }

    void scriptedChunksWithDelaysThenEnd() {
        // chunk() adds bytes as they are, giving "ab", while event() adds its own "data: "
        // framing. finished() ends the body after the last piece; otherwise the reply would stay
        // open.
        server->on(Route::get("s"), Reply::stream("text/plain").chunk("a").chunk("b", 30).event(QJsonObject{{"k", "v"}}, 30).finished());
        QNetworkReply* reply = get("s");
        QVERIFY(waitFinished(reply));
        QCOMPARE(reply->readAll(), QByteArray("abdata: {\"k\":\"v\"}\n\n"));
    }

    void streamClosesWhenClientLeaves() {
        server->on(Route::get("s"), Reply::stream());
        QNetworkReply* reply = get("s");
        QVERIFY(server->waitForStreams(Route::get("s"), 1));
        // value(0) yields a null pointer for an empty list, where an index would assert.
        QPointer<HttpStream> stream = server->openStreams().value(0);
        // The spy has to exist before the abort, or an early closed signal would be lost.
        QSignalSpy closed(stream.data(), &HttpStream::closed);
        reply->abort();
        QVERIFY(waitForSignals(closed, 0));
        // The stream is still queried after it has reported closed, so the object must outlive
        // that signal; a late write then returns false instead of failing harder.
        QVERIFY(!stream->isOpen());
        QVERIFY(!stream->write("late"));
        QCOMPARE(server->openStreams().size(), 0);
    }

    // The cut reaches the client as the end of the reply. QNetworkAccessManager 6.4 handles a
    // cut chunked body inconsistently: usually RemoteHostClosedError, now and then a normal
    // finish, and under load it may even send the request again by itself. A client must treat
    // "stream ended" and "stream failed" alike; here only the server side and the end are asserted.
    void streamDropCutsTheConnection() {
        server->once(Route::get("s"), Reply::stream().chunk("data: x\n\n"));
        // Gives a request that the client repeats by itself a plain answer, so that it cannot open
        // a second stream and upset the final check for no open streams.
        server->on(Route::get("s"), Reply::error(503, "again"));
        QNetworkReply* reply = get("s");
        QByteArray got;
        connect(reply, &QNetworkReply::readyRead, this, [&] { got += reply->readAll(); });
        QVERIFY(spinUntil([&] { return got == "data: x\n\n"; }, 5000));
        QPointer<HttpStream> stream = server->openStreams().value(0);
        QSignalSpy closed(stream.data(), &HttpStream::closed);
        stream->drop();
        // Checked without spinning the event loop, so drop() must emit closed before it returns,
        // and only once.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!stream->isOpen());
        QVERIFY(!stream->write("late"));
        QVERIFY(waitFinished(reply));
        QVERIFY(server->openStreams().isEmpty());
    }

    void keepAliveServesTwoRequestsOnOneConnection() {
        server->on(Route::get("a"), Reply::text("A"));
        server->on(Route::post("b"), Reply::text("B"));
        QNetworkReply* first = get("a");
        // The first reply must be complete before the second request goes out; two requests in
        // flight would let the client open a second connection.
        QVERIFY(waitFinished(first));
        QNetworkReply* second = post("b", "x=1", "application/x-www-form-urlencoded");
        QVERIFY(waitFinished(second));
        QCOMPARE(second->readAll(), QByteArray("B"));
        const auto reqs = server->requests();
        QCOMPARE(reqs.size(), 2);
        QCOMPARE(reqs[0].connectionId, reqs[1].connectionId);
        QCOMPARE(server->connectionCount(), 1);
        // Sequence numbers start at 1.
        QCOMPARE(reqs[0].sequence, 1);
        QCOMPARE(reqs[1].sequence, 2);
    }

    void pipelinedRequestsAnsweredInOrder() {
        // The first answer is delayed and the second is ready at once, so a server that wrote
        // answers as they became ready would swap them. HTTP/1.1 requires them in request order.
        server->on(Route::get("one"), Reply::text("first").after(50));
        server->on(Route::get("two"), Reply::text("second"));
        const QByteArray answer = rawExchange(server->port(),
            "GET /one HTTP/1.1\r\nHost: x\r\n\r\nGET /two HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        // indexOf gives -1 for a missing text, so a lost answer fails here or in the next check.
        QVERIFY(answer.indexOf("first") > 0);
        QVERIFY(answer.indexOf("second") > answer.indexOf("first"));
        QCOMPARE(server->requests().value(0).connectionId, server->requests().value(1).connectionId);
    }

    void expectContinueWithClient() {
        // Answering with the body size lets the client side prove that all 300000 bytes arrived,
        // and that the interim 100 was not taken for the final status.
        server->on(Route::post("upload"), [](const RecordedRequest& r) { return Reply::text(QByteArray::number(r.body.size())); });
        const QByteArray body(300000, 'z');
        QNetworkReply* reply = post("upload", body, "application/octet-stream", {{"Expect", "100-continue"}});
        QVERIFY(waitFinished(reply));
        QCOMPARE(statusOf(reply), 200);
        QCOMPARE(reply->readAll(), QByteArray("300000"));
    }

    // The interim answer comes before any of the body has been sent.
    void expectContinueSendsInterimAnswer() {
        server->on(Route::post("upload"), [](const RecordedRequest& r) { return Reply::text(r.body); });
        // A plain socket lets the test hold the body back; the network manager gives no such
        // control.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n");
        QByteArray got;
        QVERIFY(spinUntil([&] { got += socket.readAll(); return got.contains("\r\n\r\n"); }, 5000));
        // Exact equality shows that nothing but the interim answer is sent while the body is
        // outstanding.
        QCOMPARE(got, QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
        // A request is recorded only once its body is complete, not when its head has been read.
        QCOMPARE(server->requestCount(), 0);
        socket.write("hello");
        QVERIFY(spinUntil([&] { got += socket.readAll(); return got.endsWith("hello"); }, 5000));
        QVERIFY(got.contains("HTTP/1.1 200 OK"));
    }

    void largeBodyArrivesInPieces() {
        // Replying with a hash lets the client check about 4 MiB of content through a short
        // answer.
        server->on(Route::post("big"), [](const RecordedRequest& r) {
            return Reply::text(QCryptographicHash::hash(r.body, QCryptographicHash::Sha256).toHex());
        });
        // The 17 extra bytes make the size 4194321, no multiple of a usual buffer size, so the
        // last read is a partial one. The memory is uninitialised until the loop below has filled
        // it.
        QByteArray body(4 * 1024 * 1024 + 17, Qt::Uninitialized);
        // i * 31 alone repeats every 256 bytes, which could hide a lost or swapped block. Adding i
        // / 977 shifts the pattern along the way: at i = 977 the byte is 80 instead of 79.
        for (qsizetype i = 0; i < body.size(); ++i) body[i] = char((i * 31 + i / 977) & 0xff);
        QNetworkReply* reply = post("big", body, "application/octet-stream");
        QVERIFY(waitFinished(reply, 20000));
        QCOMPARE(reply->readAll(), QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
        QCOMPARE(server->lastRequest().body.size(), body.size());
    }

    void chunkedRequestBody() {
        server->on(Route::post("c"), [](const RecordedRequest& r) { return Reply::text(r.body); });
        // The chunks "a=1&b" (5 bytes) and "=22" (3 bytes) split a field between its name and
        // value, so the form can be parsed only after they are joined to "a=1&b=22". The chunk
        // extension and the trailer must not leak into the body.
        const QByteArray answer = rawExchange(server->port(),
            "POST /c HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "Connection: close\r\n\r\n5;ext=1\r\na=1&b\r\n3\r\n=22\r\n0\r\nX-Trailer: t\r\n\r\n");
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer);
        QVERIFY(answer.endsWith("a=1&b=22"));
        QCOMPARE(server->lastRequest().formValue("b"), QString("22"));
    }

    void badFramingGets400_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("garbage line") << QByteArray("HELLO\r\n\r\n") << 400;
        QTest::newRow("bad version") << QByteArray("GET / HTTP/9.9\r\n\r\n") << 400;
        QTest::newRow("space in method") << QByteArray("G ET / HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nHost x\r\n\r\n") << 400;
        QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nX-A: 1\r\n  more\r\n\r\n") << 400;
        QTest::newRow("length not a number") << QByteArray("POST / HTTP/1.1\r\nContent-Length: abc\r\n\r\n") << 400;
        QTest::newRow("negative length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n") << 400;
        // Two different lengths, like a length combined with chunked coding in the next row, leave
        // the end of the body ambiguous, so the request is refused rather than one reading chosen.
        QTest::newRow("conflicting lengths")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd") << 400;
        QTest::newRow("length and chunked")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n") << 400;
        QTest::newRow("unknown coding") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n") << 400;
        QTest::newRow("bad chunk size") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n") << 400;
        // After the 2 announced bytes "ab" a line break must follow, but "cd" does.
        QTest::newRow("chunk overruns") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabcd\r\n") << 400;
        // The head never ends with a blank line, so the server has to refuse it on size while
        // still reading.
        QTest::newRow("huge head") << QByteArray("GET / HTTP/1.1\r\nX-Big: " + QByteArray(70000, 'a')) << 431;
        // No body follows, so the refusal has to come from the announced length alone, a number
        // that does not fit in 32 bits.
        QTest::newRow("body too large") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n") << 413;
    }
    void badFramingGets400() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        // The catch-all would answer 200 to whatever gets past the parser, so an error status can
        // come only from the framing checks.
        server->on(Route::any("*"), Reply::text("ok"));
        const QByteArray answer = rawExchange(server->port(), request);
        QVERIFY2(answer.startsWith(QByteArray("HTTP/1.1 " + QByteArray::number(status))), answer.left(80));
        // A refused request leaves no record, so tests that count requests see only well-formed
        // ones.
        QCOMPARE(server->requestCount(), 0);
        // The server is still fine for the next client.
        QNetworkReply* reply = get("after");
        QVERIFY(waitFinished(reply));
        QCOMPARE(reply->readAll(), QByteArray("ok"));
    }

    // Tests run side by side and every fake server takes a free port: a closed server keeps its
    // port, so a test that expects "no server" is refused rather than answered by another's.
    void closedServerKeepsItsPortRefusing() {
        server->on(Route::any("*"), Reply::text("here"));
        // Port and address are read while the server is listening and reused after it has closed.
        const quint16 port = server->port();
        const QUrl address = server->url("x");
        server->close();
        QNetworkReply* refused = nam->get(QNetworkRequest(address));
        QVERIFY(waitFinished(refused));
        QCOMPARE(refused->error(), QNetworkReply::ConnectionRefusedError);
        refused->deleteLater();
        QTcpServer other;
        // A failed listen shows that the closed server still holds the port, not just that nobody
        // answers on it.
        QVERIFY(!other.listen(QHostAddress::LocalHost, port));
        // No route is registered again, so the "here" below also shows that routes survive close()
        // and a new listen().
        QVERIFY(server->listen(port));  // and it comes back on the same address
        QNetworkReply* back = nam->get(QNetworkRequest(address));
        QVERIFY(waitFinished(back));
        QCOMPARE(back->readAll(), QByteArray("here"));
        back->deleteLater();
        // Only destroying the server releases the port; close() does not.
        server.reset();
        QVERIFY(other.listen(QHostAddress::LocalHost, port));  // given back at the end
    }

    void waitForRequestsSignalsAndCounts() {
        // Created before the requests are sent so that it sees both signals.
        QSignalSpy spy(server.get(), &FakeHttpServer::requestReceived);
        server->on(Route::any("*"), Reply::empty());
        QNetworkReply* x = get("x");
        QNetworkReply* y = get("y");
        QVERIFY(server->waitForRequests(2));
        QCOMPARE(spy.count(), 2);
        const auto first = spy.at(0).at(0).value<RecordedRequest>();
        // The two requests are in flight together and may use separate connections, so either can
        // arrive first.
        QVERIFY(first.path == "/x" || first.path == "/y");
        // Both answered and nothing else asked: the server counted each request once.
        QVERIFY(waitFinished(x));
        QVERIFY(waitFinished(y));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(server->requestCount(), 2);
    }

    void recordLimitKeepsTheNewest() {
        // With a limit of 2, the requests a, b and c leave b and c. Numbering goes on past
        // discarded records, so c keeps sequence 3 although it is the second entry.
        server->setRecordLimit(2);
        server->on(Route::any("*"), Reply::empty());
        // Waiting inside the loop fixes the order of arrival, which the checks on positions depend
        // on.
        for (const char* path : {"a", "b", "c"}) QVERIFY(waitFinished(get(path)));
        const auto reqs = server->requests();
        QCOMPARE(reqs.size(), 2);
        QCOMPARE(reqs[0].path, QString("/b"));
        QCOMPARE(reqs[1].sequence, 3);
    }
};

// A class with Q_OBJECT defined in a .cpp file needs its generated moc code included at the end of
// that same file, after the class is complete.
QUILTA_TEST(FakeHttpServerTest)
#include "test_fake_http_server.moc"
