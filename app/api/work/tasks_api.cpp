/*
 * Loads and posts the comments of one task, and loads and saves its edit form. Editing is a round
 * trip: fetchEditForm turns the reply into a TaskEditForm, the caller keeps that form unchanged
 * beside the user's input, and saveEdit compares the two through editDiff to send just the changed
 * fields. The values read here are therefore also the baseline of the next save, and the defaults
 * filled in while reading affect what counts as a change.
 */
#include "api/work/tasks_api.h"

#include "core/base/json.h"
#include "core/net/api.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace quilta {

TaskComment TaskComment::fromJson(const QJsonObject& map) {
    TaskComment c;
    c.body = asStr(map.value(QLatin1String("body")));
    c.author = asStr(map.value(QLatin1String("author")));
    c.createdAt = asStr(map.value(QLatin1String("created_at")));
    c.mine = asBool(map.value(QLatin1String("mine")));
    return c;
}

TaskComments TaskComments::fromReply(const QJsonObject& reply) {
    TaskComments out;
    const QJsonValue list = reply.value(QLatin1String("comments"));
    if (list.isArray()) {
        for (const QJsonValue& v : list.toArray()) {
            const QJsonObject m = asMap(v);
            // An entry without any fields is dropped, so it does not show up as a blank comment.
            if (m.isEmpty()) continue;
            out.comments.append(TaskComment::fromJson(m));
        }
    }
    // Read from the top of the reply, apart from the list, so a task without comments can still
    // allow writing one.
    out.canWrite = asBool(reply.value(QLatin1String("can_write")));
    return out;
}

