/*
 * Turns a board's tasks into a month view: the constructor of the view picks the month, filters
 * the rows and builds two columns side by side. The left column is a stack of widgets, one per
 * task, while the right one is a single widget that paints the whole day grid. Both take their row
 * and header heights from the same constants, and that alone keeps a task beside its bar. Bars
 * come from plain functions that read the date texts, cut the span to the month and return pixels.
 * An arrow click writes a new month into the state and leaves the view itself as it is.
 */
#include "screens/tasks/task_timeline.h"

#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "screens/tasks/task_kanban.h"
#include "screens/tasks/task_rows.h"
#include "screens/tasks/tasks_state.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/plain_label.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Starts from the application font, so only size and weight differ from the rest of the program.
// The weight is a number on Qt's scale, such as 700 for bold.
QFont tlFont(int px, int weight) {
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// The colour comes in by value, so the caller's colour keeps its own alpha.
QColor tlAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

const QColor kTlLine(0xE2, 0xE8, 0xF0);

// The left cell of one row: scope badge, title (two lines), the owner and, when wide, the status.
class TimelineLeftCell : public QWidget {
public:
    TimelineLeftCell(WorkTask task, bool wide, std::function<void()> tap) : task_(std::move(task)), wide_(wide), tap_(std::move(tap)) {
        // Must equal the row height of TimelineGrid. One pixel more here would push the tenth row
        // nine pixels away from its bar.
        setFixedHeight(kTimelineRowHeight);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("timelineCell-") + QString::number(task_.id()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::white);
        p.setPen(kTlLine);
        // Both lines lie on the cell's last pixel column and row, inside its fixed size, so they
        // add nothing to the height the grid has to match.
        p.drawLine(width() - 1, 0, width() - 1, height());
        p.drawLine(0, height() - 1, width(), height() - 1);
        // Leaves 10 px free on each side: a 290-px column gives 270, a 170-px column 150.
        const int inner = width() - 20;
        paintScopeBadge(p, QPoint(10, 8), task_, inner);
        const QFont tf = tlFont(12, 700);
        p.setFont(tf);
        p.setPen(QColor(0x0F, 0x17, 0x2A));
        const QFontMetrics fm(tf);
        QRect titleBox(10, 30, inner, fm.height() * 2 + 2);
        QString title = task_.title();
        // Two lines at most, the second cut with an ellipsis.
        const QString one = fm.elidedText(title, Qt::ElideRight, inner);
        // elidedText returns the text unchanged when it fits, so equality means that one line is
        // enough.
        if (one == title) {
            p.drawText(titleBox, Qt::AlignLeft | Qt::AlignTop, title);
        } else {
            // Drops the ellipsis to get the index of the first character that did not fit, then
            // walks back to a blank. "Review budget report" elided to "Review bud…" has 11
            // characters, so the cut starts at 10 and stops at the blank at 6: "Review" goes on
            // the first line and "budget report" on the second.
            int cut = one.size() - 1;
            while (cut > 0 && !title.at(cut).isSpace()) --cut;
            // No blank was found after the first character, so the first word is wider than the
            // line and is split where the ellipsis stood.
            if (cut <= 0) cut = one.size() - 1;
            p.drawText(QRect(10, 30, inner, fm.height()), Qt::AlignLeft, title.left(cut));
            // The rest still begins with the blank it was cut at; trimming keeps the second line
            // flush with the first.
            p.drawText(QRect(10, 30 + fm.height(), inner, fm.height()), Qt::AlignLeft,
                       fm.elidedText(title.mid(cut).trimmed(), Qt::ElideRight, inner));
        }
        // Owner chip: 18-px avatar and the name at 11 px; then the status pill when wide.
        const int y = height() - 26;
        AvatarSpec a;
        a.avatarUrl = task_.assignedPhoto();
        a.name = task_.assignedName();
        a.px = 18;
        paintAvatar(p, QPointF(10, y), a, avatarPhoto(a, devicePixelRatioF()));
        const QFont nf = tlFont(11, 500);
        p.setFont(nf);
        p.setPen(QColor(0x33, 0x41, 0x55));
        int pillW = 0;
        if (wide_) {
            const QFontMetrics pfm(tlFont(10, 800));
            // The pill gets the text's width plus 20 px, but at most half of the inner width, so
            // that a long status still leaves room for the owner. With 270 px inside, the limit is
            // 135.
            pillW = qMin(inner / 2, pfm.horizontalAdvance(task_.statusLabel()) + 20);
            paintOutlinePill(p, QPoint(10 + inner - pillW, y - 1), task_.statusLabel(), QColor::fromRgba(task_.statusAccent()),
                             QColor::fromRgba(task_.statusSurface()), true, pillW);
        }
        // Takes off 24 px for the avatar and its gap, and the pill with a 6-px gap if there is
        // one. With 270 px inside and an 80-px pill, 160 px remain for the name, which starts at
        // 10 + 24 = 34.
        const int nameW = inner - 24 - (pillW ? pillW + 6 : 0);
        p.drawText(QRect(34, y, nameW, 18), Qt::AlignVCenter, QFontMetrics(nf).elidedText(task_.assignedName(), Qt::ElideRight, nameW));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Acts on release and only while the pointer is still over the cell, so a press can be
        // dropped by moving away. An empty tap_ is skipped.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tap_) tap_();
    }

private:
    // An own copy, so the cell does not depend on the list it was built from.
    WorkTask task_;
    bool wide_;
    std::function<void()> tap_;
};

// The day titles and the bars of every row, painted together.
class TimelineGrid : public QWidget {
public:
    TimelineGrid(QDate month, int days, QList<WorkTask> rows, std::optional<QDate> today)
        : month_(month), days_(days), rows_(std::move(rows)), today_(today) {
        setObjectName(QStringLiteral("timelineGrid"));
        // The fixed size is what makes the surrounding scroll area scroll: 30 days and three rows
        // give 780 by 40 + 276 = 316 px.
        setFixedSize(days_ * kTimelineDayWidth, kTimelineHeaderHeight + int(rows_.size()) * kTimelineRowHeight);
    }

protected:
    // Paints the header first and then row by row. Within a row the day cells come before the bar,
    // since their opaque fill would cover it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QLocale locale(AppLang::intlLocale());
        for (int d = 1; d <= days_; ++d) {
            const QDate date(month_.year(), month_.month(), d);
            // Compares full dates, so the highlight shows only when the displayed month contains
            // today, and not at all when today_ is unset.
            const bool isToday = today_ && *today_ == date;
            // Qt counts weekdays from Monday as 1, so 6 and 7 are Saturday and Sunday.
            const bool weekend = date.dayOfWeek() >= 6;
            const QRect cell((d - 1) * kTimelineDayWidth, 0, kTimelineDayWidth, kTimelineHeaderHeight);
            // Today is tested before the weekend, so a Saturday that is today gets the blue fill.
            p.fillRect(cell, isToday ? QColor(0x0A, 0x58, 0xCA) : weekend ? QColor(0xF1, 0xF5, 0xF9) : QColor(Qt::white));
            const QColor nameColor = isToday ? QColor(Qt::white) : QColor(0x94, 0xA3, 0xB8);
            const QColor dayColor = isToday ? QColor(Qt::white) : weekend ? QColor(0x94, 0xA3, 0xB8) : QColor(0x33, 0x41, 0x55);
            p.setFont(tlFont(8, 700));
            p.setPen(nameColor);
            // A day is only 26 px wide and weekday names vary with the locale; the clip keeps a
            // long one out of the next column. It is lifted again before the day number is drawn.
            p.setClipRect(cell);
            p.drawText(QRect(cell.left(), 5, cell.width(), 13), Qt::AlignHCenter | Qt::AlignVCenter,
                       locale.toString(date, QStringLiteral("ddd")).toUpper());
            p.setClipping(false);
            p.setFont(tlFont(12, 700));
            p.setPen(dayColor);
            p.drawText(QRect(cell.left(), 18, cell.width(), 18), Qt::AlignCenter, QString::number(d));
        }
        p.setPen(kTlLine);
        p.drawLine(0, kTimelineHeaderHeight - 1, width(), kTimelineHeaderHeight - 1);
        for (int r = 0; r < rows_.size(); ++r) {
            const int top = kTimelineHeaderHeight + r * kTimelineRowHeight;
            for (int d = 1; d <= days_; ++d) {
                const QDate date(month_.year(), month_.month(), d);
                const bool isToday = today_ && *today_ == date;
                const QRect cell((d - 1) * kTimelineDayWidth, top, kTimelineDayWidth, kTimelineRowHeight);
                p.fillRect(cell, isToday ? QColor(0xEF, 0xF6, 0xFF) : date.dayOfWeek() >= 6 ? QColor(0xF8, 0xFA, 0xFC) : QColor(Qt::white));
                p.setPen(QColor(0xF1, 0xF5, 0xF9));
                // right() and bottom() of a QRect are its last pixels, so these lines stay inside
                // the cell and are not painted over by the next one.
                p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
                p.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
            }
            const WorkTask& t = rows_[r];
            const std::optional<TimelineBar> bar = timelineBar(t.startAt(), t.dueAt(), month_);
            // The rows are not filtered by month, so a task without dates or outside the month
            // keeps its empty row. Removing it only here would shift later bars away from their
            // left cells.
            if (!bar) continue;
            const QColor accent = QColor::fromRgba(t.priorityAccent());
            // The half pixel puts the 1-px outline on pixel centres, and the width less 1 keeps it
            // inside the bar. The box is centred in the row: 33.5 + 12.5 = 46, half of 92.
            const QRectF box(bar->left + 0.5, top + 33 + 0.5, bar->width - 1, 25);
            p.setPen(QPen(tlAlpha(accent, 0.45), 1));
            p.setBrush(tlAlpha(QColor::fromRgba(t.prioritySurface()), 0.35));
            p.drawRoundedRect(box, 7, 7);
            const QFont pf = tlFont(10, 800);
            const QFont tf = tlFont(12, 700);
            // The two trailing blanks are measured with the prefix and form the gap before the
            // title.
            const QString prefix = t.priorityLabel().toUpper() + QStringLiteral("  ");
            const int pw = QFontMetrics(pf).horizontalAdvance(prefix);
            const QRectF text = box.adjusted(8, 0, -6, 0);
            p.setPen(accent);
            p.setFont(pf);
            p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(pf).elidedText(prefix, Qt::ElideRight, int(text.width())));
            // The title is drawn only if the prefix leaves room. A bar of 24 px has 24 - 1 - 14 =
            // 9 px for text, which normally goes to the shortened prefix alone.
            if (pw < text.width()) {
                p.setFont(tf);
                p.drawText(text.adjusted(pw, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                           QFontMetrics(tf).elidedText(t.title(), Qt::ElideRight, int(text.width()) - pw));
            }
        }
    }

private:
    // Only the year and month are used for painting and for placing the bars.
    QDate month_;
    int days_;
    QList<WorkTask> rows_;
    std::optional<QDate> today_;
};

}  // namespace

