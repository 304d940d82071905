#include "chat/engine/engine_ticker.h"

namespace quilta {

EngineTicker::EngineTicker(qint64 periodMs, std::function<void()> tick) : periodMs_(periodMs), tick_(std::move(tick)) {
    arm();
}

EngineTicker::~EngineTicker() = default;

void EngineTicker::arm() {
    timer_ = Clock::I().startTimer(periodMs_, [this] {
        arm();  // the next tick is due one period after this one, whatever the tick does
        tick_();
    });
}

}  // namespace quilta
