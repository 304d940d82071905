/*
 * Assigns the page factories to the static slots of SettingsPages; a further call overwrites them.
 */
#include "mail/screens/account/account_pages.h"

#include "mail/screens/account/about_tab.h"
#include "mail/screens/account/appearance_page.h"
#include "mail/screens/account/privacy_tab.h"
#include "mail/screens/settings/settings_screen.h"

namespace lettra {

void installAccountPages(std::function<quilta::whatsnew::VarenoWhatsNew*()> releaseNotes) {
    SettingsPages::privacyTab() = [](Ctl* ctl, bool freeAccount) -> QWidget* { return new PrivacyTab(ctl, freeAccount); };
    // The function is stored and called each time the tab is built, so the instance is looked up
    // late; an empty function gives a tab without the notes row.
    SettingsPages::aboutTab() = [releaseNotes](Ctl*) -> QWidget* { return new AboutTab(releaseNotes ? releaseNotes() : nullptr); };
    SettingsPages::appearancePage() = [](Ctl* ctl) -> QWidget* { return new AppearancePage(ctl); };
}

}  // namespace lettra
