#pragma once
// The calendar body: shows the host's current view. The host calls setInput() with its whole
// state on every change; the week and day views keep their scroll position across that.
#include "app_export.h"
#include "kits/calendar/kcal_input.h"

#include <QtWidgets/QWidget>

namespace quilta {

// The columns of the week view (Sunday first; Monday to Friday with workdays only, by calendar
// weekday) or the one day of the day view.
QUILTA_APP_EXPORT QList<QDate> kcalBodyDays(KCalView view, const QDate& anchor, bool workdaysOnly);

class QUILTA_APP_EXPORT VarenoCalendarBody : public QWidget {
    Q_OBJECT
public:
    explicit VarenoCalendarBody(KCalInput input, QWidget* parent = nullptr);
    void setInput(KCalInput input);
    // The widget showing the current view.
    QWidget* viewWidget() const { return view_; }

private:
    void replace(QWidget* next);
    QWidget* view_ = nullptr;
};

}  // namespace quilta
