/*
 * Paints the app's small controls by hand in theme and Tone colours and turns mouse and key input
 * into clicks or choices. Event handlers store hover and focus flags, and paintEvent combines them
 * with Qt's own state, so a change of state shows up through a repaint. sizeHint and paintEvent
 * work from the same text measures and paddings and have to be changed together. FilterChips holds
 * the options and the selected value, while its inner strip measures, paints and hit-tests them
 * and reports a choice by signal without changing the selection.
 */
#include "widgets/controls.h"

#include "widgets/focus_ring.h"

#include "core/text/text_scale.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include <cmath>
#include <numbers>

namespace quilta {

// Qt::OtherFocusReason, which a plain setFocus() carries, gives false. Code that moves the focus
// and wants a ring has to pass a reason such as Qt::PopupFocusReason, as the dialogs do.
bool showsFocusRing(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::PopupFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

// ---- IconBtn ----------------------------------------------------------------------------------

IconBtn::IconBtn(const QString& icon, QWidget* parent) : QAbstractButton(parent), icon_(icon) {
    setCursor(Qt::PointingHandCursor);
    setProperty(FocusRing::kOwnFocusRing, true);
    // With TabFocus a click leaves the keyboard focus where it is; a KButton, which uses
    // StrongFocus, takes it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconBtn::setIconName(const QString& icon) {
    icon_ = icon;
    update();
}

// The box feeds sizeHint, so the layout has to be told too. setIconPx changes only the painting
// and needs just a repaint.
void IconBtn::setBoxSize(double size) {
    box_ = size;
    updateGeometry();
    update();
}

void IconBtn::setIconPx(double px) {
    iconPx_ = px;
    update();
}

void IconBtn::setActive(bool active) {
    active_ = active;
    update();
}

void IconBtn::setColor(std::optional<QColor> color) {
    color_ = color;
    update();
}

// An explicit colour wins even while the button is active. An invalid QColor counts as none and
// falls through to the tones below.
QColor IconBtn::iconColor() const {
    if (color_ && color_->isValid()) return *color_;
    return active_ ? Tone::accentStrong : Tone::slate500;
}

QSize IconBtn::sizeHint() const {
    // Rounds up so that a fractional box is not cut: 35.2 asks for 36 px.
    const int e = int(std::ceil(box_));
    return {e, e};
}

void IconBtn::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconBtn::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// paintEvent cannot ask why the focus came, so the answer is stored here, before the base handler
// schedules the repaint.
void IconBtn::focusInEvent(QFocusEvent* event) {
    focusRing_ = showsFocusRing(event->reason());
    QAbstractButton::focusInEvent(event);
}

void IconBtn::setFill(std::optional<QColor> fill) {
    fill_ = fill;
    update();
}

// Paints from back to front: fill disc, active tint, hover or press wash, focus ring, icon. The
// wash is translucent, so the discs beneath it still show.
void IconBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    // The circle takes the smallest of box, width and height, centred: a 36 px box in a widget of
    // 30 by 40 gives a 30 px circle at (0, 5).
    const double e = std::min<double>({box_, double(width()), double(height())});
    const QRectF circle((width() - e) / 2, (height() - e) / 2, e, e);
    p.setPen(Qt::NoPen);
    if (fill_) {
        p.setBrush(*fill_);
        p.drawEllipse(circle);
    }
    if (active_) {
        p.setBrush(Tone::accentTint);
        p.drawEllipse(circle);
    }
    if (isEnabled() && (hovered_ || isDown())) {
        QColor wash = iconColor();
        wash.setAlphaF(isDown() ? 0.16 : 0.08);
        p.setBrush(wash);
        p.drawEllipse(circle);
    }
    if (hasFocus() && focusRing_) {
        QColor ring = Tone::accent;
        ring.setAlphaF(0.5);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen's 2 px, so the stroke stays inside the circle.
        p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    QColor c = iconColor();
    if (!isEnabled()) c.setAlphaF(0.38);
    paintIcon(p, circle, icon_, c, iconPx_);
}

// ---- KButton ----------------------------------------------------------------------------------

KButton::KButton(const QString& text, Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setProperty(FocusRing::kOwnFocusRing, true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTextScale(this);
}

void KButton::setColor(const QColor& color) {
    color_ = color;
    update();
}

// Looks the theme up on each call instead of storing its colour, so setting an invalid colour
// brings the theme's back.
QColor KButton::color() const {
    if (color_.isValid()) return color_;
    const Theme& t = uiTheme();
    switch (kind_) {
    case Kind::Filled:
        return t.filledButton.background;
    case Kind::Text:
        return t.textButton.foreground;
    case Kind::Outlined:
        return t.outlinedButton.foreground;
    }
    return Tone::accent;
}

// The icon's slot is part of sizeHint, so adding or removing an icon changes the layout and not
// only the picture.
void KButton::setIconName(const QString& icon) {
    icon_ = icon;
    updateGeometry();
    update();
}

namespace {

const Theme::Button& buttonStyle(KButton::Kind kind) {
    const Theme& t = uiTheme();
    switch (kind) {
    case KButton::Kind::Filled:
        return t.filledButton;
    case KButton::Kind::Text:
        return t.textButton;
    case KButton::Kind::Outlined:
        return t.outlinedButton;
    }
    return t.filledButton;
}

}  // namespace

// A Text button with an icon and a 30 px label asks for 24 + 26 + 30 = 80 px; a Filled one with a
// 20 px label and no icon comes to 60 and is raised to 64. The height is 40 until the line height
// passes 22.
QSize KButton::sizeHint() const {
    const Theme::Button& style = buttonStyle(kind_);
    const QFont font = uiFont(style.textSize, style.weight);
    const double padX = kind_ == Kind::Text ? 12 : 20;
    // An 18 px icon and an 8 px gap. paintEvent reserves the same sum, and the two have to agree
    // or the label loses room.
    const double icon = icon_.isEmpty() ? 0 : 18 + 8;
    const double w = padX * 2 + icon + textWidth(font, text());
    const double h = std::max(40.0, lineHeight(font) + 18);
    return QSize(int(std::ceil(std::max(w, 64.0))), int(std::ceil(h)));
}

void KButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void KButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// StrongFocus lets a click bring the focus as well; the stored reason keeps such a focus without a
// ring.
void KButton::focusInEvent(QFocusEvent* event) {
    focusRing_ = showsFocusRing(event->reason());
    QAbstractButton::focusInEvent(event);
}

void KButton::keyPressEvent(QKeyEvent* event) {
    // Return and Enter press a focused button, as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key is accepted so that it does not travel on to a parent such as NoticeContent in
        // dialogs.cpp, which answers Return by clicking its button again.
        if (isEnabled()) click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// Chooses the label colour fg together with the background, then draws ring, icon and text over
// it. For Filled, color() is the fill and the label keeps the theme's foreground; for the other
// kinds color() is the label colour itself.
void KButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const Theme::Button& style = buttonStyle(kind_);
    // The half-pixel inset puts a 1 px border on pixel centres, which keeps it sharp and inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = style.radius;
    const bool enabled = isEnabled();
    QColor fg;
    if (kind_ == Kind::Filled) {
        // The disabled look ignores setColor: one dark tone, at alpha 31 (about 12%) for the fill
        // and 97 (about 38%) for the label.
        QColor fill = enabled ? color() : QColor(0x1E, 0x29, 0x3B, 31);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, r, r);
        fg = enabled ? style.foreground : QColor(0x1E, 0x29, 0x3B, 97);
        if (enabled && (hovered_ || isDown())) {
            // White lightens the fill; the unfilled kinds below are tinted with color() or ink
            // instead.
            p.setBrush(QColor(255, 255, 255, isDown() ? 40 : 22));
            p.drawRoundedRect(box, r, r);
        }
    } else {
        fg = enabled ? color() : QColor(0x1E, 0x29, 0x3B, 97);
        if (kind_ == Kind::Outlined) {
            p.setPen(QPen(style.border, style.borderWidth));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, r, r);
        }
        if (enabled && (hovered_ || isDown())) {
            QColor wash = kind_ == Kind::Text ? color() : Tone::ink;
            wash.setAlphaF(isDown() ? 0.12 : 0.06);
            // For Outlined the border pen is still set here; without this the wash would stroke
            // the border a second time.
            p.setPen(Qt::NoPen);
            p.setBrush(wash);
            p.drawRoundedRect(box, r, r);
        }
    }
    if (hasFocus() && focusRing_) {
        QColor ring = kind_ == Kind::Filled ? color() : Tone::accent;
        ring.setAlphaF(0.35);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r, r);
    }
    const QFont font = uiFont(style.textSize, style.weight);
    const double tw = textWidth(font, text());
    const double iw = icon_.isEmpty() ? 0 : 18 + 8;
    // Icon and label are centred as one group. In a 120 px button with a 54 px label and the 26 px
    // icon slot, x is 20 and the text starts at 46.
    double x = (width() - tw - iw) / 2;
    if (!icon_.isEmpty()) {
        paintIcon(p, QRectF(x, (height() - 18) / 2.0, 18, 18), icon_, fg, 18);
        x += iw;
    }
    p.setFont(font);
    p.setPen(fg);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
               elide(font, text(), width() - x - 4));
}

