#pragma once
// Scaled copies of whole pictures (the background, the light map, the veil) kept on the device's
// pixel grid, made once per picture and scale and then copied unscaled.
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <functional>
#include <vector>

namespace quilta::office {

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

// Draws what `draw` paints in world coordinates (within `extent`, seen through `visible`) from a
// copy scaled to the device's pixels, made once per `key` and scale and copied unscaled with
// `mode`. False when no copy can serve (not a plain scale on whole device pixels, or the zoom has
// changed since the last frame): the caller draws directly.
bool officeDrawScaledCopy(QPainter& p, OScaledCopy& copy, qint64 key, const QRectF& extent, const QRectF& visible,
                          QPainter::CompositionMode mode, const std::function<void(QPainter&)>& draw);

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

}  // namespace quilta::office
