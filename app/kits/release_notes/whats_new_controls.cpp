/*
 * Sizes and paints the small widgets of the release-notes views by hand and drives the turn of the
 * busy spinner. The buttons, the chip, the check area and the switch read whatsNewLook() again at
 * each repaint; hover flags come from the enter and leave handlers, pressed and checked state from
 * QAbstractButton. The size hints of text buttons, the chip and the check area add up the same
 * paddings, icon sizes and fonts that their paint code uses, so the two sides must change
 * together. For the spinner, startWhatsNewTurn() feeds angles to the widget, which repaints
 * through paintWhatsNewArc().
 */
#include "kits/release_notes/whats_new_controls.h"

#include "kits/release_notes/whats_new_look.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace quilta::whatsnew {

namespace {

void wnSmooth(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QColor wnAlpha(QColor c, double a) {
    c.setAlphaF(c.alphaF() * a);
    return c;
}

void wnFocusRing(QPainter& p, const QRectF& r, double radius, const QColor& color) {
    p.setPen(QPen(wnAlpha(color, 0.55), 2));
    p.setBrush(Qt::NoBrush);
    // A 2 px pen straddles its path by 1 px on each side, so the inset of 1 keeps the whole stroke
    // inside r.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
}

}  // namespace

// ---- WhatsNewButton -----------------------------------------------------------------------------

WhatsNewButton::WhatsNewButton(Kind kind, const QString& text, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // An icon button never paints its text, so the tooltip is where the user can read it. It is
    // set once here; a later setText() does not change it.
    if (kind_ == Kind::Icon) setToolTip(text);
}

QSize WhatsNewButton::sizeHint() const {
    if (kind_ == Kind::Icon) return {edge_, edge_};
    const QFontMetricsF fm(whatsNewFont(14, 600));
    // Padding is 12 px a side for the text kind and 20 for the others, and an icon adds its 18 px
    // plus a 6 px gap. A filled button with an icon and a 50 px label asks for 50 + 40 + 24 = 114.
    // A text button with a 30 px label comes to 54 and is raised to 64.
    double w = fm.horizontalAdvance(text()) + 2 * (kind_ == Kind::Text ? 12 : 20);
    if (!iconName_.isEmpty()) w += 18 + 6;
    return {std::max(64, int(std::ceil(w))), std::max(44, int(std::ceil(fm.height() + 16)))};
}

void WhatsNewButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    wnSmooth(p);
    const WhatsNewLook look = whatsNewLook();
    const bool down = isDown();
    const bool enabled = isEnabled();
    QRectF r = QRectF(rect());
    QColor fg = look.primary;
    if (kind_ == Kind::Icon) {
        // The disc is the largest centred square's circle, so it stays round when a layout
        // stretches the button.
        const double d = std::min(r.width(), r.height());
        const QRectF circle(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
        if (tonal_) {
            p.setPen(Qt::NoPen);
            // Pressed is tested before hovered because a button held down by the mouse is normally
            // hovered too.
            p.setBrush(down ? look.tonal.darker(110) : hovered_ ? look.tonal.darker(104) : look.tonal);
            p.drawEllipse(circle);
        } else if (hovered_ || down) {
            p.setPen(Qt::NoPen);
            p.setBrush(wnAlpha(look.onSurface, down ? 0.12 : 0.07));
            p.drawEllipse(circle);
        }
        if (hasFocus()) wnFocusRing(p, circle, d / 2, look.primary);
        paintWhatsNewIcon(p, circle, iconName_.isEmpty() ? QStringLiteral("close") : iconName_, tonal_ ? look.onTonal : look.muted,
                          22);
        return;
    }
    // Material buttons sit 4 px inside their touch target.
    const QRectF box = r.adjusted(0, 4, 0, -4);
    // Half the height gives fully round ends: a 44 px button has a 36 px box and a radius of 18.
    const double radius = box.height() / 2;
    switch (kind_) {
    case Kind::Filled:
        p.setPen(Qt::NoPen);
        p.setBrush(enabled ? (down ? look.primary.darker(115) : hovered_ ? look.primary.darker(106) : look.primary)
                           : wnAlpha(look.onSurface, 0.12));
        p.drawRoundedRect(box, radius, radius);
        fg = enabled ? look.onPrimary : wnAlpha(look.onSurface, 0.38);
        break;
    case Kind::Tonal:
        p.setPen(Qt::NoPen);
        p.setBrush(down ? look.tonal.darker(108) : look.tonal);
        p.drawRoundedRect(box, radius, radius);
        fg = look.onTonal;
        break;
    case Kind::Outlined:
        p.setPen(QPen(look.outlineVariant, 1));
        p.setBrush(hovered_ || down ? wnAlpha(look.primary, down ? 0.12 : 0.06) : QColor(Qt::transparent));
        // A 1 px line centred on a half-pixel edge covers whole pixels, which keeps the outline
        // crisp and inside the box.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        break;
    case Kind::Text:
    // Icon buttons have returned above; the label is here so that the switch names each kind.
    case Kind::Icon:
        if (hovered_ || down) {
            p.setPen(Qt::NoPen);
            p.setBrush(wnAlpha(look.primary, down ? 0.12 : 0.07));
            p.drawRoundedRect(box, radius, radius);
        }
        break;
    }
    if (hasFocus()) wnFocusRing(p, box.adjusted(-2, -2, 2, 2), radius + 2, kind_ == Kind::Filled ? look.primary.darker(130) : look.primary);

    const QFont font = whatsNewFont(14, 600);
    const QFontMetricsF fm(font);
    const double textW = fm.horizontalAdvance(text());
    const double iconW = iconName_.isEmpty() ? 0 : 18 + 6;
    // Icon and label are centred as one block. With the centre at 60, a 50 px label and an icon, x
    // is 60 - 74 / 2 = 23, so the icon covers 23 to 41 and the label starts at 47.
    double x = box.center().x() - (textW + iconW) / 2;
    if (!iconName_.isEmpty()) {
        paintWhatsNewIcon(p, QRectF(x, box.center().y() - 9, 18, 18), iconName_, fg, 18);
        x += iconW;
    }
    p.setFont(font);
    p.setPen(fg);
    // drawText() clips to its rectangle, so the extra pixel of width keeps rounding from shaving
    // the last glyph.
    p.drawText(QRectF(x, box.top(), textW + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- WhatsNewTypeChip ---------------------------------------------------------------------------

WhatsNewTypeChip::WhatsNewTypeChip(WhatsNewType type, const WhatsNewStrings& strings, QWidget* parent)
    : QWidget(parent), type_(type), text_(strings.type(type)) {
    // The chip stays at its size hint in both directions. Its label was fetched once in the
    // initialiser list and is not fetched again later.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Hides QWidget::font(), so measuring and painting share this font and a setFont() on the chip has
// no effect on its label.
QFont WhatsNewTypeChip::font() const { return whatsNewFont(12.5, 700); }

QSize WhatsNewTypeChip::sizeHint() const {
    const QFontMetricsF fm(font());
    // Left padding, icon, gap, label, right padding: a 40 px label gives a chip 80 px wide. The 30
    // px before the label return in paintEvent() as the label's x.
    const double w = 10 + 15 + 5 + fm.horizontalAdvance(text_) + 10;
    const double h = 4 + std::max(15.0, fm.height()) + 4;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void WhatsNewTypeChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    wnSmooth(p);
    const QColor color = whatsNewTypeColor(whatsNewLook(), type_);
    const QRectF r(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(wnAlpha(color, 0.12));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    paintWhatsNewIcon(p, QRectF(10, r.center().y() - 7.5, 15, 15), whatsNewTypeIcon(type_), color, 15);
    p.setFont(font());
    p.setPen(color);
    p.drawText(QRectF(10 + 15 + 5, 0, r.width() - 30, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

// ---- WhatsNewCheckArea --------------------------------------------------------------------------

WhatsNewCheckArea::WhatsNewCheckArea(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    // Being checkable is what makes QAbstractButton flip the state on a click; paintEvent() just
    // reads isChecked().
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize WhatsNewCheckArea::sizeHint() const {
    const QFontMetricsF fm(WnType::bodySmall());
    return {int(std::ceil(8 + 18 + 10 + fm.horizontalAdvance(text()) + 8)), 44};
}

// Narrower than the size hint on purpose of layout: at 76 px the label keeps 76 - 26 - 10 - 8 = 32
// px, and paintEvent() elides what does not fit.
QSize WhatsNewCheckArea::minimumSizeHint() const { return {8 + 18 + 10 + 40, 44}; }

void WhatsNewCheckArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    wnSmooth(p);
    const WhatsNewLook look = whatsNewLook();
    const QRectF r(rect());
    if (hovered_ || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(wnAlpha(look.onSurface, isDown() ? 0.1 : 0.05));
        p.drawRoundedRect(r, 8, 8);
    }
    if (hasFocus()) wnFocusRing(p, r, 8, look.primary);
    const QRectF box(8, r.center().y() - 9, 18, 18);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(look.primary);
        p.drawRoundedRect(box, 3, 3);
        QPainterPath tick;
        // The tick's points are offsets within the 18 px box. In an area 44 px high the box spans
        // y 13 to 31, and the tick runs from (12, 22.5) down to (15.5, 26.5) and up to (22.5, 18).
        tick.moveTo(box.left() + 4, box.center().y() + 0.5);
        tick.lineTo(box.left() + 7.5, box.bottom() - 4.5);
        tick.lineTo(box.right() - 3.5, box.top() + 5);
        p.setPen(QPen(look.onPrimary, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        p.setPen(QPen(look.muted, 2));
        p.setBrush(Qt::NoBrush);
        // Inset by half the 2 px pen, so the empty box has the same outer size as the filled one.
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
    }
    const QFont font = WnType::bodySmall();
    p.setFont(font);
    p.setPen(look.onSurface);
    const QRectF textBox(box.right() + 10, 0, r.width() - box.right() - 10 - 8, r.height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textBox.width()));
}

// ---- WhatsNewSwitch -----------------------------------------------------------------------------

WhatsNewSwitch::WhatsNewSwitch(QWidget* parent) : QAbstractButton(parent) {
    // Needed for setChecked() to have any effect. A click still emits clicked(), but since
    // nextCheckState() is empty the state changes only when setOn() or setChecked() is called.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WhatsNewSwitch::setOn(bool on) {
    // Silences all signals of this widget, not just toggled(), until the function returns; then
    // the earlier blocking state is restored. An owner that listens to toggled() is therefore not
    // called back by its own setOn().
    const QSignalBlocker block(this);
    setChecked(on);
    update();
}

void WhatsNewSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    wnSmooth(p);
    const WhatsNewLook look = whatsNewLook();
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    const bool on = isChecked();
    p.setPen(on ? Qt::NoPen : QPen(look.muted, 2));
    p.setBrush(on ? look.primary : look.surfaceContainerHighest);
    p.drawRoundedRect(on ? track : track.adjusted(1, 1, -1, -1), radius, radius);
    // At 52 × 32 the track is 50 × 30, from 1 to 51 across. Switched on, the knob is 22 wide with
    // its centre at 51 - 4 - 11 = 36; switched off, it is 14 wide with its centre at 1 + 8 + 7 =
    // 16, the mirrored place.
    const double knob = on ? track.height() - 8 : track.height() - 16;
    const double cx = on ? track.right() - 4 - knob / 2 : track.left() + 8 + knob / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? look.onPrimary : look.muted);
    p.drawEllipse(QPointF(cx, track.center().y()), knob / 2, knob / 2);
    if (hasFocus()) wnFocusRing(p, QRectF(rect()), radius + 1, look.primary);
}

// ---- WhatsNewSpinner ----------------------------------------------------------------------------

void paintWhatsNewArc(QPainter& painter, const QRectF& box, double stroke, const QColor& color, double angle) {
    // Saved and restored because views pass in their own painter, whose pen, brush and hints must
    // survive the call.
    painter.save();
    wnSmooth(painter);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF r = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // minus sign makes a growing angle turn clockwise: 90 becomes -1440, a start at six o'clock.
    // The span of 270 degrees leaves a quarter open.
    painter.drawArc(r, int(-angle * 16), 270 * 16);
    painter.restore();
}

WhatsNewSpinner::WhatsNewSpinner(int edge, double stroke, QWidget* parent)
    : QWidget(parent), edge_(edge), stroke_(stroke), color_(whatsNewLook().primary) {
    // The colour was copied from the look at construction, so a later change of look reaches the
    // spinner only through setColor().
    setFixedSize(edge, edge);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WhatsNewSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintWhatsNewArc(p, QRectF(rect()), stroke_, color_, angle_);
}

QVariantAnimation* startWhatsNewTurn(QObject* owner, std::function<void(double)> onAngle) {
    auto* anim = new QVariantAnimation(owner);
    anim->setStartValue(0.0);
    // 360 draws the same arc as 0, so the endless loop restarts without a visible jump. With the
    // default linear easing, 225 ms make a quarter turn.
    anim->setEndValue(360.0);
    anim->setDuration(900);
    anim->setLoopCount(-1);
    // With owner as the context object the connection ends when owner is destroyed, so a callback
    // that captures owner is not run after that.
    QObject::connect(anim, &QVariantAnimation::valueChanged, owner,
                     [onAngle = std::move(onAngle)](const QVariant& v) { onAngle(v.toDouble()); });
    // The animation deletes itself once stopped, so a caller that keeps the returned pointer
    // should hold it in a QPointer, as the spinner does.
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    return anim;
}

void WhatsNewSpinner::showEvent(QShowEvent*) {
    // With animations off nothing starts and the arc stays at angle_, which is 0 at first. The
    // check of spin_ prevents a second animation from writing angle_ alongside the first.
    if (!whatsNewAnimations() || spin_) return;
    spin_ = startWhatsNewTurn(this, [this](double angle) {
        angle_ = angle;
        update();
    });
}

void WhatsNewSpinner::hideEvent(QHideEvent*) {
    if (spin_) spin_->stop();
}

}  // namespace quilta::whatsnew
