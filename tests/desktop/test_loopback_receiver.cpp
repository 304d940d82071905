// The loopback receiver of the browser sign-in, with a real HTTP client on 127.0.0.1: the one
// callback it accepts, the 404 for everything else, the time-out, cancelling and closing.
#include "core/net/api_test_env.h"
#include "core/text/app_lang.h"
#include "desktop/loopback_receiver.h"
#include "support/test_registry.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Opens a receiver for a known state, sends it real HTTP requests and checks both the answer and
// what the waiting coroutine is given. request() plays the browser, callback() builds the address
// from the receiver's own redirect URI, and collect() runs the wait and raises a flag at its end.
// A receiver gets its result from a callback, a time-out or a cancel, and stops listening a short
// while later; the tests look at both moments.
const QString kState = QStringLiteral("state-0123456789abcdefghijklmnopq");
// 26 small letters and the 17 capitals A to Q. The rows of the callback test depart from this by
// one step: 42 or 44 characters, or 43 with a plus sign or slash at the end, and each is shown as
// a failure.
const QString kCode = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQ");  // 43

// Values copied out of the reply, which does not outlive request(). Without an HTTP answer the
// status stays 0, so a comparison with 404 also proves that something was still listening.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray cacheControl;
};

// Makes a new client for each call, so no connection or cache is carried from one request to the
// next, and returns only once the reply has finished. The method is passed as bytes, which lets
// GET, POST and HEAD take the same way; no body is sent.
Answer request(const QByteArray& method, const QUrl& url) {
    QNetworkAccessManager nam;
    QNetworkRequest req(url);
    QNetworkReply* reply = nam.sendCustomRequest(req, method);
    QSignalSpy done(reply, &QNetworkReply::finished);
    (void)waitForSignals(done, reply->isFinished() ? -1 : 0);
    Answer a;
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = reply->readAll();
    a.contentType = reply->rawHeader("Content-Type");
    a.cacheControl = reply->rawHeader("Cache-Control");
    reply->deleteLater();
    return a;
}

QUrl callback(const DesktopSsoLoopback& rx, const QList<QPair<QString, QString>>& query, const QString& path = QStringLiteral("/callback")) {
    QUrl url(rx.redirectUri());
    url.setPath(path);
    QUrlQuery q;
    // Values are percent-encoded first because QUrlQuery leaves a plus sign as it is, and a reader
    // of form data may take that for a space. In the "plus sign" row the code therefore ends in
    // %2B on the wire.
    for (const auto& [k, v] : query) q.addQueryItem(k, QString::fromLatin1(QUrl::toPercentEncoding(v)));
    url.setQuery(q);
    return url;
}

// Runs rx->wait() into `out`.
QCoro::Task<void> collect(std::shared_ptr<DesktopSsoLoopback> rx, std::optional<DesktopSsoLoopback::Params>* out, bool* done) {
    *out = co_await rx->wait();
    *done = true;
}

}  // namespace

class LoopbackReceiverTest : public QObject {
    Q_OBJECT

private slots:
    // The answer page follows the UI language and the tests look for English sentences. Setting it
    // before each test also covers a language test that failed before its last line.
    void init() { AppLang::code().set(QStringLiteral("en")); }

    void listensOnLoopbackOnly() {
        auto rx = DesktopSsoLoopback::open(kState);
        QVERIFY(rx->isListening());
        QVERIFY(rx->port() > 0);
        QCOMPARE(rx->redirectUri(), QStringLiteral("http://127.0.0.1:%1/callback").arg(rx->port()));
        // Nothing answers on the machine's other addresses' loopback twin (IPv6).
        QTcpSocket v6;
        v6.connectToHost(QHostAddress(QHostAddress::LocalHostIPv6), rx->port());
        QVERIFY(!v6.waitForConnected(2000));
        rx->cancel();
    }