// ---- SearchField ------------------------------------------------------------------------------

SearchField::SearchField(const QString& hint, QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(hint);
    setClearButtonEnabled(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    applyStyle();
    // With `this` as the context object, the connection ends when the field is destroyed.
    connect(&TextScale::value(), &ObservableBase::changed, this, [this] { applyStyle(); });
}

// One sheet covers all four widget types, so the caller need not say which it passes; a null field
// is ignored. The placeholders are numbered and some repeat, so a new argument belongs at the end
// of the list, or the existing numbers shift.
void styleInputField(QWidget* field) {
    if (!field) return;
    const Theme& t = uiTheme();
    field->setFont(uiFont(14));
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    const QString sheet =
        QStringLiteral(
            "QLineEdit, QPlainTextEdit, QTimeEdit, QComboBox { background: %1; border: 1px solid %2; border-radius: %3px;"
            " padding: 6px 10px; color: %5; selection-background-color: %6; min-height: 22px; }"
            " QLineEdit:focus, QPlainTextEdit:focus, QTimeEdit:focus, QComboBox:focus { border-color: %4; }"
            " QLineEdit:disabled, QPlainTextEdit:disabled, QTimeEdit:disabled, QComboBox:disabled { color: %7; background: %8; }"
            " *[invalid=\"true\"] { border-color: #DC2626; }"
            // The drop-down arrow stays the style's own: drawn from the sheet (an arrow of zero
            // size with borders) it came out as a plain grey bar.
            " QComboBox QAbstractItemView { background: white; border: 1px solid %2; border-radius: 8px; padding: 4px;"
            " selection-background-color: %6; selection-color: %5; outline: none; }")
            .arg(t.input.fill.name(), t.input.border.name(), QString::number(t.input.radius), t.input.focusedBorder.name(),
                 Tone::ink.name(), Tone::accentBorder.name(), t.input.hint.name(), Tone::slate50.name());
    field->setStyleSheet(sheet);
}

// A field without the property reads as false, so clearing a fresh field returns early, as does
// repeating the current state, and no restyling is spent. The red border comes from the rule in
// styleInputField's sheet, which the field needs in order to show it.
void setFieldInvalid(QWidget* field, bool invalid) {
    if (!field || field->property("invalid").toBool() == invalid) return;
    field->setProperty("invalid", invalid);
    // A dynamic property is matched when the style sheet is applied: apply it again.
    field->style()->unpolish(field);
    field->style()->polish(field);
    field->update();
}

// Runs from the constructor and again after a text scale change, so it has to stay repeatable. The
// placeholder colour goes through the palette because the sheet does not set it. The left padding
// of 36 px keeps the text clear of the glass that paintEvent draws.
void SearchField::applyStyle() {
    const Theme& t = uiTheme();
    setFont(uiFont(14));
    QPalette pal = palette();
    pal.setColor(QPalette::PlaceholderText, t.input.hint);
    pal.setColor(QPalette::Text, Tone::ink);
    setPalette(pal);
    setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: %3px;"
                                 " padding: 0 10px 0 36px; color: %5; selection-background-color: %6; }"
                                 "QLineEdit:focus { border-color: %4; }")
                      .arg(t.input.fill.name(), t.input.border.name(), QString::number(t.input.radius),
                           t.input.focusedBorder.name(), Tone::ink.name(), Tone::accentBorder.name()));
    updateGeometry();
}

