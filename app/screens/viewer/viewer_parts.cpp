/*
 * Draws the two custom-painted pieces of the viewer. The ring shows a fraction as an arc, or turns
 * on a timer while no fraction is known and it is visible. The picture asks the image cache once
 * it is first shown and again when the cache reports its key, then paints the result from a fitted
 * rectangle, a zoom factor and a pan offset. Changes of zoom or pan end in clampPan or a reset, so
 * the picture cannot be dragged past its edges.
 */
#include "screens/viewer/viewer_parts.h"

#include "widgets/image_cache.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QShowEvent>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quilta {

// ---- ViewerProgressRing -----------------------------------------------------------------------

ViewerProgressRing::ViewerProgressRing(double size, const QColor& color, QWidget* parent)
    : QWidget(parent), size_(size), color_(color) {
    setFixedSize(QSize(int(std::ceil(size)), int(std::ceil(size))));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!isEnabled()) return;
        // 6 degrees per 16 ms tick makes a full turn in 60 ticks, a little under a second.
        phase_ = (phase_ + 6) % 360;
        update();
    });
}

void ViewerProgressRing::setProgress(std::optional<double> progress) {
    progress_ = progress ? std::optional<double>(std::clamp(*progress, 0.0, 1.0)) : std::nullopt;
    // The timer runs just for the turning form; a hidden ring gets it from showEvent instead.
    if (progress_) timer_.stop();
    else if (isVisible()) timer_.start();
    update();
}

QSize ViewerProgressRing::sizeHint() const { return QSize(int(std::ceil(size_)), int(std::ceil(size_))); }

void ViewerProgressRing::showEvent(QShowEvent* event) {
    if (!progress_) timer_.start();
    QWidget::showEvent(event);
}

void ViewerProgressRing::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

void ViewerProgressRing::paintEvent(QPaintEvent*) {
    // a disabled ring keeps its place in the bar and draws nothing
    if (!isEnabled()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Size 18 gives a stroke of 2, and the box shrinks by half of that so the line is not cut at
    // the edge.
    const double stroke = std::max(2.0, size_ / 9);
    const QRectF box = QRectF(0, 0, size_, size_).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QColor track = color_;
    track.setAlphaF(0.18);
    p.setPen(QPen(track, stroke));
    p.drawEllipse(box);
    p.setPen(QPen(color_, stroke, Qt::SolidLine, Qt::RoundCap));
    if (progress_) {
        // Qt counts sixteenths of a degree, from three o'clock and anticlockwise. Starting at 90
        // with a negative span fills clockwise from the top: 0.25 gives -1440, a quarter turn.
        p.drawArc(box, 90 * 16, -int(std::round(*progress_ * 360 * 16)));
    } else {
        p.drawArc(box, -phase_ * 16, 100 * 16);
    }
}

// ---- ViewerImage ------------------------------------------------------------------------------

ViewerImage::ViewerImage(const QString& source, bool auth, QWidget* parent)
    : QWidget(parent), source_(source), auth_(auth) {
    setObjectName(QStringLiteral("viewer-image"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(false);
    const QString key = ImageCache::keyFor(source_);
    connect(&ImageCache::I(), &ImageCache::updated, this, [this, key](const QString& updated) {
        // Before the first show decodeWidth_ is still 0, so updates are left to showEvent.
        if (updated == key && started_) lookUp();
    });
}

void ViewerImage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    const QWidget* top = window();
    const double windowWidth = top && top->width() > 0 ? top->width() : 1280;
    // A 1280 px window at ratio 1.5 decodes at 3840. It is worked out once, and later window sizes
    // do not change it.
    decodeWidth_ = int(std::round(windowWidth * 2 * devicePixelRatioF()));
    lookUp();
}

void ViewerImage::lookUp() {
    const ImageCache::Result result = ImageCache::I().get(source_, decodeWidth_, auth_);
    State next = State::Loading;
    if (result.state == ImageCache::State::Ready && !result.image.isNull()) {
        next = State::Ready;
        image_ = result.image;
    } else if (result.state == ImageCache::State::Failed || (result.state == ImageCache::State::Ready && result.image.isNull())) {
        next = State::Failed;
    }
    // A repeated Ready still repaints, since the cache may have delivered another image.
    if (next == state_ && next != State::Ready) return;
    state_ = next;
    update();
    emit stateChanged();
}

// A 2000 x 1000 picture in an 800 x 600 widget becomes 800 x 400, placed 100 px down.
QRectF ViewerImage::fitted() const {
    if (image_.isNull() || width() <= 0 || height() <= 0) return {};
    const QSizeF size = QSizeF(image_.size()) / image_.devicePixelRatio();
    QSizeF shown = size.scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void ViewerImage::clampPan() {
    const QRectF base = fitted();
    // Half of what sticks out: 800 px zoomed twice in an 800 px widget may move 400 either way,
    // and 0 when it fits.
    const double extraX = std::max(0.0, (base.width() * zoom_ - width()) / 2);
    const double extraY = std::max(0.0, (base.height() * zoom_ - height()) / 2);
    pan_.setX(std::clamp(pan_.x(), -extraX, extraX));
    pan_.setY(std::clamp(pan_.y(), -extraY, extraY));
}

void ViewerImage::setZoom(double zoom, QPointF anchor) {
    const double next = std::clamp(zoom, 1.0, kMaxZoom);
    if (next == zoom_) return;
    // keep the point under the anchor still
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QPointF fromCentre = anchor - centre - pan_;
    // With an anchor 200 px right of centre, going from 1 to 2 moves the pan by -200, so that
    // point stays under the pointer.
    pan_ -= fromCentre * (next / zoom_ - 1);
    zoom_ = next;
    clampPan();
    update();
}

void ViewerImage::paintEvent(QPaintEvent*) {
    if (state_ != State::Ready) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF base = fitted();
    const QPointF centre(width() / 2.0 + pan_.x(), height() / 2.0 + pan_.y());
    const QSizeF size = base.size() * zoom_;
    p.drawImage(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), image_);
}

void ViewerImage::wheelEvent(QWheelEvent* event) {
    if (state_ != State::Ready) return QWidget::wheelEvent(event);
    // One wheel notch is 120 units and a factor of 1.2; finer devices give fractions of a step.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    setZoom(zoom_ * std::pow(1.2, steps), event->position());
    event->accept();
}

void ViewerImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragFrom_ = event->position();
    QWidget::mousePressEvent(event);
}

void ViewerImage::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || zoom_ <= 1) return QWidget::mouseMoveEvent(event);
    pan_ += event->position() - dragFrom_;
    dragFrom_ = event->position();
    clampPan();
    update();
}

void ViewerImage::mouseDoubleClickEvent(QMouseEvent* event) {
    if (state_ != State::Ready) return;
    if (zoom_ > 1) {
        zoom_ = 1;
        pan_ = {};
        update();
    } else {
        setZoom(2.5, event->position());
    }
}

}  // namespace quilta
