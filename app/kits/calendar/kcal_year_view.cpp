/*
 * Draws the twelve months of one year as small calendars, with each day tinted by its item count,
 * and a legend below. The width alone decides the arrangement: ensureLayout() redoes it when the
 * width has changed, storing month rectangles without the scroll offset, and monthRect() adds the
 * offset for painting and hit testing alike. The day cells aren't stored; dayRect() computes them
 * from the month's rectangle on each call. Taps go through the tracker to hitTest() and from there
 * to the host's callbacks.
 */
#include "kits/calendar/kcal_year_view.h"

#include "widgets/rows.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quilta {

namespace {
QFont kcalYearFont(double px, int weight = QFont::Normal) {
    QFont f;
    f.setPixelSize(int(px + 0.5));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}
constexpr double kKCalYearTitle = 24;
constexpr double kKCalYearWeekRow = 18;
constexpr double kKCalYearTotal = 20;
}  // namespace

KCalYearLayout kcalYearLayout(double W) {
    KCalYearLayout L;
    L.compact = W < 640;
    L.gap = L.compact ? 10 : 26;
    L.rowGap = L.compact ? 14 : 18;
    L.cell = L.compact ? 21 : 28;
    const double t = L.compact ? 156 : 232;
    // n months need only n - 1 gaps, hence the extra gap in the sum. At a width of 1200 that is
    // 1194 / 258, so 4 months in a row, each (1168 - 78) / 4 = 272.5 wide. A width too small for
    // even one month still gives 1, which also keeps the next line from dividing by zero.
    L.perRow = std::max(1, int(std::floor((W - 32 + L.gap) / (t + L.gap))));
    L.monthWidth = (W - 32 - (L.perRow - 1) * L.gap) / L.perRow;
    return L;
}

// Four steps: nothing, one, two or three, and four or more. The legend's texts repeat these
// limits, so both must change together.
int kcalCountBucket(int n) { return n <= 0 ? 0 : (n == 1 ? 1 : (n <= 3 ? 2 : 3)); }

std::optional<QColor> kcalBucketFill(int n) {
    switch (kcalCountBucket(n)) {
    case 1: return QColor(0xE8, 0xF0, 0xFE);
    case 2: return QColor(0xC6, 0xDA, 0xFC);
    case 3: return QColor(0x8A, 0xB4, 0xF8);
    default: return std::nullopt;
    }
}

// Counts the weeks from Sunday that the month touches. A month of 31 days starting on a Saturday
// ends 36 days after its first Sunday, so it needs 36 / 7 + 1 = 6 rows; 28 days starting on a
// Sunday need 4.
int kcalYearMonthRows(int year, int month) {
    const QDate first(year, month, 1);
    const QDate last = first.addMonths(1).addDays(-1);
    return int(kcalSunday(first).daysTo(last) / 7) + 1;
}

// A day without a mark and without items gives an empty text, which the hover code takes as a sign
// to show no tip.
QString kcalYearDayTip(const KCalDayMark* mark, int count, const KCalLabels& labels) {
    QStringList lines;
    if (mark) {
        if (mark->isHoliday) lines << mark->name;
        else lines << (mark->name.isEmpty() ? labels.workday() : mark->name + QStringLiteral(" · ") + labels.workday());
    }
    if (count > 0) lines << labels.items(count);
    return lines.join(u'\n');
}

KCalYearView::KCalYearView(KCalInput input, QWidget* parent)
    : QWidget(parent), in_(std::move(input)), year_(in_.anchor.year()), taps_(new TapTracker(this)),
      tip_(new KCalHoverTip(this, 400)) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(taps_, &TapTracker::tapped, this, [this] {
        const Hit h = hitTest(pressPos_);
        if (h.kind == Hit::Day && in_.onOpenDay) in_.onOpenDay(h.day);
        else if (h.kind == Hit::MonthTitle && in_.onOpenMonth) in_.onOpenMonth(h.day);
    });
}

QList<int> KCalYearView::columns() const {
    // Weekday numbers in display order, with 0 for Sunday. Their positions in this list are the
    // column indexes that dayRect() looks up.
    return in_.workdaysOnly ? QList<int>{1, 2, 3, 4, 5} : QList<int>{0, 1, 2, 3, 4, 5, 6};
}

