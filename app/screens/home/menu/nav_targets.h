#pragma once
// Navigation targets: the short texts that menu entries carry ("chat:0", "tab:1", "screen:calls",
// "dm:17", "web:https://…", "report:12", …) and that key the pages shown over the chat area.
//
// parseNavTarget() reads a target into a NavTarget; openNavTarget() acts on it through a
// NavigationHost, the home shell's side of navigation (tabs, pages, routes). The same host
// receives the pruning of retained pages when the menu changes and the open requests of
// notification taps and application links.
#include "app_export.h"
#include "screens/home/menu/menu_store.h"

#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace quilta {

// The home shell's tabs, in their order.
enum class HomeTab { chats, status, groups, people, context, site };
QUILTA_APP_EXPORT QString homeTabName(HomeTab tab);

struct QUILTA_APP_EXPORT NavTarget {
    enum class Kind {
        None,          // matches no form: nothing happens
        Page,          // a page over the chat area keyed by `text` (calls, purchases, AI agents)
        ChatTab,       // make `tab` current
        Tab,           // "tab:" n: see `number` (0 to 5)
        Web,           // open `text` outside the application
        Partners,
        MyCard,
        Profile,
        Settings,
        Workspace,
        Contacts,
        Report,        // problem report `number` (> 0)
        VudizuCase,    // business case or quote `number` (> 0)
        Module,        // module `text`, titled with the entry's label
    };
    Kind kind = Kind::None;
    bool closesPage = false;  // the shown page is closed before acting
    qint64 number = 0;
    QString text;
    HomeTab tab = HomeTab::chats;

    bool operator==(const NavTarget&) const = default;
};

// Reads the target of an entry; `key` is the entry's key (keys beginning with "ai" lead to the
// AI agents page whatever the target).
QUILTA_APP_EXPORT NavTarget parseNavTarget(const QString& target, const QString& key = {});
// The number of a prefixed target: the decimal integer after the prefix, none when it does not
// parse.
QUILTA_APP_EXPORT std::optional<qint64> navTargetNumber(const QString& rest);

// The label of an entry: its own, else its keyed text, else one derived from the target, else
// "AI assistant" for keys beginning with "ai", else the key.
QUILTA_APP_EXPORT QString navItemLabel(const MenuItemData& item);
// The heading of a menu section: its label, else its keyed text, else the built-in heading of
// the ids "quilta" and "account", else the id.
QUILTA_APP_EXPORT QString navSectionLabel(const MenuSection& section);
// The page key an entry stands for: "screen:ai" for "dm:" targets and "ai" keys, else the target.
QUILTA_APP_EXPORT QString navPageKey(const MenuItemData& item);
// Whether an entry is the current one: with no page shown the "chat:0" entry, else the entry
// whose page key is the shown page's key.
QUILTA_APP_EXPORT bool railItemActive(const MenuItemData& item, const std::optional<QString>& page);
// Targets that keep their retained pages: every entry's target (sections and footer) and the
// always-reachable profile, settings, contacts, workspace and card pages.
QUILTA_APP_EXPORT QSet<QString> liveNavTargets(const WorkspaceMenu& menu);

// The home shell's side of navigation. Pages over the chat area are keyed by their target.
class QUILTA_APP_EXPORT NavigationHost {
public:
    virtual ~NavigationHost();

    // Whether the shell is on screen; outside requests wait while it is not.
    virtual bool isMounted() const { return true; }

    virtual void selectTab(HomeTab tab) = 0;
    // Shows the page keyed "screen:calls", "screen:my_purchases" or "screen:ai" (the same page
    // again when it is still retained).
    virtual void openPage(const QString& key) = 0;
    virtual void closePage() = 0;
    virtual void refreshWorkspace() = 0;
    virtual void openTasks() = 0;
    virtual void openCalendar() = 0;
    virtual void openSettings() = 0;
    virtual void openPartners() = 0;
    virtual void openMyCard() = 0;
    virtual void openProfile() = 0;
    virtual void openWorkspace() = 0;
    virtual void openContacts() = 0;
    // Opens an address outside the application (only http, https, mailto and tel).
    virtual void openExternal(const QString& address) = 0;
    virtual void openReport(qint64 id) = 0;
    virtual void openVudizuCase(qint64 id) = 0;
    virtual void openModule(const QString& moduleKey, const QString& label) = 0;

    // Retained pages over the chat area.
    virtual QStringList retainedPageKeys() const = 0;
    virtual void dropRetainedPage(const QString& key) = 0;
    virtual std::optional<QString> shownPageKey() const = 0;
    virtual void prewarmTasks() = 0;
    virtual void rebuild() {}

    // Outside requests.
    virtual void startIncomingCall(const QJsonObject& request) = 0;
    virtual void popToFirstRoute() = 0;
    virtual void openConversation(qint64 id) = 0;
    virtual void openStoriesOfUser(qint64 authorId) = 0;
    virtual void openAddByCode(const QString& code) = 0;
    // Opens (creating when needed) the direct conversation with a user.
    virtual void openDirectWith(qint64 userId) = 0;
};

// Acts on a chosen entry.
QUILTA_APP_EXPORT void openNavTarget(NavigationHost& host, const MenuItemData& item);
// After a change of the menu: drops retained pages that no entry names (closing the shown one
// when it went), pre-loads the task board when an entry leads to it, and rebuilds.
QUILTA_APP_EXPORT void applyMenuChange(NavigationHost& host, const std::optional<WorkspaceMenu>& menu);
// A notification's open request: handled and consumed (set to none) when the shell is mounted;
// left pending otherwise. True when it was consumed.
QUILTA_APP_EXPORT bool consumePushOpenRequest(NavigationHost& host, std::optional<QJsonObject>& pending);
// An application link ("quilta://add?c=…", "quilta://office?peer=…"), likewise.
QUILTA_APP_EXPORT bool consumeDeepLink(NavigationHost& host, std::optional<QUrl>& pending);

}  // namespace quilta
