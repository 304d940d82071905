#pragma once
// The page of one task of the chat engine's task list, following that list live: title, status,
// priority, kind, people, dates, description, the status advance, the link to the business
// platform and, for business-server tasks (numeric ids), the comments and the edit right.
#include "api/work/tasks_api.h"
#include "app_export.h"
#include "core/models/task_records.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quilta {

class KAppBar;

class QUILTA_APP_EXPORT TaskDetailScreen : public QWidget {
    Q_OBJECT
public:
    // `start` false: no start-up requests (tests drive them).
    explicit TaskDetailScreen(QString taskId, QWidget* parent = nullptr, bool start = true);
    ~TaskDetailScreen() override;

    const QString& taskId() const { return taskId_; }
    std::optional<qint64> numericId() const;
    // The task shown: the list's task with this id, with the last save result laid over it.
    std::optional<TaskItem> shownTask() const;

    // ---- state ----
    const QList<TaskComment>& comments() const { return comments_; }
    bool canWrite() const { return canWrite_; }
    bool canEdit() const { return canEdit_; }
    const std::optional<QString>& commentError() const { return commentError_; }
    bool sending() const { return sending_; }
    bool loadingTask() const { return loadingTask_; }
    QPlainTextEdit* commentField() const { return field_; }
    QPushButton* sendButton() const { return sendBtn_; }
    // "spinner", "not_found" or "task".
    QString bodyKind() const;

    // ---- operations ----
    QCoro::Task<void> startUp();       // comments and edit right, then the task fetch if missing
    QCoro::Task<void> loadComments();  // comments, then the edit form; numeric ids only
    QCoro::Task<void> send();          // the trimmed comment; kept in the field on failure
    void advance();                    // TODO → DOING → DONE through the chat engine
    void applySaveResult(const TaskSaveResult& result);
    QCoro::Task<void> openEdit();

    void rebuild();

private:
    QCoro::Task<void> ensureLoaded();
    QWidget* buildContent(const TaskItem& task);
    QWidget* buildComments();
    void refreshSendEnabled();

    QString taskId_;
    QList<TaskComment> comments_;
    bool canWrite_ = false;
    bool canEdit_ = false;
    std::optional<QString> commentError_;
    bool sending_ = false;
    bool loadingTask_ = false;
    std::optional<TaskSaveResult> saveResult_;
    KAppBar* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QPlainTextEdit* field_ = nullptr;
    QPushButton* sendBtn_ = nullptr;
    bool alive_ = true;
};

}  // namespace quilta