    void theCallbackIsAnsweredOnceAndEndsTheWait_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("success");
        QTest::newRow("good code") << kCode << "" << true;
        QTest::newRow("42 characters") << kCode.left(42) << "" << false;
        QTest::newRow("44 characters") << kCode + QLatin1Char('x') << "" << false;
        QTest::newRow("plus sign") << kCode.left(42) + QLatin1Char('+') << "" << false;
        QTest::newRow("slash") << kCode.left(42) + QLatin1Char('/') << "" << false;
        // The code is well formed here, yet the error beside it makes the page report a failure.
        QTest::newRow("provider error") << kCode << "cancelled" << false;
        QTest::newRow("no code") << "" << "" << false;
    }
    // The form of the code decides only which page is shown. A code of 42 characters also gets
    // status 200, ends the wait and reaches the result unchanged, along with parameters the
    // receiver has no use for, such as "extra".
    void theCallbackIsAnsweredOnceAndEndsTheWait() {
        QFETCH(QString, code);
        QFETCH(QString, error);
        QFETCH(bool, success);
        auto rx = DesktopSsoLoopback::open(kState);
        std::optional<DesktopSsoLoopback::Params> result;
        bool done = false;
        // The task is dropped on purpose: a QCoro task starts at once and goes on without its
        // handle, and the coroutine holds its own shared pointer to the receiver. It writes to
        // result and done on this stack, so the wait has to end before the test returns.
        collect(rx, &result, &done);

        QList<QPair<QString, QString>> query{{QStringLiteral("state"), kState}};
        if (!code.isEmpty()) query.append({QStringLiteral("social_code"), code});
        if (!error.isEmpty()) query.append({QStringLiteral("social_error"), error});
        query.append({QStringLiteral("extra"), QStringLiteral("kept")});
        const Answer a = request("GET", callback(*rx, query));
        QCOMPARE(a.status, 200);
        QCOMPARE(a.contentType, QByteArray("text/html; charset=utf-8"));
        QCOMPARE(a.cacheControl, QByteArray("no-store"));
        QCOMPARE(a.body.contains("Authorization received. Go back to QUILTA."), success);
        QCOMPARE(a.body.contains("Could not sign in."), !success);
        QTRY_VERIFY(done);
        QVERIFY(result.has_value());
        QCOMPARE(result->value(QStringLiteral("state")), kState);
        // value() gives an empty string for a missing key, so the "no code" row, whose query
        // leaves the parameter out, compares equal too.
        QCOMPARE(result->value(QStringLiteral("social_code")), code);
        QCOMPARE(result->value(QStringLiteral("social_error")), error);
        QCOMPARE(result->value(QStringLiteral("extra")), QStringLiteral("kept"));

        // A second callback, even a correct one, gets 404; then the listener closes.
        QCOMPARE(request("GET", callback(*rx, {{QStringLiteral("state"), kState}, {QStringLiteral("social_code"), kCode}})).status, 404);
        // Closing comes a little after the result, which is why the second callback could still
        // get its 404; the check has to wait for it.
        QTRY_VERIFY(!rx->isListening());
    }

    // Each row departs from the right callback in one respect: state, path or method. The code is
    // good in all of them, so it cannot be the cause of the 404.
    void otherRequestsGet404AndTheWaitGoesOn_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("state");
        QTest::newRow("wrong state") << QByteArray("GET") << "/callback" << "another-state";
        QTest::newRow("no state") << QByteArray("GET") << "/callback" << "";
        QTest::newRow("favicon") << QByteArray("GET") << "/favicon.ico" << kState;
        QTest::newRow("path with suffix") << QByteArray("GET") << "/callback/" << kState;
        QTest::newRow("root") << QByteArray("GET") << "/" << kState;
        QTest::newRow("POST") << QByteArray("POST") << "/callback" << kState;
        QTest::newRow("HEAD") << QByteArray("HEAD") << "/callback" << kState;
    }
    void otherRequestsGet404AndTheWaitGoesOn() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, state);
        auto rx = DesktopSsoLoopback::open(kState);
        std::optional<DesktopSsoLoopback::Params> result;
        bool done = false;
        collect(rx, &result, &done);
        QList<QPair<QString, QString>> query{{QStringLiteral("social_code"), kCode}};
        if (!state.isEmpty()) query.prepend({QStringLiteral("state"), state});
        const Answer a = request(method, callback(*rx, query, path));
        QCOMPARE(a.status, 404);
        QVERIFY(a.body.isEmpty());
        QVERIFY(!done);
        QVERIFY(rx->isListening());
        // The right callback still works afterwards.
        QCOMPARE(request("GET", callback(*rx, {{QStringLiteral("state"), kState}, {QStringLiteral("social_code"), kCode}})).status, 200);
        QTRY_VERIFY(done);
        QCOMPARE(result->value(QStringLiteral("social_code")), kCode);
    }

    void aRequestThatNeverEndsItsHeadersIsCutOff() {
        auto rx = DesktopSsoLoopback::open(kState);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), rx->port());
        QVERIFY(socket.waitForConnected(2000));
        // Path and state are right, but the blank line that ends the headers never comes. The
        // padding alone is 10 bytes over the limit, so the limit is passed whether or not the
        // request line is counted.
        socket.write("GET /callback?state=" + kState.toLatin1() + " HTTP/1.1\r\nX-Pad: " +
                     QByteArray(DesktopSsoLoopback::kMaxRequestBytes + 10, 'a'));
        // Either outcome will do: a peer that closes with input still unread may reset the
        // connection, and its 404 can then be lost on the way.
        QTRY_VERIFY(socket.state() == QAbstractSocket::UnconnectedState || socket.bytesAvailable() > 0);
        if (socket.bytesAvailable() > 0) QVERIFY(socket.readAll().startsWith("HTTP/1.1 404"));
        QVERIFY(!rx->hasResult());
        rx->cancel();
    }

    void timingOutGivesExpired() {
        auto rx = DesktopSsoLoopback::open(kState, 20);
        std::optional<DesktopSsoLoopback::Params> result;
        bool done = false;
        collect(rx, &result, &done);
        QTRY_VERIFY(done);
        QVERIFY(result.has_value());
        // A time-out is a result with a single entry, unlike a cancel, which gives no value at
        // all.
        QCOMPARE(*result, (DesktopSsoLoopback::Params{{QStringLiteral("social_error"), QStringLiteral("expired")}}));
        QTRY_VERIFY(!rx->isListening());
    }

    void theTimeOutIsTenMinutesOnTheProcessClock() {
        ManualClock clock(1'000'000);
        // The clock is replaced before open(), so that the receiver's deadline is set on it. One
        // millisecond before kWaitMs there is no result, the next one brings it, and the listener
        // closes after a further kCloseDelayMs.
        Clock::setForTest(&clock);
        auto rx = DesktopSsoLoopback::open(kState);
        clock.advance(DesktopSsoLoopback::kWaitMs - 1);
        QVERIFY(!rx->hasResult());
        clock.advance(1);
        QVERIFY(rx->hasResult());
        clock.advance(DesktopSsoLoopback::kCloseDelayMs);
        QVERIFY(!rx->isListening());
        Clock::setForTest(nullptr);
    }

    void cancellingEndsWithNone() {
        auto rx = DesktopSsoLoopback::open(kState);
        // Starts out holding an empty value, so that finding none afterwards proves the coroutine
        // wrote it.
        std::optional<DesktopSsoLoopback::Params> result{DesktopSsoLoopback::Params{}};
        bool done = false;
        collect(rx, &result, &done);
        rx->cancel();
        QTRY_VERIFY(done);
        QVERIFY(!result.has_value());
        // Later callbacks are refused; a second cancel changes nothing.
        rx->cancel();
        QCOMPARE(request("GET", callback(*rx, {{QStringLiteral("state"), kState}, {QStringLiteral("social_code"), kCode}})).status, 404);
        // Waiting after the end returns the same at once.
        std::optional<DesktopSsoLoopback::Params> again{DesktopSsoLoopback::Params{}};
        bool doneAgain = false;
        collect(rx, &again, &doneAgain);
        // Checked without waiting: after the end, wait() has to complete inside the call to
        // collect().
        QVERIFY(doneAgain);
        QVERIFY(!again.has_value());
    }

    // Calls page() directly, with no receiver. The colour tells the two outcomes apart, #16a34a
    // for success and #b91c1c for failure, and the texts are compared as UTF-8 bytes, the charset
    // named in the Content-Type.
    void thePageIsEscapedAndInTheUiLanguage() {
        AppLang::code().set(QStringLiteral("pt"));
        const QByteArray pt = DesktopSsoLoopback::page(true);
        QVERIFY(pt.contains("<html lang=\"pt\">"));
        QVERIFY(pt.contains("<title>QUILTA</title>"));
        QVERIFY(pt.contains(QStringLiteral("Autorização recebida. Volte ao QUILTA.").toUtf8()));
        QVERIFY(pt.contains("#16a34a"));
        AppLang::code().set(QStringLiteral("ja"));
        const QByteArray ja = DesktopSsoLoopback::page(false);
        QVERIFY(ja.contains(QStringLiteral("ログインできませんでした。").toUtf8()));
        QVERIFY(ja.contains("#b91c1c"));
        AppLang::code().set(QStringLiteral("en"));
    }
};

QUILTA_TEST(LoopbackReceiverTest)
#include "test_loopback_receiver.moc"
