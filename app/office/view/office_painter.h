#pragma once
// The scene painter: every frame, one ordered list of draw items (sprites of the baked atlas at
// world positions, filled rectangles as tinted tiles of the 64 × 64 "white" frame, pixel text
// as one-pixel rectangles), drawn in that order over the sky and the baked background, then the
// night veil, the lights and the dusk tint. Items are built without any painting (so tests can
// read them), then drawn with QPainter in that order: atlas frames from small copies of their
// own, "white" as fillRect, tinted frames from cached tinted copies.
#include "office/bake/office_atlas.h"
#include "office/overlay/office_labels.h"
#include "office/view/office_env.h"

#include <QtCore/QHash>
#include <QtCore/QRect>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QRegion>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quilta::office {

class OWorld;
class OSim;
class OLiveLayer;
struct OObj;
struct ODoor;
struct ORoom;
struct OActor;
struct OWallDecor;
struct OElevator;
class OfficeUnfoldJob;

// One sprite of the atlas at a position; for "white" `w`, `h` give the size and `argb` the fill.
struct OfficePaintItem {
    double x = 0, y = 0;
    QString key;
    quint32 argb = 0xFFFFFFFFu;
    double w = 0, h = 0;
};

// One static thing of the world in drawing order (an object or a door).
struct OStatic {
    double depth = 0;
    OObj* obj = nullptr;
    ODoor* door = nullptr;
};
// Objects and doors sorted by depth; at equal depth objects first, each in list order.
std::vector<OStatic> _staticDepth(OWorld& world);

// The colour word of a colour text through the process-wide cache; an unparsable text is grey
// 0xFF999999 (a frame never fails on a server colour).
quint32 _cc(const QString& text);

// A scaled picture kept on the device's pixel grid (see officeDrawScaledCopy).
struct OScaledCopy {
    QImage img;
    QRect region;  // in scaled pixels: device pixels with the world's origin at 0, 0
    double scale = 0;
    qint64 key = 0;        // what the picture was made from
    double lastScale = 0;  // the scale asked for last (a copy is made once the zoom rests)
    int made = 0;          // copies made so far
    // The parts of the copy that are not fully transparent (scaled pixels): bands of rows cut
    // into runs of used columns.
    std::vector<QRect> bands;
    // Per band: every pixel of it is opaque.
    std::vector<bool> opaque;
    void clear() {
        img = {};
        region = {};
        scale = lastScale = 0;
        key = 0;
        bands.clear();
        opaque.clear();
    }
};

// The picture a raster painter writes into (for a widget, the window's) when its pixels may be
// written directly: premultiplied or opaque 32-bit, no clip set on the painter, and the part being
// repainted a single rectangle (`bounds`, device pixels). Null otherwise.
QImage* officeRasterImage(QPainter& p, QRect* bounds);

// The device's pixels when a painter draws on a picture without clipping, at full opacity, in
// source-over, under a plain scale: small fills and sprites are written straight into them with
// the painter's own rounding (see painter_fast.cpp). Kept between frames for its colours and
// scaled copies; begin() once per frame.
class OfficeFastTarget {
public:
    // False (and nothing may be written) when the painter's device or state does not allow it.
    bool begin(QPainter& p);
    bool ok = false;
    // A fill of `argb` over the world rectangle, as QPainter::fillRect would make it.
    void fill(double x, double y, double w, double h, quint32 argb);
    // A premultiplied image unscaled at a world position (rounded to whole pixels as the painter
    // rounds it); false when the painter would scale it.
    bool blit(double x, double y, const QImage& img);
    // A premultiplied image (`name` and `tint` say which) scaled onto the world rectangle at x, y
    // as the painter scales it (smoothly or not), from a copy kept per image and place between
    // device pixels while the scale rests; false when no copy can serve (the scale changed since
    // the last frame, or the painter scales nothing): the caller draws directly.
    bool drawScaled(const QString& name, quint32 tint, const QImage& img, double x, double y, bool smooth);
    // The colour as the painter makes it premultiplied (kept per colour).
    quint32 premultiplied(quint32 argb);
    // Drops the scaled copies (the pictures they were made from have changed).
    void clearCopies() {
        scaled_.clear();
        scaledBytes_ = 0;
    }
    // Keeps what is written to a part of the device (device pixels) from here on.
    void setBounds(const QRect& part) { bounds = part & device_; }
    // Scaled copies made so far, kept now, and the bytes of their pictures.
    int scaledMade = 0;
    int scaledKept() const { return int(scaled_.size()); }
    qint64 scaledBytes() const { return scaledBytes_; }
    int coloursKept() const { return int(colours_.size()); }
    // Off: scaled sprites are always drawn by the painter (a copy may differ from the painter's
    // own draw by a shade at an edge).
    bool scaledCopies = true;

private:
    void blitDevice(int px, int py, const QImage& img);

