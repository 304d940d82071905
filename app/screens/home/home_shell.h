#pragma once
// The main screen after sign-in. It owns the current tab, the search text shared by the lists,
// the ids the shown list displays, the recently shown conversations of the chat pane, and the
// listeners that connect it to the server menu, application links and the pane state.
//
// Layout by its width: from 820 px the wide layout (the navigation rail, a line, then the page
// host around the list pane, the pane divider, the chat pane and, from 1100 px, the side panel);
// below, the narrow layout (the list column alone, with the drawer). The page host shows the
// pages of the rail and the menu in place of the panes (HomePages bound to DesktopPane).
//
// The list pane, header, banners, conversation and status views are slots: features plug their
// screens in through plugins() (every new shell) or the setters (this shell); until then simple
// stand-ins show.
#include "app_export.h"
#include "core/base/observable.h"
#include "core/base/scoped_connection.h"
#include "screens/home/menu/menu_store.h"
#include "screens/home/menu/nav_targets.h"
#include "shell/quilta_app.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace quilta {

class AppDrawer;
class DesktopRail;
class DesktopSidePanel;
class HomePages;
class RetainedStack;
class ShellListColumn;
class ShellPaneDivider;
class ShellPanes;
class ShellTabStrip;

class QUILTA_APP_EXPORT HomeShell : public QWidget {
    Q_OBJECT
public:
    using ListPaneFactory = std::function<QWidget*(HomeTab tab)>;
    using ConversationFactory = std::function<QWidget*(qint64 conversationId)>;
    using ViewFactory = std::function<QWidget*()>;

    static constexpr int kMaxRecentRooms = 8;
    static constexpr int kResetListWidth = 360;

    // What the features plug into every new shell; empty members leave the stand-ins or do
    // nothing.
    struct Plugins {
        ListPaneFactory listPane;          // a tab's list content
        ConversationFactory conversation;  // the chat pane's embedded conversation screen
        ViewFactory header;                // above the tab strip (presence, search)
        ViewFactory banners;               // between the tab strip and the lists
        ViewFactory statusPane;            // the wide layout's stories viewer
        std::function<bool()> storiesEnabled;
        std::function<bool()> storiesUnseen;
        std::function<void(qint64 authorId)> openStoriesOfUser;
        // Opens (creating when needed) the direct conversation with a user; none on failure.
        std::function<QCoro::Task<std::optional<qint64>>(qint64 userId)> openDirect;
        std::function<qint64()> missedCalls;
        std::function<void()> refreshMissedCalls;
        // Called once per new shell, before its lists are built (features bind to the shell here).
        std::function<void(HomeShell& shell)> attached;
    };
    static Plugins& plugins();

    // `startServices` false: no menu load and no badge poll (tests that only lay out).
    explicit HomeShell(const HomeContext& context = {}, bool startServices = true, QWidget* parent = nullptr);
    ~HomeShell() override;

    // The shell a widget lies in, if any.
    static HomeShell* of(const QWidget* widget);

    void setListPaneFactory(ListPaneFactory factory);
    void setConversationFactory(ConversationFactory factory);
    const HomeContext& context() const { return context_; }

    // ---- State ----
    HomeTab tab() const { return tab_; }
    QList<HomeTab> allowedTabs() const;
    bool isWide() const { return wide_; }
    Observable<QString>& searchText() { return searchText_; }
    const QList<qint64>& recentRooms() const { return recentRooms_; }
    // Ids of the conversations the shown list displays, in display order (written by the lists).
    const QList<qint64>& listedIds() const { return listedIds_; }
    void setListedIds(QList<qint64> ids) { listedIds_ = std::move(ids); }
    // Whether a row is the conversation shown in the chat pane (wide layout only).
    bool isSelected(qint64 conversationId) const;
    // The recent rooms after showing `id`: moved to the end, at most eight, oldest dropped.
    static QList<qint64> withRecentRoom(QList<qint64> rooms, qint64 id);

    // ---- Operations ----
    void openConversation(qint64 conversationId);
    QCoro::Task<void> openDirectId(qint64 userId);
    void selectTab(HomeTab tab);
    // Keyboard move through the shown list: -1 previous, +1 next, no wrap-around.
    void moveSelection(int step);
    void openStoriesFromRail();
    void openTarget(const MenuItemData& item);
    QString itemLabel(const MenuItemData& item) const;
    void focusSearch();
    // The search field the shortcut focuses (the header registers its own).
    void setFocusSearchHandler(std::function<void()> handler) { focusSearch_ = std::move(handler); }
    void openDrawer();
    void closeDrawer();
    bool isDrawerOpen() const;
    // A notification's open request (consumed when the shell is on screen); true when handled.
    bool handleOpenRequest(std::optional<QJsonObject>& request);
    // Back: inside a shown page first (its navigator, then closing it); false when no page is
    // shown, so the back may leave the shell.
    bool handleBack();
    // The stories store changed: the offered tabs (Status falls back to Chats when stories go
    // off), the stories dot and the rail follow.
    void onStoriesChanged();

    // ---- Parts ----
    DesktopRail* rail() const { return rail_; }
    HomePages* pages() const { return pages_; }
    ShellPanes* panes() const { return panes_; }
    ShellListColumn* listColumn() const;
    ShellTabStrip* tabStrip() const;
    ShellPaneDivider* divider() const;
    RetainedStack* chatPane() const;
    DesktopSidePanel* sidePanel() const;
    AppDrawer* drawer() const;
    // The retained list content of a tab (none before it was first shown).
    QWidget* listFor(HomeTab tab) const;

    // Lays out again for the current width (also runs on every resize).
    void relayout();

signals:
    void tabChanged(quilta::HomeTab tab);
    void wideChanged(bool wide);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Hidden under a pushed page, the shell is not resized with the window; its navigator is.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTab(HomeTab tab);
    void refreshAllowed();
    void refreshRail();
    void refreshCounts();
    void onMenuChanged();
    // Widened: the conversation pushed on top in the narrow layout goes into the chat pane.
    void adoptPushedConversation();
    QPointer<QWidget> holder_;  // the navigator the shell is the first page of
    void onConversationRemoved(qint64 conversationId);
    void onDeepLink();
    void onPushRoute();

    HomeContext context_;
    bool startServices_;
    Plugins plugins_;
    HomeTab tab_ = HomeTab::chats;
    bool storiesOn_ = false;
    bool wide_ = false;
    bool firstShown_ = false;
    Observable<QString> searchText_;
    QList<qint64> recentRooms_;
    QList<qint64> listedIds_;
    std::function<void()> focusSearch_;

    ScopedConnection removedHook_;  // the engine's removed conversations, ended before the widget base
    DesktopRail* rail_ = nullptr;
    QWidget* railLine_ = nullptr;
    HomePages* pages_ = nullptr;
    ShellPanes* panes_ = nullptr;

    friend class ShellPanes;
    friend class ShellListColumn;
};

}  // namespace quilta
