#pragma once
// The mail module's calendar page: an app bar with Back and Refresh (also F5), the offline
// banner, the toolbar (today, previous, next, the period title, the view switch and the weekdays
// toggle), the current view and the new-event button. Event pages (the editor, the composer for
// an invitation) open over it as full pages of its own; the per-event menu and the read-only
// sheet open as adaptive sheets. closed() asks the host to take the page away.
#include "app_export.h"
#include "mail/core/cal_dates.h"
#include "mail/screens/calendar/calendar_state.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace lettra {

class AppState;
class CalCanvas;
class ComposeScreen;
class EventEditor;

class QUILTA_APP_EXPORT CalendarScreen : public QWidget {
    Q_OBJECT
public:
    explicit CalendarScreen(AppState& session, QWidget* parent = nullptr);
    ~CalendarScreen() override;

    CalendarState* state() const { return state_; }
    // The view on screen (month, list or year), none while the error view shows.
    CalCanvas* currentView() const;
    QWidget* errorView() const { return errorView_; }
    QWidget* offlineBanner() const { return banner_; }
    QProgressBar* progressBar() const { return progress_; }
    QAbstractButton* refreshButton() const { return refresh_; }
    QLabel* titleLabel() const { return title_; }
    QPushButton* viewButton(const QString& view) const;
    QPushButton* workdaysToggle() const { return workdays_; }
    QWidget* topPage() const;
    EventEditor* editor() const;
    ComposeScreen* composer() const;

    // The event actions.
    QCoro::Task<void> edit(std::optional<cal::Ev> ev, std::optional<QDate> date = std::nullopt);
    QCoro::Task<void> menuFor(cal::Ev ev);
    QCoro::Task<void> deleteEvent(cal::Ev ev);
    QCoro::Task<void> duplicate(cal::Ev ev);
    void emailEvent(const cal::Ev& ev);
    QCoro::Task<void> showReadOnly(cal::Ev ev);

signals:
    void closed();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void buildMain();
    void refresh();
    void pushPage(QWidget* page);
    void popPage(QWidget* page);
    void placeFab();

    QPointer<CalendarState> state_;
    AppState& session_;
    QStackedWidget* pages_ = nullptr;
    QWidget* main_ = nullptr;
    QWidget* normal_ = nullptr;
    QWidget* errorHost_ = nullptr;
    QWidget* errorView_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* title_ = nullptr;
    QAbstractButton* refresh_ = nullptr;
    QList<QPushButton*> viewButtons_;
    QPushButton* workdays_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QString shownView_;
    QProgressBar* progress_ = nullptr;
    QAbstractButton* fab_ = nullptr;
};

}  // namespace lettra