    quint32* bits = nullptr;
    qsizetype stride = 0;
    QRect bounds, device_;
    double sx = 1, sy = 1, dx = 0, dy = 0;
    bool unit = false;
    QHash<quint32, quint32> colours_;
    quint32 lastArgb_ = 0, lastWord_ = 0;
    struct ScaledKey {
        QString name;
        quint32 tint = 0;
        double fx = 0, fy = 0;
        bool smooth = false;
        bool operator==(const ScaledKey& o) const {
            return tint == o.tint && fx == o.fx && fy == o.fy && smooth == o.smooth && name == o.name;
        }
        friend size_t qHash(const ScaledKey& k, size_t seed = 0) {
            return qHashMulti(seed, k.name, k.tint, k.fx, k.fy, k.smooth);
        }
    };
    struct Scaled {
        QImage img;
        quint64 used = 0;
    };
    QHash<ScaledKey, Scaled> scaled_;
    qint64 scaledBytes_ = 0;
    double scaledSx = 0, scaledSy = 0;
    bool scaledResting = false;
    quint64 frame_ = 0;
};

// A picture with room around it for a moving camera. `window` is the part in use: a picture of
// its own over the same pixels. A pan moves the window over the room instead of moving the
// pixels; only when the window would leave the room are its pixels moved back to the middle
// (one copy every `margin` pixels of movement rather than one every frame).
class OfficeScrollPicture {
public:
    // Makes `window` a picture of `size` in the room, with `margin` pixels of room on every side:
    // true when it already was that window (its pixels are kept), false when it is new (its
    // pixels are unset).
    bool fit(QImage& window, QSize size, int margin, double dpr);
    // The window's pixels moved by `by`; those that come into it are left unset. `window` must
    // be the one `fit` made.
    void shift(QImage& window, QPoint by);
    // The window's corner in the room (pixels) and the times the pixels were moved back.
    QPoint at() const { return at_; }
    int moves = 0;
    void clear() {
        all_ = {};
        at_ = {};
        margin_ = 0;
    }

private:
    void wrap(QImage& window, QSize size, double dpr);
    QImage all_;
    QPoint at_;
    int margin_ = 0;
};

