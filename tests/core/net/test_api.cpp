// The HTTP client core: common headers, the reply envelope, redirects, time-outs, the session expiry
// signal, and the address builders. Real HTTP against the fake servers.
#include "api_test_env.h"
#include "core/base/fire_and_forget.h"
#include "core/base/reply_wait.h"
#include "platform/thread_priority.h"
#include "support/test_registry.h"

#include <atomic>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>

using namespace quilta;
using namespace quilta::test;

namespace {

// Counts how often this coroutine resumes, not how often the signal fires. Both arguments are raw
// pointers held across the wait, so the reply and the counter must stay alive until the coroutine
// has ended.
QCoro::Task<void> waitOnReply(QNetworkReply* reply, int* resumed) {
    co_await replyFinished(reply);
    ++*resumed;
}

// Text that is not a JSON object, broken text included, gives an empty map without an error, so a
// mistyped expected body in a data row would stand for {}.
QJsonObject parse(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// Reads a business-server address and notes when it has the answer or the failure.
QCoro::Task<void> readAndNote(QString path, QStringList* notes) {
    try {
        co_await Api::I().dorvexGet(path);
        // Written after the co_await has resumed, so its place in the list shows when the reader
        // acted compared with other notes.
        notes->append(QStringLiteral("read ") + path);
    } catch (const ApiException&) {
        // The exception ends here because the task is started with fireAndForget and has no caller
        // waiting to receive it; the note is the trace it leaves.
        notes->append(QStringLiteral("failed ") + path);
    }
}

// A TCP listener that accepts connections and never says or reads anything.
class SilentServer : public QTcpServer {
public:
    // No port is given, so the system picks a free one; base() reads it back afterwards, and
    // servers in different tests do not compete for a fixed port.
    SilentServer() {
        listen(QHostAddress::LocalHost);
        // One signal can stand for several pending connections, so the loop takes them until
        // nextPendingConnection() returns null. Nothing is ever read from or written to the
        // sockets: a client sees its connection accepted and then silence.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) sockets_.append(s);
        });
    }
    // The scheme decides where the client gets stuck: with https it waits for a TLS handshake that
    // gets no answer, with http it connects, sends its request and waits for a reply.
    QString base(const QString& scheme) const { return QStringLiteral("%1://127.0.0.1:%2/").arg(scheme).arg(serverPort()); }

private:
    // Plain pointers without ownership: QTcpServer is the parent of the sockets it hands out and
    // deletes them with itself, so the connections stay open as long as the test keeps the server.
    QList<QTcpSocket*> sockets_;
};

}  // namespace

// Tests that use the network build an ApiTestEnv, program replies on its fake servers, then drive
// a coroutine with runTask for its result or with failureOf for its ApiException. Api, AppConfig
// and the session expiry bus are reached through shared instances or statics, so settings made in
// a test act beyond the call they were made for. AppConfig takes addresses from environment
// variables, and a change to one takes effect after resetForTest().
class TestApi : public QObject {
    Q_OBJECT
private slots:
    void commonHeadersGoOutInTheirOrder() {
        ApiTestEnv env;
        // The User-Agent is built from these two globals: 3.4.5 and 678 reappear in the header
        // text compared further down.
        appVersionText = QStringLiteral("3.4.5");
        appBuildNumber = QStringLiteral("678");
        env.signIn(QStringLiteral("tok-A"));
        env.servers.chat().on(Route::chatAction(QStringLiteral("ping")), Reply::json(QJsonObject{{"ok", true}}));

        runTask(Api::I().chat(QStringLiteral("ping")));
        const RecordedRequest r = env.servers.chat().lastRequest();
        // Collects the client's own headers in the order they were sent. The network stack adds
        // others, such as Host, which would make a comparison of the whole list depend on Qt. A
        // header sent twice would show up as an extra entry.
        QList<QByteArray> ours;
        for (const auto& h : r.headers) {
            // HTTP header names do not depend on case, so they are matched that way and stored in
            // lower case; the comparison then checks order and presence, not spelling.
            for (const char* name : {"Accept", "X-Quilta-Presence", "X-Quilta-Caps", "User-Agent", "X-Quilta-Dist", "Authorization"})
                if (h.first.compare(name, Qt::CaseInsensitive) == 0) ours.append(h.first.toLower());
        }
        QCOMPARE(ours, (QList<QByteArray>{"accept", "x-quilta-presence", "x-quilta-caps", "user-agent", "x-quilta-dist", "authorization"}));
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        QCOMPARE(r.header("X-Quilta-Presence"), QByteArray("2"));
        QCOMPARE(r.header("X-Quilta-Caps"), QByteArray("self"));
        QCOMPARE(r.header("X-Quilta-Dist"), QByteArray("direct"));
        QCOMPARE(r.header("User-Agent"), QByteArray("VarenoMessenger/3.4.5 (macOS) QUILTA-Qt/678"));
        QCOMPARE(r.bearerToken(), QByteArray("tok-A"));
        // Reading one value would not reveal a second Authorization header, so the number of them
        // is checked too.
        QCOMPARE(r.headerAll("Authorization").size(), 1);

        // Without a token, or with auth off, no Authorization header at all.
        const HeaderList noAuth = Api::I().headers(false);
        // Six common headers less Authorization. The session still has its token here, so it is
        // the false argument that leaves the header out; the last entry left is the one that came
        // just before it in the order above.
        QCOMPARE(noAuth.size(), 5);
        QCOMPARE(noAuth.last().first, QByteArray("X-Quilta-Dist"));
        // Put back by hand, because the two globals outlive this test.
        appVersionText = QStringLiteral("1.0.0");
        appBuildNumber = QStringLiteral("1");
    }