QSize SearchField::sizeHint() const {
    // The height has a floor of 38 px and then follows the text: a line of 20 px gives 38, one of
    // 26 px gives 44.
    const double h = std::max(38.0, lineHeight(uiFont(14)) + 18);
    return QSize(240, int(std::ceil(h)));
}

void SearchField::paintEvent(QPaintEvent* event) {
    // The base goes first because its opaque background would cover a glass drawn earlier.
    QLineEdit::paintEvent(event);
    QPainter p(this);
    smooth(p);
    // The glass sits in a slot of 36 px at the field's start.
    paintIcon(p, QRectF(0, 0, 36, height()), QStringLiteral("search"), Tone::slate400, 16);
}

void SearchField::changeEvent(QEvent* event) { QLineEdit::changeEvent(event); }

// ---- Spinner ----------------------------------------------------------------------------------

PaleIconBadge::PaleIconBadge(QString icon, int diameter, double glyphSize, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), glyphSize_(glyphSize) {
    // A fixed square keeps the ellipse, which fills rect(), a true circle whatever room the layout
    // offers.
    setFixedSize(diameter, diameter);
}

void PaleIconBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE7, 0xF0, 0xFF));
    p.drawEllipse(QRectF(rect()));
    paintIcon(p, QRectF(rect()), icon_, Tone::accent, glyphSize_);
}

