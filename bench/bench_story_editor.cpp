// The story editor's photo work: one editor frame at 1280 × 800 over a 2048-px photo with a
// filter, 50 pen strokes of 200 points and 10 overlays (kept pictures, while drawing, and from
// scratch); a filter change; the HD export of a photo with a filter,
// pixelation and 20 strokes (rendered and JPEG-encoded); and the bounded decode of a 12-MP JPEG.
#include "api/stories/story_image_tools.h"
#include "screens/stories/compose/story_edit_model.h"
#include "screens/stories/compose/story_edit_painter.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace quilta;

namespace {

QImage benchPhoto(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(0x0E, 0xA5, 0xE9));
    g.setColorAt(1, QColor(0xF9, 0x73, 0x16));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(Qt::white, 6));
    for (int i = 0; i < 40; ++i) p.drawEllipse(QPointF((i * 97) % w, (i * 53) % h), 60 + i, 40 + i);
    return img;
}

StoryStroke benchStroke(int seed, int points, const QString& kind) {
    StoryStroke s;
    s.kind = kind;
    s.color = QColor::fromHsv((seed * 37) % 360, 200, 240);
    s.width = kind == QLatin1String("mosaic") ? 0.06 : 0.012;
    for (int i = 0; i < points; ++i) {
        const double t = double(i) / points;
        s.points.append(QPointF(0.1 + 0.8 * t, 0.5 + 0.35 * std::sin(t * 12 + seed)));
    }
    return s;
}

void benchOverlays(StoryEditItem& item, int count) {
    for (int i = 0; i < count; ++i) {
        auto o = std::make_shared<StoryOverlay>();
        o->kind = i % 2 ? QStringLiteral("emoji") : QStringLiteral("text");
        o->text = i % 2 ? QString::fromUtf8("🎉") : QStringLiteral("Team lunch %1").arg(i);
        o->background = i % 4 == 0;
        o->color = QColor(0xFA, 0xCC, 0x15);
        o->size = StoryOverlay::defaultSize(o->kind);
        o->position = QPointF(0.1 + 0.08 * i, 0.15 + 0.07 * i);
        o->rotation = 0.1 * i;
        item.overlays.append(o);
    }
}

StoryEditItem benchEditorItem() {
    StoryEditItem item(StoryPick{"b.jpg", "b.jpg", "image"});
    item.setImage(benchPhoto(2048, 1536));
    item.filter = QStringLiteral("warm");
    for (int i = 0; i < 50; ++i) item.strokes.append(benchStroke(i, 200, QStringLiteral("pen")));
    benchOverlays(item, 10);
    return item;
}

// A repaint of the canvas as the editor does it: the unchanged photo, strokes and overlay
// pictures kept between frames (the first frame, which makes them, is not counted).
void BM_EditorFrame(benchmark::State& state) {
    StoryEditItem item = benchEditorItem();
    QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
    const StoryGeo geo = StoryGeo::of(item, QSizeF(1280, 800));
    StoryEditPainter painter;
    {
        QPainter p(&canvas);
        painter.paint(p, item, geo, item.overlays.first().get());
    }
    for (auto _ : state) {
        QPainter p(&canvas);
        p.fillRect(canvas.rect(), QColor(0x0B, 0x0F, 0x17));
        painter.paint(p, item, geo, item.overlays.first().get());
        p.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["pictures_made"] = painter.counts().photo + painter.counts().strokes + painter.counts().overlays;
}
BENCHMARK(BM_EditorFrame)->Unit(benchmark::kMillisecond);

// A frame while drawing: the newest pen stroke grows by one point a frame.
void BM_EditorFrameDrawing(benchmark::State& state) {
    StoryEditItem item = benchEditorItem();
    QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
    const StoryGeo geo = StoryGeo::of(item, QSizeF(1280, 800));
    StoryEditPainter painter;
    item.strokes.append(benchStroke(99, 1, QStringLiteral("pen")));
    {
        QPainter p(&canvas);
        painter.paint(p, item, geo, nullptr);
    }
    int step = 0;
    for (auto _ : state) {
        QList<QPointF>& pts = item.strokes.last().points;
        if (pts.size() > 400) pts.resize(1);
        pts.append(QPointF(0.1 + 0.002 * (step % 400), 0.3 + 0.1 * std::sin(step * 0.05)));
        ++step;
        QPainter p(&canvas);
        p.fillRect(canvas.rect(), QColor(0x0B, 0x0F, 0x17));
        painter.paint(p, item, geo, nullptr);
        p.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_EditorFrameDrawing)->Unit(benchmark::kMillisecond);

// The same frame painted from scratch (what every repaint cost before the pictures were kept,
// and what a change of size, crop or turn still costs once).
void BM_EditorFrameUncached(benchmark::State& state) {
    StoryEditItem item = benchEditorItem();
    QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
    const StoryGeo geo = StoryGeo::of(item, QSizeF(1280, 800));
    {
        QPainter p(&canvas);  // fonts and the filtered photo made once, as in the other cases
        paintStoryEdited(p, item, geo, item.overlays.first().get());
    }
    for (auto _ : state) {
        QPainter p(&canvas);
        p.fillRect(canvas.rect(), QColor(0x0B, 0x0F, 0x17));
        paintStoryEdited(p, item, geo, item.overlays.first().get());
        p.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_EditorFrameUncached)->Unit(benchmark::kMillisecond);

// Choosing a filter: the colour matrix applied to the 2048-px photo once.
void BM_FilterChange(benchmark::State& state) {
    const QImage photo = benchPhoto(2048, 1536);
    const StoryColorMatrix m = storyFilterMatrix(QStringLiteral("vivid"));
    for (auto _ : state) benchmark::DoNotOptimize(applyStoryMatrix(photo, m).constBits());
}
BENCHMARK(BM_FilterChange)->Unit(benchmark::kMillisecond);

void BM_HdExport(benchmark::State& state) {
    StoryEditItem item(StoryPick{"b.jpg", "b.jpg", "image"});
    const QImage photo = benchPhoto(2048, 1536);
    item.filter = QStringLiteral("vivid");
    for (int i = 0; i < 20; ++i) item.strokes.append(benchStroke(i, 200, i % 5 == 0 ? QStringLiteral("mosaic") : QStringLiteral("pen")));
    qint64 bytes = 0;
    for (auto _ : state) {
        item.setImage(photo);  // a fresh item: the filtered photo is made once per export
        const QImage raster = renderStoryExport(item, true);
        const StoryEncoded out = StoryImageTools::encodeNow(raster, true);
        bytes = out.jpeg.size();
        benchmark::DoNotOptimize(out.jpeg.constData());
    }
    state.counters["jpeg_kB"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_HdExport)->Unit(benchmark::kMillisecond);

void BM_Decode12MP(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("12mp.jpg"));
    benchPhoto(4000, 3000).save(file, "JPEG", 90);
    QSize size;
    for (auto _ : state) {
        const std::optional<QImage> img = StoryImageTools::decodeFileNow(file);
        size = img ? img->size() : QSize();
        benchmark::DoNotOptimize(size);
    }
    state.counters["long_side"] = std::max(size.width(), size.height());
}
BENCHMARK(BM_Decode12MP)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
