#pragma once
// The Tasks tab: the header card (scope tabs, period chips, person and department pickers, view
// tabs, total, KPI tiles, actions), then the list card of the board (table from 900 px, card
// rows below) or the recurring rules. Its state is DorvexTasksState; this widget only shows it.
// Reloads on every filter change, on F5 and the refresh button, when shown again and every 60 s
// while shown (RetainedRefresh); a language change repaints without reloading.
#include "app_export.h"
#include "screens/tasks/tasks_state.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <algorithm>

#include <optional>

class QListView;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

namespace quilta {

class KAppBar;
class RetainedRefresh;
class TaskBoardModel;
class TaskRowDelegate;
class TasksFilterPanel;

class QUILTA_APP_EXPORT DorvexTasksScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;

    // `startLoading` false: no first load (tests drive the state themselves).
    explicit DorvexTasksScreen(QWidget* parent = nullptr, bool startLoading = true);
    ~DorvexTasksScreen() override;

    DorvexTasksState& state() { return *state_; }
    // Wide from kWideFrom, and only while the wide header fits (its tabs and figures need more
    // room in some languages and with large counts: measured at every wide build).
    bool isWide() const { return width() >= std::max(kWideFrom, wideNeeds_); }
    QListView* rows() const { return rows_; }
    TaskBoardModel* model() const { return model_; }
    QWidget* headerCard() const { return header_; }
    // The strip under the header that shows progress while a shown board reloads.
    QProgressBar* progressStrip() const { return strip_; }

    // Row actions (the menu's values): "open", "edit", "done", "source", "web".
    void runAction(const WorkTask& task, const QString& value);
    // Opens the task page and reloads when it is left.
    QCoro::Task<void> openTask(WorkTask task);
    QCoro::Task<void> openEdit(WorkTask task);
    // The filter sheet on a working copy; Apply reloads once.
    QCoro::Task<void> openFilters();
    // The task creation page ("personal" on the personal tab, else "official"), for a person
    // when started from their column; reloads when a task was created.
    void openCreate();
    QCoro::Task<void> create(std::optional<qint64> assignedUserId);
    // Rebuilds the whole page from the state.
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader(bool wide);
    QWidget* buildViewAndKpis(bool wide);
    QList<QWidget*> headerActions(bool labelled);
    QWidget* buildListCard(bool wide);
    QCoro::Task<void> pickStatus();
    QCoro::Task<void> pickPerson();
    QCoro::Task<void> pickDepartment();
    void showMenu(const WorkTask& task, const QPoint& globalPos);
    void fitRows();
    // The list card's inner width: the page's margins and the card's border off the width the
    // page's scroll area shows (beside its vertical bar when that shows).
    int listWidth() const;

    QPointer<DorvexTasksState> state_;
    KAppBar* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    // The list width the page was last built for, and whether a build for a new one is queued.
    int builtListWidth_ = 0;
    // The page width the wide header asked for when last built (0: not built wide yet).
    int wideNeeds_ = 0;
    bool widthBuildQueued_ = false;
    QVBoxLayout* body_ = nullptr;
    QWidget* header_ = nullptr;
    QProgressBar* strip_ = nullptr;
    QListView* rows_ = nullptr;
    TaskBoardModel* model_ = nullptr;
    TaskRowDelegate* delegate_ = nullptr;
    RetainedRefresh* refresh_ = nullptr;
    bool builtWide_ = false;
    bool rebuildQueued_ = false;
};

}  // namespace quilta
