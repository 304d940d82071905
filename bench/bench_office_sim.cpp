// The office simulation on the demo office: one frame (update at 60 frames a second) with 50, 200
// and 500 agents and people in steady state, with the walking step's scan of nearby characters
// measured alongside; the first live document of 230 characters and the same document again.
#include "office/sim/office_sim.h"
#include "office/world/world_builder.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>

#include <benchmark/benchmark.h>

using namespace quilta::office;

namespace {

// Times OSim::update and OSim::applyData on the demo office, with generated documents whose size
// is the only variable. SimBenchScene owns the world and the simulation and steps them in
// simulated time, under a fixed clock and seed. BM_Update first lets the scene settle and then
// measures frames along with a periodic new document; the two applyData benchmarks compare a fresh
// simulation with one that already holds the same document.
QJsonObject simBenchLayout() {
    QFile file(QStringLiteral(QUILTA_SOURCE_DIR "/tools/devserver/demo/office_layout.json"));
    if (!file.open(QIODevice::ReadOnly)) qFatal("demo office layout missing");
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The created_at times in the document, 09:50 and 09:58, are ten and two minutes before this
// reading, so moving the clock changes their age.
QDateTime simBenchNow() { return QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone(9 * 3600)); }

// n characters: a third agents (some working, some talking), the rest people of all departments.
QJsonObject simBenchLive(int n) {
    QJsonArray agents, people, working, conversations, events;
    // Whole division, with the remainder going to the people: n = 50 gives 16 agents and 34
    // people, n = 230 gives 76 and 154.
    const int na = n / 3;
    static const int depts[] = {10, 12, 8, 3, 2, 15, 1};
    for (int i = 0; i < na; ++i) {
        agents.append(QJsonObject{{"uid", i + 1}, {"name", QStringLiteral("A%1").arg(i)}, {"base_department_id", depts[i % 6]}});
        if (i % 4 == 0) working.append(QJsonObject{{"agent_uid", i + 1}, {"key", QStringLiteral("w%1").arg(i)}, {"department_id", depts[i % 6]}});
        // Agent i talks to the next one, whose uid is i + 2. The bound drops a pair without a
        // partner: with 66 agents, i = 65 would name uid 67. Workers have i % 4 == 0, so none of
        // them is in a talk.
        if (i % 4 == 1 && i + 1 < na)
            conversations.append(QJsonObject{{"a", i + 1}, {"b", i + 2}, {"key", QStringLiteral("c%1").arg(i)}, {"created_at", "2024-05-01 09:50:00"}});
        if (i % 5 == 2)
            events.append(QJsonObject{{"event_key", QStringLiteral("e%1").arg(i)}, {"agent_uid", i + 1}, {"created_at", "2024-05-01 09:58:00"}, {"room", "hub"}});
    }
    for (int i = 0; i < n - na; ++i) {
        // Lunch is tested first, so i = 135, which meets both conditions, is at lunch.
        const char* state = i % 11 == 3 ? "lunch" : i % 13 == 5 ? "break" : "working";
        people.append(QJsonObject{{"id", 1000 + i}, {"name", QStringLiteral("P%1").arg(i)}, {"present", true},
                                  {"department_id", depts[i % 7]}, {"attendance", QJsonObject{{"state", state}}}});
    }
    return QJsonObject{{"agents", agents}, {"people", people}, {"working", working}, {"conversations", conversations}, {"events", events},
                       {"metrics", QJsonObject{{"load_percent", 90}}}};
}

struct SimBenchScene {
    std::unique_ptr<OWorld> world = buildWorld(simBenchLayout());
    std::unique_ptr<OSim> sim = std::make_unique<OSim>(*world, OSimRng(11), [] { return simBenchNow(); });
    double t = 0;
    // Runs frames without waiting for real time: 60 seconds are 3600 updates.
    void run(double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            t += 1.0 / 60;
            sim->update(1.0 / 60, t, 0.5);
        }
    }
};

void BM_Update(benchmark::State& state) {
    SimBenchScene s;
    s.sim->upperElevators = true;
    s.sim->applyData(simBenchLive(int(state.range(0))));
    s.run(60);  // settled: most characters arrived, routines and talks under way
    qint64 scan = 0;
    // Set after the settling run, so its frames add nothing to scan.
    s.sim->walkScanNanos = &scan;
    qint64 frames = 0;
    // The loop needs its own wall time as the base of scan_share. It includes the applyData calls
    // below, so the share is of the whole loop and not of update() alone.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        s.t += 1.0 / 60;
        s.sim->update(1.0 / 60, s.t, 0.5);
        ++frames;
        // 300 frames of 1/60 s are 5 s. Building the document is timed here too, spread over those
        // frames.
        if (frames % 300 == 0) s.sim->applyData(simBenchLive(int(state.range(0))));  // the 5-s poll
    }
    const double total = double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    int walking = 0;
    // Counts the walkers after the last frame only; it is a sample, not an average.
    for (const OActorP& a : s.sim->actors) walking += a->state == u"walking";
    state.counters["scan_share"] = total > 0 ? double(scan) / total : 0;
    state.counters["walking"] = walking;
}
BENCHMARK(BM_Update)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_ApplyDataFirst(benchmark::State& state) {
    const QJsonObject doc = simBenchLive(230);
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<SimBenchScene>();
        state.ResumeTiming();
        s->sim->applyData(doc);
        // Pausing before the reset keeps the destruction of the scene out of the time.
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyDataFirst)->Unit(benchmark::kMillisecond);

void BM_ApplyDataUnchanged(benchmark::State& state) {
    const QJsonObject doc = simBenchLive(230);
    SimBenchScene s;
    s.sim->applyData(doc);
    // Five seconds of frames after the first document; in the loop below simulated time stands
    // still.
    s.run(5);
    for (auto _ : state) s.sim->applyData(doc);
}
BENCHMARK(BM_ApplyDataUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
