#pragma once
// The office's pixel buffer: every picture of the office is drawn by code into one of these.
// Words are 0xAARRGGBB with straight (not premultiplied) alpha. Coordinates may be fractional;
// where a number is rounded it is to the nearest integer, halves away from zero. Everything
// outside the buffer is clipped; sizes never change after creation.
#include "office/art/office_color.h"

#include <QtCore/QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quilta::office {

// A colour argument: a word (taken as it is) or a colour text (through the thread's colour cache;
// an unparsable text throws OFormatError where the ink is made).
class PxInk {
public:
    PxInk(quint32 word) : word_(word) {}                      // NOLINT: implicit by design
    PxInk(int word) : word_(quint32(word)) {}                 // NOLINT
    PxInk(const QString& text) : word_(_c(QStringView(text))) {}  // NOLINT
    PxInk(QStringView text) : word_(_c(text)) {}              // NOLINT
    PxInk(QLatin1StringView text) : word_(_c(text)) {}        // NOLINT
    PxInk(const char* text) : word_(_c(QLatin1StringView(text))) {}  // NOLINT
    quint32 word() const { return word_; }

private:
    quint32 word_;
};

class Px {
public:
    Px() = default;
    Px(int w, int h) : w(w > 0 ? w : 0), h(h > 0 ? h : 0), data(size_t(this->w) * size_t(this->h), 0u) {}

    int w = 0;
    int h = 0;
    std::vector<quint32> data;

    quint32 at(int x, int y) const { return data[size_t(y) * size_t(w) + size_t(x)]; }

    // Blends the colour over the rectangle; its far corner is the rounded sum (x + w, y + h).
    void rect(double x, double y, double w, double h, PxInk colour);
    // Sets the rectangle to 0 (transparent) without blending.
    void clear(double x, double y, double w, double h);
    // Blends over every pixel whose centre lies in the disc / the axis-aligned ellipse.
    void disc(double cx, double cy, double r, PxInk colour);
    void ellipse(double cx, double cy, double rx, double ry, PxInk colour);
    // Composites src with its top-left corner at (x, y); transparent source pixels are skipped.
    void draw(const Px& src, double x, double y);
    // A new buffer mirrored left to right.
    Px flipX() const;
    // Adds a one-pixel outline around the shape (neighbours with alpha above 200), reading the
    // unchanged picture; k darkens (0.42 by default). Returns this buffer.
    Px& outline(double k = 0.42);
    // Source-over of one colour word into pixel i: alpha 0 does nothing, alpha 255 writes the word.
    void _blend(size_t i, quint32 c);

    bool operator==(const Px& o) const { return w == o.w && h == o.h && data == o.data; }
};

// `rect` on a buffer, and a single pixel.
inline void R(Px& px, double x, double y, double w, double h, PxInk colour) { px.rect(x, y, w, h, colour); }
inline void P1(Px& px, double x, double y, PxInk colour) { px.rect(x, y, 1, 1, colour); }

// A 64 × 64 white glow whose alpha falls linearly from the centre to the edge.
Px glowPx();

// Rounds halves away from zero (as every primitive does).
// Far-off values are held to ±1e9 so that clipping, not overflow, deals with them.
inline int pxRound(double v) {
    if (!(v == v)) return 0;
    return int(std::clamp(std::round(v), -1e9, 1e9));
}

}  // namespace quilta::office
