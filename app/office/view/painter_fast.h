#pragma once
// Small fills and sprites written straight into a raster painter's pixels, with the painter's own
// rounding.
#include <QtCore/QHash>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace quilta::office {

// The picture a raster painter writes into (for a widget, the window's) when its pixels may be
// written directly: premultiplied or opaque 32-bit, no clip set on the painter, and the part being
// repainted a single rectangle (`bounds`, device pixels). Null otherwise.
QImage* officeRasterImage(QPainter& p, QRect* bounds);

// The device's pixels when a painter draws on a picture without clipping, at full opacity, in
// source-over, under a plain scale: small fills and sprites are written straight into them with
// the painter's own rounding (see painter_fast.cpp). Kept between frames for its colours and
// scaled copies; begin() once per frame.
class OfficeFastTarget {
public:
    // False (and nothing may be written) when the painter's device or state does not allow it.
    bool begin(QPainter& p);
    bool ok = false;
    // A fill of `argb` over the world rectangle, as QPainter::fillRect would make it.
    void fill(double x, double y, double w, double h, quint32 argb);
    // A premultiplied image unscaled at a world position (rounded to whole pixels as the painter
    // rounds it); false when the painter would scale it.
    bool blit(double x, double y, const QImage& img);
    // A premultiplied image (`name` and `tint` say which) scaled onto the world rectangle at x, y
    // as the painter scales it (smoothly or not), from a copy kept per image and place between
    // device pixels while the scale rests; false when no copy can serve (the scale changed since
    // the last frame, or the painter scales nothing): the caller draws directly.
    bool drawScaled(const QString& name, quint32 tint, const QImage& img, double x, double y, bool smooth);
    // The colour as the painter makes it premultiplied (kept per colour).
    quint32 premultiplied(quint32 argb);
    // Drops the scaled copies (the pictures they were made from have changed).
    void clearCopies() {
        scaled_.clear();
        scaledBytes_ = 0;
    }
    // Keeps what is written to a part of the device (device pixels) from here on.
    void setBounds(const QRect& part) { bounds = part & device_; }
    // Scaled copies made so far, kept now, and the bytes of their pictures.
    int scaledMade = 0;
    int scaledKept() const { return int(scaled_.size()); }
    qint64 scaledBytes() const { return scaledBytes_; }
    int coloursKept() const { return int(colours_.size()); }
    // Off: scaled sprites are always drawn by the painter (a copy may differ from the painter's
    // own draw by a shade at an edge).
    bool scaledCopies = true;

private:
    void blitDevice(int px, int py, const QImage& img);

    quint32* bits = nullptr;
    qsizetype stride = 0;
    QRect bounds, device_;
    double sx = 1, sy = 1, dx = 0, dy = 0;
    bool unit = false;
    QHash<quint32, quint32> colours_;
    quint32 lastArgb_ = 0, lastWord_ = 0;
    struct ScaledKey {
        QString name;
        quint32 tint = 0;
        double fx = 0, fy = 0;
        bool smooth = false;
        bool operator==(const ScaledKey& o) const {
            return tint == o.tint && fx == o.fx && fy == o.fy && smooth == o.smooth && name == o.name;
        }
        friend size_t qHash(const ScaledKey& k, size_t seed = 0) {
            return qHashMulti(seed, k.name, k.tint, k.fx, k.fy, k.smooth);
        }
    };
    struct Scaled {
        QImage img;
        quint64 used = 0;
    };
    QHash<ScaledKey, Scaled> scaled_;
    qint64 scaledBytes_ = 0;
    double scaledSx = 0, scaledSy = 0;
    bool scaledResting = false;
    quint64 frame_ = 0;
};

}  // namespace quilta::office
