#pragma once
// The state of the Tasks tab, a plain object that tests drive without pixels: the filters, the
// board and rules on screen, the loading flag and error, and the generation counter that lets
// only the newest load (its kept copy as its live reply) change the page.
//
//   state.set([](DorvexTasksState& s) { s.setTab("team"); });   // applies, then reloads
#include "api/work/work_api.h"
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace quilta {

// The filters the sheet edits on a working copy.
struct QUILTA_APP_EXPORT TasksFilterDraft {
    QString search;
    QString status = QStringLiteral("open");
    QString priority;
    QString dueBucket;
    QString archive = QStringLiteral("hide");
    // Search empty, status "open", priority and due bucket empty, archive "hide".
    void clear() { *this = TasksFilterDraft(); }
    bool operator==(const TasksFilterDraft&) const = default;
};

// One item of a row's action menu: its value ("open", "edit", "done", "source", "web") and text.
struct QUILTA_APP_EXPORT TaskMenuItem {
    QString value;
    QString text;
};

class QUILTA_APP_EXPORT DorvexTasksState : public QObject {
    Q_OBJECT
public:
    explicit DorvexTasksState(QObject* parent = nullptr);
    ~DorvexTasksState() override;

    // ---- filters ----
    QString tab = QStringLiteral("mine");
    QString period = QStringLiteral("all");
    QString view = QStringLiteral("list");
    QString status = QStringLiteral("open");
    QString priority;
    QString dueBucket;
    QString archive = QStringLiteral("hide");
    QString search;
    qint64 teamUserId = 0;
    QString department;
    QString cronMonth;
    // ---- what is shown ----
    std::optional<TasksBoard> board;
    std::optional<QList<RecurringRule>> rules;
    bool loading = true;
    std::optional<QString> error;
    int loadGeneration = 0;
    // The id of the card being dragged on the per-person board (its look only).
    std::optional<qint64> draggingTaskId;

    // A change of tab also resets the person and the department.
    void setTab(const QString& key);
    // The board query in its order (see WorkApi::tasks for "action" and "ui_lang").
    WorkParams params() const;
    // The server's label of the key when a board has a non-empty one, else tr(pt, ja, en).
    QString l(const QString& key, const char* pt, const char* ja, const char* en) const;
    bool filtersActive() const;
    TasksFilterDraft draft() const;
    // Copies the draft into the filters and reloads once.
    void applyDraft(const TasksFilterDraft& draft);
    // Toggles the due bucket of a KPI tile.
    void toggleBucket(const QString& bucket);

    // Applies the change, announces it, then reloads (not awaited).
    void set(const std::function<void(DorvexTasksState&)>& change);
    // Loads board (and, on the recurring tab, rules in parallel). Never fails outwardly.
    QCoro::Task<void> load();
    // Starts load() without waiting.
    void reload();
    // Completes a task on the server ("api/tasks.php" action=update_status), toasts, reloads.
    // The row itself never changes before the reload.
    QCoro::Task<void> complete(WorkTask task);
    // Hands the task to the column's person on the server: nothing when the board lacks the task
    // or it is already theirs; toasts the reply's message (or "Task reassigned") or the failure,
    // then reloads. The board on screen never changes before that reload.
    QCoro::Task<void> reassign(qint64 taskId, KanbanColumn column);
    // The items of a task's action menu, in order, with their conditions applied.
    QList<TaskMenuItem> menuItems(const WorkTask& task) const;
    // The page went away: replies still in flight change nothing.
    void dispose();
    bool mounted() const { return mounted_; }

    // The label of the status filter shown in the list card's select box.
    QString statusFilterLabel() const;

signals:
    void changed();
    // A line for the user (toast), from complete().
    void notice(const QString& text);

private:
    bool mounted_ = true;
};

}  // namespace quilta
