/*
 * Shows a month as a scrollable grid with multi-day bars, single-day item lines, hover tooltips
 * and taps. regroup() sorts the items into day lists and packed week bars; relayout() then derives
 * row heights and scroll extents from the widget's size. Painting, hit testing and the wheel all
 * go through ensureLayout() and the same rectangle functions, so they agree on where things are.
 * There are two levels of scrolling: the lines inside a cell and, when six rows do not fit, the
 * whole grid by gridOffset_. Mouse events feed the tap tracker, whose signals look up the stored
 * press position.
 */
#include "kits/calendar/kcal_month_view.h"

#include "widgets/rows.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <algorithm>

namespace quilta {

namespace {
QFont kcalMonthFont(int px, int weight) {
    QFont f;
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}
const QColor kKCalMonthGridLine(0xE3, 0xE5, 0xE8);
}  // namespace

KCalMonthView::KCalMonthView(KCalInput input, QWidget* parent)
    : QWidget(parent), in_(std::move(input)), taps_(new TapTracker(this)), tip_(new KCalHoverTip(this, 600)) {
    setMouseTracking(true);
    // Tells Qt not to clear the background, so paintEvent() has to fill the whole exposed area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    regroup();
    connect(taps_, &TapTracker::tapped, this, [this] {
        const Hit h = hitTest(pressPos_);
        if (h.kind == Hit::DayLabel && in_.onOpenDay) in_.onOpenDay(h.day);
        else if ((h.kind == Hit::Bar || h.kind == Hit::Line) && h.item && in_.onItemTap) in_.onItemTap(*h.item);
    });
    // Shared by long press and secondary tap. Bars, lines and labels carry a day as well, so
    // creating works on top of them; the weekday header gives None and is left out.
    auto create = [this] {
        if (!in_.onCreateAt) return;
        const Hit h = hitTest(pressPos_);
        if (h.kind != Hit::None && h.day.isValid()) in_.onCreateAt(h.day);
    };
    connect(taps_, &TapTracker::longPressed, this, create);
    connect(taps_, &TapTracker::secondaryTapped, this, create);
}

// Splits the items in two: those within one day go to dayLists_ under their day key, the longer
// ones to multi_, so no item shows up both as a line and as a bar. The cell scroll states start
// afresh here, without any extent until relayout() sets it.
void KCalMonthView::regroup() {
    ++rebuilds_;
    columns_ = kcalMonthColumns(in_.workdaysOnly);
    gridStart_ = kcalGridStart(in_.anchor);
    dayLists_.clear();
    for (const KCalItem& i : in_.items)
        if (!(i.endDay() > i.startDay())) dayLists_[kcalKey(i.startDay())] << i;
    for (auto it = dayLists_.begin(); it != dayLists_.end(); ++it) std::stable_sort(it->begin(), it->end(), kcalLess);
    multi_ = kcalMultiDayItems(in_.items);
    // The bars hold indexes into multi_, so multi_ and weeks_ have to be rebuilt together.
    for (int r = 0; r < 6; ++r) weeks_[r] = kcalPackWeek(multi_, gridStart_.addDays(7 * r), columns_);
    // One state for each of the 42 grid days, hidden weekends included, so the index is the day's
    // distance from gridStart_ whatever the columns.
    scrolls_ = QList<KCalCellScroll>(42);
}

int KCalMonthView::reservedLanes(int row) const {
    ensureLayout();
    return kcalReservedLanes(weeks_[row].lanes, geo_.compact); }

// columns_ holds weekday numbers, not positions: with workdays only, column 0 is weekday 1, the
// Monday.
QDate KCalMonthView::dayAt(int row, int col) const { return gridStart_.addDays(7 * row + columns_[col]); }

// Reads geo_ and gridOffset_ as they are, so callers have to ensure the layout first. The result
// is in widget coordinates with the grid scroll already taken off.
QRectF KCalMonthView::cellRectAt(int row, int col) const {
    const double cw = double(width()) / columns_.size();
    return QRectF(col * cw, KCalMonthGeometry::kHeader + row * geo_.rowHeight - gridOffset_, cw, geo_.rowHeight);
}

QRectF KCalMonthView::cellRect(const QDate& day) const {
    ensureLayout();
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < columns_.size(); ++c)
            if (dayAt(r, c) == day) return cellRectAt(r, c);
    return {};
}

