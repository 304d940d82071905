// Small fills and sprites written straight into the device's pixels. A frame has thousands of
// them (pixel text, bars, clock hands, status marks, furniture) and QPainter spends far more on
// each call than on their few pixels. The pixels are the same the painter would give: the same
// edge and position rounding, the same colour rounding (taken from the painter once per colour),
// the same source-over arithmetic, and scaled sprites from copies the painter itself made.
#include "office/view/office_painter.h"
#include "office/view/painter_direct_blit.h"
#include "office/view/painter_fast.h"
#include "office/view/painter_pixels.h"

#include <QtGui/QPaintEngine>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>

namespace quilta::office {

namespace {

// x · a / 255 per channel of a packed pixel, rounded as the painter rounds.
inline quint32 byteMul(quint32 x, quint32 a) {
    quint64 t = ((quint64(x)) | ((quint64(x)) << 24)) & 0x00ff00ff00ff00ffULL;
    t *= a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return quint32(t) | quint32(t >> 24);
}

inline quint32 over(quint32 src, quint32 dst) { return src + byteMul(dst, 255u - (src >> 24)); }

#if defined(__SSE2__)
// Four pixels at once: src over dst with the same rounding as byteMul.
inline __m128i over4(__m128i src, __m128i dst) {
    const __m128i mask = _mm_set1_epi32(0x00ff00ff);
    const __m128i half = _mm_set1_epi16(0x80);
    __m128i keep = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(src, 24));
    keep = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
    __m128i rb = _mm_mullo_epi16(_mm_and_si128(dst, mask), keep);
    __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(dst, 8), keep);
    rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
    ag = _mm_andnot_si128(mask, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
    return _mm_add_epi32(src, _mm_or_si128(rb, ag));
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
#define QUILTA_OFFICE_AVX2 1
// Eight pixels at once where the processor has AVX2 (chosen when the program starts): the same
// arithmetic and rounding as over4.
__attribute__((target("avx2"))) int overRowAvx2(quint32* line, const quint32* src, int n) {
    const __m256i mask = _mm256_set1_epi32(0x00ff00ff);
    const __m256i half = _mm256_set1_epi16(0x80);
    const __m256i alphaBits = _mm256_set1_epi32(int(0xff000000u));
    const __m256i full = _mm256_set1_epi32(255);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, alphaBits), alphaBits)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + i), s);
            continue;
        }
        if (_mm256_testz_si256(s, s)) continue;
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + i));
        __m256i keep = _mm256_sub_epi32(full, _mm256_srli_epi32(s, 24));
        keep = _mm256_or_si256(keep, _mm256_slli_epi32(keep, 16));
        __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(d, mask), keep);
        __m256i ag = _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), keep);
        rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), half), 8);
        ag = _mm256_andnot_si256(mask, _mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), half));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + i), _mm256_add_epi32(s, _mm256_or_si256(rb, ag)));
    }
    return i;
}

#endif

// One row of an image over the device's pixels.
inline void overRow(quint32* line, const quint32* src, int n) {
    int i = 0;
#if defined(QUILTA_OFFICE_AVX2)
    if (n >= 8 && officeHasAvx2()) i = overRowAvx2(line, src, n);
#endif
#if defined(__SSE2__)
    const __m128i alphaBits = _mm_set1_epi32(int(0xff000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaBits), alphaBits));
        if (opaque == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), s);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, _mm_setzero_si128())) == 0xffff) continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), over4(s, d));
    }
#endif
    for (; i < n; ++i) {
        const quint32 s = src[i];
        if (s >= 0xff000000u) line[i] = s;
        else if (s != 0) line[i] = over(s, line[i]);
    }
}

inline void plusRow(quint32* line, const quint32* src, int n) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), _mm_adds_epu8(s, d));
    }
#endif
    for (; i < n; ++i) {
        const quint32 s = src[i], d = line[i];
        quint32 out = 0;
        for (int shift = 0; shift < 32; shift += 8)
            out |= quint32(std::min(255u, ((s >> shift) & 255u) + ((d >> shift) & 255u))) << shift;
        line[i] = out;
    }
}

// The part of [x0, x1) × [y0, y1) inside the bounds (kept inline: thousands per frame).
struct Span {
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};
inline Span clipTo(int x0, int y0, int x1, int y1, const QRect& b) {
    return {std::max(x0, b.left()), std::max(y0, b.top()), std::min(x1, b.right() + 1), std::min(y1, b.bottom() + 1)};
}

// Scaled copies kept (and bytes of their pictures) before the unused ones are dropped.
constexpr qsizetype kScaledKept = 6000;
constexpr qint64 kScaledBytes = 32 * 1024 * 1024;

}  // namespace

