/*
 * Fills the settings' backup and plan page entries with factories, each only while it is empty, so
 * an entry set earlier stays.
 */
#include "mail/screens/storage/storage_pages.h"

#include "mail/screens/settings/settings_screen.h"
#include "mail/screens/storage/backup_page.h"
#include "mail/screens/storage/saas_screens.h"

namespace lettra {

void StoragePages::install() {
    if (!SettingsPages::backupPage()) SettingsPages::backupPage() = [](Ctl* ctl) -> QWidget* { return new BackupPage(ctl); };
    if (!SettingsPages::planPage()) SettingsPages::planPage() = [](Ctl*) -> QWidget* { return new MailboxPlanScreen; };
}

}  // namespace lettra
