// Scaled copies kept between frames: what a frame would draw scaled (the background below zoom 1,
// the light map) is drawn once into a picture on the device's pixel grid and then copied unscaled
// while the zoom rests and the source is the same. The world is placed on whole device pixels, so
// the copy holds exactly the pixels the scaled draw would give, also while the camera pans.
#include "office/view/office_painter.h"
#include "office/view/painter_direct_blit.h"
#include "office/view/painter_fast.h"
#include "office/view/painter_pixels.h"
#include "office/view/painter_scaled_copy.h"
#include "office/view/painter_scroll.h"
#include "office/view/painter_unfold.h"

#include <QtCore/QThreadPool>
#include <QtGui/QPainter>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

namespace quilta::office {

namespace {

// Device pixels around the view kept in a copy, so a pan does not redraw it every frame.
constexpr int kScaledMargin = 128;
// Rows per band and columns per chunk of a copy's used parts (see OScaledCopy::bands).
constexpr int kBandRows = 32;
constexpr int kChunkCols = 64;

bool nearWhole(double v) { return std::abs(v - std::round(v)) < 1e-6; }

// Where a copy goes under the painter's device transform: the scale, the device pixels of the
// world's origin and the scaled pixels the view needs (false when no copy can serve).
struct CopyPlace {
    double s = 0;
    int dx = 0, dy = 0;
    QRect full, needed;
};
bool copyPlace(const QTransform& dt, const QRectF& extent, const QRectF& visible, CopyPlace& out) {
    if (dt.type() > QTransform::TxScale) return false;
    const double s = dt.m11();
    if (s <= 0 || s != dt.m22() || !nearWhole(dt.dx()) || !nearWhole(dt.dy())) return false;
    out.s = s;
    out.dx = int(std::round(dt.dx()));
    out.dy = int(std::round(dt.dy()));
    // In scaled pixels: device pixels with the world's origin at 0, 0.
    out.full = QRectF(extent.x() * s, extent.y() * s, extent.width() * s, extent.height() * s).toAlignedRect();
    out.needed = QRectF(visible.x() * s, visible.y() * s, visible.width() * s, visible.height() * s).toAlignedRect() & out.full;
    return true;
}

}  // namespace

void officeSnapToDevicePixels(QPainter& p) {
    const QTransform dt = p.deviceTransform();
    if (dt.type() > QTransform::TxScale || dt.m11() <= 0 || dt.m22() <= 0) return;
    const double x = std::round(dt.dx()), y = std::round(dt.dy());
    if (x == dt.dx() && y == dt.dy()) return;
    // The origin is set rather than nudged, so it lands on exactly whole pixels: a nudge leaves a
    // rounding error that differs from one camera place to the next, and a sprite at half a
    // pixel would then round one way at one place and the other way at the next.
    const QTransform wt = p.worldTransform();
    const double rx = dt.m11() / wt.m11(), ry = dt.m22() / wt.m22();
    if (wt.type() <= QTransform::TxScale && rx > 0 && ry > 0) {
        p.setWorldTransform(QTransform(wt.m11(), 0, 0, wt.m22(), x / rx, y / ry));
        const QTransform now = p.deviceTransform();
        if (now.dx() == x && now.dy() == y) return;
        p.setWorldTransform(wt);
    }
    p.translate((x - dt.dx()) / dt.m11(), (y - dt.dy()) / dt.m22());
}

bool officePrepareScaledCopy(const QPainter& p, OScaledCopy& copy, qint64 key, const QRectF& extent, const QRectF& visible,
                             const std::function<void(QPainter&)>& draw) {
    CopyPlace place;
    if (!copyPlace(p.deviceTransform(), extent, visible, place)) return false;
    const double s = place.s;
    const QRect full = place.full, needed = place.needed;
    if (needed.isEmpty()) return true;
    const bool fits = !copy.img.isNull() && copy.scale == s && copy.key == key && copy.region.contains(needed);
    if (!fits) {
        // A zoom that is still changing draws directly; the copy is made once it rests.
        const bool resting = copy.lastScale == s;
        copy.lastScale = s;
        if (!resting) return false;
        // A new picture at the same scale keeps the place of the old copy while it holds the
        // view: the pixels where the picture did not change come out the same.
        const bool samePlace = !copy.img.isNull() && copy.scale == s && copy.region.contains(needed);
        const QRect region =
            samePlace ? copy.region : needed.adjusted(-kScaledMargin, -kScaledMargin, kScaledMargin, kScaledMargin) & full;
        QImage img(region.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter q(&img);
            q.translate(-region.x(), -region.y());
            q.scale(s, s);
            draw(q);
        }
        // The parts that are not fully transparent, in bands of rows cut into runs of used
        // columns: what is empty is not copied (a light map is mostly empty by day).
        // Fully opaque parts are marked: over anything they are plain copies.
        copy.bands.clear();
        copy.opaque.clear();
        const int chunks = (img.width() + kChunkCols - 1) / kChunkCols;
        // Per chunk: 0 empty, 1 fully opaque, 2 anything else.
        std::vector<char> kind(size_t(chunks), 0);
        std::vector<char> seen(size_t(chunks), 0);
        for (int y0 = 0; y0 < img.height(); y0 += kBandRows) {
            const int y1 = std::min(img.height(), y0 + kBandRows);
            std::fill(kind.begin(), kind.end(), 0);
            std::fill(seen.begin(), seen.end(), 0);
            for (int y = y0; y < y1; ++y) {
                const auto* line = reinterpret_cast<const quint32*>(img.constScanLine(y));
                for (int c = 0; c < chunks; ++c) {
                    char& k = kind[size_t(c)];
                    if (k == 2) continue;
                    const int x1 = std::min(img.width(), (c + 1) * kChunkCols);
                    bool anyUsed = false, allOpaque = true;
                    for (int x = c * kChunkCols; x < x1; ++x) {
                        anyUsed = anyUsed || line[x] != 0;
                        allOpaque = allOpaque && line[x] >= 0xff000000u;
                    }
                    // A chunk is opaque only when every row of it is; empty only when none is used.
                    const char row = allOpaque ? 1 : anyUsed ? 2 : 0;
                    if (!seen[size_t(c)]) k = row;
                    else if (k != row) k = 2;
                    seen[size_t(c)] = 1;
                }
            }
            for (int c = 0; c < chunks;) {
                const char k = kind[size_t(c)];
                if (k == 0) {
                    ++c;
                    continue;
                }
                int e = c + 1;
                while (e < chunks && kind[size_t(e)] == k) ++e;
                const int x0 = c * kChunkCols, x1 = std::min(img.width(), e * kChunkCols);
                copy.bands.push_back(QRect(x0, y0, x1 - x0, y1 - y0).translated(region.topLeft()));
                copy.opaque.push_back(k == 1);
                c = e;
            }
        }
        copy.img = std::move(img);
        copy.region = region;
        copy.scale = s;
        copy.key = key;
        ++copy.made;
    }
    copy.lastScale = s;
    return true;
}

bool officeDrawScaledCopy(QPainter& p, OScaledCopy& copy, qint64 key, const QRectF& extent, const QRectF& visible,
                          QPainter::CompositionMode mode, const std::function<void(QPainter&)>& draw) {
    if (!officePrepareScaledCopy(p, copy, key, extent, visible, draw)) return false;
    const QTransform dt = p.deviceTransform();
    CopyPlace place;
    copyPlace(dt, extent, visible, place);
    const int dx = place.dx, dy = place.dy;
    const QRect needed = place.needed;
    if (needed.isEmpty()) return true;
    // Drawn in device pixels: the world transform undoes the rest of the painter's transform.
    const QTransform base = p.worldTransform().inverted() * dt;
    p.save();
    p.setWorldTransform(base.inverted());
    p.setCompositionMode(mode);
    // Opaque parts drawn over anything are the same as copied, which the painter does fastest.
    const bool overlays = mode == QPainter::CompositionMode_SourceOver;
    for (size_t i = 0; i < copy.bands.size(); ++i) {
        const QRect part = copy.bands[i] & needed;
        if (part.isEmpty()) continue;
        const bool copied = overlays && copy.opaque[i];
        if (copied) p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(part.x() + dx, part.y() + dy), copy.img, part.translated(-copy.region.topLeft()));
        if (copied) p.setCompositionMode(mode);
    }
    p.restore();
    return true;
}

