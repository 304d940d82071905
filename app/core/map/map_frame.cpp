/*
 * Turns a viewport and a list of layers into one painted frame. paintMapTiles skips layers outside
 * their zoom range, picks one whole zoom for each of the others and passes its visible tiles to
 * drawMapTile, whose result feeds the counters. A layer's visible tiles are asked for before its
 * ring. The wanted set grows over all shown layers and goes to the loader once, at the end.
 */
#include "core/map/map_frame.h"

#include <QtGui/QPainter>

#include <cmath>

namespace quilta {

int tileZoomFor(const TileLayer& layer, double cameraZoom) {
    // Rounds to the nearest whole zoom, an exact half going down: 14.5 gives 14, 14.6 gives 15.
    // The clamp then holds a layer with native zoom 18 at 18 when the camera is at 20.
    const int z = int(std::floor(cameraZoom + 0.5 - 1e-9));
    return std::clamp(z, 0, layer.nativeMaxZoom);
}

bool layerShownAt(const TileLayer& layer, double cameraZoom) {
    return cameraZoom >= layer.minZoom - 1e-9 && cameraZoom <= layer.maxZoom + 1e-9;
}

MapTileDrawn drawMapTile(QPainter& painter, const TileLayer& layer, const TileKey& key, const QRectF& target, TileLoader& loader,
                         bool load) {
    const int z = key.z;
    const QImage img = loader.tile(layer, key, load);
    if (!img.isNull()) {
        const QTransform& t = painter.worldTransform();
        if (t.isIdentity() && target.width() == img.width() && target.height() == img.height())
            painter.drawImage(target.topLeft(), img);
        else
            painter.drawImage(target, img);
        return MapTileDrawn::Own;
    }
    if (loader.failed(layer, key)) return MapTileDrawn::Failed;  // left out of the picture
    // the nearest loaded parent, scaled
    for (int dz = 1; dz <= std::min(z, 6); ++dz) {
        const int n = 1 << z;
        // x may lie outside the world and is wrapped before the shift: at z 2, -1 becomes 3, whose
        // parent one level up is 1.
        const int wx = ((key.x % n) + n) % n;
        const TileKey parent{z - dz, wx >> dz, key.y >> dz};
        const QImage p = loader.tile(layer, parent, false);
        if (p.isNull()) continue;
        const int part = 1 << dz;
        const double side = double(p.width()) / part;
        // For x 5 and dz 1 the parent is 2, and 5 - 4 = 1 selects its right half.
        const QRectF source((wx - (parent.x << dz)) * side, (key.y - (parent.y << dz)) * side, side, side);
        painter.drawImage(target, p, source);
        return MapTileDrawn::Parent;
    }
    return MapTileDrawn::Missing;
}

MapFrameStats paintMapTiles(QPainter& painter, const MapViewport& viewport, const QList<TileLayer>& layers, TileLoader& loader,
                            const QObject* consumer, bool load, const QColor& background) {
    MapFrameStats stats;
    painter.fillRect(QRectF(QPointF(0, 0), viewport.size()), background);
    const double zoom = viewport.camera().zoom;
    QSet<QString> wanted;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const TileLayer& layer : layers) {
        if (!layerShownAt(layer, zoom)) continue;
        const int z = tileZoomFor(layer, zoom);
        const QList<TileKey> visible = viewport.visibleTiles(z, 0);
        for (const TileKey& key : visible) {
            wanted.insert(TileLoader::keyOf(layer, key));
            switch (drawMapTile(painter, layer, key, viewport.tileRect(key), loader, load)) {
            case MapTileDrawn::Own: ++stats.drawn; break;
            case MapTileDrawn::Parent: ++stats.parents; break;
            case MapTileDrawn::Missing: ++stats.missing; break;
            case MapTileDrawn::Failed: break;
            }
        }
        if (load && layer.keepRing > 0) {
            for (const TileKey& key : viewport.visibleTiles(z, layer.keepRing)) {
                const QString k = TileLoader::keyOf(layer, key);
                if (wanted.contains(k)) continue;
                wanted.insert(k);
                loader.tile(layer, key, true);
            }
        }
    }
    painter.restore();
    if (load && consumer) loader.setWanted(consumer, wanted);
    return stats;
}

}  // namespace quilta
