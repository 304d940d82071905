// The calls page's per-keystroke and per-reply work: the new-call picker's filter and sort over
// 5,000 candidates (aim: under 16 ms a keystroke), and folding 1,000 history records into rows
// with the list model built from them.
#include "calls/call_history.h"
#include "calls/call_picker_rules.h"
#include "calls/screens/calls_list_model.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtWidgets/QApplication>

using namespace quilta;

namespace {

const char* const kBenchNames[] = {"Aiko", "Bruno", "Chen", "Dana", "Emil", "Fatima", "Gustavo", "Hana", "Ivan", "Júlia"};
const char* const kBenchFamilies[] = {"Tanaka", "Costa", "Wei", "Okafor", "Sato", "Silva", "Nakamura", "Souza", "Ng", "Lima"};

QList<CallPickerCandidate> benchCandidates(int n) {
    QList<CallPickerCandidate> out;
    QRandomGenerator rng(7);
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(kBenchNames[rng.bounded(10)]) + QLatin1Char(' ') +
                             QString::fromUtf8(kBenchFamilies[rng.bounded(10)]) + QLatin1Char(' ') + QString::number(i);
        out.append({QStringLiteral("user:%1").arg(i),
                    CallRecord(QJsonObject{{QStringLiteral("peer_user_id"), i}, {QStringLiteral("peer_name"), name},
                                           {QStringLiteral("conversation_id"), i % 3 ? i : 0}, {QStringLiteral("source"), QStringLiteral("quilta")}})});
    }
    return out;
}

// One keystroke: the filter over the index built when the picker opened.
void BM_PickerKeystroke(benchmark::State& state) {
    const CallPickerIndex index(benchCandidates(int(state.range(0))));
    const QStringList typed{QStringLiteral("a"), QStringLiteral("ai"), QStringLiteral("aik"), QStringLiteral("aiko t")};
    qsizetype shown = 0;
    int i = 0;
    for (auto _ : state) {
        shown = index.filter(typed[i++ % typed.size()]).size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown_last"] = double(shown);
}
BENCHMARK(BM_PickerKeystroke)->Arg(5000)->Unit(benchmark::kMillisecond);

// Opening the picker: collecting is done by the engine lists; this is the sort and lower-casing.
void BM_PickerIndexBuild(benchmark::State& state) {
    const QList<CallPickerCandidate> candidates = benchCandidates(int(state.range(0)));
    for (auto _ : state) {
        CallPickerIndex index(candidates);
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BM_PickerIndexBuild)->Arg(5000)->Unit(benchmark::kMillisecond);

// A reply of the list: grouping the records and resetting the model with the rows.
void BM_GroupAndModel(benchmark::State& state) {
    QList<CallRecord> records;
    QRandomGenerator rng(11);
    for (int i = 0; i < state.range(0); ++i) {
        const int party = rng.bounded(4) == 0 ? int(rng.bounded(50)) : (i / 3) % 50;
        records.append(CallRecord(QJsonObject{{QStringLiteral("id"), 100000 - i},
                                              {QStringLiteral("conversation_id"), 100 + party},
                                              {QStringLiteral("peer_user_id"), 1000 + party},
                                              {QStringLiteral("peer_name"), QStringLiteral("Person %1").arg(party)},
                                              {QStringLiteral("disposition"), QStringLiteral("incoming")},
                                              {QStringLiteral("started_at"), QStringLiteral("2026-12-16T10:00:00Z")}}));
    }
    CallsListModel model;
    qsizetype rows = 0;
    for (auto _ : state) {
        model.setGroups(groupConsecutiveCalls(records));
        rows = model.rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_GroupAndModel)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
