// One frame of the office view on the demo office: the simulation step, the painter's item list
// and the raster work, with 50, 200 and 500 characters, at 1920 × 1080 (device pixel ratio 1 and
// 2), zooms fit / 1 / 1.4 / 3, by day, at dusk and on a rainy night, on the view's path (the kept
// screen brought up to date, then the changed region copied onto the device; with the camera
// moving, the frame drawn straight on the device); the split of each part is in the counters
// (milliseconds per frame). Also the UI thread's share of a bake: turning the decoded
// pictures into pixmaps when the worker hands them over.
#include "office/bake/office_bake.h"
#include "office/live/live_layer.h"
#include "office/sim/office_sim.h"
#include "office/view/office_env.h"
#include "office/overlay/office_labels.h"
#include "office/view/office_painter.h"
#include "office/view/painter_pan.h"
#include "office/world/world_builder.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimeZone>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>

using namespace quilta::office;

namespace {

QJsonObject frameBenchLayout() {
    QFile file(QStringLiteral(QUILTA_SOURCE_DIR "/tools/devserver/demo/office_layout.json"));
    if (!file.open(QIODevice::ReadOnly)) qFatal("demo office layout missing");
    QJsonObject layout = QJsonDocument::fromJson(file.readAll()).object();
    layout.insert(QStringLiteral("v3"), true);
    return layout;
}

QJsonObject frameBenchLive(int n) {
    QJsonArray agents, people, working;
    const int na = n / 3;
    static const int depts[] = {10, 12, 8, 3, 2, 15, 1};
    for (int i = 0; i < na; ++i) {
        agents.append(QJsonObject{{"uid", i + 1}, {"name", QStringLiteral("A%1").arg(i)}, {"base_department_id", depts[i % 6]}});
        if (i % 4 == 0) working.append(QJsonObject{{"agent_uid", i + 1}, {"key", QStringLiteral("w%1").arg(i)}, {"department_id", depts[i % 6]}});
    }
    for (int i = 0; i < n - na; ++i)
        people.append(QJsonObject{{"id", 1000 + i}, {"name", QStringLiteral("P%1").arg(i)}, {"present", true},
                                  {"department_id", depts[i % 7]}, {"attendance", QJsonObject{{"state", "working"}}}});
    return QJsonObject{{"agents", agents}, {"people", people}, {"working", working}, {"metrics", QJsonObject{{"load_percent", 70}}}};
}

QImage frameBenchDecode(const QByteArray& rgba, int w, int h) {
    return QImage(reinterpret_cast<const uchar*>(rgba.constData()), w, h, w * 4, QImage::Format_RGBA8888_Premultiplied)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

struct FrameBenchScene {
    QJsonObject layout = frameBenchLayout();
    std::unique_ptr<OWorld> world = buildWorld(layout);
    std::unique_ptr<OSim> sim;
    OBaked baked;
    std::vector<QPixmap> atlas;
    QPixmap bg, skyNight, skyDay;
    std::vector<OStatic> statics;
    OfficeFrameImages images;
    double t = 0;

    explicit FrameBenchScene(int n) {
        sim = std::make_unique<OSim>(*world, OSimRng(5), [] { return QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone(9 * 3600)); });
        sim->upperElevators = true;
        const QJsonObject live = frameBenchLive(n);
        std::vector<OCharReq> reqs;
        for (const QJsonValue& a : live.value("agents").toArray())
            reqs.push_back(OSim::charReq(QStringLiteral("agent"), a.toObject().value("uid").toInteger(), a.toObject()));
        for (const QJsonValue& p : live.value("people").toArray())
            reqs.push_back(OSim::charReq(QStringLiteral("person"), p.toObject().value("id").toInteger(), p.toObject()));
        baked = bakeOffice(layout, reqs);
        bg = QPixmap::fromImage(frameBenchDecode(baked.bg, baked.bgW, baked.bgH));
        skyNight = QPixmap::fromImage(frameBenchDecode(baked.skyNight, baked.skyW, kSkyH));
        skyDay = QPixmap::fromImage(frameBenchDecode(baked.skyDay, baked.skyW, kSkyH));
        for (size_t i = 0; i < baked.atlas.size(); ++i)
            atlas.push_back(QPixmap::fromImage(frameBenchDecode(baked.atlas[i], baked.atlasW, baked.atlasH[i])));
        statics = officeStaticDepth(*world);
        sim->applyData(live);
        for (int i = 0; i < 60 * 30; ++i) step(1.0 / 60, 0);  // settled
    }
    void step(double dt, double darkness) {
        t += dt;
        sim->update(dt, t, darkness);
    }
};

FrameBenchScene& frameBenchScene(int n) {
    static std::map<int, std::unique_ptr<FrameBenchScene>> scenes;
    auto& s = scenes[n];
    if (!s) s = std::make_unique<FrameBenchScene>(n);
    return *s;
}

double frameBenchProcessCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// args: characters, zoom (0 fit, 1, 14 → 1.4, 3), lighting (0 day, 1 dusk, 2 rainy night), dpr;
// BM_FrameOverlay also draws the room plates, name tags and balloons over the picture.
void frameBenchRun(benchmark::State& state, bool withOverlay, bool panning = false) {
    FrameBenchScene& s = frameBenchScene(int(state.range(0)));
    const int zoomArg = int(state.range(1));
    const int light = int(state.range(2));
    const int dpr = int(state.range(3));
    const QSizeF size(1920, 1080);
    const double fit = std::min(size.width() / (s.world->W * 16.0), (size.height() - 60) / 1152.0) * 0.98;
    const double zoom = zoomArg == 0 ? fit : zoomArg == 14 ? 1.4 : double(zoomArg);
    const OfficeClockTime times[] = {{12, 0, 0}, {17, 0, 0}, {23, 0, 0}};
    std::optional<QJsonObject> weather;
    if (light == 2) weather = QJsonObject{{"weather", QJsonObject{{"scene", QJsonObject{{"rain", 0.7}, {"cloud", 0.9}}}}}};
    const OfficeEnv env = officeEnvAt(times[light], weather);
    QImage target(int(size.width()) * dpr, int(size.height()) * dpr, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(dpr);
    target.fill(QColor::fromRgba(0xFF14111Fu));  // as the view fills itself before the office
    ORoom* hub = s.world->roomOf(QStringLiteral("hub"));
    double camX = zoomArg == 0 ? s.world->W * 8.0 : (hub->x + hub->w / 2.0) * 16;
    const double camY = zoomArg == 0 ? 576 : (hub->y + hub->h / 2.0) * 16;
    OfficePainter painter;
    OfficeOverlayPainter overlay;
    double simNs = 0, buildMs = 0, rasterMs = 0;
    OfficePainter::Split split;
    QElapsedTimer timer;
    const auto input = [&] {
        OfficePaintInput in;
        in.world = s.world.get();
        in.sim = s.sim.get();
        in.frames = &s.baked.frames;
        in.atlas = &s.atlas;
        in.bg = &s.bg;
        in.skyNight = &s.skyNight;
        in.skyDay = &s.skyDay;
        in.skyW = s.baked.skyW;
        in.statics = &s.statics;
        in.camX = camX;
        in.camY = camY;
        in.zoom = zoom;
        in.size = size;
        in.t = s.t;
        in.env = env;
        in.images = &s.images;
        in.backdrop = 0xFF14111Fu;
        in.dpr = dpr;
        if (withOverlay) {
            in.overlay = &overlay;
            in.roomName = [](const ORoom& room) { return room.key; };
        }
        return in;
    };
    // As the view does: each frame brings its kept screen up to date, then the window's repaint
    // copies what changed onto the device.
    OfficeKeptScreen screen;
    double windowMs = 0, windowArea = 0;
    double lastCamX = camX;
    OfficePanChoice panChoice;
    double panKept = 0;
    const auto frame = [&] {
        // While the camera moves the frame goes straight on the device (as the view does): the
        // painter's kept view moves with the camera, or the whole view is drawn, whichever has
        // been quicker.
        if (camX != lastCamX) {
            lastCamX = camX;
            screen.valid = false;
            const bool keeps = panChoice.keep();
            const int moved = s.images.kept.shiftFrames;
            s.images.keepView = keeps;
            {
                QPainter p(&target);
                painter.paint(p, input());
            }
            s.images.keepView = true;
            panChoice.took(keeps, painter.rasterMs, !keeps || s.images.kept.shiftFrames > moved);
            panKept += keeps ? 1 : 0;
            windowArea += size.width() * size.height();
            return 0.0;
        }
        const QRegion changed = painter.paintScreen(screen, input(), {});
        for (const QRect& r : changed) windowArea += double(r.width()) * r.height();
        QElapsedTimer window;
        window.start();
        QPainter p(&target);
        officeShowScreen(p, screen.img, changed);
        p.end();
        return window.nsecsElapsed() / 1e6;
    };
    // A few frames first: the copies a resting zoom draws from are made then.
    for (int i = 0; i < 4; ++i) {
        s.step(1.0 / 60, env.darkness);
        frame();
    }
    s.images.kept.wholeFrames = s.images.kept.partFrames = s.images.kept.shiftFrames = s.images.kept.wideFrames = 0;
    s.images.kept.viewRoom.moves = s.images.kept.frameRoom.moves = 0;
    double redrawn = 0;
    const double processCpu0 = frameBenchProcessCpuMs();
    // State::iterations() stays 0 inside the loop: the frames are counted here.
    qint64 frames = 0;
    for (auto _ : state) {
        timer.start();
        s.step(1.0 / 60, env.darkness);
        // Panning: two pixels of the window a frame, a second one way, then back.
        if (panning) camX += (frames++ % 120 < 60 ? 2.0 : -2.0) / zoom;
        simNs += double(timer.nsecsElapsed());
        windowMs += frame();
        buildMs += painter.buildMs;
        rasterMs += painter.rasterMs;
        split.background += painter.split.background;
        split.atlas += painter.split.atlas;
        split.night += painter.split.night;
        split.lights += painter.split.lights;
        split.tint += painter.split.tint;
        split.parts += painter.split.parts;
        redrawn += s.images.kept.share;
        split.show += painter.split.show;
        split.overlay += painter.split.overlay;
    }
    // QUILTA_BENCH_FRAME_DIR=<folder> keeps the last frame of each case as a picture to look at.
    if (const QString dir = qEnvironmentVariable("QUILTA_BENCH_FRAME_DIR"); !dir.isEmpty())
        target.save(QStringLiteral("%1/%2-chars%3-zoom%4-light%5-dpr%6.png")
                        .arg(dir, withOverlay ? QStringLiteral("overlay") : QStringLiteral("frame"))
                        .arg(state.range(0))
                        .arg(zoomArg)
                        .arg(light)
                        .arg(dpr));
    const double n = double(state.iterations());
    // Qt's raster engine hands large fills to worker threads: the whole process's CPU per frame.
    state.counters["process_cpu_ms"] = (frameBenchProcessCpuMs() - processCpu0) / n;
    state.counters["bg_ms"] = split.background / n;
    state.counters["atlas_ms"] = split.atlas / n;
    state.counters["night_ms"] = split.night / n;
    state.counters["lights_ms"] = split.lights / n;
    state.counters["tint_ms"] = split.tint / n;
    state.counters["sim_ms"] = simNs / 1e6 / n;
    state.counters["items_ms"] = buildMs / n;
    state.counters["raster_ms"] = rasterMs / n;
    state.counters["items"] = double(painter.items.size());
    // The kept view: the share of frames drawn whole and of the view's pixels drawn again.
    const OfficeKeptView& kept = s.images.kept;
    state.counters["whole_share"] = kept.wholeFrames + kept.partFrames > 0
                                        ? double(kept.wholeFrames) / double(kept.wholeFrames + kept.partFrames)
                                        : 0.0;
    state.counters["redrawn_share"] = redrawn / n;
    if (panning) {
        // Pan frames that kept the view, of them those that moved it, and what each way took.
        state.counters["kept_share"] = panKept / n;
        state.counters["moved_share"] = double(kept.shiftFrames) / n;
        state.counters["kept_ms"] = panChoice.keptMs();
        state.counters["whole_ms"] = panChoice.wholeMs();
        // Pan frames where the kept pictures' pixels were moved back to the middle of their room.
        state.counters["room_moves"] = double(kept.viewRoom.moves + kept.frameRoom.moves) / n;
        // At the pixel-perfect zoom: pan frames that widened only what came in.
        state.counters["wide_share"] = double(kept.wideFrames) / n;
    }
    state.counters["parts_ms"] = split.parts / n;
    state.counters["show_ms"] = split.show / n;
    state.counters["window_ms"] = windowMs / n;
    state.counters["overlay_ms"] = split.overlay / n;
    // The share of the window repainted per frame (warm-up frames included).
    state.counters["window_share"] = windowArea / (n + 4) / (size.width() * size.height());
    if (withOverlay) {
        const auto rate = [](qint64 hits, qint64 misses) { return hits + misses > 0 ? double(hits) / double(hits + misses) : 0.0; };
        state.counters["tags"] = double(overlay.drawn.tags.size());
        state.counters["plates"] = double(overlay.drawn.plates.size());
        state.counters["balloons"] = double(overlay.drawn.balloons.size());
        state.counters["label_hit"] = rate(overlay.labels.hits, overlay.labels.misses);
        state.counters["sprite_hit"] = rate(overlay.sprites.hits, overlay.sprites.misses);
    }
}

void BM_Frame(benchmark::State& state) { frameBenchRun(state, false); }
void BM_FrameOverlay(benchmark::State& state) { frameBenchRun(state, true); }
void BM_FramePanning(benchmark::State& state) { frameBenchRun(state, true, true); }

// Tag placement alone for 500 characters in view at zoom 1 (the label cache warm after the first).
void BM_TagPlacement(benchmark::State& state) {
    FrameBenchScene& s = frameBenchScene(500);
    AiLabelCache labels;
    const QSizeF size(3840, 2160);
    const double left = s.world->W * 8.0 - size.width() / 2, top = 576 - size.height() / 2;
    size_t placed = 0;
    for (auto _ : state) {
        const auto plan = officeTagPlan(s.sim->actors, {}, left, top, 1, size, 1, labels);
        placed = plan.size();
        benchmark::DoNotOptimize(plan.data());
    }
    state.counters["placed"] = double(placed);
    state.counters["label_hit"] = labels.hits + labels.misses > 0 ? double(labels.hits) / double(labels.hits + labels.misses) : 0;
}

// The UI thread's part of installing a bake: pixmaps from the pictures the worker decoded.
void BM_BakeInstall(benchmark::State& state) {
    FrameBenchScene& s = frameBenchScene(int(state.range(0)));
    std::vector<QImage> images;
    images.push_back(frameBenchDecode(s.baked.bg, s.baked.bgW, s.baked.bgH));
    for (size_t i = 0; i < s.baked.atlas.size(); ++i)
        images.push_back(frameBenchDecode(s.baked.atlas[i], s.baked.atlasW, s.baked.atlasH[i]));
    for (auto _ : state) {
        std::vector<QPixmap> out;
        for (const QImage& img : images) out.push_back(QPixmap::fromImage(img));
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

BENCHMARK(BM_Frame)
    ->ArgNames({"chars", "zoom", "light", "dpr"})
    ->Args({50, 0, 0, 1})->Args({50, 14, 0, 1})
    ->Args({200, 0, 0, 1})->Args({200, 1, 0, 1})->Args({200, 14, 0, 1})->Args({200, 3, 0, 1})
    ->Args({200, 0, 1, 1})->Args({200, 14, 1, 1})->Args({200, 0, 2, 1})->Args({200, 14, 2, 1})
    ->Args({200, 0, 0, 2})->Args({200, 14, 1, 2})->Args({200, 14, 2, 2})->Args({200, 3, 2, 2})
    ->Args({500, 0, 0, 1})->Args({500, 14, 2, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameOverlay)
    ->ArgNames({"chars", "zoom", "light", "dpr"})
    ->Args({200, 0, 0, 1})->Args({200, 1, 0, 1})->Args({200, 14, 0, 1})->Args({200, 14, 0, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramePanning)
    ->ArgNames({"chars", "zoom", "light", "dpr"})
    ->Args({200, 0, 0, 1})->Args({200, 14, 2, 1})->Args({200, 0, 1, 1})->Args({200, 14, 0, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagPlacement)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BakeInstall)->Arg(200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
