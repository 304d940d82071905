/*
 * Lays out and paints compact list rows and their section captions, and turns mouse input on a row
 * into tap signals. slimRowGeometry works from sizes alone, and SlimRow takes its height, the
 * places of its child widgets and the painted title and pill from it, so these agree. A change to
 * a row's parts needs place() for the inside and updateGeometry() for the layout around it.
 * TapTracker is fed by the row's mouse handlers, and its signals are passed on as the row's own.
 */
#include "widgets/rows.h"

#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace quilta {

namespace {

constexpr double kRowsPadX = 10;
constexpr double kRowsPadY = 8;
constexpr double kLeadGap = 12;
constexpr double kPillGap = 6;
constexpr double kSubGap = 2;
constexpr double kTrailGap = 8;
constexpr double kRadius = 8;

}  // namespace

QFont slimRowTitleFont() { return uiFont(14, 600); }

QColor rowSelectedColor() { return Tone::slate100; }

QColor rowHoverColor() { return Tone::slate50; }

SlimRowGeometry slimRowGeometry(double width, const QSizeF& leading, const QString& title,
                                const std::optional<PillSpec>& pill, const std::optional<QSizeF>& subtitle,
                                const std::optional<QSizeF>& trailing) {
    SlimRowGeometry g;
    const QFont font = slimRowTitleFont();
    const double titleH = lineHeight(font);
    const QSizeF pillS = pill ? pillSize(*pill) : QSizeF();
    const double lineH = std::max(titleH, pill ? pillS.height() : 0.0);
    const double colH = lineH + (subtitle ? kSubGap + subtitle->height() : 0.0);
    const double contentH = std::max({leading.height(), colH, trailing ? trailing->height() : 0.0});
    // The tallest of the three parts sets the height: a leading component of 40 px beside a 36 px
    // column gives 40 + 16 = 56.
    g.height = std::ceil(contentH + kRowsPadY * 2);

    const double midY = g.height / 2;
    g.leading = QRectF(kRowsPadX, midY - leading.height() / 2, leading.width(), leading.height());
    // `right` is the edge still free for the column. At width 320 a trailing component 24 wide
    // starts at 286 and moves it to 278; with a leading component 40 wide the column runs from 62
    // and is 216 wide.
    double right = width - kRowsPadX;
    if (trailing) {
        g.trailing = QRectF(right - trailing->width(), midY - trailing->height() / 2, trailing->width(),
                            trailing->height());
        right = g.trailing.left() - kTrailGap;
    }
    // The gap is added even for a leading component of no width, so the column then starts at 22.
    const double colX = g.leading.right() + kLeadGap;
    const double colW = std::max(0.0, right - colX);
    const double colY = midY - colH / 2;
    // The title gives way to the pill; the pill itself is cut when even it does not fit.
    const double pillW = pill ? std::min(pillS.width(), colW) : 0.0;
    const double titleRoom = std::max(0.0, colW - (pill ? pillW + kPillGap : 0.0));
    const double titleW = std::min(textWidth(font, title), titleRoom);
    g.title = QRectF(colX, colY + (lineH - titleH) / 2, titleW, titleH);
    if (pill) {
        // In a column of 216 from 62 with a pill of 50, a title of 80 puts the pill at 148, while
        // a title of 200 is cut to 160 and puts it at 228. The second bound counts when less than
        // the gap is left: in a column of 52 the pill starts at 64 instead of 68, and so stays
        // inside.
        const double px = std::min(colX + titleW + kPillGap, colX + colW - pillW);
        g.pill = QRectF(px, colY + (lineH - pillS.height()) / 2, pillW, pillS.height());
    }
    if (subtitle) g.subtitle = QRectF(colX, colY + lineH + kSubGap, std::min(colW, subtitle->width()), subtitle->height());
    return g;
}

// ---- TapTracker -------------------------------------------------------------------------------

TapTracker::TapTracker(QWidget* target) : QObject(target) {
    hold_.setSingleShot(true);
    hold_.setInterval(500);
    connect(&hold_, &QTimer::timeout, this, [this] {
        // Disarmed first, so that letting go after a long press is not a tap as well.
        armed_ = false;
        emit longPressed();
    });
}

