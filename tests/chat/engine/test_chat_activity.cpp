/*
 * Tests both directions of chat activity on a hand-driven clock, so timers move only when a test
 * advances it. Incoming events pass through ChatActivity, which reads the current map through one
 * hook and publishes a changed one through another; the tests then look at the map and the publish
 * count. Outgoing activity passes through TypingAnnouncer, whose sending hook records the state
 * and time of each announcement. The clock is installed before the objects under test are used and
 * removed after the test.
 */
#include "chat/engine/chat_activity.h"
#include "core/base/clock.h"
#include "support/test_registry.h"

#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

// The signed-in user as the store's hook reports it. Events carrying this id must be ignored, so
// the other tests use different ids.
constexpr qint64 kMe = 1;
constexpr qint64 kConv = 50;

// The activity map as the engine holds it, with a count of publishes.
struct Host {
    // The map and the counter are declared before the store, so they exist before it is built and
    // outlive it. The hooks capture this Host's address, so a Host must stay where it was created
    // and not be copied or moved.
    ActivityMap map;
    int publishes = 0;
    ChatActivity store{ChatActivity::Hooks{
        [this] { return map; },
        [this](ActivityMap next) {
            map = std::move(next);
            // Counts calls, not differences, so an unchanged count proves that the store published
            // nothing at all, not even an equal map.
            ++publishes;
        },
        [] { return kMe; }}};

    QList<Activity> in(qint64 conv = kConv) const { return map.value(conv); }
    // Returns a pointer into the map, valid only until the next publish or clear. The tests
    // therefore call it again after each step instead of keeping the result. Null means that the
    // conversation or the user has no entry.
    const Activity* of(qint64 user, qint64 conv = kConv) const {
        const auto it = map.constFind(conv);
        if (it == map.constEnd()) return nullptr;
        for (const Activity& a : *it)
            if (a.userId == user) return &a;
        return nullptr;
    }
};

// A null phase or state leaves the field out of the event, while an empty non-null string would be
// sent as an empty field. The "no phase" row relies on this difference.
QJsonObject typing(qint64 user, const QString& phase = {}, const QString& state = {}) {
    QJsonObject e{{"type", "typing"}, {"user_id", user}, {"user_name", QStringLiteral("U%1").arg(user)}};
    if (!phase.isNull()) e.insert("phase", phase);
    if (!state.isNull()) e.insert("state", state);
    return e;
}

QJsonObject stream(qint64 user, const QString& text) {
    return QJsonObject{{"type", "agent_stream"}, {"user_id", user}, {"user_name", "Bot"}, {"text", text}};
}

}  // namespace

class ChatActivityTest : public QObject {
    Q_OBJECT
    ManualClock clock_;
private slots:
    void init() { Clock::setForTest(&clock_); }
    void cleanup() { Clock::setForTest(nullptr); }

    void lifetimes_data() {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("shownAs");
        QTest::addColumn<qint64>("lifetime");
        QTest::newRow("typing") << "typing" << "typing" << qint64(6000);
        // The capital letters check that phases are matched without regard to case and stored in
        // lower case.
        QTest::newRow("recording") << "RECORDING" << "recording" << qint64(6000);
        QTest::newRow("thinking") << "thinking" << "thinking" << qint64(200000);
        QTest::newRow("model3d") << "model3d" << "model3d" << qint64(200000);
        QTest::newRow("unknown phase is typing") << "dancing" << "typing" << qint64(6000);
        QTest::newRow("no phase is typing") << QString() << "typing" << qint64(6000);
    }
    // An entry shows until its removal check, 100 ms after it expires.
    void lifetimes() {
        QFETCH(QString, phase);
        QFETCH(QString, shownAs);
        QFETCH(qint64, lifetime);
        Host h;
        const qint64 start = clock_.nowMs();
        h.store.applyActivity(kConv, typing(7, phase), {});
        QVERIFY(h.of(7));
        QCOMPARE(h.of(7)->phase, shownAs);
        QCOMPARE(h.of(7)->expiresAt, start + lifetime);
        QCOMPARE(h.of(7)->userName, QStringLiteral("U7"));
        // For typing, expiry is at 6000 ms and the check at 6100 ms: at 6099 the entry is still
        // shown although it has expired, and 1 ms later it is gone.
        clock_.advance(lifetime + 99);
        QVERIFY(h.of(7));
        clock_.advance(1);
        QVERIFY(!h.of(7));
        QVERIFY(!h.map.contains(kConv));  // an empty conversation loses its key
    }

