#pragma once
// The view kept between frames, drawn again only where something changed.
#include "office/view/painter_item.h"
#include "office/view/painter_scroll.h"

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <utility>
#include <vector>

namespace quilta::office {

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

}  // namespace quilta::office