// The view kept between frames over an opaque backdrop: the world at the device's pixels, drawn
// again only where something changed since the last frame (see painter_kept.cpp).
struct OfficeKeptView {
    // The view's pixels (with the device's pixel ratio). At the pixel-perfect zoom it holds the
    // enlarged picture of the world; the picture itself is OfficeFrameImages::frameImg. Both are
    // windows of pictures with room around them, so a pan rarely moves their pixels.
    QImage view;
    OfficeScrollPicture viewRoom, frameRoom;
    // The room around them, in logical pixels of the view.
    double room = 160;
    // What paints the whole view: when any of it changes, the whole view is drawn again.
    struct Whole {
        QSize pixels;
        double dpr = 0, zoom = 0, left = 0, top = 0;
        quint32 backdrop = 0;
        qint64 bg = 0, skyNight = 0, skyDay = 0, atlas = 0;
        const void* frames = nullptr;
        int skyW = 0;
        quint32 tint = 0;
        bool veiled = false, glow = false;
        bool operator==(const Whole&) const = default;
        // The same but for the camera's place.
        bool samePaint(const Whole& o) const {
            Whole moved = o;
            moved.left = left;
            moved.top = top;
            return *this == moved;
        }
    } whole;
    // The device pixel of the world's origin on the picture drawn on (the view, or the
    // pixel-perfect picture).
    QPoint origin;
    // What changes in places: the sky (its bands and daylight), the light map, the veil (or by
    // day the dark rooms) the picture shows.
    std::vector<quint32> sky;
    double daylight = -1;
    QImage light, veil;
    std::vector<QRect> darkRooms;
    bool valid = false;
    // Frames in a row with the same whole-view state.
    int resting = 0;
    // The last frame's items and their pixels in the picture they were drawn on.
    std::vector<OfficePaintItem> items;
    std::vector<size_t> hashes;
    std::vector<QRect> boxes;
    // The moving lights and the selection marker of the last frame (pixels).
    std::vector<std::pair<QRect, quint64>> lights;
    QRect marker;
    // What the last frame drew again: everything, or this share of the picture drawn on.
    bool lastWhole = true;
    double share = 1;
    int wholeFrames = 0, partFrames = 0;
    // At the pixel-perfect zoom: the last frame was enlarged straight onto the device, not here.
    bool viewStale = false;
    // Frames where the camera moved and the kept picture moved with it.
    int shiftFrames = 0;
    // While the camera pans at the pixel-perfect zoom: the picture widened to the view's device
    // columns (officeWiden), kept from one pan frame to the next with room around it, so a frame
    // widens only the columns and rows that came in and the parts drawn again, then unfolds the
    // rows onto the device. `wideX` is its first column's distance from the world's origin (device
    // pixels), `wideY` its first row's world row, `wideS` device pixels per world pixel.
    QImage wide;
    OfficeScrollPicture wideRoom;
    bool wideValid = false;
    int wideX = 0, wideY = 0;
    double wideS = 0;
    // Pan frames that widened only what came in.
    int wideFrames = 0;
    // Forgets what the pictures hold (their memory stays for the next frame that keeps them).
    void clear() {
        whole = {};
        valid = false;
        viewStale = false;
        wideValid = false;
        resting = 0;
        sky.clear();
        daylight = -1;
        light = {};
        veil = {};
        darkRooms.clear();
        items.clear();
        hashes.clear();
        boxes.clear();
        lights.clear();
        marker = {};
    }
};

// A quick hash of an item (equal items are still compared field by field).
size_t officeItemHash(const OfficePaintItem& it);
// What changed between the last frame's items and this frame's: the pixels of items that are new
// or gone, and of items drawn in another order than before (where two overlap, the later one
// covers the other). `nowBoxes` gets every item's pixels: carried over for an unchanged item,
// from `boxOf` for the others.
std::vector<QRect> officeItemChanges(const std::vector<OfficePaintItem>& was, const std::vector<size_t>& wasHashes,
                                     const std::vector<QRect>& wasBoxes, const std::vector<OfficePaintItem>& now,
                                     const std::vector<size_t>& nowHashes, std::vector<QRect>& nowBoxes,
                                     const std::function<QRect(const OfficePaintItem&)>& boxOf);

