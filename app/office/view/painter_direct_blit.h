#pragma once
// A picture of the overlay put straight into the device's pixels.
#include "office/overlay/office_labels.h"

#include <QtCore/QRect>
#include <QtGui/QImage>

class QPainter;

namespace quilta::office {

// Such a picture's place in the device's pixels (inside the part being repainted; none when it
// lies outside) and its pixel at the place's corner.
struct OfficeDirectBlit {
    QRect pixels;
    const quint32* src = nullptr;
    qsizetype srcStride = 0;
};
// False when the painter has to put it there itself.
bool officeDirectBlit(QPainter& p, const OfficeScreenBlit& blit, OfficeDirectBlit& out);
// Its rows from `top` to before `bottom` (device rows) composed onto the device's pixels.
void officeDirectBlitRows(QImage& device, const OfficeDirectBlit& blit, int top, int bottom);

}  // namespace quilta::office
