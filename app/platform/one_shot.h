#pragma once
// A result that one coroutine awaits and someone else settles once, from a signal, a timer or a
// callback. Settling again keeps the first value; the waiting coroutine resumes from the event
// loop, never inside the code that settled it.
//
//   OneShot<int> done;
//   connect(source, &Source::ready, [done](int v) { done.settle(v); });
//   const int v = co_await done;
#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace quilta {

template <class T>
class OneShot {
public:
    void settle(T value) const {
        if (state_->value) return;
        state_->value = std::move(value);
        if (std::coroutine_handle<> h = std::exchange(state_->waiter, {})) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
        }
    }
    bool settled() const { return state_->value.has_value(); }

    bool await_ready() const noexcept { return state_->value.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { state_->waiter = h; }
    T await_resume() { return *state_->value; }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quilta
