#pragma once
// One source of "now" and of timers, so code that waits (reconnects, renewals, time-outs) can
// run under a hand-driven clock in tests. Production code uses Clock::I(), the system clock
// unless a test installed another.
#include "app_export.h"

#include <QtCore/QtGlobal>

#include <functional>
#include <map>
#include <memory>

namespace quilta {

// A pending one-shot timer. Destroying the handle (or calling cancel) stops it.
class QUILTA_APP_EXPORT ClockTimer {
public:
    virtual ~ClockTimer();
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

class QUILTA_APP_EXPORT Clock {
public:
    virtual ~Clock();

    // Milliseconds since 1970-01-01T00:00:00Z.
    virtual qint64 nowMs() const = 0;
    // Calls `fire` once, `ms` milliseconds from now, on the event loop, unless the returned
    // handle is cancelled or destroyed first. A negative delay counts as 0.
    [[nodiscard]] virtual std::unique_ptr<ClockTimer> startTimer(qint64 ms, std::function<void()> fire) = 0;

    qint64 nowSeconds() const;  // whole Unix seconds (rounded down)

    // The process-wide clock: the system clock unless a test installed another.
    static Clock& I();
    // Installs `clock` as the process-wide clock (not owned); nullptr returns to the system clock.
    static void setForTest(Clock* clock);
    static Clock& system();
};

// A clock that only moves when told: `advance` fires every timer that falls due, in order of
// their due times (ties in order of creation), each at its own moment.
class QUILTA_APP_EXPORT ManualClock : public Clock {
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000LL);
    ~ManualClock() override;

    qint64 nowMs() const override;
    std::unique_ptr<ClockTimer> startTimer(qint64 ms, std::function<void()> fire) override;

    void advance(qint64 ms);
    void setNow(qint64 ms);  // jumps without firing timers
    int pendingTimers() const;
    // Milliseconds until the next timer falls due, or -1 when none is pending.
    qint64 nextDueIn() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace quilta
