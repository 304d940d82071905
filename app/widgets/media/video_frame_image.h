#pragma once
// A video frame as a picture. QVideoFrame::toImage() converts on the graphics card and gives a
// null image on a machine without OpenGL (a plain X server, a remote desktop, the offscreen
// platform); there the frame's planes are mapped and converted here, on the processor.
#include "app_export.h"

#include <QtGui/QImage>
#include <QtMultimedia/QVideoFrame>

namespace quilta {

// The frame as an RGB picture: a frame in main memory through the conversion below, any other
// (or one in a format the conversion does not read) through QVideoFrame::toImage(), with the
// conversion again when that gives nothing. A null image only for an invalid frame or a pixel
// format neither can read.
QUILTA_APP_EXPORT QImage videoFrameImage(const QVideoFrame& frame);

// The frame converted on the processor: RGB formats are copied, the planar and packed YUV
// formats (4:2:0 three-plane and two-plane, 4:2:2 planar and packed, 4:4:4 AYUV, 8-bit grey) are
// converted with the frame's colour matrix (BT.601 unless it says BT.709 or BT.2020) and range.
// A null image when the format is not one of these or the frame cannot be mapped.
QUILTA_APP_EXPORT QImage softwareFrameImage(const QVideoFrame& frame);

}  // namespace quilta
