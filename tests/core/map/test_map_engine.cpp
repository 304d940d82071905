// The map tile engine without widgets: Web Mercator maths (round trips, clamps, fractional zoom),
// the visible tiles and fitting bounds, the disk cache's cap and age limit, and the tile pipeline
// against the fake tile server (parent tiles while a child loads, replies for tiles that left the
// view aborted, no retry loop, disk hits without network, no credentials sent).
#include "core/net/api_test_env.h"
#include "core/map/map_frame.h"
#include "core/map/map_math.h"
#include "core/map/tile_cache.h"
#include "core/map/tile_layers.h"
#include "core/map/tile_loader.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// A frame of `size` at a camera, painted into an image.
MapFrameStats mapEngineFrame(TileLoader& loader, const QObject* consumer, const QList<TileLayer>& layers, MapCamera camera,
                             QSize size = QSize(512, 384)) {
    // The pixels are never read back, so the image is left unfilled. Callers use only the returned
    // counts and the side effect: painting a frame is what makes the loader start requests for
    // `consumer`.
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    return paintMapTiles(p, MapViewport(camera, QSizeF(size)), layers, loader, consumer, true);
}

// Right after construction nothing has been asked for yet, so a wait on this alone can end too
// early. The tests paint a frame first, or also wait for a request count.
bool mapEngineSettled(TileLoader& loader) { return loader.idle(); }

}  // namespace

