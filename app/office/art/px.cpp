/*
 * Draws shapes and pictures into an array of colour words, stored row by row. The shape methods
 * and draw first clip their area to the buffer and then hand pixels to _blend, which does no
 * bounds check of its own; opaque rectangles and clear fill whole row spans instead. Colours
 * arrive as PxInk, so a text has been parsed before a primitive starts. flipX and outline work on
 * whole pictures, writing to a second buffer while they read the first.
 */
#include "office/art/px.h"

#include <algorithm>
#include <cmath>

namespace quilta::office {

void Px::rect(double x, double y, double rw, double rh, PxInk colour) {
    // Rounding the far edge rather than the size lets neighbours meet without gap or overlap: x =
    // 0.4 with width 1.2 covers columns 0 and 1, and a rectangle starting at 1.6 begins at column
    // 2.
    const int x0 = pxRound(x), y0 = pxRound(y), x1 = pxRound(x + rw), y1 = pxRound(y + rh);
    const int cx0 = std::max(x0, 0), cx1 = std::min(w, x1);
    const int cy0 = std::max(y0, 0), cy1 = std::min(h, y1);
    // Also ends the call for zero or negative sizes and for rectangles wholly outside.
    if (cx0 >= cx1 || cy0 >= cy1) return;
    const quint32 c = colour.word();
    const quint32 sa = c >> 24;
    if (sa == 0) return;
    for (int yy = cy0; yy < cy1; ++yy) {
        const size_t row = size_t(yy) * size_t(w);
        // Same result as _blend for an opaque word, without the work per pixel.
        if (sa == 255) {
            std::fill(data.begin() + ptrdiff_t(row + size_t(cx0)), data.begin() + ptrdiff_t(row + size_t(cx1)), c);
        } else {
            for (int xx = cx0; xx < cx1; ++xx) _blend(row + size_t(xx), c);
        }
    }
}

// Writes zeros, which rect cannot do: an ink with alpha 0 leaves the buffer as it is. This is how
// holes are cut.
void Px::clear(double x, double y, double rw, double rh) {
    const int x0 = pxRound(x), y0 = pxRound(y), x1 = pxRound(x + rw), y1 = pxRound(y + rh);
    const int cx0 = std::max(x0, 0), cx1 = std::min(w, x1);
    const int cy0 = std::max(y0, 0), cy1 = std::min(h, y1);
    if (cx0 >= cx1 || cy0 >= cy1) return;
    for (int yy = cy0; yy < cy1; ++yy) {
        const size_t row = size_t(yy) * size_t(w);
        std::fill(data.begin() + ptrdiff_t(row + size_t(cx0)), data.begin() + ptrdiff_t(row + size_t(cx1)), 0u);
    }
}

void Px::disc(double cx, double cy, double r, PxInk colour) {
    const quint32 c = colour.word();
    const int xa = std::max(int(std::floor(cx - r - 1)), 0), xb = std::min(w - 1, int(std::ceil(cx + r + 1)));
    const int ya = std::max(int(std::floor(cy - r - 1)), 0), yb = std::min(h - 1, int(std::ceil(cy + r + 1)));
    // The centre is not rounded, and pixel centres lie at half coordinates. A disc at (2, 2) with
    // radius 1 inks a 2 × 2 block: centres at 1.5 and 2.5 give 0.25 + 0.25 = 0.5, while 0.5
    // already gives at least 2.25.
    const double r2 = r * r;
    for (int yy = ya; yy <= yb; ++yy) {
        const double dy = yy + 0.5 - cy;
        for (int xx = xa; xx <= xb; ++xx) {
            const double dx = xx + 0.5 - cx;
            if (dx * dx + dy * dy <= r2) _blend(size_t(yy) * size_t(w) + size_t(xx), c);
        }
    }
}

void Px::ellipse(double cx, double cy, double rx, double ry, PxInk colour) {
    const quint32 c = colour.word();
    const int xa = std::max(int(std::floor(cx - rx - 1)), 0), xb = std::min(w - 1, int(std::ceil(cx + rx + 1)));
    const int ya = std::max(int(std::floor(cy - ry - 1)), 0), yb = std::min(h - 1, int(std::ceil(cy + ry + 1)));
    for (int yy = ya; yy <= yb; ++yy) {
        // A zero radius makes the quotient infinite or NaN, which fails the test below, so nothing
        // is drawn.
        const double ey = (yy + 0.5 - cy) / ry;
        for (int xx = xa; xx <= xb; ++xx) {
            const double ex = (xx + 0.5 - cx) / rx;
            if (ex * ex + ey * ey <= 1) _blend(size_t(yy) * size_t(w) + size_t(xx), c);
        }
    }
}

void Px::draw(const Px& src, double x, double y) {
    const int ox = pxRound(x), oy = pxRound(y);
    // The limits keep both the source and the target index in range. The offsets are held to ±1e9
    // by pxRound, so these subtractions fit an int.
    const int i0 = std::max(0, -oy), i1 = std::min(src.h, h - oy);
    const int j0 = std::max(0, -ox), j1 = std::min(src.w, w - ox);
    for (int i = i0; i < i1; ++i) {
        const size_t srow = size_t(i) * size_t(src.w);
        // With a negative ox the unsigned sum may wrap; adding j, which is at least -ox, wraps it
        // back to the right index.
        const size_t drow = size_t(oy + i) * size_t(w) + size_t(ox);
        for (int j = j0; j < j1; ++j) {
            const quint32 s = src.data[srow + size_t(j)];
            // True for alpha 0 whatever the colour bits, such as the white but transparent corners
            // of glowPx.
            if (s <= 0xFFFFFFu) continue;
            _blend(drow + size_t(j), s);
        }
    }
}

Px Px::flipX() const {
    Px out(w, h);
    for (int yy = 0; yy < h; ++yy) {
        const size_t row = size_t(yy) * size_t(w);
        for (int xx = 0; xx < w; ++xx) out.data[row + size_t(w - 1 - xx)] = data[row + size_t(xx)];
    }
    return out;
}

Px& Px::outline(double k) {
    // The loops read data and write out. Writing in place would let a fresh outline pixel count as
    // solid and the outline would spread.
    std::vector<quint32> out = data;
    // Positions outside the buffer are not solid. The buffer does not grow either, so a shape
    // needs a transparent margin of one pixel to get its outline on that side.
    const auto solid = [this](int xx, int yy) {
        return xx >= 0 && yy >= 0 && xx < w && yy < h && (data[size_t(yy) * size_t(w) + size_t(xx)] >> 24) > 200;
    };
    for (int yy = 0; yy < h; ++yy) {
        for (int xx = 0; xx < w; ++xx) {
            const size_t i = size_t(yy) * size_t(w) + size_t(xx);
            // A pixel with any alpha at all keeps its value, so soft edges are not outlined over.
            if ((data[i] >> 24) != 0) continue;
            // Above and below win; then right, then left.
            int nx = -1, ny = -1;
            if (solid(xx, yy - 1)) { nx = xx; ny = yy - 1; }
            else if (solid(xx, yy + 1)) { nx = xx; ny = yy + 1; }
            else if (solid(xx + 1, yy)) { nx = xx + 1; ny = yy; }
            else if (solid(xx - 1, yy)) { nx = xx - 1; ny = yy; }
            else continue;
            const quint32 n = data[size_t(ny) * size_t(w) + size_t(nx)];
            // The fixed offsets tint the outline toward violet: with k = 0.42 a neighbour of 200,
            // 200, 200 gives 79, 71, 98, and black gives 12, 8, 22.
            const int r = _cl(double((n >> 16) & 255) * k * 0.8 + 12);
            const int g = _cl(double((n >> 8) & 255) * k * 0.75 + 8);
            const int b = _cl(double(n & 255) * k * 0.9 + 22);
            out[i] = 0xFF000000u | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
        }
    }
    data.swap(out);
    return *this;
}

void Px::_blend(size_t i, quint32 c) {
    const quint32 sa = c >> 24;
    if (sa == 0) return;
    if (sa == 255) {
        data[i] = c;
        return;
    }
    const quint32 cur = data[i];
    const double d = sa / 255.0;
    const double e = (cur >> 24) / 255.0;
    const double f = 1 - d;
    // g is the resulting alpha. Colours are stored unmultiplied, so the weighted sum is divided by
    // it: over an empty pixel the source keeps its own colour and alpha, and white with alpha 51
    // over opaque black gives 51 per channel.
    const double g = e * f + d;
    if (!(g > 0)) return;
    const auto channel = [&](int shift) {
        const double s = double((c >> shift) & 255), t = double((cur >> shift) & 255);
        return quint32(_cl((s * d + t * e * f) / g));
    };
    data[i] = quint32(_cl(255 * g)) << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
}

Px glowPx() {
    Px px(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double dx = x + 0.5 - 32, dy = y + 0.5 - 32;
            const double d = std::sqrt(dx * dx + dy * dy) / 32;
            // Both slopes come to 1 - d and meet at 0.55. The four middle pixels have d of about
            // 0.022, so the peak alpha is 249, not 255.
            double v = 0;
            if (d >= 1) v = 0;
            else if (d < 0.45) v = 1 - (d / 0.45) * 0.45;
            else v = (1 - (d - 0.45) / 0.55) * 0.55;
            px.data[size_t(y) * 64 + size_t(x)] = quint32(_cl(255 * v)) << 24 | 0xFFFFFFu;
        }
    }
    return px;
}

}  // namespace quilta::office
