/*
 * Turns a video frame into an RGB picture, on the processor where it can and through Qt's own
 * conversion otherwise. videoFrameImage() chooses the road; softwareFrameImage() maps the frame,
 * derives one YuvMatrix from its format and picks a converter by pixel layout. The YUV converters
 * share one pattern: step through the rows by stride, find a pixel's luma and the chroma it shares
 * with its neighbours, and pass the three samples to YuvMatrix::rgb(). Plane pointers are valid
 * only between map() and unmap(), so conversion has to finish inside that span. A null image means
 * "could not convert" throughout, and videoFrameImage() relies on it to try the next road.
 */
#include "widgets/media/video_frame_image.h"

#include <QtMultimedia/QVideoFrameFormat>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quilta {

namespace {

using Fmt = QVideoFrameFormat;

// Fixed-point YCbCr → RGB with 16 fractional bits.
struct YuvMatrix {
    int yScale;  // Y' = (Y - yOffset) * yScale
    int yOffset;
    int crR, cbG, crG, cbB;  // applied to C - 128, already scaled for the range

    // Derives all factors from the two luma weights kr and kb, with kg as the rest to 1. For
    // full-range BT.601, crR is 2 * (1 - 0.299) = 1.402, stored as 1.402 * 65536 = 91881.
    static YuvMatrix of(const QVideoFrameFormat& format) {
        double kr = 0.299, kb = 0.114;
        switch (format.colorSpace()) {
        case Fmt::ColorSpace_BT709: kr = 0.2126; kb = 0.0722; break;
        case Fmt::ColorSpace_BT2020: kr = 0.2627; kb = 0.0593; break;
        default: break;
        }
        const double kg = 1.0 - kr - kb;
        // A range that is not stated counts as limited: luma 16 to 235 and chroma 16 to 240 are
        // stretched to the full 8 bits. yScale is then 255 / 219 * 65536 = 76309.
        const bool full = format.colorRange() == Fmt::ColorRange_Full;
        const double ys = full ? 1.0 : 255.0 / 219.0;
        const double cs = full ? 1.0 : 255.0 / 224.0;
        auto fx = [](double v) { return int(std::lround(v * 65536.0)); };
        YuvMatrix m;
        m.yScale = fx(ys);
        m.yOffset = full ? 0 : 16;
        m.crR = fx(2.0 * (1.0 - kr) * cs);
        m.cbG = fx(2.0 * kb * (1.0 - kb) / kg * cs);
        m.crG = fx(2.0 * kr * (1.0 - kr) / kg * cs);
        m.cbB = fx(2.0 * (1.0 - kb) * cs);
        return m;
    }

    // Drops the 16 fractional bits first, then clamps: some YCbCr triples lie outside the RGB cube
    // and give values below 0 or above 255.
    static uchar clamp8(int v) { return uchar(std::clamp(v >> 16, 0, 255)); }

    // Half a unit (1 << 15) is added once to the luma term, which rounds all three channels
    // because each starts from it. Limited-range white, y = 235 with neutral chroma, gives 219 *
    // 76309 + 32768, which shifts down to 255.
    QRgb rgb(int y, int cb, int cr) const {
        const int l = (y - yOffset) * yScale + (1 << 15);
        const int u = cb - 128;
        const int v = cr - 128;
        return qRgb(clamp8(l + crR * v), clamp8(l - cbG * u - crG * v), clamp8(l + cbB * u));
    }
};

// Where a pixel's chroma lives: plane pointers with their row steps and the distance between
// neighbouring samples in bytes.
struct Plane {
    const uchar* bits = nullptr;
    int stride = 0;
};

// 8-bit samples, or the top eight bits of little-endian 16-bit ones (`shift` right after reading).
inline int sample(const uchar* p, bool wide, int shift) {
    if (!wide) return *p;
    // The shift depends on where the format puts its bits: 10 bits at the bottom need 2 (1023 >> 2
    // = 255), values aligned to the top need 8.
    return int(quint16(p[0] | (p[1] << 8)) >> shift);
}

// xSub and ySub say how many pixels share one chroma sample across and down; the nearest sample is
// used without interpolation. `swapUV` is for layouts that store the Cr plane before the Cb plane.
QImage convertPlanar(const QVideoFrame& f, const YuvMatrix& m, int xSub, int ySub, bool swapUV, bool wide, int shift) {
    const int w = f.width(), h = f.height();
    QImage out(w, h, QImage::Format_RGB32);
    const Plane y{f.bits(0), f.bytesPerLine(0)};
    const Plane u{f.bits(swapUV ? 2 : 1), f.bytesPerLine(swapUV ? 2 : 1)};
    const Plane v{f.bits(swapUV ? 1 : 2), f.bytesPerLine(swapUV ? 1 : 2)};
    if (!y.bits || !u.bits || !v.bits) return {};
    const int step = wide ? 2 : 1;
    for (int row = 0; row < h; ++row) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        const uchar* yl = y.bits + row * y.stride;
        const uchar* ul = u.bits + (row / ySub) * u.stride;
        const uchar* vl = v.bits + (row / ySub) * v.stride;
        for (int x = 0; x < w; ++x) {
            // Divide before multiplying by the sample size: with xSub 2 and 16-bit samples, pixels
            // 4 and 5 both read the chroma at byte 4.
            const int cx = (x / xSub) * step;
            line[x] = m.rgb(sample(yl + x * step, wide, shift), sample(ul + cx, wide, shift), sample(vl + cx, wide, shift));
        }
    }
    return out;
}