bool TapTracker::press(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        emit secondaryTapped();
        return true;
    }
    if (e->button() != Qt::LeftButton) return false;
    start_ = e->position();
    armed_ = true;
    hold_.start();
    return true;
}

bool TapTracker::move(QMouseEvent* e) {
    // The distance is across plus down: 5 and 4 make 9 and end both the tap and the hold. Coming
    // back does not arm it again.
    if (armed_ && (e->position() - start_).manhattanLength() > 8) {
        armed_ = false;
        hold_.stop();
    }
    return false;
}

bool TapTracker::release(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return false;
    hold_.stop();
    const bool tap = armed_;
    // Reset before the signal, so a slot that runs its own event loop finds the tracker idle.
    armed_ = false;
    auto* w = qobject_cast<QWidget*>(parent());
    // A press near the edge can slip out of the widget within the 8 px allowed, so the release
    // point is checked too.
    if (tap && w && w->rect().contains(e->position().toPoint())) emit tapped();
    return true;
}

// ---- SlimRow ----------------------------------------------------------------------------------

SlimRow::SlimRow(QWidget* leading, const QString& title, QWidget* parent)
    : QWidget(parent), leading_(leading), title_(title), taps_(new TapTracker(this)) {
    if (leading) leading->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover, true);
    setCursor(Qt::PointingHandCursor);
    connect(taps_, &TapTracker::tapped, this, &SlimRow::tapped);
    connect(taps_, &TapTracker::longPressed, this, &SlimRow::longPressed);
    connect(taps_, &TapTracker::secondaryTapped, this, &SlimRow::secondaryTapped);
    followTextScale(this);
}

void SlimRow::setTitle(const QString& title) {
    title_ = title;
    place();
    updateGeometry();
}

void SlimRow::setPill(std::optional<PillSpec> pill) {
    pill_ = std::move(pill);
    place();
    updateGeometry();
}

// The row owns the subtitle. A replaced one is deleted once control is back in the event loop, and
// null just removes it.
void SlimRow::setSubtitle(QWidget* subtitle) {
    if (subtitle_) subtitle_->deleteLater();
    subtitle_ = subtitle;
    if (subtitle) {
        subtitle->setParent(this);
        subtitle->show();
    }
    place();
    updateGeometry();
}

void SlimRow::setTrailing(QWidget* trailing) {
    if (trailing_) trailing_->deleteLater();
    trailing_ = trailing;
    if (trailing) {
        trailing->setParent(this);
        // A child given to a parent that is already visible stays hidden until it is shown.
        trailing->show();
    }
    place();
    updateGeometry();
}

void SlimRow::setSelected(bool selected) {
    selected_ = selected;
    update();
}

SlimRowGeometry SlimRow::geometryFor(double width) const {
    const QSizeF lead = leading_ ? QSizeF(leading_->sizeHint()) : QSizeF(0, 0);
    std::optional<QSizeF> sub;
    if (subtitle_) {
        const QSize hint = subtitle_->sizeHint();
        // Asks for at least the full row width, which slimRowGeometry then cuts to the column, so
        // the subtitle fills the column however short its own hint is.
        sub = QSizeF(std::max(hint.width(), int(width)), hint.height());
    }
    std::optional<QSizeF> trail;
    if (trailing_) trail = QSizeF(trailing_->sizeHint());
    return slimRowGeometry(width, lead, title_, pill_, sub, trail);
}

QSize SlimRow::sizeHint() const {
    const double w = std::max(width(), 320);
    return QSize(int(w), int(geometryFor(w).height));
}

QSize SlimRow::minimumSizeHint() const { return QSize(120, int(geometryFor(240).height)); }

// The height comes from the heights of the parts and not from the width, so each width gets the
// same answer.
int SlimRow::heightForWidth(int width) const { return int(geometryFor(width).height); }

void SlimRow::place() {
    const SlimRowGeometry g = geometryFor(width());
    // toAlignedRect rounds outwards to whole pixels, so a child is not made smaller than its
    // computed place.
    if (leading_) leading_->setGeometry(g.leading.toAlignedRect());
    if (subtitle_) subtitle_->setGeometry(g.subtitle.toAlignedRect());
    if (trailing_) trailing_->setGeometry(g.trailing.toAlignedRect());
    update();
}

