/*
 * Shows the given days as columns with fixed heads, a strip below them and an hour grid that
 * scrolls under both. setInput() stores the host's data and rebuild() derives sorted per-day lists
 * and blocks from it; painting, hit testing and the rect queries then read only those, with the
 * same offsets, so what is drawn and what is hit agree. Taps and long presses are recognised by
 * the tap tracker and resolved through hitTest() at the press position before a host callback
 * runs.
 */
#include "kits/calendar/kcal_week_view.h"

#include "widgets/rows.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtGui/QWheelEvent>

#include <algorithm>

namespace quilta {

namespace {
// Pixel sizes are whole numbers in Qt, so halves round up: 10.5 becomes 11 and 11.5 becomes 12.
QFont kcalWeekFont(double px, int weight = QFont::Normal) {
    QFont f;
    f.setPixelSize(int(px + 0.5));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}
const QColor kKCalWeekLine(0xE3, 0xE5, 0xE8);
const QColor kKCalWeekGrey(0x5F, 0x63, 0x68);
// Mixes `c` over white with weight `a` into an opaque colour: at 0.16 a channel of 0 becomes 0.84.
// Being opaque, a block's fill hides the hour lines and day tint beneath it.
QColor kcalOver(const QColor& c, double a) {
    return QColor::fromRgbF(1 - a + a * c.redF(), 1 - a + a * c.greenF(), 1 - a + a * c.blueF());
}
}  // namespace

KCalWeekView::KCalWeekView(KCalInput input, QList<QDate> days, QWidget* parent)
    : QWidget(parent), taps_(new TapTracker(this)), tip_(new KCalHoverTip(this, 600)) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setInput(std::move(input), std::move(days));
    // The hit is looked up when the tap is reported, but at the point where the press began, so a
    // small slip of the pointer doesn't change the target. Strip lines and blocks share one
    // callback, which gets the host's own item and not the display copy.
    connect(taps_, &TapTracker::tapped, this, [this] {
        const Hit h = hitTest(pressPos_);
        if (h.kind == Hit::DayHead && in_.onOpenDay) in_.onOpenDay(h.day);
        else if ((h.kind == Hit::Block || h.kind == Hit::StripLine) && h.item && in_.onItemTap) in_.onItemTap(*h.item);
    });
    // Long press and secondary tap do the same: they offer a new item on that day, also when they
    // land on an existing block. Only the date is passed on, not the hour.
    auto create = [this] {
        const Hit h = hitTest(pressPos_);
        if (in_.onCreateAt && (h.kind == Hit::Column || h.kind == Hit::Block)) in_.onCreateAt(h.day);
    };
    connect(taps_, &TapTracker::longPressed, this, create);
    connect(taps_, &TapTracker::secondaryTapped, this, create);
}

void KCalWeekView::setInput(KCalInput input, QList<QDate> days) {
    in_ = std::move(input);
    days_ = std::move(days);
    // The rebuild must come first: setGridOffset() clamps against the height of the new hour
    // range. Passing the current offset back keeps the scroll position unless the new grid is too
    // short for it.
    rebuild();
    setGridOffset(gridOffset_);
    update();
}

void KCalWeekView::rebuild() {
    // One range for all days, taken before any day is placed, so that the hour lines of all
    // columns line up and kcalPlaceDay() can count from hours_.first.
    hours_ = kcalHourRange(in_.items);
    cols_.clear();
    stripRows_ = 0;
    for (const QDate& d : days_) {
        Day day;
        day.date = d;
        QList<std::pair<KCalItem, int>> strip, grid;
        // `k` travels with each copy because sorting loses the host's order; it later leads back
        // to the item in in_.items. A grid item belongs to its start day only, while a strip item
        // is repeated on each day it covers: one from Monday to Wednesday gives three lines.
        for (int k = 0; k < in_.items.size(); ++k) {
            const KCalItem& i = in_.items[k];
            if (kcalInGrid(i)) {
                if (i.startDay() == d) grid << std::pair{i, k};
            } else if (i.startDay() <= d && d <= i.endDay()) {
                strip << std::pair{i.endDay() > i.startDay() ? kcalStripCopy(i) : i, k};
            }
        }
        const auto byItem = [](const auto& a, const auto& b) { return kcalLess(a.first, b.first); };
        // The sort is stable, so items that kcalLess() ranks equal stay in the host's order and
        // don't swap places between rebuilds. Strip items are sorted as the copies that will be
        // drawn.
        std::stable_sort(grid.begin(), grid.end(), byItem);
        std::stable_sort(strip.begin(), strip.end(), byItem);
        for (const auto& [item, k] : grid) {
            day.grid << item;
            day.gridSource << k;
        }
        for (const auto& [item, k] : strip) {
            day.strip << item;
            day.stripSource << k;
        }
        day.blocks = kcalPlaceDay(day.grid, hours_.first);
        // The fullest day sets the strip height for all columns, so that the grid starts at one
        // common line.
        stripRows_ = std::max(stripRows_, int(day.strip.size()));
        cols_ << day;
    }
}

