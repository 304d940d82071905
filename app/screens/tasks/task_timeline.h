#pragma once
// The monthly timeline of the Tasks tab: one row per task against the days of one month, a
// fixed left column naming the task and its owner, and a horizontally scrolling day grid in
// which the span from start to due date is a bar in the task's priority colours.
#include "api/work/work_records.h"
#include "app_export.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace quilta {

class DorvexTasksState;

inline constexpr int kTimelineDayWidth = 26;
inline constexpr int kTimelineRowHeight = 92;
inline constexpr int kTimelineHeaderHeight = 40;

// Day 1 of the shown month: `cronMonth`, else the board's month, else today's local month.
QUILTA_APP_EXPORT QDate timelineMonth(const QString& cronMonth, const QString& boardMonth, const QDate& localToday = QDate::currentDate());
// Days of the month by the Gregorian rule.
QUILTA_APP_EXPORT int timelineMonthDays(int year, int month);
// The board's tasks in order, without those "done" and without a due date.
QUILTA_APP_EXPORT QList<WorkTask> timelineRows(const QList<WorkTask>& tasks);
// A server date or date-time, its first blank read as "T", as a local moment; none when unreadable.
QUILTA_APP_EXPORT std::optional<QDateTime> timelineStamp(const QString& text);

struct QUILTA_APP_EXPORT TimelineBar {
    int left = 0;
    int width = 0;
    bool operator==(const TimelineBar&) const = default;
};
// The bar of a span in the month starting at `month` (day 1), none when there is none.
QUILTA_APP_EXPORT std::optional<TimelineBar> timelineBar(const QString& startAt, const QString& dueAt, const QDate& month);
// "yyyy-MM" of day 1 of (month + n), carrying into the year.
QUILTA_APP_EXPORT QString timelineShift(const QDate& month, int n);
// The board's today as a date, none when absent or unreadable.
QUILTA_APP_EXPORT std::optional<QDate> timelineToday(const QString& boardToday);

// The legend's swatch: 12-px square in the colour (filled, or at 8 %), border 1.0 or 1.2 px.
class QUILTA_APP_EXPORT LegendBox : public QWidget {
    Q_OBJECT
public:
    LegendBox(const QColor& color, const QString& label, bool solid, bool thin, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QString label_;
    bool solid_;
    bool thin_;
};

// The whole timeline card; month arrows go through the state (which reloads the board).
class QUILTA_APP_EXPORT TimelineView : public QWidget {
    Q_OBJECT
public:
    TimelineView(DorvexTasksState& state, bool wide, QWidget* parent = nullptr);
    QDate month() const { return month_; }
    int dayCount() const { return days_; }
    const QList<WorkTask>& rows() const { return rows_; }
    // Steps the month through the state.
    void shift(int n);

signals:
    void openRequested(const WorkTask& task);

private:
    QPointer<DorvexTasksState> state_;
    QDate month_;
    int days_ = 0;
    QList<WorkTask> rows_;
};

}  // namespace quilta
