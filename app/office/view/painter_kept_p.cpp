// What the kept view and the kept screen share: the device pixels of world rectangles, the
// squares two pictures differ in, the parts changed places are gathered in, and the kept picture
// put on a device.
#include "office/view/painter_kept_p.h"
#include "office/view/painter_fast.h"
#include "office/view/painter_pixels.h"
#include "office/view/painter_screen.h"

#include "office/sim/office_sim.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quilta::office {

namespace kept {

// The device pixels a world rectangle may touch under a plain scale, with a pixel to spare on
// every side (rounding, smooth sampling).
QRect deviceBox(const QTransform& dt, double x, double y, double w, double h) {
    // Only the scale and shift of `dt` are read, so a turned or sheared transform would give a
    // wrong box.
    const double l = x * dt.m11() + dt.dx(), t = y * dt.m22() + dt.dy();
    const double r = (x + w) * dt.m11() + dt.dx(), b = (y + h) * dt.m22() + dt.dy();
    // Written as negated tests so that NaN edges, like an empty or mirrored rectangle, give an
    // empty box.
    if (!(r > l) || !(b > t)) return {};
    // QRect's second corner is inclusive: edges at 10 and 20 cover pixels 10 to 19 and give 8 to
    // 21.
    return QRect(QPoint(int(std::floor(l)) - 2, int(std::floor(t)) - 2), QPoint(int(std::ceil(r)) + 1, int(std::ceil(b)) + 1));
}

// The squares of `side` pixels where two pictures differ (all of the new one when their sizes do).
std::vector<QRect> changedBlocks(const QImage& was, const QImage& now, int side) {
    // The loops below walk both pictures with one width and height, reading four bytes a pixel, so
    // both must be of a 32-bit format.
    if (was.size() != now.size() || was.format() != now.format()) return {now.rect()};
    std::vector<QRect> out;
    const int cols = (now.width() + side - 1) / side;
    std::vector<char> changed(static_cast<size_t>(cols));
    for (int y0 = 0; y0 < now.height(); y0 += side) {
        std::fill(changed.begin(), changed.end(), 0);
        const int y1 = std::min(now.height(), y0 + side);
        for (int y = y0; y < y1; ++y) {
            const auto* a = reinterpret_cast<const quint32*>(was.constScanLine(y));
            const auto* b = reinterpret_cast<const quint32*>(now.constScanLine(y));
            // Most of the saving is here: an equal row costs one memcmp and no per-pixel test.
            if (std::memcmp(a, b, size_t(now.width()) * 4) == 0) continue;
            for (int x = 0; x < now.width(); ++x)
                if (a[x] != b[x]) changed[size_t(x / side)] = 1;
        }
        // The last column and band are cut to the picture: 40 pixels with side 16 give widths 16,
        // 16 and 8. Neighbouring squares are not joined.
        for (int c = 0; c < cols; ++c)
            if (changed[size_t(c)]) out.push_back(QRect(c * side, y0, std::min(side, now.width() - c * side), y1 - y0));
    }
    return out;
}

// The selection marker's pixels (its ring and the arrow above the character).
QRect markerBox(const QTransform& dt, const OActor* a) {
    if (!a || !a->visible) return {};
    return deviceBox(dt, a->x - 13, a->y - 38, 26, 47);
}

// Marks touched squares in a mask first, so overlapping or repeated boxes cost nothing extra and
// the returned parts never overlap.
std::vector<QRect> partsOf(const std::vector<QRect>& boxes, const QSize& size) {
    const int cols = (size.width() + kTile - 1) / kTile, rows = (size.height() + kTile - 1) / kTile;
    std::vector<uchar> mask(size_t(cols) * size_t(rows), 0);
    const QRect all(QPoint(0, 0), size);
    for (const QRect& b : boxes) {
        const QRect r = b & all;
        if (r.isEmpty()) continue;
        // Both ends are inclusive: pixels 10 to 40 touch squares 0 to 2, hence the + 1.
        for (int ty = r.top() / kTile; ty <= r.bottom() / kTile; ++ty)
            std::fill_n(mask.begin() + qsizetype(ty) * cols + r.left() / kTile, r.right() / kTile - r.left() / kTile + 1, 1);
    }
    std::vector<QRect> parts;
    struct Run {
        int x0, x1;
        size_t part;
    };
    // Runs of the previous row and of this one, left to right. They hold an index into `parts`,
    // since push_back may move its elements.
    std::vector<Run> above, here;
    for (int ty = 0; ty < rows; ++ty) {
        here.clear();
        const uchar* row = mask.data() + qsizetype(ty) * cols;
        size_t a = 0;
        for (int x = 0; x < cols;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            int e = x + 1;
            while (e < cols && row[e]) ++e;
            while (a < above.size() && above[a].x0 < x) ++a;
            // Only a run with the same two ends grows the part above; a wider or narrower one
            // starts a new part, which keeps every part a rectangle.
            if (a < above.size() && above[a].x0 == x && above[a].x1 == e) {
                parts[above[a].part].setBottom(std::min((ty + 1) * kTile, size.height()) - 1);
                here.push_back({x, e, above[a].part});
            } else {
                parts.push_back(QRect(QPoint(x * kTile, ty * kTile),
                                      QPoint(std::min(e * kTile, size.width()) - 1, std::min((ty + 1) * kTile, size.height()) - 1)));
                here.push_back({x, e, parts.size() - 1});
            }
            x = e;
        }
        // A row without runs leaves `above` empty, so a part can't grow across a gap.
        std::swap(above, here);
    }
    return parts;
}

QRect keptSquares(const QRect& box, const QRect& all) {
    if (box.isEmpty()) return {};
    // Squares are counted from pixel 0, not from the corner of `all`, to match the grid in
    // partsOf: 10 to 40 becomes 0 to 47 before the cut.
    return QRect(QPoint(box.left() / kTile * kTile, box.top() / kTile * kTile),
                 QPoint((box.right() / kTile + 1) * kTile - 1, (box.bottom() / kTile + 1) * kTile - 1)) &
           all;
}

void showOnDevice(QPainter& p, const QImage& view, const std::vector<QRect>* parts) {
    QRect bounds;
    QImage* device = officeRasterImage(p, &bounds);
    const QTransform dt = p.deviceTransform();
    const double dpr = view.devicePixelRatio();
    const bool whole = std::abs(dt.dx() - std::round(dt.dx())) < 1e-6 && std::abs(dt.dy() - std::round(dt.dy())) < 1e-6;
    const std::vector<QRect> all{view.rect()};
    const std::vector<QRect>& rects = parts ? *parts : all;
    // Pixels can be copied one to one only without rotation, at exactly the picture's own ratio
    // and on a whole-pixel shift.
    if (device && dt.type() <= QTransform::TxScale && dt.m11() == dpr && dt.m22() == dpr && whole) {
        const int dx = int(std::round(dt.dx())), dy = int(std::round(dt.dy()));
        for (const QRect& r : rects) {
            // Cut to the picture, then to the device bounds, and shifted back for the source: with
            // dx 5 and bounds from 8, columns 0 to 15 land on 8 to 20, read from 3 to 15.
            const QRect to = (r & view.rect()).translated(dx, dy) & bounds;
            if (!to.isEmpty()) officeCopyPixels(*device, to.topLeft(), view, to.translated(-dx, -dy));
        }
        return;
    }
    p.save();
    // Source replaces what the device holds instead of blending over it; restore() gives the
    // caller back its mode and clip.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QImage shown = officeImageFor(p, view);
    for (const QRect& r : rects) {
        if (parts) officeClipToDevice(p, r);
        p.drawImage(QPointF(0, 0), shown);
    }
    p.restore();
}

}  // namespace kept

// Replaces the painter's clip, so callers wanting the old one must save and restore around it.
void officeClipToDevice(QPainter& p, const QRect& part) {
    const QTransform world = p.worldTransform();
    const double dpr = p.device() && p.device()->devicePixelRatioF() > 0 ? p.device()->devicePixelRatioF() : 1;
    // The clip is set without the world transform because `part` is in device pixels; at ratio 2,
    // x 32 and width 16 become 16 and 8.
    p.setWorldTransform(QTransform());
    p.setClipRect(QRectF(part.x() / dpr, part.y() / dpr, part.width() / dpr, part.height() / dpr));
    p.setWorldTransform(world);
}

}  // namespace quilta::office
