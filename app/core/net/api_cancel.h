#pragma once
// A handle that cancels the requests it was given to. Copies share one state: cancelling any copy
// cancels every request started with the handle, and requests started after cancel() fail at once.
// A cancelled request fails with an ApiException of status 0.
#include "app_export.h"

#include <functional>
#include <memory>

namespace quilta {

class QUILTA_APP_EXPORT ApiCancel {
public:
    ApiCancel();

    void cancel() const;
    bool isCancelled() const;

    // For the HTTP client: runs `callback` on cancel (at once when already cancelled). The
    // returned id removes it again.
    int onCancel(std::function<void()> callback) const;
    void removeCallback(int id) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace quilta
