// The view kept between frames. Over an opaque backdrop the world is drawn on a picture of the
// view that stays from one frame to the next; a frame compares its items with the last frame's
// and draws again only the parts of the picture where something changed (a character that
// moved, a screen that ticked, a particle, the light map, the veil, the sky), then copies the
// picture to the device. What paints every pixel (size, zoom, camera, the bake, the dusk tint's
// colour) is compared first: when any of it changed, the whole picture is drawn as before. A part
// is drawn with the same operations in the same order as the whole, so the pixels are the same
// (within a shade where a smooth draw is cut at the part's edge).
#include "office/view/office_painter.h"
#include "office/view/painter_kept_p.h"
#include "office/view/painter_direct_blit.h"
#include "office/view/painter_fast.h"
#include "office/view/painter_pixels.h"
#include "office/view/painter_scaled_copy.h"
#include "office/view/painter_scroll.h"
#include "office/view/painter_unfold.h"

#include "office/overlay/office_labels.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace quilta::office {

using namespace Qt::Literals::StringLiterals;

namespace {

// The kept view serves a painter on an opaque backdrop, unclipped, untransformed, at full opacity,
// in source-over.
bool keptViewServes(const QPainter& p, const OfficePaintInput& in) {
    return in.images->keepView && in.backdrop && (*in.backdrop >> 24) == 255 && p.device() && !p.hasClipping() &&
           p.worldTransform().isIdentity() && p.opacity() == 1 && p.compositionMode() == QPainter::CompositionMode_SourceOver;
}

}  // namespace

// One frame of the kept view, as paintKept works it out step by step.
struct OfficePainter::KeptFrame {
    const OfficePaintInput& in;
    OfficeFrameImages& im;
    OfficeKeptView& k;
    double z = 1, dpr = 1;
    QSize pixels;
    bool pixelPerfect = false;
    // The view's corner in world pixels.
    double left = 0, top = 0;
    // What paints the whole view, and what changes in places: the sky's bands and daylight, the
    // dark rooms.
    OfficeKeptView::Whole whole;
    std::vector<quint32> sky;
    double daylight = -1;
    std::vector<QRect> darkRooms;
    // Only the camera moved since the last frame (by `shift` device pixels); only parts are drawn.
    bool moved = false, part = false;
    QPoint shift;
    // The picture the world is drawn on (the view itself, or at the pixel-perfect zoom the picture
    // of one pixel per world pixel that is then enlarged onto the view) and the painter on it.
    QImage* target = nullptr;
    std::optional<QPainter> tp;
    // The items' hashes and pixels, the moving lights (pixels and looks) and the marker's pixels.
    std::vector<size_t> hashes;
    std::vector<QRect> boxes;
    QTransform dt;
    std::vector<std::pair<QRect, quint64>> lights;
    QRect marker;
    // What is drawn again, and the view's pixels that changed.
    std::vector<QRect> dirty, onView;
    bool shownAlready = false, panned = false;
    QElapsedTimer lap;

    explicit KeptFrame(const OfficePaintInput& input) : in(input), im(*input.images), k(input.images->kept) {}
    void begin() {
        tp.emplace(target);
        if (pixelPerfect) {
            tp->translate(-std::floor(left), -std::floor(top));
        } else {
            tp->scale(z, z);
            tp->translate(-left, -top);
            officeSnapToDevicePixels(*tp);
        }
    }
    QRect boxOf(const OfficePaintItem& it) const {
        if (it.w > 0) return kept::deviceBox(dt, it.x, it.y, it.w, it.h);
        const auto f = in.frames->constFind(it.key);
        return f == in.frames->constEnd() ? QRect() : kept::deviceBox(dt, it.x, it.y, f->w, f->h);
    }
};

