#pragma once
// The mail settings page the mailbox opens from its main bar. It owns the controller (Ctl),
// shows a progress ring while loading, the error block with Retry when nothing could be loaded,
// and otherwise the tab hub: "general" and "accounts" when the module runs in a host (as it always
// does in QUILTA), all six tabs when it runs on its own. Pages opened from the tabs are pushed on
// the screen's own page stack and get the same controller.
//
// Pages from other parts of the module plug in through SettingsPages; the module's start-up fills
// every entry, and a tab whose entry is empty is left out.
#include "app_export.h"
#include "mail/screens/settings/settings_ctl.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace quilta {
class VarenoSettingsTabs;
struct VarenoSettingsTab;
}

namespace lettra {

// Entry points of the settings pages that other parts of the module provide.
struct QUILTA_APP_EXPORT SettingsPages {
    using TabBuilder = std::function<QWidget*(Ctl* ctl, bool freeAccount)>;
    using PageBuilder = std::function<QWidget*(Ctl* ctl)>;
    static TabBuilder& accountsTab();   // "accounts": linked mailboxes
    static TabBuilder& privacyTab();    // "account": account and privacy (host-less)
    static PageBuilder& aboutTab();     // "about" (host-less)
    static PageBuilder& syncPage();     // contact synchronisation
    static PageBuilder& backupPage();   // mailbox backup
    static PageBuilder& appearancePage();  // appearance (host-less)
    static PageBuilder& deleteAccountPage();  // account deletion (the privacy tab opens it)
    static PageBuilder& planPage();        // the mailbox's storage plan (the quota box opens it)
    // Opens `builder`'s page over `context`; false (nothing opens) when the entry is empty.
    static bool open(QWidget* context, const PageBuilder& builder, Ctl* ctl);
};

// The tab hub over the controller.
class QUILTA_APP_EXPORT Hub : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSideBreakpoint = 720;
    static constexpr double kSideWidth = 232;
    static constexpr double kMaxContent = 760;

    explicit Hub(Ctl* ctl, QWidget* parent = nullptr);
    // The tab list for the current state: two with a host, six without, in the table's order.
    QList<quilta::VarenoSettingsTab> buildTabs() const;
    static QStringList tabIds(bool hasHost);
    // 232 × the text scale in force.
    static double sideWidth();
    // Rebuilds the tabs in place (the kit keeps the selection).
    void rebuild();
    quilta::VarenoSettingsTabs* tabs() const { return tabs_; }

private:
    QPointer<Ctl> ctl_;
    quilta::VarenoSettingsTabs* tabs_;
};

class QUILTA_APP_EXPORT SettingsScreen : public QWidget {
    Q_OBJECT
public:
    // Creates the controller and starts its load.
    explicit SettingsScreen(QWidget* parent = nullptr);
    ~SettingsScreen() override;

    Ctl* ctl() const { return ctl_; }
    Hub* hub() const { return hub_; }
    PageStack* stack() const { return stack_; }
    // "loading", "error" or "hub".
    QString bodyState() const { return bodyState_; }

signals:
    // The back arrow of the screen itself.
    void closed();

private:
    void showBody();

    Ctl* ctl_;
    PageStack* stack_;
    QWidget* root_;
    QWidget* body_ = nullptr;
    Hub* hub_ = nullptr;
    QString bodyState_;
};

}  // namespace lettra
