#pragma once
// What the kept view and the kept screen share: the squares changed places are gathered in, and
// the kept picture put on a device.
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <vector>

class QPainter;

namespace quilta::office::kept {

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
