#pragma once
// Voice-note recording below the screens: the recorder interface the voice recorder drives (the
// platform one records with QtMultimedia; tests script a fake), the input-level maths, and the
// private folder where recordings wait until they are sent or discarded.
#include "app_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace quilta {

// A recorder operation that failed; `text` is shown to the user.
class QUILTA_APP_EXPORT VoiceRecorderFailure : public std::exception {
public:
    explicit VoiceRecorderFailure(QString text) : text_(std::move(text)), utf8_(text_.toUtf8()) {}
    const QString& text() const { return text_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString text_;
    QByteArray utf8_;
};

// What a voice recording is asked for: AAC-LC at 64,000 bit/s, 44,100 Hz, one channel.
inline constexpr int kVoiceBitRate = 64000;
inline constexpr int kVoiceSampleRate = 44100;
inline constexpr int kVoiceChannels = 1;
// How often the input level is sampled while recording.
inline constexpr int kVoiceLevelIntervalMs = 100;

class QUILTA_APP_EXPORT VoiceRecorderBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~VoiceRecorderBackend() override;

    // Whether the microphone may be used; `ask` asks the user where the system can.
    virtual QCoro::Task<bool> hasPermission(bool ask) = 0;
    // Starts recording to `path`; throws VoiceRecorderFailure when it cannot.
    virtual QCoro::Task<void> start(QString path) = 0;
    virtual QCoro::Task<void> pause() = 0;
    virtual QCoro::Task<void> resume() = 0;
    // Stops and answers the file's path (none when nothing was written).
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    // Stops and throws the recording away.
    virtual QCoro::Task<void> cancel() = 0;
    // Input levels in dBFS every `intervalMs` through `level`, until stopLevels.
    virtual void startLevels(int intervalMs) = 0;
    virtual void stopLevels() = 0;
    // Lets the device go; nothing works afterwards.
    virtual void release() = 0;

signals:
    void level(double dbfs);
};

// The floor of a silent input.
inline constexpr double kVoiceSilenceDb = -120.0;
// RMS of 16-bit samples in dB of full scale: 20 log10(rms / 32768), at least -120; no samples
// give -120.
QUILTA_APP_EXPORT double rmsToDbfs(const qint16* samples, qsizetype count);

// Where recordings wait: a folder of the app's data folder, per user, readable by its owner only.
class QUILTA_APP_EXPORT VoiceFiles {
public:
    // The folder for a user (0: nobody signed in), created with owner-only access when missing;
    // empty when it cannot be made.
    static QString folder(qint64 userId);
    // A new recording's path: folder + "/quilta-audio-" + ms since the epoch + ".m4a". The file is
    // created empty with owner-only access, so the recorder writes into a private file.
    static QString newRecordingPath(qint64 userId, qint64 nowMs);
    // Deletes a recording (only files inside a voice folder); false when nothing was deleted.
    static bool remove(const QString& path);
    // Deletes recordings of the user older than a day; the number deleted.
    static int sweep(qint64 userId, qint64 nowMs);
};

}  // namespace quilta
