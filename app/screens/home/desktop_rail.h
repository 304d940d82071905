#pragma once
// The navigation rail of the wide layout: a column at the left edge, 56 px collapsed (icons with
// tooltips and small badges) or 232 px expanded (labels, section headings, badges), built from
// the server's menu (MenuStore) and its counters (MenuBadges). Choosing an entry emits opened();
// the shell acts on it (openNavTarget).
//
// What the rail shows besides the stores comes from its owner: the shown page's key, whether the
// rail is expanded (the pane state keeps it), the chat total and missed calls, the stories dot.
#include "app_export.h"
#include "screens/home/menu/menu_store.h"
#include "screens/home/nav_entry.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;
class QVBoxLayout;
class QScrollArea;

namespace quilta {

class IconBtn;

// The badge count of an entry: the chat total for "chat:0", the unseen missed calls for
// "screen:calls", else the menu counter of its badge key.
QUILTA_APP_EXPORT qint64 railItemCount(const MenuItemData& item, qint64 unreadTotal, qint64 missedCalls);
// Rail identity of an entry: "calls-rail", "agents-rail", else `prefix` + key.
QUILTA_APP_EXPORT QString navEntryIdentity(const MenuItemData& item, const QString& prefix);

class QUILTA_APP_EXPORT DesktopRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCollapsedWidth = 56;
    static constexpr int kExpandedWidth = 232;
    static constexpr int kLabelsFrom = 200;
    static constexpr int kAnimationMs = 160;

    // `startServices`: load the menu and start the badge poll when first shown, and follow the
    // application's state (tests that only render pass false).
    explicit DesktopRail(bool startServices = true, QWidget* parent = nullptr);
    ~DesktopRail() override;

    // The label of an entry (default navItemLabel).
    void setItemLabel(std::function<QString(const MenuItemData&)> itemLabel);
    // Whether the Stories entry is offered (the shell's Status tab is allowed).
    void setStoriesEnabled(bool on);
    void setStatusActive(bool on);
    // The key of the page shown over the chat area, none for the panes.
    void setPage(const std::optional<QString>& pageKey);
    // Expanded or collapsed; the width animates unless animations are off.
    void setExpanded(bool expanded);
    void setAnimated(bool on) { animated_ = on; }
    void setUnreadTotal(qint64 total);
    void setMissedCalls(qint64 count);
    void setStoriesUnseen(bool unseen);
    void setUser(const NavUser& user);

    bool isExpanded() const { return expanded_; }
    // Labels show while expanded and at least 200 px wide.
    bool isLabelled() const;
    // The current (possibly animating) width.
    int railWidth() const { return width_; }
    // One step of the width animation (public so tests can stop it at any width).
    void setRailWidth(int width);

    IconBtn* toggle() const { return toggle_; }
    NavEntry* entry(const QString& identity) const;
    QList<NavEntry*> entries() const;
    // Identities of the shown rows, headings and dividers, top to bottom.
    QStringList layoutIdentities() const;

signals:
    void opened(const quilta::MenuItemData& item);
    void storiesRequested();
    // The toggle asks for the other state; the owner stores it and calls setExpanded.
    void expandRequested(bool expanded);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void addEntry(QVBoxLayout* column, const MenuItemData& item);
    void addStories(QVBoxLayout* column);
    void addRetry(QVBoxLayout* column);
    void addDivider(QVBoxLayout* column, const QString& identity);
    void keepScroll(int value, bool revealActive);
    void onApplicationState(Qt::ApplicationState state);

    bool startServices_;
    bool started_ = false;
    bool animated_ = true;
    bool expanded_ = false;
    int width_ = kCollapsedWidth;
    bool storiesEnabled_ = false;
    bool statusActive_ = false;
    bool storiesUnseen_ = false;
    std::optional<QString> page_;
    bool revealActive_ = false;  // the page changed: the next rebuild scrolls its entry into view
    qint64 unreadTotal_ = 0;
    qint64 missedCalls_ = 0;
    NavUser user_;
    std::function<QString(const MenuItemData&)> itemLabel_;

    QVariantAnimation* animation_ = nullptr;
    QWidget* top_ = nullptr;
    IconBtn* toggle_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPointer<NavEntry> activeInList_;  // the highlighted entry of the scrolling list, if any
    QWidget* foot_ = nullptr;
};

}  // namespace quilta
