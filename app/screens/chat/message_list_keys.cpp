// The message list by keyboard: it takes the focus in the Tab order, Up and Down move a visible
// mark over the messages, Return, the Menu key or Shift+F10 open the marked message's actions
// (the same as a right click), Space selects it while messages are being selected, and Escape
// hands the focus back to the composer.
#include "screens/chat/message_list_view.h"

#include "widgets/focus_ring.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

namespace quilta {

namespace {
constexpr int kMarkMargin = 8;  // a marked row brought into view keeps this much room
}  // namespace

void MessageListView::setupKeyboard() {
    setFocusPolicy(Qt::TabFocus);
    // the list marks its current message itself
    setProperty(FocusRing::kOwnFocusRing, true);
}

int MessageListView::currentRow() const {
    const int r = model_ && !currentKey_.isEmpty() ? model_->indexOfKey(currentKey_) : -1;
    return r >= 0 && model_->row(r).kind == MessageListRow::Kind::Message ? r : -1;
}

void MessageListView::setCurrentKey(const QString& key) {
    if (key == currentKey_) return;
    const int before = currentRow();
    currentKey_ = key;
    if (before >= 0) viewport()->update(across(visualRect(before)).adjusted(0, -kMarkMargin, 0, kMarkMargin));
    const int r = currentRow();
    if (r < 0) return;
    revealRow(r);
    viewport()->update(across(visualRect(r)).adjusted(0, -kMarkMargin, 0, kMarkMargin));
}

void MessageListView::revealRow(int r) {
    measure(r);
    ensureTops();
    const QRect rect = visualRect(r);
    const int vh = viewport()->height();
    double at = rect.top();
    if (rect.top() < 0 || rect.height() + 2 * kMarkMargin > vh) at = kMarkMargin;
    else if (rect.bottom() > vh) at = vh - rect.height() - kMarkMargin;
    else return;
    const bool newest = r == lastMessageRow();
    stickBottom_ = newest;
    if (!newest) {
        anchorKey_ = model_->row(r).key;
        anchorOffset_ = at - qMax(0.0, vh - contentHeight());  // a row's place less the short list's shift
    }
    relayout();
}

int MessageListView::lastMessageRow() const {
    if (!model_) return -1;
    for (int i = model_->rowCount() - 1; i >= 0; --i)
        if (model_->row(i).kind == MessageListRow::Kind::Message) return i;
    return -1;
}

void MessageListView::moveCurrent(int step) {
    if (!model_) return;
    int r = currentRow();
    if (r < 0) {
        // from the newest message in sight
        const QList<int> rows = visibleRows();
        for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
            if (model_->row(*it).kind == MessageListRow::Kind::Message) {
                setCurrentKey(model_->row(*it).key);
                return;
            }
        }
        r = lastMessageRow();
        if (r >= 0) setCurrentKey(model_->row(r).key);
        return;
    }
    for (int i = r + step; i >= 0 && i < model_->rowCount(); i += step) {
        if (model_->row(i).kind == MessageListRow::Kind::Message) {
            setCurrentKey(model_->row(i).key);
            return;
        }
    }
    revealRow(r);  // at the first or last message: it stays marked and in view
}

void MessageListView::keyPressEvent(QKeyEvent* event) {
    if (!model_) return QAbstractScrollArea::keyPressEvent(event);
    const bool menuKey = event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier));
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (event->modifiers() & ~Qt::KeypadModifier) break;
        moveCurrent(event->key() == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    case Qt::Key_Escape:
        event->accept();
        emit leaveRequested();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (event->modifiers() & ~Qt::KeypadModifier) break;
        if (const int r = currentRow(); r >= 0) {
            const MessageListRow& row = model_->row(r);
            if (row.selecting) emit toggleSelectRequested(row.message);
            else if (event->key() != Qt::Key_Space) emit actionsRequested(row.message);
        } else {
            moveCurrent(-1);
        }
        event->accept();
        return;
    default:
        break;
    }
    if (menuKey) {
        if (const int r = currentRow(); r >= 0 && !model_->row(r).selecting) emit actionsRequested(model_->row(r).message);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool MessageListView::event(QEvent* event) {
    // the list's own keys come before the window's shortcuts (Escape closes the pane there)
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
             key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool MessageListView::marksByKeyboard() const {
    const FocusRing* ring = FocusRing::instance();
    return hasFocus() && ring && ring->keyboardMode();
}

void MessageListView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // reached by keyboard: the newest message in sight is marked (a window's activation moves nothing)
    const bool keyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                          (FocusRing::instance() && FocusRing::instance()->keyboardMode());
    if (!keyboard) return;
    if (currentRow() < 0) moveCurrent(-1);
    else if (const int r = currentRow(); r >= 0) viewport()->update(across(visualRect(r)).adjusted(0, -kMarkMargin, 0, kMarkMargin));
}

void MessageListView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    if (const int r = currentRow(); r >= 0) viewport()->update(across(visualRect(r)).adjusted(0, -kMarkMargin, 0, kMarkMargin));
}

void MessageListView::paintCurrentMark(QPainter& p) {
    if (!marksByKeyboard()) return;
    const int r = currentRow();
    if (r < 0) return;
    const QRect rect = visualRect(r);
    QRectF box = layoutFor(r)->bubbleRect();
    box = box.isEmpty() ? QRectF(rect) : box.translated(rect.topLeft());
    p.save();
    paintFocusRing(p, box.adjusted(-4, -4, 4, 4), 16);
    p.restore();
}

}  // namespace quilta
