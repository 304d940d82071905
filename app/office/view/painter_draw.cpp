// One frame of the scene painter: the item list in drawing order, then the raster work (sky,
// background, the atlas draw, night veil, lights, dusk tint), whole or only inside the parts the
// kept view draws again.
#include "office/view/office_painter.h"
#include "office/view/painter_fast.h"
#include "office/view/painter_kept_p.h"
#include "office/view/painter_pixels.h"
#include "office/view/painter_scaled_copy.h"
#include "office/view/painter_statics.h"
#include "office/view/painter_unfold.h"
#include "office/view/painter_walls.h"

#include "office/art/char_art.h"
#include "office/art/office_color.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace quilta::office {

// Kinds are compared with literals of known length: no length count at every comparison.
using namespace Qt::Literals::StringLiterals;

namespace {

// One moving thing waiting for its place among the statics, with `y` as its depth. buildItems sets
// one of the three pointers per entry. They point into the simulation's own lists, so an entry is
// good only while that call runs.
struct PaintDynamic {
    double y = 0;
    const OActor* actor = nullptr;
    const ORobot* robot = nullptr;
    const OCar* car = nullptr;
};

// fromRgba keeps the alpha byte; building a QColor straight from the number would make it opaque.
QColor paintArgb(quint32 argb) { return QColor::fromRgba(argb); }

}  // namespace

