/*
 * Draws a frame of the photo editor from stacked pictures, each made from the one below: photo,
 * pixelation, finished strokes, then overlays on top. paint() compares hashes of the current
 * values with the stored ones, and because the mosaic key is seeded with the photo key, a change
 * low in the stack renews what lies above. The stroke picture can also be extended in place when
 * strokes were only appended. The layers share area_, which has to be set before layerImage() or
 * beginLayer() is used. Overlay pictures are held per overlay address and dropped once a frame no
 * longer uses them.
 */
#include "screens/stories/compose/story_edit_painter.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quilta {

namespace {

constexpr size_t kStrokeSeed = 0x5EED5;
// Overlays whose picture would pass this many device pixels are drawn directly.
constexpr double kOverlayPictureMaxPixels = 4096.0 * 4096.0;

// Chains one stroke onto `seed`, so the result depends on the order and content of the strokes
// before it too. Points are hashed as raw bytes, which means one more or one moved point gives a
// new hash.
size_t editStrokeHash(const StoryStroke& s, size_t seed) {
    seed = qHashMulti(seed, s.kind, s.color.rgba(), s.width, s.points.size());
    return qHashBits(s.points.constData(), size_t(s.points.size()) * sizeof(QPointF), seed);
}

// A painter without a device counts as ratio 1, and smaller ratios are raised to 1.
double editPaintRatio(const QPainter& p) { return p.device() ? std::max(1.0, p.device()->devicePixelRatioF()) : 1.0; }

}  // namespace

// Null images force a rebuild on the next paint(), which tests isNull() besides the keys. The
// counts are left running.
void StoryEditPainter::clear() {
    area_ = QRect();
    photoKey_ = mosaicKey_ = strokesBase_ = strokePrefix_ = 0;
    strokeCount_ = 0;
    photo_ = mosaic_ = strokes_ = QImage();
    overlays_.clear();
}

// Sizes round up so a fractional ratio cannot cut the last pixel: 301 wide at 1.25 is 376.25, so
// 377. The pixels start uninitialised, and the caller must fill them.
QImage StoryEditPainter::layerImage(double dpr) const {
    QImage img(std::max(1, int(std::ceil(area_.width() * dpr))), std::max(1, int(std::ceil(area_.height() * dpr))),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    return img;
}

void StoryEditPainter::beginLayer(QPainter& lp, const StoryGeo& geo) const {
    // After this shift, drawing code can use canvas coordinates on a layer. It must come before
    // the clip, which is also given in canvas coordinates.
    lp.translate(-QPointF(area_.topLeft()));
    lp.setClipRect(geo.view);
    lp.setRenderHint(QPainter::SmoothPixmapTransform, true);
    lp.setRenderHint(QPainter::Antialiasing, true);
}

const StoryEditPainter::OverlayPicture* StoryEditPainter::overlayPicture(StoryOverlay& o, double d, double degrees, double dpr) {
    // Size, angle and ratio are keyed in steps of 1/64, so sizes 40.000 and 40.005 both give 2560
    // and share a picture. The position is left out, which is why moving an overlay only copies
    // it.
    const size_t key = qHashMulti(size_t(0), o.kind, o.text, o.color.rgba(), o.background, qRound64(d * 64), qRound64(degrees * 64),
                                  o.image.cacheKey(), qRound64(dpr * 64));
    auto it = overlays_.find(&o);
    if (it != overlays_.end() && it->key == key) {
        it->seen = true;
        return &*it;
    }
    OverlayPicture pic;
    pic.key = key;
    pic.seen = true;
    pic.box = storyOverlayBox(o, d);
    // the overlay drawn turned, as the full paint turns it, into the box round its turned ink
    const QRectF ink = storyOverlayInk(o, d, pic.box);
    // Ink of 100 by 20 centred on the origin becomes 20 by 100 after a quarter turn. Rounding
    // outwards to whole pixels keeps soft edges inside the picture.
    pic.ink = QRectF(QTransform().rotate(degrees).mapRect(ink).toAlignedRect());
    // At ratio 2, 2048 by 2048 is exactly the limit and is still kept. Beyond it the old entry
    // goes and null tells paint() to draw the overlay itself.
    if (pic.ink.width() * pic.ink.height() * dpr * dpr > kOverlayPictureMaxPixels) {
        overlays_.remove(&o);
        return nullptr;
    }
    pic.image = QImage(std::max(1, int(std::ceil(pic.ink.width() * dpr))), std::max(1, int(std::ceil(pic.ink.height() * dpr))),
                       QImage::Format_ARGB32_Premultiplied);
    pic.image.setDevicePixelRatio(dpr);
    pic.image.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is moved into the hash.
        QPainter ip(&pic.image);
        ip.setRenderHint(QPainter::Antialiasing, true);
        ip.setRenderHint(QPainter::SmoothPixmapTransform, true);
        ip.setRenderHint(QPainter::TextAntialiasing, true);
        ip.translate(-pic.ink.topLeft());
        ip.rotate(degrees);
        paintStoryOverlayBody(ip, o, d);
    }
    ++counts_.overlays;
    // The pointer leads into the hash, and a later insert may move entries, so use it before
    // asking for the next overlay.
    return &*overlays_.insert(&o, std::move(pic));
}