    // The rows are shared by three tests, so each must hold for business-server and chat calls
    // alike. The rules they spell out: the HTTP status alone decides success; a blank body gives
    // {}; an object stays as it is; another JSON value goes under "data"; other text goes under
    // "_raw", trimmed and cut to 300 characters. For a failure the message comes from "message",
    // then "error", then the raw text, then "HTTP" and the status; the code comes from "error",
    // then "reason".
    void theEnvelopeDecodesEveryReply_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QByteArray>("expectedBody");  // JSON text of the decoded map
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");

        // 6 + 988 + 7 = 1001 bytes, well over the limit of 300, so the cut falls inside the
        // filler: what remains is the opening tag and 294 x's.
        const QByteArray html1000 = "<html>" + QByteArray(988, 'x') + "</html>";
        // Sits right on the limit and must come through whole, so a cut that started one character
        // early would be noticed.
        const QByteArray exactly300(300, 'y');
        QTest::newRow("200 empty") << 200 << QByteArray() << true << QByteArray("{}") << QString() << QString();
        // Blanks alone count as an empty body and do not end up under "_raw".
        QTest::newRow("200 blanks") << 200 << QByteArray(" \n\t ") << true << QByteArray("{}") << QString() << QString();
        QTest::newRow("204") << 204 << QByteArray() << true << QByteArray("{}") << QString() << QString();
        QTest::newRow("200 object") << 200 << QByteArray("  {\"a\":1}\n") << true << QByteArray("{\"a\":1}") << QString() << QString();
        QTest::newRow("200 array") << 200 << QByteArray("[1,2]") << true << QByteArray("{\"data\":[1,2]}") << QString() << QString();
        // A JSON null is a value, not an absent body: "data" is present and holds null, while an
        // empty reply has no "data" at all.
        QTest::newRow("200 null") << 200 << QByteArray("null") << true << QByteArray("{\"data\":null}") << QString() << QString();
        QTest::newRow("200 number") << 200 << QByteArray("42") << true << QByteArray("{\"data\":42}") << QString() << QString();
        QTest::newRow("200 text") << 200 << QByteArray("\"hi\"") << true << QByteArray("{\"data\":\"hi\"}") << QString() << QString();
        QTest::newRow("200 false") << 200 << QByteArray("false") << true << QByteArray("{\"data\":false}") << QString() << QString();
        // The text is trimmed before it is stored, so the outer blanks are gone from "_raw" while
        // the inner one stays.
        QTest::newRow("200 not json") << 200 << QByteArray(" plain words ") << true << QByteArray("{\"_raw\":\"plain words\"}") << QString() << QString();
        // JSON that breaks off is not used in part: the whole text is kept as raw text, and a good
        // status still makes the call succeed.
        QTest::newRow("200 truncated json") << 200 << QByteArray("{\"a\":") << true << QByteArray("{\"_raw\":\"{\\\"a\\\":\"}") << QString() << QString();
        // An "ok": false inside a 200 reply raises no exception; the caller gets the map and has
        // to look at the field itself.
        QTest::newRow("200 ok false") << 200 << QByteArray("{\"ok\":false,\"error\":\"x\"}") << true
                                      << QByteArray("{\"error\":\"x\",\"ok\":false}") << QString() << QString();
        // Without JSON to read a message from, the shortened raw text serves as the message, and
        // the code stays empty.
        QTest::newRow("500 long html") << 500 << html1000 << false
                                       << QJsonDocument(QJsonObject{{"_raw", QString::fromLatin1(html1000.left(300))}}).toJson(QJsonDocument::Compact)
                                       << QString::fromLatin1(html1000.left(300)) << QString();
        QTest::newRow("500 exactly 300") << 500 << exactly300 << false
                                         << QJsonDocument(QJsonObject{{"_raw", QString::fromLatin1(exactly300)}}).toJson(QJsonDocument::Compact)
                                         << QString::fromLatin1(exactly300) << QString();
        // With "error" alone, the same text serves as both message and code.
        QTest::newRow("404 error only") << 404 << QByteArray("{\"error\":\"nope\"}") << false << QByteArray("{\"error\":\"nope\"}")
                                        << QStringLiteral("nope") << QStringLiteral("nope");
        // With both keys present they part ways: "message" gives the text to show and "error"
        // gives the code.
        QTest::newRow("404 message and error") << 404 << QByteArray("{\"message\":\"Not here\",\"error\":\"gone\"}") << false
                                               << QByteArray("{\"error\":\"gone\",\"message\":\"Not here\"}") << QStringLiteral("Not here")
                                               << QStringLiteral("gone");
        // "reason" feeds the code but not the message, which falls back to the status.
        QTest::newRow("404 reason only") << 404 << QByteArray("{\"reason\":\"r1\"}") << false << QByteArray("{\"reason\":\"r1\"}")
                                         << QStringLiteral("HTTP 404") << QStringLiteral("r1");
        // A number in "error" is turned into text, so 12 becomes "12" in both places.
        QTest::newRow("404 numeric error") << 404 << QByteArray("{\"error\":12}") << false << QByteArray("{\"error\":12}")
                                           << QStringLiteral("12") << QStringLiteral("12");
        // A 401 ignores the message the server sent and reports "HTTP 401"; the server's text can
        // still be read from the exception's body.
        QTest::newRow("401 with message") << 401 << QByteArray("{\"message\":\"expired\"}") << false << QByteArray("{\"message\":\"expired\"}")
                                          << QStringLiteral("HTTP 401") << QString();
        QTest::newRow("403 plain") << 403 << QByteArray("{\"error\":\"forbidden\"}") << false << QByteArray("{\"error\":\"forbidden\"}")
                                   << QStringLiteral("forbidden") << QStringLiteral("forbidden");
        // An empty list is wrapped under "data" like any list and has no keys to take a message
        // from, so the status text is used.
        QTest::newRow("400 array") << 400 << QByteArray("[]") << false << QByteArray("{\"data\":[]}") << QStringLiteral("HTTP 400") << QString();
        QTest::newRow("503 empty") << 503 << QByteArray() << false << QByteArray("{}") << QStringLiteral("HTTP 503") << QString();
        // A null "message" counts as absent, so the lookup goes on to "error" and does not produce
        // an empty text.
        QTest::newRow("418 null message") << 418 << QByteArray("{\"message\":null,\"error\":\"teapot\"}") << false
                                          << QByteArray("{\"error\":\"teapot\",\"message\":null}") << QStringLiteral("teapot") << QStringLiteral("teapot");
    }
    void theEnvelopeDecodesEveryReply() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, succeeds);
        QFETCH(QByteArray, expectedBody);
        QFETCH(QString, message);
        QFETCH(QString, code);

        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        // Each body is served as text/html, the JSON ones too, so the decoding has to go by the
        // bytes and not by the declared content type.
        env.servers.dorvex().on(Route::get(QStringLiteral("api/thing.php")), Reply::text(body, "text/html", status));
        if (succeeds) {
            const QJsonObject r = runTask(Api::I().dorvexGet(QStringLiteral("api/thing.php")));
            QCOMPARE(r, parse(expectedBody));
        } else {
            const ApiException e = failureOf(Api::I().dorvexGet(QStringLiteral("api/thing.php")));
            QCOMPARE(e.status(), status);
            QCOMPARE(e.message(), message);
            QCOMPARE(e.code(), code);
            // The decoded map travels with the exception, so a caller can read further fields of a
            // failed reply, decoded by the same rules as a successful one.
            QCOMPARE(e.body(), parse(expectedBody));
            // what() must carry the same text as text(), encoded as UTF-8, so code that catches
            // std::exception sees the same words.
            QCOMPARE(QString::fromUtf8(e.what()), e.text());
        }
    }

    // A reader of its own gets the body of a successful reply only, on the decoding worker; a
    // reader that declines leaves the body to the envelope's decoding, and a failed reply ends in
    // the same ApiException as without one.
    void aReaderReadsOnlySuccessfulBodies_data() { theEnvelopeDecodesEveryReply_data(); }
    void aReaderReadsOnlySuccessfulBodies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, succeeds);
        QFETCH(QByteArray, expectedBody);
        QFETCH(QString, message);

        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        env.servers.chat().on(Route::chatAction(QStringLiteral("thing")), Reply::text(body, "text/html", status));
        // Each row runs with a reader that declines and then with one that accepts. The route was
        // set with on(), so it answers both requests.
        for (const bool accepts : {false, true}) {
            // Atomic because the reader counts on the decoding worker while the test reads the
            // value on its own thread.
            std::atomic<int> calls = 0;
            // The returned pointer is the reader's answer: null means it declines and leaves the
            // map to the envelope, non-null means it took the body and filled the map itself. The
            // pointer comes back to the caller in ReadReply::read.
            BodyReader reader = [&calls, accepts](const QByteArray& b, QJsonObject& map) -> std::shared_ptr<const void> {
                ++calls;
                if (!accepts) return nullptr;
                map.insert(QStringLiteral("read"), QString::fromUtf8(b));
                return std::make_shared<const int>(7);
            };
            if (succeeds) {
                const ReadReply r = runTask(Api::I().chatRead(QStringLiteral("thing"), {}, reader));
                // One call even when the reader declines, and also for an empty body: the rows
                // with status 204 and with blanks reach the reader too.
                QCOMPARE(calls.load(), 1);
                if (accepts) {
                    // The reader sees the bytes as they arrived. For " plain words " the outer
                    // blanks are still there, although the envelope would have trimmed them, and
                    // no key from the envelope is mixed in.
                    QCOMPARE(r.map, (QJsonObject{{"read", QString::fromUtf8(body)}}));
                    // The pointer has lost its type on the way, so it has to be cast back to
                    // exactly the type the reader stored, here const int.
                    QCOMPARE(*std::static_pointer_cast<const int>(r.read), 7);
                } else {
                    QCOMPARE(r.map, parse(expectedBody));
                    QVERIFY(!r.read);
                }
            } else {
                const ApiException e = failureOf(Api::I().chatRead(QStringLiteral("thing"), {}, reader));
                // Holds for the accepting reader as well: the body of a failed reply goes straight
                // to the envelope's rules, so a reader need not expect error bodies.
                QCOMPARE(calls.load(), 0);
                QCOMPARE(e.status(), status);
                QCOMPARE(e.message(), message);
                QCOMPARE(e.body(), parse(expectedBody));
            }
        }
    }

    // A body is taken in the parts it arrives in and joined for the decoder: a body that comes in
    // pieces (here a few bytes each, written apart) gives what it gives in one piece, the envelope's
    // rules and a reader of its own alike.
    void aBodyInPiecesDecodesAsAWhole_data() { theEnvelopeDecodesEveryReply_data(); }
    void aBodyInPiecesDecodesAsAWhole() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, succeeds);
        QFETCH(QByteArray, expectedBody);
        QFETCH(QString, message);
        if (status == 204) return;  // a reply without a body has no pieces

        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        Reply pieces = Reply::stream("text/html").withStatus(status);
        // Three bytes at a time: "[1,2]" goes out as "[1," and "2]", so neither piece is valid
        // JSON by itself. The small delay before each later piece keeps the writes apart. An empty
        // body adds no piece, and just the end of the stream is sent.
        for (qsizetype at = 0; at < body.size(); at += 3) pieces.chunk(body.mid(at, 3), at == 0 ? 0 : 2);
        pieces.finished();
        env.servers.dorvex().on(Route::get(QStringLiteral("api/pieces.php")), pieces);
        env.servers.chat().on(Route::chatAction(QStringLiteral("pieces")), pieces);
        if (succeeds) {
            QCOMPARE(runTask(Api::I().dorvexGet(QStringLiteral("api/pieces.php"))), parse(expectedBody));
            BodyReader reader = [](const QByteArray& b, QJsonObject& map) -> std::shared_ptr<const void> {
                map.insert(QStringLiteral("read"), QString::fromUtf8(b));
                return std::make_shared<const int>(1);
            };
            const ReadReply r = runTask(Api::I().chatRead(QStringLiteral("pieces"), {}, reader));
            // The reader gets one joined array rather than a call for each piece; otherwise the
            // map would hold a fragment of the body.
            QCOMPARE(r.map, (QJsonObject{{"read", QString::fromUtf8(body)}}));
        } else {
            const ApiException e = failureOf(Api::I().dorvexGet(QStringLiteral("api/pieces.php")));
            QCOMPARE(e.status(), status);
            QCOMPARE(e.message(), message);
            QCOMPARE(e.body(), parse(expectedBody));
        }
    }

    // Bodies are read on the decoding worker, which runs behind the UI thread (a lower priority of
    // its own on Linux).
    void theDecodingWorkerRunsBehindTheUiThread() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        env.servers.chat().on(Route::chatAction(QStringLiteral("thing")), Reply::json(QJsonObject{{"a", 1}}));
        // Shared between the test and the reader, which writes it on the worker. It stays empty
        // when the platform gives no value, which is why it is an optional.
        auto seen = std::make_shared<std::optional<int>>();
        BodyReader reader = [seen](const QByteArray&, QJsonObject&) -> std::shared_ptr<const void> {
            *seen = currentThreadNice();
            // Declining leaves the body to the envelope, so the map checked below is the ordinary
            // decoded reply.
            return nullptr;
        };
        const ReadReply r = runTask(Api::I().chatRead(QStringLiteral("thing"), {}, reader));
        QCOMPARE(r.map, (QJsonObject{{"a", 1}}));
        // Read on the thread that runs the test, which plays the part of the UI thread here.
        const std::optional<int> ui = currentThreadNice();