QDate timelineMonth(const QString& cronMonth, const QString& boardMonth, const QDate& localToday) {
    // Only an empty cronMonth gives way to the board's month. Whichever text is taken, if it does
    // not parse the result is the first of the local month; two empty texts end there too.
    const QString text = !cronMonth.isEmpty() ? cronMonth : boardMonth;
    const QDate parsed = QDate::fromString(text + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (parsed.isValid()) return parsed;
    return QDate(localToday.year(), localToday.month(), 1);
}

int timelineMonthDays(int year, int month) {
    static const int table[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February is settled here, so its table entry is not reached. 2024 and 2000 have 29 days,
    // 1900 has 28.
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    // A month outside 1 to 12 is pulled to the nearest end, so 0 reads January and 13 December
    // instead of leaving the table.
    return table[qBound(1, month, 12) - 1];
}

// A finished task with a due date stays, and so does an open one without dates, which then shows
// as a row without a bar.
QList<WorkTask> timelineRows(const QList<WorkTask>& tasks) {
    QList<WorkTask> out;
    for (const WorkTask& t : tasks)
        if (!(t.status() == QLatin1String("done") && t.dueAt().isEmpty())) out.append(t);
    return out;
}

std::optional<QDateTime> timelineStamp(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    QString s = text;
    const int blank = s.indexOf(QLatin1Char(' '));
    // Qt's ISO reader is given a "T" between date and time: "2024-05-03 14:30:00" becomes
    // "2024-05-03T14:30:00".
    if (blank >= 0) s[blank] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    // Second try for text that reads as a date but not as a date-time; it then stands for the
    // start of that local day.
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid()) dt = d.startOfDay();
    }
    if (!dt.isValid()) return std::nullopt;
    // A text without zone is a local date-time; one with a zone is brought to local time.
    return dt.toLocalTime();
}

