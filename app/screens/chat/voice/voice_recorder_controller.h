#pragma once
// The voice recorder of one composer: records a voice note to a private file, samples the input
// level for the live and the stored waveform, tells the others that the user is recording, offers
// a listen-before-send preview and hands the finished note to its owner. It holds no widgets; the
// microphone button and the recording bar call its operations and redraw on `changed`.
#include "app_export.h"
#include "core/base/clock.h"
#include "core/media/voice_recording.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quilta {

class AudioPlayer;

enum class VoiceStage { idle, holding, locked, preview };

// A finished voice note.
struct QUILTA_APP_EXPORT VoiceSend {
    QString path;
    QString fileName;
    QList<int> waveform;
    qint64 durationMs = 0;

    // "audio-" + yyyyMMdd + "-" + HHmmss + ".m4a" of a local time.
    static QString fileNameAt(const QDateTime& local);
    bool operator==(const VoiceSend&) const = default;
};

class QUILTA_APP_EXPORT VoiceRecorderController : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTickMs = 250;
    static constexpr qint64 kSignalMs = 2500;
    static constexpr qint64 kMinHoldMs = 800;
    static constexpr double kCancelDx = -110;  // further left cancels
    static constexpr double kLockDy = -80;     // further up locks

    using SignalFn = std::function<void(bool on)>;
    using SendFn = std::function<QCoro::Task<void>(VoiceSend note)>;
    using BackendFactory = std::function<VoiceRecorderBackend*()>;

    // `backend`: taken over; none makes one with backendFactory() (the platform recorder unless
    // a test replaced it).
    VoiceRecorderController(SignalFn onSignal, SendFn onSend, VoiceRecorderBackend* backend = nullptr,
                            QObject* parent = nullptr);
    ~VoiceRecorderController() override;

    static BackendFactory& backendFactory();
    // Where short notices go (a toast unless a test listens).
    static std::function<void(const QString&)>& notice();
    // Whose private folder recordings go to (the signed-in user by default).
    static std::function<qint64()>& userIdSource();

    // ---- state ----
    VoiceStage stage() const { return stage_; }
    bool paused() const { return paused_; }
    const QList<double>& levels() const { return levels_; }
    QPointF dragOffset() const { return dragOffset_; }
    const QString& path() const { return path_; }
    bool starting() const { return starting_; }
    bool cancelPending() const { return cancelPending_; }
    bool finishing() const { return finishing_; }
    bool disposed() const { return disposed_; }
    qint64 previewPositionMs() const { return previewPositionMs_; }
    bool previewPlaying() const { return previewPlaying_; }
    // Recorded time without paused time.
    qint64 elapsedMs() const;
    // The stored waveform of what was recorded so far (64 values, or none without levels).
    QList<int> waveform() const;
    // Recording, starting or previewing: the composer shows the microphone instead of send.
    bool busy() const { return stage_ != VoiceStage::idle || starting_; }
    bool recording() const { return stage_ == VoiceStage::holding || stage_ == VoiceStage::locked; }
    AudioPlayer* player() const;
    VoiceRecorderBackend* backend() const { return backend_; }

    // ---- operations (each does nothing outside its stage) ----
    QCoro::Task<void> start(bool locked);
    void moveHold(QPointF offset);
    QCoro::Task<void> releaseHold();
    QCoro::Task<void> togglePause();
    QCoro::Task<void> stopToPreview();
    void togglePreview();
    void seekPreview(double fraction);
    QCoro::Task<void> send();
    QCoro::Task<void> cancel();
    // Releases everything; a recording in progress is discarded.
    void dispose();

signals:
    void changed();

private:
    QCoro::Task<std::optional<QString>> stopRecorder();
    void reset();
    void armTick();
    void armSignal();
    void stopTimers();
    void onLevel(double dbfs);
    AudioPlayer* ensurePlayer();
    void stopPreviewPlayer();
    void say(const QString& text);

    SignalFn onSignal_;
    SendFn onSend_;
    QPointer<VoiceRecorderBackend> backend_;
    QPointer<AudioPlayer> player_;
    QList<QMetaObject::Connection> playerConnections_;
    QMetaObject::Connection levelConnection_;
    std::unique_ptr<ClockTimer> tick_;
    std::unique_ptr<ClockTimer> signalTimer_;

    VoiceStage stage_ = VoiceStage::idle;
    bool paused_ = false;
    QList<double> levels_;
    QString path_;
    qint64 accumulatedMs_ = 0;
    std::optional<qint64> segmentStart_;
    QPointF dragOffset_;
    bool starting_ = false;
    bool cancelPending_ = false;
    bool disposed_ = false;
    bool finishing_ = false;
    qint64 previewPositionMs_ = 0;
    bool previewPlaying_ = false;
};

// The recorder's texts.
namespace VoiceTexts {
QUILTA_APP_EXPORT QString allowMicrophone();
QUILTA_APP_EXPORT QString recordLonger();
QUILTA_APP_EXPORT QString noMicrophone();
QUILTA_APP_EXPORT QString clickToRecord();
QUILTA_APP_EXPORT QString slideToCancel();
QUILTA_APP_EXPORT QString discard();
QUILTA_APP_EXPORT QString pause();
QUILTA_APP_EXPORT QString resumeRecording();
QUILTA_APP_EXPORT QString stopAndListen();
QUILTA_APP_EXPORT QString send();
QUILTA_APP_EXPORT QString listen();
}  // namespace VoiceTexts

// "m:ss" of a duration: whole minutes unpadded, seconds two digits.
QUILTA_APP_EXPORT QString fmtVoice(qint64 ms);

}  // namespace quilta