    // Two events 4 s apart keep the indicator 6 s after the second; the first check does nothing.
    void renewalSurvivesOlderCheck() {
        Host h;
        const qint64 start = clock_.nowMs();
        h.store.applyActivity(kConv, typing(7), {});
        clock_.advance(4000);
        h.store.applyActivity(kConv, typing(7), {});
        clock_.advance(2100);  // the first check (6.1 s) has run
        QVERIFY(h.of(7));
        // The second event came at 4000 ms, so its entry expires at 10000 and is checked at 10100.
        // At 10099 it must still be there.
        clock_.setNow(start + 10099);
        clock_.advance(0);
        QVERIFY(h.of(7));
        clock_.advance(1);
        QVERIFY(!h.of(7));
    }

    void stopRemovesAtOnce() {
        Host h;
        h.store.applyActivity(kConv, typing(7), {});
        h.store.applyActivity(kConv, typing(8), {});
        // The state is accepted in capitals too, and the stop touches user 7 alone; user 8 in the
        // same conversation stays.
        h.store.applyActivity(kConv, typing(7, {}, QStringLiteral("STOP")), {});
        QVERIFY(!h.of(7));
        QVERIFY(h.of(8));
    }

    void ignoredEvents_data() {
        QTest::addColumn<QJsonObject>("event");
        QTest::newRow("own activity") << typing(kMe);
        QTest::newRow("no user") << QJsonObject{{"type", "typing"}};
        QTest::newRow("user zero") << typing(0);
        QTest::newRow("user not a number") << QJsonObject{{"user_id", "abc"}};
        QTest::newRow("user null") << QJsonObject{{"user_id", QJsonValue::Null}};
    }
    void ignoredEvents() {
        QFETCH(QJsonObject, event);
        Host h;
        // The same event goes through both entry points, since neither may accept a missing, zero,
        // non-numeric or own user id.
        h.store.applyActivity(kConv, event, {});
        h.store.applyStream(kConv, event, {});
        QCOMPARE(h.publishes, 0);
        // An ignored event must not leave a timer behind either.
        QCOMPARE(h.store.pendingChecks(), 0);
    }

    // Data fields win when their text is not empty.
    void dataFieldsWin() {
        Host h;
        // User 9 from the data replaces user 3 from the event. The empty phase in the data does
        // not count, so "typing" from the event stays.
        h.store.applyActivity(kConv, QJsonObject{{"user_id", 3}, {"phase", "typing"}},
                              QJsonObject{{"user_id", 9}, {"phase", ""}, {"user_name", "Data"}});
        QVERIFY(h.of(9));
        QCOMPARE(h.of(9)->phase, QStringLiteral("typing"));
        QCOMPARE(h.of(9)->userName, QStringLiteral("Data"));
    }

