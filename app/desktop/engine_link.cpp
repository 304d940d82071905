/*
 * Forwards session and window events to the functions held in ops_ and skips those that are not
 * set. The foreground flag changes before the matching hook runs, so inForeground() falls back to
 * the new value even when asked from inside that hook.
 */
#include "desktop/engine_link.h"

#include <memory>

namespace quilta {

namespace {
std::unique_ptr<EngineLink>& engineLinkSlot() {
    static std::unique_ptr<EngineLink> link;
    return link;
}
}  // namespace

EngineLink& EngineLink::I() {
    auto& link = engineLinkSlot();
    if (!link) link.reset(new EngineLink());
    return *link;
}

void EngineLink::resetForTest() { engineLinkSlot().reset(new EngineLink()); }

void EngineLink::setOps(Ops ops) { ops_ = std::move(ops); }

QCoro::Task<void> EngineLink::start() {
    foreground_ = true;
    if (ops_.start) {
        // The copy lives in the coroutine frame, so a setOps() while run() is suspended cannot
        // destroy the callable in use.
        const auto run = ops_.start;
        co_await run();
    }
}

QCoro::Task<void> EngineLink::stop() {
    foreground_ = false;
    if (ops_.stop) {
        const auto run = ops_.stop;
        co_await run();
    }
}

void EngineLink::foreground() {
    foreground_ = true;
    if (ops_.onForeground) ops_.onForeground();
}

void EngineLink::background() {
    foreground_ = false;
    if (ops_.onBackground) ops_.onBackground();
}

bool EngineLink::inForeground() const { return ops_.isForeground ? ops_.isForeground() : foreground_; }

std::optional<qint64> EngineLink::openConversationId() const {
    return ops_.openConversationId ? ops_.openConversationId() : std::nullopt;
}

void EngineLink::openConversation(qint64 conversationId) {
    if (ops_.openConversation) ops_.openConversation(conversationId);
}

void EngineLink::initNotificationsOnce() {
    if (notificationsReady_) return;
    // Set before the call, so a nested call returns at once. An unset operation uses up the single
    // run too.
    notificationsReady_ = true;
    if (ops_.initNotifications) ops_.initNotifications();
}

}  // namespace quilta
