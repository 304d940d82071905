// The outbox: pending and failed messages sent in order.
#include "core/chat_controller.h"

namespace quilta {

// Sending from the outbox is not built yet: a flush has nothing to send.
QCoro::Task<void> ChatController::flushOutbox() {
    co_return;
}

}  // namespace quilta
