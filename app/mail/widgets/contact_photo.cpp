/*
 * Shows a contact's picture in a circle and falls back to the avatar. ContactPhotoLook::source
 * sorts the photo text into "data", "web" or "avatar", and both the widget and paintContactPhoto
 * branch on that answer. The widget keeps a child for the web and avatar cases and paints itself
 * only for an embedded picture, through paintContactPhoto. Embedded pictures go through one static
 * cache shared by widgets and list rows; QCache has no lock, so keep its use on one thread.
 */
#include "mail/widgets/contact_photo.h"

#include "widgets/image_cache.h"
#include "widgets/net_image.h"

#include <QtCore/QBuffer>
#include <QtCore/QCache>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace lettra {

namespace {

// Each picture is inserted at cost 1, so 400 counts pictures, not bytes; the least recently used
// are dropped first.
QCache<QString, QImage>& photoCache() {
    static QCache<QString, QImage> cache(400);
    return cache;
}

QString photoTrimmed(const QString& photo) { return photo.trimmed(); }

bool photoIsTel(const QString& email) { return email.startsWith(QLatin1String("tel:")); }

// The picture over the whole circle: scaled to cover, centred, clipped.
void paintCoverCircle(QPainter& p, const QRect& box, const QImage& img) {
    // Without the save and restore, the circular clip would stay on the caller's painter and cut
    // off whatever it draws next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(QRectF(box));
    p.setClipPath(clip);
    const quilta::FitRects fit = quilta::fitRects(QSizeF(img.size()), QRectF(box), quilta::ImageFit::Cover);
    p.drawImage(fit.target, img, fit.source);
    p.restore();
}

}  // namespace

// The prefixes are tested on the trimmed text, so code that goes on to use the photo must trim it
// too. "http" also matches https; any other text means the avatar.
QString ContactPhotoLook::source() const {
    const QString p = photoTrimmed(photo);
    if (p.isEmpty()) return QStringLiteral("avatar");
    if (p.startsWith(QLatin1String("data:"))) return QStringLiteral("data");
    if (p.startsWith(QLatin1String("http"))) return QStringLiteral("web");
    return QStringLiteral("avatar");
}

KAvatarLook ContactPhotoLook::avatar() const {
    KAvatarLook a;
    a.name = name.isEmpty() ? email : name;
    // A "tel:" key is not an address, so the avatar gets an empty one, though the key can still
    // serve as its name.
    a.email = photoIsTel(email) ? QString() : email;
    a.size = size;
    a.photo = true;
    return a;
}

std::optional<QByteArray> KContactPhoto::decodeDataUrl(const QString& url) {
    const qsizetype at = url.indexOf(QLatin1String(";base64,"));
    if (at < 0) return std::nullopt;
    // 8 is the length of ";base64,": "data:image/png;base64,QUJD" leaves "QUJD", which decodes to
    // the bytes "ABC".
    const QByteArray text = url.mid(at + 8).toLatin1();
    // With this flag one stray character fails the whole text; by default Qt would skip it and
    // return damaged bytes.
    const QByteArray::FromBase64Result r = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return std::nullopt;
    return r.decoded;
}

