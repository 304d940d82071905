/*
 * Paints the status text and the veil of the call screen and arranges its buttons.
 * CallStatusLine::set stores what to show, and sizeHint and paintEvent both build on contentWidth,
 * so what is measured and what is drawn have to change together. CallVeil fills its area and
 * shades both ends. CallControlsRow splits its buttons with rowsFor, which serves both the height
 * it reports and the positions place gives, so the two agree for a given width.
 */
#include "calls/call_session_parts.h"

#include "widgets/ui_style.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <algorithm>

namespace quilta {

namespace {

constexpr double kCallSpacing = 16;

bool callIsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Digits in cells of one width, so a ticking duration does not shift.
double callTabularWidth(const QFont& font, const QString& text) {
    // Every digit takes the width of the widest one, other characters their own, so 1:11 and 0:00
    // measure the same. callDrawTabular has to keep the same rule, or centred text would sit off
    // centre.
    const QFontMetricsF fm(font);
    double digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, fm.horizontalAdvance(QLatin1Char(c)));
    double w = 0;
    for (QChar c : text) w += callIsDigit(c) ? digit : fm.horizontalAdvance(c);
    return w;
}

void callDrawTabular(QPainter& p, const QFont& font, const QString& text, double x, const QRectF& row) {
    const QFontMetricsF fm(font);
    double digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, fm.horizontalAdvance(QLatin1Char(c)));
    p.setFont(font);
    for (QChar c : text) {
        const double w = callIsDigit(c) ? digit : fm.horizontalAdvance(c);
        p.drawText(QRectF(x, row.top(), w, row.height()), Qt::AlignCenter, QString(c));
        x += w;
    }
}

}  // namespace

CallStatusLine::CallStatusLine(QWidget* parent) : QWidget(parent) {
    spin_.setInterval(16);
    connect(&spin_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    spinClock_.start();
    followTextScale(this);
}

void CallStatusLine::set(const QString& text, CallPhase phase, const CallPalette& palette, bool overVideo) {
    if (text == text_ && phase == phase_ && palette == palette_ && overVideo == overVideo_) return;
    // Digits share one width, so a duration going from 0:59 to 1:00 keeps its size and needs just
    // a repaint, while 9:59 to 10:00 adds a character and asks the layout again. The palette
    // affects colours alone and is left out.
    const bool resize = phase != phase_ || overVideo != overVideo_ || text.size() != text_.size();
    text_ = text;
    phase_ = phase;
    palette_ = palette;
    overVideo_ = overVideo;
    // The timer just asks for repaints; the angle comes from spinClock_. Without animations the
    // ring is drawn still.
    if (phase_ == CallPhase::reconnecting && animationsEnabled()) spin_.start();
    else spin_.stop();
    if (resize) updateGeometry();
    update();
}

QFont CallStatusLine::font() const { return phase_ == CallPhase::active ? uiFont(17, 700) : uiFont(15, 500); }

QColor CallStatusLine::textColor() const {
    if (phase_ != CallPhase::active) return palette_.secondary;
    return overVideo_ ? QColor(Qt::white) : palette_.accent;
}

double CallStatusLine::contentWidth() const {
    double w = callTabularWidth(font(), text_);
    // These additions match the steps of x in paintEvent: 16 for the dot and its gap, 20 for the
    // ring and its gap.
    if (phase_ == CallPhase::active) w += 8 + 8;
    if (phase_ == CallPhase::reconnecting) w += 12 + 8;
    return w;
}

QSize CallStatusLine::sizeHint() const {
    const double pad = overVideo_ ? 14 : 0;
    const double h = std::max(lineHeight(font()), 12.0) + (overVideo_ ? 12 : 0);
    // Text 40 wide in a call over video gives 56 of content, 84 with the padding and 86 with the
    // spare 2; paintEvent splits the spare, so the content starts 15 from the pill's left edge.
    return QSize(int(std::ceil(contentWidth() + 2 * pad)) + 2, int(std::ceil(h)));
}

void CallStatusLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const double padX = overVideo_ ? 14 : 0;
    const double w = contentWidth();
    const QSize hint = sizeHint();
    const QRectF pill((width() - hint.width()) / 2.0, (height() - hint.height()) / 2.0, hint.width(), hint.height());
    if (overVideo_) {
        p.setPen(Qt::NoPen);
        p.setBrush(phase_ == CallPhase::active ? QColor::fromRgba(0xFF059669) : QColor(0, 0, 0, int(0.54 * 255)));
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    }
    const QColor color = textColor();
    double x = pill.left() + padX + (pill.width() - 2 * padX - w) / 2;
    const QRectF row(pill.left(), pill.top(), pill.width(), pill.height());
    if (phase_ == CallPhase::active) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(x + 4, row.center().y()), 4, 4);
        x += 16;
    } else if (phase_ == CallPhase::reconnecting) {
        // Half the 1.6 pen width is taken off each side so the stroke stays inside its 12 px box.
        const QRectF ring(x + 0.8, row.center().y() - 6 + 0.8, 12 - 1.6, 12 - 1.6);
        p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus turns
        // the ring clockwise, once a second: at 250 ms the start is -1440, or -90 degrees. A still
        // ring starts at the top.
        const int start = spin_.isActive() ? int(-(spinClock_.elapsed() % 1000) * 360 * 16 / 1000) : 90 * 16;
        p.drawArc(ring, start, 270 * 16);
        x += 20;
    }
    p.setPen(color);
    callDrawTabular(p, font(), text_, x, row);
}

