#pragma once
// The raster tile layers of the map and the addresses they come from. Base maps come from the
// pale-map and OpenStreetMap tile servers (build-time defaults the public servers; the
// QUILTA_TILES_PALE_URL and QUILTA_TILES_OSM_URL variables point them elsewhere); the business
// layers come from the DORVEX server. The directions and attribution sites are settings too.
#include "app_export.h"
#include "core/map/map_math.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace quilta {

struct QUILTA_APP_EXPORT TileLayer {
    QString id;           // cache key of the layer ("pale", "osm", "parcels", "zimap")
    QString base;         // server base address
    QString path;         // "{z}", "{x}", "{y}" are replaced
    int nativeMaxZoom = 19;  // tiles exist up to this zoom; above it they are scaled up
    int maxZoom = 19;        // shown up to this zoom
    int minZoom = 0;         // shown from this zoom
    int keepRing = 2;        // extra ring of tiles loaded round the visible ones
    bool business = false;   // a failed tile is left out for good

    // The address of a tile (x wrapped round the world).
    QUrl url(const TileKey& key) const;
    bool operator==(const TileLayer&) const = default;
};

class QUILTA_APP_EXPORT MapHosts {
public:
    static QString paleBase();       // QUILTA_TILES_PALE_URL
    static QString osmBase();        // QUILTA_TILES_OSM_URL
    static QString directionsBase(); // QUILTA_DIRECTIONS_URL
    static QString gsiSite();        // QUILTA_GSI_SITE_URL: the national survey's map site
    static QString osmSite();        // QUILTA_OSM_SITE_URL
};

QUILTA_APP_EXPORT TileLayer paleTileLayer();
QUILTA_APP_EXPORT TileLayer osmTileLayer();
// The business server's layers.
QUILTA_APP_EXPORT TileLayer parcelTileLayer();
QUILTA_APP_EXPORT TileLayer zimapTileLayer();

// The value a tile request sends as its User-Agent.
QUILTA_APP_EXPORT QByteArray tileUserAgent();

}  // namespace quilta
