// The month grid (six week rows with bars and chips) and the selected day's agenda.
#include "mail/core/cal_layout.h"
#include "mail/core/jp_holidays.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/calendar/cal_views.h"
#include "mail/screens/calendar/calendar_state.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace lettra {

namespace {

// Paints the month grid and, below it, the agenda of the selected day, in one pass from top to
// bottom where a running y places the next part. The build method draws the weekday header and six
// week rows, then hands the y it reached to buildAgenda, which returns the y where its rows end.
// While drawing, the two register hit areas whose callbacks move the state's anchor day or call
// the page's actions, and they refill the records behind the getters. The anchor decides both the
// month shown and the agenda's day.
constexpr int kMonthHeader = 28;

// An event whose colour hexColor can't read gets the calendar blue, so bars and chips always have
// a fill. Agenda rows fall back to the theme's accent instead.
QColor monthEvColor(const cal::Ev& e) {
    const std::optional<quint32> c = hexColor(e.event.color);
    return c ? calArgb(*c) : CalColors::blue();
}

// Measures with the font set on the painter at the time of the call, so set the font first. A
// negative width, as in a very narrow view, counts as 0.
QString monthElide(QPainter& p, const QString& text, double width) {
    return p.fontMetrics().elidedText(text, Qt::ElideRight, int(qMax(0.0, width)));
}

// A rectangle with curved corners only on the chosen sides.
QPainterPath monthBarPath(const QRectF& r, bool roundLeft, bool roundRight) {
    // Each curve takes the square corner as its control point and starts and ends 3 px away from
    // it. On a bar 15 px high this leaves 9 px of straight edge between two rounded corners.
    const double rad = 3;
    QPainterPath path;
    path.moveTo(r.left() + (roundLeft ? rad : 0), r.top());
    path.lineTo(r.right() - (roundRight ? rad : 0), r.top());
    if (roundRight) path.quadTo(r.right(), r.top(), r.right(), r.top() + rad);
    path.lineTo(r.right(), r.bottom() - (roundRight ? rad : 0));
    if (roundRight) path.quadTo(r.right(), r.bottom(), r.right() - rad, r.bottom());
    path.lineTo(r.left() + (roundLeft ? rad : 0), r.bottom());
    if (roundLeft) path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - rad);
    path.lineTo(r.left(), r.top() + (roundLeft ? rad : 0));
    if (roundLeft) path.quadTo(r.left(), r.top(), r.left() + rad, r.top());
    path.closeSubpath();
    return path;
}

}  // namespace

CalMonthView::CalMonthView(CalendarState* state, CalViewActions actions, QWidget* parent)
    : CalCanvas(parent), state_(state), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("lettra-cal-month"));
}

