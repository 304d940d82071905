// Conversation synchronisation and the message order.
#include "core/chat_controller.h"

#include "core/message_merge.h"

namespace quilta {

int ChatController::_cmpMsg(const Message& a, const Message& b) {
    return ChatMerge::cmpMsg(a, b);
}

// Synchronising a conversation with the server is not built yet: nothing to do.
QCoro::Task<void> ChatController::syncConversation(qint64, bool) {
    co_return;
}

}  // namespace quilta
