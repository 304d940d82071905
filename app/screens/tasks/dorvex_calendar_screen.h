#pragma once
// The Calendar tab: the business server's calendar in the calendar kit's day, week, month, list
// and year views, with the sidebar (wide, from 1000 px) or the filter sheet (narrow), the item
// sheet that opens a task or event page, and the add-event sheet. Its state is
// DorvexCalendarState; this widget only shows it. Reloads (forced) when shown again and every
// 60 s while shown (RetainedRefresh); filter changes only rebuild.
#include "api/work/calendar_records.h"
#include "app_export.h"
#include "screens/tasks/dorvex_calendar_state.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QPropertyAnimation;
class QVBoxLayout;

namespace quilta {

class CalendarSidebar;
class IconBtn;
class KCalToolbar;
class RetainedRefresh;
class VarenoCalendarBody;

class QUILTA_APP_EXPORT DorvexCalendarScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 1000;
    static constexpr int kSidebarWidth = 236;
    static constexpr double kLoadingOpacity = 0.55;

    // `start` false: no preferences read and no first load (tests drive the state).
    explicit DorvexCalendarScreen(QWidget* parent = nullptr, bool start = true);
    ~DorvexCalendarScreen() override;

    DorvexCalendarState& state() { return *state_; }
    bool isWide() const { return width() >= kWideFrom; }
    bool builtWide() const { return builtWide_; }
    CalendarSidebar* sidebar() const { return sidebar_; }
    KCalToolbar* toolbar() const { return toolbar_; }
    VarenoCalendarBody* body() const { return body_; }
    // What the body area shows: "spinner", "error" or "calendar".
    QString bodyKind() const;
    bool warningShown() const { return warning_ != nullptr; }
    QWidget* errorView() const { return errorView_; }
    // The trailing toolbar buttons by role: "filters", "new", "web".
    IconBtn* hostButton(const QString& role) const;
    // The opacity the body is heading for (1, or 0.55 while loading).
    double bodyOpacityTarget() const { return opacityTarget_; }

    // The item's sheet; Open leads to the task page (source "task" with an id above 0) or the
    // event page, and a forced reload follows when that page closes.
    QCoro::Task<void> openItem(CalItem item);
    // The page an item opens, after the sheet: pushes it and reloads (forced) when it closes.
    QCoro::Task<void> openItemPage(CalItem item);
    // The add-event sheet on the day (else the anchor), only with the range's create right.
    QCoro::Task<void> newEvent(std::optional<QDate> day = std::nullopt);
    // The filter list in a sheet (at most 80 % of the window high).
    QCoro::Task<void> openFilters();
    // Forced load (RetainedRefresh).
    void refreshRetained();
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QWidget*> hostButtons(bool wide);
    void applyBody();

    QPointer<DorvexCalendarState> state_;
    QVBoxLayout* outer_ = nullptr;
    QWidget* frame_ = nullptr;
    CalendarSidebar* sidebar_ = nullptr;
    KCalToolbar* toolbar_ = nullptr;
    QWidget* warning_ = nullptr;
    QWidget* errorView_ = nullptr;
    QWidget* spinner_ = nullptr;
    VarenoCalendarBody* body_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    QPropertyAnimation* fadeAnim_ = nullptr;
    double opacityTarget_ = 1.0;
    QList<IconBtn*> buttons_;
    RetainedRefresh* refresh_ = nullptr;
    bool builtWide_ = false;
    bool built_ = false;
};

}  // namespace quilta
