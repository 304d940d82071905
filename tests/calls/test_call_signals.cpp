// The call controller's state machine, signal by signal: what each signal does to a placed call
// and to a ringing call, which requests go out, the toasts and closing tones; the bootstrap that
// finds a ringing call; lenient signal ids; the ICE server list.
#include "call_world.h"
#include "core/base/fire_and_forget.h"
#include "core/text/app_lang.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Builds the payload that goes along with an injected invite. The ringing test reads the id, name,
// picture and call mode back from the controller, so changing a value here means changing its
// expectations too. The mode defaults to audio, and passing "video" is what makes the ring a video
// call.
QJsonObject inviteSession(const QString& mode = QStringLiteral("audio")) {
    return {{"session", QJsonObject{{"conversation_id", 555}, {"call_mode", mode},
                                     {"other_user", QJsonObject{{"name", "Dana Okafor"}, {"avatar_url", "https://x/d.png"}}}}}};
}

}  // namespace

// Qt Test runs the private slots as tests and calls a slot once for each row of the slot with the
// same name plus _data. The test slots build their own CallWorld, so no call, toast or tone
// carries over between rows or tests.
class CallSignals : public QObject {
    Q_OBJECT
private slots:
    // Toasts are compared as literal English text below, so the language is fixed once before any
    // test runs.
    void initTestCase() { AppLang::code().set(QStringLiteral("en")); }

