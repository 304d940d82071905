/*
 * Records the microphone to a file and reports its loudness meanwhile. setUp() builds two
 * independent readers of one device: a capture session that encodes to the file, and a raw PCM
 * source that fills a sink which levelTimer_ drains. start() and stop() poll the recorder's state,
 * because QMediaRecorder changes it asynchronously. teardown() frees everything and can be
 * repeated; after each wait the code checks that the backend and its recorder still exist.
 */
#include "screens/chat/voice/qt_voice_backend.h"

#include "screens/chat/voice/voice_recorder_controller.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QIODevice>
#include <QtCore/QLoggingCategory>
#include <QtCore/QUrl>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioFormat>
#include <QtMultimedia/QAudioInput>
#include <QtMultimedia/QAudioSource>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QMediaFormat>
#include <QtMultimedia/QMediaRecorder>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace quilta {

Q_LOGGING_CATEGORY(lcVoiceBackend, "quilta-voice")

// Collects the input's 16-bit samples between two level readings.
class VoiceLevelSink : public QIODevice {
public:
    using QIODevice::QIODevice;
    // Each call empties the buffer, so a reading covers just the sound that arrived since the
    // previous one.
    double takeDb() {
        const double db = rmsToDbfs(samples_.constData(), samples_.size());
        samples_.clear();
        return db;
    }

protected:
    qint64 readData(char*, qint64) override { return 0; }
    // 960 bytes are 480 samples, or 10 ms at 48 kHz mono; with 48000 already held, the oldest 480
    // are then dropped. Returning len tells the source that everything was taken.
    qint64 writeData(const char* data, qint64 len) override {
        const qint64 count = len / qint64(sizeof(qint16));
        const auto* s = reinterpret_cast<const qint16*>(data);
        samples_.reserve(samples_.size() + count);
        for (qint64 i = 0; i < count; ++i) samples_.append(s[i]);
        // keep at most a second of sound if nobody reads
        if (samples_.size() > 48000) samples_.remove(0, samples_.size() - 48000);
        return len;
    }

private:
    QList<qint16> samples_;
};

namespace {

constexpr auto kVoiceStep = std::chrono::milliseconds(20);
// Used by start() and by stop(), each of which waits at most this long.
constexpr int kVoiceWaitSteps = 150;  // 3 s

}  // namespace

QtVoiceRecorderBackend::QtVoiceRecorderBackend(QObject* parent) : VoiceRecorderBackend(parent) {
    connect(&levelTimer_, &QTimer::timeout, this, [this] {
        if (levelSink_) emit level(levelSink_->takeDb());
    });
}

QtVoiceRecorderBackend::~QtVoiceRecorderBackend() { teardown(); }

QCoro::Task<bool> QtVoiceRecorderBackend::hasPermission(bool) { co_return true; }

bool QtVoiceRecorderBackend::setUp(const QString& path) {
    // A session left from an earlier start is freed first, or its objects would be overwritten and
    // stay alive until the backend goes.
    teardown();
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (inputs.isEmpty()) return false;
    const QAudioDevice device = QMediaDevices::defaultAudioInput().isNull() ? inputs.first() : QMediaDevices::defaultAudioInput();
    path_ = path;
    error_.clear();
    session_ = new QMediaCaptureSession(this);
    input_ = new QAudioInput(device, this);
    recorder_ = new QMediaRecorder(this);
    session_->setAudioInput(input_);
    session_->setRecorder(recorder_);
    QMediaFormat format(QMediaFormat::Mpeg4Audio);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    recorder_->setMediaFormat(format);
    recorder_->setQuality(QMediaRecorder::NormalQuality);
    recorder_->setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
    recorder_->setAudioBitRate(kVoiceBitRate);
    recorder_->setAudioSampleRate(kVoiceSampleRate);
    recorder_->setAudioChannelCount(kVoiceChannels);
    recorder_->setOutputLocation(QUrl::fromLocalFile(path));
    connect(recorder_, &QMediaRecorder::errorOccurred, this, [this](QMediaRecorder::Error, const QString& text) {
        // start() recognises a failure by a non-empty error_, so an error without a text needs a
        // substitute.
        error_ = text.isEmpty() ? QStringLiteral("recorder error") : text;
        qCWarning(lcVoiceBackend) << "recorder error";
    });
    // the level reader first: the recorder starts sooner on a source that is already read
    QAudioFormat pcm;
    pcm.setSampleRate(48000);
    pcm.setChannelCount(1);
    pcm.setSampleFormat(QAudioFormat::Int16);
    levelSink_ = new VoiceLevelSink(this);
    // The sink must be open for writing before the source starts pushing into it.
    levelSink_->open(QIODevice::WriteOnly);
    levelSource_ = new QAudioSource(device, pcm, this);
    levelSource_->start(levelSink_);
    recorder_->record();
    return true;
}

