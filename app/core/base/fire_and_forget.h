#pragma once
// Starting a task that nobody awaits (from a signal, a timer, a button). The task runs to its end
// on its own; anything it throws is caught and handed on as an escaped error (escaped_error.h: to
// the error reporter), so no exception vanishes silently.
//
//   fireAndForget(controller->refresh());
#include "app_export.h"
#include "core/base/escaped_error.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <utility>

namespace quilta {

namespace detail {

template <typename T>
QCoro::Task<void> runGuarded(QCoro::Task<T> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        passEscaped(std::current_exception());
    }
}

}  // namespace detail

template <typename T>
void fireAndForget(QCoro::Task<T>&& task) {
    // The guard task keeps running after its handle is dropped and frees itself when done.
    detail::runGuarded<T>(std::move(task));
}

}  // namespace quilta
