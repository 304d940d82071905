// The map's kept tile picture: what a frame shows equals a direct paint of the tiles at rest,
// after a short and a long pan, after tiles arrive and with parent stand-ins; a pan inside the
// picture composes nothing, a long one composes a strip; a zoom while moving scales the picture
// and a smooth one is composed once the camera rests. Tiles come from memory only (no requests).
#include "core/map/map_frame.h"
#include "core/map/map_math.h"
#include "core/map/tile_layers.h"
#include "core/map/tile_loader.h"
#include "support/fake_tile_server.h"
#include "support/test_registry.h"
#include "widgets/map/map_canvas.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include <cmath>

using namespace quilta;

namespace {

const QSize kCanvasTestSize(640, 400);
const QColor kCanvasTestGround(0xE0, 0xE0, 0xE0);
// The kept picture places tiles through its own centre, a round trip through latitude and
// longitude: smooth sampling may land one or two levels apart.
constexpr int kCanvasTestTolerance = 2;

QList<TileLayer> canvasTestLayers() {
    TileLayer top = parcelTileLayer();
    top.nativeMaxZoom = 15;  // scaled up above 15: a layer at another tile zoom than the base
    return {paleTileLayer(), top};
}

// A camera whose view starts on a whole world pixel, moved by whole pixels: a direct paint and
// the kept picture then sample the tiles at the same fractions.
MapCamera canvasTestCamera(double zoom, QPoint shift = {}) {
    const MapViewport vp(MapCamera{{35.68123, 139.76712}, zoom}, QSizeF(kCanvasTestSize));
    const double s = mercator::scale(zoom);
    const QPointF half(kCanvasTestSize.width() / 2.0, kCanvasTestSize.height() / 2.0);
    const QPointF tl = mercator::toWorld(vp.camera().center) * s - half;
    const QPointF whole(std::round(tl.x()) + shift.x(), std::round(tl.y()) + shift.y());
    return {mercator::fromWorld((whole + half) / s), zoom};
}

// Puts the tiles of `layers` round a camera (ring tiles too) into the loader's memory; `z`
// overrides the layers' tile zoom (parents only).
void canvasTestFill(TileLoader& loader, const QList<TileLayer>& layers, MapCamera camera, int ring = 3, int z = -1) {
    const MapViewport vp(camera, QSizeF(kCanvasTestSize));
    for (const TileLayer& l : layers) {
        const int tz = z >= 0 ? z : tileZoomFor(l, camera.zoom);
        const MapViewport at(MapCamera{camera.center, double(tz)}, QSizeF(kCanvasTestSize));
        for (const TileKey& k : (z >= 0 ? at : vp).visibleTiles(tz, ring)) {
            QImage img;
            img.loadFromData(quilta::test::generatedTilePng(l.id, k.z, k.x, k.y));
            loader.memory().put(TileLoader::keyOf(l, k), img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                                                   : QImage::Format_RGB32));
        }
    }
}

QImage canvasTestDirect(TileLoader& loader, const QList<TileLayer>& layers, MapCamera camera, MapFrameStats* stats = nullptr) {
    QImage img(kCanvasTestSize, QImage::Format_RGB32);
    QPainter p(&img);
    const MapFrameStats s = paintMapTiles(p, MapViewport(camera, QSizeF(kCanvasTestSize)), layers, loader, nullptr, false, kCanvasTestGround);
    if (stats) *stats = s;
    return img;
}

QImage canvasTestFrame(MapCanvas& canvas, TileLoader& loader, const QList<TileLayer>& layers, MapCamera camera, bool moving,
                       MapFrameStats* stats = nullptr) {
    QImage img(kCanvasTestSize, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    const MapFrameStats s =
        canvas.paint(p, MapViewport(camera, QSizeF(kCanvasTestSize)), layers, loader, nullptr, moving, kCanvasTestGround);
    if (stats) *stats = s;
    return img;
}

int canvasTestWorst(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)), std::abs(qBlue(pa) - qBlue(pb))});
        }
    return worst;
}

void canvasTestKeep(const QImage& kept, const QImage& direct, const QString& name) {
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("renders/location"));
    QDir().mkpath(dir);
    kept.save(dir + QStringLiteral("/canvas_kept_") + name + QStringLiteral(".png"));
    direct.save(dir + QStringLiteral("/canvas_direct_") + name + QStringLiteral(".png"));
}

}  // namespace

