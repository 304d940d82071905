// Calls: how long two in-process peers take from start to connected (audio, loopback), how long a
// 720p30 picture takes from the media thread to the screen's thread and what the engine costs in
// CPU meanwhile, and applying a batch of 50 call signals in the controller.
#include "calls/call_controller.h"
#include "calls/media/call_engine.h"
#include "calls/media/call_frame_slot.h"
#include "calls/media/desktop_calls.h"

#include <QCoro/QCoroTask>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace quilta;

namespace {

CallEngineOptions benchOptions() {
    CallEngineOptions o;
    o.sources = CallEngineOptions::Sources::Test;
    o.localAddresses = {QStringLiteral("127.0.0.1")};
    o.audioOutput = false;
    return o;
}

// Runs the event loop until `done` holds (or 20 s pass).
bool pumpUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

template <typename T>
T finish(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void BM_StartToConnected(benchmark::State& state) {
    for (auto _ : state) {
        CallEngine a(benchOptions());
        CallEngine b(benchOptions());
        QObject::connect(&a, &CallEngine::localCandidate, &b, [&b](const QString& c, const QString& mid, int i) { b.addRemoteCandidate(c, mid, i); });
        QObject::connect(&b, &CallEngine::localCandidate, &a, [&a](const QString& c, const QString& mid, int i) { a.addRemoteCandidate(c, mid, i); });
        bool aUp = false;
        bool bUp = false;
        QObject::connect(&a, &CallEngine::connectionStateChanged, &a, [&](const QString& s) { aUp = aUp || s == QLatin1String("CONNECTED"); });
        QObject::connect(&b, &CallEngine::connectionStateChanged, &b, [&](const QString& s) { bUp = bUp || s == QLatin1String("CONNECTED"); });
        QElapsedTimer t;
        t.start();
        a.start(false, {});
        b.start(false, {});
        const QString offer = finish(a.createOffer());
        const QString answer = finish(b.acceptOffer(offer));
        finish(a.acceptAnswer(answer));
        if (!pumpUntil([&] { return aUp && bUp; })) state.SkipWithError("the peers did not connect");
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        a.dispose();
        b.dispose();
    }
}
BENCHMARK(BM_StartToConnected)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// One engine sending 720p30 test pictures: the local preview's hand-off to the Qt thread.
void BM_FrameHandOff720p30(benchmark::State& state) {
    CallEngineOptions o = benchOptions();
    o.videoWidth = 1280;
    o.videoHeight = 720;
    o.videoFps = 30;
    CallFrameSlot local;
    CallFrameSlot remote;
    for (auto _ : state) {
        CallEngine engine(o);
        engine.setFrameSlots(&local, &remote);
        double latencyNs = 0;
        quint64 seen = 0;
        QObject::connect(&local, &CallFrameSlot::frameReady, &engine, [&] {
            const qint64 at = local.latestPushedNs();
            if (at <= 0) return;
            latencyNs += double(CallFrameSlot::monotonicNs() - at);
            ++seen;
        });
        engine.start(true, {});
        finish(engine.ready());
        const quint64 pushedBefore = local.pushed();
        const quint64 droppedBefore = local.dropped();
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        pumpUntil([&] { return wall.elapsed() >= 3000; });
        const double cpu = processCpuSeconds() - cpuBefore;
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        state.counters["handoff_us"] = seen ? latencyNs / double(seen) / 1000.0 : 0.0;
        state.counters["fps_shown"] = double(seen) / (double(wall.elapsed()) / 1000.0);
        state.counters["fps_pushed"] = double(local.pushed() - pushedBefore) / (double(wall.elapsed()) / 1000.0);
        state.counters["dropped"] = double(local.dropped() - droppedBefore);
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / (double(wall.elapsed()) / 1000.0);
        engine.dispose();
    }
}
BENCHMARK(BM_FrameHandOff720p30)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The controller applying one poll batch of 50 signals for the ringing call (candidates that wait
// for the engine, and receipts).
void BM_FiftyQueuedCallEvents(benchmark::State& state) {
    DesktopCalls desktop(benchOptions());
    QuiltaCalls facade(desktop);
    QJsonArray batch;
    for (int i = 0; i < 50; ++i) {
        const QJsonObject payload{{"data", QJsonObject{{"candidate", QJsonObject{{"candidate", QStringLiteral("candidate:%1 1 UDP 2122252543 127.0.0.1 %2 typ host").arg(i).arg(40000 + i)},
                                                                                {"sdpMid", "audio0"}, {"sdpMLineIndex", 0}}}}}};
        batch.append(QJsonObject{{"id", 1000 + i}, {"signal_type", i % 10 == 0 ? "received" : "ice-candidate"}, {"session_id", 77}, {"payload", payload}});
    }
    const QJsonObject pollReply{{"signals", batch}};
    for (auto _ : state) {
        CallController::Env env;
        env.calls = [pollReply](const QString& action, const ApiParams&) -> QCoro::Task<QJsonObject> {
            if (action == QLatin1String("poll")) co_return pollReply;
            co_return QJsonObject{{"ok", true}, {"last_signal_id", 0}};
        };
        env.token = [] { return QStringLiteral("t"); };
        env.media = &facade;
        CallController controller(std::move(env));
        controller.onPushIncoming(QStringLiteral("Bench"), 0, false, 77);
        finish(controller.drain());  // the bootstrap
        QElapsedTimer t;
        t.start();
        finish(controller.drain());
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        controller.teardown();
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_FiftyQueuedCallEvents)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
