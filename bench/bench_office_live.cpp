// The office live layers on the demo office: a work-queue document of 50 tasks, 20 builds, 21
// reception clients and 160 present colleagues applied to a fresh layer and again to a layer that
// already shows it; the layer's per-frame hook with 200 actors in the simulation.
#include "office/live/live_layer.h"
#include "office/world/world_builder.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>

#include <benchmark/benchmark.h>

using namespace quilta::office;

namespace {

// Times OLiveLayer::apply and the simulation's onTick call on a scene built from the demo layout
// file. Each benchmark makes its document with liveBenchDoc before the timed loop, so building
// JSON is not part of the result. LiveBenchScene ties world, simulation and layer together under a
// clock fixed at one instant and a random seed of 11, which keeps the input the same from run to
// run. BM_ApplyFirst needs a new scene for each iteration, while BM_ApplyAgain and BM_Tick prepare
// one scene and keep it.
QJsonObject liveBenchLayout() {
    QFile file(QStringLiteral(QUILTA_SOURCE_DIR "/tools/devserver/demo/office_layout.json"));
    // qFatal ends the program here, so no benchmark runs without the file. A file that opens but
    // does not parse gives an empty object instead, and the world would be built from that.
    if (!file.open(QIODevice::ReadOnly)) qFatal("demo office layout missing");
    return QJsonDocument::fromJson(file.readAll()).object();
}

// 10:00 at a fixed offset of nine hours, which is 01:00 UTC. The time zone of the machine has no
// influence.
QDateTime liveBenchNow() { return QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone(9 * 3600)); }

// The % 12 in liveBenchDoc relies on these twelve entries; a shorter list would be read past its
// end.
const char* const kLiveBenchProducts[] = {"pirum", "kanri", "nuvo", "tegami", "hakobu", "kumo_drive",
                                          "mirai_pos", "yoyaku", "kaikei", "shift_board", "kotoba", "sora_forms"};

QJsonObject liveBenchDoc() {
    QJsonArray tasks;
    for (int i = 0; i < 50; ++i) {
        // The test for 5 comes first, so task 10, which also has 10 % 7 == 3, is running. This
        // gives 10 running, 5 quota and 35 queued tasks; the 10 matches "used" in the slots below.
        const char* state = i % 5 == 0 ? "running" : i % 7 == 3 ? "quota" : "queue";
        tasks.append(QJsonObject{{"key", QStringLiteral("task-%1").arg(i)}, {"state", state}, {"queue_pos", i},
                                 {"short", QStringLiteral("Task %1").arg(i)},
                                 {"name", QStringLiteral("%1 work item").arg(QLatin1String(kLiveBenchProducts[i % 12]))},
                                 {"work", QJsonObject{{"phase", "editing"}, {"now", "Writing"}}}});
    }
    QJsonArray machines;
    // Four machines with two running builds and one booting emulator each make 12 entries, and the
    // queues of 5 and 3 bring them to 20. The used counts repeat the array sizes by hand, so
    // change both together.
    for (int m = 0; m < 4; ++m) {
        QJsonArray running{QJsonObject{{"key", QStringLiteral("b-%1-0").arg(m)}, {"name", "app: build"}, {"step", "compile"}},
                           QJsonObject{{"key", QStringLiteral("b-%1-1").arg(m)}, {"name", "web"}}};
        QJsonArray emus{QJsonObject{{"key", QStringLiteral("e-%1").arg(m)}, {"booting", true}}};
        machines.append(QJsonObject{{"key", QStringLiteral("m%1").arg(m)}, {"label", QStringLiteral("Mac %1").arg(m)}, {"online", true},
                                    {"running", running}, {"emulators", emus},
                                    {"build", QJsonObject{{"used", 2}, {"total", 2}}}, {"emu", QJsonObject{{"used", 1}, {"total", 2}}}});
    }
    QJsonArray qb, qe;
    for (int i = 0; i < 5; ++i) qb.append(QJsonObject{{"key", QStringLiteral("qb-%1").arg(i)}, {"pos", i + 1}});
    for (int i = 0; i < 3; ++i) qe.append(QJsonObject{{"key", QStringLiteral("qe-%1").arg(i)}, {"pos", i + 1}});
    // 3 served and 18 waiting clients make the 21. The waiting total in the returned object is a
    // literal 18 and has to follow this loop.
    QJsonArray serving, waiting;
    for (int i = 0; i < 3; ++i) serving.append(QJsonObject{{"key", QStringLiteral("s-%1").arg(i)}, {"first", "S"}});
    for (int i = 0; i < 18; ++i) waiting.append(QJsonObject{{"key", QStringLiteral("w-%1").arg(i)}, {"first", "W"}, {"pos", i + 1}});
    QJsonArray rooms, people;
    for (const char* p : kLiveBenchProducts)
        rooms.append(QJsonObject{{"key", QString(QStringLiteral("saas:") + QLatin1String(p))}, {"available", true}, {"online", 14}, {"today", 30}});
    for (int i = 0; i < 160; ++i) {
        // Both keys use the same "saas:" prefix as the rooms above, so each one names a listed
        // room. For odd i the two rooms differ: person 1 gets products 1 and 7. For even i they
        // coincide, since person 2 gets 2 and 14 % 12 = 2, and the list holds one key with weights
        // 3 and 1.
        QJsonArray member{QJsonObject{{"key", QString(QStringLiteral("saas:") + QLatin1String(kLiveBenchProducts[i % 12]))}, {"weight", 3}},
                          QJsonObject{{"key", QString(QStringLiteral("saas:") + QLatin1String(kLiveBenchProducts[(i * 7) % 12]))}, {"weight", 1}}};
        people.append(QJsonObject{{"key", QStringLiteral("person-%1").arg(i)}, {"name", QStringLiteral("P%1").arg(i)}, {"rooms", member}});
    }
    return QJsonObject{
        {"view", "full"},
        {"vps", QJsonObject{{"available", true}, {"tasks", tasks}, {"slots", QJsonObject{{"used", 10}, {"total", 12}}}}},
        {"builds", QJsonObject{{"available", true}, {"machines", machines}, {"queues", QJsonObject{{"build", qb}, {"emu", qe}}}}},
        {"reception", QJsonObject{{"available", true}, {"serving", serving}, {"waiting", waiting}, {"totals", QJsonObject{{"waiting", 18}}}}},
        {"fronts", QJsonObject{{"available", true}, {"flash", QJsonArray{}}}},
        {"occupancy", QJsonObject{{"rooms", rooms}, {"people", people}}}};
}

