// The map: Web Mercator maths, visible tiles and fitting bounds; one full 1920×1080 frame with the
// pale map and both business layers and 50 pins while panning, with every tile decoded in memory
// (warm) and with nothing loaded yet (cold: the frame queues its tiles); a long pan, a zooming
// frame, the compose once the camera rests and the direct frame; the message card's preview.
#include "core/map/map_frame.h"
#include "core/map/map_math.h"
#include "core/map/tile_layers.h"
#include "core/map/tile_loader.h"
#include "support/fake_tile_server.h"
#include "widgets/location/location_message_card.h"
#include "widgets/map/map_canvas.h"
#include "widgets/map/quilta_map.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

using namespace quilta;

namespace {

const MapCamera kBenchCamera{{35.68123, 139.76712}, 16.3};
const QSize kBenchFrame(1920, 1080);

QList<TileLayer> benchLayers() { return {paleTileLayer(), parcelTileLayer(), zimapTileLayer()}; }

QList<MapPin> benchPins() {
    QList<MapPin> pins;
    for (int i = 0; i < 50; ++i) {
        MapPin p;
        p.id = i + 1;
        p.point = {35.6785 + (i % 10) * 0.0007, 139.7620 + (i / 10) * 0.0018};
        p.name = QStringLiteral("Person %1").arg(i);
        p.accuracyM = 10 + i;
        p.active = i % 7 != 0;
        p.mine = i == 0;
        pins << p;
    }
    return pins;
}

// Every tile a panning frame may need, decoded in the loader's memory.
void benchFillTiles(TileLoader& loader, const QList<TileLayer>& layers) {
    for (int dx = -4; dx <= 4; ++dx) {
        const MapViewport vp(MapCamera{{kBenchCamera.center.lat, kBenchCamera.center.lng + dx * 0.002}, kBenchCamera.zoom},
                             QSizeF(kBenchFrame));
        for (const TileLayer& l : layers) {
            const int z = tileZoomFor(l, kBenchCamera.zoom);
            for (const TileKey& k : vp.visibleTiles(z, 0)) {
                const QString key = TileLoader::keyOf(l, k);
                if (loader.memory().contains(key)) continue;
                QImage img;
                img.loadFromData(quilta::test::generatedTilePng(l.id, k.z, k.x, k.y));
                loader.memory().put(key, img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                                   : QImage::Format_RGB32));
            }
        }
    }
}

void BM_MapProjection(benchmark::State& state) {
    const MapViewport vp(kBenchCamera, QSizeF(kBenchFrame));
    double x = 0;
    for (auto _ : state) {
        x += 0.37;
        const LatLng p = vp.toLatLng(QPointF(std::fmod(x, 1920), 540));
        benchmark::DoNotOptimize(vp.toWidget(p));
    }
}
BENCHMARK(BM_MapProjection);

void BM_MapVisibleTiles(benchmark::State& state) {
    const MapViewport vp(kBenchCamera, QSizeF(kBenchFrame));
    for (auto _ : state) benchmark::DoNotOptimize(vp.visibleTiles(16, 2));
}
BENCHMARK(BM_MapVisibleTiles);

void BM_MapFitBounds(benchmark::State& state) {
    QList<LatLng> pts;
    for (const MapPin& p : benchPins()) pts << p.point;
    for (auto _ : state) {
        const std::optional<LatLngBounds> b = LatLngBounds::of(pts);
        benchmark::DoNotOptimize(MapViewport::fit(*b, QSizeF(kBenchFrame), 48, 16));
    }
}
BENCHMARK(BM_MapFitBounds);

// A frame of the map view while panning: the tile picture kept by the view's canvas, shifted
// when the view leaves it, and the pins. Cold: a fresh loader and canvas each frame.
void BM_MapFrame(benchmark::State& state) {
    const bool warm = state.range(0) == 1;
    QTemporaryDir dir;
    const QList<TileLayer> layers = benchLayers();
    const QList<MapPin> pins = benchPins();
    QImage frame(kBenchFrame, QImage::Format_RGB32);
    std::unique_ptr<TileLoader> loader = std::make_unique<TileLoader>(dir.path());
    std::unique_ptr<MapCanvas> canvas = std::make_unique<MapCanvas>();
    QObject consumer;
    if (warm) benchFillTiles(*loader, layers);
    {
        // fonts and pin pictures are made once per process, cold or warm
        QPainter p(&frame);
        canvas->paint(p, MapViewport(kBenchCamera, QSizeF(kBenchFrame)), layers, *loader, &consumer, true, QColor(0xE0, 0xE0, 0xE0));
        mapview::paintPins(p, MapViewport(kBenchCamera, QSizeF(kBenchFrame)), pins, 1.0);
    }
    int step = 0;
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            loader = std::make_unique<TileLoader>(dir.path());
            canvas = std::make_unique<MapCanvas>();
            state.ResumeTiming();
        }
        // panning back and forth over the filled area
        const double dx = ((step++ % 16) - 8) * 0.0005;
        const MapViewport vp(MapCamera{{kBenchCamera.center.lat, kBenchCamera.center.lng + dx}, kBenchCamera.zoom}, QSizeF(kBenchFrame));
        QPainter p(&frame);
        canvas->paint(p, vp, layers, *loader, &consumer, true, QColor(0xE0, 0xE0, 0xE0));
        mapview::paintPins(p, vp, pins, 1.0);
    }
    state.counters["composed"] = canvas->counts().composed;
    state.counters["shifted"] = canvas->counts().shifted;
}
BENCHMARK(BM_MapFrame)->Arg(0)->Arg(1)->ArgNames({"warm"})->Unit(benchmark::kMillisecond);

