#pragma once
// The scene painter: every frame, one ordered list of draw items (sprites of the baked atlas at
// world positions, filled rectangles as tinted tiles of the 64 × 64 "white" frame, pixel text
// as one-pixel rectangles), drawn in that order over the sky and the baked background, then the
// night veil, the lights and the dusk tint. Items are built without any painting (so tests can
// read them), then drawn with QPainter in that order: atlas frames from small copies of their
// own, "white" as fillRect, tinted frames from cached tinted copies.
#include "office/overlay/office_labels.h"
#include "office/view/office_env.h"
#include "office/view/painter_frame_images.h"
#include "office/view/painter_input.h"
#include "office/view/painter_item.h"
#include "office/view/painter_screen.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPainter>
#include <QtGui/QRegion>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quilta::office {

class OSim;
struct OObj;
struct ODoor;
struct ORoom;
struct OActor;
class OfficeUnfoldJob;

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
    void sprite(const QString& key, double x, double y, quint32 argb = 0xFFFFFFFFu);
    void rect(double x, double y, double w, double h, quint32 argb);
    void rect(double x, double y, double w, double h, const QString& colour) { rect(x, y, w, h, officeColourWord(colour)); }
    void pixel(double x, double y, quint32 argb) { rect(x, y, 1, 1, argb); }
    void line(double x0, double y0, int x1, int y1, const QString& colour);
    void text(const QString& text, double x, double y, quint32 argb);
    void clock(int r, int hour, int minute, int second, double cx, double cy);
    void door(const ODoor& door);
    void object(const OObj& obj, const OfficeEnv& env, const OSim& sim, double t);
    void actor(const OActor& actor);
    void benchPlate(const OObj& rack);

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
    // Its steps over one frame: what paints the whole view; whether only parts are drawn again
    // (and how far the camera moved the picture); the items' and lights' pixels; the picture moved
    // with the camera and what came into view; what changed; the parts or the whole drawn; the
    // picture put on the device; the frame kept for the next one.
    struct KeptFrame;
    void keptWhole(KeptFrame& f);
    void keptPlan(KeptFrame& f);
    void keptItems(KeptFrame& f);
    void keptPanned(KeptFrame& f);
    void keptChanged(KeptFrame& f);
    void keptDrawParts(QPainter& p, KeptFrame& f);
    void keptDrawWhole(KeptFrame& f);
    void keptShow(QPainter& p, KeptFrame& f);
    void keptRemember(KeptFrame& f);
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

// The dusk tint's colour (none by day and night).
std::optional<QColor> officeDuskTint(const OfficeEnv& env);
// The sky's eight bands from top to bottom.
std::vector<quint32> officeSkyBands(const OfficeEnv& env);

}  // namespace quilta::office