bool OfficePainter::paintKept(QPainter& p, const OfficePaintInput& in) {
    if (!keptViewServes(p, in)) {
        in.images->kept.clear();
        return false;
    }
    const double dpr = p.device()->devicePixelRatioF() > 0 ? p.device()->devicePixelRatioF() : 1;
    const QSize pixels(int(std::ceil(in.size.width() * dpr)), int(std::ceil(in.size.height() * dpr)));
    if (pixels.isEmpty()) return false;
    KeptFrame f(in);
    f.z = in.zoom;
    f.dpr = dpr;
    f.pixels = pixels;
    f.pixelPerfect = f.z >= kPixelPerfectZoom;
    f.left = left;
    f.top = top;
    keptWhole(f);
    keptPlan(f);
    keptItems(f);
    f.lap.start();
    if (f.part && f.moved) keptPanned(f);
    if (f.part) {
        keptChanged(f);
        keptDrawParts(p, f);
    } else {
        keptDrawWhole(f);
    }
    keptShow(p, f);
    keptRemember(f);
    return true;
}

void OfficePainter::keptWhole(KeptFrame& f) {
    // What paints the whole view. The light map and the veil are brought up to date first (an
    // equal new one keeps the old picture).
    const OfficePaintInput& in = f.in;
    OfficeKeptView::Whole& whole = f.whole;
    whole.pixels = f.pixels;
    whole.dpr = f.dpr;
    whole.zoom = f.z;
    whole.left = left;
    whole.top = top;
    whole.backdrop = *in.backdrop;
    whole.bg = in.bg->cacheKey();
    whole.skyNight = in.skyNight ? in.skyNight->cacheKey() : 0;
    whole.skyDay = in.skyDay ? in.skyDay->cacheKey() : 0;
    whole.atlas = in.atlas->front().cacheKey();
    whole.frames = in.frames;
    whole.skyW = in.skyW;
    whole.tint = officeDuskTint(in.env) ? officeDuskTint(in.env)->rgba() : 0;
    whole.glow = in.frames->contains(u"glow"_s);
    if (whole.glow) updateLightMap(in);
    whole.veiled = in.env.darkness >= 0.02;
    if (whole.veiled) officeVeil(f.im, *in.world, in.env.darkness, in.t);
    if (top < 48) f.sky = officeSkyBands(in.env);
    f.daylight = top < 48 ? in.env.daylight : -1;
    if (!whole.veiled)
        for (const ORoom& r : in.world->rooms)
            if (r.dark) f.darkRooms.push_back(QRect(r.x, r.y, r.w, r.h));
}

void OfficePainter::keptPlan(KeptFrame& f) {
    const OfficePaintInput& in = f.in;
    OfficeFrameImages& im = f.im;
    OfficeKeptView& k = f.k;
    // Both pictures have room around them for the camera to pan over (see OfficeScrollPicture).
    if (!k.viewRoom.fit(k.view, f.pixels, int(std::ceil(k.room * f.dpr)), f.dpr)) k.valid = false;
    if (f.pixelPerfect) {
        const QSize frameSize(int(std::ceil(right - left + 2)), int(std::ceil(bottom - top + 2)));
        if (!k.frameRoom.fit(im.frameImg, frameSize, int(std::ceil(k.room / f.z)), 1)) k.valid = false;
    }
    // Parts are drawn from the fourth frame at rest: by then every sprite in view that stays at
    // its place is drawn from its copy (which may differ by a shade from its first draws).
    // When only the camera moved, the kept picture moves with it by whole pixels (the world lies
    // on whole pixels of the picture drawn on, and a scaled sprite's copy is kept per place
    // between pixels) and what came into view is drawn as a part.
    f.moved = k.valid && !(f.whole == k.whole) && f.whole.samePaint(k.whole);
    k.resting = k.valid && (f.moved || f.whole == k.whole) ? k.resting + 1 : 0;
    f.part = k.resting >= 3 || f.moved;
    f.target = f.pixelPerfect ? &im.frameImg : &k.view;
    if (!f.part) return;
    // Parts can be drawn only from copies made on an earlier frame: a copy made now may differ by
    // a shade from what is on the picture.
    f.begin();
    const QRectF visible(left - 2, top - 2, right - left + 4, bottom - top + 4);
    const QTransform dt = f.tp->deviceTransform();
    const bool scaled = dt.m11() != 1 || dt.m22() != 1;
    const QRectF bgExtent(0, 0, in.bg->width(), in.bg->height());
    const QRectF worldExtent(0, 0, in.world->W * 16, 1152);
    // The light map and the veil may be new: their copies are made at the old copies' place.
    const auto drawVeil = [&im, &worldExtent](QPainter& q) {
        q.setRenderHint(QPainter::SmoothPixmapTransform, false);
        q.drawImage(worldExtent, im.veilImg, QRectF(0, 0, im.veilImg.width(), im.veilImg.height()));
    };
    const auto drawMap = [&im, &worldExtent](QPainter& q) {
        q.setRenderHint(QPainter::SmoothPixmapTransform, true);
        q.drawImage(worldExtent, im.lightImg);
    };
    const qint64 veilCopy = im.veilCopy.img.cacheKey(), lightCopy = im.lightCopy.img.cacheKey();
    QPainter& tp = *f.tp;
    f.part = (!scaled || bgPart(in).isEmpty() || officeScaledCopyServes(tp, im.bgCopy, f.whole.bg, bgExtent, bgPart(in))) &&
             (!f.whole.veiled || officePrepareScaledCopy(tp, im.veilCopy, im.veilImg.cacheKey(), worldExtent, visible, drawVeil)) &&
             (!f.whole.glow || officePrepareScaledCopy(tp, im.lightCopy, im.lightImg.cacheKey(), worldExtent, visible, drawMap));
    if (f.part && f.moved) {
        // A copy made at another place for the new view, or a move past the picture: the whole
        // picture is drawn again.
        f.shift = QPoint(int(std::round(dt.dx())), int(std::round(dt.dy()))) - k.origin;
        // The world's origin must lie on exactly whole pixels (it may not at some pixel ratios).
        const bool onWholePixels = dt.dx() == std::round(dt.dx()) && dt.dy() == std::round(dt.dy());
        f.part = onWholePixels && im.veilCopy.img.cacheKey() == veilCopy && im.lightCopy.img.cacheKey() == lightCopy &&
                 std::abs(f.shift.x()) < f.target->width() / 2 && std::abs(f.shift.y()) < f.target->height() / 2;
    }
}

