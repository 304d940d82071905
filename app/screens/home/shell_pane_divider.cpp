/*
 * Draws the strip between two panes and reports drags on it. The hover and drag flags are the
 * input of restyle(), which moves line_ to its new width, and paintEvent() derives both thickness
 * and colour from line_. No pane is resized here; onDrag_ and onReset_ carry that wish to the
 * owner.
 */
#include "screens/home/shell_pane_divider.h"

#include "widgets/ui_style.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace quilta {

ShellPaneDivider::ShellPaneDivider(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pane-divider"));
    setFixedWidth(kWidth);
    setCursor(Qt::SplitHCursor);
    setAttribute(Qt::WA_Hover);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(kAnimationMs);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        line_ = v.toDouble();
        update();
    });
}

void ShellPaneDivider::restyle() {
    const double target = (hovered_ || dragging_) ? 3.0 : 1.0;
    animation_->stop();
    // With animations off or the strip hidden, the width is set at once.
    if (!animationsEnabled() || !isVisible()) {
        line_ = target;
        update();
        return;
    }
    // Starting from the current width keeps a reversal smooth: leaving at 2.0 runs from 2.0 to
    // 1.0.
    animation_->setStartValue(line_);
    animation_->setEndValue(target);
    animation_->start();
}

void ShellPaneDivider::enterEvent(QEnterEvent*) {
    hovered_ = true;
    restyle();
}

void ShellPaneDivider::leaveEvent(QEvent*) {
    hovered_ = false;
    restyle();
}

void ShellPaneDivider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    dragging_ = true;
    // Global coordinates, because the strip itself may move under the pointer during a drag, which
    // would distort local distances.
    lastX_ = e->globalPosition().x();
    restyle();
    e->accept();
}

void ShellPaneDivider::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return;
    const double x = e->globalPosition().x();
    const double dx = x - lastX_;
    lastX_ = x;
    if (dx != 0 && onDrag_) onDrag_(dx);
}

void ShellPaneDivider::mouseReleaseEvent(QMouseEvent*) {
    if (!dragging_) return;
    dragging_ = false;
    restyle();
}

void ShellPaneDivider::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && onReset_) onReset_();
}

void ShellPaneDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    p.fillRect(rect(), Qt::white);
    // Maps widths 1 to 3 onto 0 to 1: a 2 px line is half way between grey and accent.
    const double t = std::clamp((line_ - 1.0) / 2.0, 0.0, 1.0);
    const QColor rest = Tone::slate200;
    const QColor active = Tone::accent;
    const QColor tone = QColor::fromRgbF(rest.redF() + (active.redF() - rest.redF()) * t,
                                         rest.greenF() + (active.greenF() - rest.greenF()) * t,
                                         rest.blueF() + (active.blueF() - rest.blueF()) * t);
    p.fillRect(QRectF((width() - line_) / 2.0, 0, line_, height()), tone);
}

}  // namespace quilta
