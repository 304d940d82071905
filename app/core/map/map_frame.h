#pragma once
// Paints the tile layers of one map frame. For every layer shown at the camera's zoom: the tiles
// of the nearest whole zoom (never above the layer's native zoom: above it the native tiles are
// scaled up); a tile still loading is stood in for by the nearest loaded parent tile, scaled.
// Tiles in the layer's extra ring are loaded but not drawn. The painter tells the loader which
// tiles the map wants, so replies for tiles that left the view are aborted.
#include "app_export.h"
#include "core/map/map_math.h"
#include "core/map/tile_layers.h"
#include "core/map/tile_loader.h"

#include <QtCore/QList>
#include <QtGui/QColor>

class QPainter;

namespace quilta {

struct QUILTA_APP_EXPORT MapFrameStats {
    int drawn = 0;     // tiles drawn at their own zoom
    int parents = 0;   // stand-ins drawn from a parent tile
    int missing = 0;   // tiles with nothing to draw yet
    bool complete() const { return missing == 0 && parents == 0; }
};

// The whole zoom whose tiles a layer draws at a camera zoom.
QUILTA_APP_EXPORT int tileZoomFor(const TileLayer& layer, double cameraZoom);
// Whether a layer is shown at a camera zoom.
QUILTA_APP_EXPORT bool layerShownAt(const TileLayer& layer, double cameraZoom);

enum class MapTileDrawn { Own, Parent, Missing, Failed };

// Draws one tile of `layer` into `target`: the tile itself when it is in memory, else the
// nearest parent in memory scaled (Parent), else nothing (Missing; Failed when the tile failed
// and is left out). With `load` a missing tile is asked for.
QUILTA_APP_EXPORT MapTileDrawn drawMapTile(QPainter& painter, const TileLayer& layer, const TileKey& key, const QRectF& target,
                                           TileLoader& loader, bool load);

// Paints `layers` bottom to top over `background`. `consumer` is the map the tiles are for; with
// `load` false nothing is requested (a frame from what is already in memory).
QUILTA_APP_EXPORT MapFrameStats paintMapTiles(QPainter& painter, const MapViewport& viewport, const QList<TileLayer>& layers,
                                              TileLoader& loader, const QObject* consumer, bool load = true,
                                              const QColor& background = QColor(0xE0, 0xE0, 0xE0));

}  // namespace quilta
