/*
 * Paints one month as six weeks of days under a header with two arrows, a title and a year chip,
 * and turns taps into calls of the host's functions. Painting and hit testing read the same
 * rectangle functions, so what is drawn and what reacts stay aligned. A press stores its position;
 * when the tap signal comes, hitTest() runs on that stored point and the result picks onMonth,
 * onYear or onDay. The month shown does not change here: the host acts on the call.
 */
#include "kits/calendar/kcal_mini_month.h"

#include "widgets/rows.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace quilta {

namespace {
// Rounds to whole pixels because setPixelSize() takes an int: 10.5 gives an 11 px font.
QFont kcalMiniFont(double px, int weight = QFont::Normal) {
    QFont f;
    f.setPixelSize(int(px + 0.5));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}
// sizeHint() repeats these two heights as plain 27 and 20, so a change here has to be made there
// too.
constexpr double kKCalMiniRow = 27;
constexpr double kKCalMiniWeekRow = 20;
}  // namespace

QDate kcalNeighbourMonth(const QDate& month, int delta) {
    // Goes through day 1 because addMonths() shortens a day the target month lacks: 31 January
    // plus one would land on the last of February, while this gives 1 February.
    return QDate(month.year(), month.month(), 1).addMonths(delta);
}

std::pair<QString, QString> kcalMiniMonthTitle(const QDate& month, const KCalLabels& labels) {
    if (labels.ja())
        return {QString::number(month.year()) + u' ' + labels.monthName(month.month()), KCalLabelsEn::month(month)};
    return {labels.monthName(month.month()) + u' ' + QString::number(month.year()), QString()};
}

KCalMiniMonth::KCalMiniMonth(KCalMiniMonthInput input, QWidget* parent)
    : QWidget(parent), in_(std::move(input)), taps_(new TapTracker(this)) {
    setMouseTracking(true);
    // The target is looked up where the press began, not where the pointer was released. A host
    // function left unset makes its target do nothing.
    connect(taps_, &TapTracker::tapped, this, [this] {
        const Hit h = hitTest(pressPos_);
        switch (h.kind) {
        case Hit::Prev: if (in_.onMonth) in_.onMonth(kcalNeighbourMonth(in_.month, -1)); break;
        case Hit::Next: if (in_.onMonth) in_.onMonth(kcalNeighbourMonth(in_.month, 1)); break;
        case Hit::Year: if (in_.onYear) in_.onYear(); break;
        case Hit::Day: if (in_.onDay) in_.onDay(h.day); break;
        case Hit::None: break;
        }
    });
}

QDate KCalMiniMonth::gridStart() const { return kcalSunday(QDate(in_.month.year(), in_.month.month(), 1)); }

QRectF KCalMiniMonth::prevRect() const { return QRectF(4, headerHeight() / 2 - 9, 18, 18); }
QRectF KCalMiniMonth::nextRect() const { return QRectF(width() - 22, headerHeight() / 2 - 9, 18, 18); }
QRectF KCalMiniMonth::yearRect() const {
    // 6 px of padding on either side of the text. The chip grows to the left from the next arrow,
    // so a longer label takes its room from the title.
    const double w = QFontMetricsF(kcalMiniFont(11, QFont::DemiBold)).horizontalAdvance(in_.labels->year()) + 12;
    return QRectF(nextRect().left() - 6 - w, headerHeight() / 2 - 10, w, 20);
}

QRectF KCalMiniMonth::titleRect() const {
    // Keeps 6 px free on both sides. In a very narrow widget the chip can reach the left arrow,
    // and the width then stops at 0 instead of turning negative.
    return QRectF(prevRect().right() + 6, 0, std::max(0.0, yearRect().left() - prevRect().right() - 12), headerHeight());
}

KCalMiniMonth::ShownTitle KCalMiniMonth::shownTitle() const {
    const QString title = kcalMiniMonthTitle(in_.month, *in_.labels).first;
    const double room = titleRect().width();
    // Steps of 0.5 are exact in a double, so the last try really is 10. Measuring uses the same
    // font function as paintEvent(), which keeps the measured and the drawn width equal.
    for (double px = 14; px >= 10; px -= 0.5) {
        if (QFontMetricsF(kcalMiniFont(px, QFont::Bold)).horizontalAdvance(title) <= room) return {title, px};
    }
    return {QFontMetricsF(kcalMiniFont(10, QFont::Bold)).elidedText(title, Qt::ElideRight, room), 10};
}

QRectF KCalMiniMonth::dayRect(const QDate& day) const {
    const qint64 idx = gridStart().daysTo(day);
    // The grid holds 42 days; a day outside it gets an empty rectangle.
    if (idx < 0 || idx >= 42) return {};
    const double colW = width() / 7.0;
    const int r = int(idx / 7), c = int(idx % 7);
    const double top = headerHeight() + kKCalMiniWeekRow + r * kKCalMiniRow;
    // Centres the 26 px circle in its column and in the 27 px row: at a width of 280 a column is
    // 40 wide and the circle starts 7 px into it.
    return QRectF(c * colW + (colW - 26) / 2, top + 0.5, 26, 26);
}

