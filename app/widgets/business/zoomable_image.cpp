/*
 * Decodes a picture on a pool thread and shows it in a view that can be zoomed and panned. The
 * constructor starts the decode; its result arrives on the widget's thread as image_ with ready(),
 * or as error_ with failed(). Scale and offset are the whole view state: wheel, drag and
 * double-click go through setView, which keeps both in range, while the animation writes them
 * directly between two views that were already clamped.
 */
#include "widgets/business/zoomable_image.h"

#include "core/text/i18n.h"
#include "widgets/ui_style.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quilta {

namespace {

struct DecodedPicture {
    QImage image;
    QString error;
};

}  // namespace

// A screen 1920 wide at ratio 1 gives 5760; one 2560 wide at ratio 2 gives 15360, cut to 8192.
int ZoomableImage::decodeWidth(double logicalWidth, double ratio) {
    const double w = std::round(logicalWidth * ratio * 3);
    return int(std::clamp(w, 1.0, double(kMaxWidth)));
}

QSize ZoomableImage::decodeSize(const QSize& source, int maxWidth) {
    if (!source.isValid() || source.isEmpty()) return source;
    double w = std::min<double>(source.width(), maxWidth);
    double h = source.height() * w / source.width();
    const double pixels = w * h;
    if (pixels > double(kMaxPixels)) {
        // The root spreads the cut over both sides. 8000 × 10000 is 80 million pixels, so each
        // side shrinks by about 0.894 to give 7155 × 8944. Rounding down below keeps the product
        // under the limit.
        const double shrink = std::sqrt(double(kMaxPixels) / pixels);
        w *= shrink;
        h *= shrink;
    }
    return QSize(std::max(1, int(std::floor(w))), std::max(1, int(std::floor(h))));
}

QImage ZoomableImage::decode(const QString& path, int maxWidth, QString* error) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize source = reader.size();
    // Room for the largest picture decodeSize allows (64 MP at 4 bytes a pixel).
    reader.setAllocationLimit(300);
    if (source.isValid()) {
        const QSize target = decodeSize(source, maxWidth);
        // Scaling during the read spares a full-size copy in memory.
        if (target != source) reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull() && error) *error = reader.errorString();
    // Some files do not tell their size before they are read; those are decoded whole and scaled
    // afterwards.
    if (!image.isNull() && !source.isValid()) {
        const QSize target = decodeSize(image.size(), maxWidth);
        if (target != image.size()) image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

ZoomableImage::ZoomableImage(const QString& path, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("zoomable-image"));
    setMouseTracking(false);
    anim_.setDuration(kMoveMs);
    anim_.setEasingCurve(QEasingCurve::OutCubic);
    anim_.setStartValue(0.0);
    anim_.setEndValue(1.0);
    // The animation runs from 0 to 1, and scale and offset follow the same t, so they arrive
    // together.
    connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        scale_ = animFromScale_ + (animToScale_ - animFromScale_) * t;
        offset_ = animFromOffset_ + (animToOffset_ - animFromOffset_) * t;
        update();
    });
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double width = screen ? screen->geometry().width() : 1920;
    const double ratio = screen ? screen->devicePixelRatio() : 1;
    const int maxWidth = decodeWidth(width, ratio);
    auto* watcher = new QFutureWatcher<DecodedPicture>(this);
    connect(watcher, &QFutureWatcher<DecodedPicture>::finished, this, [this, watcher] {
        const DecodedPicture result = watcher->result();
        // The watcher is still emitting its signal here, so it is deleted later and not at once.
        watcher->deleteLater();
        if (result.image.isNull()) {
            error_ = result.error.isEmpty()
                         ? quilta::tr("Não foi possível abrir a imagem.", "画像を開けませんでした。", "The picture could not be opened.")
                         : result.error;
            emit failed(*error_);
        } else {
            image_ = result.image;
            emit ready();
        }
        update();
    });
    // The job holds copies of the path and width and never touches the widget, which may be gone
    // before the decode ends. The finished handler is connected first so that a quick decode is
    // not missed.
    watcher->setFuture(QtConcurrent::run([path, maxWidth] {
        DecodedPicture out;
        out.image = decode(path, maxWidth, &out.error);
        return out;
    }));
}