// A long pan in one direction: the view leaves the kept picture every few frames, so each shift
// composes the strip that came into view.
void BM_MapFramePanFar(benchmark::State& state) {
    QTemporaryDir dir;
    const QList<TileLayer> layers = benchLayers();
    const QList<MapPin> pins = benchPins();
    QImage frame(kBenchFrame, QImage::Format_RGB32);
    TileLoader loader(dir.path());
    MapCanvas canvas;
    QObject consumer;
    benchFillTiles(loader, layers);
    int step = 0;
    for (auto _ : state) {
        // 40 px a frame across the filled area and back
        const int i = step++ % 40;
        const double dx = (i < 20 ? i - 10 : 30 - i) * 0.0007;
        const MapViewport vp(MapCamera{{kBenchCamera.center.lat, kBenchCamera.center.lng + dx}, kBenchCamera.zoom}, QSizeF(kBenchFrame));
        QPainter p(&frame);
        canvas.paint(p, vp, layers, loader, &consumer, true, QColor(0xE0, 0xE0, 0xE0));
        mapview::paintPins(p, vp, pins, 1.0);
    }
    state.counters["shifted"] = canvas.counts().shifted;
}
BENCHMARK(BM_MapFramePanFar)->Unit(benchmark::kMillisecond);

// A frame while a pinch or wheel zoom runs: the kept picture scaled quickly.
void BM_MapFrameZooming(benchmark::State& state) {
    QTemporaryDir dir;
    const QList<TileLayer> layers = benchLayers();
    const QList<MapPin> pins = benchPins();
    QImage frame(kBenchFrame, QImage::Format_RGB32);
    TileLoader loader(dir.path());
    MapCanvas canvas;
    QObject consumer;
    benchFillTiles(loader, layers);
    {
        QPainter p(&frame);
        canvas.paint(p, MapViewport(kBenchCamera, QSizeF(kBenchFrame)), layers, loader, &consumer, false, QColor(0xE0, 0xE0, 0xE0));
    }
    int step = 0;
    for (auto _ : state) {
        const double dz = 0.02 * (step++ % 10);
        const MapViewport vp(MapCamera{kBenchCamera.center, kBenchCamera.zoom + dz}, QSizeF(kBenchFrame));
        QPainter p(&frame);
        canvas.paint(p, vp, layers, loader, &consumer, true, QColor(0xE0, 0xE0, 0xE0));
        mapview::paintPins(p, vp, pins, 1.0);
    }
    state.counters["scaled"] = canvas.counts().scaled;
}
BENCHMARK(BM_MapFrameZooming)->Unit(benchmark::kMillisecond);

// The camera came to rest at a new zoom: the whole picture (view and margin) composed smoothly.
void BM_MapComposeAtRest(benchmark::State& state) {
    QTemporaryDir dir;
    const QList<TileLayer> layers = benchLayers();
    QImage frame(kBenchFrame, QImage::Format_RGB32);
    TileLoader loader(dir.path());
    QObject consumer;
    benchFillTiles(loader, layers);
    MapCanvas canvas;
    for (auto _ : state) {
        canvas.clear();
        QPainter p(&frame);
        canvas.paint(p, MapViewport(kBenchCamera, QSizeF(kBenchFrame)), layers, loader, &consumer, false, QColor(0xE0, 0xE0, 0xE0));
    }
}
BENCHMARK(BM_MapComposeAtRest)->Unit(benchmark::kMillisecond);

// The frame painted directly, every tile scaled smoothly each time (the card preview's way, and
// what each map frame cost before the picture was kept).
void BM_MapFrameDirect(benchmark::State& state) {
    QTemporaryDir dir;
    const QList<TileLayer> layers = benchLayers();
    const QList<MapPin> pins = benchPins();
    QImage frame(kBenchFrame, QImage::Format_RGB32);
    TileLoader loader(dir.path());
    QObject consumer;
    benchFillTiles(loader, layers);
    int step = 0;
    for (auto _ : state) {
        const double dx = ((step++ % 16) - 8) * 0.0005;
        const MapViewport vp(MapCamera{{kBenchCamera.center.lat, kBenchCamera.center.lng + dx}, kBenchCamera.zoom}, QSizeF(kBenchFrame));
        QPainter p(&frame);
        paintMapTiles(p, vp, layers, loader, &consumer, false);
        mapview::paintPins(p, vp, pins, 1.0);
    }
}
BENCHMARK(BM_MapFrameDirect)->Unit(benchmark::kMillisecond);

void BM_MapCardPreview(benchmark::State& state) {
    QTemporaryDir dir;
    TileLoader::resetForTest(dir.path());
    MapPin pin;
    pin.id = 1;
    pin.point = kBenchCamera.center;
    pin.accuracyM = 20;
    pin.name = QStringLiteral("Aiko Tanaka");
    benchFillTiles(TileLoader::I(), benchLayers());
    QObject consumer;
    for (auto _ : state) benchmark::DoNotOptimize(renderLocationPreview(pin, QSize(268, 140), 1.0, &consumer));
}
BENCHMARK(BM_MapCardPreview)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
