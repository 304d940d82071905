/*
 * Supplies the calendar's drawing and hover helpers: day colours, the painted form of an item, a
 * delayed tooltip and the scroll state of a cell. The colour functions keep no state and take a
 * mark such as kcalMarkOf() returns. KCalItemLine derives a form from its item and paints it at a
 * fixed height from the top of the slot. KCalCellScroll gets its sizes through setExtent() and
 * movement through scrollBy(), and paint() then reads the stored offset and fade without changing
 * them.
 */
#include "kits/calendar/kcal_look.h"

#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QWidget>

#include <cmath>

namespace quilta {

namespace {
const QColor kKCalLightRed(0xFD, 0xF5, 0xF5);
const QColor kKCalRed(0xD9, 0x30, 0x25);
const QColor kKCalDarkGrey(0x3C, 0x40, 0x43);
const QColor kKCalLightBlue(0xF4, 0xF7, 0xFE);
const QColor kKCalBlue(0x1A, 0x73, 0xE8);

QFont kcalLineFont(int px, int weight = QFont::Normal) {
    QFont f;
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

void kcalDrawText(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& color,
                  bool strike, bool elide) {
    QFont f = font;
    f.setStrikeOut(strike);
    p.setFont(f);
    p.setPen(color);
    const QFontMetricsF fm(f);
    const QString shown = elide ? fm.elidedText(text, Qt::ElideRight, r.width()) : text;
    p.save();
    // Cuts off text that is not elided, such as a chip's title, at the edge of r.
    p.setClipRect(r);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    p.restore();
}

QPixmap kcalTinted(const QIcon& icon, int size, const QColor& color, qreal dpr) {
    QPixmap pm = icon.pixmap(QSize(size, size), dpr);
    // A null pixmap cannot be painted on; the icon form tests for it and draws a small square
    // instead.
    if (pm.isNull()) return pm;
    QPainter tp(&pm);
    // SourceIn keeps the icon's alpha and replaces its colours, so the fill takes the icon's
    // shape.
    tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tp.fillRect(pm.rect(), color);
    return pm;
}
}  // namespace

const KCalDayMark* kcalMarkOf(const KCalMarks& marks, const QDate& day) {
    const auto it = marks.constFind(kcalKey(day));
    // Points into marks, so it holds only while marks exists and is not changed.
    return it == marks.constEnd() ? nullptr : &it.value();
}

std::optional<QColor> kcalDayBg(const QDate& day, const KCalDayMark* mark, const KCalWeekdays& open) {
    const int w = kcalWeekday(day);
    // A mark overrules the weekday both ways: a holiday is tinted even on an open day, and a
    // Saturday marked as no holiday loses its blue.
    if (mark) return mark->isHoliday ? std::optional<QColor>(kKCalLightRed) : std::nullopt;
    if (open.contains(w)) return std::nullopt;
    if (w == 0) return kKCalLightRed;
    if (w == 6) return kKCalLightBlue;
    return std::nullopt;
}

QColor kcalDayColor(const QDate& day, const KCalDayMark* mark, const KCalWeekdays& open) {
    const int w = kcalWeekday(day);
    // Tests in the same order as kcalDayBg(), so that text and background agree; a change of order
    // belongs in both.
    if (mark) return mark->isHoliday ? kKCalRed : kKCalDarkGrey;
    if (open.contains(w)) return kKCalDarkGrey;
    if (w == 0) return kKCalRed;
    if (w == 6) return kKCalBlue;
    return kKCalDarkGrey;
}

QString kcalTooltipText(const KCalItem& item) {
    return item.subtitle.isEmpty() ? item.title : item.title + u'\n' + item.subtitle;
}

QString kcalTooltipMarkup(const QString& plain) {
    if (plain.isEmpty()) return plain;
    // Escaping comes first, or the inserted line-break tags would be escaped too and shown as
    // text. The pre style keeps long lines from being wrapped.
    return QStringLiteral("<p style='white-space:pre'>") + plain.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))
           + QStringLiteral("</p>");
}

KCalItemLine::Form KCalItemLine::form() const {
    // The order settles overlaps: compact wins over everything, all-day wins over deadline, and a
    // deadline with a time still gets the icon form.
    if (compact) return Form::Chip;
    if (item.allDay) return Form::Bar;
    if (item.deadline || !item.timed) return Form::Icon;
    return Form::Timed;
}