bool officeScaledCopyServes(const QPainter& p, const OScaledCopy& copy, qint64 key, const QRectF& extent,
                            const QRectF& visible) {
    CopyPlace place;
    if (!copyPlace(p.deviceTransform(), extent, visible, place)) return false;
    return place.needed.isEmpty() ||
           (!copy.img.isNull() && copy.scale == place.s && copy.key == key && copy.region.contains(place.needed));
}

void officeBlitScaledCopy(QImage& target, const QPainter& p, const OScaledCopy& copy, const QRectF& visible,
                          const QRect& part, QPainter::CompositionMode mode) {
    CopyPlace place;
    if (copy.img.isNull() || !copyPlace(p.deviceTransform(), QRectF(QPointF(0, 0), QSizeF(1e9, 1e9)), visible, place)) return;
    // The part in scaled pixels (what the copy's bands are in).
    const QRect want = part.translated(-place.dx, -place.dy) & place.needed & copy.region;
    if (want.isEmpty()) return;
    const qsizetype stride = target.bytesPerLine() / 4;
    const qsizetype srcStride = copy.img.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<quint32*>(target.bits());
    const auto* src = reinterpret_cast<const quint32*>(copy.img.constBits());
    // Bands lie in rows from the top: the first that may reach the part is found by halving.
    const auto from = std::lower_bound(copy.bands.begin(), copy.bands.end(), want.top(),
                                       [](const QRect& band, int y) { return band.bottom() < y; });
    for (size_t i = size_t(from - copy.bands.begin()); i < copy.bands.size() && copy.bands[i].top() <= want.bottom(); ++i) {
        const QRect r = copy.bands[i] & want;
        if (r.isEmpty()) continue;
        const bool plain = mode == QPainter::CompositionMode_SourceOver && copy.opaque[i];
        for (int y = r.top(); y <= r.bottom(); ++y) {
            quint32* line = bits + qsizetype(y + place.dy) * stride + (r.left() + place.dx);
            const quint32* from = src + qsizetype(y - copy.region.top()) * srcStride + (r.left() - copy.region.left());
            if (plain) std::copy(from, from + r.width(), line);
            else if (mode == QPainter::CompositionMode_Plus) officePlusRow(line, from, r.width());
            else officeOverRow(line, from, r.width());
        }
    }
}

}  // namespace quilta::office