KCalMiniMonth::Hit KCalMiniMonth::hitTest(const QPointF& pos) const {
    Hit h;
    // The arrows react 4 px beyond their squares. The grown right arrow begins at width - 26 and
    // the year chip ends at width - 28, so they do not overlap.
    if (prevRect().adjusted(-4, -4, 4, 4).contains(pos)) h.kind = Hit::Prev;
    else if (nextRect().adjusted(-4, -4, 4, 4).contains(pos)) h.kind = Hit::Next;
    else if (yearRect().contains(pos)) h.kind = Hit::Year;
    else {
        const double top = headerHeight() + kKCalMiniWeekRow;
        // The bounds come before the casts, since int() truncates towards zero and would count a
        // point just above the first row as row 0.
        if (pos.y() >= top && pos.y() < top + 6 * kKCalMiniRow && pos.x() >= 0 && pos.x() < width()) {
            const int r = int((pos.y() - top) / kKCalMiniRow), c = int(pos.x() / (width() / 7.0));
            h.kind = Hit::Day;
            // The whole cell reacts, not just the circle, and days of the neighbouring months are
            // reported with their real date.
            h.day = gridStart().addDays(7 * r + std::clamp(c, 0, 6));
        }
    }
    return h;
}

void KCalMiniMonth::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const KCalLabels& l = *in_.labels;
    // Arrows.
    for (const auto& [r, left] : {std::pair{prevRect(), true}, std::pair{nextRect(), false}}) {
        const QPointF c = r.center();
        // The sign mirrors one shape: with 1 the tip lies left of the centre, with -1 right of it.
        const double s = left ? 1 : -1;
        QPainterPath chevron;
        chevron.moveTo(c + QPointF(2.5 * s, -5));
        chevron.lineTo(c + QPointF(-2.5 * s, 0));
        chevron.lineTo(c + QPointF(2.5 * s, 5));
        p.setPen(QPen(QColor(0x5F, 0x63, 0x68), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(chevron);
    }
    // Title and year chip.
    const QString sub = kcalMiniMonthTitle(in_.month, l).second;
    const ShownTitle shown = shownTitle();
    const QString& title = shown.text;
    const QRectF titleArea = titleRect();
    p.setFont(kcalMiniFont(shown.px, QFont::Bold));
    p.setPen(QColor(0x20, 0x21, 0x24));
    if (sub.isEmpty()) {
        p.drawText(titleArea, Qt::AlignCenter, title);
    } else {
        p.drawText(QRectF(titleArea.left(), 4, titleArea.width(), 20), Qt::AlignCenter, title);
        p.setFont(kcalMiniFont(10.5));
        p.setPen(QColor(0x5F, 0x63, 0x68));
        p.drawText(QRectF(titleArea.left(), 24, titleArea.width(), 16), Qt::AlignCenter, sub);
    }
    p.setPen(QColor(0xDA, 0xDC, 0xE0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(yearRect().adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setFont(kcalMiniFont(11, QFont::DemiBold));
    p.setPen(QColor(0x5F, 0x63, 0x68));
    p.drawText(yearRect(), Qt::AlignCenter, l.year());
    // Weekday row.
    const double colW = width() / 7.0;
    p.setFont(kcalMiniFont(10.5, QFont::DemiBold));
    for (int n = 0; n < 7; ++n) {
        p.setPen(n == 0 ? QColor(0xD9, 0x30, 0x25) : (n == 6 ? QColor(0x1A, 0x73, 0xE8) : QColor(0x5F, 0x63, 0x68)));
        p.drawText(QRectF(n * colW, headerHeight(), colW, kKCalMiniWeekRow), Qt::AlignCenter, l.weekdayShort(n));
    }
    // Week rows and days.
    const QDate start = gridStart();
    for (int r = 0; r < 6; ++r) {
        const double top = headerHeight() + kKCalMiniWeekRow + r * kKCalMiniRow;
        // Drawn before the day circles so that they lie on top. A weekStart that is not a Sunday
        // matches no row and shows no band.
        if (in_.weekStart && *in_.weekStart == start.addDays(7 * r)) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xE8, 0xF0, 0xFE));
            p.drawRoundedRect(QRectF(1, top, width() - 2, kKCalMiniRow), 13, 13);
        }
        for (int c = 0; c < 7; ++c) {
            const QDate d = start.addDays(7 * r + c);
            const QRectF circle = dayRect(d);
            const bool today = d == in_.today;
            // Today wins over the selection, so a day that is both gets the today circle only.
            const bool selected = !today && in_.selectedDay && *in_.selectedDay == d;
            if (today || selected) {
                p.setPen(Qt::NoPen);
                p.setBrush(today ? QColor(0x1A, 0x73, 0xE8) : QColor(0xC6, 0xDA, 0xFC));
                p.drawEllipse(circle);
            }
            QColor ink;
            // White on the today circle comes first, then grey for other months, so holiday and
            // weekend colours appear only within the month shown.
            if (today) ink = Qt::white;
            else if (d.month() != in_.month.month()) ink = QColor(0xBD, 0xC1, 0xC6);
            else ink = kcalDayColor(d, kcalMarkOf(in_.marks, d), in_.openWeekdays);
            p.setFont(kcalMiniFont(11, QFont::DemiBold));
            p.setPen(ink);
            p.drawText(circle, Qt::AlignCenter, QString::number(d.day()));
        }
    }
}

void KCalMiniMonth::mousePressEvent(QMouseEvent* e) {
    // Has to be stored by the time the tracker reports a tap, as the handler reads it.
    pressPos_ = e->position();
    taps_->press(e);
}
void KCalMiniMonth::mouseMoveEvent(QMouseEvent* e) {
    taps_->move(e);
    setCursor(hitTest(e->position()).kind == Hit::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
}
void KCalMiniMonth::mouseReleaseEvent(QMouseEvent* e) { taps_->release(e); }

}  // namespace quilta
