/*
 * Turns mouse, wheel and pinch input into changes of one map camera and paints the map for it.
 * Input goes through zoomAt() and panBy() to setCamera(), which clamps, repaints and reports; the
 * starting camera is set directly and reports nothing. A user change also starts restTimer_, and
 * while that runs, or a drag, fling or zoom animation is active, the canvas may draw quick frames.
 * When the timer finds the camera at rest it requests one more, smooth frame. Painting goes from
 * tiles to overlay to attributions, so the attribution button stays on top.
 */
#include "widgets/map/map_tile_view.h"

#include "core/map/tile_loader.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGestureEvent>
#include <QtWidgets/QPinchGesture>

#include <cmath>

namespace quilta {

namespace {
constexpr double kAttrButton = 22;
constexpr double kAttrMargin = 6;
constexpr double kFlingMin = 0.3;  // px per ms
// Speed falls by about 5 percent per 16 ms tick. A fling at the minimum of 0.3 takes roughly 770
// ms to reach the stopping speed of 0.02 and covers about 80 pixels.
constexpr double kFlingDecay = 0.0035;  // per ms
constexpr int kDoubleTapDragMs = 350;
constexpr int kRestMs = 150;  // the camera rests this long after the user's last change

QFont attributionFont() { return uiFont(11); }
}  // namespace

MapTileView::MapTileView(QWidget* parent, TileLoader* loader) : QWidget(parent), loader_(loader ? loader : &TileLoader::I()) {
    // Tells Qt not to clear the background first, so paintEvent() has to cover the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setFocusPolicy(Qt::ClickFocus);
    grabGesture(Qt::PinchGesture);
    connect(loader_, &TileLoader::tileReady, this, &MapTileView::onTileReady);
    restTimer_.setSingleShot(true);
    restTimer_.setInterval(kRestMs);
    // A single-shot timer is already inactive when its slot runs, so moving() here reflects the
    // drag, the fling and the zoom animation.
    connect(&restTimer_, &QTimer::timeout, this, [this] {
        if (moving()) restTimer_.start();  // a held pointer: look again later
        else update();
    });
}

bool MapTileView::moving() const {
    // The animation's state is checked as well as its pointer, because a stopped animation is
    // deleted later and the pointer stays set until then.
    return dragging_ || flingTimer_.isActive() || restTimer_.isActive() || (zoomAnim_ && zoomAnim_->state() == QAbstractAnimation::Running);
}

// Withdraws this view's tile requests. The guarded pointer is null if the loader was destroyed
// first.
MapTileView::~MapTileView() {
    if (loader_) loader_->setWanted(this, {});
}

void MapTileView::setLayers(const QList<TileLayer>& layers) {
    if (layers_ == layers) return;
    layers_ = layers;
    update();
}

void MapTileView::setZoomLimits(double minZoom, double maxZoom) {
    minZoom_ = minZoom;
    // Limits given the wrong way round collapse to the minimum: 5 and 3 become 5 and 5. std::clamp
    // in zoomAt() needs this order.
    maxZoom_ = std::max(minZoom, maxZoom);
    const MapCamera c = clampCamera(camera_, minZoom_, maxZoom_);
    if (!(c == camera_)) setCamera(c, false);
}

void MapTileView::setInteractive(bool on) {
    interactive_ = on;
    if (!on) stopFling();
}

void MapTileView::setBackground(const QColor& color) {
    background_ = color;
    update();
}

void MapTileView::setAttributions(const QList<MapAttribution>& items) {
    if (attributions_ == items) return;
    attributions_ = items;
    update();
}

void MapTileView::setAttributionOpen(bool open) {
    attributionOpen_ = open;
    update();
}

void MapTileView::setOverlayPainter(OverlayPainter painter) {
    overlay_ = std::move(painter);
    update();
}

void MapTileView::setInitialCamera(MapCamera camera) {
    camera_ = clampCamera(camera, minZoom_, maxZoom_);
    update();
}

void MapTileView::setCamera(MapCamera camera, bool byUser) {
    // Clamping comes before the comparison, so pushing against a limit causes no repaint, no
    // signal and no restart of the rest timer.
    camera = clampCamera(camera, minZoom_, maxZoom_);
    if (camera == camera_) return;
    camera_ = camera;
    if (byUser) restTimer_.start();
    update();
    emit cameraChanged(byUser);
}

// Applies the fit at once if the view has a size but is not ready yet; before that, maybeReady()
// applies it. Once the view is ready the values are stored without moving the camera.
void MapTileView::setInitialFit(std::optional<LatLngBounds> bounds, double padding, double maxZoom) {
    initialFit_ = bounds;
    initialPadding_ = padding;
    initialMaxZoom_ = maxZoom;
    if (initialFit_ && width() > 0 && height() > 0 && !ready_)
        camera_ = clampCamera(MapViewport::fit(*initialFit_, QSizeF(size()), padding, maxZoom, 0), minZoom_, maxZoom_);
}

bool MapTileView::moveTo(const LatLng& center, double zoom) {
    if (width() <= 0 || height() <= 0) return false;
    // A running fling or zoom animation would otherwise carry the camera away from the new
    // position on its next tick.
    stopFling();
    setCamera({center, zoom}, false);
    return true;
}

bool MapTileView::fitBounds(const LatLngBounds& bounds, double padding, double maxZoom) {
    if (width() <= 0 || height() <= 0) return false;
    stopFling();
    setCamera(MapViewport::fit(bounds, QSizeF(size()), padding, maxZoom, 0), false);
    return true;
}

// Zooms about the centre first, then moves the centre by the distance the anchored place has
// drifted. In an 800-wide view with the anchor at x = 600 and a delta of 1, the place moves from
// 200 to 400 right of centre, so the centre shifts by 200 and the place is back at 600. The zoom
// is clamped beforehand, so at a limit there is no drift and no sideways jump.
void MapTileView::zoomAt(const QPointF& anchor, double delta, bool byUser) {
    const MapViewport before = viewport();
    const LatLng under = before.toLatLng(anchor);
    const double zoom = std::clamp(camera_.zoom + delta, minZoom_, maxZoom_);
    MapViewport after(MapCamera{camera_.center, zoom}, QSizeF(size()));
    const QPointF moved = after.toWidget(under) - anchor;
    const QPointF centre(width() / 2.0, height() / 2.0);
    setCamera({after.toLatLng(centre + moved), zoom}, byUser);
}

void MapTileView::panBy(const QPointF& delta, bool byUser) {
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The delta is subtracted so that the map follows the pointer: dragging right brings what lay
    // to the left into the centre.
    setCamera({viewport().toLatLng(centre - delta), camera_.zoom}, byUser);
}

// Called on both resize and show, and passes once, when the view first has a size. The fit is
// applied before ready_ is set, and the signal is sent from the event loop, after the current
// event has been handled.
void MapTileView::maybeReady() {
    if (ready_ || width() <= 0 || height() <= 0) return;
    if (initialFit_)
        camera_ = clampCamera(MapViewport::fit(*initialFit_, QSizeF(size()), initialPadding_, initialMaxZoom_, 0), minZoom_, maxZoom_);
    ready_ = true;
    QPointer<MapTileView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) emit self->ready();
    });
}