// Works in whole days, whatever the time of day. In May 2024 a span from the 3rd to the 10th gives
// left = 2 * 26 + 2 = 54 and width = 8 * 26 - 4 = 204.
std::optional<TimelineBar> timelineBar(const QString& startAt, const QString& dueAt, const QDate& month) {
    const std::optional<QDateTime> start = timelineStamp(startAt);
    const std::optional<QDateTime> due = timelineStamp(dueAt);
    if (!start && !due) return std::nullopt;
    // With one end missing the other serves as both, which makes a span of a single day.
    const QDateTime spanStart = start ? *start : *due;
    const QDateTime spanEnd = due ? *due : *start;
    const int days = timelineMonthDays(month.year(), month.month());
    const QDateTime first = QDate(month.year(), month.month(), 1).startOfDay();
    const QDateTime lastMinute(QDate(month.year(), month.month(), days), QTime(23, 59));
    if (spanEnd < first || spanStart > lastMinute) return std::nullopt;
    // A day number means something only inside the shown month. A start on 28 April must count as
    // day 1 of May, not as 28; an end past the month counts as its last day.
    const int firstDay = spanStart < first ? 1 : spanStart.date().day();
    const int lastDay = spanEnd > lastMinute ? days : spanEnd.date().day();
    const int grid = days * kTimelineDayWidth;
    TimelineBar bar;
    bar.left = (firstDay - 1) * kTimelineDayWidth + 2;
    // The 4 px are a 2-px gap at either side, so one day gives exactly the minimum of 22. A due
    // date before the start gives a smaller or negative value, which is raised to 22.
    bar.width = qBound(22, (lastDay - firstDay + 1) * kTimelineDayWidth - 4, grid);
    // Widens short bars to 160 px to make room for the label, but not past the grid's right edge.
    // On the 3rd of May one day grows from 22 to 160; on the 31st, with left = 782 and a grid of
    // 806, it gets only 24.
    if (bar.width < 160) bar.width = qMax(bar.width, qMin(160, grid - bar.left));
    return bar;
}

