#pragma once
// The camera maths of the map: the Web Mercator tile pyramid with 256-px tiles and fractional
// zoom. A world point is a pixel of the whole world at zoom 0 (0 … 256 on both axes); a camera
// is a centre and a zoom; a viewport is a camera over a widget of a given size.
#include "app_export.h"

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT LatLng {
    double lat = 0;
    double lng = 0;
    bool operator==(const LatLng&) const = default;
};

struct QUILTA_APP_EXPORT LatLngBounds {
    double south = 0, west = 0, north = 0, east = 0;
    bool contains(const LatLng& p) const { return p.lat >= south && p.lat <= north && p.lng >= west && p.lng <= east; }
    static std::optional<LatLngBounds> of(const QList<LatLng>& points);
    bool operator==(const LatLngBounds&) const = default;
};

struct QUILTA_APP_EXPORT MapCamera {
    LatLng center;
    double zoom = 0;
    bool operator==(const MapCamera&) const = default;
};

struct QUILTA_APP_EXPORT TileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TileKey&) const = default;
};
QUILTA_APP_EXPORT size_t qHash(const TileKey& key, size_t seed = 0);

namespace mercator {
inline constexpr double kTileSize = 256;
inline constexpr double kMaxLat = 85.0511287798066;
QUILTA_APP_EXPORT double clampLat(double lat);
// Longitude wrapped into [-180, 180).
QUILTA_APP_EXPORT double wrapLng(double lng);
// The world point (zoom 0 pixels) of a position; latitude clamped.
QUILTA_APP_EXPORT QPointF toWorld(const LatLng& p);
QUILTA_APP_EXPORT LatLng fromWorld(const QPointF& w);
// The scale of zoom z against zoom 0 (2^z).
QUILTA_APP_EXPORT double scale(double zoom);
// Metres per screen pixel at a latitude and zoom.
QUILTA_APP_EXPORT double metresPerPixel(double lat, double zoom);
}  // namespace mercator

class QUILTA_APP_EXPORT MapViewport {
public:
    MapViewport() = default;
    MapViewport(MapCamera camera, QSizeF size) : camera_(camera), size_(size) {}

    const MapCamera& camera() const { return camera_; }
    QSizeF size() const { return size_; }

    QPointF toWidget(const LatLng& p) const;
    LatLng toLatLng(const QPointF& widgetPoint) const;
    // The positions at the widget's corners (latitude clamped).
    LatLngBounds visibleBounds() const;
    // The tiles at whole zoom `z` that cover the widget plus `ring` extra tiles on every side, the
    // ones nearest the centre first. x wraps round the world; rows outside it are left out.
    QList<TileKey> visibleTiles(int z, int ring = 0) const;
    // Where tile `key` is drawn in the widget (its x as given, not wrapped).
    QRectF tileRect(const TileKey& key) const;

    // The camera that shows `bounds` inside `size` with `padding` px on every side, at a zoom of
    // at most `maxZoom` and at least `minZoom` (fractional). A single point gives `maxZoom`.
    static MapCamera fit(const LatLngBounds& bounds, QSizeF size, double padding, double maxZoom, double minZoom = 0);

private:
    MapCamera camera_;
    QSizeF size_;
};

// Keeps a zoom within limits and a latitude within the pyramid.
QUILTA_APP_EXPORT MapCamera clampCamera(MapCamera camera, double minZoom, double maxZoom);

}  // namespace quilta