void StoryEditPainter::paint(QPainter& p, StoryEditItem& item, const StoryGeo& geo, const StoryOverlay* selected) {
    if (item.image.isNull() || geo.view.isEmpty()) return;
    const double dpr = editPaintRatio(p);
    const QRect area = geo.view.toAlignedRect();

    // the filtered photo at this size (a new filter, turn, crop, size or ratio makes it anew)
    const QImage& filtered = item.filteredImage();
    const QRectF& F = geo.full;
    const QRectF& V = geo.view;
    const size_t photoKey = qHashMulti(size_t(0), filtered.cacheKey(), item.quarterTurns, F.x(), F.y(), F.width(), F.height(), V.x(),
                                       V.y(), V.width(), V.height(), dpr);
    if (photoKey != photoKey_ || photo_.isNull() || area != area_) {
        area_ = area;
        photo_ = layerImage(dpr);
        photo_.fill(Qt::transparent);
        QPainter lp(&photo_);
        beginLayer(lp, geo);
        paintStoryPhoto(lp, item, geo);
        photoKey_ = photoKey;
        mosaicKey_ = 0;
        ++counts_.photo;
    }

    // the pixelation layer over it
    const bool hasMosaic = storyHasMosaic(item);
    // Only pixelation strokes are mixed in, so a new pen stroke leaves this layer as it is.
    size_t mosaicKey = qHashMulti(photoKey, hasMosaic, item.mosaic.cacheKey());
    if (hasMosaic)
        for (const StoryStroke& s : item.strokes)
            if (s.kind == QLatin1String("mosaic")) mosaicKey = editStrokeHash(s, mosaicKey);
    if (mosaicKey != mosaicKey_ || mosaic_.isNull()) {
        if (hasMosaic) {
            mosaic_ = photo_.copy();
            mosaic_.setDevicePixelRatio(dpr);
            QPainter lp(&mosaic_);
            beginLayer(lp, geo);
            paintStoryMosaic(lp, item, geo);
            ++counts_.mosaic;
        } else {
            // Implicit sharing: without pixelation this costs no second set of pixels.
            mosaic_ = photo_;
        }
        mosaicKey_ = mosaicKey;
    }

    // The strokes: all but the newest in the picture, unless the newest is pixelation (already
    // in the layer below). The newest may still be growing under the pointer, so it is drawn live.
    const qsizetype n = item.strokes.size();
    // With three strokes, a pen stroke last gives kept = 2 and one live stroke; pixelation last
    // gives kept = 3 and none.
    const qsizetype kept = n > 0 && item.strokes.last().kind != QLatin1String("mosaic") ? n - 1 : n;
    // prefix[i] covers the first i strokes, so a single lookup tells whether those already in the
    // picture are unchanged.
    std::vector<size_t> prefix;
    prefix.reserve(size_t(n) + 1);
    prefix.push_back(kStrokeSeed);
    for (const StoryStroke& s : item.strokes) prefix.push_back(editStrokeHash(s, prefix.back()));
    // The count test must precede the lookup to keep the index in range. Taking away one of 5 pen
    // strokes lowers kept to 3 while the picture holds 4, so it is made anew: painted strokes
    // cannot be lifted out.
    const bool extendable = !strokes_.isNull() && strokesBase_ == mosaicKey_ && strokeCount_ <= kept &&
                            prefix[size_t(strokeCount_)] == strokePrefix_;
    if (!extendable) {
        strokes_ = mosaic_;
        if (kept > 0) {
            strokes_ = mosaic_.copy();
            strokes_.setDevicePixelRatio(dpr);
            QPainter lp(&strokes_);
            beginLayer(lp, geo);
            paintStoryStrokes(lp, item, geo, 0, kept);
        }
        ++counts_.strokes;
    } else if (strokeCount_ < kept) {
        // With no strokes kept earlier, this image still shares its pixels with mosaic_ and needs
        // its own before being painted on.
        if (!strokes_.isDetached()) {
            strokes_ = strokes_.copy();
            strokes_.setDevicePixelRatio(dpr);
        }
        QPainter lp(&strokes_);
        beginLayer(lp, geo);
        paintStoryStrokes(lp, item, geo, strokeCount_, kept);
        ++counts_.strokesAdded;
    }
    strokesBase_ = mosaicKey_;
    strokeCount_ = kept;
    strokePrefix_ = prefix[size_t(kept)];

    p.save();
    p.drawImage(QPointF(area_.topLeft()), strokes_);
    p.setClipRect(V);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    paintStoryStrokes(p, item, geo, kept, n);

    const double g = geo.g();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);  // pictures are copied at whole pixels
    // Mark and sweep: overlayPicture() sets the flag again for those in use, and removeIf below
    // drops the rest, so deleted overlays leave no entries behind.
    for (OverlayPicture& pic : overlays_) pic.seen = false;
    for (const StoryOverlayPtr& op : item.overlays) {
        if (!op) continue;
        StoryOverlay& o = *op;
        const double d = o.size * g;
        const QPointF c = geo.toCanvas(o.position);
        const double degrees = storyRadiansToDegrees(o.rotation);
        const OverlayPicture* pic = overlayPicture(o, d, degrees, dpr);
        p.save();
        p.translate(c);
        QSizeF box;
        if (pic) {
            p.drawImage(pic->ink.topLeft(), pic->image);
            box = pic->box;
        } else {
            box = storyOverlayBox(o, d);
        }
        // The picture already contains the turn, so it is drawn before this rotation. The directly
        // drawn body and the selection frame need it.
        p.rotate(degrees);
        if (!pic) paintStoryOverlayBody(p, o, d);
        if (selected == &o) paintStorySelection(p, box);
        p.restore();
        o.hitRect = storyOverlayHitRect(c, box);
    }
    overlays_.removeIf([](const QHash<const StoryOverlay*, OverlayPicture>::iterator& it) { return !it->seen; });
    p.restore();
}

}  // namespace quilta
