/*
 * Supplies the time and one-shot timers from either the system or a clock moved by hand.
 * Clock::I() picks the installed override or else the system clock. System timers wrap a QTimer
 * and need a running event loop; manual timers are entries in a shared state that fire inside
 * advance, on the caller's stack.
 */
#include "core/base/clock.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>

#include <algorithm>
#include <limits>

namespace quilta {

ClockTimer::~ClockTimer() = default;
Clock::~Clock() = default;

qint64 Clock::nowSeconds() const {
    const qint64 ms = nowMs();
    // Plain division would round negative times towards zero. Here -1 ms gives -1, -1000 gives -1
    // and -1001 gives -2.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

namespace {

class SystemTimer final : public ClockTimer {
public:
    SystemTimer(qint64 ms, std::function<void()> fire) : fire_(std::move(fire)) {
        timer_ = new QTimer;
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
            // The callback may destroy this handle; take what it needs first.
            auto fire = std::move(fire_);
            fire_ = nullptr;
            if (fire) fire();
        });
        // QTimer counts in int milliseconds, so a delay beyond about 24.8 days is cut to that
        // length.
        timer_->start(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    }
    ~SystemTimer() override {
        // The handle may die inside its own callback, while the QTimer is still emitting.
        timer_->stop();
        // The connected lambda holds this handle's address and the QTimer outlives the handle
        // until deleteLater takes effect, so the connection has to go now.
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        timer_->deleteLater();
    }
    void cancel() override {
        timer_->stop();
        fire_ = nullptr;
    }
    bool isActive() const override { return timer_->isActive(); }

private:
    QTimer* timer_ = nullptr;
    std::function<void()> fire_;
};

class SystemClock final : public Clock {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    std::unique_ptr<ClockTimer> startTimer(qint64 ms, std::function<void()> fire) override {
        return std::make_unique<SystemTimer>(ms, std::move(fire));
    }
};

Clock* g_override = nullptr;

}  // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

Clock& Clock::I() { return g_override ? *g_override : system(); }

void Clock::setForTest(Clock* clock) { g_override = clock; }

// The clock owns this state and its timer handles hold only weak references, so a handle that
// outlives the clock is simply inactive and its cancel does nothing.
struct ManualClock::State {
    struct Entry {
        qint64 due;
        std::function<void()> fire;
    };
    qint64 now = 0;
    quint64 nextId = 1;
    std::map<quint64, Entry> timers;  // by creation order
};

namespace {

class ManualTimer final : public ClockTimer {
public:
    ManualTimer(std::weak_ptr<ManualClock::State> state, quint64 id) : state_(std::move(state)), id_(id) {}
    ~ManualTimer() override { cancel(); }
    void cancel() override {
        if (auto s = state_.lock()) s->timers.erase(id_);
    }
    bool isActive() const override {
        auto s = state_.lock();
        return s && s->timers.count(id_) > 0;
    }

private:
    std::weak_ptr<ManualClock::State> state_;
    quint64 id_;
};

}  // namespace

ManualClock::ManualClock(qint64 startMs) : state_(std::make_shared<State>()) { state_->now = startMs; }

ManualClock::~ManualClock() {
    // The override is not owned; leaving it set would make Clock::I() return a destroyed clock.
    if (&Clock::I() == this) Clock::setForTest(nullptr);
}

qint64 ManualClock::nowMs() const { return state_->now; }

std::unique_ptr<ClockTimer> ManualClock::startTimer(qint64 ms, std::function<void()> fire) {
    const quint64 id = state_->nextId++;
    state_->timers.emplace(id, State::Entry{state_->now + std::max<qint64>(ms, 0), std::move(fire)});
    return std::make_unique<ManualTimer>(state_, id);
}

void ManualClock::advance(qint64 ms) {
    const qint64 target = state_->now + std::max<qint64>(ms, 0);
    // The search starts anew after each callback, since a callback may start or cancel timers.
    // From 0 with timers due at 20 and 50, advance(100) fires them at 20 and 50 and ends at 100; a
    // 10 ms timer started by the first fires between them, at 30.
    for (;;) {
        auto next = state_->timers.end();
        for (auto it = state_->timers.begin(); it != state_->timers.end(); ++it) {
            // The strict comparison leaves ties to the timer with the lower id, the one created
            // first.
            if (it->second.due <= target && (next == state_->timers.end() || it->second.due < next->second.due)) next = it;
        }
        if (next == state_->timers.end()) break;
        // After a jump by setNow a timer may be overdue; the maximum keeps it from turning the
        // clock back.
        state_->now = std::max(state_->now, next->second.due);
        auto fire = std::move(next->second.fire);
        // The entry is erased before the call, so the callback may destroy its own handle or
        // advance the clock again without firing twice.
        state_->timers.erase(next);
        if (fire) fire();
    }
    state_->now = std::max(state_->now, target);
}

void ManualClock::setNow(qint64 ms) { state_->now = ms; }

int ManualClock::pendingTimers() const { return int(state_->timers.size()); }

qint64 ManualClock::nextDueIn() const {
    qint64 best = -1;
    for (const auto& [id, e] : state_->timers) {
        const qint64 in = std::max<qint64>(e.due - state_->now, 0);
        if (best < 0 || in < best) best = in;
    }
    return best;
}

}  // namespace quilta
