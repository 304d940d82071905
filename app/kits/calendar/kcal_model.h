#pragma once
// The calendar kit's shared vocabulary: the views, the item and day-mark records a host hands in,
// and the date rules every view follows (Sunday-first weeks, the six-week month grid, day keys and
// the order of items within a day). All values are local wall-clock readings; day arithmetic is
// done on QDate so a daylight-saving change never repeats or loses a day.
#include "app_export.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QIcon>

#include <optional>

namespace quilta {

// The views, in the order a host stores them (index 0 to 4).
enum class KCalView { Day = 0, Week = 1, Month = 2, List = 3, Year = 4 };

// "day", "week", "month", "list" or "year".
QUILTA_APP_EXPORT QString kcalViewName(KCalView view);
// "KCalView." followed by the name.
QUILTA_APP_EXPORT QString kcalViewText(KCalView view);
// The view of a stored name or index text; none for anything else.
QUILTA_APP_EXPORT std::optional<KCalView> kcalViewFromName(const QString& name);

// One dated item of the host. The host gets its own object back through `payload`.
struct QUILTA_APP_EXPORT KCalItem {
    QString id;
    QString title;
    QDateTime start;
    std::optional<QDateTime> end;  // absent for due dates and single moments
    bool allDay = false;
    bool timed = false;     // has a real start time: placed in the hour grid
    bool deadline = false;  // a due date rather than an event
    QColor accent;
    QIcon icon;
    bool closed = false;
    QString subtitle;
    QVariant payload;

    // The day of `start`.
    QDate startDay() const;
    // The last day the item occupies: an end exactly at midnight does not occupy its day; never
    // before startDay().
    QDate endDay() const;
};

// A host's mark for one day: a holiday (isHoliday) or a working day whatever its weekday.
struct QUILTA_APP_EXPORT KCalDayMark {
    QString name;
    bool isHoliday = false;
    QColor color;
};

// A range of days, both ends included.
struct QUILTA_APP_EXPORT KCalRange {
    QDate start;
    QDate end;
    bool contains(const QDate& d) const { return d >= start && d <= end; }
    bool operator==(const KCalRange& o) const = default;
};

// The weekday number of the kit: 0 = Sunday … 6 = Saturday.
QUILTA_APP_EXPORT int kcalWeekday(const QDate& date);
// "YYYY-MM-DD", the year padded to at least four digits.
QUILTA_APP_EXPORT QString kcalKey(const QDate& date);
inline QString kcalKey(const QDateTime& t) { return kcalKey(t.date()); }
// The Sunday on or before the date.
QUILTA_APP_EXPORT QDate kcalSunday(const QDate& date);
// The first day of the six-week grid of the date's month.
QUILTA_APP_EXPORT QDate kcalGridStart(const QDate& date);
// The days a view shows around the anchor (the month grid always 42 days).
QUILTA_APP_EXPORT KCalRange kcalVisibleRange(KCalView view, const QDate& anchor);
// All-day first, then timed, then deadlines; then start; then title by character code.
QUILTA_APP_EXPORT int kcalCompare(const KCalItem& a, const KCalItem& b);
// Strict-weak-order form of kcalCompare for std::sort.
inline bool kcalLess(const KCalItem& a, const KCalItem& b) { return kcalCompare(a, b) < 0; }

}  // namespace quilta
