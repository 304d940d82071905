// The list view (the month's days with events) and the year view (twelve small months coloured
// by how many events each day holds).
#include "mail/core/cal_layout.h"
#include "mail/core/jp_holidays.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/calendar/cal_views.h"
#include "mail/screens/calendar/calendar_state.h"

#include <QtGui/QPainter>

namespace lettra {

namespace {

QString listDateText(const QString& key) {
    // "2025-03-05" gives "3/5"; a key that does not parse is shown as it is.
    const std::optional<QDate> d = cal::parseYmd(key);
    return d ? QStringLiteral("%1/%2").arg(d->month()).arg(d->day()) : key;
}

// level indexes the tables unchecked and must be 0 to 3. Entry 0 is fully transparent, and the
// callers here ask for a colour only for days with events or for the legend's levels 1 to 3.
QColor yearHeat(int level, bool dark) {
    static const quint32 light[] = {0, 0xFFE8F0FE, 0xFFC6DAFC, 0xFF8AB4F8};
    static const quint32 darkSet[] = {0, 0xFF253248, 0xFF2F4A75, 0xFF4F7CC4};
    return calArgb(dark ? darkSet[level] : light[level]);
}

QString yearCountText(int n) {
    // Zero would take the plural text, but the callers pass only counts above zero.
    return n == 1 ? L::t(QStringLiteral("cal_year_item_one")) : L::t(QStringLiteral("cal_year_items"), {{QStringLiteral("n"), QString::number(n)}});
}

}  // namespace

// ---- List ----

CalListView::CalListView(CalendarState* state, CalViewActions actions, QWidget* parent)
    : CalCanvas(parent), state_(state), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("lettra-cal-list"));
}