// Pictures kept between frames (light map, veil, the previous pixel-perfect frame, scaled copies
// of the background, the light map and the veil).
struct OfficeFrameImages {
    QImage lightImg;
    double lightT = -10;
    QImage veilImg;
    double veilT = -10;
    QImage frameImg;
    // The view over an opaque backdrop, kept between frames (off: every frame draws everything).
    OfficeKeptView kept;
    bool keepView = true;
    // Tinted copies of atlas frames, by key and tint (dropped whole past 512 or 16 MB).
    QHash<QString, QImage> tinted;
    qint64 tintedBytes = 0;
    OScaledCopy bgCopy, lightCopy, veilCopy;
    OfficeFastTarget fast;
    // Frames of the atlas as small pictures of their own, by key (for the atlas and frames named).
    struct Sprite {
        QImage img;
        OFrame frame;
    };
    QHash<QString, Sprite> sprites;
    qint64 spritesFrom = 0;
    const void* spritesFrames = nullptr;
    void dispose() {
        fast.clearCopies();
        sprites.clear();
        spritesFrom = 0;
        spritesFrames = nullptr;
        bgCopy.clear();
        lightCopy.clear();
        veilCopy.clear();
        lightImg = {};
        veilImg = {};
        frameImg = {};
        kept.clear();
        kept.view = {};
        kept.viewRoom.clear();
        kept.frameRoom.clear();
        kept.wide = {};
        kept.wideRoom.clear();
        tinted.clear();
        tintedBytes = 0;
    }
};

// What one frame reads.
struct OfficePaintInput {
    OWorld* world = nullptr;
    OSim* sim = nullptr;
    OLiveLayer* layer = nullptr;
    const QHash<QString, OFrame>* frames = nullptr;
    const std::vector<QPixmap>* atlas = nullptr;
    const QPixmap* bg = nullptr;
    const QPixmap* skyNight = nullptr;
    const QPixmap* skyDay = nullptr;
    int skyW = 0;
    const std::vector<OStatic>* statics = nullptr;
    double camX = 0, camY = 0, zoom = 1;
    QSizeF size;
    double t = 0;
    OfficeEnv env;
    OfficeFrameImages* images = nullptr;
    // The colour the device holds under the office (the view fills it first), if known.
    std::optional<quint32> backdrop;
    // Over the picture: the selection marker (world space), then room plates, name tags and
    // balloons (screen space) through the overlay painter when one is given.
    const OActor* selected = nullptr;
    OfficeOverlayPainter* overlay = nullptr;
    double dpr = 1;
    std::function<QString(const ORoom&)> roomName;
};

// The screen a view keeps between frames: the kept view with the overlay and the view's own
// controls over it, brought up to date by OfficePainter::paintScreen.
struct OfficeKeptScreen {
    QImage img;
    // The last frame's plates, name tags and controls (device pixels and what was put there),
    // and its speech balloons.
    struct Put {
        QRect rect;
        quint64 key = 0;
        bool operator==(const Put&) const = default;
    };
    std::vector<Put> puts;
    std::vector<QRect> balloons;
    bool valid = false;
    // What the last frame put on it again: everything, or this share of its pixels.
    double share = 1;
};

// How frames are drawn while the camera pans: the kept view moved with the camera (what came into
// view drawn, then the view copied), or the whole view drawn straight on the device. Which is
// quicker depends on the frame (a tint or a night veil over every pixel favours the kept view)
// and on the machine (two copies of the view a frame): both are timed, the quicker one is used,
// and the other is tried again now and then.
class OfficePanChoice {
public:
    // True: this pan frame keeps the view.
    bool keep() {
        if (kept_ < 0) return true;
        if (whole_ < 0) return false;
        const bool keepIsQuicker = kept_ <= whole_;
        if (probe_ > 0) {
            --probe_;
            return !keepIsQuicker;
        }
        // Far apart, the other way is tried less often.
        const bool close = std::max(kept_, whole_) < 1.5 * std::min(kept_, whole_);
        if (++frames_ % (close ? kRetry : 4 * kRetry) == 0) {
            // The other way for a few frames (the kept view's first one draws it whole).
            probe_ = kProbe - 1;
            return !keepIsQuicker;
        }
        return keepIsQuicker;
    }
    // A pan frame's time; `steady` false for a frame that is not typical of its way (the first
    // kept frame draws the whole view).
    void took(bool kept, double ms, bool steady) {
        if (!steady) return;
        double& t = kept ? kept_ : whole_;
        // A frame held up by something else (the machine busy for a moment) counts as at most
        // twice the usual time: one such frame must not send the pan the slower way until the
        // next try, while a lasting change still shows within a few frames.
        t = t < 0 ? ms : 0.8 * t + 0.2 * std::min(ms, 2 * t);
    }
    double keptMs() const { return kept_; }
    double wholeMs() const { return whole_; }

private:
    static constexpr int kRetry = 90, kProbe = 3;
    double kept_ = -1, whole_ = -1;
    quint64 frames_ = 0;
    int probe_ = 0;
};