// Takes the field values from the "task" map, but the edit right, the priorities and the assignees
// from the top level of the reply.
TaskEditForm TaskEditForm::fromReply(const QJsonObject& reply, qint64 requestedId) {
    const QJsonObject task = asMap(reply.value(QLatin1String("task")));
    TaskEditForm f;
    // The id ends up as "task_id" in the body editDiff builds, so a reply that leaves it out must
    // still give a form for the requested task.
    f.id = asInt(task.value(QLatin1String("id")), requestedId);
    f.title = asStr(task.value(QLatin1String("title")));
    f.description = asStr(task.value(QLatin1String("description")));
    f.priority = asStr(task.value(QLatin1String("priority")), QStringLiteral("normal"));
    // The default above is for a missing value; this also covers a priority sent as an empty text.
    // The form then holds "normal", and a save that leaves "normal" selected sends no priority.
    if (f.priority.isEmpty()) f.priority = QStringLiteral("normal");
    f.dueAt = asStr(task.value(QLatin1String("due_at")));
    f.assignedUserId = asInt(task.value(QLatin1String("assigned_user_id")));
    f.assignedUserName = asStr(task.value(QLatin1String("assigned_user_name")));
    f.canEdit = asBool(reply.value(QLatin1String("can_edit")));
    f.priorities = TasksApi::strings(reply.value(QLatin1String("priorities")));
    // Reached when the reply has no list, an empty one or one with only blank texts, so there are
    // choices to offer in each case.
    if (f.priorities.isEmpty())
        f.priorities = {QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high"), QStringLiteral("urgent")};
    const QJsonValue assignees = reply.value(QLatin1String("assignees"));
    if (assignees.isArray()) {
        for (const QJsonValue& v : assignees.toArray()) {
            const QJsonObject m = asMap(v);
            const qint64 id = asInt(m.value(QLatin1String("id")));
            // 0 stands for no assignee and editDiff does not send ids below 1, so such an entry
            // could be picked but not saved. Of the ids 0 and 5, only 5 is kept.
            if (id < 1) continue;
            f.assignees.append({id, asStr(m.value(QLatin1String("name"))), asStr(m.value(QLatin1String("department")))});
        }
    }
    return f;
}

// The save reply names its fields in camel case, such as "dueAt", where the edit form's reply uses
// "due_at". The two readers are not interchangeable even though they fill similar fields.
TaskSaveResult TaskSaveResult::fromJson(const QJsonObject& map) {
    TaskSaveResult r;
    r.title = asStr(map.value(QLatin1String("title")));
    r.description = asStr(map.value(QLatin1String("description")));
    r.priority = asStr(map.value(QLatin1String("priorityKey")), QStringLiteral("normal"));
    r.dueAt = asStr(map.value(QLatin1String("dueAt")));
    r.assignedUserId = asInt(map.value(QLatin1String("assignedUserId")));
    r.assignedUserName = asStr(map.value(QLatin1String("assignedUserName")));
    r.updatedAt = asStr(map.value(QLatin1String("updatedAt")));
    return r;
}

QStringList TasksApi::strings(const QJsonValue& value) {
    QStringList out;
    if (!value.isArray()) return out;
    for (const QJsonValue& v : value.toArray()) {
        const QString text = asStr(v);
        // Trimming serves the test alone: [" high ", "  "] gives [" high "] with its spaces.
        // Priorities are compared exactly in editDiff, so the text must stay as the server sent
        // it.
        if (!text.trimmed().isEmpty()) out.append(text);
    }
    return out;
}

QCoro::Task<TaskComments> TasksApi::fetchComments(qint64 taskId) {
    const ApiParams query{{QStringLiteral("task_id"), taskId}, {QStringLiteral("ui_lang"), Api::apiLang()}};
    const QString path = QString::fromLatin1(kCommentPath);
    const QJsonObject reply = co_await Api::I().dorvexGet(path, query);
    co_return TaskComments::fromReply(reply);
}

// The task and text travel in the JSON body, the language in the query.
QCoro::Task<qint64> TasksApi::postComment(qint64 taskId, QString body) {
    DorvexPostOptions options;
    options.json = JsonBody(ApiParams{{QStringLiteral("task_id"), taskId}, {QStringLiteral("body"), body}});
    options.query = Api::langQuery();
    const QString path = QString::fromLatin1(kCommentPath);
    const QJsonObject reply = co_await Api::I().dorvexPost(path, options);
    co_return asInt(reply.value(QLatin1String("id")));
}

QCoro::Task<TaskEditForm> TasksApi::fetchEditForm(qint64 taskId) {
    const ApiParams query{{QStringLiteral("task_id"), taskId}, {QStringLiteral("ui_lang"), Api::apiLang()}};
    const QString path = QString::fromLatin1(kEditPath);
    const QJsonObject reply = co_await Api::I().dorvexGet(path, query);
    // The requested id is passed along to stand in when the reply's task carries none.
    co_return TaskEditForm::fromReply(reply, taskId);
}

// Starts from a body holding just "task_id" and adds each field that differs from the loaded form.
// If the title changes from "Plan" to "Plan B" and nothing else does, the body has "task_id" and
// "title".
std::optional<QJsonObject> TasksApi::editDiff(const TaskEditForm& form, const QString& title, const QString& description,
                                              const QString& priority, const QString& dueAt, qint64 assigneeId) {
    // QJsonObject sorts its keys; the server reads them by name.
    QJsonObject body{{QStringLiteral("task_id"), form.id}};
    // Both sides are trimmed, so "Plan " against "Plan" is no change, and a changed text goes out
    // trimmed. Clearing a filled field is a change and sends an empty text; the same holds for the
    // description and the due date.
    if (title.trimmed() != form.title.trimmed()) body.insert(QStringLiteral("title"), title.trimmed());
    if (description.trimmed() != form.description.trimmed()) body.insert(QStringLiteral("description"), description.trimmed());
    if (priority != form.priority) body.insert(QStringLiteral("priority"), priority);
    if (dueAt.trimmed() != form.dueAt.trimmed()) body.insert(QStringLiteral("due_at"), dueAt.trimmed());
    // An id of 0 or below means no choice was made and leaves the current assignee as it is.
    if (assigneeId > 0 && assigneeId != form.assignedUserId) body.insert(QStringLiteral("assigned_user_id"), assigneeId);
    // One key means only "task_id" is there. A field added unconditionally above would break this
    // test and make each save send a request.
    if (body.size() == 1) return std::nullopt;
    return body;
}

QCoro::Task<std::optional<TaskSaveResult>> TasksApi::saveEdit(TaskEditForm form, QString title, QString description, QString priority,
                                                              QString dueAt, qint64 assigneeId) {
    const std::optional<QJsonObject> body = editDiff(form, title, description, priority, dueAt, assigneeId);
    // No value tells the caller that nothing had to be saved; a failed request arrives as an
    // exception instead.
    if (!body) co_return std::nullopt;
    DorvexPostOptions options;
    options.json = JsonBody(*body);
    options.query = ApiParams{{QStringLiteral("ui_lang"), Api::apiLang()}};
    const QString path = QString::fromLatin1(kEditPath);
    const QJsonObject reply = co_await Api::I().dorvexPost(path, options);
    co_return TaskSaveResult::fromJson(asMap(reply.value(QLatin1String("task"))));
}

}  // namespace quilta
