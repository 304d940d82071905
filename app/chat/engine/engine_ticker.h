#pragma once
// A repeating timer on the process-wide clock (Clock::I()). Destroying it stops it.
#include "app_export.h"
#include "core/base/clock.h"

#include <functional>
#include <memory>

namespace quilta {

class QUILTA_APP_EXPORT EngineTicker {
public:
    EngineTicker(qint64 periodMs, std::function<void()> tick);
    ~EngineTicker();
    EngineTicker(const EngineTicker&) = delete;
    EngineTicker& operator=(const EngineTicker&) = delete;
    qint64 periodMs() const { return periodMs_; }

private:
    void arm();
    qint64 periodMs_;
    std::function<void()> tick_;
    std::unique_ptr<ClockTimer> timer_;
};

}  // namespace quilta
