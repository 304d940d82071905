#pragma once
// A picture with room around it for a moving camera.
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtGui/QImage>

namespace quilta::office {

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

}  // namespace quilta::office
