/*
 * Stateless arithmetic behind the voice-note bars. Microphone decibels become levels of 0..1, a
 * finished list of levels is condensed to the 64 stored integers, and those are spread or thinned
 * again to as many bars as a width holds. A recording in progress skips the stored form and draws
 * its latest levels directly.
 */
#include "core/media/waveform.h"

#include <algorithm>
#include <cmath>

namespace quilta {

double levelFromDb(double db) {
    // Tested first because std::clamp would let a NaN through. In range, -25 dB gives 0.5 and -50
    // dB or less gives 0.
    if (!std::isfinite(db)) return 0;
    return std::clamp((db + 50.0) / 50.0, 0.0, 1.0);
}

QList<int> waveformFromLevels(const QList<double>& levels) {
    const qint64 n = levels.size();
    if (n == 0) return {};
    QList<double> buckets(kWaveBuckets, 0.0);
    for (qint64 i = 0; i < kWaveBuckets; ++i) {
        const qint64 start = i * n / kWaveBuckets;
        // With fewer than 64 levels both bounds can coincide, so a bucket is widened to one
        // sample: 10 levels give bucket 0 the range 0..0, made 0..1.
        const qint64 end = std::max((i + 1) * n / kWaveBuckets, start + 1);
        double loudest = 0;
        for (qint64 j = start; j < end && j < n; ++j) {
            const double v = levels[j];
            if (std::isfinite(v)) loudest = std::max(loudest, v);
        }
        buckets[i] = loudest;
    }
    const double peak = *std::max_element(buckets.cbegin(), buckets.cend());
    if (peak <= 0) return QList<int>(kWaveBuckets, kWaveMin);
    QList<int> out;
    out.reserve(kWaveBuckets);
    for (double v : buckets) {
        // The root lifts quiet parts: a quarter of the peak gives 0.5 and is stored as 50.
        const long scaled = std::lround(std::sqrt(v / peak) * 100.0);  // halves away from zero
        out.append(int(std::clamp<long>(scaled, kWaveMin, kWaveMax)));
    }
    return out;
}

QList<double> resampleWave(const QList<int>& levels, int count) {
    if (count < 1) return {};
    if (levels.isEmpty()) return QList<double>(count, kWaveFlatBar);
    const qint64 n = levels.size();
    QList<double> bars;
    bars.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 j = std::clamp<qint64>(i * n / count, 0, n - 1);
        bars.append(levels[j] / 100.0);
    }
    return bars;
}

int waveBarCount(std::optional<double> width) {
    double w = width.value_or(kWaveUnboundedWidth);
    if (!std::isfinite(w)) w = kWaveUnboundedWidth;
    // The last bar needs no gap after it, hence the 2 px added: 160 px gives 162 / 5 = 32 bars.
    return std::max(kWaveMinBars, int(std::floor((std::max(0.0, w) + 2.0) / kWaveBarPitch)));
}

QRectF waveBarRect(int index, double value, double boxHeight) {
    const double v = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    const double h = std::max(kWaveBarMinHeight, v * boxHeight);
    return QRectF(index * kWaveBarPitch, (boxHeight - h) / 2.0, kWaveBarWidth, h);
}

bool waveBarPlayed(int index, int count, double fraction) {
    if (count <= 0) return false;
    return (index + 0.5) / count <= fraction;
}

QList<double> liveWaveBars(const QList<double>& levels, int count) {
    if (count < 1) return {};
    const qsizetype take = std::min<qsizetype>(count, levels.size());
    QList<double> bars(count - take, kWaveLivePad);
    bars.append(levels.mid(levels.size() - take));
    return bars;
}

}  // namespace quilta