#if defined(__linux__)
        QVERIFY(seen->has_value());
        // On Linux a higher nice value means a lower priority. The maximum covers a test run that
        // was itself started with a high value: at 19 the worker is expected to stay at 19, since
        // it does not move ahead of the UI thread.
        QCOMPARE(**seen, std::max(*ui, kBackgroundThreadNice));
#endif
    }

    // The decoder reads the received bytes in place; whatever the body, it must give what reading
    // it as text gives: the text trimmed, then parsed as one JSON value.
    void decodingTheBytesGivesWhatTheTextGives_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("object") << QByteArray("{\"a\":1,\"b\":[true,null]}");
        QTest::newRow("list") << QByteArray("[1,\"x\",{}]");
        QTest::newRow("spaces around") << QByteArray(" \r\n\t{\"a\":\"b\"}\n ");
        // These two characters are not white space to a JSON parser, but QString::trimmed()
        // removes them, so the decoder has to skip them as well.
        QTest::newRow("vertical tab and form feed around") << QByteArray("\v\f{\"a\":2}\f\v");
        // One character made of two bytes (c2 a0). Trimming the text removes it, while a check for
        // single-byte blanks would miss it.
        QTest::newRow("no-break space before") << QByteArray("\xc2\xa0{\"a\":3}");
        QTest::newRow("line separator after") << QByteArray("[4]\xe2\x80\xa8");
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{\"a\":5}");
        // Invalid bytes turn into replacement characters when read as text, so the expected string
        // holds those and not the raw bytes.
        QTest::newRow("bad UTF-8 inside a text") << QByteArray("{\"a\":\"x\xff\xfey\"}");
        QTest::newRow("two objects") << QByteArray("{\"a\":1}{\"b\":2}");
        QTest::newRow("object then garbage") << QByteArray("{\"a\":1}]");
        QTest::newRow("lists glued") << QByteArray("[1],[2]");
        QTest::newRow("truncated") << QByteArray("{\"a\":[1,2");
        QTest::newRow("text") << QByteArray(" \"a\" ");
        QTest::newRow("number") << QByteArray("42");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("html") << QByteArray("<html><body>") + QByteArray(400, 'x') + QByteArray("</body></html>");
        QTest::newRow("only spaces") << QByteArray(" \n\t ");
        QTest::newRow("only no-break spaces") << QByteArray("\xc2\xa0\xc2\xa0");
        QTest::newRow("empty") << QByteArray();
        // Together with the bracket the expectation adds around the text this makes 1024 levels,
        // the deepest nesting Qt's JSON parser accepts.
        QTest::newRow("deep lists") << QByteArray(1023, '[') + QByteArray(1023, ']');
    }
    void decodingTheBytesGivesWhatTheTextGives() {
        QFETCH(QByteArray, body);
        const QString text = QString::fromUtf8(body).trimmed();
        QJsonObject expected;
        // A body that is blank once trimmed skips the parsing and leaves the expected map empty.
        if (!text.isEmpty()) {
            QJsonParseError error{};
            // Qt's parser takes an object or a list as a document, not a bare value. Inside added
            // brackets 42 becomes [42] and can be read, and the value is then taken out again.
            const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
            // The size check is needed because of the added brackets: "[1],[2]" becomes a valid
            // list of two, though the text was not one JSON value. Such a body belongs under
            // "_raw".
            if (error.error == QJsonParseError::NoError && doc.array().size() == 1) {
                const QJsonValue v = doc.array().at(0);
                expected = v.isObject() ? v.toObject() : QJsonObject{{"data", v}};
            } else {
                expected = QJsonObject{{"_raw", text.left(300)}};
            }
        }
        QCOMPARE(Api::decodeBody(body), expected);
        // result() waits for the background decoding to end, so both ways into the decoder are
        // held to the same expected map.
        QCOMPARE(Api::decodeInBackground(body).result(), expected);
    }

    void badBodiesNeverCrashTheDecoder() {
        // The first body is built with its length because it contains a zero byte, which would end
        // it early if read as a C string. The long run of opening brackets nests far deeper than a
        // parser may follow and must be refused without using up the stack.
        for (const QByteArray& b : {QByteArray("\xff\xfe\x00garbage", 10), QByteArray("[1,2"), QByteArray("]"), QByteArray("1,2"),
                                    QByteArray("{\"a\":1}{\"b\":2}"), QByteArray(100000, '['), QByteArray("\"unterminated")}) {
            const QJsonObject r = Api::decodeBody(b);
            QVERIFY(r.contains(QStringLiteral("_raw")) || r.contains(QStringLiteral("data")));
            // A missing key reads as an empty string, so this also passes for bodies that were
            // stored under "data".
            QVERIFY(r.value(QStringLiteral("_raw")).toString().size() <= 300);
        }
        QCOMPARE(Api::decodeBody(QByteArray(" \"a\" ")), (QJsonObject{{"data", "a"}}));
    }

    void redirectsAreNotFollowed() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok-R"));
        // A redirect to another of our servers and to another host entirely.
        env.servers.dorvex().on(Route::get(QStringLiteral("api/a.php")), Reply::redirect(env.servers.chat().url(QStringLiteral("landing")).toString()));
        env.servers.dorvex().on(Route::get(QStringLiteral("api/b.php")), Reply::redirect(QStringLiteral("https://elsewhere.example/x"), 301));
        // The target would answer if it were asked, so following the redirect would turn the
        // failure into a success and show up in the request count.
        env.servers.chat().on(Route::any(QStringLiteral("landing")), Reply::json(QJsonObject{{"landed", true}}));

        const ApiException a = failureOf(Api::I().dorvexGet(QStringLiteral("api/a.php")));
        // A redirect ends as an ApiException with its own status, 302 here and 301 below; it is
        // not treated as a successful reply with an empty body.
        QCOMPARE(a.status(), 302);
        const ApiException b = failureOf(Api::I().dorvexGet(QStringLiteral("api/b.php")));
        QCOMPARE(b.status(), 301);
        QCOMPARE(env.servers.chat().requestCount(), 0);
    }

    // A test waits on replyTaken for a reply it cannot see otherwise (a late one that must change
    // nothing): it comes once per reply, answered or failed, after the reader has acted on it.
    void replyTakenComesAfterTheReaderActed() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        // The delay makes the replies arrive in the opposite order to the calls: this read starts
        // first and ends second.
        env.servers.dorvex().on(Route::get(QStringLiteral("api/late.php")), Reply::json(QJsonObject{{"a", 1}}).after(100));
        env.servers.dorvex().on(Route::get(QStringLiteral("api/fail.php")), Reply::error(500));
        QStringList notes;
        QList<QUrl> taken;
        connect(&Api::I(), &Api::replyTaken, this, [&](const QUrl& url) {
            notes.append(QStringLiteral("taken ") + url.path());
            taken.append(url);
        });
        fireAndForget(readAndNote(QStringLiteral("api/late.php"), &notes));
        fireAndForget(readAndNote(QStringLiteral("api/fail.php"), &notes));
        QVERIFY(waitUntil([&] { return taken.size() == 2; }, 5000));
        // In each pair the reader's note comes before the signal, for a failure as well as for a
        // success. A test that has seen the signal can therefore check what the reader did without
        // waiting longer.
        QCOMPARE(notes, (QStringList{"failed api/fail.php", "taken /api/fail.php", "read api/late.php", "taken /api/late.php"}));
        // The signal carries the full address including the port, which tells the fake servers
        // apart when the paths are alike.
        QCOMPARE(taken.first().port(), int(env.servers.dorvex().port()));
    }

    void transportFailuresHaveStatusZero() {
        ApiTestEnv env;
        env.servers.dorvex().on(Route::get(QStringLiteral("api/drop.php")), Reply::drop());
        const ApiException dropped = failureOf(Api::I().dorvexGet(QStringLiteral("api/drop.php")));
        // Status 0 stands for a request that got no usable HTTP reply. The message is then filled
        // from the transport error, and there is no body to decode.
        QCOMPARE(dropped.status(), 0);
        QVERIFY(!dropped.message().isEmpty());
        QVERIFY(dropped.body().isEmpty());

        // Ten of the 5000 bytes arrive. A body that stops short counts as a transport failure and
        // is not handed over as a short raw text.
        env.servers.dorvex().on(Route::get(QStringLiteral("api/cut.php")), Reply::text(QByteArray(5000, 'z')).truncatedAfter(10));
        const ApiException cut = failureOf(Api::I().dorvexGet(QStringLiteral("api/cut.php")));
        QCOMPARE(cut.status(), 0);

        // Nobody listens on the card server any more.
        const QString vesto = AppConfig::vestoBase();
        // With the listener closed the connection is refused, a failure that comes before any byte
        // is exchanged, unlike the two above.
        env.servers.vesto().close();
        const ApiException refused = failureOf(Api::I().vestoRequest("GET"));
        QCOMPARE(refused.status(), 0);
        QVERIFY(!refused.message().isEmpty());
        Q_UNUSED(vesto);
    }

    void aReplyThatNeverComesTimesOut() {
        ApiTestEnv env;
        env.servers.dorvex().on(Route::get(QStringLiteral("api/slow.php")), Reply::hang());
        // The last argument limits this call alone; the client's own settings have not been
        // touched yet.
        const ApiException e = failureOf(Api::I().dorvexGet(QStringLiteral("api/slow.php"), {}, 150));
        QCOMPARE(e.status(), 0);
        QCOMPARE(e.message(), QStringLiteral("Receiving timed out"));

        // The client's own receive time-out applies to chat actions that set none.
        ApiTimeouts t;
        t.receiveMs = 150;
        Api::I().client().setTimeouts(t);
        env.servers.chat().on(Route::chatAction(QStringLiteral("slow")), Reply::hang());
        QCOMPARE(failureOf(Api::I().chat(QStringLiteral("slow"))).message(), QStringLiteral("Receiving timed out"));

        // A reply that keeps coming in pieces is not cut off while it flows.
        Reply streamed = Reply::stream("application/json");
        streamed.chunk("{\"a\"", 150).chunk(":", 150).chunk("1", 150).chunk("}", 150).finished();
        env.servers.dorvex().on(Route::get(QStringLiteral("api/trickle.php")), streamed);
        // The four pieces take about 600 ms together, more than the 400 allowed, yet each gap is
        // about 150. The limit therefore applies to the silence between pieces and not to the
        // whole transfer.
        QCOMPARE(runTask(Api::I().dorvexGet(QStringLiteral("api/trickle.php"), {}, 400)), (QJsonObject{{"a", 1}}));
    }

    void aReplyThatEndsTwiceResumesItsWaiterOnce() {
        // Aborted before its request started, a reply still sends it and reports its end a
        // second time; by then the coroutine that waited on it is gone.
        ApiTestEnv env;
        env.servers.dorvex().on(Route::get(QStringLiteral("api/slow.php")), Reply::hang());
        QNetworkAccessManager nam;
        // Made with a manager of its own instead of through Api, so that the test holds the reply
        // and can report its end by hand.
        QNetworkReply* reply = nam.get(QNetworkRequest(env.servers.dorvex().url(QStringLiteral("api/slow.php"))));
        int resumed = 0;
        {
            // The coroutine runs at once as far as its co_await, so it is already listening to the
            // reply when this line is done, with the counter still at 0.
            QCoro::Task<void> waiting = waitOnReply(reply, &resumed);
            QCOMPARE(resumed, 0);
            emit reply->finished();
            QCOMPARE(resumed, 1);
        }  // the finished coroutine's frame is freed here
        // The end is reported again when there is no coroutine left to resume. A connection left
        // over from the first wait would reach into the freed frame here.
        emit reply->finished();
        QCOMPARE(resumed, 1);
        // abort() makes the reply report its end by itself, which covers the real way a further
        // report comes about besides the signal sent by hand.
        reply->abort();
        QCOMPARE(resumed, 1);
        delete reply;
    }

    void aRequestTimedOutBeforeItStartedFailsWithTheTimeOut() {
        ApiTestEnv env;
        ManualClock& clock = env.useManualClock(1'700'000'000'000);
        env.servers.dorvex().on(Route::get(QStringLiteral("api/early.php")), Reply::json(QJsonObject{{"ok", true}}));
        ApiTimeouts t;
        t.connectMs = 1000;
        Api::I().client().setTimeouts(t);
        QCoro::Task<QJsonObject> pending = Api::I().dorvexGet(QStringLiteral("api/early.php"));
        // Moves 1500 past the start against a limit of 1000, so the time-out fires while the
        // request has not been handed to the network yet.
        clock.advance(1500);  // before the event loop ever ran
        // The task is moved in because failureOf takes it over and waits for it; the name must not
        // be used afterwards.
        QCOMPARE(failureOf(std::move(pending)).message(), QStringLiteral("Connection timed out"));
        // The aborted reply may report its end a second time, later, from the network thread,
        // and that must resume nothing: nothing in the client tells when or whether it comes, so
        // this gives it the time.
        QTest::qWait(200);
    }

    void aConnectionThatNeverGetsGoingTimesOut() {
        ApiTestEnv env;
        SilentServer silent;
        // TLS against a listener that never answers: the connection is never established.
        qputenv("QUILTA_DORVEX_URL", silent.base(QStringLiteral("https")).toUtf8());
        // Makes AppConfig read the variables again; without it the client would go on using the
        // address of the fake server.
        AppConfig::resetForTest();
        ApiTimeouts t;
        // The listener does accept the TCP connection. The message expected below shows that an
        // unfinished TLS handshake still counts as connecting, so this limit applies and not the
        // one for receiving.
        t.connectMs = 200;
        Api::I().client().setTimeouts(t);
        const ApiException e = failureOf(Api::I().dorvexGet(QStringLiteral("api/x.php")));
        QCOMPARE(e.status(), 0);
        QCOMPARE(e.message(), QStringLiteral("Connection timed out"));
    }

    void anUploadThatStallsIsCutOff() {
        ApiTestEnv env;
        SilentServer silent;  // accepts, never reads: the body stalls once the buffers are full
        qputenv("QUILTA_DORVEX_URL", silent.base(QStringLiteral("http")).toUtf8());
        AppConfig::resetForTest();
        // Qt takes the whole body into its own buffer at once, so the stall shows as a reply
        // that never comes.
        const QJsonObject big{{"blob", QString(16 * 1024 * 1024, QLatin1Char('b'))}};
        // The time-out of 300 is given with the call and covers the wait for a reply, which is why
        // the message speaks of receiving although the server has not read the body.
        const ApiException e = failureOf(Api::I().dorvexPost(QStringLiteral("api/upload.php"), {.json = JsonBody(big), .timeoutMs = 300}));
        QCOMPARE(e.status(), 0);
        QCOMPARE(e.message(), QStringLiteral("Receiving timed out"));
    }

    void unauthorizedRepliesSignalExpiryOncePerWindow() {
        ApiTestEnv env;
        // The clock is moved by hand, so the test can step through the signal's time window
        // without waiting for it.
        ManualClock& clock = env.useManualClock(1'000'000);
        env.signIn(QStringLiteral("tok-E"));
        env.servers.chat().on(Route::chatAction(QStringLiteral("x")), Reply::error(401, QString(), QStringLiteral("expired")));
        QSignalSpy expired(&SessionExpiryBus::I(), &SessionExpiryBus::expired);

        for (int i = 0; i < 3; ++i) {
            // The signal is limited, not the failures: each of the three calls still ends with its
            // own 401.
            const ApiException e = failureOf(Api::I().chat(QStringLiteral("x")));
            QCOMPARE(e.status(), 401);
            QCOMPARE(e.message(), QStringLiteral("HTTP 401"));
            clock.setNow(clock.nowMs() + 1000);
        }
        QTRY_COMPARE(expired.size(), 1);
        // Counted from the start, the failures at 0, 1000 and 2000 raise one signal between them,
        // and the one at 3500 raises the second.
        clock.setNow(1'000'000 + 3500);
        failureOf(Api::I().chat(QStringLiteral("x")));
        QTRY_COMPARE(expired.size(), 2);
    }

    void lateRepliesOfAnOldTokenRaiseNoSignal() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("old"));
        // The delay leaves room to sign in again while the request is on its way.
        env.servers.chat().on(Route::chatAction(QStringLiteral("late")), Reply::error(401).after(300));
        env.servers.dorvex().on(Route::get(QStringLiteral("api/late.php")),
                                Reply::error(403, QStringLiteral("ios_organization_required")).after(300));
        QSignalSpy expired(&SessionExpiryBus::I(), &SessionExpiryBus::expired);

        auto chat = Api::I().chat(QStringLiteral("late"));
        auto dorvex = Api::I().dorvexGet(QStringLiteral("api/late.php"));
        // Both requests must have reached their servers before the account changes; otherwise they
        // might go out with the new token and the test would check something else.
        QVERIFY(env.servers.chat().waitForRequests(1));
        QVERIFY(env.servers.dorvex().waitForRequests(1));
        env.signIn(QStringLiteral("new"));  // another account while both are in flight
        // The callers still get their failures; it is just the signal that is held back for a
        // token no longer in use.
        QCOMPARE(failureOf(std::move(chat)).status(), 401);
        QCOMPARE(failureOf(std::move(dorvex)).status(), 403);
        // Lets queued events run first, so that a signal on its way would be counted before the
        // check for zero.
        QCoreApplication::processEvents();
        QCOMPARE(expired.size(), 0);
    }


    void addressesAreJoinedWithOneSlash_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("modules/chat/api") << QStringLiteral("https://chat.example/base/modules/chat/api");
        // The slashes at the start go, while double slashes inside the path and the one at its end
        // stay as given.
        QTest::newRow("leading slashes") << QStringLiteral("///a//b/") << QStringLiteral("https://chat.example/base/a//b/");
        QTest::newRow("empty") << QString() << QStringLiteral("https://chat.example/base/");
    }
    void addressesAreJoinedWithOneSlash() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // The base ends in two slashes on purpose; the joined address must still have a single one
        // at the seam.
        qputenv("QUILTA_CHAT_URL", "https://chat.example/base//");
        AppConfig::resetForTest();
        QCOMPARE(AppConfig::chat(path), expected);
        // The variable is removed and the addresses are read again, so later tests do not inherit
        // this base.
        qunsetenv("QUILTA_CHAT_URL");
        AppConfig::resetForTest();
    }

    void chatAddressesAreMadeAbsolute_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        // An empty address stays empty and does not turn into the chat base, so a caller can still
        // tell that there is none.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("https") << QStringLiteral("https://cdn.example/a.png") << QStringLiteral("https://cdn.example/a.png");
        QTest::newRow("http") << QStringLiteral("http://cdn.example/a.png") << QStringLiteral("http://cdn.example/a.png");
        QTest::newRow("path") << QStringLiteral("/uploads/a.png") << QStringLiteral("https://chat.example/uploads/a.png");
        // The scheme is matched with its case, so capital letters make the text count as a path
        // and the base is put in front of it.
        QTest::newRow("capital scheme") << QStringLiteral("HTTPS://x/a") << QStringLiteral("https://chat.example/HTTPS://x/a");
    }
    void chatAddressesAreMadeAbsolute() {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        qputenv("QUILTA_CHAT_URL", "https://chat.example");
        AppConfig::resetForTest();
        QCOMPARE(AppConfig::absChat(url), expected);
        // A base given without a slash at its end gains one, which the joining of paths relies on.
        QCOMPARE(AppConfig::chatBase(), QStringLiteral("https://chat.example/"));
        qunsetenv("QUILTA_CHAT_URL");
        AppConfig::resetForTest();
    }

    void builtInAddressesAreHttps() {
        // With the variables gone, the reset falls back to the addresses built into the program,
        // which are what this test is about.
        for (const char* name : {"QUILTA_CHAT_URL", "QUILTA_DORVEX_URL", "QUILTA_VESTO_URL"}) qunsetenv(name);
        AppConfig::resetForTest();
        for (const QString& base : {AppConfig::chatBase(), AppConfig::dorvexBase(), AppConfig::vestoBase()}) {
            QVERIFY2(base.startsWith(QLatin1String("https://")), qPrintable(base));
            QVERIFY(base.endsWith(QLatin1Char('/')));
        }
        QVERIFY(!AppConfig::dorvexHost().isEmpty());
    }

    void exceptionCodesAndTexts() {
        // Without a message the text is made from the status, 0 for a transport failure included,
        // so it is not empty.
        QCOMPARE(ApiException(0, QString()).text(), QStringLiteral("HTTP 0"));
        QCOMPARE(ApiException(502, QString()).text(), QStringLiteral("HTTP 502"));
        // A null "error" counts as absent, and the code is then taken from "reason".
        QCOMPARE(ApiException(400, QStringLiteral("m"), QJsonObject{{"error", QJsonValue::Null}, {"reason", "r"}}).code(), QStringLiteral("r"));
        // A value that is not text is turned into text, so true becomes "true".
        QCOMPARE(ApiException(400, QStringLiteral("m"), QJsonObject{{"error", true}}).code(), QStringLiteral("true"));
        QCOMPARE(ApiException(400, QStringLiteral("m")).code(), QString());
    }
};

QUILTA_TEST(TestApi)
#include "test_api.moc"
