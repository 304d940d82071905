#pragma once
// Geometry of the week and day views: the hour range of the grid, which items go to the strip,
// and the packing of timed items into side-by-side columns of a day. Pure functions.
#include "app_export.h"
#include "kits/calendar/kcal_model.h"

#include <QtCore/QList>
#include <QtCore/QRectF>

namespace quilta {

constexpr double kKCalHourPx = 44;

struct QUILTA_APP_EXPORT KCalHourRange {
    int first = 8;
    int last = 19;  // inclusive: the grid ends at last + 1 o'clock
    double height() const { return (last - first + 1) * kKCalHourPx; }
    bool operator==(const KCalHourRange& o) const = default;
};
// Timed, not all-day, not multi-day: placed in the hour grid. A deadline with a time of day is
// placed at that time too (a half-hour block, having no end), so a task due at 10:00 never reads
// as an all-day item; an untimed deadline stays in the strip.
QUILTA_APP_EXPORT bool kcalInGrid(const KCalItem& item);
// Hours 8 … 19 widened by every grid item. An item ending at or after the next midnight counts as
// ending at hour 24, so its block stays inside the grid.
QUILTA_APP_EXPORT KCalHourRange kcalHourRange(const QList<KCalItem>& items);

struct QUILTA_APP_EXPORT KCalBlock {
    int col = 0;
    double h = 0;
    int item = -1;  // index into the day's list
    double top = 0;
};
struct QUILTA_APP_EXPORT KCalDayBlocks {
    QList<KCalBlock> blocks;
    int columns = 1;
};
// Packs a day's sorted grid items into columns; a column is free when its last end is not after
// the item's start. Blocks last at least 22 minutes.
QUILTA_APP_EXPORT KCalDayBlocks kcalPlaceDay(const QList<KCalItem>& sorted, int firstHour);
// The drawn rectangle of a block in a day column of `width`.
QUILTA_APP_EXPORT QRectF kcalBlockRect(const KCalBlock& block, int columns, double width);
// The strip's copy of a multi-day item: all-day and timed, not a deadline.
QUILTA_APP_EXPORT KCalItem kcalStripCopy(const KCalItem& item);

}  // namespace quilta
