// The mail calendar's arithmetic over 5,000 events: one month build (week segments, lanes, chips
// per day and the day's agenda), the year view's day counts, and holiday look-ups once the year
// is known.
#include "mail/core/cal_layout.h"
#include "mail/core/jp_holidays.h"

#include <QtCore/QJsonObject>

#include <benchmark/benchmark.h>

using namespace lettra;
using namespace lettra::cal;

namespace {

// Event i falls on day i % 365 of 2025, so 5,000 events go round the year 13 times and the 255
// left over give the first 255 days a 14th. Results are repeatable because nothing is random.
QList<Ev> benchCalEvents(int n) {
    QList<Ev> out;
    const QDate first(2025, 1, 1);
    for (int i = 0; i < n; ++i) {
        const QDate d = first.addDays(i % 365);
        // Every third event is all-day with no start time; the others start on the hour from 08:00
        // to 17:00, so i = 13 gives 11:00.
        QJsonObject o{{"id", QString::number(i)}, {"title", QStringLiteral("Event %1").arg(i)}, {"date", ymd(d)},
                      {"start", i % 3 ? QStringLiteral("%1:00").arg(8 + i % 10, 2, 10, QLatin1Char('0')) : QString()},
                      {"allDay", i % 3 == 0}};
        // One event in 25 ends the day after it starts: i is then a multiple of 5, so 1 + i % 5 is
        // 1.
        if (i % 25 == 0) o.insert("endDate", ymd(d.addDays(1 + i % 5)));
        out.append(Ev::fromJson(o));
    }
    return out;
}

void BM_MailCalMonthBuild(benchmark::State& state) {
    const QList<Ev> events = benchCalEvents(5000);
    const QDate anchor(2025, 3, 12);
    for (auto _ : state) {
        QList<Ev> multis;
        QHash<QString, QList<Ev>> singles;
        for (const Ev& e : events) {
            if (e.multi()) multis.append(e);
            else singles[e.event.date].append(e);
        }
        // Ties under sortDay keep the order the events came in.
        for (auto it = singles.begin(); it != singles.end(); ++it) std::stable_sort(it->begin(), it->end(), sortDay);
        int chips = 0;
        const QDate start = gridStart(anchor);
        for (int w = 0; w < 6; ++w) {
            const QDate ws = start.addDays(7 * w);
            const QList<Segment> segs = weekSegments(multis, ws, false);
            const int lanes = laneCount(segs);
            const int h = rowHeight(lanes);
            for (const QDate& d : weekDays(ws, false)) {
                // value() gives an empty list for a day without events and, unlike operator[],
                // adds no entry to the hash.
                chips += chipCount(h, lanes, int(singles.value(ymd(d)).size()));
                benchmark::DoNotOptimize(holName(ymd(d), QStringLiteral("en")));
            }
        }
        const QList<Ev> agenda = forDay(events, ymd(anchor));
        benchmark::DoNotOptimize(nowLineIndex(agenda, 12 * 60));
        benchmark::DoNotOptimize(chips);
    }
}
BENCHMARK(BM_MailCalMonthBuild)->Unit(benchmark::kMillisecond);

void BM_MailCalYearCounts(benchmark::State& state) {
    const QList<Ev> events = benchCalEvents(5000);
    for (auto _ : state) benchmark::DoNotOptimize(yearCounts(events, 2025));
}
BENCHMARK(BM_MailCalYearCounts)->Unit(benchmark::kMillisecond);

void BM_MailCalHolidayLookup(benchmark::State& state) {
    // Called ahead of the timed loop, so the work of a first call for 2025 stays out of the
    // measured look-ups.
    jpHolidays(2025);
    const QString key = QStringLiteral("2025-09-15");
    for (auto _ : state) benchmark::DoNotOptimize(holName(key, QStringLiteral("ja")));
}
BENCHMARK(BM_MailCalHolidayLookup);

}  // namespace

BENCHMARK_MAIN();
