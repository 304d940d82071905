/*
 * Turns task, calendar event and task creation calls into requests to the business server and its
 * JSON replies into typed records. The list calls first reject a reply that was not JSON, then
 * gather the items from the keys the server may use, and pass them to one shared reader that drops
 * untitled entries. Writing calls send a form or multipart body. The methods are static coroutines
 * that take their arguments by value, so the coroutine keeps its own copies while a request is
 * waiting.
 */
#include "api/work/task_list_api.h"

#include "core/base/json.h"
#include "core/net/api_exception.h"

#include <QtCore/QJsonArray>

namespace quilta {

namespace {

// The map items of `items`, read at their position among the maps; untitled ones are dropped
// but still advance the position, so the ids made for the following items stay stable.
template <typename T>
QList<T> readTitled(const QJsonArray& items) {
    QList<T> out;
    qint64 position = 0;
    for (const QJsonValue& v : items) {
        if (!v.isObject()) continue;
        // The position advances before the title is checked. With three maps of which the second
        // is untitled, the third is still read at position 2; a value that is not a map takes no
        // position.
        T item = T::fromJson(v, position++);
        if (!item.title.isEmpty()) out.append(item);
    }
    return out;
}

// A "_raw" key marks a reply that could not be read as JSON. It has to be checked before the lists
// are looked up, since such a reply has none of them and would pass for an empty list.
void requireJson(const QJsonObject& reply) {
    if (reply.contains(QStringLiteral("_raw"))) throw ApiException(0, QStringLiteral("unreadable reply"));
}

}  // namespace

QCoro::Task<QList<TaskItem>> TaskListApi::tasks(int limit) {
    const ApiParams query{{QStringLiteral("limit"), limit}};
    const QString path = QString::fromLatin1(kTasksPath);
    const QJsonObject reply = co_await Api::I().dorvexGet(path, query);
    requireJson(reply);
    QJsonArray items;
    const QJsonArray fromTasks = asList(reply.value(QStringLiteral("tasks")));
    const QJsonArray fromData = asList(reply.value(QStringLiteral("data")));
    // The first list with entries wins and the lists are not merged: an empty "tasks" beside a
    // filled "data" gives the entries of "data".
    if (!fromTasks.isEmpty()) items = fromTasks;
    else if (!fromData.isEmpty()) items = fromData;
    else if (reply.value(QStringLiteral("items")).isArray()) items = reply.value(QStringLiteral("items")).toArray();
    co_return readTitled<TaskItem>(items);
}

QCoro::Task<std::optional<TaskItem>> TaskListApi::task(QString id) {
    const ApiParams query{{QStringLiteral("id"), id}};
    const QString path = QString::fromLatin1(kTasksPath);
    const QJsonObject reply = co_await Api::I().dorvexGet(path, query);
    const QJsonObject json = asMap(reply.value(QStringLiteral("task")));
    if (json.isEmpty()) co_return std::nullopt;
    // A single task has no neighbours, so its position is fixed at 0.
    const TaskItem task = TaskItem::fromJson(json, 0);
    if (task.title.isEmpty()) co_return std::nullopt;
    co_return task;
}

// Sends the id under both "id" and "task_id". The reply is not read, so finishing without an
// exception is the only sign of success.
QCoro::Task<void> TaskListApi::setStatus(QString id, QString status) {
    DorvexPostOptions options;
    options.form = ApiParams{{QStringLiteral("action"), QStringLiteral("update_status")},
                             {QStringLiteral("id"), id},
                             {QStringLiteral("task_id"), id},
                             {QStringLiteral("status"), status}};
    const QString path = QString::fromLatin1(kTasksPath);
    co_await Api::I().dorvexPost(path, options);
}

QCoro::Task<QList<CalendarEvent>> TaskListApi::events() {
    const QString path = QString::fromLatin1(kCalendarPath);
    const QJsonObject reply = co_await Api::I().dorvexGet(path);
    requireJson(reply);
    QJsonArray items;
    // Joins the lists in this key order before reading them, so positions run on across keys: two
    // maps in "events" and one in "items" get 0, 1 and 2. Reading each list on its own would start
    // again at 0 and give different events the same position.
    for (const char* key : {"events", "calendar", "items", "data"}) {
        const QJsonValue v = reply.value(QLatin1String(key));
        if (v.isArray())
            for (const QJsonValue& item : v.toArray()) items.append(item);
    }
    co_return readTitled<CalendarEvent>(items);
}

QCoro::Task<void> TaskListApi::createEvent(NewCalendarEvent event) {
    ApiParams form;
    form.set(QStringLiteral("title"), event.title);
    form.set(QStringLiteral("description"), event.description);
    form.set(QStringLiteral("date"), event.date);
    form.set(QStringLiteral("start_at"), event.startAt);
    form.set(QStringLiteral("end_at"), event.endAt);
    form.set(QStringLiteral("type"), event.type);
    // Without an assignee the field is left out altogether, not sent as 0 or as an empty text.
    if (event.assignedUserId) form.set(QStringLiteral("assigned_user_id"), *event.assignedUserId);
    DorvexPostOptions options;
    options.form = form;
    const QString path = QString::fromLatin1(kCalendarPath);
    co_await Api::I().dorvexPost(path, options);
}

// Hands the reply on as it came; picking out labels, options and defaults is left to the caller.
QCoro::Task<QJsonObject> TaskListApi::createForm(QString scope) {
    const ApiParams query{{QStringLiteral("task_scope"), scope}, {QStringLiteral("ui_lang"), Api::apiLang()}};
    const QString path = QString::fromLatin1(kCreatePath);
    QJsonObject reply = co_await Api::I().dorvexGet(path, query);
    co_return reply;
}

QCoro::Task<TaskCreated> TaskListApi::create(MultipartForm form) {
    const QString path = QString::fromLatin1(kCreatePath);
    // The form is moved into the request, so it must not be read after this point.
    const QJsonObject reply = co_await Api::I().dorvexMultipart(path, std::move(form));
    co_return TaskCreated{asStr(reply.value(QLatin1String("message"))), asInt(reply.value(QLatin1String("task_id")))};
}

}  // namespace quilta