QString timelineShift(const QDate& month, int n) {
    // Counts from day 1, as addMonths would shorten a day such as the 31st in a shorter month.
    // December 2024 plus 1 gives "2025-01", a form timelineMonth can read back.
    return QDate(month.year(), month.month(), 1).addMonths(n).toString(QStringLiteral("yyyy-MM"));
}

std::optional<QDate> timelineToday(const QString& boardToday) {
    const std::optional<QDateTime> t = timelineStamp(boardToday);
    if (!t) return std::nullopt;
    // The date is taken after the change to local time, so a late evening in UTC can already be
    // the next day here.
    return t->date();
}

// ---- LegendBox ----

LegendBox::LegendBox(const QColor& color, const QString& label, bool solid, bool thin, QWidget* parent)
    : QWidget(parent), color_(color), label_(label), solid_(solid), thin_(thin) {}

// Swatch 12, gap 6, the label and 2 px to spare; the painted label therefore starts at x = 18. The
// font must be the one used in paintEvent, or the label could be cut off.
QSize LegendBox::sizeHint() const { return {12 + 6 + QFontMetrics(tlFont(12, 500)).horizontalAdvance(label_) + 2, 18}; }

void LegendBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = thin_ ? 1.0 : 1.2;
    p.setPen(QPen(color_, w));
    p.setBrush(solid_ ? color_ : tlAlpha(color_, 0.08));
    // Moved in by half the pen width, so the outline ends exactly at the 12-px square, which sits
    // centred in the 18-px height.
    p.drawRoundedRect(QRectF(w / 2, 3 + w / 2, 12 - w, 12 - w), 3, 3);
    p.setFont(tlFont(12, 500));
    p.setPen(QColor(0x47, 0x55, 0x69));
    p.drawText(QRect(18, 0, width() - 18, height()), Qt::AlignVCenter, label_);
}

// ---- TimelineView ----

