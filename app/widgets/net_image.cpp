/*
 * Draws a picture from the image cache into a box, as a raster or an SVG, and wraps this in a
 * widget with loading and failure states. The widget stores no picture: painting and shown() both
 * go through lookup(), which asks the cache again with the current address, decode width and auth
 * flag. The cache's updated signal, matched by key, triggers a repaint and switches the
 * placeholder and error children. fitRects does the geometry for both picture forms, and
 * paintPicture turns its result into draw calls.
 */
#include "widgets/net_image.h"

#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace quilta {

// Each fit except Fill comes down to one scale for both axes. For a 200x100 source in a 100x100
// box at the origin, Contain scales by min(0.5, 1) = 0.5 and gives the whole source in a 100x50
// target at y = 25. Cover scales by max(0.5, 1) = 1, cuts 100 off the width and gives the source
// part from x = 50, 100 wide, filling the box. An empty source or box yields two empty rectangles,
// which callers must check for.
FitRects fitRects(const QSizeF& source, const QRectF& box, ImageFit fit) {
    const double sw = source.width(), sh = source.height();
    const double bw = box.width(), bh = box.height();
    if (sw <= 0 || sh <= 0 || bw <= 0 || bh <= 0) return {QRectF(), QRectF()};
    const QRectF full(0, 0, sw, sh);
    auto centred = [&](double w, double h) {
        return QRectF(box.x() + (bw - w) / 2, box.y() + (bh - h) / 2, w, h);
    };
    // Draws the source at `scale`, centred, cropping whatever falls outside the box.
    auto scaledCentred = [&](double scale) -> FitRects {
        const double w = sw * scale, h = sh * scale;
        QRectF target = centred(w, h);
        QRectF src = full;
        if (w > bw) {
            const double cut = (w - bw) / scale;
            // QRectF::setX moves the left edge and keeps the right one, so the width has to be set
            // after it.
            src.setX(cut / 2);
            src.setWidth(sw - cut);
            target.setX(box.x());
            target.setWidth(bw);
        }
        if (h > bh) {
            const double cut = (h - bh) / scale;
            src.setY(cut / 2);
            src.setHeight(sh - cut);
            target.setY(box.y());
            target.setHeight(bh);
        }
        return {src, target};
    };
    switch (fit) {
    case ImageFit::Fill:
        return {full, box};
    case ImageFit::Contain:
        return scaledCentred(std::min(bw / sw, bh / sh));
    case ImageFit::Cover:
        return scaledCentred(std::max(bw / sw, bh / sh));
    case ImageFit::FitWidth:
        return scaledCentred(bw / sw);
    case ImageFit::FitHeight:
        return scaledCentred(bh / sh);
    case ImageFit::None:
        return scaledCentred(1.0);
    case ImageFit::ScaleDown:
        return scaledCentred(std::min(1.0, std::min(bw / sw, bh / sh)));
    }
    return {full, box};
}

namespace {

// A picture drawn at (nearly) its own pixel size lands on whole device pixels at exactly one
// picture pixel per device pixel: resampled by a fraction of a pixel, every edge of it would blur
// across two pixels. A cropped (cover) picture up to `spare` larger than the box (decoded for a
// slightly wider box) is cut to the box instead of shrunk. Only under a plain translation, where
// logical and device pixels line up.
void snapToDevicePixels(const QPainter& painter, double dpr, const QSize& image, double spare, QRectF& src, QRectF& target) {
    const QTransform& world = painter.worldTransform();
    if (world.type() > QTransform::TxTranslate) return;
    const double dx = world.dx(), dy = world.dy();
    // The edges are rounded, not the width and height, so both sides of the target land on whole
    // device pixels and w and h come out as whole numbers.
    const double left = std::round((target.left() + dx) * dpr), right = std::round((target.right() + dx) * dpr);
    const double top = std::round((target.top() + dy) * dpr), bottom = std::round((target.bottom() + dy) * dpr);
    const double w = right - left, h = bottom - top;
    auto near = [spare](double device, double picture) {
        // The target may be up to 1.5 pixels larger than the picture part, or smaller by the spare
        // share plus 1.5. For a 1000 pixel part and a spare of 0.03 that is 968.5 to 1001.5; with
        // no spare it is 998.5 to 1001.5. Anything outside is real scaling and stays as it was.
        return device <= picture + 1.5 && device >= picture * (1 - spare) - 1.5;
    };
    if (w < 1 || h < 1 || !near(w, src.width()) || !near(h, src.height())) return;
    // Taking as many picture pixels as device pixels gives the one to one mapping. The cap at the
    // image size keeps the upper bound of the clamps below from going negative when rounding made
    // the target slightly larger than the image.
    const double sw = std::min(w, double(image.width())), sh = std::min(h, double(image.height()));
    const double sx = std::clamp(std::round(src.center().x() - sw / 2), 0.0, image.width() - sw);
    const double sy = std::clamp(std::round(src.center().y() - sh / 2), 0.0, image.height() - sh);
    src = QRectF(sx, sy, sw, sh);
    // Back to logical coordinates: the painter will add the translation and the pixel ratio again,
    // so both are taken out here.
    target = QRectF(left / dpr - dx, top / dpr - dy, w / dpr, h / dpr);
}

}  // namespace

