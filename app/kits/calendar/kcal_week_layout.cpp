/*
 * Turns timed items into grid geometry on one hour scale: kcalHourRange() finds the hours to show,
 * kcalPlaceDay() gives each item of a day a column, top and height counted from the first hour,
 * and kcalBlockRect() turns that into pixels. Nothing is kept between calls, so the caller must
 * place blocks with the same first hour it draws.
 */
#include "kits/calendar/kcal_week_layout.h"

#include <algorithm>

namespace quilta {

bool kcalInGrid(const KCalItem& i) { return i.timed && !i.allDay && !(i.endDay() > i.startDay()); }

namespace {
QDateTime kcalBlockEnd(const KCalItem& i) {
    return (i.end && *i.end > i.start) ? *i.end : i.start.addSecs(30 * 60);
}
}  // namespace

KCalHourRange kcalHourRange(const QList<KCalItem>& items) {
    KCalHourRange r;
    for (const KCalItem& i : items) {
        if (!kcalInGrid(i)) continue;
        const QDateTime end = i.end ? *i.end : i.start.addSecs(30 * 60);
        // A started hour counts in full: an end at 20:30 gives 21. The cap of 23 holds because
        // `last` is inclusive, so row 23 already reaches midnight.
        int endHour;
        if (end.date() > i.start.date()) endHour = 24;  // runs to (or past) midnight
        else endHour = std::min(23, end.time().hour() + (end.time().minute() > 0 ? 1 : 0));
        r.first = std::min(r.first, i.start.time().hour());
        r.last = std::min(23, std::max(r.last, endHour));
    }
    return r;
}

KCalDayBlocks kcalPlaceDay(const QList<KCalItem>& sorted, int firstHour) {
    KCalDayBlocks out;
    QList<QDateTime> ends;
    for (int idx = 0; idx < sorted.size(); ++idx) {
        const KCalItem& i = sorted[idx];
        const QDateTime end = kcalBlockEnd(i);
        int col = -1;
        // The leftmost free column wins: 9:00–10:00 takes column 0, 9:30–11:00 takes 1, and
        // 10:00–10:30 reuses 0, since an end equal to the start counts as free.
        for (int c = 0; c < ends.size(); ++c)
            if (!(ends[c] > i.start)) { col = c; break; }
        if (col < 0) {
            col = int(ends.size());
            ends << end;
        } else {
            ends[col] = end;
        }
        KCalBlock b;
        b.col = col;
        b.item = idx;
        const qint64 minutes = i.start.secsTo(end) / 60;
        b.h = std::max<qint64>(minutes, 22) / 60.0 * kKCalHourPx;
        b.top = ((i.start.time().hour() - firstHour) * 60 + i.start.time().minute()) / 60.0 * kKCalHourPx;
        out.blocks << b;
    }
    out.columns = std::max(1, int(ends.size()));
    return out;
}

QRectF kcalBlockRect(const KCalBlock& b, int columns, double width) {
    const double cw = width / std::max(1, columns);
    return QRectF(b.col * cw + 2, b.top, cw - 4, b.h - 2);
}

KCalItem kcalStripCopy(const KCalItem& item) {
    KCalItem c = item;
    c.allDay = true;
    c.timed = true;
    c.deadline = false;
    return c;
}

}  // namespace quilta