// The picture to hand to a painter: itself for one that draws it at once, a copy of its own for
// one that keeps what it is given (a recording), as the kept pictures are windows over pixels
// that change from frame to frame.
QImage officeImageFor(const QPainter& p, const QImage& img);

// Puts a picture of the overlay (a plate, a name tag) on the painter's device: straight into its
// pixels when it lands there unscaled on whole pixels, else by the painter (the same pixels).
void officeDrawBlit(QPainter& p, const OfficeScreenBlit& blit);
// Such a picture's place in the device's pixels (inside the part being repainted; none when it
// lies outside) and its pixel at the place's corner.
struct OfficeDirectBlit {
    QRect pixels;
    const quint32* src = nullptr;
    qsizetype srcStride = 0;
};
// False when the painter has to put it there itself.
bool officeDirectBlit(QPainter& p, const OfficeScreenBlit& blit, OfficeDirectBlit& out);
// Its rows from `top` to before `bottom` (device rows) composed onto the device's pixels.
void officeDirectBlitRows(QImage& device, const OfficeDirectBlit& blit, int top, int bottom);

// Puts the region (logical pixels) of a kept screen on the painter's device: straight into its
// pixels where they can be reached (inside the part being repainted), else through the painter.
void officeShowScreen(QPainter& p, const QImage& screen, const QRegion& region);

class OfficePainter {
public:
    static constexpr double kPixelPerfectZoom = 1.4;

    // The draw items of the frame (steps shadows … status marks), in drawing order.
    std::vector<OfficePaintItem> items;
    // Filled by buildItems: the frame's view rectangle in world pixels.
    double left = 0, top = 0, right = 0, bottom = 0;
    // Milliseconds the last paint spent building the items and rasterising.
    double buildMs = 0, rasterMs = 0;
    // The last world draw's raster work in milliseconds: sky and background, the item list, the
    // night veil, the light map and lights, the dusk tint (with the selection marker); on the kept
    // view, the parts drawn again (in place of all those) and the copy onto the device; on a kept
    // screen, the overlay and the controls over it.
    struct Split {
        double background = 0, atlas = 0, night = 0, lights = 0, tint = 0, parts = 0, show = 0, overlay = 0;
    } split;

    // True when the input has everything a frame needs (world, simulation, atlas, background).
    static bool ready(const OfficePaintInput& in);
    // Builds `items` for the frame.
    void buildItems(const OfficePaintInput& in);
    // Paints one frame onto a painter whose device has the view's logical size: builds the
    // items and draws everything. Nothing is drawn when the input is not ready.
    void paint(QPainter& p, const OfficePaintInput& in);

    // Brings the kept screen up to date for a frame (the world again only where it changed, then
    // the plates, tags and balloons of the overlay and the view's controls `chrome` gives, again
    // only those that changed or lie on a changed part) and returns what changed on it (logical
    // pixels): all a view has to put on screen.
    QRegion paintScreen(OfficeKeptScreen& screen, const OfficePaintInput& in,
                        const std::function<std::vector<OfficeScreenBlit>()>& chrome);

