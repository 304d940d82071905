#pragma once
// The account-and-privacy tab of the module on its own. Hosted mailboxes: password, recovery
// addresses and the storage box (which opens the plan page); every account: the devices, the
// account deletion (in red) and the sign-out button, which asks first, signs the module out
// (the server told, the token gone from the keychain) and goes back to the module's root.
#include "app_export.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "mail/screens/settings/settings_ctl.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

class QPushButton;

namespace lettra {

class NavRow;
class QuotaBox;

// Closes every page above the first page of the stack `stack`, then the settings themselves
// (the stack's root asks its owner to close), which leaves the mailbox's root on screen.
QUILTA_APP_EXPORT void backToModuleRoot(QPointer<PageStack> stack);

class QUILTA_APP_EXPORT PrivacyTab : public quilta::VarenoSettingsPage {
    Q_OBJECT
public:
    PrivacyTab(Ctl* ctl, bool freeAccount, QWidget* parent = nullptr);

    QList<NavRow*> rows() const;
    QuotaBox* quotaBox() const { return quota_; }
    QPushButton* signOutButton() const { return signOut_; }
    // The sign-out flow: confirm (danger), AppState::signOut, back to the root.
    QCoro::Task<void> signOutFlow();

private:
    QPointer<Ctl> ctl_;
    QuotaBox* quota_ = nullptr;
    QPushButton* signOut_ = nullptr;
};


}  // namespace lettra
