#pragma once
// The one state of the wide layout, shared by the home shell, the routes, the rail, the lists
// and the shortcuts: the list pane's width (remembered), the selected conversation, the side
// panel, the page shown over the list and chat panes with the pages kept by key, the layout
// facts the shell last measured, and the operations the mounted home shell offers.
#include "app_export.h"
#include "core/base/clock.h"
#include "core/base/observable.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quilta {


// One page of the page area. The pane owns its view: it is deleted when the page is dropped.
struct QUILTA_APP_EXPORT PanePage {
    PanePage(QString key, QWidget* view, bool ownHeader);
    ~PanePage();
    PanePage(const PanePage&) = delete;
    PanePage& operator=(const PanePage&) = delete;

    const QString key;
    const bool ownHeader;
    QPointer<QWidget> view;
    // The page's own navigator, set by the page area that presents it.
    QPointer<QWidget> navigator;
};
using PanePageRef = std::shared_ptr<PanePage>;

// The side panel's content; `key` is also the route name when the view is pushed instead.
struct QUILTA_APP_EXPORT SidePanelEntry {
    SidePanelEntry(QString key, QWidget* view);
    ~SidePanelEntry();
    SidePanelEntry(const SidePanelEntry&) = delete;
    SidePanelEntry& operator=(const SidePanelEntry&) = delete;

    const QString key;
    QPointer<QWidget> view;
};
using SidePanelRef = std::shared_ptr<SidePanelEntry>;

class QUILTA_APP_EXPORT DesktopPane : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kListWidthKey = "desktop_list_width";
    static constexpr double kDefaultListWidth = 360;
    static constexpr double kMinListWidth = 300;
    static constexpr double kMaxListWidth = 600;
    static constexpr int kSaveDelayMs = 400;
    static constexpr double kWideFrom = 820;
    static constexpr double kSideFrom = 1100;
    static constexpr int kSideWidth = 392;

    static DesktopPane& I();
    static void resetForTest();

    // The list width for a wanted width and the available width: at least 300, at most half the
    // available width with that half kept within 300..600.
    static double clampListWidth(double width, double available);

    Observable<double>& listWidth() { return listWidth_; }
    Observable<std::optional<qint64>>& selectedId() { return selectedId_; }
    Observable<SidePanelRef>& side() { return side_; }
    Observable<PanePageRef>& page() { return page_; }
    Observable<bool>& railExpanded() { return railExpanded_; }
    // Every page opened since the last clear, in the order first opened.
    const QList<PanePageRef>& pages() const { return pages_; }
    PanePageRef pageFor(const QString& key) const;

    // Written by the home shell at each layout.
    bool wide = false;
    double availableWidth = 0;

    // Shows the page kept under `key`, or keeps `view` under it (a kept page wins: `view` is
    // then deleted). Closes the side panel.
    PanePageRef openPage(const QString& key, QWidget* view, bool ownHeader = true);
    void closePage();
    SidePanelRef openSide(const QString& key, QWidget* view);
    void closeSide();
    // No conversation, no side panel, no kept pages, no page.
    void clear();
    // Drops the kept pages whose keys `keep` refuses (the shell's pruning when its menu changes).
    void prunePages(const std::function<bool(const QString& key)>& keep);

    // Reads the stored list width once per process; only 300..600 is taken.
    void loadListWidth();
    bool widthLoaded() const { return widthLoaded_; }
    // Sets the clamped width and writes it 400 ms after the last change.
    void setListWidth(double width, double available);

    // The operations of the mounted home shell.
    struct HomeOps {
        std::function<void()> focusSearch;
        std::function<void()> newChat;
        std::function<void(int)> moveSelection;
    };
    void registerHome(const QObject* home, HomeOps ops);
    void unregisterHome(const QObject* home);
    // The mounted home is about to be replaced by a new one (the root view rebuilding for another
    // UI language): it lets go of the home without clearing anything, so the replacing shell
    // takes over the pane as it was (the open page, the selection, the side panel).
    void handOver();
    const HomeOps& homeOps() const { return homeOps_; }
    const QObject* home() const { return home_; }

private:
    DesktopPane() = default;

    Observable<double> listWidth_{kDefaultListWidth};
    Observable<std::optional<qint64>> selectedId_;
    Observable<SidePanelRef> side_;
    Observable<PanePageRef> page_;
    Observable<bool> railExpanded_{false};
    QList<PanePageRef> pages_;
    bool widthLoaded_ = false;
    std::unique_ptr<ClockTimer> saveTimer_;
    QPointer<const QObject> home_;
    HomeOps homeOps_;
};

}  // namespace quilta