void OfficePainter::keptItems(KeptFrame& f) {
    f.hashes.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) f.hashes[i] = officeItemHash(items[i]);
    f.boxes.resize(items.size());
    if (!f.tp) f.begin();
    f.dt = f.tp->deviceTransform();
    // The moving lights: their pixels and what they look like.
    for (const OLight& l : f.in.world->lights) {
        if (l.kind != u"dyn"_s || !(l.power > 0)) continue;
        f.lights.push_back({kept::deviceBox(f.dt, l.x - l.r, l.y - l.r, 2 * l.r, 2 * l.r), qHashMulti(0, l.power, l.color, l.x, l.y, l.r)});
    }
    f.marker = kept::markerBox(f.dt, f.in.selected);
}

void OfficePainter::keptPanned(KeptFrame& f) {
    OfficeKeptView& k = f.k;
    // The kept picture, and where its items, lights and marker were, move with the camera.
    if (!f.shift.isNull()) {
        // The painter lets go of the picture while it moves over its room.
        f.tp.reset();
        (f.pixelPerfect ? k.frameRoom : k.viewRoom).shift(*f.target, f.shift);
        f.begin();
    }
    const QPoint shift = f.shift;
    for (QRect& r : k.boxes) r.translate(shift);
    for (auto& l : k.lights) l.first.translate(shift);
    k.marker.translate(shift);
    // What came into view. The pixel-perfect picture is a little larger than the view, which lies
    // between its pixels: what ends at the view's edge (the background, the veil, the tint) ends
    // there inside the picture, so a few pixels along its old edges go again too.
    const QRect all = f.target->rect(), was = all.translated(shift);
    std::vector<QRect> news{QRect(0, 0, shift.x(), all.height()), QRect(all.width() + shift.x(), 0, -shift.x(), all.height()),
                            QRect(0, 0, all.width(), shift.y()), QRect(0, all.height() + shift.y(), all.width(), -shift.y())};
    if (f.pixelPerfect) {
        constexpr int kEdge = 4;
        news.insert(news.end(), {QRect(was.left(), was.top(), was.width(), kEdge), QRect(was.left(), was.bottom() - kEdge + 1, was.width(), kEdge),
                                 QRect(was.left(), was.top(), kEdge, was.height()), QRect(was.right() - kEdge + 1, was.top(), kEdge, was.height())});
    }
    for (const QRect& r : news)
        if (!(r & all).isEmpty()) f.dirty.push_back(r & all);
    // The sky's bands start and end with the view: the old ones and the new ones.
    const OfficeKeptView::Whole& last = k.whole;
    const double lastRight = last.left + (right - left);
    if (last.top < 48) f.dirty.push_back(kept::deviceBox(f.dt, std::max(last.left, 0.0), 0, lastRight - std::max(last.left, 0.0), 48));
    if (top < 48) f.dirty.push_back(kept::deviceBox(f.dt, std::max(left, 0.0), 0, right - std::max(left, 0.0), 48));
    ++k.shiftFrames;
}