// Two planes: luma, then interleaved chroma pairs (Cb first unless `crFirst`), 4:2:0.
QImage convertSemiPlanar(const QVideoFrame& f, const YuvMatrix& m, bool crFirst, bool wide) {
    const int w = f.width(), h = f.height();
    QImage out(w, h, QImage::Format_RGB32);
    const Plane y{f.bits(0), f.bytesPerLine(0)};
    const Plane c{f.bits(1), f.bytesPerLine(1)};
    if (!y.bits || !c.bits) return {};
    const int step = wide ? 2 : 1;
    for (int row = 0; row < h; ++row) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        const uchar* yl = y.bits + row * y.stride;
        const uchar* cl = c.bits + (row / 2) * c.stride;
        for (int x = 0; x < w; ++x) {
            // x / 2 * 2 rounds down to the even pixel, where the pair starts: pixel 5 reads its
            // pair at byte 4, or at byte 8 with 16-bit samples.
            const uchar* pair = cl + (x / 2) * 2 * step;
            const int a = sample(pair, wide, 8), b = sample(pair + step, wide, 8);
            line[x] = m.rgb(sample(yl + x * step, wide, 8), crFirst ? b : a, crFirst ? a : b);
        }
    }
    return out;
}

// One plane of 4:2:2 pairs: Y0 U Y1 V (YUYV) or U Y0 V Y1 (UYVY).
QImage convertPacked422(const QVideoFrame& f, const YuvMatrix& m, bool uyvy) {
    const int w = f.width(), h = f.height();
    QImage out(w, h, QImage::Format_RGB32);
    const Plane p{f.bits(0), f.bytesPerLine(0)};
    if (!p.bits) return {};
    for (int row = 0; row < h; ++row) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        const uchar* l = p.bits + row * p.stride;
        for (int x = 0; x < w; ++x) {
            // Four bytes carry two pixels that share U and V. Pixel 3 uses the group at byte 4 and
            // its second luma: quad[3] in UYVY, quad[2] in YUYV.
            const uchar* quad = l + (x / 2) * 4;
            const int y = uyvy ? quad[1 + (x & 1) * 2] : quad[(x & 1) * 2];
            const int u = uyvy ? quad[0] : quad[1];
            const int v = uyvy ? quad[2] : quad[3];
            line[x] = m.rgb(y, u, v);
        }
    }
    return out;
}

// One plane of A Y U V bytes per pixel.
QImage convertAyuv(const QVideoFrame& f, const YuvMatrix& m) {
    const int w = f.width(), h = f.height();
    QImage out(w, h, QImage::Format_RGB32);
    const Plane p{f.bits(0), f.bytesPerLine(0)};
    if (!p.bits) return {};
    for (int row = 0; row < h; ++row) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        const uchar* l = p.bits + row * p.stride;
        // Byte 0 of each pixel, the alpha, is not read; the result is opaque.
        for (int x = 0; x < w; ++x) line[x] = m.rgb(l[x * 4 + 1], l[x * 4 + 2], l[x * 4 + 3]);
    }
    return out;
}