const KCalCellScroll& KCalMonthView::cellScroll(const QDate& day) const {
    ensureLayout();
    const int idx = int(gridStart_.daysTo(day));
    // A day outside the grid gets the state of the first or last day rather than an index out of
    // range.
    return scrolls_[std::clamp(idx, 0, 41)];
}

QRectF KCalMonthView::linesRect(int row, int col) const {
    const QRectF c = cellRectAt(row, col);
    // Starts below the label row and the reserved lanes. In a row of 104 px with two lanes the
    // lines begin at 68 and get 35 px, the last pixel being left to the grid line.
    const double top = c.top() + 26 + 21 * reservedLanes(row);
    return QRectF(c.left() + 3, top, c.width() - 6, std::max(0.0, c.bottom() - 1 - top));
}

QRectF KCalMonthView::labelRect(int row, int col) const {
    const QDate d = dayAt(row, col);
    const QString text = d.day() == 1 ? in_.labels->firstOfMonth(d) : QString::number(d.day());
    const QRectF c = cellRectAt(row, col);
    const double tw = QFontMetricsF(kcalMonthFont(12, QFont::DemiBold)).horizontalAdvance(text) + 12;
    // At least 22 px wide, but no more than 60 % of the cell, which leaves room for the holiday
    // name. paintCell() shrinks the text when this cap applies.
    const double w = std::min(std::max(22.0, tw), c.width() * 0.6);
    return QRectF(c.left() + 4, c.top() + 2, w, 22);
}

// Lets geometry queries work before the first resize event. Only a change of size triggers a new
// layout.
void KCalMonthView::ensureLayout() const {
    if (laidOut_ != size()) const_cast<KCalMonthView*>(this)->relayout();
}

void KCalMonthView::relayout() {
    // Has to come first: linesRect() below calls reservedLanes(), which calls ensureLayout(), and
    // with the old size still stored that would start relayout() again without end.
    laidOut_ = size();
    geo_ = kcalMonthGeometry(width(), height());
    const double maxOff = std::max(0.0, KCalMonthGeometry::kHeader + 6 * geo_.rowHeight - height());
    // A taller widget has less to scroll, so the old offset is pulled back into range, or to 0
    // when all six rows fit.
    gridOffset_ = geo_.scrolls ? std::clamp(gridOffset_, 0.0, maxOff) : 0;
    const double slot = KCalItemLine::slotHeight(geo_.compact);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < columns_.size(); ++c) {
            const QDate d = dayAt(r, c);
            const auto it = dayLists_.constFind(kcalKey(d));
            // Five items at 20 px make 100 px of lines; a day without a list counts as 0 and does
            // not scroll.
            const double lines = it == dayLists_.constEnd() ? 0 : it->size() * slot;
            scrolls_[int(gridStart_.daysTo(d))].setExtent(linesRect(r, c).height(), lines);
        }
}

void KCalMonthView::resizeEvent(QResizeEvent*) { relayout(); }

int KCalMonthView::cellIndex(const QPointF& pos) const {
    // The header does not scroll and belongs to no cell, so it is ruled out before the offset is
    // added.
    if (pos.y() < KCalMonthGeometry::kHeader || pos.x() < 0 || pos.x() >= width()) return -1;
    const int row = int((pos.y() - KCalMonthGeometry::kHeader + gridOffset_) / geo_.rowHeight);
    if (row < 0 || row > 5) return -1;
    const int col = std::clamp(int(pos.x() / (double(width()) / columns_.size())), 0, int(columns_.size()) - 1);
    // Packs row and column position with a fixed factor of 7, even with five columns. It is not
    // the day's distance from gridStart_: with workdays only, 7 means the Monday of the second
    // week, which is day 8. Callers unpack it and go through dayAt().
    return row * 7 + col;
}

