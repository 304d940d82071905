#pragma once
// A page host that acts on navigation targets: the panes (key "chats") or one retained page over
// them, keyed by its target. Screens plug in through page factories; a target without one shows
// an UnavailablePage titled with the chosen entry's label, so every menu entry leads somewhere.
// Tab changes and the conversation, person and link requests are published as signals for the
// shell that owns the tabs and the panes.
//
// Bound to the pane state (bindToPane, the home shell's page host "rail-pages"), the pages are
// kept by DesktopPane under their keys and opened through Routes' placement, so the rail, the
// menu, the shortcuts and the routes all open the same pages; a page is shown in its page area
// (DesktopPageArea) over the panes. The page of a target comes from this host's page factory,
// else from the Routes builder of its kind, else it is an UnavailablePage.
#include "app_export.h"
#include "screens/home/menu/nav_targets.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QStackedLayout;

namespace quilta {

class DesktopPageArea;
class RetainedStack;

class QUILTA_APP_EXPORT HomePages : public QWidget, public NavigationHost {
    Q_OBJECT
public:
    // Builds the page of a key (the title is the chosen entry's label or the key).
    using PageFactory = std::function<QWidget*(const QString& key, const QString& title)>;

    explicit HomePages(QWidget* panes = nullptr, QWidget* parent = nullptr);

    // A real screen for a page key ("screen:calls", "tab:1", "report/12" uses the key "report").
    void setPageFactory(const QString& key, PageFactory factory);
    // Where openExternal hands accepted addresses (default: the desktop's URL handler).
    void setExternalOpener(std::function<void(const QUrl&)> opener) { opener_ = std::move(opener); }

    // Acts on a chosen entry (its label titles a stand-in page).
    void openItem(const MenuItemData& item);

    // From now on pages live in DesktopPane and show in page areas (call before opening any).
    void bindToPane();
    bool boundToPane() const { return host_ != nullptr; }
    // The retained stack of the bound host ("chats" and the page keys).
    RetainedStack* host() const { return host_; }
    // The page area of a kept page (bound host, once shown).
    DesktopPageArea* areaFor(const QString& key) const;
    // Arranges the page areas for the wide or the narrow layout.
    void setWide(bool wide);
    // The Routes page kind behind a page key ("tab:1" is "tasks", "screen:office" is "office"),
    // and whether that page draws its own header; empty for keys without one.
    static QString routeKindFor(const QString& key, bool* ownHeader = nullptr);

    HomeTab tab() const { return tab_; }
    QWidget* pageWidget(const QString& key) const;
    QWidget* shownWidget() const;

    // NavigationHost
    bool isMounted() const override { return isVisible(); }
    void rebuild() override { emit rebuildRequested(); }
    void selectTab(HomeTab tab) override;
    void openPage(const QString& key) override;
    void closePage() override;
    void refreshWorkspace() override { emit workspaceRefreshRequested(); }
    void openTasks() override { openPage(QStringLiteral("tab:1")); }
    void openCalendar() override { openPage(QStringLiteral("tab:2")); }
    void openSettings() override { openPage(QStringLiteral("screen:settings")); }
    void openPartners() override { openPage(QStringLiteral("screen:partners")); }
    void openMyCard() override { openPage(QStringLiteral("screen:my_card")); }
    void openProfile() override { openPage(QStringLiteral("screen:profile")); }
    void openWorkspace() override { openPage(QStringLiteral("screen:workspace")); }
    void openContacts() override { openPage(QStringLiteral("screen:contacts")); }
    void openExternal(const QString& address) override;
    void openReport(qint64 id) override;
    void openVudizuCase(qint64 id) override;
    void openModule(const QString& moduleKey, const QString& label) override;
    QStringList retainedPageKeys() const override;
    void dropRetainedPage(const QString& key) override;
    std::optional<QString> shownPageKey() const override;
    void prewarmTasks() override { emit tasksPrewarmRequested(); }
    void startIncomingCall(const QJsonObject& request) override { emit incomingCallRequested(request); }
    void popToFirstRoute() override { emit firstRouteRequested(); }
    void openConversation(qint64 id) override { emit conversationRequested(id); }
    void openStoriesOfUser(qint64 authorId) override { emit storiesOfUserRequested(authorId); }
    void openAddByCode(const QString& code) override { emit addByCodeRequested(code); }
    void openDirectWith(qint64 userId) override { emit directRequested(userId); }

    // Whether openExternal accepts an address: http, https, mailto and tel only.
    static bool isOpenableAddress(const QUrl& url);

signals:
    void tabChanged(quilta::HomeTab tab);
    void pageChanged(const std::optional<QString>& key);
    void workspaceRefreshRequested();
    void tasksPrewarmRequested();
    void incomingCallRequested(const QJsonObject& request);
    void firstRouteRequested();
    void conversationRequested(qint64 id);
    void storiesOfUserRequested(qint64 authorId);
    void addByCodeRequested(const QString& code);
    void directRequested(qint64 userId);
    void rebuildRequested();

private:
    void showKey(const std::optional<QString>& key);
    // The view of a page key that is not kept yet.
    QWidget* buildPage(const QString& key, const QString& title, bool* ownHeader);
    void openBound(const QString& key);
    void syncHost();

    QStackedLayout* stack_;
    QPointer<QWidget> panes_;
    QMap<QString, QWidget*> pages_;
    QMap<QString, PageFactory> factories_;
    std::optional<QString> shown_;
    HomeTab tab_ = HomeTab::chats;
    QString pendingTitle_;
    std::function<void(const QUrl&)> opener_;
    RetainedStack* host_ = nullptr;
    QHash<QString, QPointer<DesktopPageArea>> areas_;
    bool wide_ = true;
};

}  // namespace quilta
