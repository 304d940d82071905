#pragma once
// The business server's plain task list ("api/tasks.php"), its calendar events
// ("api/calendar.php") and the task creation page ("api/mobile/dorvex/v1/task_create.php"):
// typed requests and replies for the engine's task store and the task screens. Failures are
// ApiException; a 2xx reply that is not JSON (cut off, an HTML error page) is one too, so it never
// reads as an empty list.
#include "app_export.h"
#include "core/models/task_records.h"
#include "core/net/api.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quilta {

// A new calendar event on one day. Times are full "yyyy-MM-dd HH:mm:ss" readings.
struct QUILTA_APP_EXPORT NewCalendarEvent {
    QString title;
    QString description;
    QString date;  // the day key, year-month-day
    QString startAt;
    QString endAt;
    QString type;
    std::optional<qint64> assignedUserId;
};

// What the creation page answers: the server's message (may be empty) and the new task's id.
struct QUILTA_APP_EXPORT TaskCreated {
    QString message;
    qint64 taskId = 0;
};

class QUILTA_APP_EXPORT TaskListApi {
public:
    static constexpr const char* kTasksPath = "api/tasks.php";
    static constexpr const char* kCalendarPath = "api/calendar.php";
    static constexpr const char* kCreatePath = "api/mobile/dorvex/v1/task_create.php";

    TaskListApi() = delete;

    // The task list (GET "limit"): the titled items of "tasks", else "data", else "items".
    static QCoro::Task<QList<TaskItem>> tasks(int limit);
    // One task by id (GET "id"); none when the reply holds no titled "task".
    static QCoro::Task<std::optional<TaskItem>> task(QString id);
    // A task's status (form POST action=update_status, "id", "task_id", "status"): the wire
    // status "todo", "doing" or "done".
    static QCoro::Task<void> setStatus(QString id, QString status);
    // The calendar's events: the titled items of "events", "calendar", "items" and "data" together.
    static QCoro::Task<QList<CalendarEvent>> events();
    // Creates one event (form POST).
    static QCoro::Task<void> createEvent(NewCalendarEvent event);

    // The creation page's form document for a scope (GET "task_scope", "ui_lang"): labels,
    // assignees, option lists and defaults, read by the creation screen.
    static QCoro::Task<QJsonObject> createForm(QString scope);
    // Sends a filled creation form (multipart, files included).
    static QCoro::Task<TaskCreated> create(MultipartForm form);
};

}  // namespace quilta
