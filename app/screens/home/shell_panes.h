#pragma once
// The parts of the home shell's "chats" page: the list column (header, tab strip, banners, the
// retained tab lists, and the drawer over them) and, in the wide layout, the pane divider, the
// chat pane (a retained stack of the recent conversations) and the side panel.
#include "app_export.h"
#include "screens/home/menu/nav_targets.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace quilta {

class AppDrawer;
class DesktopSidePanel;
class HomeShell;
class RetainedStack;
class ShellPaneDivider;
class ShellTabStrip;

class QUILTA_APP_EXPORT ShellListColumn : public QWidget {
    Q_OBJECT
public:
    ShellListColumn(HomeShell* shell, QWidget* parent = nullptr);

    ShellTabStrip* tabStrip() const { return strip_; }
    RetainedStack* tabStack() const { return tabs_; }
    AppDrawer* drawer() const { return drawer_; }
    QWidget* header() const { return header_; }

    // Tabs offered and shown, the current one, the list builders.
    void syncTabs();
    // Builds every tab's list again (a new list factory).
    void resetLists();

    void openDrawer();
    void closeDrawer();
    bool isDrawerOpen() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeDrawer();

    HomeShell* shell_;
    QWidget* header_ = nullptr;
    ShellTabStrip* strip_;
    QWidget* banners_ = nullptr;
    RetainedStack* tabs_;
    QWidget* scrim_;
    AppDrawer* drawer_;
};

class QUILTA_APP_EXPORT ShellPanes : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideLine = 1;
    // Beside the side panel the conversation keeps at least this width (its composer a usable
    // field): the list gives way first, down to its least width, then the panel, down to this.
    static constexpr int kChatBesideSide = 480;
    static constexpr int kLeastSideWidth = 320;

    // The wide layout's widths across `total` px: the list (its wanted width clamped for the
    // `available` width), the conversation, and the side panel when `side` (0 without).
    struct Widths {
        int list = 0;
        int chat = 0;
        int side = 0;
    };
    static Widths widths(int total, double listWidth, double available, bool side);

    ShellPanes(HomeShell* shell, QWidget* parent = nullptr);
    ~ShellPanes() override;

    ShellListColumn* listColumn() const { return list_; }
    ShellPaneDivider* divider() const { return divider_; }
    RetainedStack* chatPane() const { return chat_; }
    DesktopSidePanel* sidePanel() const;

    void relayout();
    // The chat pane for the selected conversation (or the status viewer, or the placeholder).
    void syncChat();
    // Builds every conversation view again (a new conversation factory).
    void resetChat();
    void syncSide();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    HomeShell* shell_;
    ShellListColumn* list_;
    ShellPaneDivider* divider_;
    RetainedStack* chat_;
    QPointer<DesktopSidePanel> side_;
};

}  // namespace quilta
