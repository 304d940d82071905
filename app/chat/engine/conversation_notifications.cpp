#include "chat/engine/conversation_notifications.h"

namespace quilta {

namespace {
std::function<void(qint64)>& canceller() {
    static std::function<void(qint64)> cancel;
    return cancel;
}
}  // namespace

void cancelConversationNotification(qint64 conversationId) {
    // A copy: the remover may replace itself while it runs.
    const std::function<void(qint64)> cancel = canceller();
    if (cancel) cancel(conversationId);
}

void setConversationNotificationCanceller(std::function<void(qint64 conversationId)> cancel) {
    canceller() = std::move(cancel);
}

}  // namespace quilta
