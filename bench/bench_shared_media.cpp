// The information page's Media tab with 5,000 shared items: building the grid's model from the
// answer's items (the visual ones kept, each preview address worked out once), and the first
// paint of the 1280 x 800 grid (the pictures not loaded yet, so each cell asks the image cache).
#include "screens/chat_extra/shared_tabs.h"
#include "widgets/image_cache.h"

#include <QtCore/QJsonArray>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

using namespace quilta;

namespace {

// Item kinds follow the index, with "file" tested before "video": item 7 is a video, item 11 a
// file, and item 77, a multiple of both, is a file that still carries the video MIME type. For n =
// 5000 that gives 455 files, 650 videos and 3,895 images, so 4,545 items are visual.
QList<QJsonObject> benchSharedItems(int n) {
    QList<QJsonObject> items;
    items.reserve(n);
    for (int i = 0; i < n; ++i) {
        const bool video = i % 7 == 0;
        const bool file = i % 11 == 0;
        items.append(QJsonObject{
            {"attachment_kind", file ? "file" : video ? "video" : "image"},
            {"attachment_url", QStringLiteral("https://cdn.example.test/u/%1.png").arg(i)},
            {"attachment_thumbnail_url", QStringLiteral("https://cdn.example.test/t/%1.jpg").arg(i)},
            {"attachment_name", QStringLiteral("photo-%1.png").arg(i)},
            {"attachment_mime", video ? "video/mp4" : "image/png"},
            {"attachment_size_bytes", 120000 + i},
            {"created_at", "2026-12-01 10:00:00"}});
    }
    return items;
}

void BM_SharedMediaModel5000(benchmark::State& state) {
    const QList<QJsonObject> items = benchSharedItems(5000);
    // One model serves the whole run, so from the second pass on setItems() also replaces the rows
    // of the pass before.
    SharedMediaModel model;
    for (auto _ : state) {
        model.setItems(items);
        benchmark::DoNotOptimize(model.rowCount());
    }
    // Counts the rows the model kept, not the 5,000 items handed in.
    state.counters["cells"] = model.rowCount();
}
BENCHMARK(BM_SharedMediaModel5000)->Unit(benchmark::kMillisecond);

void BM_SharedMediaFirstPaint5000(benchmark::State& state) {
    QTemporaryDir dir;
    // Set before a grid exists, so the cells' look-ups go to an empty folder and not to pictures
    // left by an earlier run.
    ImageCache::I().setCacheDir(dir.path());
    const QList<QJsonObject> items = benchSharedItems(5000);
    QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A new grid for each pass keeps this a first paint; building and destroying it are part
        // of the measured time.
        SharedMediaGrid grid;
        grid.resize(1280, 800);
        grid.mediaModel()->setItems(items);
        // The height depends on the items, so this second resize has to follow setItems(). It
        // makes the widget as tall as its whole content, while the region given to render() limits
        // the drawing to the top 800 pixels.
        grid.resize(1280, grid.heightForWidth(1280));
        QPainter p(&canvas);
        grid.render(&p, QPoint(), QRegion(0, 0, 1280, 800));
        p.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_SharedMediaFirstPaint5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Goes before anything asks for a standard path, so the run uses Qt's test locations and not
    // the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