bool officeHasAvx2() {
#if defined(QUILTA_OFFICE_AVX2)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

void officeOverRow(quint32* line, const quint32* src, int n) { overRow(line, src, n); }
void officePlusRow(quint32* line, const quint32* src, int n) { plusRow(line, src, n); }

QImage* officeRasterImage(QPainter& p, QRect* bounds) {
    // A painter on a widget paints into the window's picture through the raster engine; the
    // painter's device transform already leads there.
    QPaintEngine* engine = p.paintEngine();
    QPaintDevice* device = engine && engine->type() == QPaintEngine::Raster ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32) return nullptr;
    if (p.hasClipping()) return nullptr;
    QRect area = image->rect();
    // The part being repainted: anything outside it must stay as it is.
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) {
        if (system.rectCount() != 1) return nullptr;
        area &= system.boundingRect();
    }
    if (bounds) *bounds = area;
    return image;
}

bool OfficeFastTarget::begin(QPainter& p) {
    ok = false;
    QImage* image = officeRasterImage(p, &bounds);
    device_ = bounds;
    if (!image || p.opacity() != 1 || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
        p.testRenderHint(QPainter::Antialiasing))
        return false;
    const QTransform dt = p.deviceTransform();
    if (dt.type() > QTransform::TxScale || dt.m11() <= 0 || dt.m22() <= 0) return false;
    bits = reinterpret_cast<quint32*>(image->bits());
    stride = image->bytesPerLine() / 4;
    sx = dt.m11();
    sy = dt.m22();
    dx = dt.dx();
    dy = dt.dy();
    unit = sx == 1 && sy == 1;
    ok = bits != nullptr;
    if (ok && !unit) {
        // Scaled copies serve while the scale rests; the ones not used lately go when many pile up
        // (moving characters leave one behind at every place).
        ++frame_;
        scaledResting = sx == scaledSx && sy == scaledSy;
        if (!scaledResting) {
            clearCopies();
            scaledSx = sx;
            scaledSy = sy;
        } else if (scaled_.size() > kScaledKept || scaledBytes_ > kScaledBytes) {
            for (auto it = scaled_.begin(); it != scaled_.end();) {
                if (it->used + 2 >= frame_) {
                    ++it;
                    continue;
                }
                scaledBytes_ -= it->img.sizeInBytes();
                it = scaled_.erase(it);
            }
            // Still too many in use at once: they are made again as they come back.
            if (scaled_.size() > kScaledKept || scaledBytes_ > kScaledBytes) clearCopies();
        }
    }
    return ok;
}

quint32 OfficeFastTarget::premultiplied(quint32 argb) {
    const auto it = colours_.constFind(argb);
    if (it != colours_.constEnd()) return *it;
    // What the painter itself makes of the colour: a fill over nothing leaves exactly that.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter q(&probe);
        q.fillRect(QRectF(0, 0, 1, 1), QColor::fromRgba(argb));
    }
    const quint32 word = *reinterpret_cast<const quint32*>(probe.constScanLine(0));
    if (colours_.size() >= 4096) colours_.clear();
    colours_.insert(argb, word);
    return word;
}

void OfficeFastTarget::fill(double x, double y, double w, double h, quint32 argb) {
    const int x1 = qRound(x * sx + dx), y1 = qRound(y * sy + dy);
    const int x2 = qRound((x + w) * sx + dx), y2 = qRound((y + h) * sy + dy);
    const Span pixels = clipTo(x1, y1, x2, y2, bounds);
    if (pixels.empty()) return;
    // Runs of one colour (pixel text) ask for the same colour again and again.
    if (argb != lastArgb_) {
        lastArgb_ = argb;
        lastWord_ = premultiplied(argb);
    }
    const quint32 c = lastWord_;
    if (c == 0) return;
    const int n = pixels.x1 - pixels.x0;
    quint32* line = bits + qsizetype(pixels.y0) * stride + pixels.x0;
    if ((c >> 24) == 255) {
        for (int row = pixels.y1 - pixels.y0; row > 0; --row, line += stride) std::fill(line, line + n, c);
        return;
    }
    const quint32 keep = 255u - (c >> 24);
    for (int row = pixels.y1 - pixels.y0; row > 0; --row, line += stride)
        for (int i = 0; i < n; ++i) line[i] = c + byteMul(line[i], keep);
}

bool OfficeFastTarget::blit(double x, double y, const QImage& img) {
    if (!unit || img.format() != QImage::Format_ARGB32_Premultiplied) return false;
    // Unscaled, the painter puts an image at the rounded position.
    blitDevice(qRound(x + dx), qRound(y + dy), img);
    return true;
}

