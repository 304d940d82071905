/*
 * Converts between positions, world points and widget pixels, and works out which tiles a viewport
 * needs. The viewport methods share one pattern: scale the world by the camera's zoom, then
 * measure from the projected centre, which sits in the middle of the widget. Longitudes and tile
 * columns may run past the edge of the world in between; they are wrapped only where a caller
 * needs a normal value.
 */
#include "core/map/map_math.h"

#include <QtCore/QHashFunctions>

#include <algorithm>
#include <cmath>

namespace quilta {

size_t qHash(const TileKey& key, size_t seed) { return ::qHashMulti(seed, key.z, key.x, key.y); }

std::optional<LatLngBounds> LatLngBounds::of(const QList<LatLng>& points) {
    if (points.isEmpty()) return std::nullopt;
    // Seeded from the first point, because a default box would pull 0, 0 into the result.
    LatLngBounds b{points.first().lat, points.first().lng, points.first().lat, points.first().lng};
    for (const LatLng& p : points) {
        b.south = std::min(b.south, p.lat);
        b.north = std::max(b.north, p.lat);
        b.west = std::min(b.west, p.lng);
        b.east = std::max(b.east, p.lng);
    }
    return b;
}

namespace mercator {

double clampLat(double lat) { return std::clamp(lat, -kMaxLat, kMaxLat); }

double wrapLng(double lng) {
    if (!std::isfinite(lng)) return 0;
    // fmod keeps the sign of its input, hence the correction below: -190 gives -10, then 350, and
    // returns 170. An input of 180 returns -180.
    double v = std::fmod(lng + 180.0, 360.0);
    if (v < 0) v += 360.0;
    return v - 180.0;
}

QPointF toWorld(const LatLng& p) {
    // The clamp keeps the tangent and 1 / cos finite near the poles; at the two limits y comes out
    // at about 0 and 256.
    const double lat = clampLat(std::isfinite(p.lat) ? p.lat : 0) * M_PI / 180.0;
    // x is left unwrapped: longitude 190 lands at about 263, past the right edge of the world.
    const double x = (p.lng + 180.0) / 360.0 * kTileSize;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / M_PI) / 2.0 * kTileSize;
    return {x, y};
}

LatLng fromWorld(const QPointF& w) {
    const double lng = w.x() / kTileSize * 360.0 - 180.0;
    const double n = M_PI - 2.0 * M_PI * w.y() / kTileSize;
    const double lat = 180.0 / M_PI * std::atan(std::sinh(n));
    return {clampLat(lat), lng};
}

double scale(double zoom) { return std::exp2(zoom); }

double metresPerPixel(double lat, double zoom) {
    // At zoom 0 on the equator this is 40075016.686 / 256, about 156543 m; each further zoom level
    // halves it, and so does moving to latitude 60.
    return 40075016.686 * std::cos(clampLat(lat) * M_PI / 180.0) / (kTileSize * scale(zoom));
}

}  // namespace mercator

QPointF MapViewport::toWidget(const LatLng& p) const {
    const double s = mercator::scale(camera_.zoom);
    const QPointF c = mercator::toWorld(camera_.center) * s;
    QPointF w = mercator::toWorld(p) * s;
    // the copy of the world nearest the centre
    const double world = mercator::kTileSize * s;
    while (w.x() - c.x() > world / 2) w.rx() -= world;
    while (c.x() - w.x() > world / 2) w.rx() += world;
    return w - c + QPointF(size_.width() / 2, size_.height() / 2);
}

LatLng MapViewport::toLatLng(const QPointF& widgetPoint) const {
    const double s = mercator::scale(camera_.zoom);
    const QPointF c = mercator::toWorld(camera_.center) * s;
    const QPointF w = (c + widgetPoint - QPointF(size_.width() / 2, size_.height() / 2)) / s;
    LatLng p = mercator::fromWorld(w);
    p.lng = mercator::wrapLng(p.lng);
    return p;
}

LatLngBounds MapViewport::visibleBounds() const {
    const double s = mercator::scale(camera_.zoom);
    const QPointF c = mercator::toWorld(camera_.center) * s;
    const QPointF tl = (c - QPointF(size_.width() / 2, size_.height() / 2)) / s;
    const QPointF br = (c + QPointF(size_.width() / 2, size_.height() / 2)) / s;
    // The longitudes stay unwrapped, so west remains below east when the view crosses the 180
    // degree line; east can then exceed 180.
    const LatLng nw = mercator::fromWorld(tl);
    const LatLng se = mercator::fromWorld(br);
    return {se.lat, nw.lng, nw.lat, se.lng};
}

