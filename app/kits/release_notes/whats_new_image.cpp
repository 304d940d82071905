/*
 * Shows a note's picture, or an icon while there is none, and opens a viewer over the window to
 * zoom and pan it. start() sorts the source: none gives the placeholder, one beginning with "http"
 * comes from the cache or a fetch, anything else is read as an asset file. decode() turns the kept
 * bytes or path into an image sized for the view, and setState() records the outcome and announces
 * a change. `generation_` ties a running fetch to the source that asked for it. The viewer holds
 * the same kind of view and resizes it to zoom.
 */
#include "kits/release_notes/whats_new_image.h"

#include "core/base/fire_and_forget.h"
#include "kits/release_notes/vareno_whats_new.h"
#include "kits/release_notes/whats_new_controls.h"
#include "kits/release_notes/whats_new_image_cache.h"
#include "kits/release_notes/whats_new_layer.h"
#include "kits/release_notes/whats_new_look.h"
#include "kits/release_notes/whats_new_pending.h"

#include <QtCore/QBuffer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextOption>

#include <cmath>

namespace quilta::whatsnew {

namespace {

// Reads an image no wider than `width` device pixels (smaller ones at their own size).
QImage wnReadScaled(QImageReader& reader, int width) {
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && size.width() > width && width > 0) {
        // 3000 by 2000 read for a width of 600 becomes 600 by 400. The lower limit of 1 keeps a
        // very flat picture from getting a height of 0.
        const int height = std::max(1, int(std::lround(double(size.height()) * width / size.width())));
        reader.setScaledSize(QSize(width, height));
    }
    return reader.read();
}

QColor wnWithAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

}  // namespace

