/*
 * Holds callbacks in a state shared by all copies of a handle and runs them at the first cancel().
 */
#include "core/net/api_cancel.h"

#include <QtCore/QList>
#include <QtCore/QPair>

namespace quilta {

struct ApiCancel::State {
    bool cancelled = false;
    int nextId = 1;
    QList<QPair<int, std::function<void()>>> callbacks;
};

ApiCancel::ApiCancel() : state_(std::make_shared<State>()) {}

void ApiCancel::cancel() const {
    if (state_->cancelled) return;
    // Set before the callbacks run, so a nested cancel() returns at once and a callback registered
    // meanwhile runs immediately.
    state_->cancelled = true;
    // A callback may remove others (its request finishing): work on a copy.
    const auto callbacks = std::exchange(state_->callbacks, {});
    for (const auto& c : callbacks)
        if (c.second) c.second();
}

bool ApiCancel::isCancelled() const { return state_->cancelled; }

int ApiCancel::onCancel(std::function<void()> callback) const {
    if (state_->cancelled) {
        if (callback) callback();
        // Ids start at 1, so 0 means nothing was stored and removeCallback ignores it.
        return 0;
    }
    const int id = state_->nextId++;
    state_->callbacks.append({id, std::move(callback)});
    return id;
}

void ApiCancel::removeCallback(int id) const {
    if (id <= 0) return;
    state_->callbacks.removeIf([id](const auto& c) { return c.first == id; });
}

}  // namespace quilta