// The maths tests need no set-up. Tests that use a server declare ApiTestEnv first, then the
// folder, the loader and the consumer. Locals are destroyed in reverse, so the loader goes while
// its folder and the fake servers still exist.
class MapEngineTest : public QObject {
    Q_OBJECT

private slots:
    // Most rows avoid whole zooms on purpose: at 2.3 the world is 256 × 2^2.3, about 1260 px wide,
    // so a projection that rounds the zoom would miss.
    void projectionRoundTrips_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<double>("zoom");
        QTest::newRow("Tokyo at 15") << 35.68123 << 139.76712 << 15.0;
        QTest::newRow("São Paulo at 12.5") << -23.55052 << -46.63331 << 12.5;
        QTest::newRow("near the date line at 4") << 64.0 << 179.9 << 4.0;
        QTest::newRow("equator at 2.3") << 0.0 << 0.0 << 2.3;
        QTest::newRow("far north at 19.999") << 84.9 << -120.0 << 19.999;
    }
    void projectionRoundTrips() {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(double, zoom);
        // The centre is fixed and only the zoom comes from the row. The row's own position is used
        // further down.
        const MapViewport vp(MapCamera{{35.0, 137.0}, zoom}, QSizeF(800, 600));
        // a point shown in the view comes back to the same position
        const QPointF at(123.25, 456.75);
        const LatLng p = vp.toLatLng(at);
        QVERIFY(std::abs((vp.toWidget(p) - at).manhattanLength()) < 1e-6);
        // and a position round-trips through the world
        const LatLng back = mercator::fromWorld(mercator::toWorld({lat, lng}));
        // 1e-9 degrees is about 0.1 mm on the ground, so this allows floating-point rounding and
        // nothing more.
        QVERIFY(std::abs(back.lat - lat) < 1e-9);
        QVERIFY(std::abs(back.lng - lng) < 1e-9);
        // the camera's centre is the middle of the view
        const MapViewport here(MapCamera{{lat, lng}, zoom}, QSizeF(800, 600));
        // Half of 800 × 600. For the row at 179.9° this also rules out an answer one world width
        // to the side.
        QVERIFY((here.toWidget({lat, lng}) - QPointF(400, 300)).manhattanLength() < 1e-6);
    }

    void latitudesAreClamped_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("want");
        // The Mercator y runs to infinity at the poles, so a latitude has to be cut before it is
        // projected.
        QTest::newRow("north pole") << 90.0 << mercator::kMaxLat;
        QTest::newRow("south pole") << -90.0 << -mercator::kMaxLat;
        QTest::newRow("inside") << 45.5 << 45.5;
        // NaN fails every comparison, so an ordinary min/max clamp can let it through. The rule
        // checked here is that it becomes 0.
        QTest::newRow("not a number") << std::nan("") << 0.0;
    }
    void latitudesAreClamped() {
        QFETCH(double, lat);
        QFETCH(double, want);
        // Zoom 25 lies above the range 4 to 20, so each row checks the zoom clamp as well.
        const MapCamera c = clampCamera(MapCamera{{lat, 10}, 25}, 4, 20);
        QVERIFY(std::abs(c.center.lat - want) < 1e-9);
        QCOMPARE(c.zoom, 20.0);
        // Here the raw latitude goes in, not the clamped camera, so toWorld itself must cope with
        // poles and NaN. The slack covers rounding at the edges, where y is 0 or the full tile
        // size.
        const QPointF w = mercator::toWorld({lat, 0});
        QVERIFY(std::isfinite(w.y()) && w.y() >= -1e-9 && w.y() <= mercator::kTileSize + 1e-9);
    }

    void visibleTilesCoverTheView_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("z");
        QTest::addColumn<int>("ring");
        QTest::addColumn<int>("count");
        // 512 × 256 centred on a tile corner: one tile each side of the centre across and down
        QTest::newRow("whole zoom") << 3.0 << 3 << 0 << 2 * 2;
        // At zoom 3 the view centre is at world pixel 1024, the corner between tiles 3 and 4. The
        // view needs columns and rows 3 to 4, and one ring widens both to 2 to 5, which gives 16
        // tiles.
        QTest::newRow("one ring more") << 3.0 << 3 << 1 << 4 * 4;
        // Tiles of zoom 3 are drawn about 362 px wide here. Half the view is 256 × 128 px, so one
        // tile on each side of the centre still reaches the edges.
        QTest::newRow("half a zoom up, tiles of 3 drawn larger") << 3.5 << 3 << 0 << 2 * 2;
        // The world is 256 px wide in a 512 px view. A count of 1 means it is not repeated to fill
        // the space at its sides.
        QTest::newRow("world smaller than the view") << 0.0 << 0 << 0 << 1;
    }
    void visibleTilesCoverTheView() {
        QFETCH(double, zoom);
        QFETCH(int, z);
        QFETCH(int, ring);
        QFETCH(int, count);
        const MapViewport vp(MapCamera{mercator::fromWorld(QPointF(128, 128)), zoom}, QSizeF(512, 256));
        const QList<TileKey> tiles = vp.visibleTiles(z, ring);
        QCOMPARE(tiles.size(), count);
        // every visible pixel lies on one of the tiles
        for (const QPointF& px : {QPointF(0, 0), QPointF(511, 255), QPointF(256, 128)}) {
            bool covered = false;
            for (const TileKey& k : tiles) covered = covered || vp.tileRect(k).contains(px);
            // At zoom 0 the single tile spans x from 128 to 384, so the view's corners are rightly
            // bare and the check is skipped: 1 × 256 is below 512.
            if (std::exp2(zoom) * 256 >= 512) QVERIFY2(covered, qPrintable(QStringLiteral("%1,%2").arg(px.x()).arg(px.y())));
        }
    }

    void tilesWrapRoundTheWorld() {
        const MapViewport vp(MapCamera{{0, 179.99}, 2}, QSizeF(512, 256));
        TileLayer osm = osmTileLayer();
        // A base without a path of its own makes the URL path begin with zoom and column, which
        // the prefixes below rely on. Only the address is built, nothing is fetched.
        osm.base = QStringLiteral("http://tiles.test");
        bool east = false, west = false;
        // At zoom 2 the world is 1024 px wide and the centre is at about x = 1024, so the view
        // runs from 768 to 1280. It needs column 3 and the one after it, which must be addressed
        // as 0, not 4.
        for (const TileKey& k : vp.visibleTiles(2, 0)) {
            const QUrl u = osm.url(k);
            east = east || u.path().startsWith(QLatin1String("/2/3/"));
            west = west || u.path().startsWith(QLatin1String("/2/0/"));
        }
        QVERIFY(east && west);
    }

    void fitBounds_data() {
        QTest::addColumn<double>("south");
        QTest::addColumn<double>("west");
        QTest::addColumn<double>("north");
        QTest::addColumn<double>("east");
        QTest::addColumn<double>("maxZoom");
        QTest::addColumn<bool>("capped");
        QTest::newRow("two streets apart: capped at 16") << 35.6810 << 139.7660 << 35.6815 << 139.7665 << 16.0 << true;
        // 640 px less 48 on each side leaves 544 px for 4.27° of longitude, which is 3.04 px at
        // zoom 0. The corners fit up to log2(544 / 3.04), about zoom 7.49, and rounding that up
        // would push them into the padding.
        QTest::newRow("Tokyo to Osaka") << 34.69 << 135.50 << 35.68 << 139.77 << 16.0 << false;
        // The span is zero, so no finite zoom follows from the size. The cap has to decide.
        QTest::newRow("one point") << 10.0 << 20.0 << 10.0 << 20.0 << 15.0 << true;
        QTest::newRow("São Paulo to Tokyo") << -23.55 << -46.63 << 35.68 << 139.77 << 16.0 << false;
    }
    void fitBounds() {
        QFETCH(double, south);
        QFETCH(double, west);
        QFETCH(double, north);
        QFETCH(double, east);
        QFETCH(double, maxZoom);
        QFETCH(bool, capped);
        const QSizeF size(640, 480);
        const LatLngBounds b{south, west, north, east};
        const MapCamera c = MapViewport::fit(b, size, 48, maxZoom);
        if (capped) QCOMPARE(c.zoom, maxZoom);
        else QVERIFY(c.zoom < maxZoom && c.zoom != std::floor(c.zoom));  // fractional, not rounded
        const MapViewport vp(c, size);
        // both corners inside the padding
        for (const LatLng& p : {LatLng{north, west}, LatLng{south, east}}) {
            const QPointF w = vp.toWidget(p);
            // North-west and south-east together hold the extremes of all four sides, so two
            // corners are enough. A tight fit puts a corner right on the 48 px line, hence the
            // tolerance.
            QVERIFY2(w.x() >= 48 - 1e-6 && w.x() <= 640 - 48 + 1e-6 && w.y() >= 48 - 1e-6 && w.y() <= 480 - 48 + 1e-6,
                     qPrintable(QStringLiteral("%1,%2 at zoom %3").arg(w.x()).arg(w.y()).arg(c.zoom)));
        }
    }

    void layersChooseTheirZoom_data() {
        QTest::addColumn<double>("cameraZoom");
        QTest::addColumn<int>("paleZ");
        QTest::addColumn<bool>("parcelsShown");
        QTest::addColumn<bool>("zimapShown");
        QTest::newRow("15.4") << 15.4 << 15 << false << true;
        // The tile zoom is rounded but visibility is not: pale tiles come from 16 while parcels,
        // shown at 16, stay hidden because the camera is still at 15.6.
        QTest::newRow("15.6 rounds up") << 15.6 << 16 << false << true;
        QTest::newRow("16") << 16.0 << 16 << true << true;
        // 19.7 would round to 20, so the layer's own highest zoom has to win over the rounding.
        QTest::newRow("19.7: pale scaled up from 18") << 19.7 << 18 << true << true;
        QTest::newRow("6") << 6.0 << 6 << false << false;
    }
    void layersChooseTheirZoom() {
        QFETCH(double, cameraZoom);
        QFETCH(int, paleZ);
        QFETCH(bool, parcelsShown);
        QFETCH(bool, zimapShown);
        QCOMPARE(tileZoomFor(paleTileLayer(), cameraZoom), paleZ);
        QCOMPARE(layerShownAt(parcelTileLayer(), cameraZoom), parcelsShown);
        QCOMPARE(layerShownAt(zimapTileLayer(), cameraZoom), zimapShown);
    }

    void diskCacheKeepsItsCapLeastRecentlyUsedFirst() {
        ManualClock clock(1'790'000'000'000LL);
        Clock::setForTest(&clock);
        QTemporaryDir dir;
        TileDiskCache cache(dir.filePath(QStringLiteral("tiles")));
        // The cap holds exactly three of the 1000-byte tiles written below. The clock moves
        // between steps, so each tile has a distinct time of last use.
        cache.setLimits(3000, 30);
        const QByteArray kb(1000, 'x');
        QVERIFY(cache.write(QStringLiteral("osm"), 1, 0, 0, kb));
        clock.advance(1000);
        QVERIFY(cache.write(QStringLiteral("osm"), 1, 1, 0, kb));
        clock.advance(1000);
        QVERIFY(cache.write(QStringLiteral("osm"), 1, 0, 1, kb));
        clock.advance(1000);
        // the oldest is used again, so the second one is the least recently used
        QVERIFY(cache.read(QStringLiteral("osm"), 1, 0, 0).has_value());
        clock.advance(1000);
        // This brings the sum to 4000 bytes, so one tile must go. Last uses are 3000 ms for 0/0,
        // 1000 for 1/0 and 2000 for 0/1, so 1/0 is dropped, both from the answers and from the
        // disk.
        QVERIFY(cache.write(QStringLiteral("osm"), 1, 1, 1, kb));
        QVERIFY(cache.totalBytes() <= 3000);
        QVERIFY(cache.read(QStringLiteral("osm"), 1, 0, 0).has_value());
        QVERIFY(!cache.read(QStringLiteral("osm"), 1, 1, 0).has_value());
        QVERIFY(!QFile::exists(cache.pathOf(QStringLiteral("osm"), 1, 1, 0)));
        // A finished write must leave no temporary file beside the tile.
        QVERIFY(!QFile::exists(cache.pathOf(QStringLiteral("osm"), 1, 1, 1) + QStringLiteral(".part")));
        // past the age limit a tile is gone
        clock.advance(31LL * 86400000);
        QVERIFY(!cache.read(QStringLiteral("osm"), 1, 1, 1).has_value());
        // a new cache over the same folder finds what is left
        TileDiskCache again(dir.filePath(QStringLiteral("tiles")));
        // Three tiles survived the cap and the expired read above removed at least 1/1, so at most
        // 2 × 1000 bytes can remain.
        QVERIFY(again.totalBytes() <= 2000);
        Clock::setForTest(nullptr);
    }

    // A folder full of tiles from an earlier run: reads answer from the files at once (the listing
    // runs on a worker), and once the listing is in every tile counts once, also one rewritten
    // meanwhile.
    void diskCacheReadsWhileItsFolderIsListed() {
        ManualClock clock(1'790'000'000'000LL);
        Clock::setForTest(&clock);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("tiles"));
        {
            TileDiskCache first(folder);
            // The fill letter depends on x, so a read that returns a neighbour's tile is noticed:
            // x = 3 gives 'd'.
            for (int x = 0; x < 40; ++x) QVERIFY(first.write(QStringLiteral("osm"), 6, x, 7, QByteArray(100, char('a' + x % 26))));
        }
        TileDiskCache cache(folder);
        const std::optional<QByteArray> tile = cache.read(QStringLiteral("osm"), 6, 3, 7);
        QVERIFY(tile.has_value());
        QCOMPARE(*tile, QByteArray(100, 'd'));
        QVERIFY(!cache.read(QStringLiteral("osm"), 6, 99, 7).has_value());
        QVERIFY(cache.write(QStringLiteral("osm"), 6, 5, 7, QByteArray(250, 'z')));
        // Tile 5 grew from 100 to 250 bytes, so the sum is 4150. Counting the listed file and the
        // new write separately would give 4250. The test does not wait first, so this call must
        // already include the whole listing.
        QCOMPARE(cache.totalBytes(), qint64(39 * 100 + 250));
        Clock::setForTest(nullptr);
    }

    void parentTileStandsInWhileAChildLoads() {
        ApiTestEnv env;
        QTemporaryDir dir;
        TileLoader loader(dir.path());
        QObject consumer;
        const QList<TileLayer> layers{osmTileLayer()};
        const MapCamera parentCam{{35.68, 139.76}, 5};
        mapEngineFrame(loader, &consumer, layers, parentCam);
        // The frame is painted again only once the loader is idle, and it is complete when the
        // zoom 5 tiles are all there to stand in later.
        QVERIFY(waitUntil([&] { return mapEngineSettled(loader) && mapEngineFrame(loader, &consumer, layers, parentCam).complete(); }, 5000));
        // every child at zoom 6 stalls
        const MapCamera childCam{{35.68, 139.76}, 6};
        // The stalls include two rings round the view and are set before the first child frame, so
        // no zoom 6 tile can arrive and be drawn.
        for (const TileKey& k : MapViewport(childCam, QSizeF(512, 384)).visibleTiles(6, 2))
            env.servers.tiles().stallTile(QStringLiteral("osm"), 6, k.x, k.y);
        const MapFrameStats first = mapEngineFrame(loader, &consumer, layers, childCam);
        QCOMPARE(first.drawn, 0);
        QVERIFY(first.parents > 0);
        // A parent has half the child's column and row, so 6/56/25 is covered by 5/28/12. The zoom
        // 5 frame showed twice the ground each way, so each visible child has a parent loaded.
        QCOMPARE(first.missing, 0);
    }

    void repliesForTilesThatLeftTheViewAreAborted() {
        ApiTestEnv env;
        QTemporaryDir dir;
        TileLoader loader(dir.path());
        QObject consumer;
        const QList<TileLayer> layers{osmTileLayer()};
        const MapCamera here{{35.68, 139.76}, 12};
        for (const TileKey& k : MapViewport(here, QSizeF(512, 384)).visibleTiles(12, 2))
            env.servers.tiles().stallTile(QStringLiteral("osm"), 12, k.x, k.y);
        mapEngineFrame(loader, &consumer, layers, here);
        // Waiting for the server's count too means the requests have really gone out. Being
        // stalled, they cannot finish by themselves, so only an abort can end them.
        QVERIFY(waitUntil([&] { return loader.inFlight() > 0 && env.servers.tiles().requestCount(QStringLiteral("osm")) > 0; }, 5000));
        const int started = loader.inFlight();
        // the map moves far away: what it no longer wants is aborted
        mapEngineFrame(loader, &consumer, layers, MapCamera{{-23.55, -46.63}, 12});
        QVERIFY(loader.abortedRequests() >= started);
        // and a map that goes away drops the rest
        loader.setWanted(&consumer, {});
        // No events are processed in between, so setWanted has to drop the requests before it
        // returns.
        QCOMPARE(loader.inFlight(), 0);
    }

    void aFailedBusinessTileIsNotAskedForAgain() {
        ApiTestEnv env;
        QTemporaryDir dir;
        TileLoader loader(dir.path());
        QObject consumer;
        env.servers.tiles().failLayer(QStringLiteral("zimap"), 500);
        const QList<TileLayer> layers{zimapTileLayer()};
        const MapCamera here{{35.68, 139.76}, 16};
        mapEngineFrame(loader, &consumer, layers, here);
        QVERIFY(waitUntil([&] { return env.servers.tiles().requestCount(QStringLiteral("zimap")) > 0 && mapEngineSettled(loader); }, 5000));
        const int asked = env.servers.tiles().requestCount(QStringLiteral("zimap"));
        const int sent = loader.networkRequests();
        for (int i = 0; i < 20; ++i) {
            mapEngineFrame(loader, &consumer, layers, here);
            // Gives a queued retry the chance to go out, so that it would show in the counts
            // below.
            QCoreApplication::processEvents();
        }
        // Settled, the loader asks for nothing more until the next frame.
        QVERIFY(waitUntil([&] { return mapEngineSettled(loader); }, 5000));
        // Both ends are compared: a retry that has left the loader but not yet reached the server
        // shows only in this count.
        QCOMPARE(loader.networkRequests(), sent);
        QCOMPARE(env.servers.tiles().requestCount(QStringLiteral("zimap")), asked);
        // the failed tiles are left out of the picture, not drawn as missing
        const MapFrameStats stats = mapEngineFrame(loader, &consumer, layers, here);
        QCOMPARE(stats.missing, 0);
        QCOMPARE(stats.parents, 0);
    }

    void aDiskHitNeedsNoNetworkAndNoCredentialsAreSent() {
        ApiTestEnv env;
        // Without a signed-in session there would be no token to leak, and the header checks would
        // prove nothing.
        env.signIn(QStringLiteral("tok-secret"));
        QTemporaryDir dir;
        const QList<TileLayer> layers{paleTileLayer(), parcelTileLayer()};
        const MapCamera here{{35.68, 139.76}, 16};
        {
            TileLoader loader(dir.path());
            QObject consumer;
            mapEngineFrame(loader, &consumer, layers, here);
            QVERIFY(waitUntil([&] { return mapEngineSettled(loader) && mapEngineFrame(loader, &consumer, layers, here).complete(); }, 5000));
            QVERIFY(loader.networkRequests() > 0);
        }
        const QList<RecordedRequest> seen = env.servers.tiles().requests();
        // An empty list would let the loop below pass without checking a single request.
        QVERIFY(!seen.isEmpty());
        for (const RecordedRequest& r : seen) {
            QVERIFY(!r.hasHeader("Authorization"));
            QVERIFY(!r.hasHeader("Cookie"));
            QVERIFY(r.header("User-Agent").startsWith("QUILTA"));
        }
        const int before = env.servers.tiles().requestCount();
        // The first loader is gone with its scope, so anything it held in memory is lost and only
        // the shared folder can supply the tiles.
        TileLoader fresh(dir.path());
        QObject consumer;
        mapEngineFrame(fresh, &consumer, layers, here);
        // Tiles from disk need not be ready in the first frame, so frames are repeated until one
        // is complete.
        QVERIFY(waitUntil([&] { return mapEngineFrame(fresh, &consumer, layers, here).complete(); }, 5000));
        QCOMPARE(fresh.networkRequests(), 0);
        QCOMPARE(env.servers.tiles().requestCount(), before);
    }
};

// The test class is defined in a .cpp file, so its moc output has to be included below it. Without
// that the Q_OBJECT class would not link.
QUILTA_TEST(MapEngineTest)
#include "test_map_engine.moc"