void OfficePainter::keptChanged(KeptFrame& f) {
    const OfficeFrameImages& im = f.im;
    const OfficeKeptView& k = f.k;
    const QTransform& dt = f.dt;
    std::vector<QRect>& dirty = f.dirty;
    const std::vector<QRect> changedItems =
        officeItemChanges(k.items, k.hashes, k.boxes, items, f.hashes, f.boxes, [&f](const OfficePaintItem& it) { return f.boxOf(it); });
    dirty.insert(dirty.end(), changedItems.begin(), changedItems.end());
    // The sky, the light map, the veil and the dark rooms where they changed.
    if (top < 48 && (f.sky != k.sky || f.daylight != k.daylight)) dirty.push_back(kept::deviceBox(dt, std::max(left, 0.0), 0, right - left, 48));
    if (f.whole.glow && im.lightImg.cacheKey() != k.light.cacheKey()) {
        // Smoothly enlarged four times: a changed pixel reaches one pixel around it.
        for (const QRect& r : kept::changedBlocks(k.light, im.lightImg, 8))
            dirty.push_back(kept::deviceBox(dt, (r.x() - 1) * 4.0, (r.y() - 1) * 4.0, (r.width() + 2) * 4.0, (r.height() + 2) * 4.0));
    }
    if (f.whole.veiled && im.veilImg.cacheKey() != k.veil.cacheKey())
        for (const QRect& r : kept::changedBlocks(k.veil, im.veilImg, 4))
            dirty.push_back(kept::deviceBox(dt, r.x() * 16.0, r.y() * 16.0, r.width() * 16.0, r.height() * 16.0));
    if (f.darkRooms != k.darkRooms) {
        for (const std::vector<QRect>* rooms : {&std::as_const(f.darkRooms), &k.darkRooms})
            for (const QRect& r : *rooms)
                if (std::find(f.darkRooms.begin(), f.darkRooms.end(), r) == f.darkRooms.end() ||
                    std::find(k.darkRooms.begin(), k.darkRooms.end(), r) == k.darkRooms.end())
                    dirty.push_back(kept::deviceBox(dt, r.x() * 16.0, r.y() * 16.0, r.width() * 16.0, r.height() * 16.0));
    }
    if (f.lights != k.lights) {
        for (const auto& l : f.lights) dirty.push_back(l.first);
        for (const auto& l : k.lights) dirty.push_back(l.first);
    }
    if (!f.marker.isEmpty() || !k.marker.isEmpty()) {
        dirty.push_back(f.marker);
        dirty.push_back(k.marker);
    }
    // A glow or the sky touched anywhere is drawn again whole: a smooth draw cut at the edge of a
    // part may sample a shade apart from the whole draw.
    bool grew = true;
    while (grew) {
        grew = false;
        for (const auto& l : f.lights) {
            if (std::find(dirty.begin(), dirty.end(), l.first) != dirty.end()) continue;
            if (std::any_of(dirty.begin(), dirty.end(), [&](const QRect& d) { return d.intersects(l.first); })) {
                dirty.push_back(l.first);
                grew = true;
            }
        }
    }
    if (top < 48) {
        const QRect skyBox = kept::deviceBox(dt, std::max(left, 0.0), 0, right - left, 48);
        if (std::any_of(dirty.begin(), dirty.end(), [&](const QRect& d) { return d.intersects(skyBox); })) dirty.push_back(skyBox);
    }
}

