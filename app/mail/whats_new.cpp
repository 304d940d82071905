/*
 * Builds the mail module's release-notes object on the first whatsNew() call and hands out that
 * same object until the test reset.
 */
#include "mail/whats_new.h"

#include "core/net/app_config.h"
#include "mail/core/app_state.h"
#include "mail/l10n/lang.h"

#include <memory>

namespace lettra {

namespace {
std::unique_ptr<quilta::whatsnew::VarenoWhatsNew>& mailWhatsNewSlot() {
    static std::unique_ptr<quilta::whatsnew::VarenoWhatsNew> slot;
    return slot;
}

// An empty choice counts as none. The kit receives this function, not its result.
std::optional<QString> mailWhatsNewLanguage() {
    const std::optional<QString>& chosen = AppState::instance().language();
    if (chosen && !chosen->isEmpty()) return chosen;
    return KLang::device();
}
}  // namespace

quilta::whatsnew::VarenoWhatsNew& whatsNew() {
    auto& slot = mailWhatsNewSlot();
    if (!slot) {
        slot = std::make_unique<quilta::whatsnew::VarenoWhatsNew>(
            QStringLiteral("lettra"), &mailWhatsNewLanguage, quilta::AppConfig::dorvexUrl(QStringLiteral("/api/whats_new")),
            QStringLiteral("assets/whats_new/whats_new.json"), QStringLiteral("assets/whats_new/"), 3, 4000);
    }
    return *slot;
}

// References from earlier whatsNew() calls are invalid after this; the next call builds a new
// object.
void resetWhatsNewForTest() { mailWhatsNewSlot().reset(); }

}  // namespace lettra
