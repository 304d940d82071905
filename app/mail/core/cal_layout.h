#pragma once
// What the mail calendar's views compute before they draw: the month grid's week segments and
// their lanes, row heights and chip counts, the place of the current-time line, the period step
// and title, and the year view's day counts and columns. No widgets.
#include "app_export.h"
#include "mail/core/cal_dates.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

namespace lettra::cal {

// One multi-day event's stretch inside one week row. `col` counts the visible columns only.
struct QUILTA_APP_EXPORT Segment {
    int col = 0;
    bool contL = false;
    bool contR = false;
    Ev e;
    int span = 1;
    int lane = 0;
};

// The Sunday on or before the first of `anchor`'s month.
QUILTA_APP_EXPORT QDate gridStart(const QDate& anchor);
// The visible days of the week starting on `weekStart` (a Sunday).
QUILTA_APP_EXPORT QList<QDate> weekDays(const QDate& weekStart, bool workdaysOnly);
// The week's segments of the multi-day events, sorted (col ascending, span descending) and
// packed greedily into lanes.
QUILTA_APP_EXPORT QList<Segment> weekSegments(const QList<Ev>& multiDay, const QDate& weekStart, bool workdaysOnly);
QUILTA_APP_EXPORT int laneCount(const QList<Segment>& segments);

constexpr int kDayBand = 22;
constexpr int kLaneHeight = 16;
// lanes × 16 + 22 + 48 + 6, within 78…220.
QUILTA_APP_EXPORT int rowHeight(int lanes);
// How many single-day chips a cell shows.
QUILTA_APP_EXPORT int chipCount(int rowHeight, int lanes, int dayEvents);
// The index of the agenda row before which the current-time line goes (== size: after the last).
QUILTA_APP_EXPORT int nowLineIndex(const QList<Ev>& dayEvents, int nowMinutes);

// One period back (-1) or forward (+1): a year in the year view, else a month; day at most 28.
QUILTA_APP_EXPORT QDate stepAnchor(const QDate& anchor, const QString& view, int delta);
// The toolbar title of a view in a language.
QUILTA_APP_EXPORT QString periodTitle(const QString& view, const QString& code, const QDate& anchor);

// Day key → number of events covering it inside `year` (at most 400 days per event).
QUILTA_APP_EXPORT QHash<QString, int> yearCounts(const QList<Ev>& events, int year);
// Month columns of the year view: 4 from 900 px, 3 from 600 px, else 2.
QUILTA_APP_EXPORT int yearColumns(double width);
// The day circle: cell width − 3 within 16…28.
QUILTA_APP_EXPORT double yearCircle(double width, bool workdaysOnly);
// The heat level of a count: 0 none, 1, 2 (2–3), 3 (4 or more).
QUILTA_APP_EXPORT int heatLevel(int count);

}  // namespace lettra::cal
