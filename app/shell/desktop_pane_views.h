#pragma once
// The views of the wide layout's pane state: the page area, the side panel, the empty chat pane,
// and the scope markers by which a screen learns where it is shown.
#include "app_export.h"
#include "desktop/desktop_pane.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

namespace quilta {

class IconBtn;
class KAppBar;
class Navigator;

// The back arrow of a screen shown as a desktop page on the narrow layout: it closes the page.
QUILTA_APP_EXPORT IconBtn* closePageBackButton(const QString& objectName, QColor color);
// Gives `bar` that back arrow while the home shell is narrow and takes it away while it is wide;
// `shownNarrow` remembers the layout the bar was last set up for, so a call without a change of
// layout does nothing.
QUILTA_APP_EXPORT void syncClosePageBack(KAppBar* bar, std::optional<bool>& shownNarrow, const QString& objectName, QColor color);

// Scope markers: plain containers around a subtree; the queries walk up from a widget.
class QUILTA_APP_EXPORT DesktopPageScope : public QWidget {
    Q_OBJECT
public:
    explicit DesktopPageScope(QWidget* child, QWidget* parent = nullptr);
    static bool inPage(const QWidget* context);
};

class QUILTA_APP_EXPORT DesktopSideScope : public QWidget {
    Q_OBJECT
public:
    explicit DesktopSideScope(QWidget* child, QWidget* parent = nullptr);
    static bool inSide(const QWidget* context);
};

class QUILTA_APP_EXPORT MobilePageScope : public QWidget {
    Q_OBJECT
public:
    explicit MobilePageScope(QWidget* child, QWidget* parent = nullptr);
    static bool inPage(const QWidget* context);
};

// One page of the page area: its view in a nested navigator of its own, with a "Back to chats"
// row above it in the narrow layout when the page has no header of its own. The view belongs to
// the pane's page record and outlives the area.
class QUILTA_APP_EXPORT DesktopPageArea : public QWidget {
    Q_OBJECT
public:
    DesktopPageArea(PanePageRef page, bool wide, QWidget* parent = nullptr);
    ~DesktopPageArea() override;

    const PanePageRef& page() const { return page_; }
    Navigator* navigator() const { return nav_; }
    bool hasBackRow() const { return backRow_ != nullptr; }
    // Arranges the body again for the other layout.
    void setWide(bool wide);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void releaseView();

    PanePageRef page_;
    bool wide_;
    Navigator* nav_ = nullptr;
    QWidget* backRow_ = nullptr;
};

// The side panel: the entry's view under a side scope, in a navigator of its own.
class QUILTA_APP_EXPORT DesktopSidePanel : public QWidget {
    Q_OBJECT
public:
    explicit DesktopSidePanel(SidePanelRef entry, QWidget* parent = nullptr);
    ~DesktopSidePanel() override;
    const SidePanelRef& entry() const { return entry_; }
    Navigator* navigator() const { return nav_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SidePanelRef entry_;
    Navigator* nav_ = nullptr;
};

// The chat pane with no conversation selected.
class QUILTA_APP_EXPORT DesktopEmptyPane : public QWidget {
    Q_OBJECT
public:
    explicit DesktopEmptyPane(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quilta