void OfficePainter::keptDrawParts(QPainter& p, KeptFrame& f) {
    OfficeFrameImages& im = f.im;
    OfficeKeptView& k = f.k;
    const std::vector<QRect> parts = kept::partsOf(f.dirty, f.target->size());
    qint64 area = 0;
    for (const QRect& r : parts) area += qint64(r.width()) * r.height();
    k.share = double(area) / (double(f.target->width()) * f.target->height());
    k.lastWhole = false;
    ++k.partFrames;
    if (!parts.empty()) drawParts(*f.tp, f.in, parts, f.boxes);
    f.tp.reset();
    if (!f.pixelPerfect) f.onView = f.moved ? std::vector<QRect>{k.view.rect()} : parts;
    if (f.pixelPerfect && f.moved && !deviceKeeps_) {
        // All of the view is enlarged again, here straight onto the device (the kept view is
        // enlarged again on the next frame).
        enlargePan(p, f.in, parts);
        f.panned = true;
        k.viewStale = true;
        f.shownAlready = true;
    } else if (f.pixelPerfect && (f.moved || k.viewStale)) {
        QPainter vp(&k.view);
        enlarge(vp, im.frameImg, f.z, nullptr, true);
        k.viewStale = false;
        f.onView = {k.view.rect()};
    } else if (f.pixelPerfect && !parts.empty()) {
        // The changed parts enlarged onto the view.
        QPainter vp(&k.view);
        const double ox = std::floor(left) - left, oy = std::floor(top) - top, s = f.z * f.dpr;
        for (const QRect& r : parts) {
            // A pixel to spare, and one for the place rounded to whole device pixels.
            const QRect enlarged(QPoint(int(std::floor((r.left() + ox) * s)) - 2, int(std::floor((r.top() + oy) * s)) - 2),
                                 QPoint(int(std::ceil((r.right() + 1 + ox) * s)) + 2, int(std::ceil((r.bottom() + 1 + oy) * s)) + 2));
            const QRect shown = enlarged & k.view.rect();
            enlarge(vp, im.frameImg, f.z, &shown, true);
            f.onView.push_back(shown);
        }
    }
}

void OfficePainter::keptDrawWhole(KeptFrame& f) {
    OfficeKeptView& k = f.k;
    for (size_t i = 0; i < items.size(); ++i) f.boxes[i] = f.boxOf(items[i]);
    f.tp.reset();
    f.target->fill(QColor::fromRgba(*f.in.backdrop));
    f.begin();
    drawWorld(*f.tp, f.in);
    f.tp.reset();
    if (f.pixelPerfect) {
        QPainter vp(&k.view);
        enlarge(vp, f.im.frameImg, f.z, nullptr, true);
    }
    f.onView = {k.view.rect()};
    k.viewStale = false;
    k.lastWhole = true;
    k.share = 1;
    ++k.wholeFrames;
}

void OfficePainter::keptShow(QPainter& p, KeptFrame& f) {
    const OfficeKeptView& k = f.k;
    const double drawn = f.lap.nsecsElapsed() / 1e6;
    // A device that kept the last frame (the kept screen) takes only what changed.
    keptShown_ = true;
    if (deviceKeeps_) {
        // The kept screen puts these on itself, with what goes on again over them.
        shown_ = f.onView;
    } else if (f.shownAlready) {
        shown_ = {k.view.rect()};
    } else {
        shown_ = {k.view.rect()};
        kept::showOnDevice(p, k.view, nullptr);
    }
    if (!k.lastWhole) {
        split = {};
        split.parts = drawn;
    } else {
        split.parts = 0;
    }
    split.show = f.lap.nsecsElapsed() / 1e6 - drawn;
}

void OfficePainter::keptRemember(KeptFrame& f) {
    OfficeFrameImages& im = f.im;
    OfficeKeptView& k = f.k;
    k.whole = std::move(f.whole);
    k.valid = true;
    k.sky = std::move(f.sky);
    k.daylight = f.daylight;
    k.light = k.whole.glow ? im.lightImg : QImage();
    k.veil = k.whole.veiled ? im.veilImg : QImage();
    k.darkRooms = std::move(f.darkRooms);
    k.items = items;
    k.hashes = std::move(f.hashes);
    k.boxes = std::move(f.boxes);
    k.lights = std::move(f.lights);
    k.marker = f.marker;
    k.origin = QPoint(int(std::round(f.dt.dx())), int(std::round(f.dt.dy())));
    if (!f.panned) k.wideValid = false;
}

