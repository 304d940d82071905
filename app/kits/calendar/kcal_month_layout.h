#pragma once
// Geometry of the month grid: columns, row heights, lane packing of multi-day items per week and
// the bars laid over the reserved bar space. Pure functions, so the views and tests share them.
#include "app_export.h"
#include "kits/calendar/kcal_model.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QPainterPath>

namespace quilta {

// Weekday numbers of the columns: 0 … 6, or 1 … 5 with workdays only.
QUILTA_APP_EXPORT QList<int> kcalMonthColumns(bool workdaysOnly);

struct QUILTA_APP_EXPORT KCalMonthGeometry {
    bool compact = false;
    double rowHeight = 0;
    bool scrolls = false;  // six rows do not fit below the header
    static constexpr double kHeader = 28;
};
// Row height and layout for a view of `width` × `height` (height < 0: unbounded).
QUILTA_APP_EXPORT KCalMonthGeometry kcalMonthGeometry(double width, double height);

// Multi-day items (endDay after startDay), by start day, the longer first.
QUILTA_APP_EXPORT QList<KCalItem> kcalMultiDayItems(const QList<KCalItem>& items);

// One bar of a week: columns a … b, the item going on before a and after b, its lane.
struct QUILTA_APP_EXPORT KCalBar {
    int a = 0;
    bool after = false;
    int b = 0;
    bool before = false;
    int item = -1;  // index into the multi-day list
    int lane = 0;
    bool operator==(const KCalBar& o) const = default;
};
struct QUILTA_APP_EXPORT KCalWeekBars {
    QList<KCalBar> bars;
    int lanes = 0;
};
// Packs the multi-day items (in their order) into lanes for the week starting on `weekStart`
// (a Sunday) shown in `columns`; a lane is free for a bar when its last taken column is strictly
// before the bar's first.
QUILTA_APP_EXPORT KCalWeekBars kcalPackWeek(const QList<KCalItem>& multiDay, const QDate& weekStart,
                                            const QList<int>& columns);
// Lanes every cell of the week reserves: all of them, or at most 2 in the compact layout.
inline int kcalReservedLanes(int lanes, bool compact) { return compact ? std::min(lanes, 2) : lanes; }
// The bar's rectangle within its week row of `rowWidth`.
QUILTA_APP_EXPORT QRectF kcalBarRect(const KCalBar& bar, double rowWidth, int columns);
// The outline of a bar of `size`: arrow points where the item goes on, rounded corners elsewhere.
QUILTA_APP_EXPORT QPainterPath kcalArrowClip(const QSizeF& size, bool before, bool after);

}  // namespace quilta
