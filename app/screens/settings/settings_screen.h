#pragma once
// SettingsScreen: the chat application's settings page (page kind "settings", desktop page
// "screen:settings"). Six tabs in the settings kit's frame (side list from 720 px, 232 wide, pages
// at most 760): General, Language & text, Storage and data, Notifications, Account & privacy and
// About. The tabs come from a table other features extend (setTabPage, insertTab). Nothing is
// stored by the screen: every switch and choice goes to the store or service that owns it and the
// pages redraw from those owners. The whole screen is rebuilt on every change of the UI language
// (the selected tab stays).
#include "app_export.h"
#include "chat/engine/chat_controller.h"
#include "core/base/observable.h"
#include "kits/settings/vareno_settings_tabs.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

namespace quilta {

class KAppBar;
class SettingsScreen;

// One tab of the table: its id, its label (asked at every rebuild, so it follows the UI
// language), its icon (an icon name of the application's icon font) and its page.
struct QUILTA_APP_EXPORT SettingsTabSpec {
    QString id;
    std::function<QString()> label;
    QString icon;
    std::function<QWidget*(SettingsScreen&)> page;
};

class QUILTA_APP_EXPORT SettingsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSideBreakpoint = 720;
    static constexpr double kSideWidth = 232;
    static constexpr double kMaxContentWidth = 760;

    explicit SettingsScreen(ChatController& engine, QWidget* parent = nullptr);
    ~SettingsScreen() override;

    // ---- The tab table (process-wide) ----
    static QList<SettingsTabSpec> tabTable();
    // Replaces the page of the tab `id` (a feature that fills a tab installs its page here).
    static void setTabPage(const QString& id, std::function<QWidget*(SettingsScreen&)> page);
    // Adds a tab before `beforeId` (at the end when empty or unknown); an existing id is replaced.
    static void insertTab(SettingsTabSpec entry, const QString& beforeId = {});
    static void resetTabsForTest();

    // ---- What the General tab asks of the navigation menu ----
    // The menu store lives with the home shell; the assembly tells the screen whether the loaded
    // menu holds "screen:office" and when the menu changes.
    struct MenuProbe {
        std::function<bool()> holdsOffice;
        std::function<ObservableBase*()> changes;  // asked when a page is built
    };
    static void setMenuProbe(MenuProbe probe);
    static const MenuProbe& menuProbe();

    // ---- State ----
    ChatController& engine() const { return *engine_; }
    // The UI language shown as chosen: the saved choice, "" while following the device.
    const QString& languageCode() const { return languageCode_; }
    // Signing out or deleting the account runs.
    bool busy() const { return busy_; }
    void setBusy(bool busy);

    // Applies a UI language ("" returns to the device's) and marks it as chosen.
    void setLang(const QString& code);

    // ---- Parts ----
    KAppBar* bar() const { return bar_; }
    VarenoSettingsTabs* tabs() const { return tabs_; }

signals:
    void languageCodeChanged();
    void busyChanged();

private:
    void rebuild();
    QList<VarenoSettingsTab> buildTabs();

    QPointer<ChatController> engine_;
    QString languageCode_;
    bool busy_ = false;
    KAppBar* bar_;
    VarenoSettingsTabs* tabs_;
};

// The body of a tab whose feature is not installed yet: the shell's "Not available yet" note.
QUILTA_APP_EXPORT QWidget* settingsUnavailablePage(const QString& id);

}  // namespace quilta