TimelineView::TimelineView(DorvexTasksState& state, bool wide, QWidget* parent) : QWidget(parent), state_(&state) {
    setObjectName(QStringLiteral("timelineView"));
    // Without a loaded board a default one stands in, so the header and arrows still appear. The
    // month, day count and rows are set only here; showing other data takes a new view.
    const TasksBoard board = state.board.value_or(TasksBoard());
    month_ = timelineMonth(state.cronMonth, board.cronMonth());
    days_ = timelineMonthDays(month_.year(), month_.month());
    rows_ = timelineRows(board.tasks());
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 16);
    col->setSpacing(10);
    // Header: title and description, then the month with its arrows.
    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(plainLabel(state.l(QStringLiteral("tasks_view_cronograma"), "Cronograma", "スケジュール", "Timeline"),
                                 QStringLiteral("color: #0F172A; font-size: 17px; font-weight: 800;")));
    QLabel* desc = plainLabel(state.l(QStringLiteral("tasks_cronograma_desc"),
                                      "Linha do tempo das tarefas baseada em data de início e prazo do mês selecionado.",
                                      "開始日と期限にもとづく月間タイムライン。", "Task timeline by start date and due date for the selected month."),
                              QStringLiteral("color: #64748B; font-size: 12px;"));
    desc->setWordWrap(true);
    titles->addWidget(desc);
    head->addLayout(titles, 1);
    auto* prev = new IconBtn(QStringLiteral("chevron_left"));
    prev->setObjectName(QStringLiteral("timelinePrev"));
    prev->setToolTip(state.l(QStringLiteral("previous"), "Anterior", "前へ", "Previous"));
    connect(prev, &IconBtn::clicked, this, [this] { shift(-1); });
    auto* next = new IconBtn(QStringLiteral("chevron_right"));
    next->setObjectName(QStringLiteral("timelineNext"));
    next->setToolTip(state.l(QStringLiteral("next"), "Próximo", "次へ", "Next"));
    connect(next, &IconBtn::clicked, this, [this] { shift(1); });
    QLabel* monthLabel = plainLabel(month_.toString(QStringLiteral("yyyy / MM")), QStringLiteral("color: #0F172A; font-size: 14px; font-weight: 700;"));
    monthLabel->setObjectName(QStringLiteral("timelineMonth"));
    head->addWidget(prev);
    head->addWidget(monthLabel);
    head->addWidget(next);
    col->addLayout(head);
    auto* legend = new QHBoxLayout;
    legend->setSpacing(14);
    legend->addWidget(new LegendBox(QColor(0x0A, 0x58, 0xCA), state.l(QStringLiteral("today"), "Hoje", "今日", "Today"), true, false));
    legend->addWidget(new LegendBox(QColor(0x94, 0xA3, 0xB8), state.l(QStringLiteral("tasks_role_main"), "Responsável", "担当", "Owner"), false, false));
    legend->addWidget(new LegendBox(QColor(0x7C, 0x3A, 0xED), state.l(QStringLiteral("tasks_role_secondary"), "Sub-responsável", "副担当", "Co-owner"),
                                    false, true));
    legend->addStretch(1);
    col->addLayout(legend);
    // The arrows already exist at this point, so the month can still be changed from an empty
    // view. Neither frame nor grid is created.
    if (rows_.isEmpty()) {
        QLabel* empty = plainLabel(state.l(QStringLiteral("tasks_schedule_empty"), "Nenhuma tarefa com data neste mês.",
                                           "この月に日付のあるタスクはありません。", "No dated tasks this month."),
                                   QStringLiteral("color: #64748B; font-size: 14px; padding: 24px;"));
        empty->setObjectName(QStringLiteral("timelineEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        col->addWidget(empty);
        return;
    }
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("timelineFrame"));
    // The selector names the frame, so its border does not spread to the child widgets.
    frame->setStyleSheet(QStringLiteral("#timelineFrame { border: 1px solid #E2E8F0; border-radius: 10px; background: white; }"));
    auto* grid = new QHBoxLayout(frame);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(0);
    auto* left = new QWidget;
    left->setFixedWidth(wide ? 290 : 170);
    auto* lc = new QVBoxLayout(left);
    // Zero margins and spacing are needed for the cells to add up to the same heights as the
    // grid's rows.
    lc->setContentsMargins(0, 0, 0, 0);
    lc->setSpacing(0);
    QLabel* taskHead = plainLabel(state.l(QStringLiteral("tasks_task_column"), "Tarefa", "タスク", "Task").toUpper(),
                                  QStringLiteral("background: #F8FAFC; color: #64748B; font-size: 11px; font-weight: 700; padding-left: 10px;"
                                                 " border-right: 1px solid #E2E8F0; border-bottom: 1px solid #E2E8F0;"));
    taskHead->setFixedHeight(kTimelineHeaderHeight);
    lc->addWidget(taskHead);
    // The lambda holds its own copy of the task, which the signal hands on.
    for (const WorkTask& t : rows_) lc->addWidget(new TimelineLeftCell(t, wide, [this, t] { emit openRequested(t); }));
    grid->addWidget(left, 0, Qt::AlignTop);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("timelineScroll"));
    // A frame would move the grid down by its width and out of line with the left column.
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* days = new TimelineGrid(month_, days_, rows_, timelineToday(board.today()));
    scroll->setWidget(days);
    // The area is as tall as the grid plus 14 px for the horizontal bar, which is why the vertical
    // one can be off. The height is already known, as the grid fixes its size in its constructor.
    scroll->setFixedHeight(days->height() + 14);
    grid->addWidget(scroll, 1, Qt::AlignTop);
    col->addWidget(frame);
}

// Leaves month_ untouched and only asks the state for the new month. The pointer is null once the
// state has been destroyed, and the click then does nothing. The change carries a copy of the text
// and does not refer back to the view.
void TimelineView::shift(int n) {
    if (!state_) return;
    const QString month = timelineShift(month_, n);
    state_->set([month](DorvexTasksState& s) { s.cronMonth = month; });
}

}  // namespace quilta
