/*
 * Feeds raw bytes to EventStreamParser and checks which event texts come out, then runs
 * EventStreamLoop against a fake HTTP server with a hand-driven clock. In the loop tests a real
 * QNetworkAccessManager carries the traffic, so network effects have to be awaited with
 * QTRY_COMPARE or the waitFor calls, while retry and silence delays pass only when a test calls
 * advance(). Where a retry is expected, the test first waits until nextDueIn() shows the timer and
 * only then advances; otherwise time would move before there was a timer to fire.
 */
#include "core/base/clock.h"
#include "core/net/realtime_stream.h"
#include "support/fake_http_server.h"
#include "support/test_registry.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QtTest>

using namespace quilta;
using quilta::test::FakeHttpServer;
using quilta::test::HttpStream;
using quilta::test::Reply;
using quilta::test::Route;

class EventStreamParserTest : public QObject {
    Q_OBJECT
private slots:
    void lines_data() {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("events");
        using L = QList<QByteArray>;
        QTest::newRow("one data event") << L{"data: {\"a\":1}\n\n"} << QStringList{"{\"a\":1}"};
        // The payloads are joined with a newline and blanks around each are dropped: the second
        // line carries "  1}  " and contributes "1}".
        QTest::newRow("data lines joined") << L{"data: {\"a\":\ndata:  1}  \n\n"} << QStringList{"{\"a\":\n1}"};
        QTest::newRow("not delivered before the blank line") << L{"data: x\n"} << QStringList{};
        // A line whose first non-blank character opens an object is an event by itself: it needs
        // neither the data prefix nor a blank line after it.
        QTest::newRow("bare object at once") << L{"  {\"b\":2}  \n"} << QStringList{"{\"b\":2}"};
        // The bare object overtakes the pending data and does not end it: "one" stays held, "two"
        // joins it, and the blank line delivers both as one event.
        QTest::newRow("bare object between data lines") << L{"data: one\n{\"x\":1}\ndata: two\n\n"}
                                                         << QStringList{"{\"x\":1}", "one\ntwo"};
        QTest::newRow("fields and comments ignored") << L{"event: message\nid: 7\n: keep-alive\nretry: 10\ndata: z\n\n"}
                                                      << QStringList{"z"};
        QTest::newRow("blank lines without data") << L{"\n\n   \n"} << QStringList{};
        // A data line with nothing after the colon still makes an event, with empty text; the row
        // above has no data line and so yields none.
        QTest::newRow("empty data line still counts") << L{"data:\n\n"} << QStringList{""};
        QTest::newRow("crlf") << L{"data: a\r\n\r\ndata: b\r\n\r\n"} << QStringList{"a", "b"};
        QTest::newRow("lone cr") << L{"data: a\r\rdata: b\r\r"} << QStringList{"a", "b"};
        // Both CRLF pairs are cut between CR and LF, and the event must still come out exactly
        // once.
        QTest::newRow("crlf split across chunks") << L{"data: a\r", "\n\r", "\n"} << QStringList{"a"};
        QTest::newRow("line split across chunks") << L{"da", "ta: {\"k\"", ":1}\n", "\n"} << QStringList{"{\"k\":1}"};
        // U+3042 is the three bytes e3 81 82 and the first chunk ends after two of them, so an
        // incomplete character at the end of a chunk must be held, not reported as an error.
        QTest::newRow("utf-8 split inside a character") << L{"data: \xe3\x81", "\x82\n\n"} << QStringList{"\u3042"};
        QTest::newRow("data prefix is case sensitive") << L{"DATA: x\n\n"} << QStringList{};
        QTest::newRow("indented data is not data") << L{" data: x\n\n"} << QStringList{};
    }
    void lines() {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, events);
        EventStreamParser parser;
        QStringList got;
        // Results of all feeds are concatenated, so a row checks what is delivered and in which
        // order, not which chunk released it.
        for (const QByteArray& c : chunks) got += parser.feed(c);
        QCOMPARE(got, events);
        QVERIFY(!parser.hasError());
    }

    // The byte ff cannot occur in UTF-8. The error is sticky: even a well-formed event yields
    // nothing until reset() is called.
    void malformedUtf8StopsTheParser() {
        EventStreamParser parser;
        QCOMPARE(parser.feed("data: ok\n\n"), QStringList{"ok"});
        QVERIFY(parser.feed("data: \xff\xfe\n\n").isEmpty());
        QVERIFY(parser.hasError());
        QVERIFY(parser.feed("data: later\n\n").isEmpty());
        parser.reset();
        QVERIFY(!parser.hasError());
        QCOMPARE(parser.feed("data: again\n\n"), QStringList{"again"});
    }

    // Two kinds of state are pending at the reset: the complete line "half" and the partial line
    // "da". Had "da" survived, "ta: x" would complete it to a data line; had "half" survived, the
    // next blank line would deliver it.
    void resetDropsPendingData() {
        EventStreamParser parser;
        parser.feed("data: half\nda");
        parser.reset();
        QCOMPARE(parser.feed("ta: x\n\n"), QStringList{});  // the broken line is gone
        QCOMPARE(parser.feed("data: y\n\n"), QStringList{"y"});
    }
};