// Returns the full content height, or 0 once the state is gone. The records are cleared before
// that check, so the getters never report rows from an earlier layout.
int CalMonthView::build(QPainter& p, int width) {
    rowHeights_.clear();
    laneCounts_.clear();
    chips_.clear();
    chipOpacity_.clear();
    agenda_.clear();
    if (!state_) return 0;
    const KTokens& t = tokens();
    const CalColors cc = CalColors::of(t.dark);
    const QString code = L::code();
    const bool workdays = CalendarState::workdaysOnly();
    const QDate anchor = state_->anchor();
    const QString todayKey = cal::ymd(cal::calNow().date());
    const QString anchorKey = cal::ymd(anchor);
    const QFont base = font();

    // Weekday header.
    QList<int> cols;
    // Weekday 0 is Sunday and 6 is Saturday. With workdays only, five columns remain, so a width
    // of 700 gives columns of 140 instead of 100. The week rows divide the width by their own day
    // count, which has to match this one for the header to line up.
    for (int w = 0; w < 7; ++w)
        if (!workdays || (w != 0 && w != 6)) cols.append(w);
    const double cw = double(width) / cols.size();
    p.setFont(calFont(base, 11, QFont::DemiBold));
    for (int i = 0; i < cols.size(); ++i) {
        const int w = cols.at(i);
        p.setPen(w == 0 ? cc.sun : w == 6 ? cc.sat : calArgb(t.muted));
        p.drawText(QRectF(i * cw, 0, cw, kMonthHeader), Qt::AlignCenter, cal::kDow(code, w));
    }
    p.fillRect(QRectF(0, kMonthHeader - 1, width, 1), calArgb(t.border));

    // Events split into multi-day ones and the single-day ones by start date.
    QList<cal::Ev> multis;
    // Keyed by start date, so a cell finds its events with one lookup. Multi-day events stay out
    // of this map because they are drawn as bars, and would otherwise show up a second time as a
    // chip.
    QHash<QString, QList<cal::Ev>> singles;
    for (const cal::Ev& e : state_->events()) {
        if (e.multi()) multis.append(e);
        else singles[e.event.date].append(e);
    }
    // The sort is stable, so events that sortDay ranks as equal keep the order they have in the
    // state.
    for (auto it = singles.begin(); it != singles.end(); ++it) std::stable_sort(it->begin(), it->end(), cal::sortDay);

    double y = kMonthHeader;
    const QDate start = cal::gridStart(anchor);
    for (int week = 0; week < 6; ++week) {
        const QDate weekStart = start.addDays(7 * week);
        const QList<QDate> days = cal::weekDays(weekStart, workdays);
        const QList<cal::Segment> segs = cal::weekSegments(multis, weekStart, workdays);
        const int lanes = cal::laneCount(segs);
        // The height follows from the number of bar lanes and has to be known before any cell is
        // drawn, since cells, chips and bars of the week are all placed or cut off by it.
        const int h = cal::rowHeight(lanes);
        rowHeights_.append(h);
        laneCounts_.append(lanes);
        const double w = double(width) / days.size();
        for (int c = 0; c < days.size(); ++c) {
            const QDate d = days.at(c);
            const QString key = cal::ymd(d);
            const QRectF cell(c * w, y, w, h);
            const int wd = cal::weekday0(d);
            const QString hol = cal::holName(key, code);
            const bool holiday = !hol.isEmpty();
            const bool today = key == todayKey;
            const bool otherMonth = d.month() != anchor.month() || d.year() != anchor.year();
            // A holiday takes the Sunday tint whatever its weekday, so a holiday on a Saturday is
            // not shown in the Saturday colour. The label ink below follows the same order.
            p.fillRect(cell, wd == 0 || holiday ? cc.sunBg : wd == 6 ? cc.satBg : calArgb(t.surface));
            if (c < days.size() - 1) p.fillRect(QRectF(cell.right() - 1, y, 1, h), calArgb(t.border));
            p.save();
            // Set after the background fill, so days outside the anchor's month keep their full
            // cell colour and only the label, holiday dot and chips fade.
            if (otherMonth) p.setOpacity(0.5);
            // Day label.
            QString label;
            // The first of a month also names the month, to mark where it starts within the grid:
            // 1 November reads 11月1日 in Japanese and day plus short month name elsewhere, without
            // the dot some languages put after the short name.
            if (d.day() == 1) {
                if (code == QLatin1String("ja")) label = QString::number(d.month()) + QStringLiteral("月1日");
                else label = cal::fmt(QStringLiteral("d MMM"), d).remove(QLatin1Char('.'));
            } else {
                label = QString::number(d.day());
            }
            p.setFont(calFont(base, 11, QFont::Bold));
            const QColor ink = wd == 0 || holiday ? cc.sun : wd == 6 ? cc.sat : calArgb(t.text);
            const double lw = p.fontMetrics().horizontalAdvance(label);
            QRectF lab(cell.left() + 6, y + 3, lw + 10, 16);
            if (today) {
                p.setPen(Qt::NoPen);
                p.setBrush(CalColors::blue());
                p.drawRoundedRect(lab, 8, 8);
                p.setPen(Qt::white);
            } else {
                p.setPen(ink);
            }
            p.drawText(lab, Qt::AlignCenter, label);
            if (holiday) {
                p.setPen(Qt::NoPen);
                p.setBrush(cc.sun);
                p.drawEllipse(QRectF(lab.right() + 2, lab.center().y() - 2.5, 5, 5));
            }
            // Chips.
            const QList<cal::Ev> list = singles.value(key);
            // The number of chips that fit under the lanes. It must not exceed the list's size,
            // because the loop below indexes the list with it.
            const int n = cal::chipCount(h, lanes, int(list.size()));
            QStringList shown;
            double cy = y + cal::kDayBand + lanes * cal::kLaneHeight;
            for (int i = 0; i < n; ++i) {
                const cal::Ev& e = list.at(i);
                double op = 1.0;
                // When events are left over, the last chip shown is faded to hint at them. With 5
                // events and room for 2, chip 0 keeps 1.0 and chip 1 gets 0.35. This goes before
                // the 0.75 for past days, which is found by comparing the keys as text.
                if (i == n - 1 && list.size() > n) op = 0.35;
                else if (key < todayKey) op = 0.75;
                chipOpacity_.insert(key + QLatin1Char('#') + QString::number(i), op);
                shown.append(e.event.id);
                const QRectF chip(cell.left() + 2, cy, w - 4, 15);
                const QColor col = monthEvColor(e);
                p.save();
                // setOpacity replaces the current value, so the two are multiplied to keep the
                // fading of other months: a past chip there ends at 0.5 * 0.75 = 0.375. The
                // recorded chipOpacity_ holds only the chip's own factor, here 0.75.
                p.setOpacity(p.opacity() * op);
                p.setPen(Qt::NoPen);
                if (e.untimed()) {
                    p.setBrush(col);
                    p.drawRoundedRect(chip, 3, 3);
                    p.setPen(Qt::white);
                } else {
                    // Timed events get an opaque surface first and then 16 % of their colour, so
                    // the weekend or holiday tint of the cell doesn't mix into the chip.
                    p.setBrush(calArgb(t.surface));
                    p.drawRoundedRect(chip, 3, 3);
                    QColor tint = col;
                    tint.setAlphaF(0.16);
                    p.setBrush(tint);
                    p.drawRoundedRect(chip, 3, 3);
                    p.setPen(calArgb(t.text));
                }
                p.setFont(calFont(base, 10.5, QFont::Medium));
                p.drawText(chip.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, monthElide(p, e.event.title, chip.width() - 6));
                p.restore();
                cy += 16;
            }
            if (!shown.isEmpty()) chips_.insert(key, shown);
            // Ends the fading of other months before the outline of the selected day is drawn, so
            // that outline has full strength there too. Today gets no outline, as its label
            // already sits on a blue pill.
            p.restore();
            if (key == anchorKey && !today) {
                p.setPen(QPen(CalColors::blue(), 1.5));
                p.setBrush(Qt::NoBrush);
                p.drawRect(cell.adjusted(0.75, 0.75, -0.75, -0.75));
            }
            // The callbacks run after this method has returned, so they hold a guarded pointer to
            // the state and a copy of the actions rather than this view. Each action is tested
            // before the call, since calling an empty std::function throws.
            QPointer<CalendarState> st(state_);
            CalViewActions acts = actions_;
            addHit({cell, QStringLiteral("day:") + key, [st, d] { if (st) st->setAnchor(d); },
                    [acts, d] { if (acts.create) acts.create(d); }, {}});
        }
        // Bars over the cells.
        for (const cal::Segment& s : segs) {
            // An end that continues into another week runs flush to the column edge, a real end
            // stays 2 px inside. With columns of 100, a bar from column 1 over 3 days covers 102
            // to 398, or 102 to 400 when it goes on next week.
            const double left = s.col * w + (s.contL ? 0 : 2);
            const double top = y + cal::kDayBand + s.lane * cal::kLaneHeight;
            if (top + 15 > y + h) continue;  // below the row's edge: cut off
            const double bw = s.span * w - (s.contL ? 0 : 2) - (s.contR ? 0 : 2);
            const QRectF bar(left, top, bw, 15);
            p.setPen(Qt::NoPen);
            p.setBrush(monthEvColor(s.e));
            p.drawPath(monthBarPath(bar, !s.contL, !s.contR));
            p.setPen(Qt::white);
            p.setFont(calFont(base, 10.5, QFont::Medium));
            const QString title = (s.contL ? QStringLiteral("‹ ") : QString()) + s.e.event.title + (s.contR ? QStringLiteral(" ›") : QString());
            p.save();
            // The title is not shortened with an ellipsis as in the chips but cut at the bar's
            // edge, so the clip must be undone before the next bar.
            p.setClipRect(bar);
            p.drawText(bar.adjusted(5, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, title);
            p.restore();
            const cal::Ev e = s.e;
            CalViewActions acts = actions_;
            // The week number is part of the name because one event has a bar in every week row it
            // touches, and the id alone would repeat.
            addHit({bar, QStringLiteral("bar:%1:%2").arg(e.event.id).arg(week), [acts, e] { if (acts.open) acts.open(e); },
                    [acts, e] { if (acts.menu) acts.menu(e); }, {}});
        }
        y += h;
        p.fillRect(QRectF(0, y - 1, width, 1), calArgb(t.border));
    }
    p.fillRect(QRectF(0, y, width, 1), calArgb(t.divider));
    y += 1;
    y = buildAgenda(p, width, int(y));
    // Leaves 90 px of empty space under the agenda.
    return int(y) + 90;
}

// Called from build only, which has already checked state_; it is used here without a test. Takes
// the y to start at and returns the y after the last row, not a height.
int CalMonthView::buildAgenda(QPainter& p, int width, int top) {
    const KTokens& t = tokens();
    const QFont base = font();
    const QString code = L::code();
    const QDate anchor = state_->anchor();
    const QString key = cal::ymd(anchor);
    const QList<cal::Ev> events = cal::forDay(state_->events(), key);
    double y = top + 12;
    // Heading.
    QString heading = cal::capFirst(cal::fmt(QStringLiteral("EEEE, d MMMM"), anchor));
    const QString hol = cal::holName(key, code);
    if (!hol.isEmpty()) heading += QStringLiteral(" · ") + hol;
    QFont hf = calFont(base, 12, QFont::DemiBold);
    hf.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    p.setFont(hf);
    p.setPen(calArgb(t.muted));
    p.drawText(QRectF(16, y, width - 32, 20), Qt::AlignVCenter | Qt::AlignLeft, heading.toUpper());
    y += 28;
    // While events are still loading, an empty list does not yet mean a free day, so the message
    // and the button wait until loading is over.
    if (events.isEmpty() && !state_->loading()) {
        p.setFont(calFont(base, 14));
        p.drawText(QRectF(16, y, width - 32, 22), Qt::AlignVCenter | Qt::AlignLeft, L::t(QStringLiteral("app_cal_no_events")));
        y += 32;
        p.setFont(calFont(base, 14, QFont::Medium));
        const QString label = L::t(QStringLiteral("cal_new_event"));
        const QRectF btn(16, y, p.fontMetrics().horizontalAdvance(label) + 40, 38);
        p.setPen(QPen(calArgb(t.border), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(btn.adjusted(0.5, 0.5, -0.5, -0.5), 19, 19);
        p.setPen(calArgb(t.accent));
        p.drawText(btn, Qt::AlignCenter, label);
        CalViewActions acts = actions_;
        addHit({btn, QStringLiteral("new"), [acts, anchor] { if (acts.create) acts.create(anchor); }, {}, {}});
        return int(y + 46);
    }
    const bool isToday = anchor == cal::calNow().date();
    // Position of the current-time line among the events: it is drawn before the event with this
    // index, or after the last one when it equals the list's size. With 3 events, 2 puts it above
    // the third and 3 below them all. On other days it stays -1 and matches nothing.
    int nowAt = -1;
    int nowMin = 0;
    if (isToday) {
        const QTime now = cal::calNow().time();
        nowMin = now.hour() * 60 + now.minute();
        nowAt = cal::nowLineIndex(events, nowMin);
    }
    // Captures by reference because it draws at the loop's current y and moves it 22 px down for
    // the row that follows.
    auto drawNow = [&] {
        agenda_.append(QStringLiteral("now"));
        const QColor red = CalColors::nowLine();
        p.setPen(red);
        p.setFont(calFont(base, 11, QFont::DemiBold));
        p.drawText(QRectF(16, y, 44, 18), Qt::AlignVCenter | Qt::AlignLeft, cal::fmtMin(nowMin));
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawEllipse(QRectF(64, y + 5, 8, 8));
        const double textW = p.fontMetrics().horizontalAdvance(L::t(QStringLiteral("app_cal_now")));
        // Starts at the right edge of the dot and ends 8 px before the label, whose measured width
        // is taken off.
        p.fillRect(QRectF(72, y + 8.5, width - 72 - 16 - textW - 8, 1.5), red);
        p.setPen(red);
        p.drawText(QRectF(width - 16 - textW, y, textW, 18), Qt::AlignVCenter | Qt::AlignRight, L::t(QStringLiteral("app_cal_now")));
        y += 22;
    };
    for (int i = 0; i < events.size(); ++i) {
        if (i == nowAt) drawNow();
        const cal::Ev& e = events.at(i);
        agenda_.append(e.event.id);
        const std::optional<quint32> hc = hexColor(e.event.color);
        const QColor col = hc ? calArgb(*hc) : calArgb(t.accent);
        const bool untimed = e.untimed() || e.multi();
        // Height from the lines shown.
        double h = 22;
        const bool hasBadge = e.isDorvex() || e.event.source == QLatin1String("google");
        if (e.multi()) h += 17;
        if (!e.event.location.isEmpty()) h += 17;
        if (hasBadge) h += 22;
        h = qMax(58.0, h + 16);
        const QRectF row(0, y, width, h);
        double ty = y + 8;
        // Time column.
        p.setFont(calFont(base, 12.5, QFont::DemiBold));
        if (untimed) {
            p.setPen(calArgb(t.muted));
            p.drawText(QRectF(16, ty, 64, 18), Qt::AlignVCenter | Qt::AlignLeft, L::t(QStringLiteral("cal_allday")));
        } else {
            p.setPen(col);
            p.drawText(QRectF(16, ty, 64, 18), Qt::AlignVCenter | Qt::AlignLeft, cal::kTime(code, e.event.start));
            if (!e.event.end.isEmpty()) {
                p.setPen(calArgb(t.muted));
                p.setFont(calFont(base, 12));
                p.drawText(QRectF(16, ty + 18, 64, 18), Qt::AlignVCenter | Qt::AlignLeft, cal::kTime(code, e.event.end));
            }
        }
        p.fillRect(QRectF(84, ty + 1, 4, 34), col);
        const double tx = 98;
        // Keeps the text clear of the menu button and, on read-only events, of the lock. At a
        // width of 400 text ends at 340, or at 318 with the lock, which starts at 320.
        const double right = width - 16 - 44 - (e.readonly() ? 22 : 0);
        p.setPen(calArgb(t.text));
        p.setFont(calFont(base, 14.5, QFont::Medium));
        p.drawText(QRectF(tx, ty, right - tx, 20), Qt::AlignVCenter | Qt::AlignLeft, monthElide(p, e.event.title, right - tx));
        ty += 22;
        p.setFont(calFont(base, 12.5));
        p.setPen(calArgb(t.muted));
        if (e.multi()) {
            p.drawText(QRectF(tx, ty, right - tx, 17), Qt::AlignVCenter | Qt::AlignLeft, e.event.date + QStringLiteral(" – ") + e.last());
            ty += 17;
        }
        if (!e.event.location.isEmpty()) {
            p.drawText(QRectF(tx, ty, right - tx, 17), Qt::AlignVCenter | Qt::AlignLeft, monthElide(p, e.event.location, right - tx));
            ty += 17;
        }
        if (hasBadge) {
            QString badge;
            if (e.isDorvex()) badge = e.calendarName().isEmpty() ? L::t(QStringLiteral("cal_dorvex")) : e.calendarName();
            else badge = L::t(QStringLiteral("cal_google"));
            p.setFont(calFont(base, 11, QFont::DemiBold));
            const double bw = qMin(right - tx, double(p.fontMetrics().horizontalAdvance(badge) + 16));
            const QRectF pill(tx, ty + 2, bw, 18);
            p.setPen(Qt::NoPen);
            p.setBrush(calArgb(t.accentWeak));
            p.drawRoundedRect(pill, 9, 9);
            p.setPen(calArgb(t.accentInk));
            p.drawText(pill.adjusted(8, 0, -8, 0), Qt::AlignCenter, monthElide(p, badge, bw - 16));
        }
        if (e.readonly()) calIcon(p, QStringLiteral("lock"), QRectF(width - 16 - 44 - 20, y + (h - 16) / 2, 16, 16), calArgb(t.muted));
        const QRectF more(width - 16 - 40, y + (h - 40) / 2, 40, 40);
        calIcon(p, QStringLiteral("more"), more.adjusted(10, 10, -10, -10), calArgb(t.muted));
        // A copy, because the events list is local and gone by the time a callback runs.
        const cal::Ev ev = e;
        CalViewActions acts = actions_;
        addHit({row, QStringLiteral("ev:") + e.event.id, [acts, ev] { if (acts.open) acts.open(ev); },
                [acts, ev] { if (acts.menu) acts.menu(ev); }, {}});
        addHit({more, QStringLiteral("more:") + e.event.id, [acts, ev] { if (acts.menu) acts.menu(ev); }, {}, {}});
        y += h;
        p.fillRect(QRectF(98, y - 1, width - 98 - 16, 1), calArgb(t.divider));
    }
    // The loop never reaches an index equal to the size, so a line that belongs after the last
    // event is drawn here.
    if (isToday && nowAt == events.size()) drawNow();
    return int(y + 8);
}

}  // namespace lettra