double KCalWeekView::stripHeight() const {
    // An empty strip takes no room at all. Otherwise 6 px are added for the 3 px margins above and
    // below the lines, and the 88 px cap keeps a crowded day from pushing the grid away; the wheel
    // reaches the rest.
    if (stripRows_ == 0) return 0;
    return std::min(88.0, stripRows_ * KCalItemLine::slotHeight(false) + 6);
}

double KCalWeekView::columnWidth() const {
    return days_.isEmpty() ? 0 : (width() - kGutter) / days_.size();
}

void KCalWeekView::setGridOffset(double y) {
    const double view = height() - gridTop();
    // Twelve hours make 528 px, so a 400 px view can scroll by 128. When the view is taller than
    // the grid, the inner max gives 0 and keeps the clamp's bounds in order.
    gridOffset_ = std::clamp(y, 0.0, std::max(0.0, hours_.height() - view));
}

QRectF KCalWeekView::columnRect(const QDate& day) const {
    const int c = int(days_.indexOf(day));
    if (c < 0) return {};
    return QRectF(kGutter + c * columnWidth(), gridTop() - gridOffset_, columnWidth(), hours_.height());
}

// Compares ids in the order of the columns and returns the first match, moved by the current
// scroll offset, so the result may lie outside the visible area.
QRectF KCalWeekView::blockRect(const QString& id) const {
    for (int c = 0; c < cols_.size(); ++c)
        for (const KCalBlock& b : cols_[c].blocks.blocks)
            if (cols_[c].grid[b.item].id == id)
                return kcalBlockRect(b, cols_[c].blocks.columns, columnWidth())
                    .translated(kGutter + c * columnWidth(), gridTop() - gridOffset_);
    return {};
}

// Tests the layers from the top down: head, strip, then grid, since the grid scrolls beneath the
// other two. The returned item points into in_.items and is valid only until setInput() replaces
// that list. The day is already set when a strip miss returns, so callers must look at `kind`
// first.
KCalWeekView::Hit KCalWeekView::hitTest(const QPointF& pos) const {
    Hit h;
    if (pos.x() < kGutter || days_.isEmpty() || pos.x() >= width()) return h;
    // The early return has ruled out the gutter and an empty day list, so the width is above zero
    // here. The clamp catches rounding at the right edge, which could otherwise give an index one
    // past the last day.
    const int c = std::clamp(int((pos.x() - kGutter) / columnWidth()), 0, int(days_.size()) - 1);
    h.day = days_[c];
    const Day& day = cols_[c];
    if (pos.y() < kHead) {
        h.kind = Hit::DayHead;
        return h;
    }
    if (pos.y() < gridTop()) {
        const int i = int((pos.y() - kHead - 3 + stripOffset_) / KCalItemLine::slotHeight(false));
        if (i >= 0 && i < day.strip.size()) {
            h.kind = Hit::StripLine;
            h.item = &in_.items[day.stripSource[i]];
        }
        return h;
    }
    const QPointF local = pos - QPointF(kGutter + c * columnWidth(), gridTop() - gridOffset_);
    // Runs backwards because blocks are painted in list order: where two overlap, the one drawn
    // last is on top and has to win.
    for (int k = int(day.blocks.blocks.size()) - 1; k >= 0; --k) {
        const KCalBlock& b = day.blocks.blocks[k];
        if (kcalBlockRect(b, day.blocks.columns, columnWidth()).contains(local)) {
            h.kind = Hit::Block;
            h.item = &in_.items[day.gridSource[b.item]];
            return h;
        }
    }
    // Where the widget is taller than the hour range, the empty space below the last hour hits
    // nothing.
    if (local.y() >= 0 && local.y() < hours_.height()) h.kind = Hit::Column;
    return h;
}

