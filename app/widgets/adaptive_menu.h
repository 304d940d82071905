#pragma once
// Choice menus that fit the window: from 560 px wide a compact menu anchored to a control or the
// pointer, below that a bottom sheet. Callers describe the entries once and get back the chosen
// entry's id, or none when the menu was dismissed.
#include "app_export.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

struct QUILTA_APP_EXPORT MenuEntry {
    QString id;
    QString label;
    QString icon;
    bool danger = false;   // red icon and label
    bool divider = false;  // a thin line before this entry
    bool enabled = true;
    bool ticked = false;   // a tick after the label
    QString section;       // a small caption before the entry
    QString tooltip;       // wide form only
    bool operator==(const MenuEntry&) const = default;
};

// Builds a component for the top of a menu; `choose` closes the menu with the given text.
using MenuHeaderBuilder = std::function<QWidget*(const std::function<void(const QString&)>& choose)>;

struct QUILTA_APP_EXPORT MenuOptions {
    QPointer<QWidget> anchor;     // the control that opened the menu
    std::optional<QPointF> at;    // window point used when there is no usable anchor
    MenuHeaderBuilder header;
    bool preferAbove = false;     // wide form: open above the anchor when there is room
    QString subtitle;             // narrow form only
    QString title;                // narrow form only
};

// Menus and panels adapt at this window width: from it on the wide forms.
inline constexpr double kDesktopMenuWidth = 560;
QUILTA_APP_EXPORT bool useDesktopMenusForWidth(double windowWidth);
// True when the context's window is at least 560 px wide.
QUILTA_APP_EXPORT bool useDesktopMenus(const QWidget* context);

// The last pointer press in the main window, in window coordinates (none before the first). The
// desktop shell records it; menus opened without anchor or point open there.
QUILTA_APP_EXPORT std::optional<QPointF> lastPointerDown();
QUILTA_APP_EXPORT void setLastPointerDown(std::optional<QPointF> point);
// Records every mouse press inside `window` (and its children) as the last pointer press, in
// the window's coordinates, for as long as the window lives.
QUILTA_APP_EXPORT void recordPointerDownsIn(QWidget* window);

// Where the wide menu of `menu` size opens in a window of `window` size, 8 px from every edge
// at least: against the anchor rectangle (below it, aligned to its left edge, flipping to its
// right edge and above it when it would not fit), else at the point (opening to the left of and
// above it near the right and bottom edges), else centred at a third of the height.
QUILTA_APP_EXPORT QPointF placeMenu(const QSizeF& window, const QSizeF& menu, const std::optional<QRectF>& anchor,
                                    const std::optional<QPointF>& point, bool preferAbove);
// The wide menu's width for its widest entry (at least 200, at most 320) and its height limit
// (the window height less 16, never below 120).
QUILTA_APP_EXPORT double menuWidthFor(double widestEntry);
QUILTA_APP_EXPORT double menuMaxHeightFor(double windowHeight);

// Opens the menu in the context's window and answers the chosen id, or none when dismissed.
QUILTA_APP_EXPORT QCoro::Task<std::optional<QString>> showAdaptiveMenu(QWidget* context, QList<MenuEntry> entries,
                                                                       MenuOptions options = {});

// The simple action menu of list items.
struct QUILTA_APP_EXPORT SheetAction {
    QString id;
    QString label;
    QString icon;
    bool danger = false;
};
// Each action becomes an enabled entry with the same id, label, icon and danger; the menu opens
// without anchor or point (at the last pointer press on a wide window).
QUILTA_APP_EXPORT QList<MenuEntry> menuEntriesFor(const QList<SheetAction>& actions);
QUILTA_APP_EXPORT QCoro::Task<std::optional<QString>> showItemMenu(QWidget* context, QList<SheetAction> actions,
                                                                   QString subtitle = {}, QString title = {});

}  // namespace quilta
