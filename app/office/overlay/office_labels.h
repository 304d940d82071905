#pragma once
// What the overlay paints over the office picture every frame: room plates and name tags,
// speech balloons of task characters (screen space), and the selection marker (world space).
// Laid-out texts and plate and tag images come from the two caches, so a steady frame lays out
// and renders nothing.
#include "office/overlay/ai_label_cache.h"
#include "office/overlay/office_sprite_cache.h"
#include "office/overlay/office_tags.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <functional>
#include <vector>

#include <QtGui/QImage>

class QPainter;

namespace quilta::office {

class OWorld;
class OSim;
class OLiveLayer;
struct ORoom;
struct OActor;

// The frame as the overlay sees it.
struct OfficeOverlayFrame {
    const OWorld* world = nullptr;
    const OSim* sim = nullptr;
    const OLiveLayer* layer = nullptr;
    double left = 0, top = 0, zoom = 1;
    QSizeF size;
    double dpr = 1;
    double t = 0;
    std::function<QString(const ORoom&)> roomName;
};

// A picture put on the screen as it is (a plate, a name tag, a part of the view's controls):
// `img` at `at` (logical pixels, its own size), or its `source` part onto `target`.
struct OfficeScreenBlit {
    QImage img;
    QPointF at;
    QRectF target, source;
    void draw(QPainter& p) const;
    // Where it lands (logical pixels).
    QRectF rect() const;
};

class OfficeOverlayPainter {
public:
    static constexpr double kPlateZoom = 0.6;
    static constexpr double kBalloonZoom = 0.9;

    AiLabelCache labels;
    OfficeSpriteCache sprites;

    // Label scale and balloon scale of a painted height.
    static double labelScale(double h);
    static double balloonScale(double h);

    // Room plates (from zoom 0.6), then the name tags over them.
    void overlayLabels(QPainter& p, const OfficeOverlayFrame& f);
    // The name tags alone.
    void tags(QPainter& p, const OfficeOverlayFrame& f, double s);
    // While set, plates and tags are listed here in drawing order instead of drawn.
    std::vector<OfficeScreenBlit>* recordTo = nullptr;
    // Where the speech balloons go (logical pixels), without drawing them.
    std::vector<QRectF> balloonRects(const OfficeOverlayFrame& f);
    // Speech balloons of the task characters (from zoom 0.9): inside the view's width, and off
    // the plates and name tags of the last overlayLabels and off each other.
    void screenOverlay(QPainter& p, const OfficeOverlayFrame& f);
    // The selection marker in world pixels: a pulsing ring at the feet and a bobbing arrow.
    static void worldOverlay(QPainter& p, const OActor* selected, double t);

    void dispose() {
        labels.dispose();
        sprites.dispose();
    }

    // What the last frame drew (tests and the benchmark read them).
    struct Drawn {
        QStringList plates;  // plate keys
        std::vector<OTagPlan> tags;
        QStringList balloons;
        // Where plates, tags and balloons were drawn (logical pixels).
        std::vector<QRectF> rects;
    } drawn;

private:
    // The plates and name tags of the last overlayLabels: balloons keep off them.
    std::vector<QRectF> keepClear_;
};

}  // namespace quilta::office
