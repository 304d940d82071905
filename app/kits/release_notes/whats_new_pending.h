#pragma once
// A result that completes once and may be awaited by any number of coroutines (a picture that
// several views wait for, a dialog's answer). Completing again keeps the first value. Waiting
// coroutines resume from the event loop, never inside the code that completed the result.
#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quilta::whatsnew {

template <class T>
class WhatsNewPending {
public:
    struct State {
        std::optional<T> value;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

    void complete(std::optional<T> value) const {
        if (state_->done) return;
        state_->value = std::move(value);
        state_->done = true;
        std::vector<std::coroutine_handle<>> waiters = std::exchange(state_->waiters, {});
        for (std::coroutine_handle<> h : waiters)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
    bool done() const { return state_->done; }
    const std::optional<T>& value() const { return state_->value; }

    bool await_ready() const noexcept { return state_->done; }
    void await_suspend(std::coroutine_handle<> h) { state_->waiters.push_back(h); }
    std::optional<T> await_resume() const { return state_->value; }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quilta::whatsnew
