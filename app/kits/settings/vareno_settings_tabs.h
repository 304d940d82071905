#pragma once
// The settings kit: one responsive frame for every settings page. A list of tabs (id, label,
// icon, page builder) is shown, when the width offered to the frame is below `sideBreakpoint`,
// as a horizontal tab bar over the pages (visited pages are kept alive, with their scroll
// position); from the breakpoint on as a vertical list on the left with the selected page beside
// it, built afresh at every selection. The frame owns only the selection and the layout; what a
// page shows and stores is the host's. Hosts: the chat application's settings, its location
// settings and the mail module's settings hub.
//
// Object names: the tab bar "vareno-settings-topbar"; the side list "vareno-settings-side", each
// side item "vareno-settings-side-" + id; the page beside the list "vareno-settings-content-" + id.
#include "app_export.h"
#include "kits/settings/settings_kit_look.h"

#include <QtCore/QHash>
#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;

namespace quilta {

// One tab. `builder` makes the tab's page each time the frame shows it.
struct QUILTA_APP_EXPORT VarenoSettingsTab {
    QString id;
    QString label;  // already in the UI language
    VarenoIcon icon;
    std::function<QWidget*()> builder;
};

// The narrow layout's tab controller: the selected position among `length` tabs.
class QUILTA_APP_EXPORT VarenoTabController : public QObject {
    Q_OBJECT
public:
    VarenoTabController(int index, int length, QObject* parent = nullptr);
    int index() const { return index_; }
    int length() const { return length_; }
    // As a tap on a tab or a swipe: moves and tells the listeners.
    void animateTo(int index);
    // Moves at once without telling (the frame catching up with its own selection).
    void jumpTo(int index);

signals:
    void indexChanged(int index);

private:
    int index_;
    int length_;
};

// A ready-made page body: the children top to bottom in one vertically scrolling list. Without
// insets the list is inset 0 left and right, 4 at the top and 32 at the bottom.
class QUILTA_APP_EXPORT VarenoSettingsPage : public QScrollArea {
    Q_OBJECT
public:
    explicit VarenoSettingsPage(const QList<QWidget*>& children, std::optional<QMargins> insets = std::nullopt,
                                QWidget* parent = nullptr);
    static QMargins defaultInsets() { return QMargins(0, 4, 0, 32); }
    QWidget* body() const { return body_; }

private:
    QWidget* body_;
};

// The lines of a side item's label in a width: broken between words, a word longer than the line
// cut where it must be.
QUILTA_APP_EXPORT QStringList settingsKitWrappedLines(const QFont& font, const QString& text, double width);

// The frame's sizes and first tab.
struct QUILTA_APP_EXPORT VarenoSettingsTabsOptions {
    std::optional<QString> initialId;
    double sideBreakpoint = 720;   // from this available width on: the side list
    double sideWidth = 232;        // the side list's width
    double maxContentWidth = 760;  // the page beside the list is at most this wide
};

class QUILTA_APP_EXPORT VarenoSettingsTabs : public QWidget {
    Q_OBJECT
public:
    using Options = VarenoSettingsTabsOptions;
    enum class Layout { None, Narrow, Side };

    explicit VarenoSettingsTabs(QList<VarenoSettingsTab> tabs, Options options = {}, QWidget* parent = nullptr);
    ~VarenoSettingsTabs() override;

    // The host rebuilt the frame with other tabs (and sizes): the selection is kept, or clamped to
    // the new last tab; a change in the number of tabs replaces the tab controller; the pages
    // shown are built again from the new builders. The initial id is not read again.
    void setTabs(QList<VarenoSettingsTab> tabs);
    void setSideWidth(double width);
    const QList<VarenoSettingsTab>& tabs() const { return tabs_; }
    const Options& options() const { return options_; }

    // The layout for an available width: the side list from the breakpoint on.
    static bool usesSideLayout(double availableWidth, double sideBreakpoint);
    // The first tab whose id equals `initialId`; 0 without one or when none matches.
    static int initialIndex(const QList<VarenoSettingsTab>& tabs, const std::optional<QString>& initialId);

    int index() const { return index_; }
    Layout layoutMode() const { return layout_; }
    // The narrow layout's controller; none until the first narrow build.
    VarenoTabController* controller() const { return controller_; }
    // The selected page as its builder made it (none before the first layout or without tabs).
    QWidget* page() const;
    // The side layout's holder of that page ("vareno-settings-content-" + id).
    QWidget* contentHolder() const { return content_; }
    // The page of position i kept by the narrow layout, if it was built.
    QWidget* keptPage(int i) const;
    // Selects position i, as a tap on a tab or a side item does.
    void select(int i);

signals:
    // The selection changed (by the user or by a clamp).
    void selected(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void syncLayout();
    void tearDown();
    void buildNarrow();
    void buildSide();
    VarenoTabController* ensureController();
    void showNarrowPage();
    void buildSidePage();
    void placeSide();
    void refreshItems();
    QWidget* buildPage(int i);

    QList<VarenoSettingsTab> tabs_;
    Options options_;
    int index_ = 0;
    Layout layout_ = Layout::None;
    QPointer<VarenoTabController> controller_;

    // Narrow layout.
    QWidget* narrow_ = nullptr;
    QScrollArea* barScroll_ = nullptr;
    QWidget* bar_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QHash<int, QPointer<QWidget>> kept_;
    QList<QWidget*> tabButtons_;

    // Side layout.
    QWidget* side_ = nullptr;
    QScrollArea* sideList_ = nullptr;
    QList<QWidget*> sideItems_;
    QPointer<QWidget> content_;
    QPointer<QWidget> sidePage_;
};

}  // namespace quilta