QCoro::Task<void> QtVoiceRecorderBackend::start(QString path) {
    if (!setUp(path)) throw VoiceRecorderFailure(VoiceTexts::noMicrophone());
    QPointer<QtVoiceRecorderBackend> self(this);
    for (int i = 0; i < kVoiceWaitSteps; ++i) {
        // release() during the wait clears recorder_; the start then ends without an exception,
        // and the caller has to check its own state.
        if (!self || !recorder_) co_return;
        if (!error_.isEmpty() || recorder_->recorderState() == QMediaRecorder::RecordingState) break;
        co_await QCoro::sleepFor(kVoiceStep);
    }
    if (!self) co_return;
    // Reached after an error, after the recording state or when the steps ran out; anything but a
    // running recorder counts as a failure.
    if (!recorder_ || !error_.isEmpty() || recorder_->recorderState() != QMediaRecorder::RecordingState) {
        // Copied before teardown() so that the exception carries the recorder's own message when
        // there is one.
        const QString text = error_.isEmpty() ? VoiceTexts::noMicrophone() : error_;
        teardown();
        throw VoiceRecorderFailure(text);
    }
}

QCoro::Task<void> QtVoiceRecorderBackend::pause() {
    if (recorder_) recorder_->pause();
    co_return;
}

QCoro::Task<void> QtVoiceRecorderBackend::resume() {
    if (recorder_) recorder_->record();
    co_return;
}

// Returns the written file, or nothing if there was no recorder, it was released during the wait,
// or the file is missing or empty.
QCoro::Task<std::optional<QString>> QtVoiceRecorderBackend::stop() {
    stopLevels();
    if (!recorder_) co_return std::nullopt;
    recorder_->stop();
    QPointer<QtVoiceRecorderBackend> self(this);
    for (int i = 0; i < kVoiceWaitSteps; ++i) {
        if (!self || !recorder_) co_return std::nullopt;
        if (recorder_->recorderState() == QMediaRecorder::StoppedState) break;
        co_await QCoro::sleepFor(kVoiceStep);
    }
    if (!self) co_return std::nullopt;
    // The recorder may write to another name than the one requested, so its actual location wins.
    // It has to be read before teardown() deletes the recorder.
    QString out = recorder_ && recorder_->actualLocation().isLocalFile() ? recorder_->actualLocation().toLocalFile() : path_;
    if (out.isEmpty()) out = path_;
    teardown();
    if (QFileInfo(out).size() <= 0) co_return std::nullopt;
    QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    co_return out;
}

// Uses only local copies after the wait, so the files go even if the backend is destroyed
// meanwhile. Both names are removed because the written file may differ from the requested one.
QCoro::Task<void> QtVoiceRecorderBackend::cancel() {
    QPointer<QtVoiceRecorderBackend> self(this);
    const QString path = path_;
    const std::optional<QString> written = co_await stop();
    if (written) QFile::remove(*written);
    if (!path.isEmpty()) QFile::remove(path);
}

void QtVoiceRecorderBackend::startLevels(int intervalMs) {
    // Intervals below 10 ms are raised to 10, which also keeps a zero from turning the timer into
    // a busy loop.
    levelTimer_.start(std::max(10, intervalMs));
}

void QtVoiceRecorderBackend::stopLevels() {
    levelTimer_.stop();
    if (levelSource_) levelSource_->stop();
}

void QtVoiceRecorderBackend::release() { teardown(); }

// The source is stopped and deleted before the sink it writes to, and the recorder and input
// before the session that links them. Nulling the pointers makes a second call harmless and tells
// waiting coroutines to give up.
void QtVoiceRecorderBackend::teardown() {
    levelTimer_.stop();
    if (levelSource_) {
        levelSource_->stop();
        delete levelSource_;
        levelSource_ = nullptr;
    }
    delete levelSink_;
    levelSink_ = nullptr;
    if (recorder_ && recorder_->recorderState() != QMediaRecorder::StoppedState) recorder_->stop();
    delete recorder_;
    recorder_ = nullptr;
    delete input_;
    input_ = nullptr;
    delete session_;
    session_ = nullptr;
}

}  // namespace quilta
