// Presence: the timed refresh and its conditions on a hand-driven clock, the manual presence, and
// how one presence change reaches the session user, the directory and the conversation list; and
// what the engine does when the realtime channel comes back.
#include "engine_test_env.h"
#include "support/fake_chat_sync.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Runs the engine against a test server and looks at presence from two sides: the requests the
// server recorded, and what the session user, the contacts and the conversations show afterwards.
// Timed behaviour runs on a manual clock, which tests install before startWithPeople so that the
// engine starts on it. Replies still travel in real time, so the tests wait for a request or for
// the refreshing mark before they move the clock on. The realtime tests close the channel on the
// server side, reconnect, and look for the requests that follow.
const Route kPresence = Route::chatAction(QStringLiteral("presence"));

}  // namespace

class PresenceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineTestEnv> env_;
    ChatController& e() { return env_->e(); }
    FakeHttpServer& chat() { return env_->api.servers.chat(); }

    // Signs in, fills the directory and one conversation with user 40, and starts the engine.
    void startWithPeople(ManualClock* clock = nullptr) {
        Q_UNUSED(clock);
        env_->signIn(7);
        // User 40 is the first contact and the other side of conversation 1; user 41 is the second
        // contact and belongs to conversation 2. Tests read the lists by these positions, and
        // conversation 1 has the newer time.
        env_->backend.setBlock("contacts", QJsonArray{userJson(40), userJson(41)});
        env_->backend.setBlock("conversations", QJsonArray{convJson(1, "2024-05-02 10:00:00", 0, 40),
                                                           convJson(2, "2024-05-01 10:00:00", 0, 41)});
        QVERIFY(env_->startAndSync());
        // Drops what the start itself sent, so presence counts in the tests begin at zero.
        chat().clearRequests();
    }

