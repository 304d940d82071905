#pragma once
// What the kept view and the kept screen share: the device pixels of world rectangles, the
// squares two pictures differ in, the squares changed places are gathered in, and the kept picture
// put on a device.
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QImage>
#include <QtGui/QTransform>

#include <vector>

class QPainter;

namespace quilta::office {
struct OActor;
}  // namespace quilta::office

namespace quilta::office::kept {

// The device pixels a world rectangle may touch under a plain scale, with a pixel to spare on
// every side (rounding, smooth sampling).
QRect deviceBox(const QTransform& dt, double x, double y, double w, double h);
// The squares of `side` pixels where two pictures differ (all of the new one when their sizes do).
std::vector<QRect> changedBlocks(const QImage& was, const QImage& now, int side);
// The selection marker's pixels (its ring and the arrow above the character).
QRect markerBox(const QTransform& dt, const OActor* a);

// Side of the squares (device pixels) the changed parts are gathered in.
inline constexpr int kTile = 16;

// Changed boxes gathered into squares, then into rectangles: runs of squares per row, a run
// grown downwards while the next row has the same run.
std::vector<QRect> partsOf(const std::vector<QRect>& boxes, const QSize& size);
// The whole squares a box touches, within `all` (what partsOf takes back for it).
QRect keptSquares(const QRect& box, const QRect& all);
// The picture as the device's own pixels (its pixel ratio on whole pixels), or a painter's copy;
// only `parts` of it when given.
void showOnDevice(QPainter& p, const QImage& view, const std::vector<QRect>* parts);

}  // namespace quilta::office::kept