void OfficePainter::enlargePan(QPainter& p, const OfficePaintInput& in, const std::vector<QRect>& parts) {
    OfficeFrameImages& im = *in.images;
    OfficeKeptView& k = im.kept;
    const QImage& frame = im.frameImg;
    QRect bounds;
    QImage* device = officeRasterImage(p, &bounds);
    const QTransform dt = p.deviceTransform();
    const bool whole = std::abs(dt.dx() - std::round(dt.dx())) < 1e-6 && std::abs(dt.dy() - std::round(dt.dy())) < 1e-6;
    if (!device || dt.type() > QTransform::TxScale || dt.m11() != dt.m22() || !(dt.m11() > 0) || !whole) {
        k.wideValid = false;
        enlarge(p, frame, in.zoom, nullptr, true);
        return;
    }
    // The wide picture: the view's device columns, the kept picture's rows.
    const double s = in.zoom * dt.m11();
    const QPoint to(int(std::round(dt.dx())), int(std::round(dt.dy())));
    const QSize size(int(std::ceil(in.size.width() * dt.m11())), frame.height());
    const int atX = int(std::lround(left * s - dt.dx())) + to.x(), atY = int(std::lround(top * s - dt.dy())) + to.y();
    const int frameX = int(std::floor(left)), frameY = int(std::floor(top));
    const int margin = int(std::ceil(k.room * dt.m11()));
    const bool kept = k.wideRoom.fit(k.wide, size, margin, 1) && k.wideValid && k.wideS == s;
    const QRect all = k.wide.rect();
    if (kept) {
        // Its pixels move with the view; what came in at the edges is widened, and so are the
        // parts of the kept picture drawn again.
        const QPoint by(k.wideX - atX, k.wideY - frameY);
        if (std::abs(by.x()) >= size.width() || std::abs(by.y()) >= size.height()) {
            officeWiden(k.wide, frame, frameX, atX, s, all);
        } else {
            k.wideRoom.shift(k.wide, by);
            const QRect came[] = {QRect(0, 0, by.x(), size.height()), QRect(size.width() + by.x(), 0, -by.x(), size.height()),
                                  QRect(0, 0, size.width(), by.y()), QRect(0, size.height() + by.y(), size.width(), -by.y())};
            for (const QRect& r : came)
                if (!r.isEmpty()) officeWiden(k.wide, frame, frameX, atX, s, r & all);
            for (const QRect& r : parts) {
                const int x0 = int(std::floor((frameX + r.left()) * s)) - atX - 1;
                const int x1 = int(std::ceil((frameX + r.right() + 1) * s)) - atX + 1;
                officeWiden(k.wide, frame, frameX, atX, s, QRect(x0, r.top(), x1 - x0 + 1, r.height()) & all);
            }
            ++k.wideFrames;
        }
    } else {
        officeWiden(k.wide, frame, frameX, atX, s, all);
    }
    k.wideValid = true;
    k.wideX = atX;
    k.wideY = frameY;
    k.wideS = s;
    // The rows go onto the device once the overlay that goes over them is known (paint); the
    // helpers start on them now.
    unfold_ = Unfold{device, to, bounds, std::make_shared<OfficeUnfoldJob>(*device, to, k.wide, frameY, atY, s, bounds)};
}

bool OfficePainter::finishUnfold(QPainter& p, const OfficePaintInput& in, const std::vector<OfficeScreenBlit>* over) {
    if (!unfold_) return false;
    const Unfold u = *unfold_;
    unfold_.reset();
    const OfficeKeptView& k = in.images->kept;
    const QRect area = u.bounds & u.device->rect() & QRect(u.to, QSize(k.wide.width(), u.device->height()));
    std::vector<OfficeDirectBlit> direct;
    bool along = over && !area.isEmpty();
    if (along) {
        direct.reserve(over->size());
        for (const OfficeScreenBlit& b : *over) {
            OfficeDirectBlit d;
            if (!officeDirectBlit(p, b, d) || (d.src && (d.pixels.top() < area.top() || d.pixels.bottom() > area.bottom()))) {
                along = false;
                break;
            }
            if (d.src) direct.push_back(d);
        }
    }
    QElapsedTimer lap;
    lap.start();
    u.job->finish(along ? &direct : nullptr);
    split.parts += lap.nsecsElapsed() / 1e6;
    return along;
}