void MapTileView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    maybeReady();
}

void MapTileView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    maybeReady();
}

// The key is not needed, since the canvas finds out by itself which squares have new tiles. The
// flag is cleared before update(), so a later arrival can queue another repaint.
void MapTileView::onTileReady(const QString& key) {
    Q_UNUSED(key);
    if (repaintQueued_ || !isVisible()) return;
    repaintQueued_ = true;
    QPointer<MapTileView> self(this);
    // one repaint for a burst of arrivals
    QTimer::singleShot(16, this, [self] {
        if (!self) return;
        self->repaintQueued_ = false;
        self->update();
    });
}

void MapTileView::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter p(this);
    const MapViewport vp = viewport();
    if (loader_) lastFrame_ = canvas_.paint(p, vp, layers_, *loader_, this, moving(), background_, devicePixelRatioF());
    else p.fillRect(rect(), background_);
    if (overlay_) {
        p.save();
        overlay_(p, vp);
        p.restore();
    }
    paintAttribution(p);
}

QRectF MapTileView::attributionButtonRect() const {
    return {width() - kAttrMargin - kAttrButton, height() - kAttrMargin - kAttrButton, kAttrButton, kAttrButton};
}

// Stacks the entries upwards from 4 pixels above the button, aligned to its right edge, in the
// order of attributions_. Painting and hit testing both use these boxes and match them to the
// items by index. The 12 extra pixels of width are the 6 pixel insets on either side of the text.
QList<QRectF> MapTileView::attributionEntryRects() const {
    QList<QRectF> out;
    if (!attributionOpen_) return out;
    const QFont f = attributionFont();
    const double lh = lineHeight(f) + 4;
    const QRectF btn = attributionButtonRect();
    double y = btn.top() - 4 - lh * attributions_.size();
    for (const MapAttribution& a : attributions_) {
        const double w = textWidth(f, a.text) + 12;
        out.append(QRectF(btn.right() - w, y, w, lh));
        y += lh;
    }
    return out;
}