int CalListView::build(QPainter& p, int width) {
    // build() runs for measuring and again for each paint, so what it records has to start empty
    // every time.
    days_.clear();
    rowOpacity_.clear();
    if (!state_) return 0;
    const KTokens& t = tokens();
    const CalColors cc = CalColors::of(t.dark);
    const QString code = L::code();
    const QFont base = font();
    const QDate anchor = state_->anchor();
    const QDate today = cal::calNow().date();
    // Compared as text with the day keys below; zero-padded year-month-day keys sort in date
    // order.
    const QString todayKey = cal::ymd(today);
    const bool workdays = CalendarState::workdaysOnly();
    double y = 8;
    for (QDate d(anchor.year(), anchor.month(), 1); d.month() == anchor.month() && d.year() == anchor.year(); d = d.addDays(1)) {
        const int wd = cal::weekday0(d);
        // Weekdays count from 0 for Sunday to 6 for Saturday. A skipped weekend day takes its
        // events out of the list too.
        if (workdays && (wd == 0 || wd == 6)) continue;
        const QString key = cal::ymd(d);
        const QList<cal::Ev> events = cal::forDay(state_->events(), key);
        if (events.isEmpty()) continue;
        days_.append(key);
        const QString hol = cal::holName(key, code);
        // Tested before Saturday wherever a colour is chosen, so a holiday on a Saturday gets the
        // Sunday colour.
        const bool red = wd == 0 || !hol.isEmpty();
        const double top = y;
        const double rowH = 40;
        // The block is as tall as the larger of its rows and its date column, plus 12. One event
        // gives max(40, 56) + 12 = 68, or 96 on a holiday, whose name needs room under the
        // weekday; three events give 120 + 12 = 132.
        const double blockH = qMax(events.size() * rowH, hol.isEmpty() ? 56.0 : 84.0) + 12;
        // Date column.
        const QRectF circle(13, top + 8, 30, 30);
        p.setFont(calFont(base, 14, QFont::DemiBold));
        if (d == today) {
            p.setPen(Qt::NoPen);
            p.setBrush(CalColors::blue());
            p.drawEllipse(circle);
            // The number is drawn on the filled circle, so it needs white in place of the day's
            // own colour.
            p.setPen(Qt::white);
        } else {
            p.setPen(red ? cc.sun : wd == 6 ? cc.sat : calArgb(t.text));
        }
        p.drawText(circle, Qt::AlignCenter, QString::number(d.day()));
        p.setFont(calFont(base, 11));
        p.setPen(red ? cc.sun : wd == 6 ? cc.sat : calArgb(t.muted));
        // The weekday under the day, across the whole date column, so no name is cut.
        p.drawText(QRectF(0, top + 40, 56, 16), Qt::AlignCenter, cal::kDow(code, wd));
        if (!hol.isEmpty()) {
            p.setPen(cc.sun);
            p.setFont(calFont(base, 10));
            p.drawText(QRectF(2, top + 57, 58, 28), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, hol);
        }
        // The callback may run after the state is gone; the QPointer then turns the tap into
        // nothing.
        QPointer<CalendarState> st(state_);
        // Ends at x = 62, where the event rows begin, so the two kinds of area never overlap.
        addHit({QRectF(0, top, 62, blockH), QStringLiteral("date:") + key, [st, d] { if (st) st->openMonthOn(d); }, {}, {}});
        // Rows.
        const bool past = key < todayKey;
        // Half of the block's extra 12 goes above the rows. With three events they run from top +
        // 6 to top + 126, and the block ends at top + 132.
        double ry = top + 6;
        for (const cal::Ev& e : events) {
            const QRectF row(62, ry, width - 62, rowH);
            rowOpacity_.insert(e.event.id, past ? 0.72 : 1.0);
            // Paired with restore() below, so that the fading of a past row does not reach the
            // divider or the next day.
            p.save();
            if (past) p.setOpacity(0.72);
            QString time;
            // The span is tested first, so an untimed event over several days shows its dates,
            // such as "3/5 – 3/7", and not the all-day text.
            if (e.multi()) time = listDateText(e.event.date) + QStringLiteral(" – ") + listDateText(e.last());
            else if (e.untimed()) time = L::t(QStringLiteral("cal_allday"));
            else time = cal::kTime(code, e.event.start);
            QFont tf = calFont(base, 12.5);
            tf.setStyleHint(QFont::Monospace, QFont::PreferDefault);
            p.setFont(tf);
            p.setPen(calArgb(t.muted));
            // The box ends at x = 154, just before the colour dot at 158; longer text is cut with
            // an ellipsis.
            p.drawText(QRectF(70, ry, 84, rowH), Qt::AlignVCenter | Qt::AlignLeft,
                       p.fontMetrics().elidedText(time, Qt::ElideRight, 82));
            const std::optional<quint32> hc = hexColor(e.event.color);
            p.setPen(Qt::NoPen);
            // An event whose colour cannot be read as hex gets the calendar's blue.
            p.setBrush(hc ? calArgb(*hc) : CalColors::blue());
            p.drawEllipse(QRectF(158, ry + rowH / 2 - 4, 8, 8));
            p.setPen(calArgb(t.text));
            p.setFont(calFont(base, 14));
            // A read-only event gives up 22 more pixels for the lock. At width 400 the title ends
            // at 362 and the lock covers 366 to 382; without a lock the title may run to 384.
            const double right = width - 16 - (e.readonly() ? 22 : 0);
            p.drawText(QRectF(174, ry, right - 174, rowH), Qt::AlignVCenter | Qt::AlignLeft,
                       p.fontMetrics().elidedText(e.event.title, Qt::ElideRight, int(qMax(0.0, right - 174))));
            if (e.readonly()) calIcon(p, QStringLiteral("lock"), QRectF(width - 34, ry + rowH / 2 - 8, 16, 16), calArgb(t.muted));
            p.restore();
            // The callbacks outlive this loop and its event list, so they hold their own copies of
            // the event and the actions.
            const cal::Ev ev = e;
            CalViewActions acts = actions_;
            // Either action may be unset, and calling an empty std::function would throw.
            addHit({row, QStringLiteral("row:") + e.event.id, [acts, ev] { if (acts.open) acts.open(ev); },
                    [acts, ev] { if (acts.menu) acts.menu(ev); }, {}});
            ry += rowH;
        }
        y = top + blockH;
        p.fillRect(QRectF(0, y - 1, width, 1), calArgb(t.divider));
    }
    // Also reached when the month's only events fall on weekend days that are hidden.
    if (days_.isEmpty()) {
        p.setPen(calArgb(t.muted));
        p.setFont(calFont(base, 14));
        p.drawText(QRectF(16, 40, width - 32, 40), Qt::AlignCenter, L::t(QStringLiteral("cal_list_empty_month")));
        return 200;
    }
    // Leaves 90 pixels free below the last divider.
    return int(y) + 90;
}