WhatsNewImage::WhatsNewImage(std::optional<QString> src, WhatsNewType type, Fit fit, QString offlineLabel,
                             std::optional<int> cacheWidth, QWidget* parent)
    : QWidget(parent), type_(type), fit_(fit), offlineLabel_(std::move(offlineLabel)), cacheWidth_(cacheWidth) {
    setObjectName(QStringLiteral("whats-new-image"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setSource(std::move(src));
}

WhatsNewImage::~WhatsNewImage() = default;

// The width to decode for, in device pixels: a view 300 wide at a ratio of 2 gives 600. A given
// `cacheWidth_` is used as it is, without ratio or limits.
int WhatsNewImage::decodeWidth() const {
    if (cacheWidth_) return *cacheWidth_;
    int w = width();
    // A view that has no width yet borrows the window's.
    if (w <= 0 && window()) w = window()->width();
    const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    return std::clamp(int(std::lround(w * dpr)), 64, 4096);
}

void WhatsNewImage::setSource(std::optional<QString> src) {
    if (src && src->isEmpty()) src.reset();
    // Setting the same source again does not load it again. The generation test lets the first
    // call through, where an empty source equals the initial `src_` and the placeholder still has
    // to be set.
    if (src == src_ && generation_ > 0) return;
    src_ = std::move(src);
    ++generation_;
    start();
}

void WhatsNewImage::start() {
    // Cleared together, so that a resize during a fetch does not decode the previous source again.
    // Afterwards either the bytes or the path is filled, not both.
    bytes_.clear();
    assetPath_.clear();
    decodedAt_ = 0;
    if (!src_) {
        picture_ = QImage();
        setState(State::Placeholder);
        return;
    }
    if (src_->startsWith(QLatin1String("http"))) {
        // A cached picture is decoded straight away, without passing through the busy state.
        if (std::optional<QByteArray> hit = WhatsNewImageCache::instance().cached(*src_)) {
            setBytes(*hit);
            return;
        }
        // The previous picture stays until the new one is in (no blank frame between them).
        if (picture_.isNull()) setState(State::Busy);
        else setBusy(true);
        fireAndForget(fetch(*src_, generation_));
        return;
    }
    assetPath_ = VarenoWhatsNew::assetFilePath(*src_);
    decode();
}

// Source and generation are taken by value, since the view may get another source or be deleted
// while the fetch is waiting.
QCoro::Task<void> WhatsNewImage::fetch(QString src, int generation) {
    QPointer<WhatsNewImage> self(this);
    const std::optional<QByteArray> bytes = co_await WhatsNewImageCache::instance().get(src);
    // The view must be checked before its members are read. An answer for an earlier source is
    // dropped, so a slow old picture cannot replace a newer one.
    if (!self || generation != self->generation_) co_return;
    if (bytes) {
        self->setBytes(*bytes);
    } else {
        // A failed fetch also removes the previous picture that was kept on show meanwhile.
        self->picture_ = QImage();
        self->setState(State::Offline);
    }
}

void WhatsNewImage::setBytes(const QByteArray& bytes) {
    bytes_ = bytes;
    decode();
}

void WhatsNewImage::decode() {
    const int want = decodeWidth();
    QImage image;
    if (!bytes_.isEmpty()) {
        // QBuffer wants a pointer it may write through. The copy shares its data with `bytes_`, so
        // it costs little.
        QByteArray copy = bytes_;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        image = wnReadScaled(reader, want);
    } else if (!assetPath_.isEmpty()) {
        QImageReader reader(assetPath_);
        image = wnReadScaled(reader, want);
    }
    // Stores the width asked for, not the one obtained. A picture 200 wide read for 600 would
    // otherwise look too small at the next resize and be decoded again for nothing.
    decodedAt_ = want;
    picture_ = image;
    // Bytes that do not decode count as offline, while a missing or unreadable asset falls back to
    // the plain placeholder.
    if (!image.isNull()) setState(State::Picture);
    else setState(bytes_.isEmpty() ? State::Placeholder : State::Offline);
}

void WhatsNewImage::setState(State state) {
    // Comes before the comparison on purpose: while a kept picture waits for its successor the
    // state stays Picture but the turn is running, and it has to stop although the state does not
    // change.
    setBusy(state == State::Busy);
    if (state_ == state) {
        // A new picture in the same state is repainted, but no stateChanged() is sent.
        update();
        return;
    }
    state_ = state;
    update();
    emit stateChanged();
}

void WhatsNewImage::setBusy(bool busy) {
    if (!busy || !whatsNewAnimations()) {
        if (spin_) spin_->stop();
        return;
    }
    // A turn already running is kept, so that a second one does not drive the same angle.
    if (spin_) return;
    spin_ = startWhatsNewTurn(this, [this](double angle) {
        spinAngle_ = angle;
        update();
    });
}

void WhatsNewImage::resizeEvent(QResizeEvent*) {
    if (cacheWidth_ || (bytes_.isEmpty() && assetPath_.isEmpty())) return;
    // Decoded again only when the view has grown well past the decoded width.
    if (decodeWidth() > decodedAt_ * 5 / 4) decode();
}

void WhatsNewImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const WhatsNewLook look = whatsNewLook();
    const QRectF r(rect());
    if (radius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(r, radius_, radius_);
        p.setClipPath(clip);
    }
    // Stays visible as the backing of the placeholder and beside a picture that does not fill the
    // view.
    p.fillRect(r, wnWithAlpha(look.surfaceContainerHighest, 0.6));

    if (state_ == State::Picture && !picture_.isNull()) {
        const QSizeF img = QSizeF(picture_.size());
        const double sx = r.width() / img.width();
        const double sy = r.height() / img.height();
        // A picture of 400 by 200 in a view of 200 by 200 has the ratios 0.5 and 1. Contain takes
        // 0.5 and draws 200 by 100; Cover takes 1 and lets 100 pixels run out of view on either
        // side.
        const double s = fit_ == Fit::Cover ? std::max(sx, sy) : std::min(sx, sy);
        const QSizeF drawn = img * s;
        const QRectF target(r.center().x() - drawn.width() / 2, r.center().y() - drawn.height() / 2, drawn.width(), drawn.height());
        p.drawImage(target, picture_);
        return;
    }

    // The placeholder: the type's icon, then a spinner or the offline label when there is room.
    const QColor color = whatsNewTypeColor(look, type_);
    const bool small = isSmall();
    const double iconPx = small ? 28 : 48;
    const bool busy = state_ == State::Busy && !small;
    const bool label = state_ == State::Offline && !small && !offlineLabel_.isEmpty();
    const QRectF inner = r.adjusted(8, 8, -8, -8);
    const QFont font = WnType::bodySmall();
    QTextOption option(Qt::AlignHCenter | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    double labelH = 0;
    if (label) {
        QFontMetricsF fm(font);
        labelH = fm.boundingRect(QRectF(0, 0, inner.width(), 1000), Qt::AlignHCenter | Qt::TextWordWrap, offlineLabel_).height();
    }
    // The parts are centred as one block, so their height is summed first: 48 + 10 + 18 = 76 with
    // the spinner. Spinner and label belong to different states and do not appear together.
    const double total = iconPx + (busy ? 10 + 18 : 0) + (label ? 8 + labelH : 0);
    double y = r.center().y() - total / 2;
    paintWhatsNewIcon(p, QRectF(r.center().x() - iconPx / 2, y, iconPx, iconPx), whatsNewTypeIcon(type_),
                      wnWithAlpha(color, 0.55), iconPx);
    y += iconPx;
    if (busy) {
        y += 10;
        paintWhatsNewArc(p, QRectF(r.center().x() - 9, y, 18, 18), 2, wnWithAlpha(color, 0.7), spinAngle_);
        y += 18;
    }
    if (label) {
        y += 8;
        p.setFont(font);
        p.setPen(look.muted);
        p.drawText(QRectF(inner.left(), y, inner.width(), labelH + 2), offlineLabel_, option);
    }
}

void WhatsNewImage::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
    // Accepted for any button, so a press on the picture stops here and does not reach the parent
    // widget.
    e->accept();
}

void WhatsNewImage::mouseReleaseEvent(QMouseEvent* e) {
    // A tap needs the left button pressed and released inside the view; letting go outside cancels
    // it.
    const bool tap = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    e->accept();
    if (tap) emit tapped();
}

// ---- The picture viewer -------------------------------------------------------------------------

namespace {

// The viewer's content: the picture centred, zoomed (1 to 4 times) and panned, and the close
// button at the top right. A click that does not drag closes it.
class WnPictureViewer : public QWidget {
public:
    WnPictureViewer(const QString& src, WhatsNewType type, const QString& closeLabel, const QString& offlineLabel,
                    std::function<void()> close)
        : close_(std::move(close)) {
        setObjectName(QStringLiteral("whats-new-viewer"));
        setFocusPolicy(Qt::StrongFocus);
        image_ = new WhatsNewImage(src, type, WhatsNewImage::Fit::Contain, offlineLabel, std::nullopt, this);
        // Lets clicks, drags and the wheel through to the viewer, which handles them over the
        // picture too.
        image_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The picture's size is known once it is decoded, so the layout is worked out again then.
        // A picture ready before this connection is caught by the resize event.
        connect(image_, &WhatsNewImage::stateChanged, this, [this] { place(); });
        closeButton_ = new WhatsNewButton(WhatsNewButton::Kind::Icon, closeLabel, this);
        closeButton_->setObjectName(QStringLiteral("whats-new-viewer-close"));
        closeButton_->setIconName(QStringLiteral("close"));
        closeButton_->setTonal(true);
        connect(closeButton_, &QAbstractButton::clicked, this, [this] { close_(); });
    }

    WhatsNewImage* image() const { return image_; }
    double scale() const { return scale_; }

    void zoomBy(double factor, QPointF anchor) {
        const double next = std::clamp(scale_ * factor, 1.0, 4.0);
        if (next == scale_) return;
        // The point under the anchor stays where it is.
        const QPointF c = QRectF(rect()).center() + offset_;
        // Going from 1 to 2 with the anchor 100 right of the picture's centre shifts the centre by
        // -100. The point is then 200 from the centre, which is the same place on screen. place()
        // may still limit the shift at the edges.
        offset_ += (anchor - c) * (1 - next / scale_);
        scale_ = next;
        place();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

    void wheelEvent(QWheelEvent* e) override {
        // A notch of 120 zooms by about 1.2, and a notch back undoes it exactly, as the exponent
        // only changes sign.
        zoomBy(std::pow(1.0015, e->angleDelta().y()), e->position());
        e->accept();
    }

    void mousePressEvent(QMouseEvent* e) override {
        pressAt_ = e->position();
        lastAt_ = e->position();
        dragged_ = false;
        e->accept();
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton)) return;
        // Up to 6 pixels of movement still count as a click. Beyond that the press is a drag even
        // at scale 1, where nothing pans, so its release does not close the viewer.
        if ((e->position() - pressAt_).manhattanLength() > 6) dragged_ = true;
        if (dragged_ && scale_ > 1.0) {
            offset_ += e->position() - lastAt_;
            place();
        }
        lastAt_ = e->position();
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        // Last step, because closing may take the viewer down with it.
        if (!dragged_ && e->button() == Qt::LeftButton) close_();
    }

    void keyPressEvent(QKeyEvent* e) override {
        const QPointF centre = QRectF(rect()).center();
        // 1.25 and 0.8 are each other's inverse, so plus and minus cancel out within the limits.
        if (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Equal) zoomBy(1.25, centre);
        else if (e->key() == Qt::Key_Minus) zoomBy(0.8, centre);
        else QWidget::keyPressEvent(e);
    }

private:
    void place() {
        const QRectF area = QRectF(rect()).adjusted(16, 16, -16, -16);
        QSizeF base;
        const QImage pic = image_->picture();
        if (image_->state() == WhatsNewImage::State::Picture && !pic.isNull()) {
            const QSizeF img(pic.size());
            // The fitted size at scale 1; small pictures are enlarged to it as well. 2000 by 1000
            // in an area of 1000 by 600 gives 1000 by 500.
            base = img * std::min(area.width() / img.width(), area.height() / img.height());
        } else {
            base = QSizeF(std::min(area.width(), 480.0), std::min(area.height(), 320.0));
        }
        const QSizeF drawn = base * scale_;
        // Panning stops where the picture's edge would leave the window's edge.
        const double maxX = std::max(0.0, (drawn.width() - area.width()) / 2);
        const double maxY = std::max(0.0, (drawn.height() - area.height()) / 2);
        // At scale 2 that picture is 2000 by 1000 and can move 500 sideways and 200 up or down. A
        // side that fits the area has a limit of 0 and stays centred.
        offset_.setX(std::clamp(offset_.x(), -maxX, maxX));
        offset_.setY(std::clamp(offset_.y(), -maxY, maxY));
        const QPointF c = area.center() + offset_;
        // Enlarging the view triggers its resize event, which decodes the picture again at a
        // higher width, so zooming in brings out more detail up to the decoder's limit.
        image_->setGeometry(QRectF(c.x() - drawn.width() / 2, c.y() - drawn.height() / 2, drawn.width(), drawn.height()).toRect());
        const QSize b = closeButton_->sizeHint();
        closeButton_->setGeometry(width() - 8 - b.width(), 8, b.width(), b.height());
        closeButton_->raise();
    }

    std::function<void()> close_;
    WhatsNewImage* image_;
    WhatsNewButton* closeButton_;
    double scale_ = 1.0;
    QPointF offset_;
    QPointF pressAt_;
    QPointF lastAt_;
    bool dragged_ = false;
};

}  // namespace

