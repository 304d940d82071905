// The card directory's grid: one frame of scrolling through 1,000 cards with photos (a scroll
// step of 400 px and a full repaint of the 1280 x 800 list), with the thumbnail cache warm (every
// photo decoded at the tile width) and cold (decoded pictures dropped before each frame, so the
// frame paints the loading faces and asks the cache again). The photos come from an in-process
// card server on loopback.
#include "api/partners/partners_records.h"
#include "core/net/app_config.h"
#include "screens/partners/partner_card_list.h"
#include "support/fake_http_server.h"
#include "support/wait_until.h"
#include "widgets/image_cache.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quilta;

namespace {

// Scrolls a real PartnerListView off screen and times its synchronous repaints. The constructor
// encodes one JPEG, serves it from a local server, points the app's config and image cache at test
// locations and fills the model with generated rows. Both benchmarks share the single instance
// from world(): the warm one first visits the grid with warm() and then calls frame(), the cold
// one empties the cache's memory before each frame().
struct GridWorld {
    QTemporaryDir dir;
    quilta::test::FakeHttpServer server;
    std::unique_ptr<PartnerListView> view;
    PartnerCardModel* model = nullptr;
    PartnerGridDelegate* delegate = nullptr;

    GridWorld() {
        QImage photo(910, 550, QImage::Format_RGB32);
        photo.fill(QColor(0x0E, 0xA5, 0xE9));
        QPainter p(&photo);
        p.fillRect(40, 200, 600, 80, Qt::white);
        // Ends painting before the picture is saved; otherwise the painter would stay active on
        // photo until the constructor returns.
        p.end();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPEG", 85);
        // The order counts: the server listens, its address goes into the environment, and then
        // the config is reset, all before the first paint can ask for a photo.
        server.listen();
        server.on(quilta::test::Route::get(QStringLiteral("api/mobile.php")), quilta::test::Reply::text(jpeg, "image/jpeg"));
        qputenv("QUILTA_VESTO_URL", server.baseUrl().toString().toUtf8());
        AppConfig::resetForTest();
        // The cache's files go into the temporary directory, so pictures from an earlier run are
        // not found there.
        ImageCache::I().setCacheDir(dir.filePath(QStringLiteral("images")));
        QList<PartnerRow> rows;
        // The rows vary in what a tile shows: every third has an empty title, 40 companies repeat,
        // and each ninth card is a favorite, 112 in all.
        for (int i = 0; i < 1000; ++i) {
            PartnerRow r;
            r.id = i + 1;
            r.name = QStringLiteral("Person %1").arg(i);
            r.company = QStringLiteral("Company %1").arg(i % 40);
            r.title = i % 3 ? QStringLiteral("Sales") : QString();
            r.hasCard = true;
            r.updatedAt = QStringLiteral("2025-01-01");
            r.favorite = i % 9 == 0;
            rows.append(r);
        }
        view = std::make_unique<PartnerListView>();
        view->setViewMode(QListView::IconMode);
        view->setMovement(QListView::Static);
        view->setResizeMode(QListView::Adjust);
        view->setWrapping(true);
        view->setUniformItemSizes(true);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setInnerMargins(QMargins(5, 5, 5, 0));
        // The view is the parent of the model and of the delegate and deletes them; the two
        // members are plain pointers to use while the view lives.
        model = new PartnerCardModel(view.get());
        view->setModel(model);
        delegate = new PartnerGridDelegate(view.get());
        view->setItemDelegate(delegate);
        view->resize(1280, 800);
        const PartnersGridGeometry g = partnersGridGeometry(1280);
        delegate->setGeometry(g);
        // The width is cut to whole pixels and then reduced by one: a tile of 246.5 gives
        // int(256.5) - 1 = 255. The height is only cut.
        view->setGridSize(QSize(int(g.tileWidth + 10) - 1, int(g.tileHeight + 10)));
        model->setRows(rows);
        view->show();
        // Handles the pending show and layout events before the scroll bar's range is read.
        QCoreApplication::processEvents();
    }

    // Scrolls through the whole grid until every photo is decoded.
    void warm() {
        QScrollBar* bar = view->verticalScrollBar();
        for (int y = 0; y <= bar->maximum(); y += 400) {
            bar->setValue(y);
            view->viewport()->repaint();
            quilta::test::waitUntil([this] {
                // Two points near the left edge, high and low in the 800 px view, are sampled at
                // each stop. A point that hits no tile is skipped, and any state but Loading ends
                // the wait. After 5 seconds the scroll goes on regardless.
                for (const QModelIndex& i : {view->indexAt(QPoint(20, 20)), view->indexAt(QPoint(20, 700))}) {
                    if (!i.isValid()) continue;
                    const PartnerRow r = i.data(PartnerRowRole).value<PartnerRow>();
                    if (ImageCache::I().get(r.frontUrl(), int(delegate->geometry().tileWidth)).state == ImageCache::State::Loading)
                        return false;
                }
                return true;
            }, 5000);
        }
    }

    void frame(int& y) {
        QScrollBar* bar = view->verticalScrollBar();
        // The caller keeps y between frames. A step past the end starts again at the top: with a
        // maximum of 1000 the positions are 400, 800, 0, 400.
        y = y + 400 > bar->maximum() ? 0 : y + 400;
        bar->setValue(y);
        // repaint() paints before it returns, whereas update() would only queue the paint and
        // leave it out of the timed iteration.
        view->viewport()->repaint();
    }
};

GridWorld& world() {
    // Built at the first call, which comes from a benchmark and so after main has made the
    // QApplication that widgets need.
    static GridWorld w;
    return w;
}

void BM_PartnersGridScrollWarm(benchmark::State& state) {
    GridWorld& w = world();
    w.warm();
    int y = 0;
    for (auto _ : state) w.frame(y);
    state.counters["tiles"] = double(w.model->rowCount());
}
BENCHMARK(BM_PartnersGridScrollWarm)->Unit(benchmark::kMillisecond);

void BM_PartnersGridScrollCold(benchmark::State& state) {
    GridWorld& w = world();
    int y = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the memory is not timed. The loop does not wait for photos to load, so the
        // frame is painted with what the cache has at that moment.
        ImageCache::I().clearMemory();
        state.ResumeTiming();
        w.frame(y);
    }
    state.counters["tiles"] = double(w.model->rowCount());
}
BENCHMARK(BM_PartnersGridScrollCold)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the QApplication is constructed, which is when Qt chooses its platform;
    // no display is needed then. QApplication takes its own arguments out first and leaves the
    // rest to the benchmark library.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