// Chroma fixed at the neutral 128 cancels the colour terms, so the three channels come out equal,
// while the luma still gets its range stretched.
QImage convertGrey(const QVideoFrame& f, const YuvMatrix& m, bool wide) {
    const int w = f.width(), h = f.height();
    QImage out(w, h, QImage::Format_RGB32);
    const Plane p{f.bits(0), f.bytesPerLine(0)};
    if (!p.bits) return {};
    const int step = wide ? 2 : 1;
    for (int row = 0; row < h; ++row) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        const uchar* l = p.bits + row * p.stride;
        for (int x = 0; x < w; ++x) line[x] = m.rgb(sample(l + x * step, wide, 8), 128, 128);
    }
    return out;
}

// An RGB frame: its one plane read as the matching image format, copied out of the mapping.
QImage copyRgb(const QVideoFrame& f) {
    QImage::Format format = QImage::Format_Invalid;
    switch (f.pixelFormat()) {
    case Fmt::Format_ARGB8888:
    case Fmt::Format_ARGB8888_Premultiplied:
    case Fmt::Format_XRGB8888:
    case Fmt::Format_BGRA8888:
    case Fmt::Format_BGRA8888_Premultiplied:
    case Fmt::Format_BGRX8888:
    case Fmt::Format_ABGR8888:
    case Fmt::Format_XBGR8888:
    case Fmt::Format_RGBA8888:
    case Fmt::Format_RGBX8888:
        format = QVideoFrameFormat::imageFormatFromPixelFormat(f.pixelFormat());
        break;
    // Formats outside the list keep Format_Invalid and end in a null image.
    default:
        break;
    }
    if (format == QImage::Format_Invalid || !f.bits(0)) return {};
    return QImage(f.bits(0), f.width(), f.height(), f.bytesPerLine(0), format).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QImage softwareFrameImage(const QVideoFrame& source) {
    if (!source.isValid() || source.width() <= 0 || source.height() <= 0) return {};
    // map() is not const, so it is called on a copy; copies of a QVideoFrame share the same
    // underlying frame.
    QVideoFrame f(source);
    const bool wasMapped = f.isMapped();
    if (!wasMapped && !f.map(QVideoFrame::ReadOnly)) return {};
    const QVideoFrameFormat format = f.surfaceFormat();
    const YuvMatrix m = YuvMatrix::of(format);
    QImage out;
    switch (f.pixelFormat()) {
    case Fmt::Format_YUV420P: out = convertPlanar(f, m, 2, 2, false, false, 0); break;
    case Fmt::Format_YV12: out = convertPlanar(f, m, 2, 2, true, false, 0); break;
    case Fmt::Format_YUV422P: out = convertPlanar(f, m, 2, 1, false, false, 0); break;
    case Fmt::Format_YUV420P10: out = convertPlanar(f, m, 2, 2, false, true, 2); break;
    case Fmt::Format_NV12: out = convertSemiPlanar(f, m, false, false); break;
    case Fmt::Format_NV21: out = convertSemiPlanar(f, m, true, false); break;
    // Both formats keep their significant bits at the top of each 16-bit word, so the same 8-bit
    // shift serves them.
    case Fmt::Format_P010:
    case Fmt::Format_P016: out = convertSemiPlanar(f, m, false, true); break;
    case Fmt::Format_UYVY: out = convertPacked422(f, m, true); break;
    case Fmt::Format_YUYV: out = convertPacked422(f, m, false); break;
    case Fmt::Format_AYUV:
    case Fmt::Format_AYUV_Premultiplied: out = convertAyuv(f, m); break;
    case Fmt::Format_Y8: out = convertGrey(f, m, false); break;
    case Fmt::Format_Y16: out = convertGrey(f, m, true); break;
    default: out = copyRgb(f); break;
    }
    // Only a mapping made here is undone; a frame that arrived mapped stays mapped for its holder.
    if (!wasMapped) f.unmap();
    if (!out.isNull() && format.isMirrored()) out = out.mirrored(true, false);
    return out;
}

QImage videoFrameImage(const QVideoFrame& frame) {
    if (!frame.isValid()) return {};
    // A frame in main memory is converted right here: sending it to the graphics card and reading
    // it back costs more, and without OpenGL that road gives nothing at all.
    if (frame.handleType() == QVideoFrame::NoHandle) {
        const QImage image = softwareFrameImage(frame);
        if (!image.isNull()) return image;
    }
    QImage image = frame.toImage();
    // The last resort also serves frames held by the graphics card, which skipped the branch
    // above: mapping them may still give readable planes.
    if (image.isNull()) image = softwareFrameImage(frame);
    return image;
}

}  // namespace quilta
