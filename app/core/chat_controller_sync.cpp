// Conversation synchronisation and the message order.
#include "core/chat_controller.h"

namespace quilta {

int ChatController::_cmpMsg(const Message& a, const Message& b) {
    if (const int byTime = QString::compare(a.createdAt(), b.createdAt(), Qt::CaseSensitive); byTime != 0)
        return byTime < 0 ? -1 : 1;
    const bool aServer = a.id() > 0;
    const bool bServer = b.id() > 0;
    if (aServer && bServer) return a.id() < b.id() ? -1 : (a.id() > b.id() ? 1 : 0);
    if (aServer != bServer) return aServer ? -1 : 1;
    const int byClient = QString::compare(a.clientMsgId(), b.clientMsgId(), Qt::CaseSensitive);
    return byClient < 0 ? -1 : (byClient > 0 ? 1 : 0);
}

// Synchronising a conversation with the server is not built yet: nothing to do.
QCoro::Task<void> ChatController::syncConversation(qint64, bool) {
    co_return;
}

}  // namespace quilta
