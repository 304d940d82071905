// The office bake: a full bake of the default layout (192 columns) and the widest layout (18
// processes, two upper floors of four columns) with 50, 200 and 500 character requests; an
// incremental bake adding 1 and 20 strips to a bake of 200; one 108-frame strip. The counter
// maxrssMB is the process's peak resident size so far: run one case alone to read its peak.
#include "office/bake/office_bake.h"
#include "office/sim/office_char_req.h"
#include "office/world/world_builder.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace quilta::office;

namespace {

QJsonObject widestBakeLayout() {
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

// n requests: a third agents, the rest people of departments 0–15.
std::vector<OCharReq> benchRequests(int n, int from = 0) {
    std::vector<OCharReq> out;
    for (int i = from; i < from + n; ++i) {
        if (i % 3 == 0) out.push_back(charReq("agent", i, QJsonObject{{"agent_key", QStringLiteral("ag%1").arg(i)}}));
        else out.push_back(charReq("person", i, QJsonObject{{"department_id", i % 16}}));
    }
    return out;
}

double maxRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void BM_BakeFull(benchmark::State& state) {
    const QJsonObject layout = state.range(0) ? widestBakeLayout() : QJsonObject();
    const auto reqs = benchRequests(int(state.range(1)));
    size_t pages = 0;
    for (auto _ : state) {
        OBaked b = bakeOffice(layout, reqs);
        pages = b.atlas.size();
        benchmark::DoNotOptimize(b.bg.data());
    }
    state.counters["pages"] = double(pages);
    state.counters["maxrssMB"] = maxRssMb();
}
BENCHMARK(BM_BakeFull)->ArgsProduct({{0, 1}, {50, 200, 500}})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_BakeIncremental(benchmark::State& state) {
    const QJsonObject layout;
    const OBaked base = bakeOffice(layout, benchRequests(200));
    auto reqs = benchRequests(200);
    for (auto& r : benchRequests(int(state.range(0)), 200)) reqs.push_back(r);
    for (auto _ : state) {
        OBaked b = bakeCharacters(base, reqs);
        benchmark::DoNotOptimize(b.atlas.data());
    }
}
BENCHMARK(BM_BakeIncremental)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of a full bake of the default layout: the background, the prop sprites, the skylines.
void BM_BakeBackground(benchmark::State& state) {
    const auto w = buildWorld(QJsonObject());
    for (auto _ : state) benchmark::DoNotOptimize(_bakeBackground(*w));
}
BENCHMARK(BM_BakeBackground)->Unit(benchmark::kMillisecond);

void BM_BakeProps(benchmark::State& state) {
    const auto w = buildWorld(QJsonObject());
    for (auto _ : state) {
        OfficeAtlas a;
        _registerProps(a, *w);
        benchmark::DoNotOptimize(a.build());
    }
}
BENCHMARK(BM_BakeProps)->Unit(benchmark::kMillisecond);

void BM_Skyline(benchmark::State& state) {
    const auto w = buildWorld(QJsonObject());
    for (auto _ : state) benchmark::DoNotOptimize(_skyline(*w));
}
BENCHMARK(BM_Skyline)->Unit(benchmark::kMillisecond);

void BM_CharStrip(benchmark::State& state) {
    const OCharReq r = charReq("person", 12, QJsonObject{{"department_id", 3}});
    for (auto _ : state) benchmark::DoNotOptimize(_charStrip(r));
}
BENCHMARK(BM_CharStrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