void paintPicture(QPainter& painter, const QRectF& box, const ImageCache::Result& picture, ImageFit fit) {
    if (picture.state != ImageCache::State::Ready) return;
    if (!picture.image.isNull()) {
        const double dpr = std::max(1.0, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
        // Sizes are compared in logical pixels: a picture decoded for this box at the device's
        // pixel ratio counts as exactly the box's size.
        QSizeF logical = QSizeF(picture.image.size()) / dpr;
        const FitRects r = fitRects(logical, box, fit);
        if (r.target.isEmpty()) return;
        // fitRects worked in logical units, but drawImage wants the source in image pixels. At a
        // ratio of 2, a 400x300 image counts as 200x150, and its source rectangle is scaled up to
        // 400x300 again.
        QRectF src(r.source.x() * dpr, r.source.y() * dpr, r.source.width() * dpr, r.source.height() * dpr);
        QRectF target = r.target;
        snapToDevicePixels(painter, dpr, picture.image.size(), fit == ImageFit::Cover ? 0.03 : 0.0, src, target);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, picture.image, src);
        painter.restore();
        return;
    }
    if (!picture.svg.isEmpty()) {
        QSvgRenderer renderer(picture.svg);
        if (!renderer.isValid()) return;
        // An SVG without a usable size of its own takes the size of the box and so fills it.
        const QSizeF natural = renderer.defaultSize().isValid() ? QSizeF(renderer.defaultSize()) : box.size();
        const FitRects r = fitRects(natural, box, fit);
        if (r.target.isEmpty() || r.source.isEmpty()) return;
        const double scale = r.target.width() / r.source.width();
        // The renderer is told where the whole picture goes, and the clip below does the cropping.
        // For a 200x100 picture covering a 100x100 box at the origin, the source part starts at x
        // = 50 and the scale is 1, so the whole lies at x = -50, 200 wide. The height has its own
        // factor because Fill may stretch the two axes differently.
        const QRectF whole(r.target.x() - r.source.x() * scale, r.target.y() - r.source.y() * scale,
                           natural.width() * scale, natural.height() * (r.target.height() / r.source.height()));
        painter.save();
        painter.setClipRect(r.target, Qt::IntersectClip);
        renderer.render(&painter, whole);
        painter.restore();
    }
}

NetImage::NetImage(const QString& url, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The cache announces every picture to every view, so each one reacts only to the key of its
    // own address.
    connect(&ImageCache::I(), &ImageCache::updated, this, [this](const QString& key) {
        if (key == key_) {
            refreshChildren();
            update();
        }
    });
    setUrl(url);
}

void NetImage::setUrl(const QString& url) {
    url_ = url;
    // From here on, notices for the previous address no longer match and are ignored.
    key_ = ImageCache::keyFor(url);
    refreshChildren();
    update();
}

void NetImage::setImageSize(std::optional<double> width, std::optional<double> height) {
    width_ = width;
    height_ = height;
    if (width) setFixedWidth(int(std::ceil(*width)));
    if (height) setFixedHeight(int(std::ceil(*height)));
    updateGeometry();
    update();
}

