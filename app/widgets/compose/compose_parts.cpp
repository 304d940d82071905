/*
 * Provides the icon label, the tappable row and the choice chip from which the composer's helper
 * panels are put together. The row turns a left click or a key press into one `clicked` signal
 * through click(), which drops it while the row is disabled. The chip only draws the selected
 * state given at construction and does not toggle itself, so its owner builds a new chip when the
 * choice changes.
 */
#include "widgets/compose/compose_parts.h"

#include "widgets/icons.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace quilta {

QLabel* composeIconLabel(const QString& icon, double px, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The pixmap is rendered once for the parent's pixel ratio, or for 1.0 without a parent.
    label->setPixmap(iconPixmap(icon, px, color, parent ? parent->devicePixelRatioF() : 1.0));
    // The size is cut to whole pixels before the margin is added: 12.5 gives 14.
    label->setFixedSize(int(px) + 2, int(px) + 2);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

ComposeTapRow::ComposeTapRow(QWidget* parent) : QFrame(parent) {
    setCursor(Qt::PointingHandCursor);
    // Key presses reach the row only with focus, which this policy grants by Tab and by click.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void ComposeTapRow::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the row cancels the tap. The base handler still runs after click(), so a
    // slot that removes the row must use deleteLater.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
    QFrame::mouseReleaseEvent(event);
}

void ComposeTapRow::keyPressEvent(QKeyEvent* event) {
    // Return is the main key and Enter the one on the keypad. The early return keeps the key from
    // going on to the parent.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ComposeTapRow::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QFrame::enterEvent(event);
}

void ComposeTapRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QFrame::leaveEvent(event);
}

void ComposeTapRow::paintEvent(QPaintEvent* event) {
    if (hovered_ && isEnabled()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFFF1F5F9));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    QFrame::paintEvent(event);
}

namespace {
// Shared by sizeHint() and paintEvent(), so the chip is measured in the font it is drawn with.
QFont composeChipFont(const QWidget* w) {
    QFont f = w->font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    return f;
}
}  // namespace

ComposeChip::ComposeChip(const QString& text, bool selected, QWidget* parent) : QAbstractButton(parent), selected_(selected) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QString());
}

QSize ComposeChip::sizeHint() const {
    const QFontMetrics fm(composeChipFont(this));
    // A little slack: glyphs from fallback fonts (CJK) and the bold face measure wider when drawn.
    int textW = int(std::ceil(fm.boundingRect(text()).width() * 1.08)) + 4;
    // The 24 is the 12 px inset on both sides that paintEvent() leaves free. A text 101 px wide
    // becomes 110 + 4 = 114, so the chip is 138 wide; with maxWidth_ 120 the text gets 96 and the
    // chip 120.
    if (maxWidth_ > 0) textW = std::min(textW, maxWidth_ - 24);
    return QSize(textW + 24, fm.height() + 12);
}

void ComposeChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = selected_ ? QColor(0xFF0D6EFD) : (underMouse() ? QColor(0xFFE2E8F0) : QColor(0xFFF1F5F9));
    const QColor ink = selected_ ? QColor(Qt::white) : QColor(0xFF334155);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(composeChipFont(this));
    p.setPen(ink);
    const QRect textRect = rect().adjusted(12, 0, -12, 0);
    p.drawText(textRect, Qt::AlignCenter, p.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

}  // namespace quilta
