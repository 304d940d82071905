/*
 * Supplies the two colour sets of the call screens and a round button that paints itself from one
 * of them. Setters that can change the fill go through refresh(), which fades shownFill_ towards
 * targetFill(); a new icon or label only needs a repaint. During a fade targetFill() already
 * reports the final colour, so painting uses shownFill_ for the circle. The icon colour has no
 * fade and switches at the next repaint.
 */
#include "calls/call_round_button.h"

#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QPainter>

namespace quilta {

CallPalette CallPalette::dark() {
    return {QColor::fromRgba(0xFF0F172A), QColor::fromRgba(0xFF0F172A), QColor::fromRgba(0xFFFFFFFF),
            QColor::fromRgba(0xD9FFFFFF), QColor::fromRgba(0xFF6EE7B7), QColor::fromRgba(0x1FFFFFFF),
            QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0xFF0F172A)};
}

CallPalette CallPalette::light() {
    return {QColor::fromRgba(0xFFE8F8EE), QColor::fromRgba(0xFFCDEFDA), QColor::fromRgba(0xFF0F172A),
            QColor::fromRgba(0xFF334155), QColor::fromRgba(0xFF15803D), QColor::fromRgba(0x1A0F172A),
            QColor::fromRgba(0xFF0F172A), QColor::fromRgba(0xFF0F172A), QColor::fromRgba(0xFFFFFFFF)};
}

namespace {

constexpr double kCallLabelGap = 10;
constexpr double kCallLabelPx = 13;

}  // namespace

CallRoundButton::CallRoundButton(const QString& icon, const QString& label, double size, const CallPalette& palette,
                                 QWidget* parent)
    : QAbstractButton(parent), icon_(icon), label_(label), size_(size), palette_(palette) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Set directly rather than through refresh(), so the first paint shows the palette's colour
    // and a later fade has a valid colour to start from.
    shownFill_ = targetFill();
    setAccessibleName(label_);
    followTextScale(this);
}

void CallRoundButton::setIconName(const QString& icon) {
    if (icon == icon_) return;
    icon_ = icon;
    update();
}

void CallRoundButton::setLabel(const QString& label) {
    if (label == label_) return;
    label_ = label;
    // Only follows the label while no semantic text is set; otherwise a new label would replace
    // the announced override.
    if (semantic_.isEmpty()) setAccessibleName(label_);
    updateGeometry();
    update();
}

void CallRoundButton::setSemanticLabel(const QString& text) {
    semantic_ = text;
    setAccessibleName(semantic_.isEmpty() ? label_ : semantic_);
}

void CallRoundButton::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    // Kept even while a fixed fill hides it, so the state shows again once setFillColor() gets an
    // empty value.
    highlighted_ = highlighted;
    refresh();
}

void CallRoundButton::setFillColor(std::optional<QColor> color) {
    color_ = color;
    refresh();
}

void CallRoundButton::setPalette(const CallPalette& palette) {
    if (palette == palette_) return;
    palette_ = palette;
    refresh();
}

QColor CallRoundButton::targetFill() const {
    if (color_) return *color_;
    return highlighted_ ? palette_.activeFill : palette_.buttonFill;
}

QColor CallRoundButton::iconColor() const {
    if (color_) return Qt::white;
    return highlighted_ ? palette_.activeIcon : palette_.buttonIcon;
}

void CallRoundButton::refresh() {
    const QColor target = targetFill();
    // The old fade must end first, or two animations would write shownFill_ in turn. Stopping
    // leaves shownFill_ at its blended value, and the next fade starts there, so a quick double
    // toggle doesn't jump.
    if (fade_) fade_->stop();
    if (!animationsEnabled() || !isVisible()) {
        shownFill_ = target;
        update();
        return;
    }
    auto* anim = new QVariantAnimation(this);
    anim->setStartValue(shownFill_);
    anim->setEndValue(target);
    anim->setDuration(200);
    connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shownFill_ = v.value<QColor>();
        update();
    });
    // The animation deletes itself when it stops. fade_ is a QPointer and turns null then, so the
    // stop() above never reaches a deleted object.
    fade_ = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

QSize CallRoundButton::sizeHint() const {
    const QFont font = uiFont(kCallLabelPx, 500);
    // The 4 px spare keep the label from being cut at the hinted width. With a size of 64 and a 90
    // px label the hint is 94 wide; a 30 px label leaves it at 64.
    const double width = std::max(size_, textWidth(font, label_) + 4);
    return QSize(int(std::ceil(width)), int(std::ceil(size_ + kCallLabelGap + lineHeight(font))));
}

bool CallRoundButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void CallRoundButton::focusInEvent(QFocusEvent* event) {
    // Remembered here because the focus reason is only known in this event, while the ring is
    // drawn in later paints.
    focusRing_ = showsFocusRing(event->reason());
    QAbstractButton::focusInEvent(event);
    update();
}

void CallRoundButton::focusOutEvent(QFocusEvent* event) {
    focusRing_ = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

void CallRoundButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    // A button that cannot be pressed now (no such device) is drawn faded.
    if (!isEnabled()) p.setOpacity(0.5);
    // Centred across the widget but tied to its top edge, as the label takes the space below: at
    // width 94 and size 64 the circle starts at x = 15.
    const QRectF circle((width() - size_) / 2.0, 0, size_, size_);
    p.setPen(Qt::NoPen);
    p.setBrush(shownFill_);
    p.drawEllipse(circle);
    // The dark veil is for the palette's highlighted fill only; a fixed fill gets the light one
    // even when highlighted_ is set.
    if (isDown()) {
        // The touch ripple, inside the circle.
        p.setBrush(!color_ && highlighted_ ? QColor(15, 23, 42, 30) : QColor(255, 255, 255, 46));
        p.drawEllipse(circle);
    }
    if (focusRing_ && hasFocus()) {
        p.setPen(QPen(iconColor(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(3, 3, -3, -3));
    }
    paintIcon(p, circle, icon_, iconColor(), 0.4 * size_);
    p.setOpacity(1);  // the label says why, so it stays readable
    const QFont font = uiFont(kCallLabelPx, 500);
    p.setFont(font);
    p.setPen(palette_.secondary);
    const QRectF labelRect(0, size_ + kCallLabelGap, width(), lineHeight(font));
    p.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop, elide(font, label_, width()));
}

}  // namespace quilta
