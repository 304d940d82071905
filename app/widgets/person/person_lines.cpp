/*
 * Lays out and paints one labelled detail line and the presence badge. An InfoLine shows its value
 * in one of three ways: as pills, as a selectable child label, or as text painted directly.
 * layoutHeight is shared by measuring and painting, so the reported height and the pill positions
 * come from the same calculation. Taps and keys both end in the activated signal, and only for a
 * line with a link.
 */
#include "widgets/person/person_lines.h"

#include "widgets/icons.h"
#include "widgets/pill.h"
#include "widgets/rows.h"
#include "widgets/text_block.h"
#include "widgets/ui_style.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <cmath>

namespace quilta {

namespace {

constexpr double kInfoPadX = 20;
constexpr double kInfoPadY = 12;
constexpr double kInfoIcon = 14;
constexpr double kInfoIconGap = 12;
constexpr double kInfoPillGap = 6;
constexpr double kInfoValueLine = 1.35;

QFont infoLabelFont() { return uiFont(10, 600, 1); }
QFont infoValueFont() { return uiFont(14); }

// Used for measuring as well as painting, so a pill's box fits what is drawn in it.
PillSpec infoPillSpec(const QString& text) { return PillSpec{text, Tone::accentStrong, Tone::accentTint}; }

}  // namespace

// ---- InfoLine ---------------------------------------------------------------------------------

InfoLine::InfoLine(InfoLineSpec line, QWidget* parent) : QWidget(parent), spec_(std::move(line)) {
    setObjectName(QStringLiteral("info-line-") + spec_.key);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Pills replace the value here as they do on screen: a label "Topics" with pills "Billing" and
    // "Sales" gives "Topics: Billing, Sales".
    setAccessibleName(spec_.label + QStringLiteral(": ") +
                      (spec_.pills.isEmpty() ? spec_.value : spec_.pills.join(QStringLiteral(", "))));
    // The tracker exists only for a line with a link; the mouse handlers rely on taps_ being null
    // otherwise.
    if (!spec_.link.isEmpty()) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        taps_ = new TapTracker(this);
        connect(taps_, &TapTracker::tapped, this, [this] { emit activated(spec_.link); });
    }
    // Pills take precedence over a selectable value. Once this label exists, paintEvent leaves the
    // value to it, otherwise the text would appear twice.
    if (spec_.selectable && spec_.pills.isEmpty()) {
        valueText_ = new QLabel(spec_.value, this);
        valueText_->setObjectName(QStringLiteral("info-line-value"));
        // QLabel would otherwise guess the format and could read a value containing tags as rich
        // text.
        valueText_->setTextFormat(Qt::PlainText);
        valueText_->setWordWrap(true);
        valueText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        valueText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        valueText_->setContextMenuPolicy(Qt::DefaultContextMenu);
        valueText_->setFont(infoValueFont());
        QPalette pal = valueText_->palette();
        pal.setColor(QPalette::WindowText, Tone::ink);
        valueText_->setPalette(pal);
    }
    followTextScale(this);
}

// 20 without an icon, 46 with one (20 + 14 + 12).
double InfoLine::valueLeft() const { return kInfoPadX + (spec_.icon.isEmpty() ? 0 : kInfoIcon + kInfoIconGap); }

// The label sits in no layout, so it is placed by hand under the caption, at the same left edge
// and top that paintEvent uses for a painted value. The lower bounds keep its size positive when
// the line is very small, and toAlignedRect rounds outwards so that no fraction is lost.
void InfoLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!valueText_) return;
    valueText_->setFont(infoValueFont());
    const double top = kInfoPadY + lineHeight(infoLabelFont()) + 2;
    const double column = std::max(10.0, width() - valueLeft() - kInfoPadX);
    valueText_->setGeometry(QRectF(valueLeft(), top, column, std::max(1.0, height() - top - kInfoPadY)).toAlignedRect());
}

// Returns the full height for a width and, when given a list, also appends one box per pill in
// widget coordinates.
double InfoLine::layoutHeight(double width, QList<QRectF>* pills) const {
    const double left = valueLeft();
    const double column = std::max(10.0, width - left - kInfoPadX);
    double h = kInfoPadY + lineHeight(infoLabelFont()) + 2;
    if (!spec_.pills.isEmpty()) {
        double x = 0;
        double y = 0;
        double rowH = 0;
        for (const QString& text : spec_.pills) {
            QSizeF s = pillSize(infoPillSpec(text));
            // A pill wider than the column is narrowed to it; paintPill then shortens its text.
            s.setWidth(std::min(s.width(), column));
            // With a column of 100 and pills 60, 30 and 40 wide, the second starts at 66 and ends
            // at 96, and the third would start at 102 and so begins a new row. Testing x > 0 keeps
            // a pill that fills the column from leaving an empty row above it.
            if (x > 0 && x + s.width() > column) {
                x = 0;
                y += rowH + kInfoPillGap;
                rowH = 0;
            }
            if (pills) pills->append(QRectF(left + x, h + y, s.width(), s.height()));
            x += s.width() + kInfoPillGap;
            rowH = std::max(rowH, s.height());
        }
        // y counts only the finished rows, so the last row's height is added here.
        h += y + rowH;
    } else {
        h += TextBlock::heightFor(infoValueFont(), spec_.value, column, kInfoValueLine, 0);
    }
    // The extra pixel is for the rule at the bottom. Rounding up means the conversion to int in
    // heightForWidth loses nothing.
    return std::ceil(h + kInfoPadY + 1);
}

