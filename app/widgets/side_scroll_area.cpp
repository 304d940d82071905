/*
 * Scrolls a child widget sideways through a horizontal bar that is never shown but still holds the
 * position and range. Wheel, arrow clicks and focus moves change the bar's value; its signals, and
 * a resize, lead to placeArrows(), which shows an arrow where content is hidden.
 */
#include "widgets/side_scroll_area.h"

#include "widgets/icons.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

namespace quilta {

namespace {

QToolButton* sideArrow(const QString& icon, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(QIcon(iconPixmap(icon, 18, QColor(0x33, 0x41, 0x55), parent->devicePixelRatioF())));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    // Keeps Tab on the controls in the strip.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QToolButton { background: rgba(255,255,255,235); border: none; border-radius: 12px; }"));
    b->hide();
    return b;
}

}  // namespace

SideScrollArea::SideScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    left_ = sideArrow(QStringLiteral("chevron_left"), QStringLiteral("side-scroll-left"), this);
    right_ = sideArrow(QStringLiteral("chevron_right"), QStringLiteral("side-scroll-right"), this);
    connect(left_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(right_, &QToolButton::clicked, this, [this] { step(1); });
    QScrollBar* bar = horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &SideScrollArea::placeArrows);
    // Needed besides valueChanged: when content grows while the value stays 0, only the range
    // changes, and the right arrow must appear.
    connect(bar, &QScrollBar::rangeChanged, this, &SideScrollArea::placeArrows);
}

bool SideScrollArea::hidesLeft() const { return horizontalScrollBar()->value() > horizontalScrollBar()->minimum(); }
bool SideScrollArea::hidesRight() const { return horizontalScrollBar()->value() < horizontalScrollBar()->maximum(); }

void SideScrollArea::step(int direction) {
    QScrollBar* bar = horizontalScrollBar();
    // A 400 px viewport moves by 300, a 40 px one by the minimum of 40. setValue() clamps, so a
    // step stops at either end.
    bar->setValue(bar->value() + direction * std::max(40, viewport()->width() * 3 / 4));
}

void SideScrollArea::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = horizontalScrollBar();
    if (bar->maximum() <= bar->minimum()) {
        event->ignore();  // nothing to scroll: the page around it takes the wheel
        return;
    }
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // Pixel deltas win over angle deltas, and sideways movement over vertical. A usual wheel notch
    // of 120 becomes 60 px.
    const int delta = !pixels.isNull() ? (pixels.x() != 0 ? pixels.x() : pixels.y())
                                       : (angle.x() != 0 ? angle.x() : angle.y()) / 2;
    bar->setValue(bar->value() - delta);
    event->accept();
}

void SideScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    placeArrows();
}

bool SideScrollArea::focusNextPrevChild(bool next) {
    // The base class moves the focus first; only then is the newly focused widget known. It is
    // brought into view with a 24 px margin at the sides.
    const bool moved = QScrollArea::focusNextPrevChild(next);
    if (QWidget* focused = QApplication::focusWidget(); focused && widget() && widget()->isAncestorOf(focused))
        ensureWidgetVisible(focused, 24, 0);
    return moved;
}

void SideScrollArea::placeArrows() {
    const int h = std::min(height(), 24);
    const int y = (height() - h) / 2;
    left_->setGeometry(0, y, 24, h);
    right_->setGeometry(width() - 24, y, 24, h);
    left_->setVisible(hidesLeft());
    right_->setVisible(hidesRight());
    // The arrows are siblings of the viewport and must lie above it to be seen and clicked.
    left_->raise();
    right_->raise();
}

}  // namespace quilta
