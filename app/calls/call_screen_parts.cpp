/*
 * Draws the shared parts of the call screens: a wrapped name, an icon with text, and a picture
 * with an optional pulsing disc. The two text widgets measure with the same fonts and line heights
 * they paint with, so a change to one side must be made to the other. The portrait leaves the
 * picture to a child Avatar and paints only the disc behind it, whose diameter is computed afresh
 * in each paint from the running pulse or a fixed test value.
 */
#include "calls/call_screen_parts.h"

#include "widgets/avatar.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtCore/QEasingCurve>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

namespace quilta {

CallNameText::CallNameText(double px, int weight, int maxLines, QWidget* parent)
    : QWidget(parent), px_(px), weight_(weight), maxLines_(maxLines) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    followTextScale(this);
}

QFont CallNameText::font() const { return uiFont(px_, weight_); }

void CallNameText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void CallNameText::setColor(const QColor& color) {
    color_ = color;
    update();
}

// Both the height and the painting come from this one method, so the space asked for matches the
// lines drawn at the same width. Text that needs fewer than maxLines_ lines ends the loop when
// createLine() has nothing left.
QStringList CallNameText::linesFor(double width) const {
    QStringList lines;
    if (text_.isEmpty() || width <= 0) return lines;
    QTextLayout layout(text_, font());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // With maxLines_ = 2 the first line is wrapped normally and the second receives everything
        // from its start onwards, not just what the layout would fit. That surplus is what makes
        // elide() add the ellipsis.
        if (lines.size() == maxLines_ - 1) {
            // The last line takes the rest of the text, cut with an ellipsis.
            lines << elide(font(), text_.mid(line.textStart()).simplified(), width);
            break;
        }
        lines << text_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int CallNameText::heightForWidth(int width) const {
    // Counts at least one line, so an empty name or a zero width still keeps its row and the
    // layout doesn't jump when the name arrives.
    const qsizetype n = std::max<qsizetype>(1, linesFor(width).size());
    return int(std::ceil(lineHeight(font()) * n));
}

// The width is that of the whole text on one line, with 2 px against the cut to int. The height
// assumes 400 px; a layout that uses heightForWidth() asks again with the real width.
QSize CallNameText::sizeHint() const { return QSize(int(textWidth(font(), text_)) + 2, heightForWidth(400)); }

QSize CallNameText::minimumSizeHint() const { return QSize(40, int(std::ceil(lineHeight(font())))); }

void CallNameText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    p.setFont(font());
    p.setPen(color_);
    const double lh = lineHeight(font());
    double y = 0;
    for (const QString& line : linesFor(width())) {
        p.drawText(QRectF(0, y, width(), lh), Qt::AlignHCenter | Qt::AlignTop, line);
        y += lh;
    }
}

CallKindLine::CallKindLine(QWidget* parent) : QWidget(parent) { followTextScale(this); }

void CallKindLine::set(const QString& icon, const QString& text, const QColor& color) {
    icon_ = icon;
    text_ = text;
    color_ = color;
    updateGeometry();
    update();
}

QSize CallKindLine::sizeHint() const {
    const QFont font = uiFont(15, 500);
    return QSize(int(16 + 8 + textWidth(font, text_)) + 2, int(std::ceil(std::max(lineHeight(font), 16.0))));
}

void CallKindLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QFont font = uiFont(15, 500);
    // The icon (16) and gap (8) keep their 24 px and only the text gives way. In a 200 px widget a
    // 76 px text makes a total of 100, so the icon starts at x = 50 and the text at 74.
    const double textW = std::min(textWidth(font, text_), double(width()) - 24);
    const double total = 16 + 8 + textW;
    const double x = (width() - total) / 2;
    paintIcon(p, QRectF(x, (height() - 16) / 2.0, 16, 16), icon_, color_, 16);
    p.setFont(font);
    p.setPen(color_);
    p.drawText(QRectF(x + 24, 0, textW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, elide(font, text_, textW + 1));
}

CallPortrait::CallPortrait(bool pulsing, QWidget* parent) : QWidget(parent), pulsing_(pulsing) {
    AvatarSpec look;
    look.size = AvatarSize::md;
    look.px = 120;
    avatar_ = new Avatar(look, this);
    if (pulsing_) {
        pulse_ = new QVariantAnimation(this);
        pulse_->setStartValue(0.0);
        pulse_->setEndValue(1.0);
        pulse_->setDuration(650);
        pulse_->setEasingCurve(QEasingCurve::InOutCubic);
        connect(pulse_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        // Forward, then backward, without end.
        connect(pulse_, &QVariantAnimation::finished, this, [this] {
            pulse_->setDirection(pulse_->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                     : QAbstractAnimation::Forward);
            pulse_->start();
        });
        if (animationsEnabled()) pulse_->start();
    }
}

void CallPortrait::setPerson(const QString& avatarUrl, const QString& name, qint64 seed) {
    // Starts from the current look so that the size and px chosen in the constructor survive a
    // change of person.
    AvatarSpec look = avatar_->look();
    look.avatarUrl = avatarUrl;
    look.name = name;
    // An invalid QVariant, not a stored 0, says that there is no seed.
    look.seed = seed != 0 ? QVariant::fromValue<qint64>(seed) : QVariant();
    avatar_->setSpec(look);
}

QColor CallPortrait::personColor() const { return avatar_->look().color(); }

void CallPortrait::setPulseForTest(std::optional<double> value) {
    fixed_ = value;
    // A pulse stopped midway doesn't emit finished(), so the handler that restarts it isn't run.
    if (pulse_ && value) pulse_->stop();
    update();
}

double CallPortrait::discDiameter() const {
    // The animation's value has already been through its easing curve, so the fixed value is put
    // through the same curve to match. The diameter runs from 140 at 0 to 148.4 at 1, which fits
    // the 160 px box.
    const double e = fixed_ ? QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(*fixed_)
                            : (pulse_ ? pulse_->currentValue().toDouble() : 0.0);
    return 140 * (1 + 0.06 * e);
}

QSize CallPortrait::sizeHint() const { return pulsing_ ? QSize(160, 160) : QSize(121, 121); }

void CallPortrait::resizeEvent(QResizeEvent*) {
    const QSize a = avatar_->sizeHint();
    // No layout manages the avatar, so it is centred by hand on the same midpoint that
    // paintEvent() uses for the disc.
    avatar_->setGeometry((width() - a.width()) / 2, (height() - a.height()) / 2, a.width(), a.height());
}

void CallPortrait::paintEvent(QPaintEvent*) {
    if (!pulsing_) return;
    QPainter p(this);
    smooth(p);
    const double d = discDiameter();
    p.setPen(Qt::NoPen);
    // The alpha is rounded to the nearest step: 0.07 * 255 + 0.5 = 18.35, which becomes 18.
    p.setBrush(QColor(255, 255, 255, int(0.07 * 255 + 0.5)));
    p.drawEllipse(QPointF(width() / 2.0, height() / 2.0), d / 2, d / 2);
}

}  // namespace quilta