// Depends on geo_, so the geometry must be set first. A wide layout with five weeks gives 24 + 18
// + 5 * 30 + 4 + 20 = 216 px.
double KCalYearView::monthHeight(int m) const {
    return kKCalYearTitle + kKCalYearWeekRow + kcalYearMonthRows(year_, m) * (geo_.cell + 2) + 4 + kKCalYearTotal;
}

// Lets const queries trigger the layout on first use, so no caller has to see a resize or a paint
// before asking for a rectangle.
void KCalYearView::ensureLayout() const {
    if (laidOutWidth_ != width()) const_cast<KCalYearView*>(this)->relayout();
}

void KCalYearView::relayout() {
    // Has to be set at the start: contentHeight() at the end calls ensureLayout(), which would
    // enter this method again without end if the width still differed.
    laidOutWidth_ = width();
    geo_ = kcalYearLayout(width());
    months_.clear();
    double y = 14;
    for (int m = 1; m <= 12; m += geo_.perRow) {
        double rowH = 0;
        // The tallest month sets the step to the next row, while each month keeps its own height.
        // Months side by side share their top edge but not always their bottom edge, so the totals
        // may stand at different heights.
        for (int k = 0; k < geo_.perRow && m + k <= 12; ++k) rowH = std::max(rowH, monthHeight(m + k));
        for (int k = 0; k < geo_.perRow && m + k <= 12; ++k)
            months_ << QRectF(16 + k * (geo_.monthWidth + geo_.gap), y, geo_.monthWidth, monthHeight(m + k));
        y += rowH + geo_.rowGap;
    }
    // Takes back the gap added after the last row and leaves 16 px before the legend. The clamp
    // below needs this value, as the content height is built on it.
    legendTop_ = y - geo_.rowGap + 16;
    offset_ = std::clamp(offset_, 0.0, std::max(0.0, contentHeight() - height()));
}

double KCalYearView::contentHeight() const {
    ensureLayout();
    return legendTop_ + 24 + 16;
}

QRectF KCalYearView::monthRect(int m) const {
    ensureLayout();
    return months_.value(m - 1).translated(0, -offset_);
}

int KCalYearView::monthTotal(int m) const {
    int total = 0;
    const QDate first(year_, m, 1);
    // The walk ends at the first day of another month, so month lengths and leap years need no
    // table. Days without an entry add 0.
    for (QDate d = first; d.month() == m; d = d.addDays(1)) total += in_.yearCounts.value(kcalKey(d));
    return total;
}

// Empty for a day of another year or a weekday that isn't shown, so callers have to expect an
// empty rectangle.
QRectF KCalYearView::dayRect(const QDate& day) const {
    if (day.year() != year_) return {};
    const QRectF mr = monthRect(day.month());
    const QList<int> cols = columns();
    const int c = int(cols.indexOf(kcalWeekday(day)));
    if (c < 0) return {};
    // Rows are counted from Sunday even when only workdays show. If the 1st is a Saturday, Monday
    // the 3rd is 8 days after that Sunday and lies in row 1, which matches kcalYearMonthRows().
    const int r = int(kcalSunday(QDate(year_, day.month(), 1)).daysTo(day) / 7);
    const double colW = mr.width() / cols.size();
    const double top = mr.top() + kKCalYearTitle + kKCalYearWeekRow + r * (geo_.cell + 2);
    return QRectF(mr.left() + c * colW + (colW - geo_.cell) / 2, top + 1, geo_.cell, geo_.cell);
}

KCalYearView::Hit KCalYearView::hitTest(const QPointF& pos) const {
    ensureLayout();
    Hit h;
    for (int m = 1; m <= 12; ++m) {
        const QRectF mr = monthRect(m);
        if (!mr.contains(pos)) continue;
        if (pos.y() < mr.top() + kKCalYearTitle) {
            h.kind = Hit::MonthTitle;
            h.day = QDate(year_, m, 1);
            return h;
        }
        // Each cell is widened by 1 px on all sides, which closes the 2 px space between weeks.
        // For a hidden weekday the empty rectangle grows into a tiny square at the origin, which
        // can't match, since months begin at x = 16.
        for (QDate d(year_, m, 1); d.month() == m; d = d.addDays(1))
            if (dayRect(d).adjusted(-1, -1, 1, 1).contains(pos)) {
                h.kind = Hit::Day;
                h.day = d;
                return h;
            }
        return h;
    }
    return h;
}