void KCalItemLine::paint(QPainter& p, const QRectF& slot) const {
    p.save();
    // Multiplied into the painter's current opacity, so an outer fade is kept.
    if (item.closed) p.setOpacity(p.opacity() * 0.6);
    p.setRenderHint(QPainter::Antialiasing);
    const bool strike = item.closed;
    switch (form()) {
    case Form::Chip: {
        const QRectF r(slot.left(), slot.top(), slot.width(), 15);
        QColor wash = item.accent;
        const double a = 0.14;
        // Mixes 14% of the accent into white as an opaque colour: a channel of 0 becomes 0.86 and
        // a channel of 1 stays 1.
        wash = QColor::fromRgbF(1 - a + a * wash.redF(), 1 - a + a * wash.greenF(), 1 - a + a * wash.blueF());
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawRoundedRect(r, 3, 3);
        kcalDrawText(p, r.adjusted(4, 0, -2, 0), item.title, kcalLineFont(10), QColor(0x20, 0x21, 0x24), strike, false);
        break;
    }
    case Form::Bar: {
        const QRectF r(slot.left(), slot.top(), slot.width(), 19);
        QColor fill = item.accent;
        if (past) fill.setAlphaF(fill.alphaF() * 0.8);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, 4, 4);
        kcalDrawText(p, r.adjusted(6, 0, -6, 0), item.title, kcalLineFont(12, QFont::DemiBold), Qt::white, strike, true);
        break;
    }
    case Form::Icon: {
        const QRectF r(slot.left(), slot.top(), slot.width(), 19);
        const QPixmap pm = kcalTinted(item.icon, 12, item.accent, p.device() ? p.device()->devicePixelRatioF() : 1.0);
        const QRectF iconRect(r.left() + 2, r.center().y() - 6, 12, 12);
        // The source rectangle is in device pixels, 24 wide for a 12-pixel icon at a ratio of 2,
        // and is scaled into the logical target.
        if (!pm.isNull()) p.drawPixmap(iconRect, pm, pm.rect());
        else {
            p.setPen(Qt::NoPen);
            p.setBrush(item.accent);
            p.drawRoundedRect(iconRect.adjusted(2, 2, -2, -2), 2, 2);
        }
        const QColor c = past ? QColor(0x5F, 0x63, 0x68) : kKCalDarkGrey;
        kcalDrawText(p, QRectF(iconRect.right() + 5, r.top(), r.right() - iconRect.right() - 5, 19), item.title,
                     kcalLineFont(12), c, strike, true);
        break;
    }
    case Form::Timed: {
        const QRectF r(slot.left(), slot.top(), slot.width(), 19);
        p.setPen(Qt::NoPen);
        p.setBrush(item.accent);
        p.drawEllipse(QRectF(r.left() + 2, r.center().y() - 4, 8, 8));
        const QFont tf = kcalLineFont(12, QFont::DemiBold);
        const QString time = labels.time(item.start);
        const double tw = QFontMetricsF(tf).horizontalAdvance(time);
        const double tx = r.left() + 2 + 8 + 5;
        // The extra pixel leaves room for a fractional text width, and the inner max keeps the
        // width from going negative in a narrow slot.
        kcalDrawText(p, QRectF(tx, r.top(), std::min(tw + 1, std::max(0.0, r.right() - tx)), 19), time, tf, item.accent,
                     false, false);
        // Counted from the full time width even when the time was cut, so in a narrow slot x
        // passes the right edge and the title is left out.
        const double x = tx + tw + 5;
        const QColor c = past ? QColor(0x5F, 0x63, 0x68) : QColor(0x20, 0x21, 0x24);
        if (x < r.right()) kcalDrawText(p, QRectF(x, r.top(), r.right() - x, 19), item.title, kcalLineFont(12), c, strike, true);
        break;
    }
    }
    p.restore();
}

KCalHoverTip::KCalHoverTip(QWidget* owner, int delayMs) : QObject(owner), owner_(owner) {
    timer_.setSingleShot(true);
    timer_.setInterval(delayMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!text_.isEmpty()) QToolTip::showText(pos_, kcalTooltipMarkup(text_), owner_);
    });
}

