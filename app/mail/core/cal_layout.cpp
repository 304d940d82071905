/*
 * Computes the positions and counts for the month grid, the agenda and the year view, with no
 * state between calls. For a month row, weekSegments() clips the multi-day events to one week and
 * gives each a lane; laneCount() reduces that to the number which rowHeight() and chipCount() take
 * as lanes. Days are compared as padded text keys from ymd().
 */
#include "mail/core/cal_layout.h"

#include <algorithm>

namespace lettra::cal {

QDate gridStart(const QDate& anchor) {
    const QDate first(anchor.year(), anchor.month(), 1);
    // dayOfWeek() runs from 1 (Monday) to 7 (Sunday), so the remainder is the distance back to
    // Sunday: 0 for a Sunday, 3 for a Wednesday.
    return first.addDays(-(first.dayOfWeek() % 7));
}

QList<QDate> weekDays(const QDate& weekStart, bool workdaysOnly) {
    QList<QDate> out;
    for (int i = 0; i < 7; ++i) {
        const QDate d = weekStart.addDays(i);
        const int w = weekday0(d);
        if (workdaysOnly && (w == 0 || w == 6)) continue;
        out.append(d);
    }
    return out;
}

QList<Segment> weekSegments(const QList<Ev>& multiDay, const QDate& weekStart, bool workdaysOnly) {
    const QString from = ymd(weekStart);
    const QString to = ymd(weekStart.addDays(6));
    QStringList keys;
    for (const QDate& d : weekDays(weekStart, workdaysOnly)) keys.append(ymd(d));
    QList<Segment> segs;
    for (const Ev& e : multiDay) {
        const QString start = e.event.date;
        const QString last = e.last();
        if (start > to || last < from) continue;
        int first = -1, lastCol = -1;
        for (int c = 0; c < keys.size(); ++c) {
            if (keys.at(c) >= start && keys.at(c) <= last) {
                if (first < 0) first = c;
                lastCol = c;
            }
        }
        // With workdays only, an event that touches this week just on a hidden Saturday or Sunday
        // matches no column and gets no segment.
        if (first < 0) continue;
        Segment s;
        s.col = first;
        s.span = lastCol - first + 1;
        // Measured against the visible columns: with workdays only, an event that starts on Sunday
        // is marked as continued on Monday.
        s.contL = start < keys.at(first);
        s.contR = last > keys.at(lastCol);
        s.e = e;
        segs.append(s);
    }
    // The lane packing below needs ascending columns, since it remembers only the last column
    // taken in each lane. Longer segments go first so that they get the upper lanes.
    std::stable_sort(segs.begin(), segs.end(), [](const Segment& a, const Segment& b) {
        if (a.col != b.col) return a.col < b.col;
        return a.span > b.span;
    });
    QList<int> laneEnd;
    for (Segment& s : segs) {
        int lane = -1;
        // Takes the first lane that ends before this segment starts. Columns 0–2 go to lane 0, 1–2
        // then need lane 1, and a segment starting in column 3 is back in lane 0.
        for (int i = 0; i < laneEnd.size(); ++i)
            if (laneEnd.at(i) < s.col) {
                lane = i;
                break;
            }
        if (lane < 0) {
            lane = int(laneEnd.size());
            laneEnd.append(-1);
        }
        s.lane = lane;
        laneEnd[lane] = s.col + s.span - 1;
    }
    return segs;
}

int laneCount(const QList<Segment>& segments) {
    int n = 0;
    for (const Segment& s : segments) n = std::max(n, s.lane + 1);
    return n;
}

// No lanes give 76, raised to 78; one lane gives 92; ten give 236, cut to 220.
int rowHeight(int lanes) { return std::clamp(lanes * kLaneHeight + kDayBand + 48 + 6, 78, 220); }

int chipCount(int height, int lanes, int dayEvents) {
    // A height of 78 without lanes leaves 52, room for three chips of 16. When lanes use up the
    // cell, the result is 0.
    const int free = height - kDayBand - lanes * kLaneHeight - 4;
    // floor division, also below zero
    int n = free >= 0 ? free / 16 : -((-free + 15) / 16);
    n = std::clamp(n, 0, 99);
    return std::min(n, dayEvents);
}

int nowLineIndex(const QList<Ev>& dayEvents, int nowMinutes) {
    for (int i = 0; i < dayEvents.size(); ++i) {
        const Ev& e = dayEvents.at(i);
        if (e.untimed()) continue;
        const int m = toMin(e.event.start);
        // An event starting exactly now is passed over, so the line goes below it.
        if (m >= 0 && m > nowMinutes) return i;
    }
    return int(dayEvents.size());
}

QDate stepAnchor(const QDate& anchor, const QString& view, int delta) {
    // Capping the day at 28 keeps the date valid in every month: 31 January plus one month is 28
    // February.
    const int day = std::min(anchor.day(), 28);
    if (view == QLatin1String("year")) return QDate(anchor.year() + delta, anchor.month(), day);
    int m = anchor.month() - 1 + delta;
    int y = anchor.year();
    // Floor division, because plain division rounds towards zero: one month back from January 2025
    // makes m -1, which must give 2024 and December.
    y += m >= 0 ? m / 12 : -((-m + 11) / 12);
    m = ((m % 12) + 12) % 12;
    return QDate(y, m + 1, day);
}

QString periodTitle(const QString& view, const QString& code, const QDate& anchor) {
    const bool ja = code == QLatin1String("ja");
    if (view == QLatin1String("year")) return ja ? QString::number(anchor.year()) + QStringLiteral("年") : QString::number(anchor.year());
    if (ja) return QStringLiteral("%1.%2").arg(anchor.year()).arg(anchor.month(), 2, 10, QLatin1Char('0'));
    const QDate first(anchor.year(), anchor.month(), 1);
    if (code == QLatin1String("pt")) return capFirst(fmt(QStringLiteral("MMMM"), first)) + QStringLiteral(" de ") + QString::number(anchor.year());
    return capFirst(fmt(QStringLiteral("MMMM y"), first));
}

QHash<QString, int> yearCounts(const QList<Ev>& events, int year) {
    QHash<QString, int> counts;
    const QString y = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    const QString from = y + QStringLiteral("-01-01");
    const QString to = y + QStringLiteral("-12-31");
    for (const Ev& e : events) {
        const QString last = e.last();
        if (last < from || e.event.date > to) continue;
        // Starting at 1 January at the earliest lets the 400 passes below cover a full year even
        // for an event that began long before. One from 2024-12-30 to 2025-01-02 adds two days to
        // 2025.
        QString key = e.event.date > from ? e.event.date : from;
        std::optional<QDate> day = parseYmd(key);
        for (int i = 0; i < 400; ++i) {
            if (key > last || key > to) break;
            counts[key] += 1;
            if (!day) break;  // a start that is no date counts once
            day = day->addDays(1);
            key = ymd(*day);
        }
    }
    return counts;
}

int yearColumns(double width) { return width >= 900 ? 4 : width >= 600 ? 3 : 2; }

double yearCircle(double width, bool workdaysOnly) {
    const int cols = yearColumns(width);
    // At width 900 there are four columns of (900 − 16 − 36) / 4 = 212; a seventh of that is about
    // 30.3, so the circle is about 27.3.
    const double m = (width - 16 - (cols - 1) * 12) / cols;
    const double c = m / (workdaysOnly ? 5 : 7);
    return std::clamp(c - 3, 16.0, 28.0);
}

int heatLevel(int count) { return count <= 0 ? 0 : count == 1 ? 1 : count <= 3 ? 2 : 3; }

}  // namespace lettra::cal
