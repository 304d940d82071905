/*
 * Builds the floating card that shows a content widget inside the anchor's window. Two static
 * functions turn the window size and the anchor's corner into a rectangle, and place() applies it
 * at construction and again whenever the anchor or the window moves or resizes. The card does not
 * hide itself: Escape, a press outside and a hidden anchor all end in closeRequested, and the
 * receiver of that signal acts on it.
 */
#include "media_popover.h"

#include "widgets/escape_layers.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

QSize MediaPopover::sizeFor(const QSize& window) {
    // The outer max keeps a small window from giving a negative size: 300 × 100 gives 276 × 0,
    // while 1000 × 800 gives the full 440 × 460.
    return QSize(std::max(0, std::min(window.width() - 24, kMaxWidth)),
                 std::max(0, std::min(window.height() - 160, kMaxHeight)));
}

QRect MediaPopover::geometryFor(const QSize& window, const QPoint& anchorTopLeft) {
    const QSize size = sizeFor(window);
    const QPoint bottomLeft = anchorTopLeft + QPoint(10, -6);
    return QRect(QPoint(bottomLeft.x(), bottomLeft.y() - size.height()), size);
}

MediaPopover::MediaPopover(QWidget* anchor, QWidget* button, QWidget* content)
    : QWidget(anchor->window()), anchor_(anchor), button_(button), window_(anchor->window()), content_(content) {
    setObjectName(QStringLiteral("emoji-popover"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_->setParent(this);
    layout->addWidget(content_);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(15, 23, 42, 70));
    setGraphicsEffect(shadow);
    anchor->installEventFilter(this);
    if (window_) window_->installEventFilter(this);
    // The application-wide filter is what lets eventFilter see presses on widgets other than the
    // anchor and the window.
    qApp->installEventFilter(this);
    // Escape closes the popover first, wherever the focus is (the composer's field, its search).
    EscapeLayers::install(this, [this] {
        emit closeRequested();
        return true;
    });
    place();
}

MediaPopover::~MediaPopover() { qApp->removeEventFilter(this); }

void MediaPopover::place() {
    // Both are QPointers, so they read as null once the composer or its window is destroyed.
    if (!anchor_ || !window_) return;
    const QPoint topLeft = anchor_->mapTo(window_, QPoint(0, 0));
    setGeometry(geometryFor(window_->size(), topLeft));
    raise();
}

bool MediaPopover::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == anchor_ && type == QEvent::Hide) {
        emit closeRequested();  // the page went away
        return false;
    }
    if ((watched == anchor_ || watched == window_) && (type == QEvent::Move || type == QEvent::Resize)) {
        place();
        return false;
    }
    // The application filter also delivers events of objects that are not widgets; the cast below
    // relies on the isWidgetType test.
    if (type == QEvent::MouseButtonPress && isVisible() && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        if (target->window() != window()) return false;  // another window (tool tips, menus)
        const bool inside = target == this || isAncestorOf(target) ||
                            (button_ && (target == button_ || button_->isAncestorOf(target)));
        if (!inside) emit closeRequested();
    }
    // Returning false lets the press travel on, so one click can both ask for closing and act on
    // its target.
    return false;
}

void MediaPopover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MediaPopover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    p.fillPath(path, Qt::white);
    p.setPen(QPen(QColor(0xE2, 0xE8, 0xF0), 1));
    p.drawPath(path);
}

}  // namespace quilta
