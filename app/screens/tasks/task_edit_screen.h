#pragma once
// The task edit page: title, description, due date and time, priority and assignee of one
// business-server task, sent as only what changed. It closes with the saved task; while a save
// runs it cannot be left. A form the user may not edit is shown read only with a banner.
#include "api/work/tasks_api.h"
#include "app_export.h"
#include "shell/navigator.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <exception>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace quilta {

class KAppBar;
class TaskFormBanner;

// The banner text of a failed load or save.
QUILTA_APP_EXPORT QString taskEditHumanize(std::exception_ptr error);
// The due value after a picked date: the date, a blank, the kept time (its first five
// characters when at least five, else 10:00) and ":00".
QUILTA_APP_EXPORT QString taskDueWithDate(const QString& dueAt, const QString& dayKey);
// The due value after a picked time: the date part (today when empty), a blank, the time, ":00".
QUILTA_APP_EXPORT QString taskDueWithTime(const QString& dueAt, const QString& time);
// A due value shown as the wall-clock text it is (no zone conversion), in the UI language's
// date order; an unreadable text unchanged.
QUILTA_APP_EXPORT QString taskDueShown(const QString& dueAt);

class QUILTA_APP_EXPORT TaskEditScreen : public QWidget, public PopGuard {
    Q_OBJECT
public:
    // `start` false: nothing is loaded (tests call loadForm()).
    explicit TaskEditScreen(QString taskId, QWidget* parent = nullptr, bool start = true);
    ~TaskEditScreen() override;
    bool mayPop() override { return !saving_; }

    // ---- state ----
    const QString& taskId() const { return taskId_; }
    const std::optional<TaskEditForm>& form() const { return form_; }
    bool loading() const { return loading_; }
    bool saving() const { return saving_; }
    const std::optional<QString>& error() const { return error_; }
    QString priority() const { return priority_; }
    QString dueAt() const { return dueAt_; }
    qint64 assigneeId() const { return assigneeId_; }
    bool editable() const;
    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* descriptionField() const { return description_; }

    void setPriority(const QString& key);
    void setAssigneeId(qint64 id);
    void clearDue();

    // ---- operations ----
    QCoro::Task<void> loadForm();
    QCoro::Task<void> save();
    QCoro::Task<void> pickDueDate();
    QCoro::Task<void> pickDueTime();
    QCoro::Task<void> pickAssignee();
    void rebuild();

private:
    QWidget* buildBody();
    QString assigneeName() const;

    QString taskId_;
    std::optional<TaskEditForm> form_;
    bool loading_ = true;
    bool saving_ = false;
    std::optional<QString> error_;
    QString titleText_;
    QString descriptionText_;
    QString priority_ = QStringLiteral("normal");
    QString dueAt_;
    qint64 assigneeId_ = 0;
    KAppBar* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    TaskFormBanner* banner_ = nullptr;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    bool alive_ = true;
};

}  // namespace quilta