namespace quilta::office {

namespace {

// Tints larger than this many pixels are shared out in bands of rows.
constexpr qint64 kSharedTintPixels = 256 * 1024;
constexpr int kTintBandRows = 64;

// The threads that help the painting thread with a large tint or copy (kept for the life of the
// process: the office may paint until the very end). The painting thread works too, so one fewer
// than the cores.
QThreadPool& tintPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
        return p;
    }();
    return *pool;
}

int tintHelpers() {
    static const int helpers = std::clamp(QThread::idealThreadCount() - 1, 0, 3);
    return helpers;
}

// One shared piece of work: bands are taken in turn by whoever comes first, the calling thread
// and the helpers it asked for. The caller starts at once and takes whatever bands are left, so
// helpers slow to wake (an idle core takes a while here) cost nothing but their own share. A
// helper that wakes after the last band was taken finds nothing to do and never touches `work`,
// which need live only until the caller's finish() returns.
struct RowShare {
    std::atomic<int> next{0};
    int bands = 0;
    const void* work = nullptr;
    void (*run)(const void* work, int band) = nullptr;
    std::mutex m;
    std::condition_variable cv;
    int done = 0;
    std::vector<int> byHelpers;  // bands the helpers did (guarded by m)

    static void start(const std::shared_ptr<RowShare>& share) {
        for (int i = 0; i < std::min(tintHelpers(), share->bands - 1); ++i) tintPool().start([share] { share->help(); });
    }
    void help() {
        for (int b = next.fetch_add(1, std::memory_order_relaxed); b < bands; b = next.fetch_add(1, std::memory_order_relaxed)) {
            run(work, b);
            std::lock_guard lock(m);
            byHelpers.push_back(b);
            if (++done == bands) cv.notify_all();
        }
    }
    // The caller's part: the bands left, each followed by `then(band)`; returns once every band is
    // done, with those the helpers did.
    template <typename Then>
    std::vector<int> finish(const Then& then) {
        for (int b = next.fetch_add(1, std::memory_order_relaxed); b < bands; b = next.fetch_add(1, std::memory_order_relaxed)) {
            run(work, b);
            then(b);
            std::lock_guard lock(m);
            ++done;
        }
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return done == bands; });
        return byHelpers;
    }
};

