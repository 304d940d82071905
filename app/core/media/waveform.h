#pragma once
// Voice-note waveforms: microphone levels (0..1) while recording, the stored waveform of a sent
// note (normally 64 integers 0..100), and the bars drawn for a width (reals 0..1, one bar every
// 5 px: 3 px of bar and 2 px of gap).
#include "app_export.h"

#include <QtCore/QList>
#include <QtCore/QRectF>

#include <optional>

namespace quilta {

inline constexpr int kWaveBuckets = 64;
inline constexpr int kWaveMin = 4;
inline constexpr int kWaveMax = 100;
inline constexpr double kWaveBarPitch = 5;
inline constexpr double kWaveBarWidth = 3;
inline constexpr double kWaveBarMinHeight = 3;
inline constexpr double kWaveBarRadius = 1.5;
inline constexpr int kWaveMinBars = 8;
// The width taken when the parent puts no bound on it.
inline constexpr double kWaveUnboundedWidth = 160;
// The flat line of a note without a waveform.
inline constexpr double kWaveFlatBar = 0.18;
// The bars in front of a short recording.
inline constexpr double kWaveLivePad = 0.04;

// A recorder amplitude in dB of full scale as a level: (db + 50) / 50 within 0..1; not a number
// or infinite gives 0.
QUILTA_APP_EXPORT double levelFromDb(double db);

// The stored waveform of a recording: 64 buckets holding the loudest level of their samples,
// scaled against the loudest bucket through a square root to 4..100. No levels: empty; silence:
// 64 values of 4.
QUILTA_APP_EXPORT QList<int> waveformFromLevels(const QList<double>& levels);

// `count` bars (0..1) from a stored waveform, each the nearest lower sample; no waveform gives a
// flat line of 0.18; a count below 1 gives none.
QUILTA_APP_EXPORT QList<double> resampleWave(const QList<int>& levels, int count);

// How many bars a width holds: max(8, floor((w + 2) / 5)); 160 px when unbounded.
QUILTA_APP_EXPORT int waveBarCount(std::optional<double> width);

// Bar `index` of a value in a box of `boxHeight`: x = 5 i, 3 px wide, at least 3 px high,
// centred vertically.
QUILTA_APP_EXPORT QRectF waveBarRect(int index, double value, double boxHeight);

// Whether bar `index` of `count` is drawn in the played colour: (i + 0.5) / count <= fraction.
QUILTA_APP_EXPORT bool waveBarPlayed(int index, int count, double fraction);

// The bars of a recording in progress: its last `count` levels, with levels of 0.04 in front
// when there are fewer, so the newest sample is always the right-most bar.
QUILTA_APP_EXPORT QList<double> liveWaveBars(const QList<double>& levels, int count);

}  // namespace quilta
