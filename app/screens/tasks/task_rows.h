#pragma once
// The task rows of the Tasks tab's list card: a list model over the board's tasks (server order,
// never sorted) and a delegate that paints a table row (wide) or a stacked card row (narrow).
#include "api/work/work_records.h"
#include "app_export.h"

#include <QtCore/QAbstractListModel>
#include <QtGui/QColor>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <optional>

namespace quilta {

class DorvexTasksState;

class QUILTA_APP_EXPORT TaskBoardModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setTasks(QList<WorkTask> tasks);
    const QList<WorkTask>& tasks() const { return tasks_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<WorkTask> tasks_;
};

// Due-bucket look of a row: badge text colour and fill, due icon colour, row background.
struct QUILTA_APP_EXPORT TaskBucketLook {
    QString text;      // upper-cased when painted
    QColor fg;
    QColor bg;
    QString icon;
    QColor iconColor;
};
QUILTA_APP_EXPORT TaskBucketLook taskBucketLook(const DorvexTasksState& state, const WorkTask& task);
// 0xFFFDF2F2 for "overdue", 0xFFFFF7ED for "today", none otherwise.
QUILTA_APP_EXPORT std::optional<QColor> taskRowTint(const WorkTask& task);

class QUILTA_APP_EXPORT TaskRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kTableRowHeight = 86;
    static constexpr int kCardRowHeight = 164;
    static constexpr int kActionsWidth = 72;

    TaskRowDelegate(const DorvexTasksState& state, QObject* parent = nullptr);
    void setWide(bool wide) { wide_ = wide; }
    // The width rows are laid out for (the view's viewport).
    void setRowWidth(int width) { rowWidth_ = width; }
    bool wide() const { return wide_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The actions button of a row drawn in `rowRect`.
    QRect actionsRect(const QRect& rowRect) const;

    // The table's column rectangles for a row or the header (weights 34/16/17/17/11, 72-px actions).
    static QList<QRect> tableColumns(const QRect& rect);
    // The title block of a table row drawn in `rowRect` (badge, number, title, one line of
    // description): as many title lines as the fixed row height leaves room for beside the
    // description. Its bottom.
    int paintTableTitle(QPainter& p, const QRect& rowRect, const WorkTask& t) const;
    // Where that block may go in a row.
    static QRect tableTitleRect(const QRect& rowRect);

private:
    void paintTable(QPainter& p, const QRect& r, const WorkTask& t) const;
    void paintCard(QPainter& p, const QRect& r, const WorkTask& t) const;
    int paintTitleBlock(QPainter& p, const QRect& r, const WorkTask& t, int maxLines) const;
    void paintPerson(QPainter& p, const QRect& r, const QString& name, const QString& photo, int size, int font) const;
    void paintPrio(QPainter& p, const QRect& r, const WorkTask& t) const;
    void paintDue(QPainter& p, const QRect& r, const WorkTask& t) const;
    void paintActions(QPainter& p, const QRect& r) const;

    const DorvexTasksState& state_;
    bool wide_ = true;
    int rowWidth_ = 800;
};

// An outlined pill: fill in `surface`, border in `accent` at 70 %, text in `accent`, small and
// extra bold; capsule corners or 6 px. Its width.
QUILTA_APP_EXPORT int paintOutlinePill(QPainter& p, const QPoint& topLeft, const QString& text, const QColor& accent,
                                       const QColor& surface, bool capsule, int maxWidth = 1000);

}  // namespace quilta
