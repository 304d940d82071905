#pragma once
// The tile layers of a map kept as one composed picture a little larger than the view, at the
// camera's zoom. A frame copies the part under the view; panning shifts the picture and composes
// only the strip that came into view; a tile that arrives is composed into its own square only.
// While the camera moves, a zoom change scales the kept picture quickly (no smoothing); once it
// rests the picture is composed again at the new zoom with smooth scaling. The loader is told
// which tiles the view wants whenever the set of visible tiles changes or tiles are missing.
#include "app_export.h"
#include "core/map/map_frame.h"
#include "core/map/map_math.h"
#include "core/map/tile_layers.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QRegion>

class QPainter;

namespace quilta {

class TileLoader;

class QUILTA_APP_EXPORT MapCanvas {
public:
    // Room composed round the view on every side (logical pixels).
    static constexpr int kMargin = 256;

    // Paints the tile layers of `viewport` (background included). `moving`: the camera is being
    // moved by a gesture or an animation. `consumer` is the map the tiles are for (null: nothing
    // is asked for).
    MapFrameStats paint(QPainter& painter, const MapViewport& viewport, const QList<TileLayer>& layers, TileLoader& loader,
                        const QObject* consumer, bool moving, const QColor& background, double devicePixelRatio = 1.0);
    // Whether the last frame was a quick scaled one (paint again once the camera rests).
    bool rough() const { return rough_; }
    void clear();

    // What the frames did so far (tests and the benchmark).
    struct Counts {
        int composed = 0;  // whole pictures composed
        int shifted = 0;   // shifts that composed a strip
        int patched = 0;   // arrivals composed into their squares
        int scaled = 0;    // quick scaled frames
    };
    const Counts& counts() const { return counts_; }

private:
    struct Slot {
        int layer = 0;
        TileKey key;
        QRect rect;  // in the picture, logical pixels, outward-aligned
        QRectF exact;
        MapTileDrawn state = MapTileDrawn::Missing;
    };
    static QPointF topLeftOf(const MapViewport& viewport, double zoom);
    MapViewport pictureViewport() const;
    void compose(const MapViewport& viewport, bool smooth);
    void shiftTo(const MapViewport& viewport);
    void repaint(const QRegion& dirty, const QHash<QString, MapTileDrawn>& before);
    void want(const MapViewport& viewport, const QRectF& inPicture, const QObject* consumer);
    MapFrameStats statsFor(const QRectF& view) const;
    static QString slotKey(int layer, const TileKey& key);

    TileLoader* loader_ = nullptr;
    QList<TileLayer> layers_;
    QColor background_;
    double dpr_ = 1;
    double zoom_ = -1;   // the picture's zoom
    QPoint origin_;      // its top-left in world pixels at that zoom
    QSize size_;         // its logical size
    QImage picture_;
    QImage spare_;
    bool smooth_ = true;
    bool rough_ = false;
    QList<Slot> slots_;
    size_t wantKey_ = 0;
    Counts counts_;
};

}  // namespace quilta