Spinner::Spinner(double size, const QColor& color, QWidget* parent)
    : QWidget(parent), size_(size), color_(color.isValid() ? color : uiTheme().progress) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // About 60 frames a second. The timer only asks for repaints; the phase comes from clock_, so
    // late ticks make the motion coarser but not slower.
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    clock_.start();
}

void Spinner::setColor(const QColor& color) {
    color_ = color;
    update();
}

// A set phase freezes the picture: the timer stops, paintEvent reads the phase in place of the
// clock, and showEvent does not start the timer.
void Spinner::setFixedPhase(std::optional<double> phase) {
    fixedPhase_ = phase;
    if (phase) timer_.stop();
    update();
}

QSize Spinner::sizeHint() const {
    const int e = int(std::ceil(size_));
    return {e, e};
}

// The timer is started here and stopped in hideEvent, so a hidden spinner causes no wake-ups.
void Spinner::showEvent(QShowEvent* event) {
    if (!fixedPhase_ && animationsEnabled()) timer_.start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    // A cycle lasts 1333 ms: 2000 ms after the clock started, the fraction left over is about 0.5.
    const double t = fixedPhase_ ? *fixedPhase_ : std::fmod(clock_.elapsed() / 1333.0, 1.0);
    const double e = std::min<double>({size_, double(width()), double(height())});
    // Moved in by 1 px on each side, half the pen width, so the stroke is not cut at the edge.
    const QRectF box((width() - e) / 2 + 1, (height() - e) / 2 + 1, e - 2, e - 2);
    // The arc grows and shrinks while it turns.
    const double sweep = 24 + 246 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * t));
    // The sweep goes from 24 degrees at phase 0 to 270 at 0.5 and back. At 0.25 it is 147, and the
    // start is -135 - 73.5 = -208.5 degrees.
    const double start = -t * 540.0 - sweep / 2;
    QPen pen(color_, 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // drawArc takes sixteenths of a degree and counts anticlockwise, so the negative span runs
    // clockwise.
    p.drawArc(box, int(start * 16), int(-sweep * 16));
}

// ---- FilterChips ------------------------------------------------------------------------------

namespace {

// Spacing in pixels, shared by Strip's measuring, painting and scrolling.
constexpr double kChipPadX = 12;
constexpr double kChipPadY = 6;
constexpr double kChipGap = 6;
constexpr double kRowPadX = 12;
constexpr double kRowPadY = 8;

QFont chipFont() { return uiFont(12, 500); }

// Rounded up to whole pixels: a line of 16.5 px gives 28.5 and so 29.
double chipHeight() { return std::ceil(lineHeight(chipFont()) + kChipPadY * 2); }

}  // namespace

