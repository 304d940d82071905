// Media warm-up after the bootstrap.
#include "core/chat_controller.h"

namespace quilta {

// Fetching recent pictures ahead of time is not built yet.
QCoro::Task<void> ChatController::_prefetchRecent() {
    co_return;
}

// Fetching avatars ahead of time is not built yet.
QCoro::Task<void> ChatController::_prefetchAvatars() {
    co_return;
}

}  // namespace quilta