// The rows of `area` worked out by `rows(top, bottom)`: on the calling thread when the area is
// small, else in bands the calling thread shares with the helpers.
template <typename Rows>
void shareRows(const QRect& area, const Rows& rows) {
    if (tintHelpers() == 0 || qint64(area.width()) * area.height() < kSharedTintPixels) {
        rows(area.top(), area.bottom() + 1);
        return;
    }
    struct Work {
        const Rows* rows;
        int top, end;
    } const work{&rows, area.top(), area.bottom() + 1};
    auto share = std::make_shared<RowShare>();
    share->bands = (work.end - work.top + kTintBandRows - 1) / kTintBandRows;
    share->work = &work;
    share->run = [](const void* w, int band) {
        const auto& wk = *static_cast<const Work*>(w);
        const int top = wk.top + band * kTintBandRows;
        (*wk.rows)(top, std::min(wk.end, top + kTintBandRows));
    };
    RowShare::start(share);
    share->finish([](int) {});
}

// What a soft-light fill of one colour makes of every premultiplied channel value at every alpha,
// taken from the painter itself once per colour: out[channel][alpha · 256 + value].
struct SoftLightTable {
    quint32 argb = 0;
    std::vector<uchar> out[3];
    uchar alpha[256] = {};
    // For opaque pixels: the three channels' results already in place (alpha with red).
    quint32 red[256] = {}, green[256] = {}, blue[256] = {};
};

const SoftLightTable& softLightTable(const QColor& colour) {
    static thread_local SoftLightTable table;
    const quint32 argb = colour.rgba();
    if (!table.out[0].empty() && table.argb == argb) return table;
    // Row a holds the grey values 0 … a at alpha a (premultiplied): one fill answers them all.
    QImage probe(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int a = 0; a < 256; ++a) {
        auto* line = reinterpret_cast<quint32*>(probe.scanLine(a));
        for (int v = 0; v < 256; ++v) {
            const quint32 c = quint32(std::min(v, a));
            line[v] = (quint32(a) << 24) | (c << 16) | (c << 8) | c;
        }
    }
    {
        QPainter q(&probe);
        q.setCompositionMode(QPainter::CompositionMode_SoftLight);
        q.fillRect(probe.rect(), colour);
    }
    for (auto& o : table.out) o.assign(256 * 256, 0);
    for (int a = 0; a < 256; ++a) {
        const auto* line = reinterpret_cast<const quint32*>(probe.constScanLine(a));
        for (int v = 0; v < 256; ++v) {
            table.out[0][size_t(a * 256 + v)] = uchar(line[v] >> 16);
            table.out[1][size_t(a * 256 + v)] = uchar(line[v] >> 8);
            table.out[2][size_t(a * 256 + v)] = uchar(line[v]);
        }
        table.alpha[a] = uchar(line[0] >> 24);
    }
    for (int v = 0; v < 256; ++v) {
        const size_t i = size_t(255 * 256 + v);
        table.red[v] = (quint32(table.alpha[255]) << 24) | (quint32(table.out[0][i]) << 16);
        table.green[v] = quint32(table.out[1][i]) << 8;
        table.blue[v] = table.out[2][i];
    }
    table.argb = argb;
    return table;
}

}  // namespace

bool officeSoftLightFill(QPainter& p, const QRectF& rect, const QColor& colour) {
    QRect area;
    QImage* image = officeRasterImage(p, &area);
    if (!image) return false;
    const QTransform dt = p.deviceTransform();
    if (dt.type() > QTransform::TxScale) return false;
    officeSoftLightPixels(*image, officeFillPixels(dt, rect) & area, colour);
    return true;
}