void SlimRow::resizeEvent(QResizeEvent*) { place(); }

bool SlimRow::event(QEvent* e) {
    // Qt posts this to the parent when a visible child's size hint changes. The row has no QLayout
    // to react, so it places its parts itself.
    if (e->type() == QEvent::LayoutRequest) place();
    return QWidget::event(e);
}

void SlimRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    if (selected_ || hovered_) {
        p.setPen(Qt::NoPen);
        p.setBrush(selected_ ? rowSelectedColor() : rowHoverColor());
        p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }
    const SlimRowGeometry g = geometryFor(width());
    const QFont font = slimRowTitleFont();
    p.setFont(font);
    p.setPen(Tone::ink);
    // The title's box is exactly as wide as a text that fits; the extra pixel, given to both box
    // and elision, keeps rounding from cutting such a text.
    p.drawText(g.title.adjusted(0, 0, 1, 0), Qt::AlignLeft | Qt::AlignVCenter, elide(font, title_, g.title.width() + 1));
    if (pill_) paintPill(p, g.pill, *pill_);
}

void SlimRow::mousePressEvent(QMouseEvent* e) {
    // An event the tracker does not use goes to QWidget, which ignores it and so lets it travel on
    // to the parent.
    if (!taps_->press(e)) QWidget::mousePressEvent(e);
}

void SlimRow::mouseMoveEvent(QMouseEvent* e) {
    if (!taps_->move(e)) QWidget::mouseMoveEvent(e);
}

void SlimRow::mouseReleaseEvent(QMouseEvent* e) {
    if (!taps_->release(e)) QWidget::mouseReleaseEvent(e);
}

void SlimRow::enterEvent(QEnterEvent* e) {
    hovered_ = true;
    update();
    QWidget::enterEvent(e);
}

void SlimRow::leaveEvent(QEvent* e) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(e);
}

// ---- SectionLabel -----------------------------------------------------------------------------

namespace {

QFont sectionFont() { return uiFont(10, 600, 1.0); }

}  // namespace

SectionLabel::SectionLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    followTextScale(this);
}

void SectionLabel::setText(const QString& text) {
    text_ = text;
    // A repaint is enough, because the size hint does not depend on the text.
    update();
}

void SectionLabel::setTrailing(QWidget* trailing) {
    if (trailing_) trailing_->deleteLater();
    trailing_ = trailing;
    if (trailing) {
        trailing->setParent(this);
        trailing->show();
    }
    updateGeometry();
    // Adding a child does not resize the label, so the handler is called directly to place it. It
    // gets null and must not read its argument.
    resizeEvent(nullptr);
}

void SectionLabel::setInset(const QMargins& inset) {
    inset_ = inset;
    updateGeometry();
    update();
}

QSize SectionLabel::sizeHint() const {
    const double textH = lineHeight(sectionFont());
    const double h = std::max(textH, trailing_ ? double(trailing_->sizeHint().height()) : 0.0);
    // With the default inset, a trailing component 24 px high over a lower caption gives 24 + 16 +
    // 6 = 46.
    return QSize(200, int(std::ceil(h)) + inset_.top() + inset_.bottom());
}

void SectionLabel::resizeEvent(QResizeEvent*) {
    if (!trailing_) return;
    const QSize s = trailing_->sizeHint();
    const int inner = height() - inset_.top() - inset_.bottom();
    trailing_->setGeometry(width() - inset_.right() - s.width(), inset_.top() + (inner - s.height()) / 2, s.width(),
                           s.height());
}

void SectionLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QFont font = sectionFont();
    p.setFont(font);
    p.setPen(Tone::slate500);
    // The caption ends 8 px before the trailing component, so that component has to be placed
    // before the paint.
    const double right = trailing_ ? trailing_->geometry().left() - 8 : width() - inset_.right();
    const QRectF box(inset_.left(), inset_.top(), right - inset_.left(), height() - inset_.top() - inset_.bottom());
    // Elided after the change to capitals, since those are usually wider than the text as given.
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, elide(font, text_.toUpper(), box.width()));
}

}  // namespace quilta
