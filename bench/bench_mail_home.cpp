// The mailbox list: grouping 400 loaded rows into threads, and one new mail going into a list
// model of 400 threads (a keyed insert at the top, not a reset).
#include "mail/screens/home_state.h"
#include "mail/screens/mail_list_model.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>

namespace {

QList<lettra::MailRow> benchHomeRows(int n) {
    QList<lettra::MailRow> rows;
    for (int i = 0; i < n; ++i) {
        lettra::MailRow r;
        r.uid = 1000 + i;
        r.subject = QStringLiteral("Subject %1").arg(i);
        // One row in four belongs to a thread of four; the rest stand alone.
        r.threadKey = i % 4 == 0 ? QStringLiteral("thread %1").arg(i / 16) : QString();
        rows.append(r);
    }
    return rows;
}

void BM_GroupThreads400(benchmark::State& state) {
    const QList<lettra::MailRow> rows = benchHomeRows(400);
    for (auto _ : state) benchmark::DoNotOptimize(lettra::MailThread::group(rows));
}
BENCHMARK(BM_GroupThreads400);

void BM_NewMailIntoModel400(benchmark::State& state) {
    const QList<lettra::MailThread> threads = lettra::MailThread::group(benchHomeRows(400));
    lettra::MailRow fresh;
    fresh.uid = 1;
    QList<lettra::MailThread> withNew{lettra::MailThread{{fresh}}};
    withNew.append(threads);
    lettra::MailListModel model;
    for (auto _ : state) {
        state.PauseTiming();
        model.setThreads(threads, QStringLiteral("INBOX"));
        state.ResumeTiming();
        model.setThreads(withNew, QStringLiteral("INBOX"));
    }
    if (model.lastChange() != QLatin1String("prepend")) state.SkipWithError("the new mail reset the model");
}
BENCHMARK(BM_NewMailIntoModel400);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