    void orderAndPlaceKept() {
        Host h;
        h.store.applyActivity(kConv, typing(7), {});
        h.store.applyActivity(kConv, typing(8), {});
        // A new phase for a user already listed updates that entry in place. User 7 stays first,
        // so the indicators do not change places on screen.
        h.store.applyActivity(kConv, typing(7, QStringLiteral("thinking")), {});
        const QList<Activity> list = h.in();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].userId, 7);
        QCOMPARE(list[0].phase, QStringLiteral("thinking"));
        QCOMPARE(list[1].userId, 8);
    }

    // Growing stream text replaces the entry; the agent's message marks it finished for 5 s;
    // stream events in those 5 s are ignored.
    void streamLifecycle() {
        Host h;
        // Each stream event carries the whole text so far, not the next piece, so the second text
        // replaces the first and is not appended to it.
        h.store.applyStream(kConv, stream(20, QStringLiteral("Hel")), {});
        h.store.applyStream(kConv, stream(20, QStringLiteral("Hello wor")), {});
        QCOMPARE(h.in().size(), 1);
        QCOMPARE(h.of(20)->text, QStringLiteral("Hello wor"));
        QCOMPARE(h.of(20)->phase, QStringLiteral("writing"));
        QVERIFY(!h.of(20)->finished);

        clock_.advance(1000);
        h.store.endActivity(kConv, 20);
        QVERIFY(h.of(20)->finished);
        // Finishing sets a new, shorter expiry counted from now, in place of the 200 s given by
        // the stream event. The text is kept for those 5 s.
        QCOMPARE(h.of(20)->expiresAt, clock_.nowMs() + 5000);
        QCOMPARE(h.of(20)->text, QStringLiteral("Hello wor"));

        const int before = h.publishes;
        h.store.applyStream(kConv, stream(20, QStringLiteral("Hello world, late")), {});
        h.store.endActivity(kConv, 20);  // already finished: nothing
        QCOMPARE(h.publishes, before);
        QCOMPARE(h.of(20)->text, QStringLiteral("Hello wor"));

        // The finished entry follows the same removal rule: 5000 ms of life plus 100 ms until the
        // check, so it is present at 5099 and gone at 5100.
        clock_.advance(5099);
        QVERIFY(h.of(20));
        clock_.advance(1);
        QVERIFY(!h.of(20));
        // The stream's own 200 s check later finds nothing to remove.
        clock_.advance(200000);
        QVERIFY(h.map.isEmpty());
    }

    void streamKeepsNameAndRawText() {
        Host h;
        h.store.applyStream(kConv, stream(20, QStringLiteral("a")), {});
        // This event has no user_name, so the name from the first event is kept. The text keeps
        // its outer spaces, as they are part of what is being written.
        h.store.applyStream(kConv, QJsonObject{{"user_id", 20}, {"text", "  spaced  "}}, {});
        QCOMPARE(h.of(20)->userName, QStringLiteral("Bot"));
        QCOMPARE(h.of(20)->text, QStringLiteral("  spaced  "));
    }

    void blankStreamIgnored() {
        Host h;
        // Spaces and line breaks alone count as no text, so no entry is created for them.
        h.store.applyStream(kConv, stream(20, QStringLiteral("  \n ")), {});
        QCOMPARE(h.publishes, 0);
    }

    void streamLasts200s() {
        Host h;
        h.store.applyStream(kConv, stream(20, QStringLiteral("x")), {});
        clock_.advance(200099);
        QVERIFY(h.of(20));
        clock_.advance(1);
        QVERIFY(!h.of(20));
    }

    void endOfPlainActivityClears() {
        Host h;
        h.store.applyActivity(kConv, typing(7, QStringLiteral("thinking")), {});
        // An entry that did not come from a stream has no text to keep on show, so ending it
        // removes it at once without the 5 s finished state.
        h.store.endActivity(kConv, 7);
        QVERIFY(h.map.isEmpty());
        const int before = h.publishes;
        h.store.endActivity(kConv, 7);  // nothing there: nothing published
        // Clearing in a conversation the map does not know must not publish or add an empty key.
        h.store.clearActivity(99, 7);
        QCOMPARE(h.publishes, before);
    }

    // After sign-out the map is emptied; pending checks then find nothing.
    void signOutLeavesChecksHarmless() {
        Host h;
        h.store.applyActivity(kConv, typing(7), {});
        // Empties the map behind the store's back, without going through the publish hook, so the
        // check due at 6100 ms is still pending when its entry is gone.
        h.map.clear();
        clock_.advance(7000);
        QVERIFY(h.map.isEmpty());
        h.store.applyActivity(kConv, typing(7), {});
        // The first check has run within the 7000 ms; the second event has scheduled another one,
        // which is dropped here without waiting for its time.
        h.store.cancelChecks();
        QCOMPARE(h.store.pendingChecks(), 0);
    }
};
QUILTA_TEST(ChatActivityTest)

class TypingAnnouncerTest : public QObject {
    Q_OBJECT
    ManualClock clock_;
    struct Sent {
        qint64 at;
        qint64 conv;
        QString state;
        bool recording;
    };
    QList<Sent> sent_;
    bool signedIn_ = true;
    // Held by pointer so that each test gets a new announcer and cleanup() can decide when it is
    // destroyed.
    std::unique_ptr<TypingAnnouncer> typing_;

    // Joins the sent states into one string, with "/rec" marking those sent as recording, so a
    // single comparison checks number, order and kind.
    QString states() const {
        QStringList out;
        for (const Sent& s : sent_) out << s.state + (s.recording ? QStringLiteral("/rec") : QString());
        return out.join(QLatin1Char(' '));
    }

private slots:
    void init() {
        Clock::setForTest(&clock_);
        sent_.clear();
        signedIn_ = true;
        // The first hook tells whether the user is signed in, the second treats conversation 77 as
        // the self memo, and the third records instead of sending. signedIn_ is read at call time,
        // so a test can change it after init().
        typing_ = std::make_unique<TypingAnnouncer>(TypingAnnouncer::Hooks{
            [this] { return signedIn_; }, [](qint64 id) { return id == 77; },
            [this](qint64 conv, const QString& state, bool rec) { sent_.append({clock_.nowMs(), conv, state, rec}); }});
    }
    void cleanup() {
        // The announcer goes before the clock, because it may still hold stop timers that were set
        // on this clock.
        typing_.reset();
        Clock::setForTest(nullptr);
    }

