#pragma once
// The client of one task's comments ("api/mobile/task_comment.php") and edit form
// ("api/mobile/task_edit.php") on the business server. Every request carries "ui_lang" in its
// query; failures are ApiException.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT TaskComment {
    QString body;
    QString author;
    QString createdAt;
    bool mine = false;
    static TaskComment fromJson(const QJsonObject& map);
    bool operator==(const TaskComment&) const = default;
};

struct QUILTA_APP_EXPORT TaskAssignee {
    qint64 id = 0;
    QString name;
    QString department;
    bool operator==(const TaskAssignee&) const = default;
};

struct QUILTA_APP_EXPORT TaskEditForm {
    qint64 id = 0;
    QString title;
    QString description;
    QString priority = QStringLiteral("normal");
    QString dueAt;
    qint64 assignedUserId = 0;
    QString assignedUserName;
    bool canEdit = false;
    QStringList priorities;
    QList<TaskAssignee> assignees;
    // `requestedId` stands in for a task without "id".
    static TaskEditForm fromReply(const QJsonObject& reply, qint64 requestedId);
};

struct QUILTA_APP_EXPORT TaskComments {
    QList<TaskComment> comments;
    bool canWrite = false;
    static TaskComments fromReply(const QJsonObject& reply);
};

// The saved task as the edit page's save returns it.
struct QUILTA_APP_EXPORT TaskSaveResult {
    QString title;
    QString description;
    QString priority = QStringLiteral("normal");  // "priorityKey"
    QString dueAt;                                 // "dueAt"
    qint64 assignedUserId = 0;                     // "assignedUserId"
    QString assignedUserName;                      // "assignedUserName"
    QString updatedAt;                             // "updatedAt"
    static TaskSaveResult fromJson(const QJsonObject& map);
    bool operator==(const TaskSaveResult&) const = default;
};

class QUILTA_APP_EXPORT TasksApi {
public:
    static constexpr const char* kCommentPath = "api/mobile/task_comment.php";
    static constexpr const char* kEditPath = "api/mobile/task_edit.php";

    TasksApi() = delete;

    static QCoro::Task<TaskComments> fetchComments(qint64 taskId);
    // The new comment's id (0 when the reply has none). Callers send trimmed, non-empty bodies.
    static QCoro::Task<qint64> postComment(qint64 taskId, QString body);
    static QCoro::Task<TaskEditForm> fetchEditForm(qint64 taskId);
    // The JSON body of a save: "task_id", then only what differs from the form (title,
    // description and due compared trimmed, the priority exactly, an assignee above 0); none
    // when nothing differs.
    static std::optional<QJsonObject> editDiff(const TaskEditForm& form, const QString& title, const QString& description,
                                               const QString& priority, const QString& dueAt, qint64 assigneeId);
    // POSTs the diff as JSON ("ui_lang" in the query) and reads the saved task from the reply's
    // camel-case "task"; none without a request when nothing changed.
    static QCoro::Task<std::optional<TaskSaveResult>> saveEdit(TaskEditForm form, QString title, QString description,
                                                               QString priority, QString dueAt, qint64 assigneeId);
    // The texts of a list whose trimmed form is not empty (kept as they are); else empty.
    static QStringList strings(const QJsonValue& value);
};

}  // namespace quilta
