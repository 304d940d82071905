// Business tasks and calendar data: the two lists read from the business server, the status
// change of a task, the single look-ups and the creation of a series of events.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_controller_log.h"
#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/store/db.h"
#include "core/text/i18n.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QTimeZone>

namespace quilta {

namespace {

const QString kTasksPath = QStringLiteral("api/tasks.php");
const QString kCalendarPath = QStringLiteral("api/calendar.php");
const QString kTasksKey = QStringLiteral("tasks");
const QString kEventsKey = QStringLiteral("events");

// Ids starting with "task-" or "local-" exist only on this device as far as updateTaskStatus is
// concerned: it changes the row in the list and sends nothing.
bool isLocalOnlyTask(const QString& id) {
    return id.startsWith(QStringLiteral("task-")) || id.startsWith(QStringLiteral("local-"));
}

// Stores a list under `key` now; a failed write only loses the cached copy.
void storeList(const QString& key, const QJsonArray& list) {
    try {
        LocalDb::I().putKv(key, list);
    } catch (const std::exception& e) {
        qCWarning(lcEngine) << "storing" << key << "failed:" << e.what();
    }
}

void storeTasks(const QList<TaskItem>& list) {
    QJsonArray out;
    for (const TaskItem& t : list) out.append(t.toJsonObject());
    storeList(kTasksKey, out);
}

void storeEvents(const QList<CalendarEvent>& list) {
    QJsonArray out;
    for (const CalendarEvent& e : list) out.append(e.toJsonObject());
    storeList(kEventsKey, out);
}

// The map items of `items`, read at their position among the maps; untitled ones are dropped
// but still advance the position, so the ids made for the following items stay stable.
template <typename T>
QList<T> readTitled(const QJsonArray& items) {
    QList<T> out;
    // For a titled map, a plain string, an untitled map and a second titled map, the string is
    // skipped without counting, so the positions are 0, 1 and 2 and the last map is read at 2, not
    // at 1.
    qint64 position = 0;
    for (const QJsonValue& v : items) {
        if (!v.isObject()) continue;
        T item = T::fromJson(v, position++);
        if (!item.title.isEmpty()) out.append(item);
    }
    return out;
}

// "09:00" -> "09:00:00"; a time with seconds stays as it is.
QString withSeconds(const QString& time, const QString& fallback) {
    // The fallback passes through the same length test, so an empty time with the fallback "09:00"
    // gives "09:00:00". Text that is not five characters long is returned unchecked.
    QString t = time.isEmpty() ? fallback : time;
    if (t.size() == 5) t += QStringLiteral(":00");
    return t;
}

// A 2xx reply whose body was not JSON (cut off, an HTML error page) is not an empty list: it
// must not wipe the list on screen and in the cache.
void requireJson(const QJsonObject& reply) {
    // The throw lands in the catch of the calling refresh, ahead of its set and store steps.
    if (reply.contains(QStringLiteral("_raw"))) throw ApiException(0, QStringLiteral("unreadable reply"));
}

}  // namespace

QString ChatController::_nowStampJst() {
    // The offset is a fixed nine hours ahead of UTC, whatever zone the device is in: 20:00:00 UTC
    // is stamped 05:00:00 of the next day.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::I().nowMs(), QTimeZone(9 * 3600));
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Replaces the task list with the server's rows plus the local ones. A failure is only logged and
// leaves the list as it was. A status the server refused earlier is overwritten here by the
// server's own value.
QCoro::Task<void> ChatController::refreshTasks() {
    const qint64 gen = sessionGeneration_;
    QPointer<ChatController> self(this);
    try {
        const ApiParams query{{QStringLiteral("limit"), 600}};
        const QJsonObject reply = co_await Api::I().dorvexGet(kTasksPath, query);
        // The controller may be destroyed or the session replaced during the wait. self is tested
        // first because reading a member of a dead controller would crash; a changed generation
        // means the reply belongs to an earlier session.
        if (!self || gen != self->sessionGeneration_) co_return;
        requireJson(reply);

        QJsonArray items;
        const QJsonArray fromTasks = asList(reply.value(QStringLiteral("tasks")));
        const QJsonArray fromData = asList(reply.value(QStringLiteral("data")));
        // The first non-empty list wins, so an empty "tasks" beside a filled "data" uses "data".
        // With no list at all, items stays empty and only local tasks survive below.
        if (!fromTasks.isEmpty()) items = fromTasks;
        else if (!fromData.isEmpty()) items = fromData;
        else if (reply.value(QStringLiteral("items")).isArray()) items = reply.value(QStringLiteral("items")).toArray();

        QList<TaskItem> next = readTitled<TaskItem>(items);
        QSet<QString> fetched;
        for (const TaskItem& t : next) fetched.insert(t.id);
        // Rows known only here are carried over, or each refresh would erase them. If the server
        // sends 7 and 8 while the list holds 7, 9 and local-1, the result is 7, 8, local-1: 9 goes
        // because the server no longer lists it.
        for (const TaskItem& t : tasks.value())
            if (t.id.startsWith(QStringLiteral("local-")) && !fetched.contains(t.id)) next.append(t);
        tasks.set(next);
        storeTasks(next);
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "task refresh failed:" << e.what();
    }
}

// Works like refreshTasks, with the same check after the wait, but carries nothing over: an event
// added by ensureEvent stays only if the server's reply contains it too.
QCoro::Task<void> ChatController::refreshCalendar() {
    const qint64 gen = sessionGeneration_;
    QPointer<ChatController> self(this);
    try {
        const QJsonObject reply = co_await Api::I().dorvexGet(kCalendarPath);
        if (!self || gen != self->sessionGeneration_) co_return;
        requireJson(reply);

        QJsonArray items;
        // Unlike the task reply, the lists found under these keys are joined, in this order.
        // Positions run on across them: after two maps in "events", the first map in "data" is
        // read at position 2.
        for (const char* key : {"events", "calendar", "items", "data"}) {
            const QJsonValue v = reply.value(QLatin1String(key));
            if (v.isArray())
                for (const QJsonValue& item : v.toArray()) items.append(item);
        }
        const QList<CalendarEvent> next = readTitled<CalendarEvent>(items);
        events.set(next);
        storeEvents(next);
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "calendar refresh failed:" << e.what();
    }
}

// Changes the list first and asks the server afterwards, so the screen does not wait for the
// network. The passed task supplies only its id; the new row is built from the copy in the list.
QCoro::Task<void> ChatController::updateTaskStatus(TaskItem task, QString status) {
    const QString stamp = _nowStampJst();
    QList<TaskItem> next;
    for (const TaskItem& t : tasks.value()) {
        if (t.id != task.id) {
            next.append(t);
            continue;
        }
        QJsonObject json = t.toJsonObject();
        json.insert(QStringLiteral("status"), status);
        // Only a change to DONE moves the update time to now; other statuses keep the row's
        // previous stamp.
        json.insert(QStringLiteral("updated_at"), status == QLatin1String("DONE") ? stamp : t.updatedAt);
        next.append(TaskItem::fromJson(json));
    }
    tasks.set(next);
    // A local-only task ends here, with no request and no message.
    if (isLocalOnlyTask(task.id)) co_return;

    // Nothing above suspends, so this is still the generation of the list just changed.
    const qint64 gen = sessionGeneration_;
    QPointer<ChatController> self(this);
    const QString wire = status == QLatin1String("DOING") ? QStringLiteral("doing")
                         : status == QLatin1String("DONE") ? QStringLiteral("done")
                                                           : QStringLiteral("todo");
    // Carries the outcome out of the try block, so that success and failure both pass the same
    // session check before a message is shown.
    bool ok = false;
    try {
        DorvexPostOptions options;
        options.form = ApiParams{{QStringLiteral("action"), QStringLiteral("update_status")},
                                 {QStringLiteral("id"), task.id},
                                 {QStringLiteral("task_id"), task.id},
                                 {QStringLiteral("status"), wire}};
        co_await Api::I().dorvexPost(kTasksPath, options);
        ok = true;
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "task status change failed:" << e.what();
    }
    if (!self || gen != self->sessionGeneration_) co_return;
    if (ok) {
        _say(status == QLatin1String("DONE") ? s(QStringLiteral("toast_task_done"))
                                              : quilta::tr(QStringLiteral("Tarefa atualizada"), QStringLiteral("タスクを更新しました"),
                                                   QStringLiteral("Task updated")));
    } else {
        // The change is kept on this device and is not sent again: say exactly that.
        _say(quilta::tr(QStringLiteral("Status alterado só neste dispositivo; o servidor não o aceitou"),
                QStringLiteral("ステータスはこの端末でのみ変更されました（サーバーに反映されていません）"),
                QStringLiteral("Status changed on this device only; the server did not accept it")));
    }
    // Stores the list as it is now rather than `next`, because a refresh may have replaced it
    // during the wait. This also runs after a refusal, so the local change reaches the cache.
    storeTasks(tasks.value());
}

// Fetches one task when the list lacks it, and appends it. An empty id, a known id, a reply
// without a task and a task without a title all leave the list alone.
QCoro::Task<void> ChatController::ensureTask(QString id) {
    if (id.isEmpty()) co_return;
    for (const TaskItem& t : tasks.value())
        if (t.id == id) co_return;
    const qint64 gen = sessionGeneration_;
    QPointer<ChatController> self(this);
    try {
        const ApiParams query{{QStringLiteral("id"), id}};
        const QJsonObject reply = co_await Api::I().dorvexGet(kTasksPath, query);
        if (!self || gen != self->sessionGeneration_) co_return;
        const QJsonObject json = asMap(reply.value(QStringLiteral("task")));
        if (json.isEmpty()) co_return;
        const TaskItem task = TaskItem::fromJson(json, 0);
        if (task.title.isEmpty()) co_return;
        // Checked again because a refresh or a second call for the same id may have added the task
        // during the wait. The comparison uses the id in the reply, not the one asked for.
        for (const TaskItem& t : tasks.value())
            if (t.id == task.id) co_return;
        QList<TaskItem> next = tasks.value();
        next.append(task);
        // Only the list in memory grows here; the cached copy is not written.
        tasks.set(next);
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "task look-up failed:" << e.what();
    }
}

// Takes the event from JSON the caller already holds, so no request is made. An event whose id is
// already listed is kept as it is, not updated.
void ChatController::ensureEvent(const QJsonObject& json) {
    const CalendarEvent event = CalendarEvent::fromJson(json, 0);
    if (event.id.isEmpty() || event.title.isEmpty()) return;
    for (const CalendarEvent& e : events.value())
        if (e.id == event.id) return;
    QList<CalendarEvent> next = events.value();
    next.append(event);
    events.set(next);
}

// Sends one request per day, each after the previous one has finished, and returns how many
// succeeded. A failed day is logged and does not stop the following ones.
QCoro::Task<int> ChatController::addEventSeries(EventSeries series) {
    const qint64 gen = sessionGeneration_;
    QPointer<ChatController> self(this);
    int count = 0;
    for (const QString& day : series.dates) {
        const QString startAt = day + QLatin1Char(' ') + withSeconds(series.startTime, QStringLiteral("09:00"));
        const QString endAt = day + QLatin1Char(' ') + withSeconds(series.endTime, QStringLiteral("10:00"));
        ApiParams form;
        form.set(QStringLiteral("title"), series.title);
        form.set(QStringLiteral("description"), series.description);
        form.set(QStringLiteral("date"), day);
        form.set(QStringLiteral("start_at"), startAt);
        form.set(QStringLiteral("end_at"), endAt);
        form.set(QStringLiteral("type"), series.type);
        // Without an assigned user the field is left out altogether, not sent empty.
        if (series.assignedUserId) form.set(QStringLiteral("assigned_user_id"), *series.assignedUserId);
        try {
            DorvexPostOptions options;
            options.form = form;
            co_await Api::I().dorvexPost(kCalendarPath, options);
            ++count;
        } catch (const std::exception& e) {
            qCInfo(lcEngine) << "event creation failed for one day:" << e.what();
        }
        // The loop itself needs only the coroutine's own copies, but the code after it uses
        // members, so a destroyed controller ends the work here with the count so far.
        if (!self) co_return count;
    }
    // The new events enter the list through this refresh, since the replies to the posts are not
    // read. It is not awaited, so the caller gets its count without waiting for it.
    if (gen == sessionGeneration_) fireAndForget(refreshCalendar());

    const int total = int(series.dates.size());
    if (count == total) {
        _say(s(QStringLiteral("toast_event_scheduled")));
    } else if (count == 0) {
        // Nothing reached the server and nothing was kept here either.
        _say(quilta::tr(QStringLiteral("Nenhum evento foi agendado"), QStringLiteral("予定を登録できませんでした"),
                QStringLiteral("No event could be scheduled")));
    } else {
        // Partial success: with 2 of 3 days accepted the English text reads "2 of 3 event(s)
        // scheduled". The Japanese text puts the total first, so each language is assembled
        // separately.
        const QString c = QString::number(count);
        const QString t = QString::number(total);
        _say(quilta::tr(c + QStringLiteral(" de ") + t + QStringLiteral(" evento(s) agendado(s)"),
                t + QStringLiteral("件中") + c + QStringLiteral("件を登録しました"),
                c + QStringLiteral(" of ") + t + QStringLiteral(" event(s) scheduled")));
    }
    co_return count;
}

}  // namespace quilta