bool OfficeFastTarget::drawScaled(const QString& name, quint32 tint, const QImage& img, double x, double y, bool smooth) {
    if (!ok || unit || !scaledResting || !scaledCopies || img.format() != QImage::Format_ARGB32_Premultiplied) return false;
    // The picture depends only on where the image falls between device pixels: a copy made at
    // that place (drawn by the painter itself) is the same pixels at any whole-pixel shift.
    const double ux = x * sx + dx, uy = y * sy + dy;
    const double bx = std::floor(ux), by = std::floor(uy);
    const ScaledKey key{name, tint, ux - bx, uy - by, smooth};
    auto it = scaled_.find(key);
    if (it == scaled_.end()) {
        // Seen for the first time: drawn directly. Only what comes back at the same place in a
        // later frame (not a moving character) is worth a copy.
        scaled_.insert(key, Scaled{QImage(), frame_});
        return false;
    }
    if (it->img.isNull()) {
        if (it->used == frame_) return false;
        Scaled made;
        const int w = int(std::ceil(key.fx + img.width() * sx)) + 1, h = int(std::ceil(key.fy + img.height() * sy)) + 1;
        made.img = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        made.img.fill(Qt::transparent);
        {
            QPainter q(&made.img);
            q.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            q.setTransform(QTransform(sx, 0, 0, sy, key.fx, key.fy));
            q.drawImage(QRectF(0, 0, img.width(), img.height()), img, QRectF(0, 0, img.width(), img.height()));
        }
        ++scaledMade;
        scaledBytes_ += made.img.sizeInBytes();
        *it = std::move(made);
    }
    it->used = frame_;
    blitDevice(int(bx), int(by), it->img);
    return true;
}

void OfficeFastTarget::blitDevice(int px, int py, const QImage& img) {
    const Span pixels = clipTo(px, py, px + img.width(), py + img.height(), bounds);
    if (pixels.empty()) return;
    const int n = pixels.x1 - pixels.x0;
    quint32* line = bits + qsizetype(pixels.y0) * stride + pixels.x0;
    const qsizetype srcStride = img.bytesPerLine() / 4;
    const quint32* src = reinterpret_cast<const quint32*>(img.constBits()) + qsizetype(pixels.y0 - py) * srcStride + (pixels.x0 - px);
    for (int row = pixels.y1 - pixels.y0; row > 0; --row, line += stride, src += srcStride) overRow(line, src, n);
}

QImage officeImageFor(const QPainter& p, const QImage& img) {
    const QPaintEngine* engine = p.paintEngine();
    return engine && engine->type() == QPaintEngine::Picture ? img.copy() : img;
}

bool officeDirectBlit(QPainter& p, const OfficeScreenBlit& blit, OfficeDirectBlit& out) {
    // Straight into the device's pixels when the picture lands there unscaled on whole pixels
    // (its pixel ratio is the device's), as the painter would put it.
    QRect bounds;
    QImage* device = blit.source.isNull() && blit.img.format() == QImage::Format_ARGB32_Premultiplied && p.opacity() == 1 &&
                             p.compositionMode() == QPainter::CompositionMode_SourceOver
                         ? officeRasterImage(p, &bounds)
                         : nullptr;
    const QTransform dt = p.deviceTransform();
    const double d = blit.img.devicePixelRatio();
    const double x = blit.at.x() * d + dt.dx(), y = blit.at.y() * d + dt.dy();
    if (!device || dt.type() > QTransform::TxScale || dt.m11() != d || dt.m22() != d || x != std::round(x) || y != std::round(y))
        return false;
    const int px = int(x), py = int(y);
    const Span pixels = clipTo(px, py, px + blit.img.width(), py + blit.img.height(), bounds);
    out = {};
    if (pixels.empty()) return true;
    out.pixels = QRect(QPoint(pixels.x0, pixels.y0), QPoint(pixels.x1 - 1, pixels.y1 - 1));
    out.srcStride = blit.img.bytesPerLine() / 4;
    out.src = reinterpret_cast<const quint32*>(blit.img.constBits()) + qsizetype(pixels.y0 - py) * out.srcStride + (pixels.x0 - px);
    return true;
}

void officeDirectBlitRows(QImage& device, const OfficeDirectBlit& blit, int top, int bottom) {
    const int y0 = std::max(top, blit.pixels.top()), y1 = std::min(bottom, blit.pixels.bottom() + 1);
    if (y0 >= y1 || !blit.src) return;
    const qsizetype stride = device.bytesPerLine() / 4;
    quint32* line = reinterpret_cast<quint32*>(device.bits()) + qsizetype(y0) * stride + blit.pixels.left();
    const quint32* src = blit.src + qsizetype(y0 - blit.pixels.top()) * blit.srcStride;
    for (int row = y1 - y0; row > 0; --row, line += stride, src += blit.srcStride) overRow(line, src, blit.pixels.width());
}

void officeDrawBlit(QPainter& p, const OfficeScreenBlit& blit) {
    OfficeDirectBlit direct;
    if (!officeDirectBlit(p, blit, direct)) {
        blit.draw(p);
        return;
    }
    if (QImage* device = officeRasterImage(p, nullptr); device && direct.src)
        officeDirectBlitRows(*device, direct, direct.pixels.top(), direct.pixels.bottom() + 1);
}

}  // namespace quilta::office
