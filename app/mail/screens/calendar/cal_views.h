#pragma once
// The mail calendar's three views, each drawn on a CalCanvas from the page's state: the month
// grid with its day agenda, the month as a list of days, and the year of twelve small months.
// They change the state's day and view only; opening, creating and the event menu go back to
// the page through CalViewActions.
#include "app_export.h"
#include "mail/core/cal_dates.h"
#include "mail/screens/calendar/cal_canvas.h"

#include <QtCore/QPointer>

#include <functional>

namespace lettra {

class CalendarState;

struct QUILTA_APP_EXPORT CalViewActions {
    std::function<void(const cal::Ev&)> open;
    std::function<void(const cal::Ev&)> menu;
    std::function<void(const QDate&)> create;
};

class QUILTA_APP_EXPORT CalMonthView : public CalCanvas {
    Q_OBJECT
public:
    CalMonthView(CalendarState* state, CalViewActions actions, QWidget* parent = nullptr);
    // What the last layout put where (tests): the row heights and lane counts of the six weeks,
    // the chips per day key, and the agenda's row order with "now" for the current-time line.
    const QList<int>& rowHeights() const { return rowHeights_; }
    const QList<int>& laneCounts() const { return laneCounts_; }
    const QHash<QString, QStringList>& chips() const { return chips_; }
    const QHash<QString, double>& chipOpacity() const { return chipOpacity_; }
    const QStringList& agendaOrder() const { return agenda_; }

protected:
    int build(QPainter& p, int width) override;

private:
    int buildAgenda(QPainter& p, int width, int top);
    QPointer<CalendarState> state_;
    CalViewActions actions_;
    QList<int> rowHeights_;
    QList<int> laneCounts_;
    QHash<QString, QStringList> chips_;
    QHash<QString, double> chipOpacity_;
    QStringList agenda_;
};

class QUILTA_APP_EXPORT CalListView : public CalCanvas {
    Q_OBJECT
public:
    CalListView(CalendarState* state, CalViewActions actions, QWidget* parent = nullptr);
    // The day keys shown and the rows' opacity by event id (tests).
    const QStringList& days() const { return days_; }
    const QHash<QString, double>& rowOpacity() const { return rowOpacity_; }
    bool showsEmpty() const { return days_.isEmpty(); }

protected:
    int build(QPainter& p, int width) override;

private:
    QPointer<CalendarState> state_;
    CalViewActions actions_;
    QStringList days_;
    QHash<QString, double> rowOpacity_;
};

class QUILTA_APP_EXPORT CalYearView : public CalCanvas {
    Q_OBJECT
public:
    CalYearView(CalendarState* state, QWidget* parent = nullptr);
    int columns() const { return columns_; }
    double circle() const { return circle_; }
    // The month totals (1…12) of the last layout.
    const QHash<int, int>& monthTotals() const { return totals_; }

protected:
    int build(QPainter& p, int width) override;

private:
    QPointer<CalendarState> state_;
    int columns_ = 0;
    double circle_ = 0;
    QHash<int, int> totals_;
};

}  // namespace lettra