void KCalHoverTip::hover(const QString& key, const QString& plain, const QPoint& globalPos) {
    // Within one target only the position follows the pointer; the delay runs on and text_ keeps
    // its first value.
    if (key == key_) {
        pos_ = globalPos;
        return;
    }
    key_ = key;
    text_ = key.isEmpty() ? QString() : plain;
    pos_ = globalPos;
    QToolTip::hideText();
    // An empty key or text cancels a pending tip. Otherwise start() begins the delay anew, so
    // crossing items faster than the delay shows no tip.
    if (text_.isEmpty()) timer_.stop();
    else timer_.start();
}

// Adds two pixels to the content: a height of 100 in a viewport of 60 scrolls by up to 42.
double KCalCellScroll::maxOffset() const { return std::max(0.0, content_ + 2 - viewport_); }

bool KCalCellScroll::setExtent(double viewport, double lines) {
    viewport_ = std::max(0.0, viewport);
    content_ = std::max(0.0, lines);
    // The content may have shrunk or the viewport grown, so the offset is pulled back into range
    // before check() uses it.
    offset_ = std::clamp(offset_, 0.0, maxOffset());
    // The result reports a change of the fade only, not of the offset.
    return check();
}

bool KCalCellScroll::scrollBy(double dy) {
    const double next = std::clamp(offset_ + dy, 0.0, maxOffset());
    if (next == offset_) return false;
    offset_ = next;
    check();
    return true;
}

bool KCalCellScroll::check() {
    const double max = maxOffset();
    // The fade shows that content remains below: with a maximum of 42 it stays on while the offset
    // is under 40.
    const bool next = std::isfinite(max) && std::isfinite(offset_) && max > 0 && offset_ < max - 2;
    if (next == fade_) return false;
    fade_ = next;
    return true;
}

void KCalCellScroll::paint(QPainter& p, const QRectF& rect, const std::function<void(QPainter&)>& content) const {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    const bool bar = maxOffset() > 0;
    auto drawInto = [&](QPainter& q, const QPointF& origin) {
        q.save();
        q.setClipRect(QRectF(origin, rect.size()));
        // content draws as if unscrolled, with its top at 0.
        q.translate(origin.x(), origin.y() - offset_);
        content(q);
        q.restore();
        if (bar) {
            const double h = rect.height();
            const double total = content_ + 2;
            // The thumb takes the visible share of the track: h = 60 and total = 102 give 35.3
            // pixels, and 12 is the least.
            const double thumbH = std::max(12.0, h * h / total);
            const double y = origin.y() + (h - thumbH) * (offset_ / maxOffset());
            q.save();
            q.setRenderHint(QPainter::Antialiasing);
            q.setPen(Qt::NoPen);
            q.setBrush(QColor(0xC4, 0xC7, 0xCC));
            q.drawRoundedRect(QRectF(origin.x() + rect.width() - 6, y, 6, thumbH), 3, 3);
            q.restore();
        }
    };
    if (!fade_) {
        drawInto(p, rect.topLeft());
        return;
    }
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The mask erases pixels, so it needs a layer of its own; on p it would also erase what is
    // already painted there. The minimum of one pixel avoids a null image for tiny rectangles.
    QImage layer((rect.size() * dpr).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        // The inner block ends this painter before the layer is drawn onto p.
        QPainter lp(&layer);
        lp.setOpacity(1.0);
        drawInto(lp, QPointF(0, 0));
        const double h = rect.height();
        QLinearGradient mask(0, 0, 0, h);
        mask.setColorAt(0, Qt::black);
        // Opaque down to the last 16 pixels: h = 80 puts the stop at 64 / 80 = 0.8, and below 16
        // the fade spans the full height.
        mask.setColorAt(h > 0 ? std::max(h - 16, 0.0) / h : 0, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        // DestinationIn scales the layer by the mask's alpha, so the scroll thumb fades along with
        // the content.
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        lp.fillRect(QRectF(0, 0, rect.width(), h), mask);
    }
    p.drawImage(rect.topLeft(), layer);
}

}  // namespace quilta