QList<TileKey> MapViewport::visibleTiles(int z, int ring) const {
    QList<TileKey> out;
    if (size_.isEmpty() || z < 0 || z > 30) return out;
    const double s = mercator::scale(camera_.zoom);
    const double tileAt = mercator::kTileSize * s / mercator::scale(z);  // one tile of z in widget px
    const QPointF c = mercator::toWorld(camera_.center) * s;
    const QPointF tl = c - QPointF(size_.width() / 2, size_.height() / 2);
    const int x0 = int(std::floor(tl.x() / tileAt)) - ring;
    const int y0 = int(std::floor(tl.y() / tileAt)) - ring;
    // The small subtraction keeps an edge that falls exactly on a tile border from adding a
    // column: a 512 px widget starting at 0 with 256 px tiles ends at column 1, not 2.
    const int x1 = int(std::floor((tl.x() + size_.width() - 1e-9) / tileAt)) + ring;
    const int y1 = int(std::floor((tl.y() + size_.height() - 1e-9) / tileAt)) + ring;
    const int n = 1 << z;
    // The centre in tile units, shifted by half a tile so that the sort below compares distances
    // to tile centres rather than to their corners.
    const double cx = c.x() / tileAt - 0.5, cy = c.y() / tileAt - 0.5;
    // Rows are cut to the pyramid, while x keeps its raw value so that tileRect can place it. At
    // most n columns are taken, so no column of the world appears twice; at z 0 that leaves one
    // tile.
    for (int y = std::max(0, y0); y <= std::min(n - 1, y1); ++y)
        for (int x = x0; x <= x1 && x - x0 < n; ++x) out.append({z, x, y});
    std::stable_sort(out.begin(), out.end(), [cx, cy](const TileKey& a, const TileKey& b) {
        return std::hypot(a.x - cx, a.y - cy) < std::hypot(b.x - cx, b.y - cy);
    });
    return out;
}

QRectF MapViewport::tileRect(const TileKey& key) const {
    const double s = mercator::scale(camera_.zoom);
    const double tileAt = mercator::kTileSize * s / mercator::scale(key.z);
    const QPointF c = mercator::toWorld(camera_.center) * s;
    const QPointF tl = c - QPointF(size_.width() / 2, size_.height() / 2);
    return {key.x * tileAt - tl.x(), key.y * tileAt - tl.y(), tileAt, tileAt};
}

MapCamera MapViewport::fit(const LatLngBounds& bounds, QSizeF size, double padding, double maxZoom, double minZoom) {
    const QPointF nw = mercator::toWorld({bounds.north, bounds.west});
    const QPointF se = mercator::toWorld({bounds.south, bounds.east});
    // The middle is taken in world points, not degrees, since the projection stretches latitude
    // and the mean latitude would sit off centre.
    const QPointF mid = (nw + se) / 2;
    const double w = std::abs(se.x() - nw.x()), h = std::abs(se.y() - nw.y());
    const double availW = std::max(1.0, size.width() - 2 * padding), availH = std::max(1.0, size.height() - 2 * padding);
    double zoom = maxZoom;
    if (w > 0 || h > 0) {
        // An extent of 1 world pixel in 1024 available pixels gives zoom 10. An axis without
        // extent sets no limit, and the smaller zoom wins so that both axes fit.
        const double zx = w > 0 ? std::log2(availW / w) : maxZoom;
        const double zy = h > 0 ? std::log2(availH / h) : maxZoom;
        zoom = std::min({zx, zy, maxZoom});
    }
    // Applied last, so minZoom wins even when the bounds then no longer fit.
    zoom = std::max(zoom, minZoom);
    return {mercator::fromWorld(mid), zoom};
}

MapCamera clampCamera(MapCamera camera, double minZoom, double maxZoom) {
    // std::clamp would let a NaN through, so non-finite values are replaced first.
    camera.zoom = std::isfinite(camera.zoom) ? std::clamp(camera.zoom, minZoom, maxZoom) : minZoom;
    camera.center.lat = mercator::clampLat(std::isfinite(camera.center.lat) ? camera.center.lat : 0);
    camera.center.lng = mercator::wrapLng(camera.center.lng);
    return camera;
}

}  // namespace quilta
