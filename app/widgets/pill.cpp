/*
 * Measures and paints a rounded label chip. pillSize and paintPill work from a PillSpec alone, so
 * other widgets can draw pills inside themselves, and Pill is a thin widget around the two. Both
 * functions use the same font, insets and icon width and have to change together.
 */
#include "widgets/pill.h"

#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>

#include <cmath>

namespace quilta {

namespace {

constexpr double kPadX = 6;
constexpr double kPadY = 2;
constexpr double kIcon = 10;
constexpr double kIconGap = 3;

QFont pillFont(const PillSpec& look) { return uiFont(10, 600, look.upper ? 0.5 : 0); }

}  // namespace

// With an icon and a text 30.4 px wide the width is 12 + 13 + 30.4 = 55.4, rounded up to 56.
QSizeF pillSize(const PillSpec& look) {
    const QFont font = pillFont(look);
    const double text = textWidth(font, look.shownText());
    const double icon = look.icon.isEmpty() ? 0 : kIcon + kIconGap;
    const double h = std::max(lineHeight(font), look.icon.isEmpty() ? 0.0 : kIcon);
    return {std::ceil(kPadX * 2 + icon + text), std::ceil(kPadY * 2 + h)};
}

void paintPill(QPainter& p, const QRectF& rect, const PillSpec& look) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    // The painter belongs to the caller, who may go on drawing, so its state is restored at the
    // end.
    p.save();
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(look.bg);
    const double r = rect.height() / 2;
    p.drawRoundedRect(rect, r, r);
    double x = rect.left() + kPadX;
    const double right = rect.right() - kPadX;
    // The icon is dropped when it does not fit: at width 20 it would end at 16, past the limit of
    // 14, and the text gets the 8 px instead.
    if (!look.icon.isEmpty() && x + kIcon <= right) {
        paintIcon(p, QRectF(x, rect.center().y() - kIcon / 2, kIcon, kIcon), look.icon, look.fg, kIcon);
        x += kIcon + kIconGap;
    }
    const QFont font = pillFont(look);
    p.setFont(font);
    p.setPen(look.fg);
    const QRectF textBox(x, rect.top(), std::max(0.0, right - x), rect.height());
    // The half pixel keeps rounding from shortening a text that just fits.
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, elide(font, look.shownText(), textBox.width() + 0.5));
    p.restore();
}

Pill::Pill(PillSpec look, QWidget* parent) : QWidget(parent), spec_(std::move(look)) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    followTextScale(this);
}

void Pill::setSpec(const PillSpec& look) {
    spec_ = look;
    updateGeometry();
    update();
}

QSize Pill::sizeHint() const { return pillSize(spec_).toSize(); }

// Lets a layout squeeze the pill to 36 px, while the height stays whole.
QSize Pill::minimumSizeHint() const {
    const QSizeF s = pillSize(spec_);
    return QSize(int(std::min(s.width(), 36.0)), int(s.height()));
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QSizeF s = pillSize(spec_);
    // A wider widget does not stretch the pill; the rest stays empty on the right.
    const double w = std::min<double>(width(), s.width());
    paintPill(p, QRectF(0, (height() - s.height()) / 2, w, s.height()), spec_);
}

}  // namespace quilta
