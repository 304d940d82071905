#pragma once
// The task creation page: the business server's form (scope, status, priority, estimate,
// description, responsible and secondary people, dates, department, repetition, files), shown
// from TaskCreateState. It closes with the new task's id; while a submission runs it cannot be
// left.
#include "app_export.h"
#include "shell/navigator.h"
#include "screens/tasks/task_create_state.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

class QScrollArea;
class QVBoxLayout;

namespace quilta {

class KAppBar;
class TaskFormBanner;

class QUILTA_APP_EXPORT TaskCreateScreen : public QWidget, public PopGuard {
    Q_OBJECT
public:
    // `start` false: the form is not requested (tests call state().load()).
    TaskCreateScreen(QString scope, std::optional<qint64> assignedUserId = std::nullopt, QWidget* parent = nullptr, bool start = true);
    ~TaskCreateScreen() override;
    TaskCreateState& state() { return *state_; }
    bool mayPop() override;

    QCoro::Task<void> pickResponsible();
    QCoro::Task<void> pickSecondary();
    // "start" or "due".
    QCoro::Task<void> pickDateTime(QString which);
    QCoro::Task<void> pickRecurrenceTime();
    QCoro::Task<void> pickRecurrenceUntil();
    QCoro::Task<void> pickFilesNow();
    void rebuild();

private:
    QWidget* buildForm();
    QWidget* section(const QString& icon, const QString& heading, QWidget* body);
    QWidget* colorChips(const QString& listKey, const QString& selected, std::function<void(const QString&)> set, bool dot);
    void close(qint64 taskId);

    TaskCreateState* state_;
    KAppBar* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    TaskFormBanner* banner_ = nullptr;
    bool alive_ = true;
};

}  // namespace quilta
