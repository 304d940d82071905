/*
 * Checks the timers of ManualClock, which fire inside advance(), and those of the system clock,
 * which need a running event loop. startTimer() hands back an owning handle, and cancelling or
 * destroying it stops the callback, so a test has to keep the handle for as long as the timer
 * matters. Clock::I() gives the clock in use for the process, which a test can replace for a
 * while.
 */
#include "core/base/clock.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>

#include <memory>
#include <vector>

using namespace quilta;

class ClockTest : public QObject {
    Q_OBJECT
private slots:
    void manualTimersFireInDueOrderAtTheirMoment() {
        ManualClock clock(1000);
        std::vector<std::pair<int, qint64>> fired;
        auto t3 = clock.startTimer(300, [&] { fired.push_back({3, clock.nowMs()}); });
        auto t1 = clock.startTimer(100, [&] { fired.push_back({1, clock.nowMs()}); });
        auto t2a = clock.startTimer(200, [&] { fired.push_back({21, clock.nowMs()}); });
        auto t2b = clock.startTimer(200, [&] { fired.push_back({22, clock.nowMs()}); });
        clock.advance(250);
        // Each callback sees the time at which its own timer was due, not the 1250 where the
        // advance ends. Timers due at the same moment fire in the order they were started, so 21
        // comes before 22.
        QCOMPARE(fired, (std::vector<std::pair<int, qint64>>{{1, 1100}, {21, 1200}, {22, 1200}}));
        QCOMPARE(clock.nowMs(), 1250);
        QVERIFY(t3->isActive());
        QVERIFY(!t1->isActive());
        QCOMPARE(clock.nextDueIn(), 50);
        clock.advance(50);
        QCOMPARE(fired.back(), (std::pair<int, qint64>{3, 1300}));
        QCOMPARE(clock.pendingTimers(), 0);
        // With no timer left the answer is -1, which keeps it apart from 0, a timer due right now.
        QCOMPARE(clock.nextDueIn(), -1);
    }

    void cancelledOrDestroyedTimersNeverFire() {
        ManualClock clock;
        int fired = 0;
        auto a = clock.startTimer(10, [&] { ++fired; });
        auto b = clock.startTimer(10, [&] { ++fired; });
        a->cancel();
        b.reset();
        clock.advance(100);
        QCOMPARE(fired, 0);
    }

    // A timer armed by a firing callback fires within the same advance when it falls due.
    void chainedTimersWithinOneAdvance() {
        ManualClock clock(0);
        std::unique_ptr<ClockTimer> timer;
        std::vector<qint64> at;
        std::function<void()> tick = [&] {
            at.push_back(clock.nowMs());
            if (at.size() < 5) timer = clock.startTimer(20, tick);
        };
        timer = clock.startTimer(20, tick);
        clock.advance(70);
        // Firings at 20, 40 and 60 fit into 70 ms, and the next is due at 80. The later advance
        // adds 80 and 100, where the callback stops arming at five.
        QCOMPARE(at, (std::vector<qint64>{20, 40, 60}));
        clock.advance(1000);
        QCOMPARE(at.size(), size_t(5));
    }

    void handleMayOutliveClock() {
        std::unique_ptr<ClockTimer> timer;
        {
            ManualClock clock;
            timer = clock.startTimer(10, [] {});
        }
        QVERIFY(!timer->isActive());
        timer->cancel();
    }

    void processClockCanBeReplaced() {
        QCOMPARE(&Clock::I(), &Clock::system());
        {
            ManualClock clock(5'500);
            Clock::setForTest(&clock);
            QCOMPARE(Clock::I().nowMs(), 5'500);
            // 5500 ms give 5 whole seconds: the rest is cut off, not rounded.
            QCOMPARE(Clock::I().nowSeconds(), 5);
        }
        // A manual clock that dies while installed hands back the system clock.
        QCOMPARE(&Clock::I(), &Clock::system());
    }

    // The system timer's handle may be destroyed by its own callback.
    void systemTimerDestroyedInsideCallback() {
        std::unique_ptr<ClockTimer> timer;
        bool fired = false;
        timer = Clock::system().startTimer(1, [&] {
            fired = true;
            // Destroys the handle while its callback is still running, so the timer must not touch
            // the handle's data once the callback returns.
            timer.reset();
        });
        QTRY_VERIFY(fired);
        QVERIFY(!timer);
        // This callback would set fired back to false, so finding it still true at the end proves
        // that the cancelled timer stayed silent.
        auto cancelled = Clock::system().startTimer(1, [&] { fired = false; });
        cancelled->cancel();
        // A later timer firing means the cancelled one's moment has passed.
        bool later = false;
        auto after = Clock::system().startTimer(2, [&] { later = true; });
        QVERIFY(test::waitUntil([&] { return later; }, 5000));
        QVERIFY(fired);
    }
};

QUILTA_TEST(ClockTest)
#include "test_clock.moc"