// Fills `items` back to front and sets left, top, right and bottom, which the drawing methods
// read, so it has to run before them. The list is emptied before the early return, so with no
// world or simulation it stays empty instead of keeping the last frame's items.
void OfficePainter::buildItems(const OfficePaintInput& in) {
    in_ = &in;
    items.clear();
    // A zoom of zero or less counts as 1, which keeps the divisions finite. The camera is the
    // middle of the view: 800 wide at zoom 2 with camX 500 gives viewW 400, left 300 and right
    // 700.
    const double z = in.zoom > 0 ? in.zoom : 1;
    const double viewW = in.size.width() / z, viewH = in.size.height() / z;
    left = in.camX - viewW / 2;
    top = in.camY - viewH / 2;
    right = left + viewW;
    bottom = top + viewH;
    if (!in.world || !in.sim) return;
    // Tests a box in world units against the view with a margin, wider at the top: a box that ends
    // 30 units above the view still counts, one that ends 40 above does not.
    const auto seen = [this](double bx, double by, double bw, double bh) {
        return bx < right + 8 && bx + bw > left - 8 && by < bottom + 8 && by + bh > top - 40;
    };
    const OSim& sim = *in.sim;
    const double t = in.t;

    // Windows, wall items and elevator cars lie behind everything else.
    OfficeWallItems(*this).walls(in);

    // Shadows under everything that moves.
    std::vector<PaintDynamic> dyn;
    // The shadow goes into the list at once while its actor waits in `dyn`, so shadows lie under
    // the statics and under everything that moves, whatever the depths are.
    for (const OActorP& a : sim.actors) {
        if (!a->visible || !seen(a->x - 10, a->y - 30, 20, 34)) continue;
        sprite(QStringLiteral("shadow"), a->x - 5, a->y - 3, 0x47140F1Eu);
        dyn.push_back({a->y, a.get(), nullptr, nullptr});
    }
    for (const ORobot& r : sim.robots)
        if (seen(r.x - 13, r.y - 19, 26, 22)) dyn.push_back({r.y, nullptr, &r, nullptr});
    for (const OCar& c : sim.cars)
        if (seen(c.x - 20, c.y - 20, 40, 24)) dyn.push_back({c.y, nullptr, nullptr, &c});
    // The merge below needs ascending y. Being stable, the sort leaves things at equal y in the
    // order they were added (actors, robots, cars), so they don't swap places from frame to frame.
    std::stable_sort(dyn.begin(), dyn.end(), [](const PaintDynamic& a, const PaintDynamic& b) { return a.y < b.y; });

    size_t next = 0;
    // One step of merging the movers into the statics: lists those not yet listed whose y is at
    // most `limit`. `next` only moves forward, so none is listed twice. With movers at 90, 100 and
    // 110 and a static of depth 100, the first two go under the static and the third waits. This
    // relies on `in.statics` coming in ascending depth.
    const auto dynUpTo = [&](double limit) {
        for (; next < dyn.size() && dyn[next].y <= limit; ++next) {
            const PaintDynamic& d = dyn[next];
            if (d.actor) {
                actor(*d.actor);
            } else if (d.robot) {
                const ORobot& r = *d.robot;
                // A forklift's picture follows its facing. Another robot alternates between two
                // pictures, changing four times a second: at t = 0.3, floor(1.2) % 2 picks picture
                // 1, at t = 0.5 picture 0.
                if (r.forklift)
                    sprite(r.facing < 0 ? QStringLiteral("forklift:-1") : QStringLiteral("forklift:1"), std::round(r.x - 13),
                         std::round(r.y - 19));
                else
                    sprite(QStringLiteral("robot:") + QString::number(((long long)std::floor(4 * t)) % 2), std::round(r.x - 7),
                         std::round(r.y - 8));
            } else if (d.car) {
                const OCar& c = *d.car;
                // The key joins the paint number and a direction taken from the lane: paint 2 in
                // lane 0 gives "car:2:-1", in lane 1 "car:2:1". A key the frame table lacks draws
                // nothing.
                sprite(QStringLiteral("car:") + QString::number(c.paint) + (c.lane < 1 ? QStringLiteral(":-1") : QStringLiteral(":1")),
                     std::round(c.x - 18), std::round(c.y - 16));
            }
        }
    };
    if (in.statics) {
        for (const OStatic& s : *in.statics) {
            if (s.obj) {
                const OObj& o = *s.obj;
                // A static out of view is passed over before dynUpTo runs. No mover is lost by
                // that: it comes out at the next static in view or at the final flush.
                if (o.floorDecor || o.hidden || !seen(o.x, o.y, o.w.value_or(40), 60)) continue;
                dynUpTo(o.depth);
                object(o, in.env, sim, t);
            } else if (s.door) {
                const ODoor& d = *s.door;
                if (!seen(d.x, d.y, d.w, d.h)) continue;
                dynUpTo(d.depth);
                door(d);
            }
        }
    }
    // Lists the movers in front of the last static. When there are no statics at all, this call
    // lists all the movers.
    dynUpTo(std::numeric_limits<double>::infinity());

    // Particles.
    for (const OParticle& p : sim.particles) {
        // A fade of zero would divide by zero; the tiny value keeps such a particle at full alpha
        // until its life is practically over. With life 0.2, fade 0.4 and alpha 0.8 the result is
        // 0.5 · 0.8 · 255 = 102.
        const double fade = p.fade > 0 ? p.fade : 1e-9;
        const int a = int(std::round(std::clamp(std::min(1.0, p.life / fade) * p.alpha, 0.0, 1.0) * 255));
        // Puts the particle's alpha in place of whatever alpha the colour word had.
        const auto word = [a](quint32 rgb) { return (quint32(a) << 24) | (rgb & 0xFFFFFFu); };
        // The sway comes from the remaining life plus the particle's own wobble, so it needs no
        // stored state. A kind that matches none of these branches draws nothing.
        if (p.kind == u"steam"_s) pixel(std::round(p.x + 1.5 * std::sin(6 * p.life + p.wobble)), std::round(p.y), word(0xFFFFFF));
        else if (p.kind == u"spark"_s) pixel(std::round(p.x), std::round(p.y), word(p.life > 0.2 ? 0xFFE27A : 0xFF8A3D));
        else if (p.kind == u"bit"_s) pixel(std::round(p.x), std::round(p.y), word(officeColourWord(p.color.value_or(QStringLiteral("#5af27a")))));
        else if (p.kind == u"z"_s) text(QStringLiteral("Z"), std::round(p.x + 2 * std::sin(3 * p.life)), std::round(p.y), word(0xCFE6FF));
        else if (p.kind == u"note"_s)
            text(p.text.value_or(QStringLiteral("!")), std::round(p.x), std::round(p.y), word(officeColourWord(p.color.value_or(QStringLiteral("#ffd08a")))));
    }
    // Status marks over agents and tasks.
    for (const OActorP& a : sim.actors) {
        // These marks come last in the list, so no furniture or particle covers them.
        if (!a->visible || (a->kind != u"agent"_s && a->kind != u"task"_s) || !seen(a->x - 10, a->y - 30, 20, 34)) continue;
        const double cx = std::round(a->x);
        // The bob is rounded apart from the position, so it is -1, 0 or 1 whole units. The actor's
        // phase keeps neighbours from moving in step.
        const double cy = std::round(a->y - 25) + std::round(1.2 * std::sin(a->phase + 3 * t));
        const quint32 c = officeColourWord(a->tagColor);
        // The three rectangles make a plus sign three units wide and high.
        rect(cx, cy - 4, 1, 1, c);
        rect(cx - 1, cy - 3, 3, 1, c);
        rect(cx, cy - 2, 1, 1, c);
    }
}