    // ---- primitives (append items)
    void _spr(const QString& key, double x, double y, quint32 argb = 0xFFFFFFFFu);
    void _rect(double x, double y, double w, double h, quint32 argb);
    void _rect(double x, double y, double w, double h, const QString& colour) { _rect(x, y, w, h, _cc(colour)); }
    void _p1(double x, double y, quint32 argb) { _rect(x, y, 1, 1, argb); }
    void _line(double x0, double y0, int x1, int y1, const QString& colour);
    void _text(const QString& text, double x, double y, quint32 argb);
    void _clock(int r, int hour, int minute, int second, double cx, double cy);
    void _door(const ODoor& door);
    void _object(const OObj& obj, const OfficeEnv& env, const OSim& sim, double t);
    void _actor(const OActor& actor);
    void _benchPlate(const OObj& rack);

private:
    void drawWorld(QPainter& p, const OfficePaintInput& in);
    void drawSky(QPainter& p, const OfficePaintInput& in, bool smooth);
    void drawAtlas(QPainter& p, const OfficePaintInput& in, bool smooth);
    // Starts the atlas draw of a frame: the sprite pictures follow the atlas, the fast path begins.
    void beginAtlas(QPainter& p, const OfficePaintInput& in, bool smooth);
    // One item; `clip` (device pixels) limits what a painter draw touches.
    void drawItem(QPainter& p, const OfficePaintInput& in, const OfficePaintItem& it, bool smooth, const QRect* clip);
    // The light map (redrawn at most once a second of scene time; kept when the new one is equal).
    void updateLightMap(const OfficePaintInput& in);
    // The moving lights (a glow each), drawn additively.
    void drawDynLights(QPainter& p, const OfficePaintInput& in, const QRect* clip);
    // The part of the background a frame draws (world pixels).
    QRectF bgPart(const OfficePaintInput& in) const;
    // The world at one pixel per world pixel (the pixel-perfect zoom) into the kept picture.
    QImage& drawPixelPerfect(const OfficePaintInput& in);
    // That picture enlarged onto the view (only `part`, device pixels, when given).
    void enlarge(QPainter& p, const QImage& frame, double zoom, const QRect* part, bool opaque) const;
    // While the camera pans at the pixel-perfect zoom: the kept picture, whose `parts` (its
    // pixels) were drawn again, enlarged onto the device through the kept wide picture.
    void enlargePan(QPainter& p, const OfficePaintInput& in, const std::vector<QRect>& parts);
    // The kept view (painter_kept.cpp): false when it cannot serve this painter.
    bool paintKept(QPainter& p, const OfficePaintInput& in);
    // Draws the world again only inside `parts` (device pixels of the painter's picture).
    // `boxes` are the items' pixels.
    void drawParts(QPainter& p, const OfficePaintInput& in, const std::vector<QRect>& parts, const std::vector<QRect>& boxes);
    void drawNight(QPainter& p, const OfficePaintInput& in);
    void drawLights(QPainter& p, const OfficePaintInput& in);
    const QImage* tintedFrame(const OfficePaintInput& in, const QString& key, const OFrame& f, quint32 argb);

    // The pan frame's rows waiting to be unfolded onto the device (enlargePan), with the overlay
    // that goes over them.
    struct Unfold {
        QImage* device = nullptr;
        QPoint to;
        QRect bounds;
        // Begun at once: the helpers copy rows while the overlay is worked out.
        std::shared_ptr<OfficeUnfoldJob> job;
    };
    std::optional<Unfold> unfold_;
    // Unfolds them, with `over` composed over the rows as they go when each of them can go
    // straight into the device's pixels; true when `over` went on too.
    bool finishUnfold(QPainter& p, const OfficePaintInput& in, const std::vector<OfficeScreenBlit>* over);
    const OfficePaintInput* in_ = nullptr;
    // Set by paintScreen: the device (the kept screen) holds the last frame and takes the kept
    // view's changed parts itself; `shown_` gets them (device pixels).
    bool deviceKeeps_ = false, keptShown_ = false, overlayDeferred_ = false;
    OfficeOverlayFrame overlayFrame(const OfficePaintInput& in) const;
    std::vector<QRect> shown_;
};