void MapTileView::paintAttribution(QPainter& p) {
    if (attributions_.isEmpty()) return;
    p.save();
    smooth(p);
    const QRectF btn = attributionButtonRect();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(btn);
    paintIcon(p, btn.adjusted(3, 3, -3, -3), attributionOpen_ ? QStringLiteral("close") : QStringLiteral("info_outline"),
              QColor(0x33, 0x41, 0x55), 14);
    const QList<QRectF> rects = attributionEntryRects();
    if (!rects.isEmpty()) {
        QRectF all = rects.first();
        for (const QRectF& r : rects) all = all.united(r);
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawRoundedRect(all.adjusted(-2, -2, 2, 2), 6, 6);
        QFont f = attributionFont();
        for (int i = 0; i < rects.size(); ++i) {
            const MapAttribution& a = attributions_[i];
            QFont ff = f;
            ff.setUnderline(!a.url.isEmpty());
            p.setFont(ff);
            p.setPen(a.url.isEmpty() ? QColor(0x33, 0x41, 0x55) : QColor(0x0A, 0x58, 0xCA));
            p.drawText(rects[i].adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignRight, a.text);
        }
    }
    p.restore();
}

// Returns whether the click was used up. An entry without a link also counts, so that pressing on
// the list does not start a drag of the map beneath it.
bool MapTileView::handleAttributionClick(const QPointF& pos) {
    if (attributions_.isEmpty()) return false;
    if (attributionButtonRect().contains(pos)) {
        setAttributionOpen(!attributionOpen_);
        return true;
    }
    const QList<QRectF> rects = attributionEntryRects();
    for (int i = 0; i < rects.size(); ++i) {
        if (!rects[i].contains(pos)) continue;
        if (!attributions_[i].url.isEmpty()) emit attributionLinkActivated(attributions_[i].url);
        return true;
    }
    return false;
}

// Also stops the zoom animation, which keeps whatever zoom it has reached.
void MapTileView::stopFling() {
    flingTimer_.stop();
    flingVelocity_ = {};
    if (zoomAnim_) zoomAnim_->stop();
}

void MapTileView::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    // Checked before interactive_, so attributions work on a map that cannot be moved.
    if (event->button() == Qt::LeftButton && handleAttributionClick(pos)) return;
    if (!interactive_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    stopFling();
    pressPos_ = lastPos_ = pos;
    velocity_ = {};
    moveClock_.start();
    // a press soon after a double click, then a vertical drag, zooms
    zoomDrag_ = lastDoubleClick_.isValid() && lastDoubleClick_.elapsed() < kDoubleTapDragMs &&
                QLineF(pos, lastDoubleClickPos_).length() < 24;
    zoomDragAnchor_ = pos;
    dragging_ = true;
}

void MapTileView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const QPointF pos = event->position();
    const QPointF d = pos - lastPos_;
    if (zoomDrag_) {
        // Dragging up 120 pixels zooms in one level, around the point of the press and not the
        // current pointer.
        zoomAt(zoomDragAnchor_, -d.y() / 120.0, true);
    } else {
        panBy(d, true);
        // At least 1 ms, so that two events within the same millisecond do not divide by zero.
        const qint64 ms = std::max<qint64>(1, moveClock_.restart());
        // Smooths out uneven events by giving the newest speed 60 percent of the weight. At a
        // steady 0.5 the value goes 0.3, then 0.42, and so on towards 0.5.
        velocity_ = velocity_ * 0.4 + (d / double(ms)) * 0.6;
    }
    lastPos_ = pos;
}

