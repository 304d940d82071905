/*
 * Polls the badge counters and publishes them as one observable map. Both start() and a timer that
 * re-arms itself lead to refresh(), which lets one request run at a time and drops an answer that
 * arrives after clear(). A 403 or 404 halts polling until clear(), while stop() only pauses it;
 * clear() keeps the wish to poll, which resume() acts on.
 */
#include "screens/home/menu/menu_badges.h"

#include "api/menu/menu_api.h"
#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

namespace quilta {

Q_LOGGING_CATEGORY(lcBadges, "quilta-menu-badges")

namespace {

std::unique_ptr<MenuBadges>& badgesInstance() {
    static std::unique_ptr<MenuBadges> instance;
    return instance;
}

void refreshDetached() { fireAndForget(MenuBadges::I().refresh()); }

}  // namespace

MenuBadges& MenuBadges::I() {
    auto& b = badgesInstance();
    if (!b) b.reset(new MenuBadges());
    return *b;
}

void MenuBadges::resetForTest() { badgesInstance().reset(new MenuBadges()); }

qint64 MenuBadges::of(const QString& badgeKey) const {
    if (badgeKey.isEmpty()) return 0;
    return counters_.value().value(badgeKey, 0);
}

void MenuBadges::start() {
    // Recorded even while stopped_ holds, so that clear() followed by resume() can start the poll.
    wanted_ = true;
    if (stopped_) return;
    if (!timer_) arm();
    refreshDetached();
}

void MenuBadges::arm() {
    timer_ = Clock::I().startTimer(kPollMs, [] {
        MenuBadges& b = MenuBadges::I();
        b.arm();
        refreshDetached();
    });
}

void MenuBadges::stop() {
    wanted_ = false;
    timer_.reset();
}

void MenuBadges::resume() {
    if (wanted_) start();
}

QCoro::Task<void> MenuBadges::refresh() {
    if (inFlight_ || stopped_) co_return;
    inFlight_ = true;
    const int gen = generation_;
    QPointer<MenuBadges> self(this);
    std::optional<BadgeCounters> reply;
    int failedStatus = -1;
    try {
        const int timeoutMs = kTimeoutMs;
        reply = co_await MenuApi::badges(timeoutMs);
    } catch (const ApiException& e) {
        failedStatus = e.status();
    } catch (const std::exception&) {
        failedStatus = 0;
    }
    if (!self) co_return;
    // A newer request may already be running, so inFlight_ is left alone: a request begun at
    // generation 0 finds 1 here and exits.
    if (gen != generation_) co_return;  // cleared while waiting: the answer belongs to the last session
    inFlight_ = false;
    // Other failures keep the last counters and any armed timer, so the next tick tries again.
    if (reply) {
        counters_.set(std::move(*reply));
    } else if (failedStatus == 403 || failedStatus == 404) {
        qCInfo(lcBadges) << "the server offers no menu counters (HTTP" << failedStatus << "); polling stops";
        stopped_ = true;
        timer_.reset();
    }
}

void MenuBadges::clear() {
    ++generation_;
    timer_.reset();
    stopped_ = false;
    inFlight_ = false;
    counters_.set({});
}

}  // namespace quilta
