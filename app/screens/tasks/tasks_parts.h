#pragma once
// The parts of the Tasks tab around its rows: the picker sheet, the filter panel with its
// working copy, the recurring rules card, the error card and the small buttons of the header.
#include "api/work/work_records.h"
#include "app_export.h"
#include "screens/tasks/tasks_state.h"

#include <QCoro/QCoroTask>
#include <QtCore/QVariant>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace quilta {

struct QUILTA_APP_EXPORT PickOption {
    QVariant value;
    QString label;
    QString note;
};

// A sheet listing the options; the picked value, none when dismissed. The current option is in
// accent bold, and carries a check mark when it has no note.
QUILTA_APP_EXPORT QCoro::Task<std::optional<QVariant>> pickFrom(QWidget* context, QList<PickOption> options,
                                                                 QVariant current, QString title);
// The picker's content (tests drive it without the sheet); a tap on a row calls `picked`.
QUILTA_APP_EXPORT QWidget* buildPickList(const QList<PickOption>& options, const QVariant& current, const QString& title,
                                         std::function<void(const QVariant&)> picked);

// The filter sheet's content over a working copy of the state's filters. Choices redraw the
// panel and never reload; Apply emits `applied`, Clear resets the copy and stays open.
class QUILTA_APP_EXPORT TasksFilterPanel : public QWidget {
    Q_OBJECT
public:
    TasksFilterPanel(const DorvexTasksState& state, QWidget* parent = nullptr);
    const TasksFilterDraft& draft() const { return draft_; }
    QLineEdit* searchField() const { return search_; }
    // Chooses an option of a group ("status", "priority", "due", "archive").
    void choose(const QString& group, const QString& value);
    void clear();

signals:
    void applied();

private:
    void rebuildGroups();
    const DorvexTasksState& state_;
    std::optional<TasksBoard> board_;
    TasksFilterDraft draft_;
    QLineEdit* search_;
    QWidget* groups_ = nullptr;
    QVBoxLayout* column_;
};

// A button whose text is shown as given (no mnemonics), styled by `css`.
QUILTA_APP_EXPORT QPushButton* tasksButton(const QString& text, const QString& css, QWidget* parent = nullptr);

// A KPI tile: icon square, upper-case label (two lines at most) and value; selected: the colour
// at 6 % behind it. Without a tap action it is inert.
class QUILTA_APP_EXPORT TasksKpiTile : public QAbstractButton {
    Q_OBJECT
public:
    TasksKpiTile(const QString& icon, const QColor& color, const QString& label, qint64 value, bool selected,
                 bool tappable, QWidget* parent = nullptr);
    bool selected() const { return selected_; }
    qint64 value() const { return value_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QColor color_;
    QString label_;
    qint64 value_;
    bool selected_;
};

// The read-only recurring rules card (or its empty state).
QUILTA_APP_EXPORT QWidget* buildRecurringCard(const DorvexTasksState& state);
// The error card: alert icon, the message and "Try again".
QUILTA_APP_EXPORT QWidget* buildTasksErrorBox(const QString& message, std::function<void()> retry);
// A white card with 14-px corners around `child`.
QUILTA_APP_EXPORT QWidget* tasksCard(QWidget* child);

}  // namespace quilta