QSize InfoLine::sizeHint() const { return QSize(320, heightForWidth(320)); }

QSize InfoLine::minimumSizeHint() const { return QSize(120, heightForWidth(std::max(width(), 120))); }

int InfoLine::heightForWidth(int width) const { return int(layoutHeight(width)); }

void InfoLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    // The widget paints itself entirely, so this fill is what shows the keyboard focus.
    if (hasFocus()) p.fillRect(rect(), rowHoverColor());
    const bool hasIcon = !spec_.icon.isEmpty();
    // Must equal valueLeft(), which positions the pills and the selectable label.
    const double left = kInfoPadX + (hasIcon ? kInfoIcon + kInfoIconGap : 0);
    const double column = std::max(10.0, width() - left - kInfoPadX);
    const QFont labelFont = infoLabelFont();
    const double labelH = lineHeight(labelFont);
    if (hasIcon)
        paintIcon(p, QRectF(kInfoPadX, (height() - kInfoIcon) / 2, kInfoIcon, kInfoIcon), spec_.icon, Tone::slate400, kInfoIcon);
    p.setFont(labelFont);
    p.setPen(Tone::slate500);
    p.drawText(QRectF(left, kInfoPadY, column, labelH), Qt::AlignLeft | Qt::AlignVCenter,
               elide(labelFont, spec_.label.toUpper(), column));
    const double top = kInfoPadY + labelH + 2;
    if (!spec_.pills.isEmpty()) {
        QList<QRectF> boxes;
        // The boxes are computed again for the current width, so no stored positions can go stale
        // after a resize.
        layoutHeight(width(), &boxes);
        for (qsizetype i = 0; i < boxes.size() && i < spec_.pills.size(); ++i) paintPill(p, boxes.at(i), infoPillSpec(spec_.pills.at(i)));
    } else if (!valueText_) {
        // The amber flag matters only together with a link; without one the text keeps the ink
        // colour.
        const QColor color = spec_.link.isEmpty() ? Tone::ink : (spec_.amberLink ? Tone::amberStrong : Tone::accentStrong);
        TextBlock::paint(p, QPointF(left, top), infoValueFont(), spec_.value, column, kInfoValueLine, 0, color);
    }
    p.fillRect(QRectF(0, height() - 1, width(), 1), Tone::slate100);
}

// What the tracker does not take goes to QWidget, which ignores it so that the parent can handle
// it; the move and release handlers do the same.
void InfoLine::mousePressEvent(QMouseEvent* event) {
    if (!taps_ || !taps_->press(event)) QWidget::mousePressEvent(event);
}

void InfoLine::mouseMoveEvent(QMouseEvent* event) {
    if (!taps_ || !taps_->move(event)) QWidget::mouseMoveEvent(event);
}

void InfoLine::mouseReleaseEvent(QMouseEvent* event) {
    if (!taps_ || !taps_->release(event)) QWidget::mouseReleaseEvent(event);
}

// Gives a focused link the same result as a tap. Returning early leaves the event accepted, so the
// parent does not act on the key too.
void InfoLine::keyPressEvent(QKeyEvent* event) {
    if (!spec_.link.isEmpty() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        emit activated(spec_.link);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- PresenceBadge ----------------------------------------------------------------------------

namespace {

constexpr double kPresencePadX = 8;
constexpr double kPresencePadY = 2;
constexpr double kBadgeDot = 6;
constexpr double kPresenceGap = 4;

QFont presenceFont() { return uiFont(10, 600); }

}  // namespace

PresenceBadge::PresenceBadge(const QString& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("presence-badge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label());
    followTextScale(this);
}

// The label's width changes with the state, so the layout is told to ask for the size again before
// the repaint.
void PresenceBadge::setState(const QString& state) {
    state_ = state;
    setAccessibleName(label());
    updateGeometry();
    update();
}

QString PresenceBadge::label() const { return presenceLabel(state_); }

// The comparison is exact and case-sensitive: "Online" or an empty state gets the grey of the last
// line.
QColor PresenceBadge::dotColor(const QString& state) {
    if (state == QLatin1String("online")) return QColor(0x10, 0xB9, 0x81);
    if (state == QLatin1String("away")) return QColor(0xF5, 0x9E, 0x0B);
    if (state == QLatin1String("busy")) return QColor(0xEF, 0x44, 0x44);
    return QColor(0x94, 0xA3, 0xB8);
}

// The fixed parts take 26 px (8 + 6 + 4 + 8), so a label 33.2 px wide gives 59.2, rounded up to
// 60.
QSize PresenceBadge::sizeHint() const {
    const QFont font = presenceFont();
    const double w = kPresencePadX * 2 + kBadgeDot + kPresenceGap + textWidth(font, label());
    const double h = kPresencePadY * 2 + std::max(kBadgeDot, lineHeight(font));
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void PresenceBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QRectF box(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(Tone::slate100);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setBrush(dotColor(state_));
    p.drawEllipse(QRectF(kPresencePadX, (box.height() - kBadgeDot) / 2, kBadgeDot, kBadgeDot));
    const QFont font = presenceFont();
    p.setFont(font);
    p.setPen(Tone::slate600);
    const double x = kPresencePadX + kBadgeDot + kPresenceGap;
    // The additional pixel gives the text some slack against rounding.
    p.drawText(QRectF(x, 0, box.width() - x - kPresencePadX + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, label());
}

}  // namespace quilta
