/*
 * Draws a round avatar: the photo when it is ready, a grey disc while it loads, otherwise initials
 * on a colour, with an optional presence dot on top. The sizes come from AvatarSpec, and the
 * painting is a free function that can also be used without a widget. The Avatar widget asks the
 * image cache at each paint and repaints when the cache reports its key, so a finished download
 * appears without further calls.
 */
#include "widgets/avatar.h"

#include "core/text/format.h"
#include "core/text/theme.h"
#include "widgets/net_image.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace quilta {

AvatarMetrics avatarMetrics(AvatarSize size) {
    switch (size) {
    case AvatarSize::xs:
        return {20, 9, 4};
    case AvatarSize::sm:
        return {28, 10, 6};
    case AvatarSize::md:
        return {36, 12, 8};
    case AvatarSize::lg:
        return {44, 14, 10};
    case AvatarSize::xl:
        return {56, 16, 12};
    }
    // Reached only by a value outside the enum, which is drawn like md.
    return {36, 12, 8};
}

// The match is exact and case-sensitive; any other text, the empty one included, gets the neutral
// colour.
QColor presenceColor(const QString& presence) {
    if (presence == QLatin1String("online")) return Tone::online;
    if (presence == QLatin1String("away")) return Tone::away;
    if (presence == QLatin1String("busy")) return Tone::busy;
    return Tone::presenceOther;
}

// An explicit px wins over the preset only if it is finite and above 0.
double AvatarSpec::dim() const {
    if (px && std::isfinite(*px) && *px > 0) return *px;
    return avatarMetrics(size).diameter;
}

double AvatarSpec::initialsPx() const {
    if (px && std::isfinite(*px) && *px > 0) return 0.34 * *px;
    return avatarMetrics(size).initialsPx;
}

// Adds a 2 px white ring on each side, so md has a 12 px dot with 8 px of colour. It follows the
// preset even when px sets another diameter.
double AvatarSpec::dotDiameter() const { return avatarMetrics(size).dot + 4; }

QColor AvatarSpec::color() const {
    if (seed.isValid() && !seed.isNull()) return K::colorFor(seed);
    return K::colorFor(name);
}

QString AvatarSpec::initialsText() const { return initials(name); }

// The dot's far corner lies 1 px outside the square: for md it covers 25 to 37 on both axes of a
// 36 px avatar.
QRectF avatarDotRect(const AvatarSpec& look) {
    const double d = look.dotDiameter();
    const double edge = look.dim() + 1;
    return QRectF(edge - d, edge - d, d, d);
}

ImageCache::Result avatarPhoto(const AvatarSpec& look, double dpr) {
    if (look.avatarUrl.isEmpty()) return {ImageCache::State::Failed, {}, {}};
    // The width is in device pixels, so 36 px at a ratio of 1.5 requests 54.
    const int width = int(std::lround(look.dim() * std::max(1.0, dpr)));
    return ImageCache::I().get(look.avatarUrl, width, false);
}

void paintAvatar(QPainter& p, const QPointF& topLeft, const AvatarSpec& look, const ImageCache::Result& photo) {
    const double dim = look.dim();
    const QRectF disc(topLeft, QSizeF(dim, dim));
    p.save();
    smooth(p);
    p.setPen(Qt::NoPen);

    const bool hasUrl = !look.avatarUrl.isEmpty();
    const ImageCache::State state = hasUrl ? photo.state : ImageCache::State::Failed;
    if (state == ImageCache::State::Ready) {
        QPainterPath circle;
        circle.addEllipse(disc);
        // The inner save and restore end the circular clip here; otherwise it would cut off the
        // presence dot.
        p.save();
        p.setClipPath(circle, Qt::IntersectClip);
        // Shows through where the picture is transparent.
        p.fillRect(disc, Tone::slate200);
        paintPicture(p, disc, photo, ImageFit::Cover);
        p.restore();
    } else if (state == ImageCache::State::Loading) {
        p.setBrush(Tone::slate200);
        p.drawEllipse(disc);
    } else {
        p.setBrush(look.color());
        p.drawEllipse(disc);
        // Initials follow the text scale but never outgrow the disc.
        const double base = look.initialsPx();
        // With a text factor of 1.5, md would go from 12 to 18 but stops at 15.12, 42 % of its
        // disc. For xs that share is 8.4, below its base of 9, so the size stays at 9.
        const double size = std::min(base * textFactor(), std::max(base, dim * 0.42));
        QFont font = fixedFont(size, 600);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(disc, Qt::AlignCenter, look.initialsText());
    }

    if (look.presence) {
        const QRectF dot = avatarDotRect(look).translated(topLeft);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(dot);
        p.setBrush(presenceColor(*look.presence));
        p.drawEllipse(dot.adjusted(2, 2, -2, -2));
    }
    p.restore();
}

Avatar::Avatar(AvatarSpec look, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The cache announces every picture; only the key of this avatar causes a repaint.
    connect(&ImageCache::I(), &ImageCache::updated, this, [this](const QString& key) {
        if (!key_.isEmpty() && key == key_) update();
    });
    followTextScale(this);
    setSpec(std::move(look));
}

void Avatar::setSpec(const AvatarSpec& look) {
    spec_ = look;
    // Kept in step with the URL, so news about the previous picture no longer matches.
    key_ = ImageCache::keyFor(look.avatarUrl);
    updateGeometry();
    update();
}

QSize Avatar::sizeHint() const {
    // The presence dot reaches one pixel beyond the square; the pixel is kept with or without a
    // dot so that rows line up whatever the presence.
    const int edge = int(std::ceil(spec_.dim())) + 1;
    return {edge, edge};
}

void Avatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The ratio is read at each paint, so a move to a denser screen requests a larger picture.
    paintAvatar(p, QPointF(0, 0), spec_, avatarPhoto(spec_, devicePixelRatioF()));
}

}  // namespace quilta
