#pragma once
// The painter's pixel work: clipping and snapping to device pixels, the soft-light fill, copies
// and moves of pixels, rows composed onto the device.
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QtGlobal>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QTransform>

class QPainter;

namespace quilta::office {

// Limits the painter to a rectangle of device pixels, whatever its transform (an image's pixel
// ratio included).
void officeClipToDevice(QPainter& p, const QRect& part);

// Moves the painter's origin by less than half a device pixel so the world lies on whole device
// pixels (a plain scale only; any other transform is left as it is).
void officeSnapToDevicePixels(QPainter& p);

// A soft-light fill of one colour over `rect` (world coordinates), worked out per pixel from a
// table the painter itself made for that colour (the same pixels as fillRect, many times faster).
// False when the painter's device is not a premultiplied image without clipping under a plain
// scale: the caller fills with QPainter.
bool officeSoftLightFill(QPainter& p, const QRectF& rect, const QColor& colour);

// `source` of `from` copied onto `to` at `at` (same pixel size; rows shared among the tint
// threads when large); kept inside `to`, and `source` must lie inside `from`.
void officeCopyPixels(QImage& to, QPoint at, const QImage& from, const QRect& source);
// The pixels of `source` in `img` moved so that its corner lands at `to`, inside the same picture
// (overlapping rows and columns are handled).
void officeMovePixels(QImage& img, const QRect& source, QPoint to);

// The soft-light fill's pixels inside `part` of a premultiplied or opaque picture.
void officeSoftLightPixels(QImage& target, const QRect& part, const QColor& colour);
// The device pixels a plain fill of a rectangle covers.
QRect officeFillPixels(const QTransform& dt, const QRectF& rect);
// Rows of premultiplied pixels composed onto the device's: source-over, and plus (saturating).
void officeOverRow(quint32* line, const quint32* src, int n);
// Whether the processor has AVX2 (the row loops then take eight pixels a step).
bool officeHasAvx2();
void officePlusRow(quint32* line, const quint32* src, int n);

}  // namespace quilta::office