void MapTileView::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) return;
    dragging_ = false;
    // Keeps moving() true between the end of the drag and a possible fling, and brings the smooth
    // frame if none follows.
    restTimer_.start();
    const bool wasZoomDrag = zoomDrag_;
    zoomDrag_ = false;
    Q_UNUSED(event);
    if (wasZoomDrag) return;
    // a stale movement (the pointer rested before release) does not fling
    if (moveClock_.isValid() && moveClock_.elapsed() > 80) velocity_ = {};
    if (std::hypot(velocity_.x(), velocity_.y()) >= kFlingMin && animationsEnabled()) {
        flingVelocity_ = velocity_;
        flingClock_.start();
        flingTimer_.start(16, this);
    }
}

void MapTileView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != flingTimer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // Uses the time really elapsed and not the nominal 16 ms, so a late tick moves the map further
    // and the speed stays even.
    const qint64 ms = std::max<qint64>(1, flingClock_.restart());
    panBy(flingVelocity_ * double(ms), true);
    flingVelocity_ *= std::exp(-kFlingDecay * ms);
    if (std::hypot(flingVelocity_.x(), flingVelocity_.y()) < 0.02) flingTimer_.stop();
}

void MapTileView::animateZoom(const QPointF& anchor, double delta) {
    if (!animationsEnabled()) {
        zoomAt(anchor, delta, true);
        return;
    }
    if (zoomAnim_) zoomAnim_->stop();
    auto* anim = new QVariantAnimation(this);
    zoomAnim_ = anim;
    anim->setStartValue(0.0);
    anim->setEndValue(delta);
    anim->setDuration(200);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    // The animation reports the total so far while zoomAt() takes a step, so the part already
    // applied is subtracted: totals of 0.4 and 0.7 give steps of 0.4 and 0.3. The shared value
    // lives as long as the connected lambda.
    auto applied = std::make_shared<double>(0.0);
    connect(anim, &QVariantAnimation::valueChanged, this, [this, anchor, applied](const QVariant& v) {
        const double now = v.toDouble();
        zoomAt(anchor, now - *applied, true);
        *applied = now;
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void MapTileView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!interactive_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (attributionButtonRect().contains(event->position())) return;
    // Starts the window in which the next press, if close enough, begins a zoom drag; that press
    // also stops the animation started here.
    lastDoubleClick_.start();
    lastDoubleClickPos_ = event->position();
    animateZoom(event->position(), 1.0);
}

void MapTileView::wheelEvent(QWheelEvent* event) {
    if (!interactive_) {
        event->ignore();
        return;
    }
    // A usual wheel notch is 120 units and zooms half a level; finer devices give fractions, so 30
    // units zoom by 0.125.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    stopFling();
    zoomAt(event->position(), steps * 0.5, true);
}

bool MapTileView::event(QEvent* event) {
    if (event->type() == QEvent::Gesture && interactive_) {
        auto* ge = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
            const QPointF at = mapFromGlobal(pinch->centerPoint().toPoint());
            // The logarithm turns a scale ratio into zoom levels, about 0.25 for 1.19, and needs a
            // positive ratio. Zoom and pan are separate checks because one event can carry both
            // changes.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged && pinch->scaleFactor() > 0)
                zoomAt(at, std::log2(pinch->scaleFactor()), true);
            if (pinch->changeFlags() & QPinchGesture::CenterPointChanged)
                panBy(pinch->centerPoint() - pinch->lastCenterPoint(), true);
            return true;
        }
    }
    if (event->type() == QEvent::NativeGesture && interactive_) {
        auto* ng = static_cast<QNativeGestureEvent*>(event);
        if (ng->gestureType() == Qt::ZoomNativeGesture) {
            // Here the value is an increase and not a ratio, hence the added 1: 0.1 zooms in by
            // about 0.14 levels.
            zoomAt(ng->position(), std::log2(1.0 + ng->value()), true);
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace quilta