QRect officeFillPixels(const QTransform& dt, const QRectF& rect) {
    // The pixels a plain (not antialiased) fill covers: the mapped edges rounded.
    const QRectF mapped = dt.mapRect(rect);
    return QRect(QPoint(qRound(mapped.left()), qRound(mapped.top())), QPoint(qRound(mapped.right()) - 1, qRound(mapped.bottom()) - 1));
}

void officeSoftLightPixels(QImage& target, const QRect& part, const QColor& colour) {
    QImage* image = &target;
    const QRect pixels = part & target.rect();
    const bool opaque = image->format() == QImage::Format_RGB32;
    if (pixels.isEmpty()) return;
    const SoftLightTable& t = softLightTable(colour);
    // Local copies: the table is per thread (and the work may be shared with other threads), and
    // reading it through thread storage in the loop costs more than the look-ups themselves.
    struct Tables {
        const uchar *r, *g, *b;
        quint32 red[256], green[256], blue[256];
        uchar alpha[256];
    } tables;
    tables.r = t.out[0].data();
    tables.g = t.out[1].data();
    tables.b = t.out[2].data();
    std::copy(std::begin(t.red), std::end(t.red), tables.red);
    std::copy(std::begin(t.green), std::end(t.green), tables.green);
    std::copy(std::begin(t.blue), std::end(t.blue), tables.blue);
    std::copy(std::begin(t.alpha), std::end(t.alpha), tables.alpha);
    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const int n = pixels.width();
    const auto rows = [&tables, bits, stride, n, opaque, left = pixels.left()](int top, int bottom) {
        const Tables tt = tables;
        for (int y = top; y < bottom; ++y) {
            auto* line = reinterpret_cast<quint32*>(bits + y * stride) + left;
            if (opaque) {
                for (int x = 0; x < n; ++x) {
                    const quint32 v = line[x];
                    line[x] = tt.red[(v >> 16) & 255u] | tt.green[(v >> 8) & 255u] | tt.blue[v & 255u];
                }
                continue;
            }
            for (int x = 0; x < n; ++x) {
                const quint32 v = line[x];
                const quint32 a = v >> 24;
                if (a == 255) {
                    // Nearly all pixels: three small tables that stay in the first-level cache.
                    line[x] = tt.red[(v >> 16) & 255u] | tt.green[(v >> 8) & 255u] | tt.blue[v & 255u];
                    continue;
                }
                const size_t row = size_t(a) << 8;
                line[x] = (quint32(tt.alpha[a]) << 24) | (quint32(tt.r[row | ((v >> 16) & 255u)]) << 16) |
                          (quint32(tt.g[row | ((v >> 8) & 255u)]) << 8) | quint32(tt.b[row | (v & 255u)]);
            }
        }
    };
    // A whole view is shared out in bands among a few threads of its own, as the painter shares
    // out its own large fills.
    shareRows(pixels, rows);
}

namespace {

#if defined(__GNUC__) && defined(__x86_64__)
// Eight device pixels a step: the eight source pixels from the first one's column, put in place
// by one shuffle (enlarged, eight device columns never span more than eight source columns).
// Returns where it stopped.
__attribute__((target("avx2"))) int gatherRowAvx2(quint32* line, const quint32* src, const int* cols, int first, int last,
                                                   int width) {
    int i = first;
    for (; i + 8 <= last + 1; i += 8) {
        const int base = cols[i];
        if (base + 8 > width || cols[i + 7] - base > 7) break;
        const __m256i at = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols + i)), _mm256_set1_epi32(base));
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + base));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + i), _mm256_permutevar8x32_epi32(pixels, at));
    }
    return i;
}
#endif

// line[i] = src[cols[i]] for first ≤ i ≤ last; the columns rise and lie inside the source row of
// `width` pixels.
void gatherRow(quint32* line, const quint32* src, const int* cols, int first, int last, int width) {
    int i = first;
#if defined(__GNUC__) && defined(__x86_64__)
    if (last - first >= 7 && officeHasAvx2()) i = gatherRowAvx2(line, src, cols, first, last, width);
#endif
    for (; i <= last; ++i) line[i] = src[cols[i]];
}

}  // namespace

