#pragma once
// The ring and ringback tones, computed rather than shipped: a three-second mono WAV clip
// (16 kHz, 16-bit) that the tone player loops until the next request.
//
//   ring ("incoming", "ringtone"): 440 Hz, sounding 0–0.35 s and 0.6–0.95 s of every 3 s
//   ringback ("ringback"):         425 Hz, sounding 0–0.35 s of every 3 s
//   any other kind:                silence (the tone stops)
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

namespace quilta {

inline constexpr int kCallToneRate = 16000;
inline constexpr int kCallToneSamples = 48000;
inline constexpr int kCallToneHeaderBytes = 44;
inline constexpr int kCallToneClipBytes = kCallToneHeaderBytes + 2 * kCallToneSamples;  // 96,044

// Whether a kind makes sound ("incoming", "ringtone", "ringback").
bool callToneSounds(const QString& kind);
// The WAV clip of a sounding kind, computed afresh; empty for the others.
QByteArray callToneClip(const QString& kind);

// The one audio player of the tones. Each operation completes when done; operations take effect
// in the order they are called (a stop called after a play leaves silence even when the play
// has not completed yet).
class CallTonePlayer {
public:
    virtual ~CallTonePlayer();
    virtual QCoro::Task<void> stop() = 0;
    // Loop: the clip starts again at its end.
    virtual void setLooping(bool loop) = 0;
    // Plays in-memory bytes of the given type ("audio/wav").
    virtual QCoro::Task<void> play(QByteArray bytes, QString mimeType) = 0;
};

}  // namespace quilta
