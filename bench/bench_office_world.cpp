// The office world: building it from the layout (an empty layout, the demo office and the widest
// layout: 18 processes and two upper floors of four columns), and the path finder on short ways,
// across the demo office, and a search that spends its whole budget of 40,000 pops.
#include "office/world/office_pathfinder.h"
#include "office/world/office_world.h"
#include "office/world/world_builder.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <benchmark/benchmark.h>

using namespace quilta::office;

namespace {

QJsonObject demoOfficeLayout() {
    QFile file(QStringLiteral(QUILTA_SOURCE_DIR "/tools/devserver/demo/office_layout.json"));
    if (!file.open(QIODevice::ReadOnly)) qFatal("demo office layout missing");
    return QJsonDocument::fromJson(file.readAll()).object();
}

// 18 processes, 14 products with 9 clients each, two upper floors of 4 columns and 11 rooms.
QJsonObject widestOfficeLayout() {
    QJsonArray processes, products;
    for (int i = 0; i < 18; ++i)
        processes.append(QJsonObject{{"key", QStringLiteral("solda_%1").arg(i)}, {"color", "#ff9f43"}});
    for (int i = 0; i < 14; ++i) {
        QJsonArray clients;
        for (int k = 0; k < 9; ++k) clients.append(QJsonObject{{"tier", k % 2 ? "paid" : "trial"}});
        products.append(QJsonObject{{"key", QStringLiteral("p%1").arg(i)}, {"clients", clients}});
    }
    QJsonArray uppers;
    for (int level : {3, 4}) {
        QJsonArray rooms;
        for (int i = 0; i < 11; ++i)
            rooms.append(i % 2 ? QJsonObject{{"key", QStringLiteral("g%1_%2").arg(level).arg(i)}, {"kind", "game"}, {"color", "#57d38c"}}
                               : QJsonObject{{"key", QStringLiteral("saas:p%1").arg(i)}});
        uppers.append(QJsonObject{{"level", level}, {"cols", 4}, {"rooms", rooms}});
    }
    return QJsonObject{{"v3", true},
                       {"saasProducts", products},
                       {"factory", QJsonObject{{"available", true}, {"processes", processes}}},
                       {"upper", uppers}};
}

// The previous world is dropped after the next one is built, as the view does on a new map. (Freeing
// each world before the next build leaves its memory at the heap's top, and glibc then gives it
// back and takes it again on every iteration, which costs more than the build on this machine.)
void buildCase(benchmark::State& state, const QJsonObject& layout) {
    int W = 0;
    std::unique_ptr<OWorld> previous;
    for (auto _ : state) {
        auto w = buildWorld(layout);
        W = w->W;
        benchmark::DoNotOptimize(w.get());
        previous = std::move(w);
    }
    state.counters["W"] = W;
}

void BM_BuildWorldEmptyLayout(benchmark::State& state) { buildCase(state, QJsonObject()); }
BENCHMARK(BM_BuildWorldEmptyLayout)->Unit(benchmark::kMicrosecond);

void BM_BuildWorldDemo(benchmark::State& state) { buildCase(state, demoOfficeLayout()); }
BENCHMARK(BM_BuildWorldDemo)->Unit(benchmark::kMicrosecond);

void BM_BuildWorldWidest(benchmark::State& state) { buildCase(state, widestOfficeLayout()); }
BENCHMARK(BM_BuildWorldWidest)->Unit(benchmark::kMicrosecond);

const OSpot* firstSpot(const OWorld& w, const char* kind, const char* room) {
    for (const auto& s : w.spots)
        if (s->kind == QLatin1String(kind) && s->room->key == QLatin1String(room)) return s.get();
    return nullptr;
}

void findCase(benchmark::State& state, const OSpot* a, const OSpot* b, OPathfinder& pf) {
    size_t steps = 0;
    for (auto _ : state) {
        const auto way = pf.find(a->tx, a->ty, b->tx, b->ty);
        steps = way ? way->size() : 0;
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps"] = double(steps);
}

// Between two desks of one department.
void BM_FindShort(benchmark::State& state) {
    const auto w = buildWorld(demoOfficeLayout());
    OPathfinder pf(*w);
    findCase(state, firstSpot(*w, "desk", "dept:8"), firstSpot(*w, "printer", "dept:8"), pf);
}
BENCHMARK(BM_FindShort)->Unit(benchmark::kMicrosecond);

// From the first desk of the ground floor to the factory's rest room, by the terrace.
void BM_FindAcrossTheOffice(benchmark::State& state) {
    const auto w = buildWorld(demoOfficeLayout());
    OPathfinder pf(*w);
    findCase(state, firstSpot(*w, "desk", "dept:10"), firstSpot(*w, "restseat", "fabrest"), pf);
}
BENCHMARK(BM_FindAcrossTheOffice)->Unit(benchmark::kMicrosecond);

// An open map of 600 × 72 tiles whose target's only entrance is dear: the search spends its
// whole budget and finds nothing.
void BM_FindFullBudget(benchmark::State& state) {
    OWorld w;
    w.W = 600;
    w.walk.assign(size_t(w.W) * size_t(w.H), 1);
    for (const auto& [x, y] : {std::pair{2, 0}, std::pair{4, 0}, std::pair{2, 1}, std::pair{4, 1}}) w.walk[size_t(w.idx(x, y))] = 0;
    OPathfinder pf(w);
    const OPathfinder::ExtraCost dear = [](int x, int y) { return x == 3 && y == 1 ? 1e6 : 0.0; };
    bool found = false;
    for (auto _ : state) {
        found = pf.find(0, 5, 3, 0, dear).has_value();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_FindFullBudget)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