void officeEnlarge(QImage& target, const QImage& frame, double ox, double oy, double s, const QRect& part) {
    const QRect area = part & target.rect();
    if (area.isEmpty() || frame.isNull() || !(s > 0)) return;
    // The frame's column under each device column's centre, and the columns that have one.
    std::vector<int> cols(static_cast<size_t>(area.width()));
    int first = area.width(), last = -1;
    for (int i = 0; i < area.width(); ++i) {
        const int fx = int(std::floor((area.left() + i + 0.5 - ox) / s));
        cols[size_t(i)] = fx;
        if (fx >= 0 && fx < frame.width()) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (last < first) return;
    const qsizetype stride = target.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<quint32*>(target.bits());
    const auto rows = [&](int top, int bottom) {
        int lastRow = -1;
        const quint32* lastLine = nullptr;
        for (int y = top; y < bottom; ++y) {
            const int fy = int(std::floor((y + 0.5 - oy) / s));
            if (fy < 0 || fy >= frame.height()) continue;
            quint32* line = bits + qsizetype(y) * stride + area.left();
            // A row under the same frame row as the one above is a copy of it.
            if (fy == lastRow && lastLine) {
                std::copy(lastLine + first, lastLine + last + 1, line + first);
            } else {
                const auto* src = reinterpret_cast<const quint32*>(frame.constScanLine(fy));
                gatherRow(line, src, cols.data(), first, last, frame.width());
            }
            lastRow = fy;
            lastLine = line;
        }
    };
    shareRows(area, rows);
}

int officeCellUnder(int device, double s) { return int(std::floor((double(device) + 0.5) / s)); }

namespace {

// The frame's column under each column of `area` (device columns counted from `atX`, the frame's
// first column being world column `frameX`), and the first and last of them inside the frame.
struct ColumnsUnder {
    std::vector<int> cols;
    int first = 0, last = -1;
    ColumnsUnder(int left, int width, int atX, int frameX, int frameW, double s) : cols(static_cast<size_t>(std::max(width, 0))) {
        first = width;
        for (int i = 0; i < width; ++i) {
            const int fx = officeCellUnder(left + i + atX, s) - frameX;
            cols[size_t(i)] = fx;
            if (fx >= 0 && fx < frameW) {
                first = std::min(first, i);
                last = i;
            }
        }
    }
};

}  // namespace

void officeEnlargeWorld(QImage& target, const QImage& frame, QPoint frameAt, QPoint at, double s, const QRect& part) {
    const QRect area = part & target.rect();
    if (area.isEmpty() || frame.isNull() || !(s > 0)) return;
    const ColumnsUnder under(area.left(), area.width(), at.x(), frameAt.x(), frame.width(), s);
    const int first = under.first, last = under.last;
    if (last < first) return;
    const qsizetype stride = target.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<quint32*>(target.bits());
    const auto rows = [&](int top, int bottom) {
        int lastRow = -1;
        const quint32* lastLine = nullptr;
        for (int y = top; y < bottom; ++y) {
            const int fy = officeCellUnder(y + at.y(), s) - frameAt.y();
            if (fy < 0 || fy >= frame.height()) continue;
            quint32* line = bits + qsizetype(y) * stride + area.left();
            // A row under the same frame row as the one above is a copy of it.
            if (fy == lastRow && lastLine) {
                std::copy(lastLine + first, lastLine + last + 1, line + first);
            } else {
                const auto* src = reinterpret_cast<const quint32*>(frame.constScanLine(fy));
                gatherRow(line, src, under.cols.data(), first, last, frame.width());
            }
            lastRow = fy;
            lastLine = line;
        }
    };
    shareRows(area, rows);
}

void officeWiden(QImage& wide, const QImage& frame, int frameX, int atX, double s, const QRect& part) {
    const QRect area = part & wide.rect() & QRect(0, 0, wide.width(), frame.height());
    if (area.isEmpty() || frame.isNull() || !(s > 0)) return;
    const ColumnsUnder under(area.left(), area.width(), atX, frameX, frame.width(), s);
    const int first = under.first, last = under.last;
    const qsizetype stride = wide.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<quint32*>(wide.bits());
    shareRows(area, [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            quint32* line = bits + qsizetype(y) * stride + area.left();
            const auto* src = reinterpret_cast<const quint32*>(frame.constScanLine(y));
            // Columns beyond the frame (none while it covers the view) are black, never unset.
            if (last < first) {
                std::fill(line, line + area.width(), 0xFF000000u);
                continue;
            }
            std::fill(line, line + first, 0xFF000000u);
            gatherRow(line, src, under.cols.data(), first, last, frame.width());
            std::fill(line + last + 1, line + area.width(), 0xFF000000u);
        }
    });
}

