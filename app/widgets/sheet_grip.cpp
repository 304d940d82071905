/*
 * Draws a small centred bar and turns a left-button press, its moves and its release into calls of
 * two callbacks, either of which may be empty.
 */
#include "widgets/sheet_grip.h"

#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace quilta {

SheetGrip::SheetGrip(std::function<void(double)> onDrag, std::function<void()> onRelease, QWidget* parent, bool draggable)
    : QWidget(parent), onDrag_(std::move(onDrag)), onRelease_(std::move(onRelease)), draggable_(draggable) {
    setFixedHeight(kHeight);
    if (draggable) setCursor(Qt::OpenHandCursor);
}

void SheetGrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(Tone::slate300);
    p.drawRoundedRect(QRectF((width() - 32) / 2.0, 9, 32, 4), 2, 2);
}

void SheetGrip::mousePressEvent(QMouseEvent* e) {
    // Global coordinates keep the offset right even when the drag callback moves the grip itself:
    // a press at y 500 moved to 530 reports 30.
    start_ = e->globalPosition().y();
    dragging_ = draggable_ && e->button() == Qt::LeftButton;
    e->accept();
}

void SheetGrip::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_ && onDrag_) onDrag_(e->globalPosition().y() - start_);
}

void SheetGrip::mouseReleaseEvent(QMouseEvent* e) {
    if (dragging_ && onRelease_) onRelease_();
    dragging_ = false;
    e->accept();
}

}  // namespace quilta