QRectF ZoomableImage::fittedRect() const {
    if (image_.isNull()) return {};
    QSizeF size = image_.size();
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void ZoomableImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (image_.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A content point c lands at offset_ + c × scale_. The zoom code inverts this same formula, so
    // the order of translate and scale must stay.
    p.translate(offset_);
    p.scale(scale_, scale_);
    p.drawImage(fittedRect(), image_);
}

// In a view 400 wide at scale 2 the x offset may run from -400 to 0; at scale 1 only 0 is left,
// which puts the fitted picture back in place.
void ZoomableImage::clampOffset() {
    // The picture may not leave the view entirely: at scale s the content spans s × the view.
    const double minX = width() - width() * scale_;
    const double minY = height() - height() * scale_;
    offset_.setX(std::clamp(offset_.x(), std::min(0.0, minX), 0.0));
    offset_.setY(std::clamp(offset_.y(), std::min(0.0, minY), 0.0));
}

void ZoomableImage::setView(double scale, QPointF offset) {
    scale_ = std::clamp(scale, 1.0, kMaxScale);
    offset_ = offset;
    clampOffset();
    update();
}

void ZoomableImage::toggleZoomAt(QPointF point) {
    double target = 1;
    QPointF targetOffset;
    // Up to 1.15, one wheel notch above fitted, still counts as fitted and zooms in; beyond that a
    // double-click goes back to scale 1 and offset 0.
    if (scale_ <= 1.15) {
        // 2.5 × around the point: the point stays where it is.
        target = 2.5;
        const QPointF content = (point - offset_) / scale_;
        targetOffset = point - content * target;
    }
    // During a running animation these are the values now on screen, so a second double-click
    // carries on from there without a jump.
    const double fromScale = scale_;
    const QPointF fromOffset = offset_;
    setView(target, targetOffset);
    if (!animationsEnabled()) return;
    animFromScale_ = fromScale;
    animFromOffset_ = fromOffset;
    // setView has just clamped the target, so its results are taken as the end of the move before
    // the start values are put back.
    animToScale_ = scale_;
    animToOffset_ = offset_;
    scale_ = fromScale;
    offset_ = fromOffset;
    // start() does nothing on a running animation, so it is stopped first.
    anim_.stop();
    anim_.start();
}

void ZoomableImage::wheelEvent(QWheelEvent* event) {
    if (image_.isNull()) return;
    const QPointF point = event->position();
    if (event->modifiers() & Qt::ControlModifier) {
        anim_.stop();
        // One wheel notch is 120 units, a factor of 1.15. The scale is clamped before the offset
        // is worked out; otherwise the picture would slide under the pointer at the ends of the
        // range.
        const double target = std::clamp(scale_ * std::pow(1.15, event->angleDelta().y() / 120.0), 1.0, kMaxScale);
        const QPointF content = (point - offset_) / scale_;
        setView(target, point - content * target);
    } else {
        setView(scale_, offset_ + QPointF(event->angleDelta().x(), event->angleDelta().y()) / 2.0);
    }
    event->accept();
}

void ZoomableImage::mousePressEvent(QMouseEvent* event) { dragFrom_ = event->position(); }

void ZoomableImage::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPointF delta = event->position() - dragFrom_;
    // The start point follows the pointer, so each move adds only the step since the last event.
    dragFrom_ = event->position();
    setView(scale_, offset_ + delta);
}

void ZoomableImage::mouseDoubleClickEvent(QMouseEvent* event) { toggleZoomAt(event->position()); }

void ZoomableImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The fitted rect follows the new size at the next paint, but an offset valid for the old size
    // may now be out of range.
    clampOffset();
}

}  // namespace quilta
