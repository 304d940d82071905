/*
 * Draws a card's photos in two ways: as faces stacked in a column on the page, and in a viewer
 * that zooms a single photo. Pictures come from the shared ImageCache: a paint asks for the
 * picture again, and the cache's updated signal triggers a repaint, so a late picture appears by
 * itself. In the viewer, wheel, pinch and drag change just zoom_ and pan_; fittedRect() turns
 * those two into the painted rectangle, and clampPan() has to follow each change.
 */
#include "screens/partners/partner_detail_faces.h"

#include "screens/partners/partner_widgets.h"
#include "shell/navigator.h"
#include "widgets/controls.h"
#include "widgets/image_cache.h"
#include "widgets/net_image.h"
#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

namespace quilta {

void PartnerTapRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
}

PartnerDetailFace::PartnerDetailFace(const PartnerRow& row, bool back, const QString& backUrl, QWidget* parent)
    : QWidget(parent), row_(row), back_(back), backUrl_(backUrl) {
    setObjectName(back ? QStringLiteral("detail-back-face") : QStringLiteral("detail-front-face"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // photoUrl() reads row_, back_ and backUrl_, which the initialiser list has already set and
    // nothing here changes later, so the cursor is chosen once.
    setCursor(photoUrl().isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    connect(&ImageCache::I(), &ImageCache::updated, this, [this] { update(); });
}

QString PartnerDetailFace::photoUrl() const {
    if (back_) return backUrl_;
    return row_.hasCard ? row_.frontUrl() : QString();
}

int PartnerDetailFace::heightForWidth(int width) const { return int(std::round(width / kPartnerCardAspect)); }

QSize PartnerDetailFace::sizeHint() const { return QSize(560, heightForWidth(560)); }

void PartnerDetailFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Half a pixel in on each side, so the 1-wide border drawn last lies on whole pixels and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const int decode = int(std::round(width() * devicePixelRatioF()));
    if (!back_) {
        paintPartnerCardFace(p, box, row_, 56, decode, 12);
    } else {
        QPainterPath clip;
        clip.addRoundedRect(box, 12, 12);
        p.save();
        p.setClipPath(clip);
        p.fillRect(box, Tone::slate100);
        const ImageCache::Result r = ImageCache::I().get(backUrl_, decode, true, int(std::ceil(box.height() * devicePixelRatioF())));
        // In any other state the grey box stays as it is until the cache's signal brings another
        // paint.
        if (r.state == ImageCache::State::Ready) paintPicture(p, box, r, ImageFit::Cover);
        p.restore();
    }
    // The border comes after restore(): under the rounded clip, which runs along the middle of the
    // line, its outer half would be cut off.
    p.setPen(QPen(Tone::slate200, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 12, 12);
}

void PartnerDetailFace::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !photoUrl().isEmpty()) emit tapped();
}

// ---- PartnerFacesColumn ----

QList<PartnerDetailFace*> PartnerFacesColumn::faces() const {
    // Children come in the order they were created, so the face made first stands on top.
    return findChildren<PartnerDetailFace*>(QString(), Qt::FindDirectChildrenOnly);
}

int PartnerFacesColumn::heightForWidth(int width) const {
    const int faceW = std::min(width, kMaxFaceWidth);
    const QList<PartnerDetailFace*> all = faces();
    int h = 0;
    // The gap of 8 counts between faces only: two faces of height h need 2h + 8. resizeEvent() has
    // to place them by the same sums, or the last face is cut off.
    for (int i = 0; i < all.size(); ++i) h += (i > 0 ? 8 : 0) + all.at(i)->heightForWidth(faceW);
    return h;
}

void PartnerFacesColumn::resizeEvent(QResizeEvent*) {
    const int faceW = std::min(width(), kMaxFaceWidth);
    const int x = (width() - faceW) / 2;
    int y = 0;
    for (PartnerDetailFace* f : faces()) {
        const int h = f->heightForWidth(faceW);
        f->setGeometry(x, y, faceW, h);
        y += h + 8;
    }
}

// ---- PartnerCardImageViewer ----

PartnerCardImageViewer::PartnerCardImageViewer(const QString& url, const QString& title, QWidget* parent)
    : QWidget(parent), url_(url), title_(title) {
    setObjectName(QStringLiteral("card-image-viewer"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAttribute(Qt::WA_AcceptTouchEvents);
    header_ = new QWidget(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(8, 6, 16, 6);
    auto* backBtn = new IconBtn(QStringLiteral("arrow_back"), header_);
    backBtn->setColor(Qt::white);
    backBtn->setObjectName(QStringLiteral("viewer-back"));
    connect(backBtn, &QAbstractButton::clicked, this, [this] {
        // Pops only while the viewer is the top page, so a late second click can't close another
        // one.
        if (Navigator* nav = Navigator::of(this); nav && nav->top() == this) nav->maybePop();
    });
    row->addWidget(backBtn);
    auto* label = new QLabel(title, header_);
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont(16, 600));
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(lp);
    row->addWidget(label, 1);
    connect(&ImageCache::I(), &ImageCache::updated, this, [this] { update(); });
}

QRectF PartnerCardImageViewer::photoArea() const {
    const int top = header_->sizeHint().height();
    // No layout holds the header; this call, made on each paint and pan, is what keeps it as wide
    // as the page.
    header_->setGeometry(0, 0, width(), top);
    return QRectF(0, top, width(), height() - top);
}

QRectF PartnerCardImageViewer::fittedRect() const {
    const QRectF area = photoArea();
    const ImageCache::Result r = ImageCache::I().get(url_, int(std::round(2 * width() * devicePixelRatioF())), true);
    // Until the picture is ready, a 1.58 to 1 shape takes its place, so zooming and panning
    // already have limits.
    QSizeF size = r.state == ImageCache::State::Ready && !r.image.isNull() ? QSizeF(r.image.size()) : QSizeF(1.58, 1);
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRectF base(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(), size.height());
    const QPointF c = base.center() + pan_;
    return QRectF(c.x() - base.width() * zoom_ / 2, c.y() - base.height() * zoom_ / 2, base.width() * zoom_, base.height() * zoom_);
}

void PartnerCardImageViewer::clampPan() {
    const QRectF area = photoArea();
    const QRectF shown = fittedRect();
    // Only the size of `shown` matters here, not its place. A photo 1000 wide in an area of 400
    // may move 300 either way; one that is narrower gets 0 and stays centred.
    const double freeX = std::max(0.0, (shown.width() - area.width()) / 2);
    const double freeY = std::max(0.0, (shown.height() - area.height()) / 2);
    pan_.setX(std::clamp(pan_.x(), -freeX, freeX));
    pan_.setY(std::clamp(pan_.y(), -freeY, freeY));
}

void PartnerCardImageViewer::zoomBy(double factor, const QPointF& at) {
    const double next = std::clamp(zoom_ * factor, 1.0, kMaxZoom);
    if (next == zoom_) return;
    const QRectF area = photoArea();
    // Keep the point under `at` in place.
    const QPointF fromCentre = at - (area.center() + pan_);
    // Uses the old zoom_, so it must come before the assignment. Going from 1 to 2 with `at` 100
    // right of the centre adds 100 - 200 = -100 to the pan, and the point stays put.
    pan_ += fromCentre - fromCentre * (next / zoom_);
    zoom_ = next;
    if (zoom_ == 1.0) pan_ = QPointF();
    clampPan();
    update();
}

void PartnerCardImageViewer::panBy(const QPointF& delta) {
    pan_ += delta;
    clampPan();
    update();
}

void PartnerCardImageViewer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF area = photoArea();
    // Keeps a zoomed photo from showing behind the title.
    p.setClipRect(area);
    const ImageCache::Result r = ImageCache::I().get(url_, int(std::round(2 * width() * devicePixelRatioF())), true);
    if (r.state != ImageCache::State::Ready) return;
    paintPicture(p, fittedRect(), r, ImageFit::Contain);
}

void PartnerCardImageViewer::wheelEvent(QWheelEvent* event) {
    // One notch of a usual wheel is 120, giving a factor of 1.2; two give 1.44, and a notch back
    // divides by 1.2 again.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) zoomBy(std::pow(1.2, steps), event->position());
    event->accept();
}

void PartnerCardImageViewer::mousePressEvent(QMouseEvent* event) { dragFrom_ = event->position(); }

void PartnerCardImageViewer::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    panBy(event->position() - dragFrom_);
    dragFrom_ = event->position();
}

bool PartnerCardImageViewer::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(event);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture reports the change in scale, so 0.1 means a factor of 1.1.
            zoomBy(1.0 + g->value(), g->position());
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace quilta
