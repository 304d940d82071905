#pragma once
// Colours as texts and the two stable hashes of the office.
//
// Colours travel as texts ("#3a7bd5", "#999", "rgba(20,16,30,.18)"); only pixel buffers hold
// colour words 0xAARRGGBB (straight alpha). `pxColor` parses a text, `_c` does it through a
// per-thread cache, `shade` and `mix` lighten, darken and blend (always giving an opaque
// "#rrggbb"). `ahash` (32-bit FNV-1a over UTF-16 units) and `arng` (mulberry32) seed every
// random-looking detail of the office, so the same text gives the same pixels everywhere.
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <cstdint>

namespace quilta::office {

// Parses a colour text:
//  - "#" and three hexadecimal digits: each digit doubled;
//  - "#" and 1, 2, 4 … 8 hexadecimal digits: one number, bits 24–31 forced to ones;
//  - "rgb(" or "rgba(" anywhere, with ")": 3 or more numbers, the 4th is alpha 0–1 (whatever the name);
//  - any other text: opaque grey 0xff999999.
// White space around the text is ignored. A "#" text with a non-hexadecimal character, with no
// digit or with more than eight, and an "rgb(" text with fewer than three pieces or a piece that
// is not a number, throw OFormatError.
quint32 pxColor(QStringView text);

// The colour word of a text through this thread's cache (parsed once per thread). The cache is
// emptied when it passes a few thousand texts, so server colours cannot grow it without bound.
quint32 _c(QStringView text);
quint32 _c(QLatin1StringView text);
// Number of texts in this thread's colour cache (for tests).
int colorCacheSize();
// Empties this thread's colour cache and gives its memory back (a worker thread at the end of a
// bake: the pool's threads would otherwise each keep a cache of their own for good).
void dropColorCache();
inline constexpr int kColorCacheLimit = 4096;

// Clamps to 0–255 and rounds halves away from zero (NaN gives 0).
int _cl(double v);
// [red, green, blue] of a colour text (alpha dropped).
std::array<int, 3> _rgb(QStringView text);
// "#rrggbb" of three channels, each through _cl.
QString _hex(double r, double g, double b);

// Lightens (x > 0, toward white) or darkens (x < 0, toward black, blue a little more) a colour.
QString shade(QStringView text, double x);
// a + (b − a)·t per channel; t is not clamped.
QString mix(QStringView a, QStringView b, double t);

// FNV-1a, 32 bits, over the UTF-16 code units of a text.
quint32 ahash(QStringView text);
quint32 ahash(QLatin1StringView text);
// … of a number's decimal text.
quint32 ahash(qint64 number);

// mulberry32: each call gives the next number in [0, 1). Draw in the order each caller documents.
class ARng {
public:
    explicit ARng(quint32 seed) : a_(seed) {}
    double operator()() { return next(); }
    double next() {
        a_ += 0x6D2B79F5u;
        quint32 t = mul(a_ ^ (a_ >> 15), a_ | 1u);
        t = (t + mul(t ^ (t >> 7), t | 61u)) ^ t;
        return double(t ^ (t >> 14)) / 4294967296.0;
    }

private:
    static quint32 mul(quint32 x, quint32 y) { return quint32(quint64(x) * quint64(y)); }
    quint32 a_;
};

inline ARng arng(quint32 seed) { return ARng(seed); }

}  // namespace quilta::office
