#pragma once
// What a host hands to the calendar views on every rebuild, and the callbacks through which every
// user action comes back. Nothing here is kept between rebuilds.
#include "kits/calendar/kcal_labels.h"
#include "kits/calendar/kcal_look.h"
#include "kits/calendar/kcal_model.h"

#include <functional>

namespace quilta {

struct KCalInput {
    KCalView view = KCalView::Month;
    QDate anchor;
    QDate today;
    QDateTime now;
    QList<KCalItem> items;
    const KCalLabels* labels = &KCalLabels::jaSet();
    KCalMarks marks;
    KCalWeekdays openWeekdays{1, 2, 3, 4, 5};
    bool workdaysOnly = false;
    QHash<QString, int> yearCounts;  // by kcalKey, for the year view

    std::function<void(const KCalItem&)> onItemTap;
    std::function<void(const QDate&)> onOpenDay;
    std::function<void(const QDate&)> onCreateAt;  // empty: no creation gesture
    std::function<void(const QDate&)> onOpenMonth;
};

}  // namespace quilta