// ---- the kept screen: the kept view with the plates, name tags, balloons and the view's controls
// over it, brought up to date frame by frame like the kept view itself (only the places that
// changed are put on again), and copied onto the window where it changed.

namespace {

// Whole device pixels under logical rectangles, with a pixel to spare (smooth edges).
std::vector<QRect> devicePixels(const std::vector<QRectF>& rects, double dpr, const QRect& within) {
    std::vector<QRect> out;
    for (const QRectF& r : rects) {
        const QRect d = QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr).toAlignedRect().adjusted(-1, -1, 1, 1) & within;
        if (!d.isEmpty()) out.push_back(d);
    }
    return out;
}

}  // namespace

void officeShowScreen(QPainter& p, const QImage& screen, const QRegion& region) {
    const double dpr = screen.devicePixelRatio();
    QPaintEngine* engine = p.paintEngine();
    QPaintDevice* device = engine && engine->type() == QPaintEngine::Raster ? engine->paintDevice() : nullptr;
    auto* image = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    const QTransform dt = p.deviceTransform();
    const bool whole = std::abs(dt.dx() - std::round(dt.dx())) < 1e-6 && std::abs(dt.dy() - std::round(dt.dy())) < 1e-6;
    if (!image || (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32) ||
        p.hasClipping() || dt.type() > QTransform::TxScale || dt.m11() != dpr || dt.m22() != dpr || !whole) {
        // The painter copies it, kept to the region.
        p.save();
        p.setClipRegion(region);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPointF(0, 0), screen);
        p.restore();
        return;
    }
    // Straight into the device's pixels, inside the part being repainted.
    const int dx = int(std::round(dt.dx())), dy = int(std::round(dt.dy()));
    const QRegion system = engine->systemClip();
    const QRegion limit = system.isEmpty() ? QRegion(image->rect()) : system;
    for (const QRect& r : region) {
        const QRect pixels =
            QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr).toAlignedRect() & screen.rect();
        for (const QRect& allowed : limit) {
            const QRect to = pixels.translated(dx, dy) & allowed & image->rect();
            if (!to.isEmpty()) officeCopyPixels(*image, to.topLeft(), screen, to.translated(-dx, -dy));
        }
    }
}

