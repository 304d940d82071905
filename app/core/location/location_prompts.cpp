/*
 * Holds the process-wide LocationPrompts in one slot and fills it with a silent set when it is
 * used while empty. I() does the filling, and shared() goes through I() first so that its pointer
 * is not null. Installing a null pointer therefore brings the silent set back on the next use.
 */
#include "core/location/location_prompts.h"

#include <QtCore/QLoggingCategory>

namespace quilta {

namespace {

// Until the widget layer installs its prompts: nothing is shown, nothing is confirmed.
class SilentLocationPrompts final : public LocationPrompts {
public:
    bool isShown(QObject*) override { return false; }
    QCoro::Task<bool> ask(QObject*, QString, QString, QString, QString) override { co_return false; }
    void toast(const QString&) override {}
    bool canShowNotice() override { return false; }
    QCoro::Task<void> showConnectionNotice(int, int) override { co_return; }
};

std::shared_ptr<LocationPrompts>& locationPromptsSlot() {
    static std::shared_ptr<LocationPrompts> slot;
    return slot;
}

}  // namespace

LocationPrompts::~LocationPrompts() = default;

void LocationPrompts::showWaiting(QObject*, const QString&) {}

void LocationPrompts::hideWaiting() {}

LocationPrompts& LocationPrompts::I() {
    auto& slot = locationPromptsSlot();
    if (!slot) slot = std::make_shared<SilentLocationPrompts>();
    return *slot;
}

// The returned pointer keeps its set alive even if install() replaces the slot during a wait; a
// reference from I() does not.
std::shared_ptr<LocationPrompts> LocationPrompts::shared() {
    I();
    return locationPromptsSlot();
}

void LocationPrompts::install(std::shared_ptr<LocationPrompts> prompts) { locationPromptsSlot() = std::move(prompts); }

void LocationPrompts::resetForTest() { locationPromptsSlot().reset(); }

}  // namespace quilta