class MapCanvasTest : public QObject {
    Q_OBJECT

private slots:
    void frameEqualsADirectPaint_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPoint>("pan");
        QTest::addColumn<bool>("lateTiles");
        QTest::newRow("at rest, fractional zoom") << 16.3 << QPoint() << false;
        QTest::newRow("at rest, whole zoom") << 15.0 << QPoint() << false;
        QTest::newRow("short pan") << 16.3 << QPoint(-90, 57) << false;
        QTest::newRow("long pan") << 16.3 << QPoint(410, -333) << false;
        QTest::newRow("tiles arrive after the first frame") << 15.7 << QPoint() << true;
        QTest::newRow("tiles arrive, then a long pan") << 15.7 << QPoint(-300, 300) << true;
    }
    void frameEqualsADirectPaint() {
        QFETCH(double, zoom);
        QFETCH(QPoint, pan);
        QFETCH(bool, lateTiles);
        QTemporaryDir dir;
        TileLoader loader(dir.path());
        const QList<TileLayer> layers = canvasTestLayers();
        MapCanvas canvas;
        const MapCamera start = canvasTestCamera(zoom);
        const MapCamera end = canvasTestCamera(zoom, pan);
        if (lateTiles) {
            canvasTestFrame(canvas, loader, layers, start, false);  // nothing in memory yet
            QCOMPARE(canvas.counts().composed, 1);
        }
        canvasTestFill(loader, layers, start);
        canvasTestFill(loader, layers, end);
        canvasTestFrame(canvas, loader, layers, start, false);
        MapFrameStats keptStats, directStats;
        const QImage kept = canvasTestFrame(canvas, loader, layers, end, true, &keptStats);
        const QImage direct = canvasTestDirect(loader, layers, end, &directStats);
        const int worst = canvasTestWorst(kept, direct);
        if (worst > kCanvasTestTolerance) canvasTestKeep(kept, direct, QString::number(zoom) + QLatin1Char('_') + QString::number(pan.x()));
        QVERIFY2(worst <= kCanvasTestTolerance, qPrintable(QString::number(worst)));
        QCOMPARE(keptStats.drawn, directStats.drawn);
        QVERIFY(keptStats.complete());
        QCOMPARE(canvas.counts().composed, 1);
        if (lateTiles) QCOMPARE(canvas.counts().patched, 1);
    }

    // Parents stand in while the tiles of the zoom are missing, as in a direct paint; the tiles
    // that arrive later replace them in their squares.
    void parentsStandInThenTilesReplaceThem() {
        QTemporaryDir dir;
        TileLoader loader(dir.path());
        const QList<TileLayer> layers{paleTileLayer()};
        MapCanvas canvas;
        const MapCamera camera = canvasTestCamera(16.2);
        canvasTestFill(loader, layers, camera, 1, 15);
        MapFrameStats kept, direct;
        QImage a = canvasTestFrame(canvas, loader, layers, camera, false, &kept);
        QImage b = canvasTestDirect(loader, layers, camera, &direct);
        QVERIFY(canvasTestWorst(a, b) <= kCanvasTestTolerance);
        QVERIFY(kept.parents > 0);
        QCOMPARE(kept.parents, direct.parents);
        QCOMPARE(kept.drawn, 0);
        canvasTestFill(loader, layers, camera);
        a = canvasTestFrame(canvas, loader, layers, camera, false, &kept);
        b = canvasTestDirect(loader, layers, camera, &direct);
        QVERIFY(canvasTestWorst(a, b) <= kCanvasTestTolerance);
        QVERIFY(kept.complete());
        QCOMPARE(canvas.counts().composed, 1);
    }

    void panningComposesOnlyWhatCameIntoView() {
        QTemporaryDir dir;
        TileLoader loader(dir.path());
        const QList<TileLayer> layers = canvasTestLayers();
        MapCanvas canvas;
        canvasTestFill(loader, layers, canvasTestCamera(16.3));
        for (int i = 0; i <= 8; ++i) canvasTestFrame(canvas, loader, layers, canvasTestCamera(16.3, QPoint(i * 20, -i * 10)), true);
        QCOMPARE(canvas.counts().composed, 1);
        QCOMPARE(canvas.counts().shifted, 0);
        canvasTestFrame(canvas, loader, layers, canvasTestCamera(16.3, QPoint(MapCanvas::kMargin + 40, 0)), true);
        QCOMPARE(canvas.counts().composed, 1);
        QCOMPARE(canvas.counts().shifted, 1);
    }

    // While a pinch or wheel zoom runs, frames scale the kept picture; at rest the picture is
    // composed at the new zoom and equals a direct paint again.
    void zoomScalesWhileMovingAndComposesAtRest() {
        QTemporaryDir dir;
        TileLoader loader(dir.path());
        const QList<TileLayer> layers = canvasTestLayers();
        MapCanvas canvas;
        const MapCamera start = canvasTestCamera(16.3);
        const MapCamera end = canvasTestCamera(16.55);
        canvasTestFill(loader, layers, start);
        canvasTestFill(loader, layers, end);
        canvasTestFrame(canvas, loader, layers, start, false);
        canvasTestFrame(canvas, loader, layers, canvasTestCamera(16.4), true);
        canvasTestFrame(canvas, loader, layers, end, true);
        QCOMPARE(canvas.counts().scaled, 2);
        QCOMPARE(canvas.counts().composed, 1);
        QVERIFY(canvas.rough());
        const QImage kept = canvasTestFrame(canvas, loader, layers, end, false);
        QVERIFY(!canvas.rough());
        QCOMPARE(canvas.counts().composed, 2);
        QVERIFY(canvasTestWorst(kept, canvasTestDirect(loader, layers, end)) <= kCanvasTestTolerance);
        // zooming out past what the picture holds composes at once, even while moving
        canvasTestFrame(canvas, loader, layers, canvasTestCamera(15.6), true);
        QCOMPARE(canvas.counts().composed, 3);
    }
};

QUILTA_TEST(MapCanvasTest)
#include "test_map_canvas.moc"
