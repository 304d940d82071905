#pragma once
// The pixel-perfect picture enlarged onto the device: at once, or in two steps (widened, then its
// rows unfolded) with helper threads.
#include "office/view/painter_direct_blit.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QImage>

#include <memory>
#include <vector>

namespace quilta::office {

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

}  // namespace quilta::office