QRegion OfficePainter::paintScreen(OfficeKeptScreen& screen, const OfficePaintInput& in,
                                    const std::function<std::vector<OfficeScreenBlit>()>& chrome) {
    const double dpr = in.dpr > 0 ? in.dpr : 1;
    const QSize pixels(int(std::ceil(in.size.width() * dpr)), int(std::ceil(in.size.height() * dpr)));
    if (screen.img.size() != pixels || screen.img.devicePixelRatio() != dpr) {
        screen.img = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        screen.img.setDevicePixelRatio(dpr);
        screen.valid = false;
    }
    const QRect all = screen.img.rect();
    const bool drawable = ready(in) && in.images;
    // The world first: on a screen that holds the last frame, the kept view puts only its
    // changed parts there.
    deviceKeeps_ = screen.valid;
    shown_.clear();
    keptShown_ = false;
    overlayDeferred_ = true;
    QPainter sp(&screen.img);
    if (!drawable) sp.fillRect(QRectF(QPointF(0, 0), in.size), QColor::fromRgba(in.backdrop.value_or(0xFF000000u)));
    else paint(sp, in);
    overlayDeferred_ = false;
    deviceKeeps_ = false;
    const bool partial = screen.valid && keptShown_;

    // What goes over it: plates and name tags, the balloons, then the view's controls.
    QElapsedTimer overlayTime;
    overlayTime.start();
    std::vector<OfficeScreenBlit> blits;
    std::vector<QRectF> balloonRects;
    const OfficeOverlayFrame f = overlayFrame(in);
    if (in.overlay && drawable) {
        in.overlay->recordTo = &blits;
        in.overlay->overlayLabels(sp, f);
        in.overlay->recordTo = nullptr;
        balloonRects = in.overlay->balloonRects(f);
    }
    const size_t overlayEnd = blits.size();
    if (chrome)
        for (OfficeScreenBlit& b : chrome()) blits.push_back(std::move(b));
    std::vector<OfficeKeptScreen::Put> puts;
    for (const OfficeScreenBlit& b : blits) {
        const std::vector<QRect> px = devicePixels({b.rect()}, dpr, all);
        const QRectF r = b.rect();
        puts.push_back({px.empty() ? QRect() : px.front(),
                        quint64(qHashMulti(0, b.img.cacheKey(), r.x(), r.y(), r.width(), r.height(), b.source.x(), b.source.y(),
                                           b.source.width(), b.source.height()))});
    }
    const std::vector<QRect> balloons = devicePixels(balloonRects, dpr, all);

    std::vector<char> redraw(blits.size(), partial ? 0 : 1);
    std::vector<QRect> changed;
    if (partial) {
        // Puts that are new, gone, moved or changed (matched in order: a put drawn in another
        // order counts as changed), and every balloon, old and new, are drawn again; so is any
        // put on a part drawn again (it must be drawn whole, over the kept view).
        std::vector<QRect> restore = shown_;
        std::vector<char> used(screen.puts.size(), 0);
        size_t from = 0;
        for (size_t i = 0; i < puts.size(); ++i) {
            size_t j = from;
            while (j < screen.puts.size() && !(screen.puts[j] == puts[i])) ++j;
            if (j < screen.puts.size()) {
                used[j] = 1;
                from = j + 1;
            } else {
                redraw[i] = 1;
                restore.push_back(puts[i].rect);
            }
        }
        for (size_t j = 0; j < screen.puts.size(); ++j)
            if (!used[j]) restore.push_back(screen.puts[j].rect);
        restore.insert(restore.end(), screen.balloons.begin(), screen.balloons.end());
        restore.insert(restore.end(), balloons.begin(), balloons.end());
        // The kept view goes back in whole squares (partsOf): a put that only shares a square with
        // a place taken back loses its pixels there too, so it is tested against the squares.
        std::vector<QRect> taken;
        for (const QRect& r : restore)
            if (const QRect q = kept::keptSquares(r, all); !q.isEmpty()) taken.push_back(q);
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t i = 0; i < puts.size(); ++i) {
                if (redraw[i] || puts[i].rect.isEmpty()) continue;
                if (std::any_of(taken.begin(), taken.end(), [&](const QRect& r) { return r.intersects(puts[i].rect); })) {
                    redraw[i] = 1;
                    restore.push_back(puts[i].rect);
                    taken.push_back(kept::keptSquares(puts[i].rect, all));
                    grew = true;
                }
            }
        }
        // The kept view where things go again (what it showed already is among them).
        changed = kept::partsOf(restore, all.size());
        if (drawable) kept::showOnDevice(sp, in.images->kept.view, &changed);
    } else {
        changed = {all};
    }
    for (size_t i = 0; i < overlayEnd; ++i)
        if (redraw[i]) officeDrawBlit(sp, blits[i]);
    if (in.overlay && drawable) in.overlay->screenOverlay(sp, f);
    for (size_t i = overlayEnd; i < blits.size(); ++i)
        if (redraw[i]) blits[i].draw(sp);
    sp.end();
    split.overlay = overlayTime.nsecsElapsed() / 1e6;
    screen.puts = std::move(puts);
    screen.balloons = balloons;
    screen.valid = true;
    qint64 area = 0;
    QRegion region;
    for (const QRect& r : changed) {
        area += qint64(r.width()) * r.height();
        region += QRectF(r.x() / dpr, r.y() / dpr, r.width() / dpr, r.height() / dpr).toAlignedRect();
    }
    screen.share = double(area) / (double(all.width()) * all.height());
    return region;
}

}  // namespace quilta::office
