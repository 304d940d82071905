/*
 * Draws map tiles through a cached picture that extends past the view, so that most of a pan is a
 * plain image copy. paint() picks the cheapest way to bring the picture up to date: scale it,
 * compose it anew, shift it, or patch squares whose tiles have arrived. The last three go through
 * repaint(), which rebuilds the slot list recording what each tile square shows. want() then uses
 * those slots to decide whether the loader must be asked again, so it runs after the picture is
 * updated.
 */
#include "widgets/map/map_canvas.h"

#include "core/map/tile_loader.h"

#include <QtCore/QSet>
#include <QtGui/QPainter>

#include <cmath>

namespace quilta {

namespace {

// Parent and Missing squares can still improve when their tile arrives; Own and Failed count as
// settled.
bool canvasPending(MapTileDrawn state) { return state == MapTileDrawn::Parent || state == MapTileDrawn::Missing; }

// An 800 x 600 view gives a picture of 1312 x 1112 logical pixels.
QSize canvasSizeFor(const MapViewport& viewport) {
    return QSize(int(std::ceil(viewport.size().width())) + 2 * MapCanvas::kMargin,
                 int(std::ceil(viewport.size().height())) + 2 * MapCanvas::kMargin);
}

}  // namespace

QString MapCanvas::slotKey(int layer, const TileKey& key) {
    return QStringLiteral("%1/%2/%3/%4").arg(layer).arg(key.z).arg(key.x).arg(key.y);
}

// Gives the view's top-left in world pixels at `zoom`, which may differ from the camera's zoom.
// The half size is scaled by k for that case: one level above the camera k is 2, so the view spans
// twice as many world pixels.
QPointF MapCanvas::topLeftOf(const MapViewport& viewport, double zoom) {
    const double s = mercator::scale(zoom);
    const double k = mercator::scale(zoom - viewport.camera().zoom);
    return mercator::toWorld(viewport.camera().center) * s - QPointF(viewport.size().width(), viewport.size().height()) * (k / 2);
}

// Turns origin_, size_ and zoom_ back into a viewport exactly as large as the picture, so its
// tileRect() results are picture coordinates. Those three fields must be current before repaint()
// calls this.
MapViewport MapCanvas::pictureViewport() const {
    const double s = mercator::scale(zoom_);
    const QPointF centre = (QPointF(origin_) + QPointF(size_.width(), size_.height()) / 2) / s;
    return MapViewport(MapCamera{mercator::fromWorld(centre), zoom_}, QSizeF(size_));
}

// The null picture makes the next unscaled frame compose from nothing, and the zero key lets
// want() ask the loader again. The counters are kept.
void MapCanvas::clear() {
    picture_ = spare_ = QImage();
    slots_.clear();
    zoom_ = -1;
    wantKey_ = 0;
    rough_ = false;
}

void MapCanvas::compose(const MapViewport& viewport, bool smooth) {
    zoom_ = viewport.camera().zoom;
    size_ = canvasSizeFor(viewport);
    const QPointF tl = topLeftOf(viewport, zoom_);
    // The origin is floored to whole pixels and paint() puts the fraction back when it draws. With
    // the view's left edge at 1000.7 the origin is 744, and the picture is drawn at -256.7.
    origin_ = QPoint(int(std::floor(tl.x())) - kMargin, int(std::floor(tl.y())) - kMargin);
    const QSize device(int(std::ceil(size_.width() * dpr_)), int(std::ceil(size_.height() * dpr_)));
    if (picture_.size() != device) picture_ = QImage(device, QImage::Format_RGB32);
    picture_.setDevicePixelRatio(dpr_);
    smooth_ = smooth;
    slots_.clear();
    repaint(QRegion(QRect(QPoint(0, 0), size_)), {});
    ++counts_.composed;
}

// Moves the picture under the view at an unchanged zoom, keeping the overlap. For a view 100
// pixels further right delta is (100, 0), the old picture is copied 100 pixels to the left, and a
// strip 100 wide at the right is left to repaint.
void MapCanvas::shiftTo(const MapViewport& viewport) {
    const QPointF tl = topLeftOf(viewport, zoom_);
    const QPoint origin(int(std::floor(tl.x())) - kMargin, int(std::floor(tl.y())) - kMargin);
    const QSize size = canvasSizeFor(viewport);
    const QPoint delta = origin - origin_;
    const QRect kept = QRect(-delta, size_).intersected(QRect(QPoint(0, 0), size));
    if (kept.isEmpty()) {
        compose(viewport, smooth_);
        return;
    }
    const QSize device(int(std::ceil(size.width() * dpr_)), int(std::ceil(size.height() * dpr_)));
    // The copy needs a second image because source and target overlap. The two are swapped
    // afterwards, so later shifts of the same size allocate nothing.
    if (spare_.size() != device) spare_ = QImage(device, QImage::Format_RGB32);
    spare_.setDevicePixelRatio(dpr_);
    {
        QPainter sp(&spare_);
        sp.setCompositionMode(QPainter::CompositionMode_Source);
        sp.drawImage(QPointF(-delta), picture_);
    }
    std::swap(picture_, spare_);
    origin_ = origin;
    size_ = size;
    // The old states must be saved before repaint() replaces the slots, or kept squares would be
    // taken for missing ones.
    QHash<QString, MapTileDrawn> before;
    for (const Slot& s : slots_) before.insert(slotKey(s.layer, s.key), s.state);
    repaint(QRegion(QRect(QPoint(0, 0), size_)).subtracted(QRegion(kept)), before);
    ++counts_.shifted;
}

// Rebuilds the slots for the whole picture but draws inside `dirty` alone. `before` carries over
// the states of squares that are not drawn this time; a square absent from it starts as Missing.
void MapCanvas::repaint(const QRegion& dirty, const QHash<QString, MapTileDrawn>& before) {
    const MapViewport pv = pictureViewport();
    const QRect bounds(QPoint(0, 0), size_);
    QList<Slot> fresh;
    for (int li = 0; li < layers_.size(); ++li) {
        const TileLayer& layer = layers_.at(li);
        if (!layerShownAt(layer, zoom_)) continue;
        const int z = tileZoomFor(layer, zoom_);
        for (const TileKey& key : pv.visibleTiles(z, 0)) {
            Slot s;
            s.layer = li;
            s.key = key;
            s.exact = pv.tileRect(key);
            // At fractional zooms tile edges fall between pixels. Rounding outward means
            // neighbouring squares can share a pixel row or column, so a patch may also touch the
            // tiles beside it.
            s.rect = s.exact.toAlignedRect().intersected(bounds);
            if (s.rect.isEmpty()) continue;
            s.state = before.value(slotKey(li, key), MapTileDrawn::Missing);
            fresh.append(s);
        }
    }
    QList<bool> touched(fresh.size(), false);
    QList<MapTileDrawn> drawn(fresh.size(), MapTileDrawn::Missing);
    {
        QPainter cp(&picture_);
        cp.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
        for (const QRect& r : dirty) {
            // The clip keeps a tile that reaches beyond the dirty rectangle from painting over
            // pixels that are to be kept.
            cp.setClipRect(r);
            cp.fillRect(r, background_);
            for (int i = 0; i < fresh.size(); ++i) {
                if (!fresh[i].rect.intersects(r)) continue;
                drawn[i] = drawMapTile(cp, layers_.at(fresh[i].layer), fresh[i].key, fresh[i].exact, *loader_, false);
                touched[i] = true;
            }
        }
    }
    for (int i = 0; i < fresh.size(); ++i) {
        if (!touched[i]) continue;
        Slot& s = fresh[i];
        const bool whole = dirty.intersected(s.rect) == QRegion(s.rect);
        // a square drawn only in part keeps showing its stand-in elsewhere: look at it again
        if (!whole && (canvasPending(s.state) || !before.contains(slotKey(s.layer, s.key))))
            s.state = canvasPending(drawn[i]) ? drawn[i] : MapTileDrawn::Missing;
        else
            s.state = drawn[i];
    }
    slots_ = std::move(fresh);
}

void MapCanvas::want(const MapViewport& viewport, const QRectF& inPicture, const QObject* consumer) {
    if (!consumer) return;
    const double zoom = viewport.camera().zoom;
    const QPointF tl = topLeftOf(viewport, zoom);
    // The key stands for the tile range under the view: layer, tile zoom and the tile indexes of
    // the four edges. Panning inside the same tiles leaves it unchanged, and the loader is not
    // bothered.
    size_t key = ::qHash(quintptr(consumer), size_t(0));
    for (const TileLayer& layer : layers_) {
        if (!layerShownAt(layer, zoom)) continue;
        const int z = tileZoomFor(layer, zoom);
        // Side of a tile of level z in world pixels at the camera's zoom; with z at 10 and the
        // camera at 11 it is twice kTileSize.
        const double tileAt = mercator::kTileSize * mercator::scale(zoom) / mercator::scale(z);
        key = qHashMulti(key, layer.id, z, std::floor(tl.x() / tileAt), std::floor(tl.y() / tileAt),
                         std::floor((tl.x() + viewport.size().width()) / tileAt),
                         std::floor((tl.y() + viewport.size().height()) / tileAt));
    }
    bool pending = false;
    for (const Slot& s : slots_) pending = pending || (canvasPending(s.state) && s.exact.intersects(inPicture));
    // After a scaled frame the slots still describe the old zoom and cannot show what the new one
    // lacks, so the request is made regardless.
    if (key == wantKey_ && !pending && !rough_) return;
    wantKey_ = key;
    QSet<QString> wanted;
    for (const TileLayer& layer : layers_) {
        if (!layerShownAt(layer, zoom)) continue;
        const int z = tileZoomFor(layer, zoom);
        for (const TileKey& k : viewport.visibleTiles(z, 0)) {
            wanted.insert(TileLoader::keyOf(layer, k));
            loader_->tile(layer, k, true);
        }
        // The visible tiles have been asked for by now, so the surrounding ring comes after them.
        // The ring query returns the visible tiles too, hence the duplicate check.
        if (layer.keepRing <= 0) continue;
        for (const TileKey& k : viewport.visibleTiles(z, layer.keepRing)) {
            const QString name = TileLoader::keyOf(layer, k);
            if (wanted.contains(name)) continue;
            wanted.insert(name);
            loader_->tile(layer, k, true);
        }
    }
    loader_->setWanted(consumer, wanted);
}

// `view` is in picture coordinates. Squares in the margin are left out, and failed tiles enter
// none of the totals.
MapFrameStats MapCanvas::statsFor(const QRectF& view) const {
    MapFrameStats stats;
    for (const Slot& s : slots_) {
        if (!s.exact.intersects(view)) continue;
        switch (s.state) {
        case MapTileDrawn::Own: ++stats.drawn; break;
        case MapTileDrawn::Parent: ++stats.parents; break;
        case MapTileDrawn::Missing: ++stats.missing; break;
        case MapTileDrawn::Failed: break;
        }
    }
    return stats;
}

MapFrameStats MapCanvas::paint(QPainter& painter, const MapViewport& viewport, const QList<TileLayer>& layers, TileLoader& loader,
                               const QObject* consumer, bool moving, const QColor& background, double devicePixelRatio) {
    if (viewport.size().isEmpty()) return {};
    const double dpr = std::max(1.0, devicePixelRatio);
    // The picture depends on all of these inputs, so a change in one of them discards it.
    if (layers != layers_ || background != background_ || dpr != dpr_ || &loader != loader_) {
        clear();
        layers_ = layers;
        background_ = background;
        dpr_ = dpr;
        loader_ = &loader;
    }
    const double zoom = viewport.camera().zoom;
    const QPointF tl = topLeftOf(viewport, zoom);
    const QRectF view(tl, viewport.size());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!picture_.isNull() && zoom != zoom_ && moving && std::abs(zoom - zoom_) <= 1) {
        // while the camera moves, a new zoom scales the kept picture
        const double k = mercator::scale(zoom - zoom_);
        const QRectF target(QPointF(origin_) * k - tl, QSizeF(size_) * k);
        // The scaled picture must cover the view, give or take half a pixel. Around its centre, an
        // 800-wide view in a 1312-wide picture can zoom out about 0.7 levels before this fails and
        // the picture is composed again.
        if (target.contains(QRectF(QPointF(0, 0), viewport.size()).adjusted(0.5, 0.5, -0.5, -0.5))) {
            painter.drawImage(target, picture_);
            painter.restore();
            ++counts_.scaled;
            rough_ = true;
            const QRectF inPicture(view.topLeft() / k - QPointF(origin_), viewport.size() / k);
            want(viewport, inPicture, consumer);
            return statsFor(inPicture);
        }
    }
    rough_ = false;
    bool fresh = false;
    // The last condition replaces a picture composed without smoothing during a movement, once the
    // camera rests.
    if (picture_.isNull() || zoom != zoom_ || (!smooth_ && !moving)) {
        compose(viewport, !moving);
        fresh = true;
    } else if (!QRectF(QPointF(origin_), QSizeF(size_)).contains(view) || canvasSizeFor(viewport) != size_) {
        shiftTo(viewport);
    }
    if (!fresh) {
        // tiles that came since: composed into their squares
        QRegion arrived;
        for (Slot& s : slots_) {
            const TileLayer& layer = layers_.at(s.layer);
            // a failed tile that may be asked for again (after the loader's pause) waits again
            if (s.state == MapTileDrawn::Failed && !loader.failed(layer, s.key)) s.state = MapTileDrawn::Missing;
            if (!canvasPending(s.state)) continue;
            // Failed tiles are redrawn as well, so that their squares take on the new state
            // instead of staying pending.
            if (!loader.tile(layer, s.key, false).isNull() || loader.failed(layer, s.key)) arrived += s.rect;
        }
        if (!arrived.isEmpty()) {
            QHash<QString, MapTileDrawn> before;
            for (const Slot& s : slots_) before.insert(slotKey(s.layer, s.key), s.state);
            repaint(arrived, before);
            ++counts_.patched;
        }
    }
    painter.drawImage(QPointF(origin_) - tl, picture_);
    painter.restore();
    const QRectF inPicture = view.translated(-QPointF(origin_));
    want(viewport, inPicture, consumer);
    return statsFor(inPicture);
}

}  // namespace quilta