void KCalYearView::paintEvent(QPaintEvent*) {
    ensureLayout();
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<int> cols = columns();
    const KCalLabels& l = *in_.labels;
    for (int m = 1; m <= 12; ++m) {
        const QRectF mr = monthRect(m);
        // Months scrolled out of view are skipped, which saves looking up and drawing all their
        // days.
        if (mr.bottom() < 0 || mr.top() > height()) continue;
        const bool current = in_.today.year() == year_ && in_.today.month() == m;
        p.setFont(kcalYearFont(15, QFont::DemiBold));
        p.setPen(current ? QColor(0x1A, 0x73, 0xE8) : QColor(0x20, 0x21, 0x24));
        p.drawText(QRectF(mr.left() + 4, mr.top(), mr.width(), kKCalYearTitle), Qt::AlignLeft | Qt::AlignVCenter,
                   l.monthName(m));
        const double colW = mr.width() / cols.size();
        for (int c = 0; c < cols.size(); ++c) {
            const int n = cols[c];
            QFont f = kcalYearFont(10.5, QFont::DemiBold);
            const QString t = l.weekdayShort(n);
            const double natural = QFontMetricsF(f).horizontalAdvance(t);
            // Shrinks a weekday name to its column: a 22 px column and a name 25 px wide give 10.5
            // * 20 / 25, cut to 8 px. It stops at 6 px, where the name may stick out.
            if (natural > colW - 2) f.setPixelSize(std::max(6, int(10.5 * (colW - 2) / natural)));
            p.setFont(f);
            p.setPen(n == 0 ? QColor(0xD9, 0x30, 0x25) : (n == 6 ? QColor(0x1A, 0x73, 0xE8) : QColor(0x5F, 0x63, 0x68)));
            p.drawText(QRectF(mr.left() + c * colW, mr.top() + kKCalYearTitle, colW, kKCalYearWeekRow), Qt::AlignCenter, t);
        }
        for (QDate d(year_, m, 1); d.month() == m; d = d.addDays(1)) {
            const QRectF r = dayRect(d);
            if (r.isEmpty()) continue;
            const int count = in_.yearCounts.value(kcalKey(d));
            const KCalDayMark* mark = kcalMarkOf(in_.marks, d);
            const bool today = d == in_.today;
            // Today's solid circle takes the place of the count tint, so a busy today shows its
            // count only through bold type and the tip.
            const auto fill = today ? std::optional<QColor>(QColor(0x1A, 0x73, 0xE8)) : kcalBucketFill(count);
            if (fill) {
                p.setPen(Qt::NoPen);
                p.setBrush(*fill);
                p.drawEllipse(r);
            }
            p.setFont(kcalYearFont(geo_.compact ? 10.5 : 11.5, today || count >= 4 ? QFont::Bold : QFont::Medium));
            p.setPen(today ? QColor(Qt::white) : kcalDayColor(d, mark, in_.openWeekdays));
            p.drawText(r, Qt::AlignCenter, QString::number(d.day()));
            // The short bar under the number stands for a mark that isn't a holiday; holidays show
            // through the colour of the number.
            if (mark && !mark->isHoliday) p.fillRect(QRectF(r.center().x() - 5, r.bottom() + 0.5, 10, 2), QColor(0x13, 0x73, 0x33));
        }
        p.setFont(kcalYearFont(11.5));
        p.setPen(QColor(0x5F, 0x63, 0x68));
        p.drawText(QRectF(mr.left() + 4, mr.bottom() - kKCalYearTotal, mr.width(), kKCalYearTotal),
                   Qt::AlignLeft | Qt::AlignVCenter, l.items(monthTotal(m)));
    }
    // Legend, one wrapping line.
    double x = 16, y = legendTop_ - offset_;
    const double lineH = 24;
    // Hands out the next slot of the legend and moves on by its width plus 10 px, so the calls
    // must follow reading order. A slot that would pass the right margin starts a new line, except
    // at the start of a line, where wrapping would only leave an empty one.
    auto place = [&](double w) {
        if (x + w > width() - 16 && x > 16) {
            x = 16;
            y += lineH;
        }
        const QRectF r(x, y, w, lineH);
        x += w + 10;
        return r;
    };
    QFont f12 = kcalYearFont(12);
    p.setFont(f12);
    p.setPen(QColor(0x5F, 0x63, 0x68));
    const QString head = l.itemsLegend() + u':';
    p.drawText(place(QFontMetricsF(f12).horizontalAdvance(head) + 2), Qt::AlignLeft | Qt::AlignVCenter, head);
    const QFont pillFont = kcalYearFont(11.5);
    // Each number is a sample count from its step, put through kcalBucketFill() so the pills match
    // the days. None may be 0, because the fill is dereferenced without a test.
    const std::pair<int, const char*> buckets[] = {{1, "1"}, {2, "2–3"}, {4, "4+"}};
    for (const auto& [n, text] : buckets) {
        const QString t = QString::fromUtf8(text);
        const QRectF r = place(QFontMetricsF(pillFont).horizontalAdvance(t) + 16);
        const QRectF pill(r.left(), r.center().y() - 9, r.width(), 18);
        p.setPen(Qt::NoPen);
        p.setBrush(*kcalBucketFill(n));
        p.drawRoundedRect(pill, 9, 9);
        p.setFont(pillFont);
        p.setPen(QColor(0x20, 0x21, 0x24));
        p.drawText(pill, Qt::AlignCenter, t);
    }
    const QRectF sep = place(1);
    p.fillRect(QRectF(sep.left(), sep.center().y() - 7, 1, 14), QColor(0xBD, 0xC1, 0xC6));
    const QFont sf = kcalYearFont(12, QFont::DemiBold);
    p.setFont(sf);
    const std::pair<QString, QColor> marks[] = {{l.weekdayShort(0), QColor(0xD9, 0x30, 0x25)},
                                                {l.weekdayShort(6), QColor(0x1A, 0x73, 0xE8)},
                                                {l.holidayLegend(), QColor(0xD9, 0x30, 0x25)}};
    for (const auto& [t, c] : marks) {
        p.setPen(c);
        p.drawText(place(QFontMetricsF(sf).horizontalAdvance(t) + 2), Qt::AlignLeft | Qt::AlignVCenter, t);
    }
}

