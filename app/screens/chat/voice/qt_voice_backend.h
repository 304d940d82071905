#pragma once
// The platform recorder: QtMultimedia's capture session with an audio input and a media recorder
// writing AAC in an MPEG-4 audio file, and a second reader on the same input for the levels.
#include "app_export.h"
#include "core/media/voice_recording.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

class QAudioInput;
class QAudioSource;
class QMediaCaptureSession;
class QMediaRecorder;

namespace quilta {

class VoiceLevelSink;

class QUILTA_APP_EXPORT QtVoiceRecorderBackend : public VoiceRecorderBackend {
    Q_OBJECT
public:
    explicit QtVoiceRecorderBackend(QObject* parent = nullptr);
    ~QtVoiceRecorderBackend() override;

    // Always granted on this platform (the sound server decides who hears the microphone).
    QCoro::Task<bool> hasPermission(bool ask) override;
    // Throws "No microphone found." without an input device.
    QCoro::Task<void> start(QString path) override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> resume() override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<void> cancel() override;
    void startLevels(int intervalMs) override;
    void stopLevels() override;
    void release() override;

private:
    void teardown();
    // Builds the session and starts recording; false without an input device.
    bool setUp(const QString& path);
    QMediaCaptureSession* session_ = nullptr;
    QAudioInput* input_ = nullptr;
    QMediaRecorder* recorder_ = nullptr;
    QAudioSource* levelSource_ = nullptr;
    VoiceLevelSink* levelSink_ = nullptr;
    QTimer levelTimer_;
    QString path_;
    QString error_;
};

}  // namespace quilta
