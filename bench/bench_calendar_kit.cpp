// The calendar views kit: building and painting the month and week views with 200, 500 and 2,000
// items, the year view with a year of counts, and whether scrolling a month cell regroups the view.
// The business calendar tab's side: its rebuild of a 2,000-item range (conversion for the views,
// filters, day marks) and the year counts of a full year document.
#include "kits/calendar/kcal_body.h"
#include "kits/calendar/kcal_month_view.h"
#include "kits/calendar/kcal_week_view.h"
#include "kits/calendar/kcal_year_view.h"
#include "screens/tasks/dorvex_calendar_state.h"

#include <QtCore/QJsonArray>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

using namespace quilta;

namespace {

// n items spread over March 2025: a tenth multi-day, a tenth all-day, a tenth deadlines, the rest
// timed between 07:00 and 21:00.
QList<KCalItem> benchItems(int n) {
    QList<KCalItem> out;
    out.reserve(n);
    const QColor accents[] = {QColor(0x1A, 0x73, 0xE8), QColor(0x18, 0x80, 0x38), QColor(0xE3, 0x74, 0x00)};
    for (int k = 0; k < n; ++k) {
        KCalItem i;
        i.id = QString::number(k);
        i.title = QStringLiteral("Item number %1").arg(k);
        const QDate day = QDate(2025, 3, 1).addDays(k % 31);
        i.accent = accents[k % 3];
        i.payload = k;
        switch (k % 10) {
        case 0:
            i.allDay = true;
            i.start = QDateTime(day, QTime());
            i.end = QDateTime(day.addDays(2 + k % 4), QTime());
            break;
        case 1:
            i.allDay = true;
            i.start = QDateTime(day, QTime());
            break;
        case 2:
            i.deadline = true;
            i.start = QDateTime(day, QTime(18, 0));
            break;
        default:
            i.timed = true;
            i.start = QDateTime(day, QTime(7 + k % 14, (k * 7) % 60));
            i.end = i.start.addSecs(30 * 60 + (k % 5) * 15 * 60);
        }
        out << i;
    }
    return out;
}

KCalInput benchInput(KCalView view, int n) {
    KCalInput in;
    in.view = view;
    in.anchor = QDate(2025, 3, 12);
    in.today = QDate(2025, 3, 12);
    in.now = QDateTime(in.today, QTime(10, 30));
    in.items = benchItems(n);
    in.labels = &KCalLabels::en();
    in.marks = {{"2025-03-20", KCalDayMark{QStringLiteral("Holiday"), true, QColor(0xD9, 0x30, 0x25)}}};
    in.onItemTap = [](const KCalItem&) {};
    return in;
}

template <typename View>
void benchBuildPaint(benchmark::State& state, KCalView kind) {
    const KCalInput in = benchInput(kind, int(state.range(0)));
    QImage canvas(1280, 760, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if constexpr (std::is_same_v<View, KCalWeekView>) {
            View v(in, kcalBodyDays(kind, in.anchor, false));
            v.resize(1280, 760);
            v.render(&canvas);
        } else {
            View v(in);
            v.resize(1280, 760);
            v.render(&canvas);
        }
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

void BM_MonthBuildPaint(benchmark::State& state) { benchBuildPaint<KCalMonthView>(state, KCalView::Month); }
void BM_WeekBuildPaint(benchmark::State& state) { benchBuildPaint<KCalWeekView>(state, KCalView::Week); }
BENCHMARK(BM_MonthBuildPaint)->Arg(200)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeekBuildPaint)->Arg(200)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_YearBuildPaint(benchmark::State& state) {
    KCalInput in = benchInput(KCalView::Year, 0);
    for (QDate d(2025, 1, 1); d.year() == 2025; d = d.addDays(1)) in.yearCounts.insert(kcalKey(d), d.dayOfYear() % 6);
    QImage canvas(1280, 760, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        KCalYearView v(in);
        v.resize(1280, 760);
        v.render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_YearBuildPaint)->Unit(benchmark::kMillisecond);

// Scrolls the fullest cell of a compact month down and up again, painting after every step; the
// view must not regroup its items while doing so.
void BM_MonthCellScroll(benchmark::State& state) {
    const KCalInput in = benchInput(KCalView::Month, 2000);
    KCalMonthView v(in);
    v.resize(600, 560);
    QImage canvas(600, 560, QImage::Format_ARGB32_Premultiplied);
    v.render(&canvas);
    const QRectF cell = v.cellRect(QDate(2025, 3, 12));
    const QPointF at = cell.bottomLeft() + QPointF(20, -8);
    const int before = v.rebuilds();
    int steps = 0;
    for (auto _ : state) {
        const int dy = (steps++ / 20) % 2 ? 120 : -120;
        QWheelEvent wheel(at, at, QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&v, &wheel);
        v.render(&canvas);
    }
    state.counters["rebuilds"] = v.rebuilds() - before;
}
BENCHMARK(BM_MonthCellScroll)->Unit(benchmark::kMicrosecond);

// A range reply of n items over March 2025 in eleven types, a third closed, with a holiday on
// every seventh day.
QJsonObject benchRangeReply(int n) {
    const char* types[] = {"event", "meeting", "visit", "task", "task_bug", "demand", "absence", "external", "deadline", "task_idea", "training"};
    QJsonArray events;
    for (int k = 0; k < n; ++k) {
        const QDate day = QDate(2025, 3, 1).addDays(k % 31);
        const QString d = day.toString(Qt::ISODate);
        const bool timed = k % 4 != 0;
        events.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("c%1").arg(k)},
                                  {QStringLiteral("title"), QStringLiteral("Item number %1").arg(k)},
                                  {QStringLiteral("calendarType"), QLatin1String(types[k % 11])},
                                  {QStringLiteral("typeLabel"), QLatin1String(types[k % 11])},
                                  {QStringLiteral("assignedUserName"), k % 2 ? QStringLiteral("Ana Lima") : QString()},
                                  {QStringLiteral("subtitle"), QStringLiteral("Room 3")},
                                  {QStringLiteral("dateKey"), d},
                                  {QStringLiteral("startAt"), QString(d + (timed ? QStringLiteral(" 09:30:00") : QStringLiteral(" 00:00:00")))},
                                  {QStringLiteral("endAt"), QString(d + (timed ? QStringLiteral(" 10:30:00") : QStringLiteral(" 23:59:00")))},
                                  {QStringLiteral("time"), timed ? QStringLiteral("09:30 - 10:30") : QStringLiteral("00:00 - 23:59")},
                                  {QStringLiteral("timeLabel"), timed ? QStringLiteral("09:30") : QString()},
                                  {QStringLiteral("isClosed"), k % 3 == 0},
                                  {QStringLiteral("accent"), QStringLiteral("#2563EB")},
                                  {QStringLiteral("icon"), k % 5 ? QStringLiteral("fa-list-check") : QStringLiteral("fa-bug")}});
    }
    QJsonObject holidays;
    for (int k = 0; k < 31; k += 7)
        holidays.insert(QDate(2025, 3, 1).addDays(k).toString(Qt::ISODate),
                        QJsonObject{{QStringLiteral("name"), QStringLiteral("Holiday")}, {QStringLiteral("color"), QStringLiteral("#DC2626")}});
    return QJsonObject{{QStringLiteral("events"), events}, {QStringLiteral("holidays"), holidays}};
}