void KCalYearView::wheelEvent(QWheelEvent* e) {
    // One wheel notch moves 48 px, and turning up goes back towards January. A repaint is asked
    // for only if the clamped offset really changed.
    const double next = std::clamp(offset_ - e->angleDelta().y() / 120.0 * 48, 0.0,
                                   std::max(0.0, contentHeight() - height()));
    if (next != offset_) {
        offset_ = next;
        update();
    }
    e->accept();
}

void KCalYearView::mousePressEvent(QMouseEvent* e) {
    // The tap handler looks up the day or month title here, so the position is kept before the
    // tracker handles the press.
    pressPos_ = e->position();
    taps_->press(e);
}

void KCalYearView::mouseMoveEvent(QMouseEvent* e) {
    taps_->move(e);
    const Hit h = hitTest(e->position());
    QString tip;
    if (h.kind == Hit::Day)
        tip = kcalYearDayTip(kcalMarkOf(in_.marks, h.day), in_.yearCounts.value(kcalKey(h.day)), *in_.labels);
    if (!tip.isEmpty()) tip_->hover(kcalKey(h.day), tip, e->globalPosition().toPoint());
    else tip_->leave();
    setCursor(h.kind == Hit::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void KCalYearView::mouseReleaseEvent(QMouseEvent* e) { taps_->release(e); }
void KCalYearView::leaveEvent(QEvent*) { tip_->leave(); }

bool KCalYearView::event(QEvent* e) {
    // Stops Qt's own tooltip, which would compete with the text shown through tip_.
    if (e->type() == QEvent::ToolTip) return true;
    return QWidget::event(e);
}

}  // namespace quilta