private slots:
    void init() { env_ = std::make_unique<EngineTestEnv>(); }
    void cleanup() { env_.reset(); }

    void timedRefreshRunsOnlyInTheForeground() {
        ManualClock& clock = env_->api.useManualClock(1'700'000'000'000);
        startWithPeople();
        // The period is 7000 ms: nothing may be sent at 6999, and the one millisecond after it
        // brings the first request.
        clock.advance(6'999);
        QCOMPARE(chat().requestCount(kPresence), 0);
        clock.advance(1);
        QVERIFY(chat().waitForRequests(kPresence, 1));
        QCOMPARE(chat().requests(kPresence).first().formValue("client_state"), QString("visible"));
        // A tick that finds a refresh still running sends nothing, so each reply has to be in
        // before the next step.
        QVERIFY(waitUntil([this] { return !e().presenceStore().refreshing(); }, 2000));

        e().onBackground();  // tells the server at once
        QVERIFY(chat().waitForRequests(kPresence, 2));
        QCOMPARE(chat().requests(kPresence).last().formValue("client_state"), QString("hidden"));
        QVERIFY(waitUntil([this] { return !e().presenceStore().refreshing(); }, 2000));
        // A minute in the background. A timed refresh marks itself at the tick that starts it, so
        // none started when the mark stays down (waiting for every reply would also wait for the
        // sync's long poll the clock may start meanwhile).
        for (int i = 0; i < 9; ++i) {
            // One period at a time, with a look after each, because a refresh that started would
            // raise its mark right at that tick. Nine steps make 63 seconds.
            clock.advance(7'000);
            QVERIFY(!e().presenceStore().refreshing());
        }
        QCOMPARE(chat().requestCount(kPresence), 2);

        e().onBackground();  // again while hidden: sends again
        QVERIFY(chat().waitForRequests(kPresence, 3));
        e().onForeground();
        QVERIFY(chat().waitForRequests(kPresence, 4));
        QVERIFY(waitUntil([this] { return !e().presenceStore().refreshing(); }, 2000));
        // The fifth request shows that the timer works again after the return. The counts add up
        // over the whole test: a tick, two calls to the background, one to the foreground and this
        // tick.
        clock.advance(7'000);
        QVERIFY(chat().waitForRequests(kPresence, 5));
    }

    void noTokenNoTimedRefresh() {
        ManualClock& clock = env_->api.useManualClock(1'700'000'000'000);
        startWithPeople();
        // Signing out leaves the engine itself running, so the ticks still come and it is the
        // missing sign-in that must hold the refresh back.
        runTask(Session::I().logout());
        for (int i = 0; i < 3; ++i) {
            clock.advance(7'000);
            QVERIFY(!e().presenceStore().refreshing());  // no timed refresh started, as above
        }
        QCOMPARE(chat().requestCount(kPresence), 0);
    }

    void tickDuringARunningRefreshSendsNothing() {
        ManualClock& clock = env_->api.useManualClock(1'700'000'000'000);
        startWithPeople();
        // Holds the reply for 300 ms of real time, while the manual clock can jump two whole
        // periods in an instant. Both ticks therefore fall inside the running refresh.
        env_->backend.setPresenceDelayMs(300);
        clock.advance(7'000);
        QVERIFY(chat().waitForRequests(kPresence, 1));
        QVERIFY(e().presenceStore().refreshing());
        clock.advance(7'000);
        clock.advance(7'000);
        QCOMPARE(chat().requestCount(kPresence), 1);
        QVERIFY(waitUntil([this] { return !e().presenceStore().refreshing(); }, 5000));
        clock.advance(7'000);
        QVERIFY(chat().waitForRequests(kPresence, 2));
    }

    void failedTimedRefreshClearsTheFlag() {
        ManualClock& clock = env_->api.useManualClock(1'700'000'000'000);
        startWithPeople();
        chat().once(kPresence, Reply::error(500));
        clock.advance(7'000);
        QVERIFY(chat().waitForRequests(kPresence, 1));
        // A mark left up after an error would make later ticks look like ticks during a running
        // refresh, and the timed refresh would stop for good.
        QVERIFY(waitUntil([this] { return !e().presenceStore().refreshing(); }, 5000));
    }

    void unchangedPresenceNotifiesNobody() {
        startWithPeople();
        env_->backend.setCurrentUser(QJsonObject{{"id", 7}, {"presence", "online"}, {"manual_status", "auto"}});
        runTask(e().presenceStore().refreshMine());  // brings the session user in line
        QCOMPARE(Session::I().user()->manualPresence(), QString("auto"));
        // The spies start after the first refresh, which may well change the session user. The
        // second gets the same answer, so a signal now would be one without a change.
        QSignalSpy session(&Session::I(), &Session::changed);
        QSignalSpy contacts(&e().contacts, &ObservableBase::changed);
        runTask(e().presenceStore().refreshMine());
        QCOMPARE(session.count(), 0);
        QCOMPARE(contacts.count(), 0);
    }

    void emptyManualPresenceCountsAsAuto() {
        startWithPeople();
        env_->backend.setCurrentUser(QJsonObject{{"id", 7}, {"presence", "away"}, {"manual_status", ""}});
        runTask(e().presenceStore().refreshMine());
        QVERIFY(waitUntil([] { return Session::I().user()->presence() == "away"; }, 2000));
        QCOMPARE(Session::I().user()->manualPresence(), QString("auto"));
    }

    void updatePresence_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("presence");
        QTest::newRow("available shows online") << "available" << "online";
        // The user is "away" before the choice is made, so "away" here means that auto leaves the
        // shown presence as it was, while "available" replaces it with "online".
        QTest::newRow("auto keeps the current presence") << "auto" << "away";
        QTest::newRow("busy") << "busy" << "busy";
        QTest::newRow("invisible") << "invisible" << "invisible";
    }
    void updatePresence() {
        QFETCH(QString, choice);
        QFETCH(QString, presence);
        startWithPeople();
        env_->backend.setCurrentUser(QJsonObject{{"id", 7}, {"presence", "away"}});
        runTask(e().presenceStore().refreshMine());
        QVERIFY(waitUntil([] { return Session::I().user()->presence() == "away"; }, 2000));
        env_->backend.setPresenceDelayMs(200);  // the local choice shows before the answer
        bool done = false;
        // The update is started without waiting, so that the test can look while the answer is
        // held back. The lambda captures nothing and takes what it needs as parameters: those are
        // copied into the coroutine, whereas captures would vanish with the temporary lambda at
        // the end of this statement.
        [](ChatController* c, QString v, bool* d) -> QCoro::Task<void> {
            co_await c->presenceStore().update(v);
            *d = true;
        }(&e(), choice, &done);
        QVERIFY(waitUntil([&] { return Session::I().user()->manualPresence() == choice; }, 2000));
        QCOMPARE(Session::I().user()->presence(), presence);
        // Must be awaited before the test ends, because the coroutine writes through a pointer to
        // done, which lives on this function's stack.
        QVERIFY(waitUntil([&] { return done; }, 5000));
        QCOMPARE(chat().requests(kPresence).last().formValue("manual_presence"), choice);
    }

    void updatePresenceWithoutConnectionKeepsTheChoice() {
        startWithPeople();
        QSignalSpy toasts(&e(), &ChatController::toast);
        // Two dropped replies, so that a second try of the same update would fail as well and not
        // reach the server's normal answer.
        chat().once(kPresence, Reply::drop());
        chat().once(kPresence, Reply::drop());
        runTask(e().presenceStore().update("busy"));
        QCOMPARE(Session::I().user()->manualPresence(), QString("busy"));
        QCOMPARE(Session::I().user()->presence(), QString("busy"));
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(toasts.first().first().toString(), quilta::s("toast_status_saved_local"));
    }

    void applyUserPresence_data() {
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<QString>("manual");
        QTest::addColumn<QString>("presence");
        QTest::addColumn<QString>("expectPresence");  // of user 40 afterwards
        QTest::addColumn<QString>("expectManual");
        QTest::addColumn<bool>("listsChange");
        QTest::newRow("full change") << qint64(40) << "busy" << "busy" << "busy" << "busy" << true;
        // An empty presence means no news about it: user 40 stays "offline" while the manual
        // choice becomes "busy".
        QTest::newRow("empty presence changes only the manual one") << qint64(40) << "busy" << "" << "offline" << "busy" << true;
        QTest::newRow("stranger changes nothing") << qint64(999) << "away" << "away" << "offline" << "" << false;
    }
    void applyUserPresence() {
        QFETCH(qint64, userId);
        QFETCH(QString, manual);
        QFETCH(QString, presence);
        QFETCH(QString, expectPresence);
        QFETCH(QString, expectManual);
        QFETCH(bool, listsChange);
        startWithPeople();
        QSignalSpy contacts(&e().contacts, &ObservableBase::changed);
        QSignalSpy convs(&e().conversations, &ObservableBase::changed);
        const QList<qint64> orderBefore = idsOf(e().conversations.value());
        e().presenceStore().apply(userId, manual, presence);
        // One call gives one signal per list, and none at all for a user that neither list knows.
        QCOMPARE(contacts.count(), listsChange ? 1 : 0);
        QCOMPARE(convs.count(), listsChange ? 1 : 0);
        QCOMPARE(idsOf(e().conversations.value()), orderBefore);
        const ChatUser c40 = e().contacts.value().first();
        QCOMPARE(c40.presence(), expectPresence);
        QCOMPARE(c40.manualPresence(), expectManual);
        const ChatUser other = *e().conversation(1)->otherUser();
        QCOMPARE(other.presence(), expectPresence);
        QCOMPARE(e().contacts.value().at(1).presence(), QString("offline"));  // others untouched
    }

    void presenceEventFromTheRealtimeChannel() {
        startWithPeople();
        // The two events carry the user in different shapes: a user object with a numeric id and
        // the manual status beside it, then a data object with the id as text. Both have to find
        // the right contact.
        e().onRealtime(QJsonObject{{"type", "presence_updated"}, {"user", QJsonObject{{"id", 41}, {"presence", "online"}}},
                                    {"manual_status", "offline"}});
        QCOMPARE(e().contacts.value().at(1).presence(), QString("online"));
        // A manual status of "offline" is stored as "invisible", and it does not touch the
        // presence, which stays "online".
        QCOMPARE(e().contacts.value().at(1).manualPresence(), QString("invisible"));
        e().onRealtime(QJsonObject{{"type", "presence_updated"}, {"data", QJsonObject{{"user_id", "40"}, {"presence", "away"}}}});
        QCOMPARE(e().contacts.value().at(0).presence(), QString("away"));
        e().onRealtime(QJsonObject{{"type", "presence_updated"}, {"user", "junk"}});  // no user id: nothing
    }

    void realtimeReconnectRefreshesPresence() {
        startWithPeople();
        env_->backend.setBlock("realtime", env_->api.servers.realtimeBlock("rt"));
        runTask(e().refreshWorkspace(true));
        QVERIFY(waitUntil([this] { return e().realtime().state().value() == Realtime::kConnected; }, 5000));
        QVERIFY(chat().waitForRequests(kPresence, 1));  // connecting -> connected refreshes too
        QVERIFY(waitUntil([this] { return !e().realtime().probeRunning(); }, 5000));
        const int before = chat().requestCount(kPresence);
        env_->api.servers.realtime().closeAll();
        // The drop has to be seen first. Otherwise the wait for kConnected below could succeed at
        // once on the old connection.
        QVERIFY(waitUntil([this] { return e().realtime().state().value() != Realtime::kConnected; }, 5000));
        e().realtime().reconnectNow();
        QVERIFY(waitUntil([this] { return e().realtime().state().value() == Realtime::kConnected; }, 5000));
        QVERIFY(chat().waitForRequests(kPresence, before + 1));
    }

    // Events the server sent while the channel was down never arrive: once it is connected again,
    // the open conversation is synchronised, so a message written meanwhile reaches its list.
    void realtimeReconnectResyncsTheOpenConversation() {
        FakeChatSync sync(chat(), 7);
        startWithPeople();
        sync.setConversation(convJson(1, "2024-05-02 10:00:00", 0, 40));
        sync.addMessages(1, 500, 2);
        runTask(e().openConversation(1));
        env_->backend.setBlock("realtime", env_->api.servers.realtimeBlock("rt"));
        runTask(e().refreshWorkspace(true));
        QVERIFY(waitUntil([this] { return e().realtime().state().value() == Realtime::kConnected; }, 5000));
        QVERIFY(waitUntil([this] { return !e().realtime().probeRunning(); }, 5000));
        // A reload still running here could be counted after before is taken and pass for the one
        // caused by the reconnect.
        QVERIFY(waitUntil([this] { return !e().isSyncing(1); }, 5000));

        // the warm-up may open other conversations meanwhile: count the open one's reloads only
        const auto reloadsOfOne = [&sync] {
            int n = 0;
            // Adds the comparison's result as 0 or 1. The id is compared as text because form
            // values are strings.
            for (const auto& r : sync.requests("open_conversation")) n += r.value("conversation_id") == QLatin1String("1");
            return n;
        };
        const int before = reloadsOfOne();
        env_->api.servers.realtime().closeAll();
        QVERIFY(waitUntil([this] { return e().realtime().state().value() != Realtime::kConnected; }, 5000));
        // Added only once the channel is seen to be down, so message 502 cannot reach the engine
        // as an event over the old connection.
        sync.addMessages(1, 502, 1);  // written while nobody listened; its event is lost
        e().realtime().reconnectNow();
        QVERIFY(waitUntil([this] { return e().realtime().state().value() == Realtime::kConnected; }, 5000));
        QVERIFY(waitUntil([this] { return idsOf(e().messagesFor(1).value()).contains(502); }, 5000));
        // Message 502 might also arrive by another sync, so this checks that conversation 1 was
        // really reloaded. More than one reload is fine.
        QVERIFY(reloadsOfOne() > before);
    }
};

QUILTA_TEST(PresenceTest)
#include "test_presence.moc"