class EventStreamLoopTest : public QObject {
    Q_OBJECT
    const Route streamRoute = Route::get("modules/chat/stream");

    // The loop is declared last and so destroyed first, while the server, network manager and
    // clock it works with still exist. The hooks capture this, so a Fixture must stay in place as
    // long as its loop lives.
    struct Fixture {
        FakeHttpServer server;
        QNetworkAccessManager nam;
        ManualClock clock;
        QStringList texts;
        bool wanted = true;
        std::unique_ptr<EventStreamLoop> loop;

        Fixture() {
            server.listen();
            EventStreamLoop::Hooks hooks;
            hooks.client = [this] { return &nam; };
            hooks.request = [this] {
                QNetworkRequest r(server.url("modules/chat/stream"));
                r.setRawHeader("Accept", "text/event-stream");
                return r;
            };
            // Reads the flag anew on each call, which lets a test withdraw the wish after start().
            hooks.wanted = [this] { return wanted; };
            hooks.onText = [this](const QString& t) { texts << t; };
            loop = std::make_unique<EventStreamLoop>(std::move(hooks), clock);
        }
    };

private slots:
    void deliversEventsAsTheyArrive() {
        Fixture f;
        f.server.on(streamRoute, Reply::stream().event(QJsonObject{{"type", "a"}}));
        f.loop->start();
        QTRY_COMPARE(f.texts.size(), 1);
        QCOMPARE(f.texts.at(0), "{\"type\":\"a\"}");
        // A push reaches only streams that are open, so the server has to hold one before the next
        // line.
        QVERIFY(f.server.waitForStreams(streamRoute, 1));
        f.server.pushToStreams(streamRoute, "data: {\"type\":\"b\"}\n\n{\"type\":\"c\"}\n");
        QTRY_COMPARE(f.texts.size(), 3);
        QCOMPARE(f.texts.mid(1), (QStringList{"{\"type\":\"b\"}", "{\"type\":\"c\"}"}));
    }

    // The end of a stream is followed by a new request 3 s later; pending data is discarded.
    void endedStreamIsRequestedAgainAfterThreeSeconds() {
        Fixture f;
        // The data line has no blank line after it, so it is still pending when the stream ends.
        // The second reply must then produce {"n":2} alone, without the lost line in front.
        f.server.once(streamRoute, Reply::stream().chunk("data: {\"lost\":1}\n").finished());
        f.server.on(streamRoute, Reply::stream().event(QJsonObject{{"n", 2}}));
        f.loop->start();
        QVERIFY(f.server.waitForRequests(streamRoute, 1));
        QTRY_COMPARE(f.clock.nextDueIn(), EventStreamLoop::kRetryDelayMs);
        // Stops one millisecond short of the delay; the single millisecond below is what fires the
        // timer.
        f.clock.advance(EventStreamLoop::kRetryDelayMs - 1);
        QCOMPARE(f.loop->requestsSent(), 1);  // the loop sends from the timer, at once
        f.clock.advance(1);
        QVERIFY(f.server.waitForRequests(streamRoute, 2));
        QTRY_COMPARE(f.texts, QStringList{"{\"n\":2}"});
    }