// The items on and in the walls, appended to a painter's list through its primitives (see
// painter_walls.cpp): lit south windows, wall screens with live figures, clocks, signs and ticket
// boards, the elevator cars with their riders, and the desk monitors' pictures.
class OfficeWallItems {
public:
    explicit OfficeWallItems(OfficePainter& out) : out_(out) {}
    // Lit south windows, wall items and elevator cars in the painter's view (appended first,
    // behind everything else).
    void walls(const OfficePaintInput& in);
    // One wall screen with the live figures of its kind ("server", "hub", "cascade", "ovik",
    // anything else: the room operations of that room, "zr" reading room "15").
    void screen(const OWallDecor& item, const OSim& sim, const OfficeEnv& env, double t);
    // One desk monitor by its screen state; the frame is drawn over the picture.
    void monitor(const OObj& obj, double t);
    void sign(const OWallDecor& item, const OSim& sim, const OLiveLayer* layer);
    void elevator(const OElevator& car, const OSim& sim);
    // Pixel text cut to the characters that fit on a screen of width `screenW` ((W − 8) / 4).
    void printCapped(const QString& text, double x, double y, double screenW, quint32 argb);

private:
    OfficePainter& out_;
};

// Limits the painter to a rectangle of device pixels, whatever its transform (an image's pixel
// ratio included).
void officeClipToDevice(QPainter& p, const QRect& part);

// Moves the painter's origin by less than half a device pixel so the world lies on whole device
// pixels (a plain scale only; any other transform is left as it is).
void officeSnapToDevicePixels(QPainter& p);
// Draws what `draw` paints in world coordinates (within `extent`, seen through `visible`) from a
// copy scaled to the device's pixels, made once per `key` and scale and copied unscaled with
// `mode`. False when no copy can serve (not a plain scale on whole device pixels, or the zoom has
// changed since the last frame): the caller draws directly.
bool officeDrawScaledCopy(QPainter& p, OScaledCopy& copy, qint64 key, const QRectF& extent, const QRectF& visible,
                          QPainter::CompositionMode mode, const std::function<void(QPainter&)>& draw);

// A soft-light fill of one colour over `rect` (world coordinates), worked out per pixel from a
// table the painter itself made for that colour (the same pixels as fillRect, many times faster).
// False when the painter's device is not a premultiplied image without clipping under a plain
// scale: the caller fills with QPainter.
bool officeSoftLightFill(QPainter& p, const QRectF& rect, const QColor& colour);

// Makes the copy officeDrawScaledCopy draws from when it does not serve the view yet and the zoom
// rests; false when no copy can serve. A new picture at the same scale is copied at the old
// copy's place (what did not change gives the same pixels).
bool officePrepareScaledCopy(const QPainter& p, OScaledCopy& copy, qint64 key, const QRectF& extent, const QRectF& visible,
                             const std::function<void(QPainter&)>& draw);
// True when the copy can serve the painter's view as it is (made earlier at this scale from `key`).
bool officeScaledCopyServes(const QPainter& p, const OScaledCopy& copy, qint64 key, const QRectF& extent,
                            const QRectF& visible);
// The copy's part inside `part` (device pixels of `target`, the painter's picture) composed onto
// it as the painter would (source-over or plus): the same pixels as officeDrawScaledCopy there.
void officeBlitScaledCopy(QImage& target, const QPainter& p, const OScaledCopy& copy, const QRectF& visible,
                          const QRect& part, QPainter::CompositionMode mode);
