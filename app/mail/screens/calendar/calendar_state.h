#pragma once
// The calendar page's state: the selected day, the events and publishing choices of the last
// successful load, and the loading, offline and failure flags. The view ("month", "list",
// "year") and the weekdays-only switch are process-wide: they survive closing the page and are
// never stored. Loads stamp a generation; only the newest one may change the state.
#include "app_export.h"
#include "mail/core/cal_dates.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>

#include <exception>

namespace lettra {

class AppState;

class QUILTA_APP_EXPORT CalendarState : public QObject {
    Q_OBJECT
public:
    explicit CalendarState(AppState& session, QObject* parent = nullptr);

    AppState& session() const { return session_; }
    const QDate& anchor() const { return anchor_; }
    void setAnchor(const QDate& day);
    const QList<cal::Ev>& events() const { return events_; }
    const QJsonObject& audiences() const { return audiences_; }
    bool loading() const { return loading_; }
    bool stale() const { return stale_; }
    std::exception_ptr error() const { return error_; }

    static QString view();
    static void setView(const QString& view);
    static bool workdaysOnly();
    static void setWorkdaysOnly(bool on);
    static void resetViewForTest();

    void goToday();
    void step(int delta);
    // Sets the day and shows the month view.
    void openMonthOn(const QDate& day);

    // Loads every event; failures land in error(). Never throws.
    QCoro::Task<void> load();
    void reload();  // starts load() without waiting

signals:
    void changed();

private:
    AppState& session_;
    QDate anchor_;
    QList<cal::Ev> events_;
    QJsonObject audiences_;
    bool loading_ = true;
    bool stale_ = false;
    std::exception_ptr error_;
    int generation_ = 0;
};

}  // namespace lettra