CallVeil::CallVeil(double opacity, QWidget* parent) : QWidget(parent), opacity_(opacity) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CallVeil::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Adding 0.5 rounds instead of cutting: 0.18 gives alpha 46, not 45.
    p.fillRect(rect(), QColor(0, 0, 0, int(opacity_ * 255 + 0.5)));
    // Shades at the ends, at most a third of the height each.
    const int top = std::min(160, height() / 3);
    QLinearGradient topShade(0, 0, 0, top);
    topShade.setColorAt(0, QColor(0, 0, 0, 100));
    topShade.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRect(0, 0, width(), top), topShade);
    const int bottom = std::min(240, height() / 3);
    QLinearGradient bottomShade(0, height() - bottom, 0, height());
    bottomShade.setColorAt(0, QColor(0, 0, 0, 0));
    bottomShade.setColorAt(1, QColor(0, 0, 0, 150));
    p.fillRect(QRect(0, height() - bottom, width(), bottom), bottomShade);
}

CallControlsRow::CallControlsRow(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void CallControlsRow::setButtons(const QList<QWidget*>& buttons) {
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!buttons.contains(child)) child->hide();
    }
    buttons_ = buttons;
    for (QWidget* b : buttons_) {
        // setParent hides a widget, so show has to come after it.
        if (b->parentWidget() != this) b->setParent(this);
        b->show();
    }
    updateGeometry();
    // Called directly because new buttons may leave this widget's size as it was, and then no
    // resize event comes.
    place();
}

QList<QList<QWidget*>> CallControlsRow::rowsFor(int width) const {
    QList<QList<QWidget*>> rows;
    double used = 0;
    for (QWidget* b : buttons_) {
        const double w = b->sizeHint().width();
        // A button that does not fit with its gap opens a new row; one wider than the whole width
        // still gets placed. With 60 px buttons and a width of 300, four take 288 and the fifth,
        // needing 364, wraps.
        if (rows.isEmpty() || (used + kCallSpacing + w > width && !rows.last().isEmpty())) {
            rows.append(QList<QWidget*>());
            used = 0;
        } else {
            used += kCallSpacing;
        }
        rows.last().append(b);
        used += w;
    }
    return rows;
}

int CallControlsRow::heightForWidth(int width) const {
    const QList<QList<QWidget*>> rows = rowsFor(width);
    int h = 0;
    for (const QList<QWidget*>& row : rows) {
        int rowH = 0;
        for (QWidget* b : row) rowH = std::max(rowH, b->sizeHint().height());
        h += rowH;
    }
    return h + int(kCallSpacing) * std::max<int>(0, int(rows.size()) - 1);
}

QSize CallControlsRow::sizeHint() const {
    int w = 0;
    for (QWidget* b : buttons_) w += b->sizeHint().width();
    w += int(kCallSpacing) * std::max<int>(0, int(buttons_.size()) - 1);
    return QSize(w, heightForWidth(w));
}

QSize CallControlsRow::minimumSizeHint() const {
    int w = 0;
    for (QWidget* b : buttons_) w = std::max(w, b->sizeHint().width());
    return QSize(w, heightForWidth(w));
}

void CallControlsRow::resizeEvent(QResizeEvent*) { place(); }

void CallControlsRow::place() {
    int y = 0;
    for (const QList<QWidget*>& row : rowsFor(width())) {
        int rowW = 0;
        int rowH = 0;
        for (QWidget* b : row) {
            rowW += b->sizeHint().width();
            rowH = std::max(rowH, b->sizeHint().height());
        }
        // Spread evenly: equal space before, between and after the buttons.
        const double gap = std::max(kCallSpacing, double(width() - rowW) / double(row.size() + 1));
        // Three 60 px buttons in 400 leave 220, so gap and start are both 55. At 212 the gap is
        // held at 16 and start falls to 0; a button wider than the row also starts at 0 instead of
        // going negative.
        const double start = std::max(0.0, (width() - rowW - gap * (row.size() - 1)) / 2.0);
        double x = start;
        for (QWidget* b : row) {
            const QSize s = b->sizeHint();
            b->setGeometry(int(x), y + (rowH - s.height()) / 2, s.width(), s.height());
            x += s.width() + gap;
        }
        y += rowH + int(kCallSpacing);
    }
}

}  // namespace quilta