void NetImage::setFit(ImageFit fit) {
    // The fit is not part of the cache lookup, so a repaint is enough.
    fit_ = fit;
    update();
}

void NetImage::setAuth(bool auth) {
    auth_ = auth;
    update();
}

void NetImage::setCacheWidth(std::optional<double> cacheWidth) {
    cacheWidth_ = cacheWidth;
    update();
}

// The previous placeholder is deleted later, from the event loop, and the new one belongs to this
// view. A null argument just removes the old one. refreshChildren then sizes the new child and
// decides whether it shows.
void NetImage::setPlaceholder(QWidget* placeholder) {
    if (placeholder_) placeholder_->deleteLater();
    placeholder_ = placeholder;
    if (placeholder) placeholder->setParent(this);
    refreshChildren();
}

void NetImage::setErrorWidget(QWidget* error) {
    if (error_) error_->deleteLater();
    error_ = error;
    if (error) error->setParent(this);
    refreshChildren();
}

std::optional<int> NetImage::decodeWidth() const {
    const double dpr = devicePixelRatioF();
    return decodeWidthFor(cacheWidth_, width_, dpr);
}

ImageCache::Result NetImage::lookup() const {
    // An absent decode width is passed as 0.
    return ImageCache::I().get(url_, decodeWidth().value_or(0), auth_);
}

// Must agree with paintEvent, which draws the states that have no child widget. A remote or SVG
// picture that failed counts as Error even without an error widget, since the broken image icon is
// painted then; a file that failed without one counts as Empty.
NetImage::Shown NetImage::shown() const {
    const NetImageKind kind = netImageKind(url_);
    if (kind == NetImageKind::Empty) return error_ ? Shown::Error : Shown::Empty;
    const ImageCache::Result r = lookup();
    switch (r.state) {
    case ImageCache::State::Ready:
        return Shown::Picture;
    case ImageCache::State::Loading:
        return kind == NetImageKind::File ? Shown::Empty : Shown::Placeholder;
    case ImageCache::State::Failed:
        return error_ ? Shown::Error : (kind == NetImageKind::File ? Shown::Empty : Shown::Error);
    }
    return Shown::Empty;
}

void NetImage::refreshChildren() {
    // Without children there is nothing to switch, and the cache is not asked until the next
    // paint.
    if (!placeholder_ && !error_) return;
    const Shown s = shown();
    if (placeholder_) {
        placeholder_->setGeometry(rect());
        placeholder_->setVisible(s == Shown::Placeholder);
    }
    if (error_) {
        error_->setGeometry(rect());
        error_->setVisible(s == Shown::Error);
    }
}

QSize NetImage::sizeHint() const {
    const int w = width_ ? int(std::ceil(*width_)) : 64;
    const int h = height_ ? int(std::ceil(*height_)) : 64;
    return {w, h};
}

void NetImage::resizeEvent(QResizeEvent*) { refreshChildren(); }

void NetImage::paintEvent(QPaintEvent*) {
    const NetImageKind kind = netImageKind(url_);
    if (kind == NetImageKind::Empty) return;
    const ImageCache::Result r = lookup();
    QPainter p(this);
    smooth(p);
    const QRectF box = rect();
    switch (r.state) {
    case ImageCache::State::Ready:
        paintPicture(p, box, r, fit_);
        // The cache's notice may have come while the picture was still decoding at this width:
        // the picture is here now, so the placeholder goes (not during the paint itself).
        if ((placeholder_ && placeholder_->isVisible()) || (error_ && error_->isVisible()))
            QMetaObject::invokeMethod(this, &NetImage::refreshChildren, Qt::QueuedConnection);
        return;
    case ImageCache::State::Loading:
        // Remote rasters show a light box while loading; SVG and files show nothing.
        if (kind == NetImageKind::Remote && !placeholder_) p.fillRect(box, Tone::slate100);
        return;
    case ImageCache::State::Failed:
        // The error child covers the whole view, so nothing is painted beneath it.
        if (error_ || kind == NetImageKind::File) return;
        p.fillRect(box, Tone::slate100);
        paintIcon(p, box, QStringLiteral("broken_image"), Tone::slate400, 20);
        return;
    }
}

}  // namespace quilta