void KCalWeekView::paintEvent(QPaintEvent*) {
    // Clamps again before drawing, since the height may have changed since the last call; a taller
    // widget would otherwise leave a gap below the last hour.
    setGridOffset(gridOffset_);
    QPainter p(this);
    // The widget is set to opaque painting, so Qt doesn't clear the background and each pixel has
    // to be filled here.
    p.fillRect(rect(), Qt::white);
    const double cw = columnWidth();
    const double gt = gridTop();
    // Hour grid.
    p.save();
    p.setClipRect(QRectF(0, gt, width(), height() - gt));
    const double top = gt - gridOffset_;
    p.setFont(kcalWeekFont(10.5));
    p.setPen(kKCalWeekGrey);
    // Labels start one hour after the first, because a label is centred on its line and the
    // topmost one would be cut by the clip at gridTop().
    for (int k = hours_.first + 1; k <= hours_.last; ++k) {
        const double y = top + (k - hours_.first) * kKCalHourPx;
        p.drawText(QRectF(0, y - 7, kGutter - 8, 14), Qt::AlignRight | Qt::AlignTop, in_.labels->hour(k));
    }
    for (int c = 0; c < cols_.size(); ++c) paintColumn(p, c, top);
    p.restore();
    // Heads and strip stay in place.
    p.fillRect(QRectF(0, 0, width(), gt), Qt::white);
    for (int c = 0; c < cols_.size(); ++c) paintHead(p, c);
    p.setPen(kKCalWeekLine);
    p.drawLine(QPointF(0, kHead - 0.5), QPointF(width(), kHead - 0.5));
    if (stripRows_ > 0) {
        p.setFont(kcalWeekFont(11));
        p.setPen(kKCalWeekGrey);
        p.drawText(QRectF(0, kHead + 3, kGutter - 8, 16), Qt::AlignRight | Qt::AlignTop, in_.labels->allDay());
        for (int c = 0; c < cols_.size(); ++c) {
            const Day& day = cols_[c];
            const bool past = day.date < in_.today;
            p.save();
            const QRectF area(kGutter + c * cw + 2, kHead + 3, cw - 4, stripHeight() - 6);
            // The clip keeps lines moved by the strip offset out of the head and the grid, and
            // long titles out of the next column.
            p.setClipRect(area);
            for (int i = 0; i < day.strip.size(); ++i)
                KCalItemLine{day.strip[i], *in_.labels, past, false}.paint(
                    p, QRectF(area.left(), area.top() + i * 20 - stripOffset_, area.width(), 20));
            p.restore();
        }
        p.setPen(kKCalWeekLine);
        p.drawLine(QPointF(0, gt - 0.5), QPointF(width(), gt - 0.5));
    }
}

void KCalWeekView::paintHead(QPainter& p, int c) {
    const Day& day = cols_[c];
    const QDate d = day.date;
    const double cw = columnWidth();
    const QRectF r(kGutter + c * cw, 0, cw, kHead);
    const KCalDayMark* mark = kcalMarkOf(in_.marks, d);
    const bool today = d == in_.today;
    if (const auto bg = kcalDayBg(d, mark, in_.openWeekdays)) p.fillRect(r, *bg);
    const QColor dayColor = kcalDayColor(d, mark, in_.openWeekdays);
    p.setFont(kcalWeekFont(11.5, QFont::DemiBold));
    p.setPen(today ? QColor(0x1A, 0x73, 0xE8) : dayColor);
    p.drawText(QRectF(r.left(), 3, cw, 16), Qt::AlignCenter, in_.labels->weekdayShort(kcalWeekday(d)));
    const QRectF circle(r.center().x() - 15, 20, 30, 30);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (today) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1A, 0x73, 0xE8));
        p.drawEllipse(circle);
    }
    p.setFont(kcalWeekFont(17, QFont::DemiBold));
    p.setPen(today ? QColor(Qt::white) : dayColor);
    p.drawText(circle, Qt::AlignCenter, QString::number(d.day()));
    p.restore();
    // The third line of the head: the holiday's name in the mark's own colour, or the workday
    // label for a mark that isn't a holiday.
    if (mark) {
        const QFont f = kcalWeekFont(10.5, QFont::DemiBold);
        p.setFont(f);
        p.setPen(mark->isHoliday ? mark->color : QColor(0x13, 0x73, 0x33));
        const QString t = mark->isHoliday ? mark->name : in_.labels->workday();
        p.drawText(QRectF(r.left() + 2, 52, cw - 4, 16), Qt::AlignCenter,
                   QFontMetricsF(f).elidedText(t, Qt::ElideRight, cw - 4));
    }
}

