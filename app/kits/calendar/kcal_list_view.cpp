/*
 * Shows one month as a scrollable agenda painted by a single widget. The constructor turns the
 * input into rows_ once, and relayout() gives each row the entry of the same index in placed_, in
 * content coordinates that ignore scrolling. Painting, hit testing and rowRect() call
 * ensureLayout() first and use offset_ to convert between content and widget coordinates. A tap
 * runs from mousePressEvent() through TapTracker to hitTest() and on to the host's callback. The
 * column widths are repeated in relayout(), hitTest() and paintEvent() and must stay equal.
 */
#include "kits/calendar/kcal_list_view.h"

#include "widgets/rows.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <algorithm>

namespace quilta {

namespace {
QFont kcalListFont(double px, int weight = QFont::Normal) {
    QFont f;
    // Adding 0.5 before truncation rounds to the nearest pixel, so 12.5 gives 13.
    f.setPixelSize(int(px + 0.5));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}
const QColor kKCalListGrey(0x5F, 0x63, 0x68);
}  // namespace

QList<KCalListRow> kcalListRows(const QList<KCalItem>& items, const QDate& anchor, bool workdaysOnly) {
    const KCalRange month = kcalVisibleRange(KCalView::List, anchor);
    QHash<QDate, QList<KCalItem>> byDay;
    for (const KCalItem& i : items) {
        // Clipping to the month also drops items wholly outside it, because first is then later
        // than last. In April, an item from 30 March to 2 April is added under 1 and 2 April.
        const QDate first = std::max(i.startDay(), month.start), last = std::min(i.endDay(), month.end);
        for (QDate d = first; d <= last; d = d.addDays(1)) byDay[d] << i;
    }
    QList<KCalListRow> rows;
    // Walking the calendar gives rows in date order, which the QHash does not have.
    for (QDate d = month.start; d <= month.end; d = d.addDays(1)) {
        auto it = byDay.find(d);
        if (it == byDay.end() || it->isEmpty()) continue;
        const int w = kcalWeekday(d);
        if (workdaysOnly && (w == 0 || w == 6)) continue;
        KCalListRow row{d, *it};
        // The stable sort leaves items that kcalLess ranks as equal in the order the host gave.
        std::stable_sort(row.items.begin(), row.items.end(), kcalLess);
        rows << row;
    }
    return rows;
}

// A timed item that runs past its start day counts too, so its start time is not repeated on the
// later days.
bool kcalListShowsAllDay(const KCalItem& i) { return i.allDay || !i.timed || i.endDay() > i.startDay(); }

KCalListView::KCalListView(KCalInput input, QWidget* parent)
    : QWidget(parent), in_(std::move(input)), taps_(new TapTracker(this)) {
    // paintEvent() fills the whole widget, so Qt need not erase it first; without that fill stale
    // pixels would remain.
    setAttribute(Qt::WA_OpaquePaintEvent);
    rows_ = kcalListRows(in_.items, in_.anchor, in_.workdaysOnly);
    connect(taps_, &TapTracker::tapped, this, [this] {
        // The press position decides the target, not the point of release.
        const Hit h = hitTest(pressPos_);
        if (h.kind == Hit::Day && in_.onOpenDay) in_.onOpenDay(h.day);
        else if (h.kind == Hit::Item && h.item && in_.onItemTap) in_.onItemTap(*h.item);
    });
}

double KCalListView::itemHeight(const KCalItem& i, double titleWidth) const {
    const QFontMetricsF fm(kcalListFont(13));
    // The height of 1e6 leaves the wrapped title unbounded, and the floor of 10 keeps a positive
    // wrap width when the columns leave no room.
    double h = fm.boundingRect(QRectF(0, 0, std::max(10.0, titleWidth), 1e6), Qt::TextWordWrap, i.title).height();
    if (!i.subtitle.isEmpty()) h += QFontMetricsF(kcalListFont(11.5)).height() + 2;
    return std::max(20.0, h) + 8;
}

void KCalListView::ensureLayout() const {
    // rows_ stays fixed after construction, so the width serves as the cache key; the initial -1
    // forces the first layout.
    if (laidOutWidth_ != width()) const_cast<KCalListView*>(this)->relayout();
}

void KCalListView::relayout() {
    laidOutWidth_ = width();
    placed_.clear();
    const double dayW = compact() ? 72 : 132, timeW = compact() ? 74 : 116;
    // At width 900 this is 900 - 132 - 32 - 116 - 12 = 608, while paintEvent() draws titles 616
    // wide. The narrower measure wraps no later than the painted text, so the reserved height
    // covers it.
    const double titleW = width() - dayW - 16 - 8 - 8 - timeW - 12;
    double y = 0;
    for (const KCalListRow& row : rows_) {
        Placed p;
        p.top = y;
        double t = 8;
        for (const KCalItem& i : row.items) {
            p.lineTops << t;
            t += itemHeight(i, titleW);
        }
        // The extra entry closes the last item, so hitTest() can read lineTops[k + 1] for every k.
        // One item of 28 pixels gives 8 and 36, and a row height of max(64, 44) = 64 when not
        // compact.
        p.lineTops << t;
        p.height = std::max(compact() ? 52.0 : 64.0, t + 8);
        y += p.height;
        placed_ << p;
    }
    // A wider widget may wrap less and shorten the content, which could leave offset_ past the
    // end.
    offset_ = std::clamp(offset_, 0.0, std::max(0.0, y - height()));
}

double KCalListView::contentHeight() const {
    ensureLayout();
    return placed_.isEmpty() ? 0 : placed_.last().top + placed_.last().height;
}

QRectF KCalListView::rowRect(const QDate& day) const {
    ensureLayout();
    for (int r = 0; r < rows_.size(); ++r)
        if (rows_[r].day == day) return QRectF(0, placed_[r].top - offset_, width(), placed_[r].height);
    return {};
}

KCalListView::Hit KCalListView::hitTest(const QPointF& pos) const {
    ensureLayout();
    Hit h;
    const double y = pos.y() + offset_;
    for (int r = 0; r < rows_.size(); ++r) {
        const Placed& p = placed_[r];
        // The half-open range gives a shared edge to the lower row alone.
        if (y < p.top || y >= p.top + p.height) continue;
        h.day = rows_[r].day;
        if (pos.x() < (compact() ? 72 : 132)) {
            h.kind = Hit::Day;
            return h;
        }
        for (int k = 0; k < rows_[r].items.size(); ++k)
            if (y - p.top >= p.lineTops[k] && y - p.top < p.lineTops[k + 1]) {
                h.kind = Hit::Item;
                // Points into rows_, so it is valid only as long as this view exists.
                h.item = &rows_[r].items[k];
                return h;
            }
        // The padding above and below the items leaves kind at None but still reports the day.
        return h;
    }
    return h;
}

void KCalListView::paintEvent(QPaintEvent*) {
    ensureLayout();
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    if (rows_.isEmpty()) {
        p.setFont(kcalListFont(13));
        p.setPen(kKCalListGrey);
        p.drawText(rect().adjusted(32, 32, -32, -32), Qt::AlignCenter | Qt::TextWordWrap, in_.labels->emptyMonth());
        return;
    }
    const bool small = compact();
    const double dayW = small ? 72 : 132, timeW = small ? 74 : 116;
    for (int r = 0; r < rows_.size(); ++r) {
        const Placed& pl = placed_[r];
        const double top = pl.top - offset_;
        if (top > height() || top + pl.height < 0) continue;
        const KCalListRow& row = rows_[r];
        const QDate d = row.day;
        const KCalDayMark* mark = kcalMarkOf(in_.marks, d);
        const QColor colour = kcalDayColor(d, mark, in_.openWeekdays);
        const bool today = d == in_.today;
        const QRectF circle(10, top + 10, 28, 28);
        if (today) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x1A, 0x73, 0xE8));
            p.drawEllipse(circle);
        }
        p.setFont(kcalListFont(today ? 15 : 20, QFont::DemiBold));
        p.setPen(today ? QColor(Qt::white) : colour);
        p.drawText(circle, Qt::AlignCenter, QString::number(d.day()));
        p.setFont(kcalListFont(12));
        // The literal must equal the dark grey that kcalDayColor() returns for ordinary days.
        // Those get the lighter weekday text, while red and blue carry over.
        p.setPen(colour == QColor(0x3C, 0x40, 0x43) ? kKCalListGrey : colour);
        const QRectF wd(circle.right() + 6, top + 10, dayW - circle.right() - 8, 16);
        p.drawText(wd, Qt::AlignLeft | Qt::AlignVCenter, in_.labels->weekdayShort(kcalWeekday(d)));
        if (!small && mark) {
            const QFont f = kcalListFont(10.5, QFont::DemiBold);
            p.setFont(f);
            p.setPen(mark->isHoliday ? mark->color : QColor(0x13, 0x73, 0x33));
            const QString t = mark->isHoliday ? mark->name : in_.labels->workday();
            p.drawText(QRectF(wd.left(), wd.bottom() + 2, wd.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(f).elidedText(t, Qt::ElideRight, wd.width()));
        }
        const double x0 = dayW + 8;
        for (int k = 0; k < row.items.size(); ++k) {
            const KCalItem& i = row.items[k];
            const double y = top + pl.lineTops[k];
            p.setPen(Qt::NoPen);
            p.setBrush(i.accent);
            p.drawEllipse(QRectF(x0, y + 6, 8, 8));
            const QString time = kcalListShowsAllDay(i) ? in_.labels->allDay() : in_.labels->time(i.start);
            QFont tf = kcalListFont(12.5);
            const double natural = QFontMetricsF(tf).horizontalAdvance(time);
            // Shrinks the font in proportion: 85 pixels of text with 68 available (timeW 74) give
            // 12.5 * 68 / 85 = 10, and 7 is the floor.
            if (natural > timeW - 6) tf.setPixelSize(std::max(7, int(12.5 * (timeW - 6) / natural)));
            p.setFont(tf);
            p.setPen(kKCalListGrey);
            p.drawText(QRectF(x0 + 16, y, timeW - 6, 20), Qt::AlignLeft | Qt::AlignVCenter, time);
            const double tx = x0 + 16 + timeW;
            const double tw = width() - tx - 12;
            QFont nf = kcalListFont(13);
            nf.setStrikeOut(i.closed);
            p.setFont(nf);
            p.setPen(QColor(0x20, 0x21, 0x24));
            // Measured with the font, width and flags used for drawing, so the subtitle starts
            // just under the last title line.
            const QRectF tr = QFontMetricsF(nf).boundingRect(QRectF(tx, y + 1, tw, 1e6), Qt::TextWordWrap, i.title);
            p.drawText(QRectF(tx, y + 1, tw, tr.height()), Qt::TextWordWrap, i.title);
            if (!i.subtitle.isEmpty()) {
                const QFont sf = kcalListFont(11.5);
                p.setFont(sf);
                p.setPen(kKCalListGrey);
                p.drawText(QRectF(tx, y + 1 + tr.height() + 2, tw, 16), Qt::AlignLeft | Qt::AlignVCenter,
                           QFontMetricsF(sf).elidedText(i.subtitle, Qt::ElideRight, tw));
            }
        }
        p.setPen(QColor(0xE3, 0xE5, 0xE8));
        p.drawLine(QPointF(0, top + pl.height - 0.5), QPointF(width(), top + pl.height - 0.5));
    }
}

void KCalListView::wheelEvent(QWheelEvent* e) {
    ensureLayout();
    // A wheel notch is usually 120 units and moves 48 pixels; turning up gives a positive delta,
    // hence the minus sign.
    const double next = std::clamp(offset_ - e->angleDelta().y() / 120.0 * 48, 0.0,
                                   std::max(0.0, contentHeight() - height()));
    if (next != offset_) {
        offset_ = next;
        update();
    }
    // Accepted even at either end, so the event does not go on to a parent widget.
    e->accept();
}

void KCalListView::mousePressEvent(QMouseEvent* e) {
    // Stored before the tracker gets the event, as the tapped handler reads it.
    pressPos_ = e->position();
    taps_->press(e);
}
void KCalListView::mouseMoveEvent(QMouseEvent* e) { taps_->move(e); }
void KCalListView::mouseReleaseEvent(QMouseEvent* e) { taps_->release(e); }

}  // namespace quilta
