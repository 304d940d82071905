// Office art: colour texts through the per-thread cache (a hit from a literal and from a text, a
// first parse), floor tiles drawn and taken from their cache, and the common primitives.
#include "office/art/floor_tiles.h"
#include "office/art/office_color.h"
#include "office/art/pixel_text.h"
#include "office/art/px.h"

#include <benchmark/benchmark.h>

using namespace quilta::office;

namespace {

void BM_PxColorCacheHitLiteral(benchmark::State& state) {
    _c(QLatin1StringView("#3a7bd5"));
    for (auto _ : state) benchmark::DoNotOptimize(_c(QLatin1StringView("#3a7bd5")));
}
BENCHMARK(BM_PxColorCacheHitLiteral);

void BM_PxColorCacheHitText(benchmark::State& state) {
    const QString text = QStringLiteral("rgba(20,16,30,.18)");
    _c(text);
    for (auto _ : state) benchmark::DoNotOptimize(_c(text));
}
BENCHMARK(BM_PxColorCacheHitText);

void BM_PxColorParse(benchmark::State& state) {
    const QString hex = QStringLiteral("#3a7bd5"), rgba = QStringLiteral("rgba(20,16,30,.18)");
    for (auto _ : state) {
        benchmark::DoNotOptimize(pxColor(hex));
        benchmark::DoNotOptimize(pxColor(rgba));
    }
}
BENCHMARK(BM_PxColorParse);

void BM_Shade(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(shade(u"#9a7650", -0.3));
}
BENCHMARK(BM_Shade);

const char* const kFloorKinds[] = {"wood", "carpet", "tile", "tech", "concrete", "epoxy",
                                   "marble", "deck", "pavement", "asphalt", "grass"};

// One tile of each kind (the label is the kind's position in the list above).
void BM_FloorTile(benchmark::State& state) {
    const QString kind = QString::fromLatin1(kFloorKinds[state.range(0)]);
    const QString colour = QStringLiteral("#6e2f3a");
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(floorTile(kind, n++ & 7, colour));
}
BENCHMARK(BM_FloorTile)->DenseRange(0, 10);

void BM_FloorPxHit(benchmark::State& state) {
    const QString kind = QStringLiteral("wood"), colour = QStringLiteral("#b98454");
    for (int n = 0; n < 8; ++n) floorPx(kind, n, colour);
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(&floorPx(kind, n++, colour));
}
BENCHMARK(BM_FloorPxHit);

// One floor tile composited onto a large buffer, as the background bake does per tile.
void BM_DrawTile(benchmark::State& state) {
    Px bg(1024, 256);
    const Px& tile = floorPx(QStringLiteral("carpet"), 1, QStringLiteral("#4c5f7a"));
    int i = 0;
    for (auto _ : state) {
        bg.draw(tile, (i % 64) * 16, ((i / 64) % 16) * 16);
        ++i;
    }
}
BENCHMARK(BM_DrawTile);

void BM_RectTranslucent(benchmark::State& state) {
    Px px(64, 64);
    px.rect(0, 0, 64, 64, "#ffffff");
    for (auto _ : state) px.rect(8, 8, 16, 16, "rgba(20,16,30,.18)");
}
BENCHMARK(BM_RectTranslucent);

void BM_Outline64(benchmark::State& state) {
    Px px(64, 64);
    px.disc(32, 32, 20, "#3a7bd5");
    for (auto _ : state) {
        Px copy = px;
        benchmark::DoNotOptimize(copy.outline(0.45).data.data());
    }
}
BENCHMARK(BM_Outline64);

void BM_PixelText(benchmark::State& state) {
    Px px(200, 8);
    for (auto _ : state) benchmark::DoNotOptimize(pixelText(px, QStringLiteral("Bay 28 - station 10"), 1, 1, "#ffffff"));
}
BENCHMARK(BM_PixelText);

}  // namespace

BENCHMARK_MAIN();