// The widget inside the scroll area. It keeps only pointer and keyboard state and reads options
// and selection from owner_ at each use, so the owner has to resize or repaint it after changing
// them.
class FilterChips::Strip : public QWidget {
public:
    explicit Strip(FilterChips* owner) : QWidget(owner), owner_(owner) {
        // Without tracking, Qt sends moves only while a button is held, and hovering would not
        // show.
        setMouseTracking(true);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

    // The one source of chip geometry for painting, hit testing, scrolling and size, measured
    // afresh on each call. A first label 40 px wide gives a chip at x 12, 64 px wide, and the next
    // chip starts at 82.
    QList<QRectF> rects() const {
        QList<QRectF> out;
        const QFont font = chipFont();
        const double h = chipHeight();
        double x = kRowPadX;
        for (const Option& option : owner_->options_) {
            const double w = std::ceil(textWidth(font, option.second) + kChipPadX * 2);
            out.append(QRectF(x, kRowPadY, w, h));
            x += w + kChipGap;
        }
        return out;
    }

    QSize sizeHint() const override {
        const QList<QRectF> r = rects();
        // The gap added here is taken off again below, so the row ends 12 px after the last chip:
        // one ending at 146 gives 158. With no options the width is 12 + 12 - 6 = 18.
        const double right = r.isEmpty() ? kRowPadX : r.last().right() + kChipGap;
        return QSize(int(std::ceil(right + kRowPadX - kChipGap)), int(std::ceil(chipHeight() + kRowPadY * 2)));
    }

    // Returns -1 for the gaps and the padding around the row.
    int hit(const QPointF& pos) const {
        const QList<QRectF> r = rects();
        for (int i = 0; i < r.size(); ++i) {
            if (r[i].contains(pos)) return i;
        }
        return -1;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        const QList<QRectF> r = rects();
        const QFont font = chipFont();
        p.setFont(font);
        const Theme& t = uiTheme();
        for (int i = 0; i < r.size(); ++i) {
            const Option& option = owner_->options_[i];
            // Compared by value, not index: options with equal values light up together, and an
            // unknown value lights none.
            const bool sel = option.first == owner_->selected_;
            const QRectF chip = r[i].adjusted(0.5, 0.5, -0.5, -0.5);
            const double radius = chip.height() / 2;
            QColor fill = sel ? Tone::accentTint : t.chip.background;
            if (!sel && i == hover_) fill = Tone::slate50;
            p.setPen(QPen(sel ? Tone::accentBorder : t.chip.border, 1));
            p.setBrush(fill);
            p.drawRoundedRect(chip, radius, radius);
            if (hasFocus() && ring_ && i == focus_) {
                QColor ring = Tone::accent;
                ring.setAlphaF(0.45);
                p.setPen(QPen(ring, 2));
                p.setBrush(Qt::NoBrush);
                // The ring lies 1.5 px outside the chip, with the radius grown by as much to keep
                // the curves parallel; the gap between chips leaves room for it.
                p.drawRoundedRect(chip.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
            }
            p.setPen(sel ? Tone::accentStrong : t.chip.label);
            p.drawText(r[i], Qt::AlignCenter, option.second);
        }
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        const int h = hit(e->position());
        // Moves arrive far more often than the chip changes, so a repaint is asked for only then.
        if (h != hover_) {
            hover_ = h;
            update();
        }
    }

    void leaveEvent(QEvent*) override {
        hover_ = -1;
        update();
    }

    void mousePressEvent(QMouseEvent* e) override { pressed_ = e->button() == Qt::LeftButton ? hit(e->position()) : -1; }

    // A choice needs press and release on the same chip, so dragging off it cancels. A press in a
    // gap or with another button stored -1, which h >= 0 rules out.
    void mouseReleaseEvent(QMouseEvent* e) override {
        const int h = hit(e->position());
        if (e->button() == Qt::LeftButton && h >= 0 && h == pressed_) choose(h);
        pressed_ = -1;
    }

    // Arrows move only the keyboard focus and stop at the ends; Space, Return and Enter send the
    // choice. An empty row leaves early because std::clamp needs n - 1 to be at least 0.
    void keyPressEvent(QKeyEvent* e) override {
        const int n = int(owner_->options_.size());
        if (n == 0) return QWidget::keyPressEvent(e);
        switch (e->key()) {
        case Qt::Key_Left:
            // Using an arrow shows the ring even if the focus arrived without one, as after a
            // window activation.
            ring_ = true;
            focus_ = std::max(0, focus_ - 1);
            break;
        case Qt::Key_Right:
            ring_ = true;
            focus_ = std::min(n - 1, focus_ + 1);
            break;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose(std::clamp(focus_, 0, n - 1));
            return;
        default:
            return QWidget::keyPressEvent(e);
        }
        // The centre with a margin of half the chip plus kRowPadX brings the whole chip into view
        // with 12 px beside it: a 64 px chip uses a margin of 44.
        owner_->scroll_->ensureVisible(int(rects()[focus_].center().x()), int(rects()[focus_].center().y()),
                                       int(kRowPadX + rects()[focus_].width() / 2), 0);
        update();
    }

    // Starts on the selected chip, or on the first if none matches. The loop does not stop at a
    // match, so among equal values the last one wins.
    void focusInEvent(QFocusEvent* e) override {
        ring_ = showsFocusRing(e->reason());
        const int n = int(owner_->options_.size());
        focus_ = 0;
        for (int i = 0; i < n; ++i) {
            if (owner_->options_[i].first == owner_->selected_) focus_ = i;
        }
        update();
        QWidget::focusInEvent(e);
    }

    void focusOutEvent(QFocusEvent* e) override {
        // paintEvent draws the ring only while hasFocus() holds, so this repaint is what removes
        // it.
        update();
        QWidget::focusOutEvent(e);
    }

private:
    // Leaves selected_ alone: the highlight moves only once setSelected is called.
    void choose(int i) {
        if (i < 0 || i >= owner_->options_.size()) return;
        emit owner_->chosen(owner_->options_[i].first);
    }

    FilterChips* owner_;
    int hover_ = -1;
    int pressed_ = -1;
    int focus_ = 0;
    bool ring_ = false;
};

namespace {

// A scroll area whose vertical wheel moves the row sideways.
class SidewaysScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    // The axis with the larger movement drives the bar, and a tie goes to y. A wheel notch of 120
    // moves the row by 60 px, towards the start when turned up. Accepting the event keeps a
    // surrounding scroll area still.
    void wheelEvent(QWheelEvent* e) override {
        QScrollBar* bar = horizontalScrollBar();
        const QPoint d = e->angleDelta();
        const int delta = std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y();
        bar->setValue(bar->value() - delta / 2);
        e->accept();
    }
};

}  // namespace

FilterChips::FilterChips(QList<Option> options, const QString& selected, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selected_(selected) {
    scroll_ = new SidewaysScroll(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip keeps whatever size resize() gives it, so relayout and setOptions have to set it
    // by hand.
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    strip_ = new Strip(this);
    scroll_->setWidget(strip_);
    // Has to follow setWidget, which turns this property on for the widget it takes.
    strip_->setAutoFillBackground(false);
    // Ignored vertically because the row's height comes from setFixedHeight and not from the
    // scroll area's own hint.
    scroll_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Chip sizes depend on the font, so a text scale change measures the strip again and takes the
    // row's height from it. The direct call below does the first layout and needs strip_ in place.
    auto relayout = [this] {
        strip_->resize(strip_->sizeHint());
        setFixedHeight(strip_->sizeHint().height());
        updateGeometry();
        strip_->update();
    };
    connect(&TextScale::value(), &ObservableBase::changed, this, relayout);
    relayout();
}

// Repeats the steps of relayout for the new chips. The selected value is kept even if the new
// options lack it.
void FilterChips::setOptions(const QList<Option>& options) {
    options_ = options;
    strip_->resize(strip_->sizeHint());
    setFixedHeight(strip_->sizeHint().height());
    updateGeometry();
    strip_->update();
}

// Emits nothing, so an owner can call it from its `chosen` handler without starting a loop.
void FilterChips::setSelected(const QString& value) {
    selected_ = value;
    strip_->update();
}

QList<QRectF> FilterChips::chipRects() const { return strip_->rects(); }

// Asks for at most 480 px: a row of 700 px reports 480 and scrolls.
QSize FilterChips::sizeHint() const {
    const QSize s = strip_->sizeHint();
    return QSize(std::min(s.width(), 480), s.height());
}

}  // namespace quilta
