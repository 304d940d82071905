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

QFont pillFont(const PillSpec& spec) { return uiFont(10, 600, spec.upper ? 0.5 : 0); }

}  // namespace

QSizeF pillSize(const PillSpec& spec) {
    const QFont font = pillFont(spec);
    const double text = textWidth(font, spec.shownText());
    const double icon = spec.icon.isEmpty() ? 0 : kIcon + kIconGap;
    const double h = std::max(lineHeight(font), spec.icon.isEmpty() ? 0.0 : kIcon);
    return {std::ceil(kPadX * 2 + icon + text), std::ceil(kPadY * 2 + h)};
}

void paintPill(QPainter& p, const QRectF& rect, const PillSpec& spec) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    p.save();
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(spec.bg);
    const double r = rect.height() / 2;
    p.drawRoundedRect(rect, r, r);
    double x = rect.left() + kPadX;
    const double right = rect.right() - kPadX;
    if (!spec.icon.isEmpty() && x + kIcon <= right) {
        paintIcon(p, QRectF(x, rect.center().y() - kIcon / 2, kIcon, kIcon), spec.icon, spec.fg, kIcon);
        x += kIcon + kIconGap;
    }
    const QFont font = pillFont(spec);
    p.setFont(font);
    p.setPen(spec.fg);
    const QRectF textBox(x, rect.top(), std::max(0.0, right - x), rect.height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, elide(font, spec.shownText(), textBox.width() + 0.5));
    p.restore();
}

Pill::Pill(PillSpec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec)) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    followTextScale(this);
}

void Pill::setSpec(const PillSpec& spec) {
    spec_ = spec;
    updateGeometry();
    update();
}

QSize Pill::sizeHint() const { return pillSize(spec_).toSize(); }

QSize Pill::minimumSizeHint() const {
    const QSizeF s = pillSize(spec_);
    return QSize(int(std::min(s.width(), 36.0)), int(s.height()));
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QSizeF s = pillSize(spec_);
    const double w = std::min<double>(width(), s.width());
    paintPill(p, QRectF(0, (height() - s.height()) / 2, w, s.height()), spec_);
}

}  // namespace quilta