    // Statuses from 400 up wait the longer error delay, while 302 and 204 are treated like an
    // ended stream and wait the ordinary retry delay.
    void errorStatusWaitsTenSeconds_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("delay");
        QTest::newRow("401") << 401 << EventStreamLoop::kErrorStatusDelayMs;
        QTest::newRow("400") << 400 << EventStreamLoop::kErrorStatusDelayMs;
        QTest::newRow("503") << 503 << EventStreamLoop::kErrorStatusDelayMs;
        QTest::newRow("302") << 302 << EventStreamLoop::kRetryDelayMs;
        QTest::newRow("204") << 204 << EventStreamLoop::kRetryDelayMs;
    }
    void errorStatusWaitsTenSeconds() {
        QFETCH(int, status);
        QFETCH(qint64, delay);
        Fixture f;
        f.server.on(streamRoute, Reply::text("data: {\"no\":1}\n\n", "text/event-stream", status));
        f.loop->start();
        QTRY_COMPARE(f.clock.nextDueIn(), delay);
        f.clock.advance(delay);
        QVERIFY(f.server.waitForRequests(streamRoute, 2));
        // The body holds a complete event, so an empty list shows that error bodies are not
        // delivered. For 302 and 204 the test makes no statement about the texts.
        if (status >= 400) QVERIFY(f.texts.isEmpty());
    }

    void cutConnectionAndSilenceAreFailures() {
        Fixture f;
        f.server.on(streamRoute, Reply::stream());
        f.loop->start();
        QVERIFY(f.server.waitForStreams(streamRoute, 1));
        // Cut only once the answer has reached the client: a connection cut before that is
        // re-sent by the HTTP stack itself and the loop never sees it.
        f.server.pushEvent(streamRoute, QJsonObject{{"hello", 1}});
        QTRY_COMPARE(f.texts.size(), 1);
        f.server.dropAllConnections();
        QTRY_COMPARE(f.clock.nextDueIn(), EventStreamLoop::kRetryDelayMs);
        f.clock.advance(EventStreamLoop::kRetryDelayMs);
        QVERIFY(f.server.waitForStreams(streamRoute, 1));
        QCOMPARE(f.loop->requestsSent(), 2);
        // On a loaded machine the HTTP stack may also re-send the cut request by itself: the server
        // then saw one more, while the loop's own count stays the one that matters.
        const int seen = f.server.requestCount(streamRoute);
        QVERIFY(seen >= 2);
        // Open but silent: after 600 s the request is given up and sent again 3 s later.
        f.clock.advance(EventStreamLoop::kIdleTimeoutMs - 1);
        QCOMPARE(f.loop->requestsSent(), 2);
        f.clock.advance(1);
        QTRY_COMPARE(f.server.openStreams(streamRoute).size(), 0);
        // Compared without waiting: once the server sees the stream closed, the loop must already
        // have armed its retry timer.
        QCOMPARE(f.clock.nextDueIn(), EventStreamLoop::kRetryDelayMs);
        f.clock.advance(EventStreamLoop::kRetryDelayMs);
        QTRY_COMPARE(f.loop->requestsSent(), 3);
        // Counted from the value seen earlier, because a re-send by the HTTP stack may have raised
        // the server's total above the loop's.
        QVERIFY(f.server.waitForRequests(streamRoute, seen + 1));
    }

    // Data keeps a silent stream alive.
    void dataRestartsTheSilenceTimer() {
        Fixture f;
        f.server.on(streamRoute, Reply::stream());
        f.loop->start();
        QVERIFY(f.server.waitForStreams(streamRoute, 1));
        // Leaves 10 ms of the silence limit. The comment line pushed next yields no event, but its
        // bytes must put the timer back to the full limit; advancing by 100 then passes the old
        // deadline with the stream still open.
        f.clock.advance(EventStreamLoop::kIdleTimeoutMs - 10);
        f.server.pushToStreams(streamRoute, ": keep-alive\n");
        QTRY_COMPARE(f.clock.nextDueIn(), EventStreamLoop::kIdleTimeoutMs);
        f.clock.advance(100);
        QCOMPARE(f.server.openStreams(streamRoute).size(), 1);
        QCOMPARE(f.loop->requestsSent(), 1);
    }

    void malformedBytesEndTheRequest() {
        Fixture f;
        // The good event arrives before the bad byte and is kept. The bad byte ends the request
        // with the ordinary retry delay, and the second reply being delivered shows that the
        // parser's error does not carry over to the next request.
        f.server.once(streamRoute, Reply::stream().chunk("data: {\"a\":1}\n\n").chunk("data: \xff\n\n", 50));
        f.server.on(streamRoute, Reply::stream().event(QJsonObject{{"b", 2}}));
        f.loop->start();
        QTRY_COMPARE(f.clock.nextDueIn(), EventStreamLoop::kRetryDelayMs);
        QCOMPARE(f.texts, QStringList{"{\"a\":1}"});
        f.clock.advance(EventStreamLoop::kRetryDelayMs);
        QTRY_COMPARE(f.texts.size(), 2);
    }

    void cancelStopsEverything() {
        Fixture f;
        f.server.on(streamRoute, Reply::stream());
        f.loop->start();
        QVERIFY(f.server.waitForStreams(streamRoute, 1));
        f.loop->cancel();
        QTRY_COMPARE(f.server.openStreams(streamRoute).size(), 0);
        f.server.pushEvent(streamRoute, QJsonObject{{"late", true}});
        // Twice the silence limit is long enough to fire a leftover silence timer and the retry
        // that would follow it.
        f.clock.advance(EventStreamLoop::kIdleTimeoutMs * 2);
        QCOMPARE(f.loop->requestsSent(), 1);
        QVERIFY(f.texts.isEmpty());  // no stream is open to bring the event
        QCOMPARE(f.server.requestCount(streamRoute), 1);
        QCOMPARE(f.clock.pendingTimers(), 0);
    }

    // The loop ends when it is no longer wanted (no realtime config held).
    void unwantedLoopSendsNothing() {
        Fixture f;
        f.server.on(streamRoute, Reply::stream().finished());
        f.loop->start();
        QVERIFY(f.server.waitForRequests(streamRoute, 1));
        QTRY_COMPARE(f.clock.nextDueIn(), EventStreamLoop::kRetryDelayMs);
        // The flag is cleared while the retry timer is pending, so the check has to happen when
        // the timer fires: nothing is sent and no new timer is armed.
        f.wanted = false;
        f.clock.advance(EventStreamLoop::kRetryDelayMs);
        QCOMPARE(f.loop->requestsSent(), 1);
        QCOMPARE(f.clock.pendingTimers(), 0);
    }
};

// Both classes use Q_OBJECT inside a .cpp file, which is why the generated .moc file has to be
// included after them.
QUILTA_TEST(EventStreamParserTest)
QUILTA_TEST(EventStreamLoopTest)
#include "test_realtime_stream.moc"