// Returns the key itself, so no text lookup or parameter filling enters the timings.
QString liveBenchTr(const QString& key, const OTrParams&) { return key; }

// The order of the members matters: sim is built from *world and layer from *sim, and members are
// initialised in the order of declaration. Destruction runs the other way, the layer first.
struct LiveBenchScene {
    std::unique_ptr<OWorld> world = buildWorld(liveBenchLayout());
    std::unique_ptr<OSim> sim = std::make_unique<OSim>(*world, OSimRng(11), [] { return liveBenchNow(); });
    // The layer's clock gives the same instant as the simulation's, as seconds since the epoch.
    OLiveLayer layer{*sim, liveBenchTr, {}, {}, [] { return double(liveBenchNow().toSecsSinceEpoch()); }};
    double t = 0;
};

void BM_ApplyFirst(benchmark::State& state) {
    const QJsonObject doc = liveBenchDoc();
    size_t figures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<LiveBenchScene>();
        state.ResumeTiming();
        s->layer.apply(doc);
        state.PauseTiming();
        figures = s->sim->actors.size();
        // Destroys the scene while the timer is paused. Left to the end of the loop body, the
        // destructor would run after ResumeTiming and be counted.
        s.reset();
        state.ResumeTiming();
    }
    state.counters["actors"] = double(figures);
}
BENCHMARK(BM_ApplyFirst)->Unit(benchmark::kMillisecond);

void BM_ApplyAgain(benchmark::State& state) {
    const QJsonObject doc = liveBenchDoc();
    LiveBenchScene s;
    // This first apply is outside the loop, so every timed one meets a layer that already shows
    // the document.
    s.layer.apply(doc);
    for (auto _ : state) s.layer.apply(doc);
}
BENCHMARK(BM_ApplyAgain)->Unit(benchmark::kMillisecond);

// Colleagues of the live document, to bring the scene to about 200 actors.
QJsonObject liveBenchPeople(int n) {
    QJsonArray people;
    // Seven departments for the i % 7 below. With 61 people the first five get 9 each and the last
    // two 8.
    static const int depts[] = {10, 12, 8, 3, 2, 15, 1};
    for (int i = 0; i < n; ++i)
        people.append(QJsonObject{{"id", 1000 + i}, {"name", QStringLiteral("P%1").arg(i)}, {"present", true},
                                  {"department_id", depts[i % 7]}, {"attendance", QJsonObject{{"state", "working"}}}});
    return QJsonObject{{"people", people}};
}

void BM_Tick(benchmark::State& state) {
    LiveBenchScene s;
    s.sim->applyData(liveBenchPeople(61));
    s.layer.apply(liveBenchDoc());
    for (int i = 0; i < 120; ++i) {  // two seconds of frames: everybody seated, bubbles going
        s.t += 1.0 / 60;
        s.sim->update(1.0 / 60, s.t, 0);
    }
    for (auto _ : state) {
        s.t += 1.0 / 60;
        // Calls the hook alone, without update(), so the simulation's own step is not in the time.
        // The clock still advances by a frame on each iteration.
        s.sim->onTick(1.0 / 60, s.t);  // the layer's hook
    }
    state.counters["actors"] = double(s.sim->actors.size());
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