    // The delivered and answered columns are compared only in rows where the call stays active,
    // and closingTone only in rows where it ends. The values in the other cells are fillers. The
    // toast column is checked in all rows.
    void signalsOnAPlacedCall_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("sameSession");
        QTest::addColumn<bool>("stillActive");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("closingTone");
        QTest::newRow("received") << "received" << true << true << true << false << "" << "";
        // The two flags are independent: an accept without an earlier "received" sets answered and
        // leaves delivered false.
        QTest::newRow("accepted") << "accepted" << true << true << false << true << "" << "";
        QTest::newRow("declined") << "declined" << true << false << false << false << "Call declined" << "busy";
        QTest::newRow("busy") << "busy" << true << false << false << false << "They are on another call" << "busy";
        QTest::newRow("missed") << "missed" << true << false << false << false << "Missed call" << "missed";
        QTest::newRow("ended") << "ended" << true << false << false << false << "" << "stop";
        QTest::newRow("cancelled") << "cancelled" << true << false << false << false << "" << "stop";
        QTest::newRow("group finished") << "tarvo_group_finished" << true << false << false << false << "" << "stop";
        // This signal matters to a ringing call, as aRingingCall shows, but must leave a call
        // placed from this device untouched.
        QTest::newRow("handled elsewhere") << "handled_elsewhere" << true << true << false << false << "" << "";
        QTest::newRow("unknown") << "reticulated" << true << true << false << false << "" << "";
        // A signal that would end the call has to be ignored when its session id is not that of
        // the active call.
        QTest::newRow("ended, other session") << "ended" << false << true << false << false << "" << "";
        QTest::newRow("declined, other session") << "declined" << false << true << false << false << "" << "";
    }
    void signalsOnAPlacedCall() {
        QFETCH(QString, type);
        QFETCH(bool, sameSession);
        QFETCH(bool, stillActive);
        QFETCH(bool, delivered);
        QFETCH(bool, answered);
        QFETCH(QString, toast);
        QFETCH(QString, closingTone);
        CallWorld world;
        world.b.wakes = false;
        fireAndForget(world.a.controller->startCall(CallWorld::kConversation, false));
        // startCall runs in the background and the session id is there only after the offer has
        // been answered. The signal below must carry that id, so the test waits for it.
        QVERIFY(world.settle([&] { return world.a.controller->sessionId() > 0; }));
        const qint64 sid = world.a.controller->sessionId();
        // Remembers how many tones were recorded before the signal, so the check for "stop" after
        // an accept cannot be satisfied by an earlier tone.
        const qsizetype tones = world.a.tones.size();
        // Adding 40 gives an id that differs from the placed call's: with session 7 the signal
        // names session 47.
        world.calls.injectSignal(1, type, sameSession ? sid : sid + 40);
        runCallTask(world.a.controller->drain());

        QCOMPARE(world.a.controller->active.value().has_value(), stillActive);
        // Also guards the reads below, since active holds no value once the call has ended.
        if (stillActive) {
            QCOMPARE(world.a.controller->active.value()->delivered, delivered);
            QCOMPARE(world.a.controller->active.value()->answered, answered);
            QVERIFY(world.a.controller->deadlinePending());  // 55 s, or 30 s after the accept
        } else {
            QVERIFY(world.a.controller->outcome.value());
            QCOMPARE(world.a.tones.last(), closingTone);
            QVERIFY(!world.a.engine());
        }
        // The whole list is compared, so a repeated toast fails as well. An empty expectation
        // means no toast at all, not one toast with empty text.
        QCOMPARE(world.a.toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
        if (type == QLatin1String("accepted")) QVERIFY(world.a.tones.mid(tones).contains("stop"));
        world.a.controller->clearActiveCall();
    }

    void aRingingCall() {
        CallWorld world;
        world.a.controller->drainSignals();  // bootstraps
        // The bootstrap has to be over before the invite is injected, so that the call arrives as
        // a signal instead of being found by the bootstrap, which has its own test below.
        QVERIFY(world.settle([&] { return world.a.controller->bootstrapped(); }));
        world.calls.injectSignal(1, "invite", 900, inviteSession("video"));
        // No drain is run by hand for this invite; the controller has to pick it up by itself,
        // hence the wait.
        QVERIFY(world.settle([&] { return world.a.controller->incoming.value().has_value(); }));
        const IncomingCall ring = *world.a.controller->incoming.value();
        QCOMPARE(ring.sessionId, 900);
        QCOMPARE(ring.conversationId, 555);
        QCOMPARE(ring.name, QStringLiteral("Dana Okafor"));  // the conversation is unknown here
        QCOMPARE(ring.avatarUrl, QStringLiteral("https://x/d.png"));
        QVERIFY(ring.video);
        QCOMPARE(world.a.windowShows, 1);
        QCOMPARE(world.a.tones.last(), QStringLiteral("incoming"));
        QVERIFY(world.settle([&] { return world.requests("call_received").size() == 1; }));
        QVERIFY(world.a.controller->polling());

        // The same session announced again: one ringing call, acknowledged again, no second ring.
        world.calls.injectSignal(1, "invite", 900, inviteSession("video"));
        // The second acknowledgement shows that the repeated invite has been handled. Without this
        // wait the window count could be read too early and would prove nothing.
        QVERIFY(world.settle([&] { return world.requests("call_received").size() == 2; }));
        QCOMPARE(world.a.windowShows, 1);

        // Taken on another device: for another session nothing happens, for this one the ring stops.
        world.calls.injectSignal(1, "handled_elsewhere", 901);
        runCallTask(world.a.controller->drain());
        QVERIFY(world.a.controller->incoming.value());
        world.calls.injectSignal(1, "handled_elsewhere", 900);
        runCallTask(world.a.controller->drain());
        QVERIFY(world.a.idle());
        QCOMPARE(world.a.tones.last(), QStringLiteral("stop"));
        // An outcome belongs to a call that was under way, such as the ended ones in
        // signalsOnAPlacedCall. A ring that merely stops leaves none.
        QVERIFY(!world.a.controller->outcome.value());  // no call was in progress
        QVERIFY(world.a.toasts.isEmpty());
    }

    void anInviteDuringACallIsIgnored() {
        CallWorld world;
        world.b.wakes = false;
        fireAndForget(world.a.controller->startCall(CallWorld::kConversation, false));
        QVERIFY(world.settle([&] { return world.a.controller->sessionId() > 0; }));
        // Taken as a baseline, so the test compares the growth in acknowledgements and does not
        // rely on the count being zero.
        const qsizetype acknowledged = world.requests("call_received").size();
        RepliesTaken replies(world.env.servers.chat());
        world.calls.injectSignal(1, "invite", 77, inviteSession());
        runCallTask(world.a.controller->drain());
        QVERIFY(!world.a.controller->incoming.value());
        // An acknowledgement sent by mistake could still be on its way when the drain returns.
        // Waiting for the replies first keeps the unchanged count from passing by luck.
        QVERIFY(replies.waitAll());
        QCOMPARE(world.requests("call_received").size(), acknowledged);
        world.a.controller->clearActiveCall();
    }

    void bootstrapFindsTheRingingCallAndReplaysItsOffer() {
        CallWorld world;
        world.b.wakes = false;
        world.a.wakes = false;
        // Ana calls while Bruno's app is closed; it starts later. (Candidates are kept out of the
        // queue here, so it holds exactly the invitation and the offer.)
        world.calls.failAlways("call_ice", Reply::json(QJsonObject{{"ok", true}}));
        fireAndForget(world.a.controller->startCall(CallWorld::kConversation, true));
        QVERIFY(world.settle([&] { return world.a.controller->sessionId() > 0; }));
        // Both signals must be queued before the newest id is read and before the other side
        // bootstraps; otherwise the expected cursor would belong to an incomplete queue.
        QVERIFY(world.settle([&] { return world.calls.queueOf(2).size() == 2; }));
        const qint64 newest = world.calls.queueOf(2).last().value("id").toInteger();
        world.b.controller->onSessionEnd();  // as after a new sign-in: the next drain bootstraps
        // Both sides poll the same server, so the search below starts after the polls already
        // recorded and uses the bearer token to pick out the right caller.
        const qsizetype pollsBefore = world.requests("poll").size();
        runCallTask(world.b.controller->drain());
        QVERIFY(world.b.controller->incoming.value());
        QCOMPARE(world.b.controller->incoming.value()->sessionId, world.a.controller->sessionId());
        QVERIFY(world.b.controller->incoming.value()->video);
        // The cursor steps back by one so the next poll fetches the newest signal once more.
        const auto firstPollOfBruno = [&]() -> std::optional<RecordedRequest> {
            const QList<RecordedRequest> polls = world.requests("poll");
            for (qsizetype i = pollsBefore; i < polls.size(); ++i)
                if (polls.at(i).bearerToken() == "tok-bruno") return polls.at(i);
            return std::nullopt;
        };
        QVERIFY(world.settle([&] { return firstPollOfBruno().has_value(); }));
        if (const std::optional<RecordedRequest> r = firstPollOfBruno()) {
            // With signals 1 and 2 in the queue, newest is 2 and the poll must send 1, which makes
            // the server hand out signal 2 again.
            QCOMPARE(r->formValue("last_signal_id"), QString::number(newest - 1));
        }
        // Until here call_ice got a canned reply, which kept candidates out of the queue. The
        // normal handling must be back before the answer, because the two sides need each other's
        // candidates to connect.
        world.calls.clearFailures();
        // Answering uses the replayed offer: the answer goes out without another poll.
        world.b.wakes = true;
        world.a.wakes = true;
        fireAndForget(world.b.controller->acceptIncomingCall());
        QVERIFY(world.settle([&] { return world.requests("call_answer").size() == 1; }));
        QVERIFY(world.settle([&] { return world.a.connected() && world.b.connected(); }, 15000));
        world.b.controller->clearActiveCall();
        // Only one side hangs up; the other has to become idle through what reaches it from the
        // far end.
        QVERIFY(world.settle([&] { return world.a.idle(); }));
    }

    // Numbers and numeric text are both accepted, and a fraction is cut off, not rounded: 44.9
    // gives 44. An id that cannot be read counts as 0.
    void signalIdsAreReadLeniently_data() {
        QTest::addColumn<QJsonValue>("id");
        QTest::addColumn<qint64>("cursor");
        QTest::newRow("integer") << QJsonValue(42) << qint64(42);
        QTest::newRow("text") << QJsonValue("43") << qint64(43);
        QTest::newRow("real") << QJsonValue(44.9) << qint64(44);
        QTest::newRow("not a number") << QJsonValue("x") << qint64(0);
        QTest::newRow("missing") << QJsonValue() << qint64(0);
    }
    void signalIdsAreReadLeniently() {
        QFETCH(QJsonValue, id);
        QFETCH(qint64, cursor);
        CallWorld world;
        // This drain uses up the bootstrap, so the canned reply set below is taken by the poll of
        // the next drain.
        runCallTask(world.a.controller->drain());  // bootstrap
        QJsonObject signal{{"signal_type", "noise"}, {"session_id", 0}};
        // A default QJsonValue is null, which stands for the missing row: the key is left out
        // entirely instead of being sent as null.
        if (!id.isNull()) signal.insert("id", id);
        // The text and the number beside the signal are not objects. They must be skipped without
        // disturbing the cursor taken from the real entry.
        world.env.servers.chat().once(Route::endpointAction("POST", FakeCallsServer::kPath, "poll"),
                                      Reply::json(QJsonObject{{"signals", QJsonArray{signal, "not a map", 3}}}));
        runCallTask(world.a.controller->drain());
        QCOMPARE(world.a.controller->lastSignalId(), cursor);
    }

    void iceServersAreReadAndPassedOn() {
        CallWorld world;
        world.b.wakes = false;
        // The list mixes an array of urls with an empty one among them, a single url with
        // credentials, an empty array and an entry that is no object. The odd entries must not
        // keep the call from getting its session.
        world.calls.setIceServers(QJsonArray{
            QJsonObject{{"urls", QJsonArray{"stun:127.0.0.1:3478", ""}}},
            QJsonObject{{"urls", "turn:127.0.0.1:3479?transport=udp"}, {"username", "u"}, {"credential", "c"}},
            QJsonObject{{"urls", QJsonArray{}}},
            "junk"});
        fireAndForget(world.a.controller->startCall(CallWorld::kConversation, false));
        QVERIFY(world.settle([&] { return world.a.controller->sessionId() > 0; }));
        QCOMPARE(world.requests("ice_servers").size(), 1);
        world.a.controller->clearActiveCall();

        // A failed list leaves the call without servers; the call goes on.
        world.calls.failNext("ice_servers", Reply::error(500, "down"));
        fireAndForget(world.a.controller->startCall(CallWorld::kConversation, false));
        QVERIFY(world.settle([&] { return world.a.controller->sessionId() > 0; }));
        QVERIFY(world.a.controller->active.value());
        world.a.controller->clearActiveCall();
    }

    // The first two rows come with status 200, so a refusal is recognised by the ok field and not
    // by the status alone. The error code picks the closing tone, busy for caller_busy, while an
    // unfamiliar code such as "boom" never appears in the toast.
    void aRefusedOfferEndsTheCall_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("closingTone");
        QTest::newRow("not ok") << 200 << "whatever" << "Could not start the call" << "stop";
        QTest::newRow("caller busy") << 200 << "caller_busy" << "Could not start the call" << "busy";
        QTest::newRow("forbidden") << 403 << "forbidden" << "You do not have permission to view this." << "stop";
        QTest::newRow("server error") << 500 << "boom" << "Could not start the call" << "stop";
    }
    void aRefusedOfferEndsTheCall() {
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(QString, toast);
        QFETCH(QString, closingTone);
        CallWorld world;
        world.calls.failNext("call_offer", Reply::json(QJsonObject{{"ok", false}, {"error", error}}, status));
        fireAndForget(world.a.controller->startCall(CallWorld::kConversation, false));
        QVERIFY(world.settle([&] { return world.a.idle(); }));
        QCOMPARE(world.a.toasts, QStringList{toast});
        QCOMPARE(world.a.tones.last(), closingTone);
        QVERIFY(!world.a.engine());
    }

    void endingWhileTheOfferIsOnItsWayEndsTheNewSession() {
        CallWorld world;
        world.b.wakes = false;
        // Despite its name, failNext delivers a successful reply here, delayed by 300 so that
        // there is time to end the call before its session id is known.
        world.calls.failNext("call_offer", Reply::json(QJsonObject{{"ok", true}, {"session_id", 4242}}).after(300));
        fireAndForget(world.a.controller->startCall(CallWorld::kConversation, false));
        // The offer must have reached the server before the call is cleared, or there would be no
        // session to end later.
        QVERIFY(world.settle([&] { return world.requests("call_offer").size() == 1; }));
        world.a.controller->clearActiveCall();  // no session id yet: nothing to send
        QCOMPARE(world.requests("call_end").size(), 0);
        // The end request can go out only once the delayed reply has brought the id. Without it
        // session 4242 would stay open on the server.
        QVERIFY(world.settle([&] { return world.requests("call_end").size() == 1; }));
        QCOMPARE(world.requests("call_end").first().formValue("session_id"), QStringLiteral("4242"));
        // The late reply must not bring the cleared call back.
        QVERIFY(world.a.idle());
    }
};
// The moc file is included after this because a Q_OBJECT class declared in a .cpp file needs its
// generated code in the same translation unit.
QUILTA_TEST(CallSignals)

#include "test_call_signals.moc"