void KCalWeekView::paintColumn(QPainter& p, int c, double top) {
    const Day& day = cols_[c];
    const double cw = columnWidth();
    const double left = kGutter + c * cw;
    const QRectF col(left, top, cw, hours_.height());
    const KCalDayMark* mark = kcalMarkOf(in_.marks, day.date);
    if (const auto bg = kcalDayBg(day.date, mark, in_.openWeekdays)) {
        // The tint is weaker here than in the head; the save and restore keep the opacity from
        // reaching the lines and blocks drawn next.
        p.save();
        p.setOpacity(0.6);
        p.fillRect(col, *bg);
        p.restore();
    }
    p.setPen(kKCalWeekLine);
    p.drawLine(QPointF(left + 0.5, top), QPointF(left + 0.5, col.bottom()));
    for (int k = hours_.first; k <= hours_.last; ++k) {
        const double y = top + (k - hours_.first) * kKCalHourPx + 0.5;
        p.drawLine(QPointF(left, y), QPointF(left + cw, y));
    }
    const bool past = day.date < in_.today;
    for (const KCalBlock& b : day.blocks.blocks) {
        const KCalItem& i = day.grid[b.item];
        const QRectF r = kcalBlockRect(b, day.blocks.columns, cw).translated(left, top);
        // In very narrow columns the 4 px margin leaves no width, so there is nothing to draw.
        if (r.height() <= 0 || r.width() <= 0) continue;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(r, 5, 5);
        // The clip rounds the corners of the fill and the accent bar together, and cuts off text
        // that is too tall.
        p.setClipPath(shape);
        p.fillRect(r, kcalOver(i.accent, past ? 0.10 : 0.16));
        p.fillRect(QRectF(r.left(), r.top(), 3, r.height()), i.accent);
        const QRectF inner = r.adjusted(3 + 5, 2, -4, -2);
        const QFont tf = kcalWeekFont(10.5, QFont::Bold);
        QFont nf = kcalWeekFont(11.5);
        nf.setStrikeOut(i.closed);
        const QString time = in_.labels->time(i.start);
        // Chooses between two forms by inner height. An hour gives 44 - 2 - 4 = 38 px, so the time
        // stands above the title; half an hour gives 22 - 2 - 4 = 16 px, so both share one row.
        if (inner.height() >= 32) {
            p.setFont(tf);
            p.setPen(i.accent);
            p.drawText(QRectF(inner.left(), inner.top(), inner.width(), 14), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(tf).elidedText(time, Qt::ElideRight, inner.width()));
            p.setFont(nf);
            p.setPen(QColor(0x20, 0x21, 0x24));
            const QFontMetricsF fm(nf);
            const int maxLines = std::clamp(int((inner.height() - 14) / fm.lineSpacing()), 1, 3);
            QTextLayout layout(i.title, nf);
            layout.beginLayout();
            double y = inner.top() + 14;
            QStringList lines;
            int start = 0;
            for (int n = 0; n < maxLines; ++n) {
                QTextLine line = layout.createLine();
                if (!line.isValid()) break;
                line.setLineWidth(inner.width());
                start = line.textStart();
                lines << i.title.mid(start, line.textLength());
            }
            layout.endLayout();
            // The last line that fits is cut again from its own start to the end of the whole
            // title, so that text which had no room ends in an ellipsis and doesn't vanish
            // unnoticed.
            if (!lines.isEmpty()) lines.last() = fm.elidedText(i.title.mid(start), Qt::ElideRight, inner.width());
            for (const QString& l : lines) {
                p.drawText(QRectF(inner.left(), y, inner.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, l.trimmed());
                y += fm.lineSpacing();
            }
        } else {
            // Time and title share the row 4 to 5, with a 4 px gap between them.
            const double tw = (inner.width() - 4) * 4 / 9, nw = (inner.width() - 4) * 5 / 9;
            p.setFont(tf);
            p.setPen(i.accent);
            p.drawText(QRectF(inner.left(), inner.top(), tw, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(tf).elidedText(time, Qt::ElideRight, tw));
            p.setFont(nf);
            p.setPen(QColor(0x20, 0x21, 0x24));
            p.drawText(QRectF(inner.left() + tw + 4, inner.top(), nw, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(nf).elidedText(i.title, Qt::ElideRight, nw));
        }
        p.restore();
    }
    // Now line, over the blocks, only in today's column inside the grid's hours.
    if (in_.now.isValid() && in_.now.date() == day.date) {
        const int h = in_.now.time().hour();
        if (h >= hours_.first && h <= hours_.last) {
            // With a grid from 8:00, 10:30 lies 150 minutes down, at 110 px; the 1 px less centres
            // the 2 px line on that spot. The dot reaches 4 px into the column to the left, which
            // is already painted and so can't cover it.
            const double y = top + ((h - hours_.first) * 60 + in_.now.time().minute()) / 60.0 * kKCalHourPx - 1;
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xD9, 0x30, 0x25));
            p.drawEllipse(QRectF(left - 4, y - 3, 8, 8));
            p.fillRect(QRectF(left, y, cw, 2), QColor(0xD9, 0x30, 0x25));
            p.restore();
        }
    }
}

void KCalWeekView::wheelEvent(QWheelEvent* e) {
    // One wheel notch is 120 units and moves by 44 px, exactly one hour of the grid. Turning up
    // gives a negative step, towards the start of the day.
    const double dy = -e->angleDelta().y() / 120.0 * 44;
    if (e->position().y() >= kHead && e->position().y() < gridTop()) {
        // The strip scrolls only by what its cap hides: six lines need 126 px, so at 88 px the
        // offset ends at 38.
        const double maxOff = std::max(0.0, stripRows_ * 20.0 + 6 - stripHeight());
        const double next = std::clamp(stripOffset_ + dy, 0.0, maxOff);
        if (next != stripOffset_) {
            stripOffset_ = next;
            update();
        }
    } else {
        const double before = gridOffset_;
        setGridOffset(gridOffset_ + dy);
        if (before != gridOffset_) update();
    }
    // Accepted even at the end of the range, so that a scrolling parent doesn't start to move.
    e->accept();
}

void KCalWeekView::mousePressEvent(QMouseEvent* e) {
    // Stored before the tracker sees the event, because the handlers connected in the constructor
    // read it.
    pressPos_ = e->position();
    taps_->press(e);
}

void KCalWeekView::mouseMoveEvent(QMouseEvent* e) {
    taps_->move(e);
    const Hit h = hitTest(e->position());
    // Day, id and kind form the hover key, so the lines of one multi-day item in two columns count
    // as different targets.
    if ((h.kind == Hit::Block || h.kind == Hit::StripLine) && h.item)
        tip_->hover(kcalKey(h.day) + u'/' + h.item->id + u'/' + QString::number(h.kind), kcalTooltipText(*h.item),
                    e->globalPosition().toPoint());
    else tip_->leave();
    setCursor(h.kind == Hit::DayHead && in_.onOpenDay ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void KCalWeekView::mouseReleaseEvent(QMouseEvent* e) { taps_->release(e); }

void KCalWeekView::leaveEvent(QEvent*) { tip_->leave(); }

bool KCalWeekView::event(QEvent* e) {
    // Swallows Qt's own tooltip request, so that tip_ alone decides when a tip shows.
    if (e->type() == QEvent::ToolTip) return true;
    return QWidget::event(e);
}

}  // namespace quilta