    // Steady typing for 10 s: a start at 0, then at the first keystroke more than 3 s after the
    // previous start; the stop 5 s after the last keystroke.
    void steadyTyping() {
        const qint64 t0 = clock_.nowMs();
        for (int i = 0; i < 40; ++i) {  // a keystroke every 250 ms
            typing_->sendTyping(kConv, true);
            clock_.advance(250);
        }
        QCOMPARE(states(), QStringLiteral("start start start start"));
        // Keystrokes fall on multiples of 250 ms. The one at 3000 is exactly 3 s after the start
        // and stays quiet, so the next start goes out at 3250. Counting again from there gives
        // 6500 and 9750.
        QCOMPARE(sent_[1].at - t0, 3250);
        QCOMPARE(sent_[2].at - t0, 6500);
        QCOMPARE(sent_[3].at - t0, 9750);
        // The last keystroke was at 39 * 250 = 9750 and the loop left the clock at 10000, so 250
        // ms of the 5 s have already passed. This step ends at 14749, 1 ms before the stop is due.
        clock_.advance(4999 - 250);
        QCOMPARE(sent_.size(), 4);
        clock_.advance(1);
        QCOMPARE(states(), QStringLiteral("start start start start stop"));
        QCOMPARE(sent_.last().at - (t0 + 39 * 250), 5000);
        QVERIFY(!typing_->hasStopTimer(kConv));
        // After the stop nothing is remembered for the conversation, so the next keystroke would
        // count as a new start.
        QVERIFY(typing_->sentAt().isEmpty());
    }

    // Exactly 3 s after a start is still quiet.
    void quietForThreeSeconds() {
        for (int i = 0; i <= 10; ++i) {  // keystrokes at 0 … 10 s, one per second
            typing_->sendTyping(kConv, true);
            if (i < 10) clock_.advance(1000);
        }
        QCOMPARE(states(), QStringLiteral("start start start"));  // at 0, 4 and 8 s
    }

    void recordingSwitchSendsAtOnce() {
        typing_->sendTyping(kConv, true);
        clock_.advance(1000);
        // Only 1 s after the first start, when plain typing would be kept quiet. The change from
        // typing to recording overrides that period.
        typing_->sendTyping(kConv, true, true);
        QCOMPARE(states(), QStringLiteral("start start/rec"));
        QCOMPARE(typing_->recording().value(kConv), true);
        clock_.advance(500);
        // The stop is recorded without "/rec", although the call passes the recording flag.
        typing_->sendTyping(kConv, false, true);  // recording ends
        QCOMPARE(states(), QStringLiteral("start start/rec stop"));
    }

    void stopWithoutStartSendsNothing() {
        typing_->sendTyping(kConv, false);
        QVERIFY(sent_.isEmpty());
        typing_->sendTyping(kConv, true);
        typing_->sendTyping(kConv, false);
        // The first stop has already cleared the conversation, so a second one is treated like a
        // stop without a start.
        typing_->sendTyping(kConv, false);
        QCOMPARE(states(), QStringLiteral("start stop"));
        clock_.advance(10000);  // the cancelled stop timer does not fire
        QCOMPARE(states(), QStringLiteral("start stop"));
    }

    void nothingSent_data() {
        QTest::addColumn<qint64>("conv");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("self memo") << qint64(77) << true;
        // Uses a conversation that is otherwise accepted, so being signed out is the sole reason
        // for the silence.
        QTest::newRow("signed out") << kConv << false;
        QTest::newRow("conversation 0") << qint64(0) << true;
        QTest::newRow("negative conversation") << qint64(-3) << true;
    }
    void nothingSent() {
        QFETCH(qint64, conv);
        QFETCH(bool, signedIn);
        signedIn_ = signedIn;
        typing_->sendTyping(conv, true);
        // Goes past the 5 s stop time, so a stop sent by a timer would be caught as well as one
        // sent by the call below.
        clock_.advance(6000);
        typing_->sendTyping(conv, false);
        QVERIFY(sent_.isEmpty());
    }

    void conversationsIndependent() {
        typing_->sendTyping(kConv, true);
        // Sent at the same instant as the first start: the 3 s quiet period is kept per
        // conversation, and so is the stop timer, which gives two stops after 5 s.
        typing_->sendTyping(kConv + 1, true);
        QCOMPARE(states(), QStringLiteral("start start"));
        clock_.advance(5000);
        QCOMPARE(states(), QStringLiteral("start start stop stop"));
    }
};
QUILTA_TEST(TypingAnnouncerTest)

#include "test_chat_activity.moc"