// Tests bars, then the label, then the lines, and falls back to the plain cell. Day is set for
// every result inside the grid, so a hit on a long bar names the day under the pointer, not the
// item's first day.
KCalMonthView::Hit KCalMonthView::hitTest(const QPointF& pos) const {
    ensureLayout();
    Hit h;
    const int idx = cellIndex(pos);
    if (idx < 0) return h;
    const int row = idx / 7, col = idx % 7;
    h.day = dayAt(row, col);
    const QRectF cell = cellRectAt(row, col);
    for (const KCalBar& bar : weeks_[row].bars) {
        // The compact layout reserves two lanes at most; paintBars() skips the same bars, so one
        // that is not drawn cannot be hit.
        if (geo_.compact && bar.lane >= 2) continue;
        if (kcalBarRect(bar, width(), int(columns_.size())).translated(0, cell.top()).contains(pos)) {
            h.kind = Hit::Bar;
            // Points into multi_, as a line hit points into dayLists_, so a hit must not be kept
            // across regroup().
            h.item = &multi_[bar.item];
            return h;
        }
    }
    if (labelRect(row, col).contains(pos)) {
        h.kind = Hit::DayLabel;
        return h;
    }
    const QRectF lines = linesRect(row, col);
    const auto it = dayLists_.constFind(kcalKey(h.day));
    if (lines.contains(pos) && it != dayLists_.constEnd()) {
        const KCalCellScroll& s = scrolls_[int(gridStart_.daysTo(h.day))];
        // The offset turns the position into one within the full list: 15 px below the top with an
        // offset of 30 and slots of 20 gives 45 / 20, the line with index 2. Below the last line
        // the plain cell is hit.
        const int i = int((pos.y() - lines.top() + s.offset()) / KCalItemLine::slotHeight(geo_.compact));
        if (i >= 0 && i < it->size()) {
            h.kind = Hit::Line;
            h.item = &(*it)[i];
            return h;
        }
    }
    h.kind = Hit::Cell;
    return h;
}

void KCalMonthView::paintEvent(QPaintEvent* e) {
    ensureLayout();
    QPainter p(this);
    p.fillRect(e->rect(), Qt::white);
    p.save();
    // Keeps rows that are scrolled partly under the header from painting into it.
    p.setClipRect(QRectF(0, KCalMonthGeometry::kHeader, width(), height() - KCalMonthGeometry::kHeader));
    for (int r = 0; r < 6; ++r) {
        const QRectF row = cellRectAt(r, 0);
        if (row.bottom() < KCalMonthGeometry::kHeader || row.top() > height()) continue;
        if (!QRectF(0, row.top(), width(), row.height()).intersects(e->rect())) continue;
        // Bars come after all cells of their row, because they cross cell borders and the
        // background of the next cell would cover them.
        for (int c = 0; c < columns_.size(); ++c) paintCell(p, r, c);
        paintBars(p, r);
    }
    p.restore();
    // Weekday header.
    const double cw = double(width()) / columns_.size();
    p.fillRect(QRectF(0, 0, width(), KCalMonthGeometry::kHeader), Qt::white);
    p.setFont(kcalMonthFont(12, QFont::DemiBold));
    for (int c = 0; c < columns_.size(); ++c) {
        const int n = columns_[c];
        p.setPen(n == 0 ? QColor(0xD9, 0x30, 0x25) : (n == 6 ? QColor(0x1A, 0x73, 0xE8) : QColor(0x5F, 0x63, 0x68)));
        p.drawText(QRectF(c * cw, 0, cw, KCalMonthGeometry::kHeader), Qt::AlignCenter, in_.labels->weekdayShort(n));
    }
    p.setPen(kKCalMonthGridLine);
    p.drawLine(QPointF(0, KCalMonthGeometry::kHeader - 0.5), QPointF(width(), KCalMonthGeometry::kHeader - 0.5));
    if (geo_.scrolls) {
        const double view = height() - KCalMonthGeometry::kHeader, total = 6 * geo_.rowHeight;
        // The thumb takes the visible share of the track, but at least 20 px. With 400 px in view
        // of 576 it is about 278 px long, and the remaining 122 px of travel stand for the 176 px
        // the grid can scroll.
        const double thumb = std::max(20.0, view * view / total);
        const double maxOff = total - view;
        const double y = KCalMonthGeometry::kHeader + (maxOff > 0 ? (view - thumb) * gridOffset_ / maxOff : 0);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xC4, 0xC7, 0xCC));
        p.drawRoundedRect(QRectF(width() - 6, y, 6, thumb), 3, 3);
    }
}

