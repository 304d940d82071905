#pragma once
// The signed-in user's business tasks and calendar events: the two lists read from the business
// server (kept in the local cache for the next start), a task's status change shown at once, the
// single look-ups that add a missing task or event, and the creation of a series of events. They
// reach the server through TaskListApi.
#include "app_export.h"
#include "core/base/observable.h"
#include "core/models/task_records.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT TaskStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // How many tasks one refresh asks for.
    static constexpr int kListLimit = 600;
    // Key-value entries of the local cache.
    static constexpr const char* kTasksKey = "tasks";
    static constexpr const char* kEventsKey = "events";

    Observable<QList<TaskItem>> tasks;
    Observable<QList<CalendarEvent>> events;

    // A new event on each of several days (designated initializers: {.dates = …, .title = …}).
    struct EventSeries {
        std::optional<qint64> assignedUserId = {};
        QStringList dates = {};  // day keys, year-month-day
        QString description = {};
        QString endTime = {};    // "HH:mm" or "HH:mm:ss"; empty: 10:00
        QString startTime = {};  // empty: 09:00
        QString title = {};
        QString type = {};
    };

    // The engine's session generation: answers that arrive for another one are dropped.
    void setGeneration(qint64 generation) { generation_ = generation; }
    // The session ended: both lists empty.
    void reset(qint64 generation);
    // The cached lists as the local cache holds them (a value that is not a list is left alone).
    void restore(const QJsonValue& cachedTasks, const QJsonValue& cachedEvents);

    // Both refreshes keep the lists as they are when the server cannot be read; they never fail.
    QCoro::Task<void> refreshTasks();
    QCoro::Task<void> refreshCalendar();
    // Shows the new status at once; tasks that exist only here are not sent.
    QCoro::Task<void> updateStatus(TaskItem task, QString status);
    // Adds the task with this id from the server when the list does not hold it.
    QCoro::Task<void> ensureTask(QString id);
    // Adds an event read from `json` when it has an id and a title and is not in the list.
    void ensureEvent(const QJsonObject& json);
    // Creates the event on every day, one request per day; the number created.
    QCoro::Task<int> addEventSeries(EventSeries series);

signals:
    // A short message for the user.
    void said(const QString& text);

private:
    qint64 generation_ = 0;
};

}  // namespace quilta