// `source` of `from` copied onto `to` at `at` (same pixel size; rows shared among the tint
// threads when large); kept inside `to`, and `source` must lie inside `from`.
void officeCopyPixels(QImage& to, QPoint at, const QImage& from, const QRect& source);
// The pixels of `source` in `img` moved so that its corner lands at `to`, inside the same picture
// (overlapping rows and columns are handled).
void officeMovePixels(QImage& img, const QRect& source, QPoint to);
// The opaque picture `frame` enlarged without smoothing onto `part` of `target` (device pixels),
// its top left corner at ox, oy and `s` device pixels per pixel: each device pixel takes the
// frame's pixel under its centre.
void officeEnlarge(QImage& target, const QImage& frame, double ox, double oy, double s, const QRect& part);
// The world pixel under the centre of a device pixel `device` pixels from the world's origin, at
// `s` device pixels per world pixel.
int officeCellUnder(int device, double s);
// The opaque picture `frame` enlarged without smoothing onto `part` of `target`: its pixel x, y lies
// x + at.x(), y + at.y() device pixels from the world's origin and takes the world pixel under its
// centre (officeCellUnder), read from `frame`, whose first pixel is world pixel `frameAt`. Counted
// from the world's origin, a view moved by whole device pixels shows the same pixels moved.
void officeEnlargeWorld(QImage& target, const QImage& frame, QPoint frameAt, QPoint at, double s, const QRect& part);
// The same in two steps. `frame` widened: column x of `wide`, x + atX device pixels from the world's
// origin, takes the world column under its centre (the frame's first column is world column
// `frameX`); row r of `wide` is row r of `frame`. Only `part` of `wide` is written.
void officeWiden(QImage& wide, const QImage& frame, int frameX, int atX, double s, const QRect& part);
// Then the widened rows onto `part` of `target`, whose pixel `to` is the wide picture's first
// column and the view's first row, atY device rows from the world's origin (the wide picture's
// first row being world row `frameY`).
// `over` (when given) is composed over the rows as they are written (it must lie within `part`'s rows).
void officeUnfold(QImage& target, QPoint to, const QImage& wide, int frameY, int atY, double s, const QRect& part,
                  const std::vector<OfficeDirectBlit>* over = nullptr);
// The same begun before what goes over the rows is known: the helper threads start copying rows
// at once, and finish() writes the rest on the calling thread, with `over` composed as it goes,
// waits for the helpers' rows and composes `over` on them. Neither picture may change in between;
// a job not finished is finished (without `over`) when it goes.
class OfficeUnfoldJob {
public:
    OfficeUnfoldJob(QImage& target, QPoint to, const QImage& wide, int frameY, int atY, double s, const QRect& part);
    ~OfficeUnfoldJob();
    OfficeUnfoldJob(const OfficeUnfoldJob&) = delete;
    OfficeUnfoldJob& operator=(const OfficeUnfoldJob&) = delete;
    void finish(const std::vector<OfficeDirectBlit>* over);

private:
    struct Shared;
    QImage* target_;
    std::shared_ptr<Shared> shared_;
};
// The soft-light fill's pixels inside `part` of a premultiplied or opaque picture.
void officeSoftLightPixels(QImage& target, const QRect& part, const QColor& colour);
// The device pixels a plain fill of a rectangle covers.
QRect officeFillPixels(const QTransform& dt, const QRectF& rect);
// Rows of premultiplied pixels composed onto the device's: source-over, and plus (saturating).
void officeOverRow(quint32* line, const quint32* src, int n);
// Whether the processor has AVX2 (the row loops then take eight pixels a step).
bool officeHasAvx2();
void officePlusRow(quint32* line, const quint32* src, int n);

// The dusk tint's colour (none by day and night).
std::optional<QColor> officeDuskTint(const OfficeEnv& env);
// The sky's eight bands from top to bottom.
std::vector<quint32> officeSkyBands(const OfficeEnv& env);

// The night veil (one pixel per tile) and the quarter-resolution light map, each redrawn at most
// once per second of scene time.
const QImage& officeVeil(OfficeFrameImages& images, const OWorld& world, double darkness, double t);

}  // namespace quilta::office