QImage KContactPhoto::embedded(const QString& dataUrl, int pixelWidth) {
    // The width is part of the key, so one picture shown 40 px wide at ratios 1 and 2 has two
    // entries, ending in @40 and @80.
    const QString key = QString::number(qHash(dataUrl)) + QLatin1Char('/') + QString::number(dataUrl.size()) + QLatin1Char('@') +
                        QString::number(pixelWidth);
    if (QImage* hit = photoCache().object(key)) return *hit;
    QImage out;
    if (const std::optional<QByteArray> bytes = decodeDataUrl(dataUrl)) {
        QBuffer buffer;
        buffer.setData(*bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAllocationLimit(64);
        const QSize full = reader.size();
        // Pictures are only ever shrunk, and the size must be set before read(). A 400×300 picture
        // at width 80 is decoded at 80×60; the minimum of 1 keeps a very flat one from getting
        // height 0.
        if (full.isValid() && pixelWidth > 0 && full.width() > pixelWidth) {
            const int h = std::max(1, int(std::lround(double(full.height()) * pixelWidth / full.width())));
            reader.setScaledSize(QSize(pixelWidth, h));
        }
        out = reader.read();
    }
    // A failed decode is stored as a null image too, so a broken picture is not decoded again at
    // each paint. The cache owns the new object and may delete it, which is why callers get a
    // copy.
    photoCache().insert(key, new QImage(out), 1);
    return out;
}

void KContactPhoto::clearCache() { photoCache().clear(); }

void paintContactPhoto(QPainter& p, const QRect& box, const ContactPhotoLook& look, double devicePixelRatio) {
    const QString src = look.source();
    // The decode width is in device pixels: a 40 px box at ratio 1.5 asks for 60.
    const int px = int(std::lround(box.width() * devicePixelRatio));
    if (src == QLatin1String("data")) {
        const QImage img = KContactPhoto::embedded(photoTrimmed(look.photo), px);
        if (!img.isNull()) {
            paintCoverCircle(p, box, img);
            return;
        }
    } else if (src == QLatin1String("web")) {
        const quilta::ImageCache::Result r = quilta::ImageCache::I().get(photoTrimmed(look.photo), px);
        if (r.state == quilta::ImageCache::State::Ready && !r.image.isNull()) {
            paintCoverCircle(p, box, r.image);
            return;
        }
    }
    paintKAvatar(p, box, look.avatar());
}

KContactPhoto::KContactPhoto(ContactPhotoLook look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
    setObjectName(QStringLiteral("lettra-contact-photo"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void KContactPhoto::setLook(ContactPhotoLook look) {
    look_ = std::move(look);
    rebuild();
}

// Leaves at most one child: web_, avatar_, or neither when the embedded picture can be decoded.
// shown() and paintEvent tell the cases apart by these pointers alone, so they are cleared before
// anything new is built.
void KContactPhoto::rebuild() {
    setFixedSize(look_.size, look_.size);
    delete web_;
    web_ = nullptr;
    delete avatar_;
    avatar_ = nullptr;
    const QString src = look_.source();
    if (src == QLatin1String("web")) {
        web_ = new quilta::NetImage(photoTrimmed(look_.photo), this);
        web_->setImageSize(look_.size, look_.size);
        web_->setFit(quilta::ImageFit::Cover);
        web_->setCacheWidth(look_.size);
        web_->setPlaceholder(new KAvatar(look_.avatar()));
        web_->setErrorWidget(new KAvatar(look_.avatar()));
        web_->setFixedSize(look_.size, look_.size);
        web_->setMask(QRegion(0, 0, look_.size, look_.size, QRegion::Ellipse));
        layout()->addWidget(web_);
    } else if (src == QLatin1String("avatar") ||
               KContactPhoto::embedded(photoTrimmed(look_.photo), int(std::lround(look_.size * devicePixelRatioF()))).isNull()) {
        // Reached for a plain avatar or an embedded picture that gave a null image. When the
        // decode works, the test above has already filled the cache for paintEvent.
        avatar_ = new KAvatar(look_.avatar(), this);
        avatar_->setFixedSize(look_.size, look_.size);
        layout()->addWidget(avatar_);
    }
    update();
}

QString KContactPhoto::shown() const {
    if (avatar_) return QStringLiteral("avatar");
    if (web_) return web_->shown() == quilta::NetImage::Shown::Picture ? QStringLiteral("web") : QStringLiteral("avatar");
    return QStringLiteral("data");
}

void KContactPhoto::paintEvent(QPaintEvent*) {
    // The child covers the whole widget and paints itself.
    if (avatar_ || web_) return;
    QPainter p(this);
    paintContactPhoto(p, rect(), look_, devicePixelRatioF());
}

}  // namespace lettra
