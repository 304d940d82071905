/*
 * Paints three small controls by hand from state their owner sets. The two buttons read the
 * theme's tokens anew at every paint, while the dashed line keeps the colour it was given. Each
 * setter returns early when nothing changes and otherwise stores the value and asks for a repaint.
 * A click does not flip a button's state here: the owner listens for the click and calls setOn or
 * setActive.
 */
#include "mail/widgets/compose_controls.h"

#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/widgets/common.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace lettra {

CcToggle::CcToggle(const QString& label, bool on, QWidget* parent) : QAbstractButton(parent), on_(on) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void CcToggle::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
}

QColor CcToggle::labelColor() const {
    const KTokens& t = lettraTheme().tokens;
    return mailColor(on_ ? t.accent : t.muted);
}

// Measures with the same size and weight that paintEvent draws with; change both together or the
// label no longer fits. The text is centred, so the extra 16 and 18 px become 8 px at each side
// and 9 px above and below.
QSize CcToggle::sizeHint() const {
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    return {QFontMetrics(f).horizontalAdvance(text()) + 16, QFontMetrics(f).height() + 18};
}

void CcToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
        QColor ink = labelColor();
        // Alpha 24 of 255 gives a faint hover wash that follows the label's colour, on or off.
        ink.setAlpha(24);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(rect(), 6, 6);
    }
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(labelColor());
    p.drawText(rect(), Qt::AlignCenter, text());
}

FmtButton::FmtButton(Look look, const QString& tooltip, QWidget* parent) : QAbstractButton(parent), look_(std::move(look)) {
    setToolTip(tooltip);
    setFixedSize(34, 30);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void FmtButton::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    update();
}

void FmtButton::paintEvent(QPaintEvent*) {
    const KTokens& t = lettraTheme().tokens;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (active_) {
        p.setPen(Qt::NoPen);
        p.setBrush(mailColor(t.accentWeak));
        p.drawRoundedRect(rect(), 7, 7);
    }
    const QColor ink = mailColor(active_ ? t.accentInk : t.muted);
    // An icon wins over the glyph: the early return means bold, italic and underline have no
    // effect on an icon button.
    if (!look_.icon.isEmpty()) {
        const QImage img = KIcon::image(look_.icon, 15, ink, devicePixelRatioF());
        p.drawImage(QRect((width() - 15) / 2, (height() - 15) / 2, 15, 15), img);
        return;
    }
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(look_.bold ? QFont::Bold : QFont::DemiBold);
    f.setItalic(look_.italic);
    f.setUnderline(look_.underline);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(rect(), Qt::AlignCenter, look_.glyph);
}

DashedLine::DashedLine(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) { setFixedHeight(1); }

void DashedLine::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

QList<std::pair<int, int>> DashedLine::dashes(int width) {
    QList<std::pair<int, int>> out;
    // The last dash is cut at the width: 8 gives [0, 3) and [6, 8), and 0 gives none.
    for (int x = 0; x < width; x += 6) out.append({x, std::min(x + 3, width)});
    return out;
}

void DashedLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (const auto& [a, b] : dashes(width())) p.fillRect(QRect(a, 0, b - a, 1), color_);
}

}  // namespace lettra
