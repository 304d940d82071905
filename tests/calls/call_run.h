#pragma once
// The calls tests' name for running a task to its end (see support/run_task.h); takes the task
// by value so temporaries and named tasks both fit.
#include "support/run_task.h"

namespace quilta::test {

template <typename T>
T runCallTask(QCoro::Task<T> task) {
    return runTask(std::move(task));
}

inline void runCallTask(QCoro::Task<void> task) { runTask(std::move(task)); }

}  // namespace quilta::test
