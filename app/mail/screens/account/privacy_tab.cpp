/*
 * Builds the privacy tab's rows from top to bottom and runs the sign-out started by its last
 * button. The rows open other pages and hold the tab only through a QPointer, so a late click on a
 * closed tab does nothing. Signing out asks first, then waits for AppState, then unwinds the page
 * stack through backToModuleRoot(), which the devices page also uses after ending its own session.
 */
#include "mail/screens/account/privacy_tab.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/account/devices_screen.h"
#include "mail/screens/account/password_page.h"
#include "mail/screens/account/quota_box.h"
#include "mail/screens/account/recovery_page.h"
#include "mail/screens/accounts/account_parts.h"
#include "mail/screens/settings/settings_blocks.h"
#include "mail/screens/settings/settings_screen.h"
#include "mail/widgets/common.h"
#include "mail/widgets/message_bar_view.h"

#include <QCoro/QCoroSignal>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

void backToModuleRoot(QPointer<PageStack> stack) {
    if (!stack) return;
    // The page at index 1 is the first one above the root, so a stack of depth 1 skips this step
    // and goes straight to the root.
    if (stack->depth() > 1) stack->pop(stack->widget(1));
    // The first pop may lead to the stack being destroyed; the QPointer would then be null, hence
    // the second test.
    if (stack) stack->pop(stack->widget(0));
}

PrivacyTab::PrivacyTab(Ctl* ctl, bool freeAccount, QWidget* parent)
    : quilta::VarenoSettingsPage({}, QMargins(0, 8, 0, 28), parent), ctl_(ctl) {
    setObjectName(QStringLiteral("lettra-settings-privacy"));
    auto* col = static_cast<QVBoxLayout*>(body()->layout());
    // New rows go in front of the item that is already last in the body's layout. If it holds one
    // item, the index starts at 0 and rises with each row, so the order of the add() calls is the
    // order on screen.
    int at = col->count() - 1;
    const auto add = [&](QWidget* w) {
        w->setParent(body());
        col->insertWidget(at++, w);
    };
    QPointer<PrivacyTab> self(this);
    // The callbacks can run long after the constructor, so they hold the Ctl through a QPointer,
    // which turns null if the object is deleted, and not through the raw argument.
    QPointer<Ctl> c = ctl;
    // A free account skips this whole block, so quota_ stays null and quotaBox() returns null.
    if (!freeAccount) {
        auto* pw = new NavRow(QStringLiteral("lock"), L::t(QStringLiteral("pf_change_pw")), htmlToText(L::t(QStringLiteral("pf_pw_hint"))), [self] {
            if (self) openPage(self, new PasswordPage);
        });
        pw->setObjectName(QStringLiteral("lettra-privacy-password"));
        add(pw);
        auto* rec = new NavRow(QStringLiteral("lock"), L::t(QStringLiteral("set_tab_recuperacao")), htmlToText(L::t(QStringLiteral("set_rec_hint"))),
                               [self, c] {
                                   if (self) openPage(self, new RecoveryPage(c));
                               });
        rec->setObjectName(QStringLiteral("lettra-privacy-recovery"));
        add(rec);
        auto* holder = new QWidget;
        auto* hl = new QVBoxLayout(holder);
        hl->setContentsMargins(16, 8, 16, 4);
        quota_ = new QuotaBox(holder);
        hl->addWidget(quota_);
        connect(quota_, &QAbstractButton::clicked, this, [self, c] {
            if (self) SettingsPages::open(self, SettingsPages::planPage(), c);
        });
        add(holder);
    }
    auto* devices = new NavRow(QStringLiteral("globe"), L::t(QStringLiteral("app_devices")), L::t(QStringLiteral("app_devices_sub")), [self] {
        if (self) openPage(self, new DevicesScreen);
    });
    devices->setObjectName(QStringLiteral("lettra-privacy-devices"));
    add(devices);
    auto* del = new NavRow(QStringLiteral("trash"), L::t(QStringLiteral("app_delete_account")),
                           L::t(freeAccount ? QStringLiteral("free_del_sub") : QStringLiteral("app_delete_account_sub")), [self, c] {
                               if (self) SettingsPages::open(self, SettingsPages::deleteAccountPage(), c);
                           }, true);
    // This name lacks the "lettra-privacy-" prefix of the other rows, so a lookup has to use it
    // exactly as written.
    del->setObjectName(QStringLiteral("delete_account"));
    add(del);

    const KTokens& t = lettraTheme().tokens;
    auto* holder = new QWidget;
    auto* hl = new QVBoxLayout(holder);
    hl->setContentsMargins(16, 18, 16, 0);
    signOut_ = new QPushButton(KIcon::icon(QStringLiteral("logout"), 18, QColor::fromRgba(MailColors::kError)), L::t(QStringLiteral("acc_logout_ok")), holder);
    signOut_->setObjectName(QStringLiteral("lettra-privacy-signout"));
    signOut_->setMinimumHeight(48);
    signOut_->setCursor(Qt::PointingHandCursor);
    signOut_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 10px;"
                                           " color: %2; font-weight: 600; font-size: 14.5px; }"
                                           " QPushButton:hover { background: %3; }")
                                .arg(mailColor(t.divider).name(), QColor::fromRgba(MailColors::kError).name(), mailColor(t.highlight).name()));
    hl->addWidget(signOut_);
    connect(signOut_, &QPushButton::clicked, this, [self] {
        if (self) quilta::fireAndForget(self->signOutFlow());
    });
    add(holder);
}

// The constructor adds four such rows for a hosted mailbox and two for a free account; the storage
// box and the sign-out button are not among them.
QList<NavRow*> PrivacyTab::rows() const { return body()->findChildren<NavRow*>(); }

QCoro::Task<void> PrivacyTab::signOutFlow() {
    QPointer<PrivacyTab> self(this);
    const bool yes = co_await askDanger(this, L::t(QStringLiteral("acc_logout")), L::t(QStringLiteral("acc_logout_m")),
                                        L::t(QStringLiteral("acc_logout_ok")));
    if (!yes || !isShown(QPointer<QWidget>(self.data()))) co_return;
    // The stack is fetched before the sign-out, while the page is known to be shown, and is held
    // weakly across the wait.
    QPointer<PageStack> stack = PageStack::of(this);
    // Here true has the server told as well; DevicesScreen::revoke() passes false because its own
    // call has already ended the session there.
    co_await AppState::instance().signOut(true);
    // If the tab was left during the wait, the sign-out still stands but the stack is not unwound.
    if (!isShown(QPointer<QWidget>(self.data()))) co_return;
    backToModuleRoot(stack);
}

}  // namespace lettra