void KCalMonthView::paintCell(QPainter& p, int row, int col) {
    const QDate d = dayAt(row, col);
    const QRectF c = cellRectAt(row, col);
    const KCalDayMark* mark = kcalMarkOf(in_.marks, d);
    // The year is compared too, so that a date counts as inside only in the anchor's own month.
    const bool inMonth = d.month() == in_.anchor.month() && d.year() == in_.anchor.year();
    const bool isToday = d == in_.today;
    const bool past = d < in_.today;
    if (const auto bg = kcalDayBg(d, mark, in_.openWeekdays)) p.fillRect(c, *bg);
    p.setPen(kKCalMonthGridLine);
    p.drawLine(QPointF(c.right() - 0.5, c.top()), QPointF(c.right() - 0.5, c.bottom()));
    p.drawLine(QPointF(c.left(), c.bottom() - 0.5), QPointF(c.right(), c.bottom() - 0.5));

    // Head row: the day label, then a working-day chip or the holiday.
    const QRectF lr = labelRect(row, col);
    const QString label = d.day() == 1 ? in_.labels->firstOfMonth(d) : QString::number(d.day());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Today keeps full strength even when it falls in a neighbouring month.
    p.setOpacity(inMonth || isToday ? 1.0 : 0.45);
    QFont lf = kcalMonthFont(12, QFont::DemiBold);
    const double natural = QFontMetricsF(lf).horizontalAdvance(label);
    // Scales the 12 px font to the room in a capped label, but not below 7: text 33 px wide in a
    // 30 px label has 22 px and is drawn at 8 px.
    if (natural > lr.width() - 8 && natural > 0) lf.setPixelSize(std::max(7, int(12 * (lr.width() - 8) / natural)));
    p.setFont(lf);
    if (isToday) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1A, 0x73, 0xE8));
        p.drawRoundedRect(lr, 11, 11);
        p.setPen(Qt::white);
    } else {
        p.setPen(kcalDayColor(d, mark, in_.openWeekdays));
    }
    p.drawText(lr, Qt::AlignCenter, label);
    p.restore();
    const double headRight = c.right() - 4;
    const double headLeft = lr.right() + 4;
    // A mark that is not a holiday stands for a working day and gets the chip. Holidays show their
    // name, or just a dot in the compact layout.
    if (mark && !mark->isHoliday && headRight > headLeft) {
        QFont f = kcalMonthFont(10, QFont::Bold);
        const QFontMetricsF fm(f);
        const QString t = fm.elidedText(in_.labels->workday(), Qt::ElideRight, headRight - headLeft - 8);
        const QRectF chip(headLeft, c.top() + 5, std::min(fm.horizontalAdvance(t) + 8, headRight - headLeft), 16);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE6, 0xF4, 0xEA));
        p.drawRoundedRect(chip, 4, 4);
        p.setFont(f);
        p.setPen(QColor(0x13, 0x73, 0x33));
        p.drawText(chip, Qt::AlignCenter, t);
        p.restore();
    } else if (mark && mark->isHoliday) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        if (geo_.compact) {
            p.setPen(Qt::NoPen);
            p.setBrush(mark->color);
            p.drawEllipse(QRectF(headRight - 5, c.top() + 10.5, 5, 5));
        } else if (headRight > headLeft) {
            QFont f = kcalMonthFont(11, QFont::DemiBold);
            p.setFont(f);
            p.setPen(mark->color);
            const QString t = QFontMetricsF(f).elidedText(mark->name, Qt::ElideRight, headRight - headLeft);
            p.drawText(QRectF(headLeft, c.top(), headRight - headLeft, 26), Qt::AlignRight | Qt::AlignVCenter, t);
        }
        p.restore();
    }

    // Lines.
    const auto it = dayLists_.constFind(kcalKey(d));
    if (it == dayLists_.constEnd() || it->isEmpty()) return;
    const QRectF lines = linesRect(row, col);
    if (lines.height() <= 0) return;
    const KCalCellScroll& s = scrolls_[int(gridStart_.daysTo(d))];
    const QList<KCalItem>& list = *it;
    const bool compact = geo_.compact;
    const double slot = KCalItemLine::slotHeight(compact);
    // Keeps the lines clear of the 6 px scroll bar, with 1 px between them, and only in cells that
    // overflow.
    const double barRoom = s.maxOffset() > 0 ? 7 : 0;
    p.save();
    p.setOpacity(inMonth ? 1.0 : 0.55);
    s.paint(p, lines, [&](QPainter& q) {
        // Draws just the lines in view: with an offset of 30, a height of 70 and slots of 20 these
        // are 1 to 5, cut to the length of the list. Each is placed at its unscrolled position, as
        // the scroll state's paint() applies the offset.
        const int first = std::max(0, int(s.offset() / slot));
        const int last = std::min(int(list.size()) - 1, int((s.offset() + lines.height()) / slot));
        for (int i = first; i <= last; ++i)
            KCalItemLine{list[i], *in_.labels, past, compact}.paint(q, QRectF(0, i * slot, lines.width() - barRoom, slot));
    });
    p.restore();
}

