#pragma once
// The screen a view keeps between frames, and the pictures of the overlay put on a device.
#include "office/overlay/office_labels.h"

#include <QtCore/QRect>
#include <QtCore/QtGlobal>
#include <QtGui/QImage>
#include <QtGui/QRegion>

#include <vector>

class QPainter;

namespace quilta::office {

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

// The picture to hand to a painter: itself for one that draws it at once, a copy of its own for
// one that keeps what it is given (a recording), as the kept pictures are windows over pixels
// that change from frame to frame.
QImage officeImageFor(const QPainter& p, const QImage& img);

// Puts a picture of the overlay (a plate, a name tag) on the painter's device: straight into its
// pixels when it lands there unscaled on whole pixels, else by the painter (the same pixels).
void officeDrawBlit(QPainter& p, const OfficeScreenBlit& blit);

// Puts the region (logical pixels) of a kept screen on the painter's device: straight into its
// pixels where they can be reached (inside the part being repainted), else through the painter.
void officeShowScreen(QPainter& p, const QImage& screen, const QRegion& region);

}  // namespace quilta::office
