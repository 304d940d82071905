/*
 * Builds the tone clips in memory: a 44-byte little-endian WAV header, then 48,000 samples of a
 * sine wave switched on and off by time.
 */
#include "calls/media/call_tones.h"

#include <QtCore/QtEndian>

#include <cmath>
#include <numbers>

namespace quilta {

namespace {

// Takes four-character literals; their terminating zero is not copied.
void putTag(char* at, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) at[i] = tag[i];
}

}  // namespace

CallTonePlayer::~CallTonePlayer() = default;

bool callToneSounds(const QString& kind) {
    return kind == QLatin1String("incoming") || kind == QLatin1String("ringtone") || kind == QLatin1String("ringback");
}

QByteArray callToneClip(const QString& kind) {
    if (!callToneSounds(kind)) return {};
    const bool ring = kind != QLatin1String("ringback");
    const double f = ring ? 440.0 : 425.0;

    QByteArray clip(kCallToneClipBytes, '\0');
    char* d = clip.data();
    putTag(d + 0, "RIFF");
    // RIFF counts the bytes after this field: 96,044 - 8 = 96,036.
    qToLittleEndian<quint32>(kCallToneClipBytes - 8, d + 4);
    putTag(d + 8, "WAVE");
    putTag(d + 12, "fmt ");
    qToLittleEndian<quint32>(16, d + 16);
    qToLittleEndian<quint16>(1, d + 20);                   // PCM
    qToLittleEndian<quint16>(1, d + 22);                   // mono
    qToLittleEndian<quint32>(kCallToneRate, d + 24);
    qToLittleEndian<quint32>(kCallToneRate * 2, d + 28);   // bytes per second
    qToLittleEndian<quint16>(2, d + 32);                   // bytes per frame
    qToLittleEndian<quint16>(16, d + 34);                  // bits per sample
    putTag(d + 36, "data");
    qToLittleEndian<quint32>(2 * kCallToneSamples, d + 40);

    for (int i = 0; i < kCallToneSamples; ++i) {
        const double t = double(i) / kCallToneRate;
        // At 16,000 samples a second the first burst is samples 0 to 5,599, and the ring's second
        // one 9,601 to 15,199. The rest stays silent and forms the pause when the clip loops.
        const bool sounding = t < 0.35 || (ring && t > 0.6 && t < 0.95);
        // std::lround rounds halves away from zero.
        const long v = sounding ? std::lround(4500.0 * std::sin(2.0 * std::numbers::pi * f * t)) : 0;
        qToLittleEndian<qint16>(qint16(v), d + kCallToneHeaderBytes + 2 * i);
    }
    return clip;
}

}  // namespace quilta
