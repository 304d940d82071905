/*
 * Computes the month grid without painting: row heights, the lanes of multi-day items week by
 * week, and bar shapes. kcalMultiDayItems() sorts first, and kcalPackWeek() relies on that order.
 */
#include "kits/calendar/kcal_month_layout.h"

#include <algorithm>

namespace quilta {

QList<int> kcalMonthColumns(bool workdaysOnly) {
    return workdaysOnly ? QList<int>{1, 2, 3, 4, 5} : QList<int>{0, 1, 2, 3, 4, 5, 6};
}

KCalMonthGeometry kcalMonthGeometry(double width, double height) {
    KCalMonthGeometry g;
    g.compact = width < 640;
    const double minRow = width < 640 ? 86 : (width < 1000 ? 96 : 104);
    g.rowHeight = height < 0 ? minRow : std::max(minRow, (height - KCalMonthGeometry::kHeader) / 6);
    // At 800 x 500 the minimum of 96 wins over 78.7, and 576 exceeds 473, so the grid scrolls. The
    // extra 1 absorbs rounding when the rows fill the height exactly.
    g.scrolls = height >= 0 && g.rowHeight * 6 > height - KCalMonthGeometry::kHeader + 1;
    return g;
}

QList<KCalItem> kcalMultiDayItems(const QList<KCalItem>& items) {
    QList<KCalItem> out;
    for (const KCalItem& i : items)
        if (i.endDay() > i.startDay()) out << i;
    // Stable, so items with the same days keep the host's order and their lanes do not swap.
    std::stable_sort(out.begin(), out.end(), [](const KCalItem& x, const KCalItem& y) {
        if (x.startDay() != y.startDay()) return x.startDay() < y.startDay();
        return x.endDay() > y.endDay();
    });
    return out;
}

KCalWeekBars kcalPackWeek(const QList<KCalItem>& multiDay, const QDate& weekStart, const QList<int>& columns) {
    KCalWeekBars out;
    if (columns.isEmpty()) return out;
    QList<QDate> days;
    for (int n : columns) days << weekStart.addDays(n);
    QList<int> laneEnds;
    for (int idx = 0; idx < multiDay.size(); ++idx) {
        const KCalItem& it = multiDay[idx];
        const QDate s = it.startDay(), e = it.endDay();
        if (e < days.first() || s > days.last()) continue;
        int a = -1, b = -1;
        for (int p = 0; p < days.size(); ++p)
            if (days[p] >= s) { a = p; break; }
        for (int p = days.size() - 1; p >= 0; --p)
            if (days[p] <= e) { b = p; break; }
        // With gaps between the columns an item can fall between two of them, which leaves b
        // before a.
        if (a < 0 || b < 0 || b < a) continue;
        int lane = -1;
        // Takes the lowest free lane. Wednesday to Friday (3 to 5) gets lane 0; Friday to Saturday
        // gets lane 1, since 5 < 5 fails; a bar from Saturday fits lane 0 again.
        for (int l = 0; l < laneEnds.size(); ++l)
            if (laneEnds[l] < a) { lane = l; break; }
        if (lane < 0) {
            lane = int(laneEnds.size());
            laneEnds << b;
        } else {
            laneEnds[lane] = b;
        }
        KCalBar bar;
        bar.a = a;
        bar.b = b;
        // Also true when the item began on a hidden day, such as a Sunday with workdays only.
        bar.before = s < days[a];
        bar.after = days[b] < e;
        bar.item = idx;
        bar.lane = lane;
        out.bars << bar;
    }
    out.lanes = int(laneEnds.size());
    return out;
}

QRectF kcalBarRect(const KCalBar& bar, double rowWidth, int columns) {
    const double w = columns > 0 ? rowWidth / columns : 0;
    const double left = bar.a * w + (bar.before ? 0 : 3);
    const double width = (bar.b - bar.a + 1) * w - (bar.before ? 0 : 3) - (bar.after ? 0 : 3);
    // 26 px for the day label, then 19 px of bar and a 2 px gap per lane.
    return QRectF(left, 26 + 21 * bar.lane, width, 19);
}

QPainterPath kcalArrowClip(const QSizeF& size, bool before, bool after) {
    const double W = size.width(), H = size.height();
    QPainterPath p;
    p.moveTo(before ? 7 : 4, 0);
    if (after) {
        p.lineTo(W - 7, 0);
        p.lineTo(W, H / 2);
        p.lineTo(W - 7, H);
    } else {
        p.lineTo(W - 4, 0);
        p.quadTo(W, 0, W, 4);
        p.lineTo(W, H - 4);
        p.quadTo(W, H, W - 4, H);
    }
    if (before) {
        p.lineTo(7, H);
        p.lineTo(0, H / 2);
    } else {
        p.lineTo(4, H);
        p.quadTo(0, H, 0, H - 4);
        p.lineTo(0, 4);
        p.quadTo(0, 0, 4, 0);
    }
    // With a left arrow, the closing line is the upper edge of its point.
    p.closeSubpath();
    return p;
}

}  // namespace quilta
