#pragma once
// The per-person board of the Tasks tab: one column per person holding the cards of the tasks
// that person owns or co-owns. Where the board may be rearranged, the owner's card of a task is
// dragged onto another person's column to hand the task over; the server is told and the board
// reloads (nothing moves on screen before that).
#include "api/work/work_records.h"
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMimeData;

namespace quilta {

class DorvexTasksState;

// The private drag type; the payload is the task id in decimal, nothing else.
inline constexpr const char* kKanbanMime = "application/x-quilta-task-id";

// The board may be rearranged: `canEdit` and `canKanban`.
QUILTA_APP_EXPORT bool kanbanRearrange(const TasksBoard& board);
// The columns with items, in the board's order.
QUILTA_APP_EXPORT QList<KanbanColumn> kanbanShownColumns(const TasksBoard& board);
// A held card is taken by the column: the board may be rearranged and the task's owner is not
// the column's person (a task missing from the board counts as different).
QUILTA_APP_EXPORT bool kanbanAccepts(const TasksBoard& board, const KanbanColumn& column, qint64 taskId, bool rearrange);
// What a drag of the task's card carries.
QUILTA_APP_EXPORT QMimeData* kanbanMime(qint64 taskId);
// The id a drag carries, none for anything else.
QUILTA_APP_EXPORT std::optional<qint64> kanbanPayload(const QMimeData* mime);

// Paints the scope badge (Personal / Official or the server's label) at `topLeft`; its width.
QUILTA_APP_EXPORT int paintScopeBadge(QPainter& p, const QPoint& topLeft, const WorkTask& task, int maxWidth);

// The card of a task (painted). `secondary`: the column's person co-owns it ("副"); `lifted`:
// it is the card being dragged (no shadow). Draggable only when asked to be.
class QUILTA_APP_EXPORT KanbanCard : public QWidget {
    Q_OBJECT
public:
    KanbanCard(WorkTask task, bool secondary, bool lifted, const TasksBoard& board, QWidget* parent = nullptr);
    const WorkTask& task() const { return task_; }
    bool secondary() const { return secondary_; }
    bool lifted() const { return lifted_; }
    void setLifted(bool lifted);
    // A source card shows at 35 % while it is dragged.
    void setDraggable(bool draggable, std::function<void(std::optional<qint64>)> dragState = {});
    bool draggable() const { return draggable_; }
    // What the participants row shows: the avatars (at most 4), " +n" (empty when none), "★ n";
    // no row below two participants.
    struct Participants {
        int avatars = 0;
        QString more;
        QString star;
    };
    static std::optional<Participants> participantsRow(const WorkTask& task);
    // The image that follows the pointer: this task's card, 240 px wide, not secondary, not lifted.
    QPixmap dragImage() const;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int layoutHeight(int width, QPainter* painter) const;
    WorkTask task_;
    bool secondary_;
    bool lifted_;
    QString sourceCaption_;
    bool draggable_ = false;
    bool dragging_ = false;
    std::function<void(std::optional<qint64>)> dragState_;
    QPoint pressAt_;
    bool pressed_ = false;
};

// One person's column: a drop target while the board may be rearranged.
class QUILTA_APP_EXPORT KanbanColumnView : public QWidget {
    Q_OBJECT
public:
    KanbanColumnView(const TasksBoard& board, KanbanColumn column, bool rearrange, QWidget* parent = nullptr);
    const KanbanColumn& column() const { return column_; }
    bool hovering() const { return hover_; }
    QList<KanbanCard*> cards() const { return cards_; }
    // The drop hint near the bottom (shown while an accepted card is held over the column).
    QLabel* dropHint() const { return hint_; }
    // Shows the hover look as while a card is held over (renders).
    void setHovering(bool on);

signals:
    void dropped(qint64 taskId);
    void createRequested(qint64 userId);
    void cardTapped(const WorkTask& task);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool takes(const QMimeData* mime) const;
    TasksBoard board_;
    KanbanColumn column_;
    bool rearrange_;
    bool hover_ = false;
    QLabel* hint_ = nullptr;
    QList<KanbanCard*> cards_;
    friend class KanbanBoardView;
};

// The whole view: the columns side by side in a horizontal scroll, or the empty card.
class QUILTA_APP_EXPORT KanbanBoardView : public QWidget {
    Q_OBJECT
public:
    explicit KanbanBoardView(DorvexTasksState& state, QWidget* parent = nullptr);
    QList<KanbanColumnView*> columns() const { return columns_; }
    KanbanColumnView* columnOf(qint64 userId) const;

signals:
    void createRequested(qint64 userId);
    void openRequested(const WorkTask& task);

private:
    void liftCards(std::optional<qint64> taskId);
    QPointer<DorvexTasksState> state_;
    QList<KanbanColumnView*> columns_;
};

}  // namespace quilta
