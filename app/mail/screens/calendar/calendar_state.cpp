/*
 * Keeps the calendar's data and announces each change of day or load status through changed().
 * Moves in time all end in setAnchor(), which ignores invalid dates, while the static settings
 * change silently and callers must redraw themselves.
 */
#include "mail/screens/calendar/calendar_state.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/cal_layout.h"
#include "mail/core/cal_source.h"

#include <QtCore/QPointer>

namespace lettra {

namespace {
QString& calViewSetting() {
    static QString v = QStringLiteral("month");
    return v;
}
bool& calWorkdaysSetting() {
    static bool on = false;
    return on;
}
}  // namespace

CalendarState::CalendarState(AppState& session, QObject* parent)
    : QObject(parent), session_(session), anchor_(cal::calNow().date()) {}

void CalendarState::setAnchor(const QDate& day) {
    if (!day.isValid()) return;
    anchor_ = day;
    emit changed();
}

QString CalendarState::view() { return calViewSetting(); }
void CalendarState::setView(const QString& view) { calViewSetting() = view; }
bool CalendarState::workdaysOnly() { return calWorkdaysSetting(); }
void CalendarState::setWorkdaysOnly(bool on) { calWorkdaysSetting() = on; }
void CalendarState::resetViewForTest() {
    calViewSetting() = QStringLiteral("month");
    calWorkdaysSetting() = false;
}

void CalendarState::goToday() { setAnchor(cal::calNow().date()); }

void CalendarState::step(int delta) { setAnchor(cal::stepAnchor(anchor_, view(), delta)); }

void CalendarState::openMonthOn(const QDate& day) {
    // The view is set first because it sends no signal; listeners of the changed() that follows
    // then read both new values together.
    setView(QStringLiteral("month"));
    setAnchor(day);
}

// Announces the start and then the outcome. If a second load begins during the first, the first
// resumes with 1 against a generation of 2 and leaves without touching anything. The guarded
// pointer is tested first, since reading the generation needs a living object. A failure keeps the
// earlier events.
QCoro::Task<void> CalendarState::load() {
    const int gen = ++generation_;
    loading_ = true;
    error_ = nullptr;
    emit changed();
    QPointer<CalendarState> self(this);
    try {
        cal::CalendarData data = co_await cal::fetchCalendar(session_);
        if (!self || gen != generation_) co_return;
        events_ = std::move(data.events);
        audiences_ = std::move(data.audiences);
        stale_ = data.stale;
        loading_ = false;
        emit changed();
    } catch (...) {
        if (!self || gen != generation_) co_return;
        error_ = std::current_exception();
        loading_ = false;
        emit changed();
    }
}

void CalendarState::reload() { quilta::fireAndForget(load()); }

}  // namespace lettra
