/*
 * Turns views into names and back, and holds the date and ordering rules the calendar views build
 * on. Weeks start on Sunday throughout: the grid start and the visible ranges derive from
 * kcalWeekday().
 */
#include "kits/calendar/kcal_model.h"

namespace quilta {

namespace {
const char* const kKCalViewNames[] = {"day", "week", "month", "list", "year"};
}

QString kcalViewName(KCalView view) {
    const int i = static_cast<int>(view);
    return (i >= 0 && i < 5) ? QString::fromLatin1(kKCalViewNames[i]) : QString();
}

QString kcalViewText(KCalView view) { return QStringLiteral("KCalView.") + kcalViewName(view); }

std::optional<KCalView> kcalViewFromName(const QString& name) {
    QString n = name.trimmed();
    // The prefix is 9 characters long. "KCalView.week" and "week" both give Week, and "2" gives
    // Month.
    if (n.startsWith(QLatin1String("KCalView."))) n = n.mid(9);
    for (int i = 0; i < 5; ++i)
        if (n == QLatin1String(kKCalViewNames[i])) return static_cast<KCalView>(i);
    bool ok = false;
    const int index = n.toInt(&ok);
    // A failed toInt() returns 0, which would pass for Day without the check of ok.
    if (ok && index >= 0 && index < 5) return static_cast<KCalView>(index);
    return std::nullopt;
}

QDate KCalItem::startDay() const { return start.date(); }

QDate KCalItem::endDay() const {
    const QDate first = startDay();
    if (!end || !end->isValid() || *end <= start) return first;
    const QTime t = end->time();
    QDate last = end->date();
    // An end exactly at midnight belongs to the day before (one second back).
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0) last = last.addDays(-1);
    // The midnight test ignores milliseconds, so an item from 00:00:00.000 to 00:00:00.500 would
    // end a day before it starts; this holds it at the first day.
    return last < first ? first : last;
}

// Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0.
int kcalWeekday(const QDate& date) { return date.dayOfWeek() % 7; }

QString kcalKey(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QDate kcalSunday(const QDate& date) { return date.addDays(-kcalWeekday(date)); }

QDate kcalGridStart(const QDate& date) { return kcalSunday(QDate(date.year(), date.month(), 1)); }

KCalRange kcalVisibleRange(KCalView view, const QDate& d) {
    switch (view) {
    case KCalView::Day:
        return {d, d};
    case KCalView::Week: {
        const QDate s = kcalSunday(d);
        return {s, s.addDays(6)};
    }
    case KCalView::Month: {
        const QDate s = kcalGridStart(d);
        // Both ends are included, hence 41 for 42 days.
        return {s, s.addDays(41)};
    }
    case KCalView::List: {
        const QDate first(d.year(), d.month(), 1);
        return {first, first.addMonths(1).addDays(-1)};
    }
    case KCalView::Year:
        return {QDate(d.year(), 1, 1), QDate(d.year(), 12, 31)};
    }
    return {d, d};
}

namespace {
// All-day is tested first, so an all-day deadline sorts with the all-day items.
int kcalRankOf(const KCalItem& i) { return i.allDay ? 0 : (i.deadline ? 2 : 1); }
}

int kcalCompare(const KCalItem& a, const KCalItem& b) {
    const int ra = kcalRankOf(a), rb = kcalRankOf(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (a.start != b.start) return a.start < b.start ? -1 : 1;
    const int t = QString::compare(a.title, b.title, Qt::CaseSensitive);
    return t < 0 ? -1 : (t > 0 ? 1 : 0);
}

}  // namespace quilta
