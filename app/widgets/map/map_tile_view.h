#pragma once
// A pannable Web Mercator map of raster tile layers: camera with fractional zoom and limits,
// moveTo and fitBounds, camera changes reported with a by-user flag, a one-shot ready once the
// view has a size, painted overlays (circles, markers) through a callback, and a collapsible
// attribution list in the bottom-right corner. Gestures when interactive: drag, fling, pinch,
// double-click zoom, double-click-and-drag zoom, wheel zoom at the cursor; no rotation.
#include "app_export.h"
#include "core/map/map_frame.h"
#include "core/map/map_math.h"
#include "core/map/tile_layers.h"
#include "widgets/map/map_canvas.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class QVariantAnimation;

namespace quilta {

class TileLoader;

struct QUILTA_APP_EXPORT MapAttribution {
    QString text;
    QString url;  // empty: plain text; otherwise an underlined link
    bool operator==(const MapAttribution&) const = default;
};

class QUILTA_APP_EXPORT MapTileView : public QWidget {
    Q_OBJECT
public:
    using OverlayPainter = std::function<void(QPainter&, const MapViewport&)>;

    explicit MapTileView(QWidget* parent = nullptr, TileLoader* loader = nullptr);
    ~MapTileView() override;

    void setLayers(const QList<TileLayer>& layers);
    const QList<TileLayer>& layers() const { return layers_; }
    void setZoomLimits(double minZoom, double maxZoom);
    double minZoom() const { return minZoom_; }
    double maxZoom() const { return maxZoom_; }
    void setInteractive(bool on);
    bool interactive() const { return interactive_; }
    void setBackground(const QColor& color);
    void setAttributions(const QList<MapAttribution>& items);
    const QList<MapAttribution>& attributions() const { return attributions_; }
    bool attributionOpen() const { return attributionOpen_; }
    void setAttributionOpen(bool open);
    // Painted above the tiles (circles, then markers).
    void setOverlayPainter(OverlayPainter painter);

    MapCamera camera() const { return camera_; }
    MapViewport viewport() const { return MapViewport(camera_, QSizeF(size())); }
    // The starting camera (no change is reported).
    void setInitialCamera(MapCamera camera);
    // A starting view that fits bounds, applied once the view first has a size (before ready).
    void setInitialFit(std::optional<LatLngBounds> bounds, double padding, double maxZoom);
    // Camera operations made by the program; false (and nothing done) while the view has no size.
    bool moveTo(const LatLng& center, double zoom);
    bool fitBounds(const LatLngBounds& bounds, double padding, double maxZoom);
    // Zooms by `delta` keeping the position under `anchor` (widget point) in place.
    void zoomAt(const QPointF& anchor, double delta, bool byUser);
    // Pans by a widget-pixel delta.
    void panBy(const QPointF& delta, bool byUser);

    bool isReady() const { return ready_; }
    // Whether the camera is being moved by a gesture, a fling or an animation (frames then scale
    // the kept tile picture quickly; a smooth one follows once it rests).
    bool moving() const;
    const MapCanvas& canvas() const { return canvas_; }
    MapFrameStats lastFrame() const { return lastFrame_; }
    // The box of the attribution button and of each open entry (for tests and hit testing).
    QRectF attributionButtonRect() const;
    QList<QRectF> attributionEntryRects() const;

signals:
    void cameraChanged(bool byUser);
    // Once, when the view first has a size.
    void ready();
    void attributionLinkActivated(const QString& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void setCamera(MapCamera camera, bool byUser);
    void maybeReady();
    void onTileReady(const QString& key);
    void paintAttribution(QPainter& p);
    bool handleAttributionClick(const QPointF& pos);
    void stopFling();
    void animateZoom(const QPointF& anchor, double delta);

    QPointer<TileLoader> loader_;
    QList<TileLayer> layers_;
    QList<MapAttribution> attributions_;
    OverlayPainter overlay_;
    MapCamera camera_{{35.0, 137.0}, 6};
    double minZoom_ = 0;
    double maxZoom_ = 20;
    bool interactive_ = true;
    QColor background_{0xE0, 0xE0, 0xE0};
    bool ready_ = false;
    std::optional<LatLngBounds> initialFit_;
    double initialPadding_ = 0;
    double initialMaxZoom_ = 16;
    bool attributionOpen_ = false;
    MapFrameStats lastFrame_;

    // gestures
    bool dragging_ = false;
    bool zoomDrag_ = false;  // double-click-and-drag
    QPointF pressPos_;
    QPointF lastPos_;
    QPointF zoomDragAnchor_;
    QElapsedTimer lastDoubleClick_;
    QPointF lastDoubleClickPos_;
    QElapsedTimer moveClock_;
    QPointF velocity_;  // px per ms
    QPointF flingVelocity_;
    QElapsedTimer flingClock_;
    QBasicTimer flingTimer_;
    QPointer<QVariantAnimation> zoomAnim_;
    bool repaintQueued_ = false;
    MapCanvas canvas_;
    QTimer restTimer_;  // runs while the user's camera changes come in
};

}  // namespace quilta