void KCalMonthView::paintBars(QPainter& p, int row) {
    const double top = cellRectAt(row, 0).top();
    const int n = int(columns_.size());
    for (const KCalBar& bar : weeks_[row].bars) {
        if (geo_.compact && bar.lane >= 2) continue;
        const KCalItem& item = multi_[bar.item];
        const QRectF r = kcalBarRect(bar, width(), n).translated(0, top);
        // The last day this row shows, not the end of the item, so an item over several weeks
        // fades row by row as its weeks pass.
        const QDate lastShown = gridStart_.addDays(7 * row + columns_[bar.b]);
        QColor fill = item.accent;
        if (lastShown < in_.today) fill.setAlphaF(fill.alphaF() * 0.8);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(r.topLeft());
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(kcalArrowClip(r.size(), bar.before, bar.after));
        QFont f = kcalMonthFont(12, QFont::DemiBold);
        f.setStrikeOut(item.closed);
        p.setFont(f);
        p.setPen(Qt::white);
        // An arrow side needs more padding, since its point takes up 7 px of the bar.
        const double l = bar.before ? 10 : 6, rr = bar.after ? 10 : 6;
        const QRectF tr(l, 0, std::max(0.0, r.width() - l - rr), r.height());
        p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(f).elidedText(item.title, Qt::ElideRight, tr.width()));
        p.restore();
    }
}

void KCalMonthView::wheelEvent(QWheelEvent* e) {
    ensureLayout();
    // One wheel notch is 120 units and moves 40 px. The sign is turned because a positive delta
    // means scrolling up, towards a smaller offset.
    const double dy = -e->angleDelta().y() / 120.0 * 40;
    const int idx = cellIndex(e->position());
    if (idx >= 0) {
        const int row = idx / 7, col = idx % 7;
        const QDate d = dayAt(row, col);
        KCalCellScroll& s = scrolls_[int(gridStart_.daysTo(d))];
        // Over lines that overflow, the cell takes the wheel even at its end, so the grid does not
        // start to move under the pointer. Over the label or the bars the grid scrolls instead.
        if (linesRect(row, col).contains(e->position()) && s.maxOffset() > 0) {
            // The aligned rectangle rounds outwards, so a cell with fractional edges is repainted
            // completely.
            if (s.scrollBy(dy)) update(cellRectAt(row, col).toAlignedRect());
            e->accept();
            return;
        }
    }
    if (geo_.scrolls) {
        const double maxOff = KCalMonthGeometry::kHeader + 6 * geo_.rowHeight - height();
        const double next = std::clamp(gridOffset_ + dy, 0.0, std::max(0.0, maxOff));
        if (next != gridOffset_) {
            gridOffset_ = next;
            update();
        }
        e->accept();
        return;
    }
    // With nothing to scroll, the event is left to the parent widget.
    e->ignore();
}

void KCalMonthView::mousePressEvent(QMouseEvent* e) {
    // Stored before the tracker sees the press, because the tap, long press and secondary tap
    // handlers all read it.
    pressPos_ = e->position();
    if (!taps_->press(e)) QWidget::mousePressEvent(e);
}

void KCalMonthView::mouseMoveEvent(QMouseEvent* e) {
    taps_->move(e);
    const Hit h = hitTest(e->position());
    // The key joins day, item id and kind of hit, so moving along a bar into the next day counts
    // as a new target although the item is the same.
    if ((h.kind == Hit::Bar || h.kind == Hit::Line) && h.item)
        tip_->hover(kcalKey(h.day) + u'/' + h.item->id + u'/' + QString::number(h.kind), kcalTooltipText(*h.item),
                    e->globalPosition().toPoint());
    else tip_->leave();
    setCursor(h.kind == Hit::DayLabel ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void KCalMonthView::mouseReleaseEvent(QMouseEvent* e) {
    if (!taps_->release(e)) QWidget::mouseReleaseEvent(e);
}

// No move event arrives once the pointer is outside, so a waiting tooltip has to be cancelled
// here.
void KCalMonthView::leaveEvent(QEvent*) { tip_->leave(); }

bool KCalMonthView::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) return true;  // the hover timer shows tooltips
    return QWidget::event(e);
}

}  // namespace quilta
