/*
 * Keeps one child widget in the body that draws the current calendar view. setInput() moves the
 * host's state into that child: an existing week widget is updated in place, while any other case
 * builds a new widget and hands it to replace(), which swaps it into the layout.
 */
#include "kits/calendar/kcal_body.h"

#include "kits/calendar/kcal_list_view.h"
#include "kits/calendar/kcal_month_view.h"
#include "kits/calendar/kcal_week_view.h"
#include "kits/calendar/kcal_year_view.h"

#include <QtWidgets/QVBoxLayout>

namespace quilta {

QList<QDate> kcalBodyDays(KCalView view, const QDate& anchor, bool workdaysOnly) {
    if (view == KCalView::Day) return {anchor};
    QList<QDate> days;
    const QDate sunday = kcalSunday(anchor);
    for (int n = 0; n < 7; ++n) {
        // Offset 0 is Sunday and 6 is Saturday, so workdaysOnly leaves five days.
        if (workdaysOnly && (n == 0 || n == 6)) continue;
        days << sunday.addDays(n);
    }
    return days;
}

VarenoCalendarBody::VarenoCalendarBody(KCalInput input, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Must follow the creation of the layout, because replace() adds the view through layout().
    setInput(std::move(input));
}

void VarenoCalendarBody::setInput(KCalInput in) {
    const bool weekish = in.view == KCalView::Week || in.view == KCalView::Day;
    if (weekish) {
        // Computed before std::move(in) gives the input away.
        const QList<QDate> days = kcalBodyDays(in.view, in.anchor, in.workdaysOnly);
        if (in.view == KCalView::Day) in.onOpenDay = nullptr;  // the day view's head does nothing
        if (auto* week = qobject_cast<KCalWeekView*>(view_)) {
            week->setInput(std::move(in), days);
            return;
        }
        replace(new KCalWeekView(std::move(in), days, this));
        return;
    }
    switch (in.view) {
    case KCalView::Month: replace(new KCalMonthView(std::move(in), this)); break;
    case KCalView::List: replace(new KCalListView(std::move(in), this)); break;
    default: replace(new KCalYearView(std::move(in), this)); break;
    }
}

void VarenoCalendarBody::replace(QWidget* next) {
    if (view_) {
        layout()->removeWidget(view_);
        view_->hide();
        // Deferred deletion lets a view whose own callback led here finish its handler first.
        view_->deleteLater();
    }
    view_ = next;
    layout()->addWidget(next);
}

}  // namespace quilta
