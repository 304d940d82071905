#pragma once
// Map tiles on 127.0.0.1: small generated PNGs for the two base styles ("/xyz/pale/{z}/{x}/{y}.png"
// and "/osm/{z}/{x}/{y}.png" on the tile server) and the two business layers
// ("api/maps/parcels.php" and "api/maps/zimap.php" with z, x and y in the query, on the business
// server). Each tile shows a grid, a few roads and its z/x/y. A tile can be scripted to fail
// (any status), stall (never answered) or be missing (404); every request is recorded by the
// server it reached.
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>

namespace quilta::test {

// One generated tile: "pale" and "osm" are opaque maps, "parcels" and "zimap" transparent
// overlays. `size` is the PNG's side in pixels.
QByteArray generatedTilePng(const QString& layer, int z, int x, int y, int size = 256);

class FakeTileServer {
public:
    // Installs the base-map routes on `tiles` and the business routes on `business`.
    void install(FakeHttpServer& tiles, FakeHttpServer& business);

    // Scripted answers for one tile of a layer ("pale", "osm", "parcels", "zimap").
    void failTile(const QString& layer, int z, int x, int y, int status = 500);
    void stallTile(const QString& layer, int z, int x, int y);
    void clearScripts() { scripted_.clear(); }
    // Every tile of a layer fails with `status` (0 clears).
    void failLayer(const QString& layer, int status);
    // Side of the generated PNGs (default 256).
    int tileSize = 256;

    // How many tile requests reached the servers for a layer (all layers when empty).
    int requestCount(const QString& layer = {}) const;
    // The latest requests of a layer (at most the last 2,000 of all layers), in order.
    QList<RecordedRequest> requests(const QString& layer = {}) const;

    static QUrl paleBase(const FakeHttpServer& tiles) { return tiles.baseUrl(); }
    static QUrl osmBase(const FakeHttpServer& tiles) { return tiles.url(QStringLiteral("osm/")); }

private:
    Reply answer(const QString& layer, const RecordedRequest& r);
    static QString keyOf(const QString& layer, int z, int x, int y);
    QHash<QString, Reply> scripted_;
    QHash<QString, int> layerFailures_;
    QList<QPair<QString, RecordedRequest>> seen_;
    QHash<QString, int> counts_;
};

}  // namespace quilta::test