// The tab's rebuild of a 2,000-item range: visible items converted for the views (a type hidden,
// closed ones left out) and the day marks.
void BM_TabRebuild2000(benchmark::State& state) {
    DorvexCalendarState s;
    s.anchor = QDate(2025, 3, 12);
    s.range = CalendarRange(benchRangeReply(2000));
    s.hiddenTypes = {QStringLiteral("absence")};
    qsizetype shown = 0;
    for (auto _ : state) {
        const QList<KCalItem> items = s.visibleK();
        const KCalMarks marks = s.marks();
        shown = items.size();
        benchmark::DoNotOptimize(marks.size());
    }
    state.counters["items"] = double(shown);
}
BENCHMARK(BM_TabRebuild2000)->Unit(benchmark::kMillisecond);

// The year counts of a full year document: every day with five types, two hidden, closed added.
void BM_TabYearCounts(benchmark::State& state) {
    DorvexCalendarState s;
    QJsonObject counts;
    const char* types[] = {"event", "meeting", "task", "demand", "visit"};
    for (QDate d(2025, 1, 1); d.year() == 2025; d = d.addDays(1)) {
        QJsonObject byType;
        for (int t = 0; t < 5; ++t) byType.insert(QLatin1String(types[t]), QJsonArray{(d.day() + t) % 4, t % 2});
        counts.insert(d.toString(Qt::ISODate), byType);
    }
    s.view = KCalView::Year;
    s.yearDoc = QJsonObject{{QStringLiteral("counts"), counts}};
    s.hiddenTypes = {QStringLiteral("meeting"), QStringLiteral("visit")};
    s.hideClosed = false;
    qsizetype days = 0;
    for (auto _ : state) {
        const QHash<QString, int> c = s.yearCounts();
        days = c.size();
    }
    state.counters["days"] = double(days);
}
BENCHMARK(BM_TabYearCounts)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