// The job's rows and the bands shared out (the helpers keep it while they work).
struct OfficeUnfoldJob::Shared {
    quint32* bits = nullptr;
    qsizetype stride = 0;
    QRect area;
    QPoint to;
    const QImage* wide = nullptr;
    int frameY = 0, atY = 0;
    double s = 0;
    RowShare share;

    void copy(int band) const {
        const int top = area.top() + band * kTintBandRows, bottom = std::min(area.bottom() + 1, top + kTintBandRows);
        const size_t bytes = size_t(area.width()) * 4;
        for (int y = top; y < bottom; ++y) {
            const int fy = officeCellUnder(y - to.y() + atY, s) - frameY;
            if (fy < 0 || fy >= wide->height()) continue;
            std::memcpy(bits + qsizetype(y) * stride + area.left(), wide->constScanLine(fy) + qsizetype(area.left() - to.x()) * 4, bytes);
        }
    }
};

OfficeUnfoldJob::OfficeUnfoldJob(QImage& target, QPoint to, const QImage& wide, int frameY, int atY, double s, const QRect& part)
    : target_(&target) {
    const QRect area = part & target.rect() & QRect(to, QSize(wide.width(), target.height()));
    if (area.isEmpty() || wide.isNull() || !(s > 0)) return;
    shared_ = std::make_shared<Shared>();
    Shared& sh = *shared_;
    sh.bits = reinterpret_cast<quint32*>(target.bits());
    sh.stride = target.bytesPerLine() / 4;
    sh.area = area;
    sh.to = to;
    sh.wide = &wide;
    sh.frameY = frameY;
    sh.atY = atY;
    sh.s = s;
    sh.share.bands = (area.height() + kTintBandRows - 1) / kTintBandRows;
    sh.share.work = &sh;
    sh.share.run = [](const void* w, int band) { static_cast<const Shared*>(w)->copy(band); };
    // A small area is done on the calling thread alone, when finished.
    if (tintHelpers() == 0 || qint64(area.width()) * area.height() < kSharedTintPixels) return;
    // The helpers hold the whole job (its rows' state lives in it).
    const std::shared_ptr<Shared> keep = shared_;
    RowShare::start(std::shared_ptr<RowShare>(keep, &keep->share));
}

OfficeUnfoldJob::~OfficeUnfoldJob() { finish(nullptr); }

void OfficeUnfoldJob::finish(const std::vector<OfficeDirectBlit>* over) {
    if (!shared_) return;
    const std::shared_ptr<Shared> sh = std::exchange(shared_, nullptr);
    // What goes over a band: on the caller's bands while their rows are still in the cache, on
    // the helpers' bands once they are done.
    const auto compose = [&](int band) {
        if (!over) return;
        const int top = sh->area.top() + band * kTintBandRows, bottom = std::min(sh->area.bottom() + 1, top + kTintBandRows);
        for (const OfficeDirectBlit& b : *over) officeDirectBlitRows(*target_, b, top, bottom);
    };
    for (int band : sh->share.finish(compose)) compose(band);
}

void officeUnfold(QImage& target, QPoint to, const QImage& wide, int frameY, int atY, double s, const QRect& part,
                  const std::vector<OfficeDirectBlit>* over) {
    OfficeUnfoldJob job(target, to, wide, frameY, atY, s, part);
    job.finish(over);
}

