/*
 * Holds the latest request to open a conversation in an observable; a newer request replaces the
 * one before it. Signing out and background messages do nothing here.
 */
#include "desktop/push_service.h"

#include <memory>

namespace quilta {

namespace {
std::unique_ptr<PushService>& pushServiceSlot() {
    static std::unique_ptr<PushService> service;
    return service;
}
}  // namespace

PushService& PushService::I() {
    auto& service = pushServiceSlot();
    if (!service) service.reset(new PushService());
    return *service;
}

// Replaces the instance, so references taken from I() earlier no longer hold.
void PushService::resetForTest() { pushServiceSlot().reset(new PushService()); }

void PushService::requestConversation(qint64 conversationId) {
    if (conversationId < 1) return;
    openRequest_.set(QJsonObject{{QStringLiteral("conversation_id"), conversationId}});
}

QCoro::Task<void> PushService::signOut() { co_return; }

void PushService::onBackgroundMessage(const QJsonObject&) {}

}  // namespace quilta
