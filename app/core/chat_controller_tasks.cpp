// Business tasks and calendar data.
#include "core/chat_controller.h"

namespace quilta {

// Reading the business tasks is not built yet: the cached list stays.
QCoro::Task<void> ChatController::refreshTasks() {
    co_return;
}

// Reading the business calendar is not built yet: the cached list stays.
QCoro::Task<void> ChatController::refreshCalendar() {
    co_return;
}

}  // namespace quilta