void officeCopyPixels(QImage& to, QPoint at, const QImage& from, const QRect& source) {
    const QRect onTo = QRect(at, source.size()) & to.rect();
    if (onTo.isEmpty() || to.depth() != from.depth()) return;
    const int bytes = to.depth() / 8;
    const QPoint d = source.topLeft() - at;
    uchar* bits = to.bits();
    const qsizetype stride = to.bytesPerLine();
    shareRows(onTo, [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            std::memcpy(bits + y * stride + qsizetype(onTo.left()) * bytes, from.constScanLine(y + d.y()) + qsizetype(onTo.left() + d.x()) * bytes,
                        size_t(onTo.width()) * bytes);
    });
}

void officeMovePixels(QImage& img, const QRect& source, QPoint to) {
    // Kept inside the picture at both ends.
    QRect src = source & img.rect();
    QPoint at = to + (src.topLeft() - source.topLeft());
    const QRect dest = QRect(at, src.size()) & img.rect();
    src = QRect(src.topLeft() + (dest.topLeft() - at), dest.size());
    at = dest.topLeft();
    if (src.isEmpty() || img.depth() != 32) return;
    uchar* bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    const size_t bytes = size_t(src.width()) * 4;
    const auto row = [&](int i) {
        std::memmove(bits + qsizetype(at.y() + i) * stride + qsizetype(at.x()) * 4,
                     bits + qsizetype(src.top() + i) * stride + qsizetype(src.left()) * 4, bytes);
    };
    // Rows moving down are taken from the bottom, so none is overwritten before it is read.
    if (at.y() > src.top())
        for (int i = src.height() - 1; i >= 0; --i) row(i);
    else
        for (int i = 0; i < src.height(); ++i) row(i);
}

void OfficeScrollPicture::wrap(QImage& window, QSize size, double dpr) {
    uchar* bits = all_.bits() + qsizetype(at_.y()) * all_.bytesPerLine() + qsizetype(at_.x()) * 4;
    window = QImage(bits, size.width(), size.height(), all_.bytesPerLine(), all_.format());
    window.setDevicePixelRatio(dpr);
}

bool OfficeScrollPicture::fit(QImage& window, QSize size, int margin, double dpr) {
    margin = std::max(margin, 0);
    const QSize whole(size.width() + 2 * margin, size.height() + 2 * margin);
    // Still the window made here (a copy of it painted on would own other pixels).
    const bool same = !all_.isNull() && all_.size() == whole && margin_ == margin && window.size() == size &&
                      window.format() == all_.format() && window.bytesPerLine() == all_.bytesPerLine() &&
                      window.constBits() == all_.constBits() + qsizetype(at_.y()) * all_.bytesPerLine() + qsizetype(at_.x()) * 4;
    if (same) {
        if (window.devicePixelRatio() != dpr) window.setDevicePixelRatio(dpr);
        return true;
    }
    window = QImage();
    if (all_.size() != whole || all_.format() != QImage::Format_ARGB32_Premultiplied)
        all_ = QImage(whole, QImage::Format_ARGB32_Premultiplied);
    margin_ = margin;
    at_ = QPoint(margin, margin);
    if (all_.isNull() || size.isEmpty()) {
        // No room to be had: a plain picture (never kept).
        window = QImage(size, QImage::Format_ARGB32_Premultiplied);
        window.setDevicePixelRatio(dpr);
        all_ = {};
        return false;
    }
    wrap(window, size, dpr);
    return false;
}

void OfficeScrollPicture::shift(QImage& window, QPoint by) {
    if (by.isNull() || all_.isNull()) return;
    const QSize size = window.size();
    const double dpr = window.devicePixelRatio();
    // The pixels stay where they are and the window moves the other way, while it stays in the room.
    const QPoint next = at_ - by;
    if (next.x() >= 0 && next.y() >= 0 && next.x() <= 2 * margin_ && next.y() <= 2 * margin_) {
        at_ = next;
        wrap(window, size, dpr);
        return;
    }
    // Else the pixels that stay in view go to the middle of the room, and the window with them.
    window = QImage();
    const QPoint middle(margin_, margin_);
    const QRect stay = QRect(at_, size) & QRect(next, size);
    if (!stay.isEmpty()) officeMovePixels(all_, stay, stay.topLeft() - next + middle);
    at_ = middle;
    ++moves;
    wrap(window, size, dpr);
}

}  // namespace quilta::office
