/*
 * Defines the tile layers of the map and builds the address of a single tile. A layer carries a
 * base and a path template, and url fills in the template's placeholders. Bases from MapHosts are
 * looked up when a layer is created, so a layer already made keeps the base it got.
 */
#include "core/map/tile_layers.h"

#include "core/base/app_info.h"
#include "core/net/app_config.h"

#include <algorithm>

namespace quilta {

namespace {

#ifndef QUILTA_TILES_PALE_BASE_URL
// A build may define its own base; the environment variable read at run time goes before either.
#define QUILTA_TILES_PALE_BASE_URL "https://cyberjapandata.gsi.go.jp"
#endif
#ifndef QUILTA_TILES_OSM_BASE_URL
#define QUILTA_TILES_OSM_BASE_URL "https://tile.openstreetmap.org"
#endif
#ifndef QUILTA_DIRECTIONS_BASE_URL
#define QUILTA_DIRECTIONS_BASE_URL "https://maps.apple.com"
#endif

// The base without its trailing "/", so a path that starts with "/" follows it.
QString mapHostFromEnv(const char* name, const char* builtIn) {
    QString v = QString::fromUtf8(qgetenv(name).trimmed());
    // A variable that is unset, empty or only blanks falls back to the built-in base.
    if (v.isEmpty()) v = QString::fromUtf8(builtIn);
    while (v.endsWith(QLatin1Char('/'))) v.chop(1);
    return v;
}

}  // namespace

QUrl TileLayer::url(const TileKey& key) const {
    // The clamp keeps the shift within an int for any z.
    const int n = 1 << std::clamp(key.z, 0, 30);
    // Columns repeat round the world: at z 2, x -1 asks for column 3. y is used as given, so the
    // caller must pass a valid row.
    const int x = ((key.x % n) + n) % n;
    QString p = path;
    p.replace(QLatin1String("{z}"), QString::number(key.z))
        .replace(QLatin1String("{x}"), QString::number(x))
        .replace(QLatin1String("{y}"), QString::number(key.y));
    QString b = base;
    while (b.endsWith(QLatin1Char('/'))) b.chop(1);
    return QUrl(b + p);
}

QString MapHosts::paleBase() { return mapHostFromEnv("QUILTA_TILES_PALE_URL", QUILTA_TILES_PALE_BASE_URL); }
QString MapHosts::osmBase() { return mapHostFromEnv("QUILTA_TILES_OSM_URL", QUILTA_TILES_OSM_BASE_URL); }
QString MapHosts::directionsBase() { return mapHostFromEnv("QUILTA_DIRECTIONS_URL", QUILTA_DIRECTIONS_BASE_URL); }
QString MapHosts::gsiSite() { return mapHostFromEnv("QUILTA_GSI_SITE_URL", "https://maps.gsi.go.jp"); }
QString MapHosts::osmSite() { return mapHostFromEnv("QUILTA_OSM_SITE_URL", "https://www.openstreetmap.org"); }

TileLayer paleTileLayer() {
    return {QStringLiteral("pale"), MapHosts::paleBase(), QStringLiteral("/xyz/pale/{z}/{x}/{y}.png"), 18, 20, 0, 2, false};
}

TileLayer osmTileLayer() {
    return {QStringLiteral("osm"), MapHosts::osmBase(), QStringLiteral("/{z}/{x}/{y}.png"), 19, 19, 0, 2, false};
}

TileLayer parcelTileLayer() {
    // Takes its base from AppConfig, not from MapHosts as the two layers above do.
    return {QStringLiteral("parcels"), AppConfig::dorvexBase(), QStringLiteral("/api/maps/parcels.php?z={z}&x={x}&y={y}&r=2"), 20, 22, 16, 1,
            true};
}

TileLayer zimapTileLayer() {
    return {QStringLiteral("zimap"), AppConfig::dorvexBase(), QStringLiteral("/api/maps/zimap.php?v=r3&z={z}&x={x}&y={y}&r=2"), 21, 22, 15, 1,
            true};
}

QByteArray tileUserAgent() { return "QUILTA-desktop/" + builtVersionText().toUtf8() + " (Linux; map tiles)"; }

}  // namespace quilta