// ---- Year ----

CalYearView::CalYearView(CalendarState* state, QWidget* parent) : CalCanvas(parent), state_(state) {
    setObjectName(QStringLiteral("lettra-cal-year"));
}

int CalYearView::build(QPainter& p, int width) {
    totals_.clear();
    if (!state_) return 0;
    const KTokens& t = tokens();
    const CalColors cc = CalColors::of(t.dark);
    const QString code = L::code();
    const bool ja = code == QLatin1String("ja");
    const QFont base = font();
    const bool workdays = CalendarState::workdaysOnly();
    const int year = state_->anchor().year();
    const QDate today = cal::calNow().date();
    // Counted once for the whole year; a day that is not in the table reads as 0 below.
    const QHash<QString, int> counts = cal::yearCounts(state_->events(), year);
    columns_ = cal::yearColumns(width);
    circle_ = cal::yearCircle(width, workdays);
    const int dayCols = workdays ? 5 : 7;
    // Takes off 8 pixels at each side and 12 between columns. Four columns at width 1000 give
    // (1000 - 16 - 36) / 4 = 237 per month, so a day column is about 33.9 wide with seven days and
    // 47.4 with five.
    const double m = (width - 16 - (columns_ - 1) * 12.0) / columns_;
    const double c = m / dayCols;
    const double cellH = circle_ + 3;
    double rowTop = 8;
    double rowBottom = rowTop;
    for (int month = 1; month <= 12; ++month) {
        const int idx = month - 1;
        const int col = idx % columns_;
        // A new row starts below the tallest month of the row before. With three columns, April
        // (idx 3) is the first to wrap.
        if (col == 0 && idx > 0) rowTop = rowBottom + 14;
        const double x0 = 8 + col * (m + 12);
        double y = rowTop;
        const QDate first(year, month, 1);
        // Name.
        const QString name = ja ? QString::number(month) + QStringLiteral("月") : cal::capFirst(cal::fmt(QStringLiteral("MMMM"), first));
        p.setFont(calFont(base, 14, QFont::DemiBold));
        p.setPen(today.year() == year && today.month() == month ? CalColors::blue() : calArgb(t.text));
        // Measured with the font set just above, so the tappable area follows the width of the
        // name and not that of the month.
        const QRectF nameBox(x0, y, p.fontMetrics().horizontalAdvance(name) + 8, 24);
        p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft, name);
        QPointer<CalendarState> st(state_);
        addHit({nameBox, QStringLiteral("month:%1").arg(month), [st, first] { if (st) st->openMonthOn(first); }, {}, {}});
        y += 26;
        // Weekday labels.
        p.setFont(calFont(base, 10.5));
        // ci counts the columns drawn while w stays the real weekday; with weekends hidden, Monday
        // is w 1 in column 0.
        int ci = 0;
        for (int w = 0; w < 7; ++w) {
            if (workdays && (w == 0 || w == 6)) continue;
            p.setPen(w == 0 ? cc.sun : w == 6 ? cc.sat : calArgb(t.muted));
            p.drawText(QRectF(x0 + ci * c, y, c, 16), Qt::AlignCenter, cal::kDow(code, w));
            ++ci;
        }
        y += 18;
        // Days.
        const QDate start = first.addDays(-(first.dayOfWeek() % 7));
        int total = 0;
        int slot = 0;
        // Six weeks always suffice: at most 6 leading days plus 31 make 37.
        for (int i = 0; i < 42; ++i) {
            const QDate d = start.addDays(i);
            const int wd = cal::weekday0(d);
            if (workdays && (wd == 0 || wd == 6)) continue;
            const int r = slot / dayCols;
            const int cx = slot % dayCols;
            // Days of the neighbouring months must use up their slot before they are skipped, or
            // the 1st would slide to the left. With weekends hidden, 24 to 28 February 2025 take
            // slots 0 to 4, and Monday 3 March gets slot 5, which is row 1, column 0.
            ++slot;
            if (d.month() != month) continue;
            const QString key = cal::ymd(d);
            const int n = counts.value(key);
            // Hidden weekend days never get here, so the month's total leaves their events out.
            total += n;
            const QString hol = cal::holName(key, code);
            const QRectF cell(x0 + cx * c, y + r * cellH, c, cellH);
            const QRectF circ(cell.center().x() - circle_ / 2, cell.center().y() - circle_ / 2, circle_, circle_);
            const bool isToday = d == today;
            p.setPen(Qt::NoPen);
            // Today's blue replaces the heat colour, so its count shows only in the weight and the
            // tip.
            if (isToday) {
                p.setBrush(CalColors::blue());
                p.drawEllipse(circ);
            } else if (n > 0) {
                p.setBrush(yearHeat(cal::heatLevel(n), t.dark));
                p.drawEllipse(circ);
            }
            // More than 3 events is the same step as the legend's "4+".
            const bool bold = isToday || !hol.isEmpty() || n > 3;
            // The number scales with the circle but not below 9: a circle of 20 gives 8.4 and so
            // 9, one of 30 gives 12.6, which calFont() rounds to 13.
            p.setFont(calFont(base, qMax(9.0, circle_ * 0.42), bold ? QFont::Bold : QFont::Normal));
            p.setPen(isToday ? QColor(Qt::white) : wd == 0 || !hol.isEmpty() ? cc.sun : wd == 6 ? cc.sat : calArgb(t.text));
            p.drawText(circ, Qt::AlignCenter, QString::number(d.day()));
            QStringList tip{cal::fmt(QStringLiteral("d MMM y"), d)};
            if (!hol.isEmpty()) tip.append(hol);
            if (n > 0) tip.append(yearCountText(n));
            // The whole cell reacts, not just the circle, so there are no dead gaps between days.
            addHit({cell, QStringLiteral("yday:") + key, [st, d] { if (st) st->openMonthOn(d); }, {}, tip.join(QStringLiteral(" · "))});
        }
        // Six rows are reserved even when the month fills fewer, which keeps the months of a row
        // equally tall.
        y += 6 * cellH;
        totals_.insert(month, total);
        if (total > 0) {
            p.setFont(calFont(base, 11.5));
            p.setPen(calArgb(t.muted));
            p.drawText(QRectF(x0, y + 2, m, 16), Qt::AlignVCenter | Qt::AlignLeft, yearCountText(total));
        }
        // Added with or without a total, for the same reason.
        y += 20;
        rowBottom = qMax(rowBottom, y);
    }
    // Legend.
    double y = rowBottom + 14;
    double x = 8;
    p.setFont(calFont(base, 12));
    p.setPen(calArgb(t.muted));
    const QString legend = L::t(QStringLiteral("cal_year_legend")) + QStringLiteral(": ");
    p.drawText(QRectF(x, y, width, 22), Qt::AlignVCenter | Qt::AlignLeft, legend);
    // x moves on by the measured width of each piece, so the font has to be set before the first
    // measurement and stay unchanged to the end.
    x += p.fontMetrics().horizontalAdvance(legend) + 4;
    const QStringList pills{QStringLiteral("1"), QStringLiteral("2–3"), QStringLiteral("4+")};
    for (int i = 0; i < 3; ++i) {
        const double pw = p.fontMetrics().horizontalAdvance(pills.at(i)) + 16;
        p.setPen(Qt::NoPen);
        // Pill i shows level i + 1, since level 0 has no colour.
        p.setBrush(yearHeat(i + 1, t.dark));
        p.drawRoundedRect(QRectF(x, y + 2, pw, 18), 9, 9);
        p.setPen(calArgb(t.text));
        p.drawText(QRectF(x, y + 2, pw, 18), Qt::AlignCenter, pills.at(i));
        x += pw + 6;
    }
    x += 12;
    // Holidays share the Sunday colour, as they do in the grid.
    const QList<std::pair<QString, QColor>> marks{{cal::kDow(code, 0), cc.sun}, {cal::kDow(code, 6), cc.sat}, {L::t(QStringLiteral("cal_holiday")), cc.sun}};
    for (const auto& [text, colour] : marks) {
        p.setPen(colour);
        const double pw = p.fontMetrics().horizontalAdvance(text) + 12;
        p.drawText(QRectF(x, y + 2, pw, 18), Qt::AlignCenter, text);
        x += pw + 4;
    }
    return int(y + 22 + 90);
}

}  // namespace lettra