// Gives the frame multiplied by a tint, made once per key and tint and then kept. The pointer
// leads into the cache, and a later call may empty it, so use it before asking for another
// picture. Null when the frame's page is not in the atlas.
const QImage* OfficePainter::tintedFrame(const OfficePaintInput& in, const QString& key, const OFrame& f, quint32 argb) {
    const QString cacheKey = key + u'|' + QString::number(argb, 16);
    auto it = in.images->tinted.find(cacheKey);
    if (it != in.images->tinted.end()) return &*it;
    if (f.page < 0 || size_t(f.page) >= in.atlas->size()) return nullptr;
    QImage img = (*in.atlas)[size_t(f.page)].copy(f.x, f.y, f.w, f.h).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const quint32 ta = argb >> 24, tr = (argb >> 16) & 255u, tg = (argb >> 8) & 255u, tb = argb & 255u;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const quint32 v = line[x];
            // The pixels are premultiplied, so the colours take the tint's alpha as well as its
            // colour; without that they could exceed their own alpha. An opaque white pixel under
            // tint 0x80FF0000 becomes 0x80800000. The divisions round down.
            const quint32 a = (v >> 24) * ta / 255u;
            const quint32 r = ((v >> 16) & 255u) * tr / 255u * ta / 255u;
            const quint32 g = ((v >> 8) & 255u) * tg / 255u * ta / 255u;
            const quint32 b = (v & 255u) * tb / 255u * ta / 255u;
            line[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Past 512 pictures or 16 MiB the whole cache goes, not just its oldest entries. This happens
    // before the insert, so the picture being returned is not dropped with the rest.
    if (in.images->tinted.size() >= 512 || in.images->tintedBytes + img.sizeInBytes() > 16 * 1024 * 1024) {
        in.images->tinted.clear();
        in.images->tintedBytes = 0;
    }
    in.images->tintedBytes += img.sizeInBytes();
    it = in.images->tinted.insert(cacheKey, std::move(img));
    return &*it;
}

// Prepares the sprite cache and the direct pixel target, and must run before drawItem. The painter
// needs its final transform and no clip by then: the target reads the scale and offset here and
// gives up on a clipped painter.
void OfficePainter::beginAtlas(QPainter& p, const OfficePaintInput& in, bool smooth) {
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    OfficeFrameImages& im = *in.images;
    // Each frame of the atlas is drawn from its own small picture: a draw from a small image
    // costs the raster engine far less than one cut from a large atlas page.
    const qint64 atlasKey = in.atlas->empty() ? 0 : in.atlas->front().cacheKey();
    // Sprites are cached by name alone, so another atlas or frame table would bring up old
    // pictures under the same names. The scaled copies are keyed by those names too and go with
    // them.
    if (im.spritesFrom != atlasKey || im.spritesFrames != in.frames) {
        im.sprites.clear();
        im.fast.clearCopies();
        im.spritesFrom = atlasKey;
        im.spritesFrames = in.frames;
    }
    // Small fills and unscaled sprites go straight into the pixels when the device allows it.
    im.fast.begin(p);
}

// Draws one list entry as a plain fill, a tinted sprite or an untinted one, each first into the
// pixels directly and otherwise through the painter. `clip` acts on the painter's draws only; a
// caller that passes it must also give the fast target the same bounds, as drawParts does.
void OfficePainter::drawItem(QPainter& p, const OfficePaintInput& in, const OfficePaintItem& it, bool smooth, const QRect* clip) {
    static const QString white = QStringLiteral("white");
    OfficeFrameImages& im = *in.images;
    OfficeFastTarget& fast = im.fast;
    // A draw of the painter's own, kept to the part being drawn again.
    const auto clipped = [&p, clip](const auto& draw) {
        if (clip) officeClipToDevice(p, *clip);
        draw();
        // Left on, the clip would make officeRasterImage turn this painter down in later steps.
        if (clip) p.setClipping(false);
    };
    if (it.key == white) {
        if (fast.ok) fast.fill(it.x, it.y, it.w, it.h, it.argb);
        else clipped([&] { p.fillRect(QRectF(it.x, it.y, it.w, it.h), paintArgb(it.argb)); });
        return;
    }
    auto sprite = im.sprites.constFind(it.key);
    // The entry is stored even when the frame or its page is missing. Its null picture then
    // answers later lookups, and the item is skipped without searching the frame table again.
    if (sprite == im.sprites.constEnd()) {
        OfficeFrameImages::Sprite made;
        const auto f = in.frames->constFind(it.key);
        if (f != in.frames->constEnd() && f->page >= 0 && size_t(f->page) < in.atlas->size()) {
            made.frame = *f;
            made.img = (*in.atlas)[size_t(f->page)]
                           .toImage()
                           .copy(f->x, f->y, f->w, f->h)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        sprite = im.sprites.insert(it.key, made);
    }
    if (sprite->img.isNull()) return;
    const OFrame& f = sprite->frame;
    // Opaque white is the tint that changes nothing, so such items use the sprite as it is and
    // don't fill the tint cache.
    if (it.argb != 0xFFFFFFFFu) {
        const QImage* tp = tintedFrame(in, it.key, f, it.argb);
        // The two direct ways cover different cases: blit works only on an unscaled device,
        // drawScaled only on a scaled one whose scale rests. When both decline, as for a sprite
        // first met at this place, the painter draws it.
        if (!tp || (fast.ok && (fast.blit(it.x, it.y, *tp) || fast.drawScaled(it.key, it.argb, *tp, it.x, it.y, smooth))))
            return;
        clipped([&] { p.drawImage(QPointF(it.x, it.y), *tp); });
        return;
    }
    // Tint 0 in the key marks the copy of the untinted sprite.
    if (fast.ok && (fast.blit(it.x, it.y, sprite->img) || fast.drawScaled(it.key, 0, sprite->img, it.x, it.y, smooth)))
        return;
    clipped([&] { p.drawImage(QRectF(it.x, it.y, f.w, f.h), sprite->img, QRectF(0, 0, f.w, f.h)); });
}

void OfficePainter::drawAtlas(QPainter& p, const OfficePaintInput& in, bool smooth) {
    beginAtlas(p, in, smooth);
    for (const OfficePaintItem& it : items) drawItem(p, in, it, smooth, nullptr);
}

// Makes the night as a small picture with one pixel per 16-unit tile (72 rows for the world's 1152
// units) and keeps it for a second. A change of darkness or room light therefore shows up to a
// second late.
const QImage& officeVeil(OfficeFrameImages& images, const OWorld& world, double darkness, double t) {
    if (!images.veilImg.isNull() && t - images.veilT < 1) return images.veilImg;
    QImage img(world.W, 72, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(8, 10, 32, int(std::round(darkness * 255))));
    QPainter vp(&img);
    // Source mode makes a room's value replace the general darkness already filled in. Blended
    // over it, a lit room would come out darker than outdoors.
    vp.setCompositionMode(QPainter::CompositionMode_Source);
    for (const ORoom& r : world.rooms) {
        // Outdoors gets the full darkness, and a dark room counts as lit to at least 0.45. At
        // darkness 0.6, a room with light 1 gets 0.22 · 0.6 = 0.132, alpha 34, against 153
        // outdoors.
        const double e = r.outdoor ? 0 : r.dark ? std::max(r.light, 0.45) : r.light;
        const double a = std::clamp((1 - e * 0.78) * darkness, 0.0, 1.0);
        vp.fillRect(QRect(r.x, r.y, r.w, r.h), QColor(8, 10, 32, int(std::round(a * 255))));
    }
    vp.end();
    // An equal veil keeps the old picture (and the copies and the kept view made from it).
    if (img != images.veilImg) images.veilImg = std::move(img);
    // The time moves on even when the picture stayed the same, so the next rebuild is again a
    // second away.
    images.veilT = t;
    return images.veilImg;
}

void OfficePainter::drawNight(QPainter& p, const OfficePaintInput& in) {
    const OWorld& w = *in.world;
    const double darkness = in.env.darkness;
    // By day there is no veil, only a fixed shade over the dark rooms. drawParts repeats this
    // limit and this colour (as 0x4D060816), so a change here has to be made there too, or redrawn
    // parts will differ from their surroundings.
    if (darkness < 0.02) {
        for (const ORoom& r : w.rooms)
            if (r.dark) p.fillRect(QRectF(r.x * 16, r.y * 16, r.w * 16, r.h * 16), QColor(6, 8, 22, 77));
        return;
    }
    const QImage& veil = officeVeil(*in.images, w, darkness, in.t);
    const QRectF extent(0, 0, w.W * 16, 1152);
    const auto drawVeil = [&veil, &extent](QPainter& q) {
        q.setRenderHint(QPainter::SmoothPixmapTransform, false);
        q.drawImage(extent, veil, QRectF(0, 0, veil.width(), veil.height()));
    };
    // Like the light map, the veil changes at most once a second: its enlarged copy serves.
    const QRectF visible(left - 2, top - 2, right - left + 4, bottom - top + 4);
    // The copy is made with the same nearest-pixel drawing as the direct way, which keeps room
    // edges sharp. drawParts later reads this copy with the same two-unit margin around the view.
    if (!officeDrawScaledCopy(p, in.images->veilCopy, veil.cacheKey(), extent, visible, QPainter::CompositionMode_SourceOver,
                              drawVeil))
        drawVeil(p);
}

namespace {

// How strongly a light glows at this darkness (0: not at all).
double lightStrength(const OLight& l, double darkness) {
    // A monitor that is on glows even in full daylight: 0.22 at darkness 0, and 0.42 at 0.8.
    if (l.kind == u"monitor"_s) return l.refObj && l.refObj->screen != u"off"_s ? 0.25 * darkness + 0.22 : 0;
    if (l.kind == u"street"_s) return darkness > 0.2 ? 0.35 * darkness : 0;
    if (l.kind == u"ceiling"_s) return l.room && l.room->light > 0 && darkness > 0.2 ? 0.1 * darkness * l.room->light : 0;
    // Does not depend on darkness, and is positive exactly when the power is. drawParts relies on
    // that when it picks the glows by power alone.
    if (l.kind == u"dyn"_s) return 0.35 * l.power;
    return 0;
}

// Only monitors are narrowed. drawParts uses the plain radius for its moving lights' boxes, so a
// change for "dyn" must be made there as well.
double lightRadius(const OLight& l) { return l.kind == u"monitor"_s ? l.r * 0.8 : l.r; }

}  // namespace

// Collects the lights that stay in place into one picture at a quarter of the world's size (288
// rows for 1152 units), rebuilt at most once a second. Without a "glow" frame the map is left as
// it was.
void OfficePainter::updateLightMap(const OfficePaintInput& in) {
    OfficeFrameImages& im = *in.images;
    if (!im.lightImg.isNull() && in.t - im.lightT < 1) return;
    const auto glowIt = in.frames->constFind(QStringLiteral("glow"));
    if (glowIt == in.frames->constEnd()) return;
    const OFrame glow = *glowIt;
    const OWorld& w = *in.world;
    QImage img(w.W * 4, 288, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter lp(&img);
        // Lets the lights below be placed in world units although the picture is four times
        // smaller.
        lp.scale(0.25, 0.25);
        lp.setRenderHint(QPainter::SmoothPixmapTransform, true);
        lp.setCompositionMode(QPainter::CompositionMode_Plus);
        for (const OLight& l : w.lights) {
            // Moving lights would lag up to a second behind in this map; drawDynLights draws them
            // on each frame instead.
            if (l.kind == u"dyn"_s) continue;
            const double k = lightStrength(l, in.env.darkness);
            if (k <= 0) continue;
            const double r = lightRadius(l);
            // The tint is made opaque and the strength goes into the opacity, so one cached
            // picture per colour serves every strength.
            const QImage* tp = tintedFrame(in, QStringLiteral("glow"), glow, 0xFF000000u | (officeColourWord(l.color) & 0xFFFFFFu));
            if (!tp) continue;
            lp.setOpacity(std::clamp(k, 0.0, 1.0));
            lp.drawImage(QRectF(l.x - r, l.y - r, 2 * r, 2 * r), *tp, QRectF(0, 0, glow.w, glow.h));
        }
    }
    // An equal map keeps the old picture (and the copies and the kept view made from it).
    if (img != im.lightImg) im.lightImg = std::move(img);
    im.lightT = in.t;
}

// Draws the moving lights one by one. The caller sets the Plus mode and smooth scaling beforehand;
// the opacity is back at 1 and the clip off after each light.
void OfficePainter::drawDynLights(QPainter& p, const OfficePaintInput& in, const QRect* clip) {
    const auto glowIt = in.frames->constFind(QStringLiteral("glow"));
    if (glowIt == in.frames->constEnd()) return;
    const OFrame glow = *glowIt;
    for (const OLight& l : in.world->lights) {
        if (l.kind != u"dyn"_s) continue;
        const double k = lightStrength(l, in.env.darkness);
        if (k <= 0) continue;
        const double r = lightRadius(l);
        const QImage* tp = tintedFrame(in, QStringLiteral("glow"), glow, 0xFF000000u | (officeColourWord(l.color) & 0xFFFFFFu));
        if (!tp) continue;
        if (clip) officeClipToDevice(p, *clip);
        p.setOpacity(std::clamp(k, 0.0, 1.0));
        p.drawImage(QRectF(l.x - r, l.y - r, 2 * r, 2 * r), *tp, QRectF(0, 0, glow.w, glow.h));
        p.setOpacity(1);
        if (clip) p.setClipping(false);
    }
}

void OfficePainter::drawLights(QPainter& p, const OfficePaintInput& in) {
    // Without the frame updateLightMap makes no map, so there would be nothing to draw below.
    if (!in.frames->contains(QStringLiteral("glow"))) return;
    updateLightMap(in);
    const OWorld& w = *in.world;
    OfficeFrameImages& im = *in.images;
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    {
        const QRectF extent(0, 0, w.W * 16, 1152);
        const auto drawMap = [&im, &extent](QPainter& q) {
            q.setRenderHint(QPainter::SmoothPixmapTransform, true);
            q.drawImage(extent, im.lightImg);
        };
        // The map changes at most once a second: its copy at the device's scale serves meanwhile.
        const QRectF visible(left - 2, top - 2, right - left + 4, bottom - top + 4);
        if (!officeDrawScaledCopy(p, im.lightCopy, im.lightImg.cacheKey(), extent, visible, QPainter::CompositionMode_Plus,
                                  drawMap))
            drawMap(p);
    }
    drawDynLights(p, in, nullptr);
    p.restore();
}

// Blends the sky's top and bottom colours by daylight first and evening glow second, then steps
// between them. Dividing by 7 takes the eight bands from 0 to 1, so both end colours appear.
std::vector<quint32> officeSkyBands(const OfficeEnv& env) {
    const QString T = mix(mix(u"#0b1230", u"#4f8fd8", env.daylight), u"#5b4a8a", 0.7 * env.glow);
    const QString B = mix(mix(u"#1b2550", u"#a9d4f5", env.daylight), u"#f39a5b", env.glow);
    std::vector<quint32> bands;
    for (int k = 0; k < 8; ++k) bands.push_back(officeColourWord(mix(T, B, k / 7.0)));
    return bands;
}

void OfficePainter::drawSky(QPainter& p, const OfficePaintInput& in, bool smooth) {
    // The top 48 px of the world.
    if (top >= 48) return;
    const double viewW = right - left;
    const double sx = std::max(left, 0.0);
    const double bandW = std::min(viewW, double(in.world->W * 16));
    const std::vector<quint32> bands = officeSkyBands(in.env);
    for (int k = 0; k < 8; ++k) p.fillRect(QRectF(sx, 6 * k, bandW, 6), paintArgb(bands[size_t(k)]));
    // The sky picture may be narrower than the world; beyond its right edge only the colour bands
    // show.
    const double sw = std::min(viewW, double(in.skyW) - sx);
    if (sw <= 0) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    const QRectF r(sx, 0, sw, 48);
    if (in.skyNight && !in.skyNight->isNull()) {
        // Night goes down first and day over it with the remaining share: at daylight 0.25 the
        // opacities are 0.75 and 0.25.
        p.setOpacity(1 - in.env.daylight);
        p.drawPixmap(r, *in.skyNight, r);
    }
    if (in.skyDay && !in.skyDay->isNull()) {
        p.setOpacity(in.env.daylight);
        p.drawPixmap(r, *in.skyDay, r);
    }
    // The atlas draw that follows writes pixels directly only while the opacity is exactly 1.
    p.setOpacity(1);
}

// The background's share of the view with two units to spare, cut to the picture. Empty when the
// view lies wholly beside it, which callers test before drawing.
QRectF OfficePainter::bgPart(const OfficePaintInput& in) const {
    const double x0 = std::max(std::floor(left) - 2, 0.0), y0 = std::max(std::floor(top) - 2, 0.0);
    const double x1 = std::min(double(in.bg->width()), right + 2), y1 = std::min(double(in.bg->height()), bottom + 2);
    if (x1 - x0 <= 0 || y1 - y0 <= 0) return {};
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

// No tint at all up to a glow of 0.05, which spares the full-view pass. At glow 0.5 the alpha is
// 0.175 · 255, rounded to 45.
std::optional<QColor> officeDuskTint(const OfficeEnv& env) {
    if (env.glow <= 0.05) return std::nullopt;
    return QColor(255, 140, 60, int(std::round(0.35 * env.glow * 255)));
}

// Draws the layers in the order they cover each other; the painter must already map world units to
// the device. drawParts repeats this order for its parts, so a layer added or moved here belongs
// there too. Each timing subtracts all the earlier ones from one running clock, which a new stage
// has to respect.
void OfficePainter::drawWorld(QPainter& p, const OfficePaintInput& in) {
    const bool smooth = in.zoom < 1;
    QElapsedTimer lap;
    lap.start();
    drawSky(p, in, smooth);
    // Background, limited to the view.
    if (const QRectF r = bgPart(in); !r.isEmpty()) {
        const auto drawBg = [&in, smooth](QPainter& q, const QRectF& part) {
            q.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            q.drawPixmap(part, *in.bg, part);
        };
        // Scaled (below zoom 1 smoothly, the frame's largest cost) the background is drawn from
        // a copy at the device's scale while the zoom rests.
        const QRectF extent(0, 0, in.bg->width(), in.bg->height());
        const bool scaled = p.deviceTransform().m11() != 1 || p.deviceTransform().m22() != 1;
        const bool copied = scaled && officeDrawScaledCopy(p, in.images->bgCopy, in.bg->cacheKey(), extent, r,
                                                           QPainter::CompositionMode_SourceOver,
                                                           [&](QPainter& q) { drawBg(q, extent); });
        if (!copied) drawBg(p, r);
    }
    split.background = lap.nsecsElapsed() / 1e6;
    drawAtlas(p, in, smooth);
    split.atlas = lap.nsecsElapsed() / 1e6 - split.background;
    drawNight(p, in);
    split.night = lap.nsecsElapsed() / 1e6 - split.background - split.atlas;
    drawLights(p, in);
    split.lights = lap.nsecsElapsed() / 1e6 - split.background - split.atlas - split.night;
    if (const auto tint = officeDuskTint(in.env)) {
        const QRectF view(left, top, right - left, bottom - top);
        if (!officeSoftLightFill(p, view, *tint)) {
            p.save();
            p.setCompositionMode(QPainter::CompositionMode_SoftLight);
            p.fillRect(view, *tint);
            p.restore();
        }
    }
    // Drawn last, so neither night nor dusk tint changes the marker's colours.
    OfficeOverlayPainter::worldOverlay(p, in.selected, in.t);
    split.tint = lap.nsecsElapsed() / 1e6 - split.background - split.atlas - split.night - split.lights;
}

QImage& OfficePainter::drawPixelPerfect(const OfficePaintInput& in) {
    const double viewW = right - left, viewH = bottom - top;
    // The last frame's picture is drawn over again when the size is the same.
    const QSize frameSize(int(std::ceil(viewW + 2)), int(std::ceil(viewH + 2)));
    // Over a known opaque backdrop the picture is drawn on that backdrop, as a frame below
    // this zoom is drawn on the device over it (the dusk tint then tints the same pixels).
    const bool opaque = in.backdrop && (*in.backdrop >> 24) == 255;
    QImage& frame = in.images->frameImg;
    if (frame.size() != frameSize || frame.format() != QImage::Format_ARGB32_Premultiplied)
        frame = QImage(frameSize, QImage::Format_ARGB32_Premultiplied);
    if (opaque) frame.fill(QColor::fromRgba(*in.backdrop));
    else frame.fill(Qt::transparent);
    QPainter wp(&frame);
    // A whole-unit shift at scale 1 lets sprites go straight into the pixels. enlarge puts the
    // lost fraction back.
    wp.translate(-std::floor(left), -std::floor(top));
    drawWorld(wp, in);
    return frame;
}

void OfficePainter::enlarge(QPainter& p, const QImage& frame, double z, const QRect* part, bool opaque) const {
    // The picture starts at the rounded-down corner, so it is placed slightly outside the view:
    // left 10.7 at zoom 3 gives x = -2.1.
    const QRectF to((std::floor(left) - left) * z, (std::floor(top) - top) * z, frame.width() * z, frame.height() * z);
    // An opaque picture goes straight into the device's pixels (the same pixels for a part as
    // for the whole), else the painter enlarges it.
    QRect bounds;
    QImage* device = opaque ? officeRasterImage(p, &bounds) : nullptr;
    const QTransform dt = p.deviceTransform();
    // The direct way knows one positive scale for both axes; turned, mirrored or unevenly scaled
    // painters take the way below.
    if (device && dt.type() <= QTransform::TxScale && dt.m11() == dt.m22() && dt.m11() > 0) {
        // Counted from the world's origin on whole device pixels (a place between them is
        // rounded), so a pan by whole device pixels moves the same pixels.
        const double s = z * dt.m11();
        const QPoint at(int(std::lround(left * s - dt.dx())), int(std::lround(top * s - dt.dy())));
        officeEnlargeWorld(*device, frame, QPoint(int(std::floor(left)), int(std::floor(top))), at, s,
                           part ? *part & bounds : bounds);
        return;
    }
    p.save();
    if (part) officeClipToDevice(p, *part);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The frame's picture is drawn over on the next paint, so a painter that records gets its own
    // copy.
    p.drawImage(to, officeImageFor(p, frame));
    p.restore();
}

// Draws one frame. The item list comes first because it also sets the view's edges; then the kept
// view is tried, and only if that declines is everything drawn anew. Labels come last, in screen
// units and untouched by the zoom transform.
void OfficePainter::paint(QPainter& p, const OfficePaintInput& in) {
    if (!ready(in) || !in.images) return;
    QElapsedTimer timer;
    timer.start();
    buildItems(in);
    buildMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    const double z = in.zoom;
    if (!paintKept(p, in)) {
        // Everything drawn on the device: first the backdrop the office lies on, when known.
        if (in.backdrop) p.fillRect(QRectF(QPointF(0, 0), in.size), QColor::fromRgba(*in.backdrop));
        if (z >= kPixelPerfectZoom) {
            enlarge(p, drawPixelPerfect(in), z, nullptr, in.backdrop && (*in.backdrop >> 24) == 255);
        } else {
            p.save();
            p.scale(z, z);
            // Applied to points before the scale, so the world point (left, top) lands on the
            // device's corner.
            p.translate(-left, -top);
            officeSnapToDevicePixels(p);
            drawWorld(p, in);
            p.restore();
        }
    }
    if (in.overlay && !overlayDeferred_) {
        // Plates, name tags and balloons are listed, then put straight on the device where it
        // allows (on a pan frame at the pixel-perfect zoom, together with the rows under them).
        const OfficeOverlayFrame f = overlayFrame(in);
        std::vector<OfficeScreenBlit> blits;
        in.overlay->recordTo = &blits;
        in.overlay->overlayLabels(p, f);
        in.overlay->screenOverlay(p, f);
        // `blits` is local to this block, so the overlay must not keep its address.
        in.overlay->recordTo = nullptr;
        if (!finishUnfold(p, in, &blits))
            for (const OfficeScreenBlit& b : blits) officeDrawBlit(p, b);
    } else {
        finishUnfold(p, in, nullptr);
    }
    rasterMs = double(timer.nsecsElapsed()) / 1e6;
}

// Draws only the given device rectangles again, layer by layer as drawWorld does. They must lie
// inside the device's picture and not overlap, since a shared pixel would be blended twice.
// `boxes` holds one device box per entry of `items`, the backdrop must be set, and the scaled
// copies must already exist.
void OfficePainter::drawParts(QPainter& p, const OfficePaintInput& in, const std::vector<QRect>& parts,
                               const std::vector<QRect>& boxes) {
    OfficeFrameImages& im = *in.images;
    QImage* target = officeRasterImage(p, nullptr);
    if (!target) return;
    const bool smooth = in.zoom < 1;
    const QTransform dt = p.deviceTransform();
    const QRect all = target->rect();
    // Which parts cross each row of squares (a part listed in every row it crosses).
    const int rows = (all.height() + kept::kTile - 1) / kept::kTile;
    std::vector<std::vector<int>> byRow(static_cast<size_t>(rows));
    for (size_t i = 0; i < parts.size(); ++i)
        for (int r = parts[i].top() / kept::kTile; r <= parts[i].bottom() / kept::kTile && r < rows; ++r) byRow[size_t(r)].push_back(int(i));
    // Calls `f` once for each part that meets `box`, searching only the rows the box crosses. For
    // a box in rows 3 to 5, a part spanning rows 2 to 4 is taken in row 3 and passed over in row
    // 4, and a part that begins in row 4 is taken there.
    const auto eachPart = [&](const QRect& box, const auto& f) {
        const QRect b = box & all;
        if (b.isEmpty()) return;
        const int r0 = b.top() / kept::kTile, r1 = b.bottom() / kept::kTile;
        for (int r = r0; r <= r1; ++r)
            for (int i : byRow[size_t(r)]) {
                const QRect& part = parts[size_t(i)];
                // Listed in several rows: taken in the first row both share.
                if (r != r0 && part.top() / kept::kTile != r) continue;
                if (part.intersects(b)) f(part);
            }
    };

    // The backdrop.
    const quint32 backdrop = *in.backdrop;
    for (const QRect& r : parts)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* line = reinterpret_cast<quint32*>(target->scanLine(y));
            // Overwrites the last frame's pixels, so the blended layers start from a plain
            // backdrop. QRect's right edge is inclusive, hence the + 1.
            std::fill(line + r.left(), line + r.right() + 1, backdrop);
        }
    // The sky, whole where it was touched.
    if (top < 48) {
        const QRect sky = kept::deviceBox(dt, std::max(left, 0.0), 0, right - left, 48);
        eachPart(sky, [&](const QRect& r) {
            officeClipToDevice(p, r);
            drawSky(p, in, smooth);
            p.setClipping(false);
        });
    }
    // The background: from its copy when scaled, else its own pixels.
    if (const QRectF bgRect = bgPart(in); !bgRect.isEmpty()) {
        if (dt.m11() != 1 || dt.m22() != 1) {
            for (const QRect& r : parts) officeBlitScaledCopy(*target, p, im.bgCopy, bgRect, r, QPainter::CompositionMode_SourceOver);
        } else {
            const QImage bg = in.bg->toImage();
            const int dx = int(std::round(dt.dx())), dy = int(std::round(dt.dy()));
            // Cut to where the background really lies, so the row pointers below stay inside it.
            // With dx = -100, device column 5 reads background column 105. A part beside the
            // background gives an empty rectangle and no rows.
            const QRect onTarget = QRect(bgRect.toAlignedRect().translated(dx, dy)) & QRect(QPoint(dx, dy), bg.size());
            if (bg.format() == QImage::Format_ARGB32_Premultiplied)
                for (const QRect& r0 : parts) {
                    const QRect r = r0 & onTarget;
                    for (int y = r.top(); y <= r.bottom(); ++y)
                        officeOverRow(reinterpret_cast<quint32*>(target->scanLine(y)) + r.left(),
                                      reinterpret_cast<const quint32*>(bg.constScanLine(y - dy)) + (r.left() - dx), r.width());
                }
            else
                for (const QRect& r : parts) {
                    officeClipToDevice(p, r);
                    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
                    p.drawPixmap(bgRect, *in.bg, bgRect);
                    p.setClipping(false);
                }
        }
    }
    // The items that touch a part, in their order, each kept to the parts it touches.
    beginAtlas(p, in, smooth);
    OfficeFastTarget& fast = im.fast;
    for (size_t i = 0; i < items.size(); ++i)
        eachPart(boxes[i], [&](const QRect& r) {
            // The direct writes know nothing of the painter's clip; these bounds keep them inside
            // the part.
            fast.setBounds(r);
            drawItem(p, in, items[i], smooth, &r);
        });
    // Back to the whole picture, or later fills would be cut to the last part.
    fast.setBounds(all);
    // Night: the veil from its copy, or by day the dark rooms.
    const QRectF visible(left - 2, top - 2, right - left + 4, bottom - top + 4);
    if (in.env.darkness >= 0.02) {
        for (const QRect& r : parts) officeBlitScaledCopy(*target, p, im.veilCopy, visible, r, QPainter::CompositionMode_SourceOver);
    } else if (fast.ok) {
        for (const QRect& r : parts) {
            fast.setBounds(r);
            for (const ORoom& room : in.world->rooms)
                if (room.dark) fast.fill(room.x * 16, room.y * 16, room.w * 16, room.h * 16, 0x4D060816u);
        }
        fast.setBounds(all);
    }
    // Lights: the map from its copy, the moving lights whole where they were touched.
    if (in.frames->contains(u"glow"_s)) {
        for (const QRect& r : parts) officeBlitScaledCopy(*target, p, im.lightCopy, visible, r, QPainter::CompositionMode_Plus);
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        std::vector<QRect> glows;
        for (const OLight& l : in.world->lights)
            if (l.kind == u"dyn"_s && l.power > 0) glows.push_back(kept::deviceBox(dt, l.x - l.r, l.y - l.r, 2 * l.r, 2 * l.r));
        // One touching glow is enough to run all the moving lights for this part; the clip keeps
        // out what lies beyond it.
        for (const QRect& r : parts)
            if (std::any_of(glows.begin(), glows.end(), [&r](const QRect& g) { return g.intersects(r); })) drawDynLights(p, in, &r);
        p.restore();
    }
    // The dusk tint and the selection marker.
    if (const auto tint = officeDuskTint(in.env)) {
        // The tint covers only the view's own pixels, the same rectangle a whole frame tints.
        const QRect view = officeFillPixels(dt, QRectF(left, top, right - left, bottom - top));
        for (const QRect& r : parts) officeSoftLightPixels(*target, r & view, *tint);
    }
    // The marker lies wholly inside the parts (its box is always among the changes): drawn once,
    // as on a whole frame (its smooth edges cut by a clip would come out a shade apart).
    if (in.selected) OfficeOverlayPainter::worldOverlay(p, in.selected, in.t);
}

// Copies the view's corner from the fields buildItems set, so it is correct only after that has
// run for the same input.
OfficeOverlayFrame OfficePainter::overlayFrame(const OfficePaintInput& in) const {
    OfficeOverlayFrame f;
    f.world = in.world;
    f.sim = in.sim;
    f.layer = in.layer;
    f.left = left;
    f.top = top;
    f.zoom = in.zoom;
    f.size = in.size;
    f.dpr = in.dpr;
    f.t = in.t;
    f.roomName = in.roomName;
    return f;
}

}  // namespace quilta::office