namespace {

// Builds and opens the viewer's layer over `window`.
WhatsNewLayer* wnOpenViewer(QWidget* window, const QString& src, WhatsNewType type, const QString& closeLabel,
                            const QString& offlineLabel) {
    WhatsNewLayer::Options options;
    options.barrier = QColor(0, 0, 0, int(std::lround(255 * 0.87)));
    options.barrierCloses = true;
    auto* layer = new WhatsNewLayer(window, options);
    layer->setObjectName(QStringLiteral("whats-new-viewer-layer"));
    // The viewer's callback holds the layer weakly, so a call after the layer has gone does
    // nothing.
    QPointer<WhatsNewLayer> guard(layer);
    auto* viewer = new WnPictureViewer(src, type, closeLabel, offlineLabel, [guard] {
        if (guard) guard->close();
    });
    layer->setContent(whatsNewThemed(viewer), [](const QSize& size) { return QRect(QPoint(0, 0), size); });
    layer->open(viewer);
    return layer;
}

}  // namespace

// Finishes when the layer reports that it has closed, or at once without a context. The context is
// not used after the wait, so it may be deleted meanwhile.
QCoro::Task<void> openWhatsNewPicture(QWidget* context, QString src, WhatsNewType type, QString closeLabel, QString offlineLabel) {
    QWidget* window = context ? context->window() : nullptr;
    if (!window) co_return;
    WhatsNewPending<bool> done;
    QObject::connect(wnOpenViewer(window, src, type, closeLabel, offlineLabel), &WhatsNewLayer::closed, [done] { done.complete(true); });
    co_await done;
}

}  // namespace quilta::whatsnew
