/*
 * Paints a pill-shaped filter button and the thin line that separates groups of such buttons. The
 * setters store a value, then call updateGeometry() and update(), because label, count, icon and
 * weight can all change the width. sizeHint() and paintEvent() walk the same row (pad, icon or
 * dot, label, count) with the same constants and fonts, so a change to one must be made in the
 * other.
 */
#include "widgets/gy_chip.h"

#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace quilta {

namespace {

constexpr double kGyChipHeight = 30;
constexpr double kGyChipPad = 11;
constexpr double kGyChipLead = 14;  // icon or dot box
constexpr double kGyChipGap = 5;

QFont gyChipFont(bool selected) { return uiFont(12.5, selected ? 700 : 500); }

}  // namespace

GyChip::GyChip(const QString& label, QWidget* parent) : QAbstractButton(parent), label_(label) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
    followTextScale(this);
}

void GyChip::setLabel(const QString& label) {
    label_ = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

// An empty optional hides the count, while 0 is a value and is drawn as "0".
void GyChip::setCount(std::optional<qint64> count) {
    count_ = count;
    updateGeometry();
    update();
}

void GyChip::setColor(std::optional<QColor> color) {
    color_ = color;
    updateGeometry();
    update();
}

void GyChip::setIconName(const QString& icon) {
    icon_ = icon;
    updateGeometry();
    update();
}

// Separate from the checked state of QAbstractButton: a click does not change it, the owner calls
// this. The bold font of a selected chip is wider, hence the new geometry.
void GyChip::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    updateGeometry();
    update();
}

QString GyChip::shownText() const { return count_ ? QStringLiteral("%1 %2").arg(label_).arg(*count_) : label_; }

// With a dot, a 40 px label and a 10 px count: 22 + 40, then 5 + 10, then 14 + 5, gives 96 px.
QSize GyChip::sizeHint() const {
    double w = kGyChipPad * 2 + textWidth(gyChipFont(selected_), label_);
    if (count_) w += kGyChipGap + textWidth(gyChipFont(true), QString::number(*count_));
    if (!icon_.isEmpty() || color_) w += kGyChipLead + kGyChipGap;
    return QSize(int(std::ceil(w)), int(kGyChipHeight));
}

void GyChip::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GyChip::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void GyChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    // The 1 px border is centred on its path, so half a pixel of inset keeps it inside the widget;
    // a 30 px chip gets a 29 px box with a 14.5 px radius.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = selected_ ? Tone::accentTint : (hovered_ ? Tone::slate100 : QColor(Qt::white));
    const QColor border = selected_ ? Tone::accentBorder : Tone::slate200;
    const QColor ink = selected_ ? Tone::accentStrong : Tone::slate700;
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    double x = kGyChipPad;
    const double cy = height() / 2.0;
    if (!icon_.isEmpty()) {
        // A colour given together with an icon tints the icon, and no dot is drawn.
        paintIcon(p, QRectF(x, cy - kGyChipLead / 2, kGyChipLead, kGyChipLead), icon_, color_.value_or(ink), 15);
        x += kGyChipLead + kGyChipGap;
    } else if (color_) {
        p.setPen(Qt::NoPen);
        p.setBrush(*color_);
        p.drawEllipse(QPointF(x + kGyChipLead / 2, cy), 4, 4);
        x += kGyChipLead + kGyChipGap;
    }
    const QFont font = gyChipFont(selected_);
    p.setFont(font);
    p.setPen(ink);
    const double lw = textWidth(font, label_);
    p.drawText(QRectF(x, 0, lw + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
    x += lw;
    if (count_) {
        x += kGyChipGap;
        // Bold in both states, as sizeHint() measures it.
        p.setFont(gyChipFont(true));
        p.setPen(selected_ ? Tone::accentStrong : Tone::slate500);
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, QString::number(*count_));
    }
}

GyChipSep::GyChipSep(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

void GyChipSep::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(Tone::slate200, 1));
    const double x = width() / 2.0;
    p.drawLine(QPointF(x, 2), QPointF(x, height() - 2));
}

}  // namespace quilta
