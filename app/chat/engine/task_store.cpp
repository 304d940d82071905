/*
 * Holds tasks and calendar events in two observable lists, filled by restore from cached values
 * and later replaced by what the refreshes fetch and store again. Requests suspend, so a coroutine
 * notes generation_ first and, once resumed, checks that the store still exists and the session is
 * the same before it touches the lists again; reset moves the generation and empties both. A
 * status change enters the list before its request and stays there even when the request fails.
 * Single look-ups add to a list without writing the cache, and a created series reaches the list
 * through a calendar refresh.
 */
#include "chat/engine/task_store.h"

#include "api/work/task_list_api.h"
#include "chat/engine/chat_controller_log.h"
#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/store/db.h"
#include "core/text/i18n.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>

namespace quilta {

namespace {

// Tells by the id's prefix alone whether updateStatus may skip the server. refreshTasks has a
// narrower rule: it carries over unfetched tasks only when their id starts with "local-".
bool isLocalOnlyTask(const QString& id) {
    return id.startsWith(QStringLiteral("task-")) || id.startsWith(QStringLiteral("local-"));
}

// Stores a list under `key` now; a failed write only loses the cached copy.
void storeList(const char* key, const QJsonArray& list) {
    // The exception has to end here: updateStatus stores outside its own try block, so a failed
    // write would otherwise reach whoever awaits a status change that is already in the list.
    try {
        LocalDb::I().putKv(QString::fromLatin1(key), list);
    } catch (const std::exception& e) {
        qCWarning(lcEngine) << "storing" << key << "failed:" << e.what();
    }
}

void storeTasks(const QList<TaskItem>& list) {
    QJsonArray out;
    for (const TaskItem& t : list) out.append(t.toJsonObject());
    storeList(TaskStore::kTasksKey, out);
}

void storeEvents(const QList<CalendarEvent>& list) {
    QJsonArray out;
    for (const CalendarEvent& e : list) out.append(e.toJsonObject());
    storeList(TaskStore::kEventsKey, out);
}

// "09:00" -> "09:00:00"; a time with seconds stays as it is.
QString withSeconds(const QString& time, const QString& fallback) {
    QString t = time.isEmpty() ? fallback : time;
    // Only the length is tested, not the format: "14:30" has five characters and becomes
    // "14:30:00", while a text of any other length passes through unchanged.
    if (t.size() == 5) t += QStringLiteral(":00");
    return t;
}

// Now, at UTC+9, as "yyyy-MM-dd HH:mm:ss".
QString nowStampJst() {
    // The offset is fixed at 9 * 3600 = 32400 seconds, so the device's own time zone has no
    // influence: 20:00 UTC gives 05:00:00 of the next day.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::I().nowMs(), QTimeZone(9 * 3600));
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

void TaskStore::reset(qint64 generation) {
    // Requests still in flight hold the previous number, so their answers fail the comparison and
    // cannot refill the lists emptied below.
    generation_ = generation;
    tasks.set({});
    events.set({});
}

void TaskStore::restore(const QJsonValue& cachedTasks, const QJsonValue& cachedEvents) {
    if (cachedTasks.isArray()) {
        QList<TaskItem> list;
        qint64 i = 0;
        for (const QJsonValue& v : cachedTasks.toArray())
            if (v.isObject()) list.append(TaskItem::fromJson(v, i++));
        tasks.set(list);
    }
    if (cachedEvents.isArray()) {
        QList<CalendarEvent> list;
        qint64 i = 0;
        for (const QJsonValue& v : cachedEvents.toArray())
            if (v.isObject()) list.append(CalendarEvent::fromJson(v, i++));
        events.set(list);
    }
}

QCoro::Task<void> TaskStore::refreshTasks() {
    const qint64 gen = generation_;
    QPointer<TaskStore> self(this);
    try {
        QList<TaskItem> next = co_await TaskListApi::tasks(kListLimit);
        // The pointer is tested first because reading the generation of a destroyed store would be
        // invalid; past this line the members can be used directly again.
        if (!self || gen != self->generation_) co_return;
        QSet<QString> fetched;
        for (const TaskItem& t : next) fetched.insert(t.id);
        // The list is read after the wait, so a local task added meanwhile is kept too. With "a"
        // and "local-1" here and "a" and "b" fetched, the result is "a", "b", "local-1"; the id
        // check avoids a duplicate.
        for (const TaskItem& t : tasks.value())
            if (t.id.startsWith(QStringLiteral("local-")) && !fetched.contains(t.id)) next.append(t);
        tasks.set(next);
        storeTasks(next);
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "task refresh failed:" << e.what();
    }
}

QCoro::Task<void> TaskStore::refreshCalendar() {
    const qint64 gen = generation_;
    QPointer<TaskStore> self(this);
    try {
        const QList<CalendarEvent> next = co_await TaskListApi::events();
        if (!self || gen != self->generation_) co_return;
        // Unlike tasks, events are replaced as a whole: one that ensureEvent added disappears when
        // the reply does not contain it.
        events.set(next);
        storeEvents(next);
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "calendar refresh failed:" << e.what();
    }
}

QCoro::Task<void> TaskStore::updateStatus(TaskItem task, QString status) {
    const QString stamp = nowStampJst();
    QList<TaskItem> next;
    for (const TaskItem& t : tasks.value()) {
        if (t.id != task.id) {
            next.append(t);
            continue;
        }
        // Only the id of the caller's copy is used. The other fields come from the row in the
        // list, so an outdated copy cannot overwrite newer values.
        QJsonObject json = t.toJsonObject();
        json.insert(QStringLiteral("status"), status);
        // Only "DONE" gets a new time; any other status keeps the row's previous one.
        json.insert(QStringLiteral("updated_at"), status == QLatin1String("DONE") ? stamp : t.updatedAt);
        next.append(TaskItem::fromJson(json));
    }
    tasks.set(next);
    if (isLocalOnlyTask(task.id)) co_return;

    const qint64 gen = generation_;
    QPointer<TaskStore> self(this);
    const QString wire = status == QLatin1String("DOING") ? QStringLiteral("doing")
                         : status == QLatin1String("DONE") ? QStringLiteral("done")
                                                           : QStringLiteral("todo");
    bool ok = false;
    try {
        co_await TaskListApi::setStatus(task.id, wire);
        ok = true;
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "task status change failed:" << e.what();
    }
    // After a session change neither outcome is reported or stored, as the list now belongs to
    // another session.
    if (!self || gen != self->generation_) co_return;
    if (ok) {
        emit said(status == QLatin1String("DONE") ? s(QStringLiteral("toast_task_done"))
                                                   : quilta::tr(QStringLiteral("Tarefa atualizada"),
                                                                QStringLiteral("タスクを更新しました"),
                                                                QStringLiteral("Task updated")));
    } else {
        // The change is kept on this device and is not sent again: say exactly that.
        emit said(quilta::tr(QStringLiteral("Status alterado só neste dispositivo; o servidor não o aceitou"),
                             QStringLiteral("ステータスはこの端末でのみ変更されました（サーバーに反映されていません）"),
                             QStringLiteral("Status changed on this device only; the server did not accept it")));
    }
    // Stores the current list rather than the one built before the request, since a refresh may
    // have replaced it during the wait. This runs after a failure as well, so the cache keeps the
    // changed status.
    storeTasks(tasks.value());
}

QCoro::Task<void> TaskStore::ensureTask(QString id) {
    if (id.isEmpty()) co_return;
    for (const TaskItem& t : tasks.value())
        if (t.id == id) co_return;
    const qint64 gen = generation_;
    QPointer<TaskStore> self(this);
    try {
        const std::optional<TaskItem> task = co_await TaskListApi::task(id);
        if (!self || gen != self->generation_ || !task) co_return;
        // Checked a second time because a refresh or a parallel look-up may have added the task
        // while this one waited; without it the list could hold the task twice.
        for (const TaskItem& t : tasks.value())
            if (t.id == task->id) co_return;
        QList<TaskItem> next = tasks.value();
        next.append(*task);
        tasks.set(next);
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "task look-up failed:" << e.what();
    }
}

void TaskStore::ensureEvent(const QJsonObject& json) {
    const CalendarEvent event = CalendarEvent::fromJson(json, 0);
    if (event.id.isEmpty() || event.title.isEmpty()) return;
    for (const CalendarEvent& e : events.value())
        if (e.id == event.id) return;
    QList<CalendarEvent> next = events.value();
    next.append(event);
    events.set(next);
}

QCoro::Task<int> TaskStore::addEventSeries(EventSeries series) {
    const qint64 gen = generation_;
    QPointer<TaskStore> self(this);
    int count = 0;
    for (const QString& day : series.dates) {
        NewCalendarEvent event;
        event.title = series.title;
        event.description = series.description;
        event.date = day;
        // Start and end both fall on the same day key: a start of "14:30" becomes the day, a space
        // and "14:30:00".
        event.startAt = day + QLatin1Char(' ') + withSeconds(series.startTime, QStringLiteral("09:00"));
        event.endAt = day + QLatin1Char(' ') + withSeconds(series.endTime, QStringLiteral("10:00"));
        event.type = series.type;
        event.assignedUserId = series.assignedUserId;
        // The try block sits inside the loop so that one refused day does not stop the later ones;
        // it is merely left out of the count.
        try {
            co_await TaskListApi::createEvent(std::move(event));
            ++count;
        } catch (const std::exception& e) {
            qCInfo(lcEngine) << "event creation failed for one day:" << e.what();
        }
        // The count and the series live in the coroutine, so the number created so far can still
        // be returned, but the signal and the refresh need the store. Remaining days are not
        // requested.
        if (!self) co_return count;
    }
    // Not awaited, so the message below does not wait for the calendar to load.
    if (gen == generation_) fireAndForget(refreshCalendar());

    const int total = int(series.dates.size());
    if (count == total) {
        emit said(s(QStringLiteral("toast_event_scheduled")));
    } else if (count == 0) {
        // Nothing reached the server and nothing was kept here either.
        emit said(quilta::tr(QStringLiteral("Nenhum evento foi agendado"), QStringLiteral("予定を登録できませんでした"),
                             QStringLiteral("No event could be scheduled")));
    } else {
        // Three days with one failure give "2 of 3 event(s) scheduled". The Japanese text names
        // the total first, hence the separate assembly for each language.
        const QString c = QString::number(count);
        const QString t = QString::number(total);
        emit said(quilta::tr(c + QStringLiteral(" de ") + t + QStringLiteral(" evento(s) agendado(s)"),
                             t + QStringLiteral("件中") + c + QStringLiteral("件を登録しました"),
                             c + QStringLiteral(" of ") + t + QStringLiteral(" event(s) scheduled")));
    }
    co_return count;
}

}  // namespace quilta
