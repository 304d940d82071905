#pragma once
// Deleting messages: the one confirmation dialog (for everyone or only for me, with the reason
// when deleting for everyone is not offered), the bar that stands in the header's place while
// messages are selected, and the round check mark in front of each selectable message.
#include "app_export.h"
#include "core/models/message.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace quilta {

// What the dialog shows for a list of messages (worked out without pixels).
struct QUILTA_APP_EXPORT DeleteDialogPlan {
    QList<Message> deletable;  // the messages that can be deleted at all, in order
    bool allForEveryone = false;
    QString title;
    QString explanation;  // empty: none
    QStringList buttons;  // ids top to bottom: "all" (only when allForEveryone), "me", "cancel"

    static DeleteDialogPlan forMessages(const QList<Message>& messages);
};

// Asks how to delete: "all", "me", or none (cancelled, dismissed, or nothing deletable, in which
// case nothing is shown). The dialog's buttons carry "delete-" + their id.
QUILTA_APP_EXPORT QCoro::Task<std::optional<QString>> showDeleteMessagesDialog(QWidget* context, QList<Message> messages);

// "1 selected" / "n selected".
QUILTA_APP_EXPORT QString selectionCountText(int count);

// The bar shown instead of the page header while messages are selected: close, count, copy (when
// given), delete. Keys: "selection-close", "selection-count", "selection-copy", "selection-delete".
class QUILTA_APP_EXPORT SelectionHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;
    explicit SelectionHeader(QWidget* parent = nullptr);

    // Updates the count and which operations exist (a missing copy operation hides that button).
    void setState(int count, bool canCopy);
    int count() const { return count_; }
    bool canCopy() const { return canCopy_; }
    QSize sizeHint() const override;

signals:
    void closeRequested();
    void deleteRequested();
    void copyRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_ = 0;
    bool canCopy_ = false;
    QToolButton* close_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QToolButton* copy_ = nullptr;
    QToolButton* delete_ = nullptr;
};

// The 22 px round mark: filled blue with a white check when selected, a light grey ring otherwise.
// The row painter of the message list draws the same mark with this function.
QUILTA_APP_EXPORT void paintSelectDot(class QPainter& painter, const QRectF& box, bool selected);

class QUILTA_APP_EXPORT SelectDot : public QWidget {
    Q_OBJECT
public:
    explicit SelectDot(bool selected = false, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_ = false;
};

}  // namespace quilta
