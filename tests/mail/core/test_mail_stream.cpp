// The event stream: parsing across chunk ends and line-end styles, reconnection and dedupe on the
// hand-driven clock, and the AI job wait's deadline without sleeping.
#include "mail/core/api.h"
#include "mail/core/api_stream.h"
#include "mail/core/mail_api.h"
#include "mail/mail_test_env.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace lettra;
using namespace quilta::test;

namespace {

struct MailSeenEvent {
    QString name;
    QJsonObject data;
};

// Feeds the bytes in pieces of chunk bytes; mid() stops at the end, so 7 bytes in pieces of 3
// arrive as 3, 3 and 1. chunk must be above zero or the loop would not end. Nothing tells the
// parser that the input is over, so an open block stays unreported.
QList<MailSeenEvent> mailParseAll(const QByteArray& bytes, int chunk) {
    QList<MailSeenEvent> out;
    SseParser parser([&out](const QString& n, const QJsonObject& d) { out.append({n, d}); });
    for (int i = 0; i < bytes.size(); i += chunk) parser.feed(bytes.mid(i, chunk));
    return out;
}

}  // namespace

// Goes from the bottom up: the parser alone, then the stream over a real connection, then
// Notifications on top of it, and last the wait for an AI job. Notifications is one instance for
// the whole process, so a test that sets callbacks on it has to take them off before its locals go
// away.
class MailStreamTest : public QObject {
    Q_OBJECT
private slots:
    void parser_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QStringList>("names");
        // The text holds characters of two, three and four UTF-8 bytes, so the one-byte rows cut
        // through each of these lengths.
        const QByteArray one = "event: new\ndata: {\"s\":\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xA7\"}\n\n";
        QTest::newRow("LF whole") << one << 1000 << QStringList{"new"};
        QTest::newRow("LF one byte at a time") << one << 1 << QStringList{"new"};
        QByteArray crlf = one;
        crlf.replace("\n", "\r\n");
        // Here CR and LF arrive in different chunks. If they were taken as two line ends, the
        // block would close right after its event line, before the data.
        QTest::newRow("CRLF one byte at a time") << crlf << 1 << QStringList{"new"};
        QByteArray cr = one;
        cr.replace("\n", "\r");
        // The input ends in a lone CR. The parser has to report the block then and there, without
        // waiting to see whether an LF follows.
        QTest::newRow("CR") << cr << 3 << QStringList{"new"};
        // A block without a name is dropped, although the SSE standard would deliver it as
        // "message".
        QTest::newRow("no event line") << QByteArray("data: {}\n\n") << 1 << QStringList{};
        QTest::newRow("not an object") << QByteArray("event: new\ndata: [1]\n\n") << 1 << QStringList{};
        // Only a blank line closes a block; the line end after the data is not enough.
        QTest::newRow("unfinished block") << QByteArray("event: new\ndata: {}\n") << 1 << QStringList{};
        QTest::newRow("comment and two blocks") << QByteArray(": hi\n\nevent: sync\ndata: {}\n\nevent: new\ndata: {}\n\n") << 2
                                                << QStringList{"sync", "new"};
        // The two data lines are joined before the JSON is read; neither half is valid by itself.
        QTest::newRow("data on two lines") << QByteArray("event: new\ndata: {\"a\":\ndata: 1}\n\n") << 1 << QStringList{"new"};
    }
    void parser() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, chunk);
        QStringList names;
        for (const MailSeenEvent& e : mailParseAll(bytes, chunk)) names.append(e.name);
        QTEST(names, "names");
    }

    // Decoding each chunk by itself would turn the cut characters into replacement marks. The
    // bytes have to be collected first and decoded when the line is whole.
    void splitCharactersSurvive() {
        const QByteArray bytes = "event: new\ndata: {\"s\":\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xA7\"}\n\n";
        const QList<MailSeenEvent> events = mailParseAll(bytes, 1);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().data.value(QStringLiteral("s")).toString(), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xA7"));
    }

    void streamOverTheWireInOneByteChunks() {
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        runTask(env.state().startEmbedded(&env.host));
        QByteArray body = ": open\r\n\r\nevent: new\r\ndata: {\"messages\":[{\"uid\":41,\"subject\":\"Ol\xC3\xA1 \xF0\x9F\x91\x8B\"}]}\r\n\r\n";
        body += "event: sync\r\ndata: {}\r\n\r\n";
        // Listeners connect once the opener hands the stream over; the body starts a moment after
        // the headers so a loaded machine cannot deliver it before that.
        env.backend.scriptStreamChunks(body, 1, 200);
        QList<MailSeenEvent> events;
        std::unique_ptr<EventStream> stream = runTask(env.state().api().stream());
        QObject::connect(stream.get(), &EventStream::event, [&events](const QString& n, const QJsonObject& d) { events.append({n, d}); });
        bool ended = false;
        QObject::connect(stream.get(), &EventStream::ended, [&ended] { ended = true; });
        // Waits for the end, not for two events, so that a surplus one would show in the count.
        // The opening comment line must not appear as an event.
        QVERIFY(waitUntil([&] { return ended; }, 5000));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).name, QStringLiteral("new"));
        const QJsonObject row = events.at(0).data.value(QStringLiteral("messages")).toArray().at(0).toObject();
        QCOMPARE(row.value(QStringLiteral("subject")).toString(), QString::fromUtf8("Ol\xC3\xA1 \xF0\x9F\x91\x8B"));
        QCOMPARE(events.at(1).name, QStringLiteral("sync"));
        const RecordedRequest r = env.servers.mail().lastRequest();
        QCOMPARE(r.header("Accept"), QByteArray("text/event-stream"));
    }

    // Unlike a normal request, opening the stream is not repeated after a 401: the single queued
    // refusal reaches the caller. The new sign-in runs in the background and brings the ticket
    // count from 1 to 2.
    void streamRefusedDropsToken() {
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        runTask(env.state().startEmbedded(&env.host));
        env.servers.mail().once(FakeMailBackend::streamRoute(), Reply::error(401, QStringLiteral("unauthorized")));
        try {
            runTask(env.state().api().stream());
            QFAIL("expected 401");
        } catch (const ApiError& e) {
            QCOMPARE(e.code(), 401);
        }
        QVERIFY(waitUntil([&] { return env.backend.ticketsIssued() == 2 && env.state().isRunning(); }, 5000));
    }

    void reconnectsAndDedupes() {
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        runTask(env.state().startEmbedded(&env.host));
        quilta::ManualClock& clock = env.useManualClock(1'700'000'000'000LL);
        Notifications& n = Notifications::instance();
        QList<qint64> reported;
        int syncs = 0;
        std::optional<qint64> unread;
        // These callbacks refer to locals of this test, while Notifications lives on. They are
        // reset at the end for that reason.
        n.onNew = [&](const QList<MailRow>& rows, std::optional<qint64> u) {
            for (const MailRow& r : rows) reported.append(r.uid);
            unread = u;
        };
        n.onSync = [&syncs] { ++syncs; };
        runTask(n.startStream());
        QVERIFY(n.isOpen());
        const auto row = [](qint64 uid) { return FakeMailBackend::makeRow(uid, QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("a@x.test"), QStringLiteral("2026-01-01T00:00:00Z"), true); };
        // Uid 1 appears twice in one push, so repeats have to be dropped within a batch too. The 7
        // is the unread count that comes with it.
        env.backend.pushNew({row(1), row(2), row(1)}, 7);
        QVERIFY(waitUntil([&] { return reported.size() == 2; }, 3000));
        QCOMPARE(reported, (QList<qint64>{1, 2}));
        QCOMPARE(unread.value_or(-1), qint64(7));
        env.backend.pushNew({row(2)});
        // The sync is sent after the repeated row on the same stream. Once it has arrived, the row
        // has been dealt with, so the unchanged count below is a real result and not just an early
        // look.
        env.backend.pushSync();
        QVERIFY(waitUntil([&] { return syncs == 1; }, 3000));
        QCOMPARE(reported.size(), 2);  // uid 2 again: nothing
        // The connection drops: one reconnection 5 s later.
        const int before = env.servers.mail().requestCount(FakeMailBackend::streamRoute());
        env.servers.mail().dropAllConnections();
        // The clock may move only when the retry is scheduled; a step made before that would not
        // count towards its 5 seconds.
        QVERIFY(waitUntil([&] { return n.retryPending(); }, 3000));
        QVERIFY(!n.isOpen());
        // One millisecond short of 5000 must send nothing; the last one then sets off exactly one
        // more request.
        clock.advance(4999);
        QCOMPARE(env.servers.mail().requestCount(FakeMailBackend::streamRoute()), before);
        clock.advance(1);
        QVERIFY(env.servers.mail().waitForRequests(FakeMailBackend::streamRoute(), before + 1));
        QVERIFY(waitUntil([&] { return n.isOpen(); }, 3000));
        // The uids seen so far outlive the reconnection: 2 is dropped and only 3 is reported.
        env.backend.pushNew({row(2), row(3)});
        QVERIFY(waitUntil([&] { return reported.size() == 3; }, 3000));
        QCOMPARE(reported.last(), qint64(3));
        // After a stop the same uids are new again.
        runTask(n.stopStream());
        QVERIFY(!n.isOpen());
        QVERIFY(!n.retryPending());
        runTask(n.startStream());
        QVERIFY(waitUntil([&] { return n.isOpen(); }, 3000));
        // The client can be open while the server still counts the earlier connection. The push
        // waits until exactly one stream is left there.
        QVERIFY(waitUntil([&] { return env.servers.mail().openStreams(FakeMailBackend::streamRoute()).size() == 1; }, 3000));
        env.backend.pushNew({row(1)});
        QVERIFY(waitUntil([&] { return reported.size() == 4; }, 3000));
        runTask(n.stopStream());
        n.onNew = nullptr;
        n.onSync = nullptr;
    }

    // The wish to stream is remembered, but without a token there is neither a request nor a
    // scheduled retry.
    void noTokenNoStream() {
        MailTestEnv env;
        Notifications& n = Notifications::instance();
        runTask(n.startStream());
        QVERIFY(n.wanted());
        QVERIFY(!n.isOpen());
        QVERIFY(!n.retryPending());
        QCOMPARE(env.servers.mail().requestCount(FakeMailBackend::streamRoute()), 0);
    }

    void desktopHasNoAlerts() {
        MailTestEnv env;
        Notifications& n = Notifications::instance();
        // No alert sink is set here, so switching on has no effect: the result is false, and that
        // is also what gets stored.
        QVERIFY(!runTask(n.setEnabled(true)));
        QVERIFY(!n.enabled());
        QVERIFY(!n.permitted());
        QCOMPARE(quilta::Prefs::I().getString(AppState::prefKey(QStringLiteral("notify_new_mail"))), QStringLiteral("false"));
        n.handleTap(QStringLiteral("INBOX|42"));
        QCOMPARE(n.tapped.value()->uid, qint64(42));
        QCOMPARE(n.tapped.value()->folder, QStringLiteral("INBOX"));
        // Without the "|" between folder and uid the payload is ignored, and the earlier tap stays
        // as it was.
        n.handleTap(QStringLiteral("INBOX42"));
        QCOMPARE(n.tapped.value()->uid, qint64(42));
    }

    // New mail through the desktop's alert sink: sender, subject, mailbox and where to open it;
    // the user's switch stops and restarts them.
    void newMailRaisesAlerts() {
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        runTask(env.state().startEmbedded(&env.host));
        QList<MailAlert> alerts;
        // The sink is shared by the whole process and refers to the local list, so it is replaced
        // by an empty one at the end.
        Notifications::setAlertSink([&alerts](const MailAlert& a) {
            alerts.append(a);
            return true;
        });
        // With the key absent, alerts count as switched on. A "false" left by another test would
        // otherwise decide the outcome.
        quilta::Prefs::I().remove(AppState::prefKey(QStringLiteral("notify_new_mail")));
        Notifications& n = Notifications::instance();
        n.refresh();
        runTask(n.startStream());
        QVERIFY(n.permitted());
        QVERIFY(n.enabled());
        QVERIFY(waitUntil([&] { return n.isOpen(); }, 3000));
        QJsonObject row = FakeMailBackend::makeRow(5, QStringLiteral("Quarterly figures"), QStringLiteral("Bo Lima"), QStringLiteral("bo@x.test"),
                                                   QStringLiteral("2026-01-01T00:00:00Z"), true);
        // The row needs its folder, because the tap payload is built from folder and uid:
        // "INBOX|5".
        row.insert(QStringLiteral("folder"), QStringLiteral("INBOX"));
        env.backend.pushNew({row});
        QVERIFY(waitUntil([&] { return alerts.size() == 1; }, 3000));
        QCOMPARE(alerts.first().sender, QStringLiteral("Bo Lima"));
        QCOMPARE(alerts.first().subject, QStringLiteral("Quarterly figures"));
        QCOMPARE(alerts.first().mailbox, QStringLiteral("ana@x.test"));
        QCOMPARE(alerts.first().tapPayload(), QStringLiteral("INBOX|5"));
        // Switched off: the row still reaches the list, no alert.
        QVERIFY(!runTask(n.setEnabled(false)));
        QCOMPARE(quilta::Prefs::I().getString(AppState::prefKey(QStringLiteral("notify_new_mail"))), QStringLiteral("false"));
        QList<qint64> listed;
        n.onNew = [&listed](const QList<MailRow>& rows, std::optional<qint64>) {
            for (const MailRow& r : rows) listed.append(r.uid);
        };
        env.backend.pushNew({FakeMailBackend::makeRow(6, QStringLiteral("S"), QStringLiteral(""), QStringLiteral("cy@x.test"),
                                                      QStringLiteral("2026-01-01T00:00:00Z"), true)});
        // The row is handed to the list and the alert decided on in one step.
        QVERIFY(waitUntil([&] { return listed.contains(6); }, 3000));
        QCOMPARE(alerts.size(), 1);
        // Back on: the sender falls back to the address.
        QVERIFY(runTask(n.setEnabled(true)));
        env.backend.pushNew({FakeMailBackend::makeRow(7, QStringLiteral("Hi"), QStringLiteral(""), QStringLiteral("cy@x.test"),
                                                      QStringLiteral("2026-01-01T00:00:00Z"), true)});
        QVERIFY(waitUntil([&] { return alerts.size() == 2; }, 3000));
        QCOMPARE(alerts.last().sender, QStringLiteral("cy@x.test"));
        // Uids 5 and 7 raised an alert; 6 came while the switch was off and is not counted.
        QCOMPARE(n.alertsShown(), 2);
        runTask(n.stopStream());
        n.onNew = nullptr;
        Notifications::setAlertSink({});
        // Permission hangs on the sink: once it is gone, alerts are no longer permitted.
        QVERIFY(!n.permitted());
    }

    void jobTimesOutOnTheClock() {
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        runTask(env.state().startEmbedded(&env.host));
        quilta::ManualClock& clock = env.useManualClock(1'700'000'000'000LL);
        const qint64 start = clock.nowMs();
        env.servers.mail().on(Route::post(QStringLiteral("api/mobile/v1/ai")), Reply::json(QJsonObject{{QStringLiteral("jobId"), QStringLiteral("j1")}}));
        // The job stays pending however often it is asked for, so only the deadline can end the
        // wait.
        env.servers.mail().on(Route::get(QStringLiteral("api/mobile/v1/ai/job/j1")), Reply::json(QJsonObject{{QStringLiteral("pending"), true}}));
        MailApi api(env.state());
        bool done = false;
        std::optional<ApiError> failure;
        auto run = [](MailApi* a, bool* flag, std::optional<ApiError>* out) -> QCoro::Task<void> {
            try {
                co_await a->ai(QStringLiteral("summarize"), QStringLiteral("t"));
            } catch (const ApiError& e) {
                *out = e;
            }
            *flag = true;
        };
        run(&api, &done, &failure);
        int polls = 0;
        while (!done) {
            // Waits for the next timer before each step. A negative nextDueIn() means that nothing
            // is scheduled yet, and the upper limit keeps the loop from jumping to a timer further
            // off than one poll.
            QVERIFY(waitUntil([&] { return done || (clock.nextDueIn() >= 0 && clock.nextDueIn() <= MailApi::kJobPollMs); }, 5000));
            // Leaves without another step, so that polls stays equal to the number of job requests
            // compared at the end.
            if (done) break;
            clock.advance(clock.nextDueIn());
            ++polls;
            // Ends the test if the deadline does not take effect, instead of looping for ever.
            QVERIFY(polls < 200);
        }
        QVERIFY(failure.has_value());
        // The client gave up by itself, so there is no HTTP status and the code is 0.
        QCOMPARE(failure->code(), 0);
        QCOMPARE(failure->error(), QStringLiteral("ai_timeout"));
        const qint64 waited = clock.nowMs() - start;
        // The deadline may be overrun by one poll interval at most; the + 1 lets the wait be
        // exactly that long.
        QVERIFY2(waited >= MailApi::kJobDeadlineMs && waited < MailApi::kJobDeadlineMs + MailApi::kJobPollMs + 1, qPrintable(QString::number(waited)));
        QCOMPARE(env.servers.mail().requestCount(Route::get(QStringLiteral("api/mobile/v1/ai/job/j1"))), polls);
    }

    // The first reply already carries the text and no job id, so nothing is polled and the test
    // needs no manual clock.
    void jobFinishes() {
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        runTask(env.state().startEmbedded(&env.host));
        env.servers.mail().once(Route::post(QStringLiteral("api/mobile/v1/ai")), Reply::json(QJsonObject{{QStringLiteral("text"), QStringLiteral("Short **summary**")}, {QStringLiteral("engine"), QStringLiteral("e1")}}));
        MailApi api(env.state());
        const AiResult r = runTask(api.ai(QStringLiteral("summarize"), QStringLiteral("t")));
        QVERIFY(r.ok);
        QCOMPARE(r.engine, QStringLiteral("e1"));
    }
};

QUILTA_TEST(MailStreamTest)
#include "test_mail_stream.moc"
