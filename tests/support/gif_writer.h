#pragma once
// Writes small animated GIFs for tests and the demo server (Qt reads GIFs but cannot write them).
// The palette is a fixed 6×6×6 colour cube plus 40 greys; pixels are coded as plain literals with
// a clear code often enough that the code width stays at 9 bits. Header-only, so the fake-server
// library itself stays free of QtGui.
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <algorithm>

namespace quilta::test {

namespace gif_detail {

inline int paletteIndex(QRgb c) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (qAbs(r - g) < 8 && qAbs(g - b) < 8) {
        // greys 216..255 cover the range in 40 steps
        return 216 + std::clamp((r * 39 + 127) / 255, 0, 39);
    }
    const auto step = [](int v) { return (v + 25) / 51; };
    return step(r) * 36 + step(g) * 6 + step(b);
}

inline void putWord(QByteArray& out, int v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

}  // namespace gif_detail

// All frames must have the first frame's size; `delayCs` is each frame's delay in 1/100 s. The
// result loops for ever.
inline QByteArray animatedGif(const QList<QImage>& frames, int delayCs = 10) {
    using namespace gif_detail;
    QByteArray out;
    if (frames.isEmpty()) return out;
    const int w = frames.first().width(), h = frames.first().height();
    out.append("GIF89a");
    putWord(out, w);
    putWord(out, h);
    out.append(char(0xF7));  // global table of 256 entries
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 256; ++i) {
        int r, g, b;
        if (i < 216) {
            r = (i / 36) * 51;
            g = ((i / 6) % 6) * 51;
            b = (i % 6) * 51;
        } else {
            r = g = b = (i - 216) * 255 / 39;
        }
        out.append(char(r));
        out.append(char(g));
        out.append(char(b));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const QImage& source : frames) {
        const QImage img = source.convertToFormat(QImage::Format_RGB32);
        out.append("\x21\xF9\x04\x04", 4);  // graphic control: keep the frame
        putWord(out, delayCs);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2C));
        putWord(out, 0);
        putWord(out, 0);
        putWord(out, w);
        putWord(out, h);
        out.append(char(0));
        out.append(char(8));  // minimum code size
        QByteArray data;
        quint32 acc = 0;
        int bits = 0;
        const auto emitCode = [&](int code) {
            acc |= quint32(code) << bits;
            bits += 9;
            while (bits >= 8) {
                data.append(char(acc & 0xFF));
                acc >>= 8;
                bits -= 8;
            }
        };
        int sinceClear = 0;
        emitCode(256);
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                if (sinceClear == 250) {
                    emitCode(256);
                    sinceClear = 0;
                }
                emitCode(paletteIndex(line[x]));
                ++sinceClear;
            }
        }
        emitCode(257);
        if (bits > 0) data.append(char(acc & 0xFF));
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

}  // namespace quilta::test
