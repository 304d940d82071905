/*
 * Drives a voice note from idle through holding or locked, optionally to preview, and back to idle
 * by sending or cancelling. The backend writes the file and emits levels; this class keeps the
 * stage, the recorded time, the levels and the path, and emits changed() for the widgets. Starting
 * and stopping are coroutines, so starting_, cancelPending_ and finishing_ settle what happens
 * when the user acts during a wait. After a wait a QPointer tells whether the controller still
 * exists before members are touched. The path ends up deleted unless the note is handed over
 * first, and send() deletes it after that too.
 */
#include "screens/chat/voice/voice_recorder_controller.h"

#include "core/base/fire_and_forget.h"
#include "core/media/waveform.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "screens/chat/bodies/audio_player.h"
#include "screens/chat/voice/qt_voice_backend.h"
#include "widgets/toast.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QUrl>

#include <algorithm>
#include <cmath>

namespace quilta {

Q_LOGGING_CATEGORY(lcVoice, "quilta-voice")

namespace {

// Cancels a recorder that nobody waits for; its failure does not matter.
QCoro::Task<void> voiceCancelQuietly(QPointer<VoiceRecorderBackend> backend) {
    if (!backend) co_return;
    try {
        co_await backend->cancel();
    } catch (...) {
    }
}

}  // namespace

// Takes local time, so 14:07:09 on the user's clock ends the name with 140709.m4a.
QString VoiceSend::fileNameAt(const QDateTime& local) {
    return QStringLiteral("audio-") + local.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".m4a");
}

// Returns a reference to a static, so assigning to it replaces the backend for controllers built
// later. notice() and userIdSource() work the same way, and their callers accept an empty
// function.
VoiceRecorderController::BackendFactory& VoiceRecorderController::backendFactory() {
    static BackendFactory factory = [] { return static_cast<VoiceRecorderBackend*>(new QtVoiceRecorderBackend()); };
    return factory;
}

std::function<void(const QString&)>& VoiceRecorderController::notice() {
    static std::function<void(const QString&)> fn = [](const QString& text) { toast(text); };
    return fn;
}

std::function<qint64()>& VoiceRecorderController::userIdSource() {
    static std::function<qint64()> fn = [] { return Session::I().userId(); };
    return fn;
}

VoiceRecorderController::VoiceRecorderController(SignalFn onSignal, SendFn onSend, VoiceRecorderBackend* backend,
                                                 QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)), onSend_(std::move(onSend)) {
    if (!backend && backendFactory()) backend = backendFactory()();
    backend_ = backend;
    // The controller owns the backend from here, including one passed in by the caller.
    if (backend_) backend_->setParent(this);
    // recordings left behind by a crash or a failed send go after a day
    static bool swept = false;
    // Runs once per process, with the first controller, for the user id known at that time.
    if (!swept) {
        swept = true;
        VoiceFiles::sweep(userIdSource() ? userIdSource()() : 0, Clock::I().nowMs());
    }
}

VoiceRecorderController::~VoiceRecorderController() { dispose(); }

AudioPlayer* VoiceRecorderController::player() const { return player_.data(); }

// Time of the finished segments plus the running one: 4000 ms stored and a segment begun 2500 ms
// ago give 6500. While paused or in preview segmentStart_ is empty and the value stands still. A
// clock set back counts as 0 for the running segment, not as negative time.
qint64 VoiceRecorderController::elapsedMs() const {
    qint64 ms = accumulatedMs_;
    if (segmentStart_) ms += std::max<qint64>(0, Clock::I().nowMs() - *segmentStart_);
    return ms;
}

QList<int> VoiceRecorderController::waveform() const { return waveformFromLevels(levels_); }

void VoiceRecorderController::say(const QString& text) {
    if (notice()) notice()(text);
}

// ---- start ----

QCoro::Task<void> VoiceRecorderController::start(bool locked) {
    // The stage remains idle until the backend runs, so starting_ is what keeps a second press
    // from starting another recording.
    if (stage_ != VoiceStage::idle || starting_ || disposed_ || !backend_) co_return;
    starting_ = true;
    cancelPending_ = false;
    emit changed();
    QPointer<VoiceRecorderController> self(this);
    QPointer<VoiceRecorderBackend> backend = backend_;
    QString path;
    QString failure;
    try {
        bool granted = co_await backend->hasPermission(false);
        if (!self) co_return;
        if (!granted && backend) {
            granted = co_await backend->hasPermission(true);
            if (!self) co_return;
            // asked now: this press records nothing, the next one does
            if (!granted) say(VoiceTexts::allowMicrophone());
            starting_ = false;
            cancelPending_ = false;
            emit changed();
            co_return;
        }
        // The button may have been released, or the controller disposed, while the permission was
        // being checked; no file exists yet, so clearing the flags is enough.
        if (disposed_ || cancelPending_ || !backend) {
            starting_ = false;
            cancelPending_ = false;
            emit changed();
            co_return;
        }
        path = VoiceFiles::newRecordingPath(userIdSource() ? userIdSource()() : 0, Clock::I().nowMs());
        if (path.isEmpty()) throw VoiceRecorderFailure(VoiceTexts::noMicrophone());
        if (disposed_ || cancelPending_) {
            VoiceFiles::remove(path);
            starting_ = false;
            cancelPending_ = false;
            emit changed();
            co_return;
        }
        co_await backend->start(path);
        if (!self) co_return;
        // dispose() ran during the start and saw an idle stage, so it cancelled nothing; the
        // recording that has just begun is cancelled here.
        if (disposed_) {
            fireAndForget(voiceCancelQuietly(backend));
            VoiceFiles::remove(path);
            starting_ = false;
            cancelPending_ = false;
            co_return;
        }
        // State is set only once the backend runs, so the time the device needs to start is not
        // counted as recorded time.
        finishing_ = false;
        path_ = path;
        levels_.clear();
        accumulatedMs_ = 0;
        segmentStart_ = Clock::I().nowMs();
        paused_ = false;
        dragOffset_ = {};
        stage_ = locked ? VoiceStage::locked : VoiceStage::holding;
        // Drops the connection of an earlier recording; otherwise each level would be appended
        // twice.
        disconnect(levelConnection_);
        levelConnection_ = connect(backend.data(), &VoiceRecorderBackend::level, this, &VoiceRecorderController::onLevel);
        backend->startLevels(kVoiceLevelIntervalMs);
        armTick();
        armSignal();
        if (onSignal_) onSignal_(true);
        emit changed();
    } catch (const VoiceRecorderFailure& f) {
        failure = f.text();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self) co_return;
    if (!failure.isEmpty()) {
        // Once path_ holds this path the recording owns the file, so it is removed here only if
        // the failure came earlier.
        if (!path.isEmpty() && path != path_) VoiceFiles::remove(path);
        say(failure);
        starting_ = false;
        cancelPending_ = false;
        emit changed();
        co_return;
    }
    // Cleared before cancel(), which would otherwise only set cancelPending_ again and return.
    starting_ = false;
    // A release or cancel that came during the start takes effect now, when there is something to
    // stop.
    if (cancelPending_) {
        cancelPending_ = false;
        co_await cancel();
        co_return;
    }
    emit changed();
}

// ---- while holding ----

void VoiceRecorderController::moveHold(QPointF offset) {
    if (stage_ != VoiceStage::holding) return;
    dragOffset_ = offset;
    if (offset.x() < kCancelDx) {
        // the cancel test comes first: past both thresholds cancels
        fireAndForget(cancel());
        return;
    }
    // Once locked, moveHold() and releaseHold() return early, so lifting the finger leaves the
    // recording running.
    if (offset.y() < kLockDy) {
        stage_ = VoiceStage::locked;
        dragOffset_ = {};
    }
    emit changed();
}

// A release during the start is only noted, and start() cancels later. After that the held time
// decides: from kMinHoldMs on the note is sent, below it the recording is dropped with a hint.
QCoro::Task<void> VoiceRecorderController::releaseHold() {
    if (starting_) {
        cancelPending_ = true;
        co_return;
    }
    if (stage_ != VoiceStage::holding) co_return;
    if (elapsedMs() >= kMinHoldMs) {
        co_await send();
        co_return;
    }
    QPointer<VoiceRecorderController> self(this);
    co_await cancel();
    if (self) say(VoiceTexts::recordLonger());
}

// ---- locked ----

QCoro::Task<void> VoiceRecorderController::togglePause() {
    if (stage_ != VoiceStage::locked || finishing_ || !backend_) co_return;
    QPointer<VoiceRecorderController> self(this);
    QPointer<VoiceRecorderBackend> backend = backend_;
    QString failure;
    // Remembered before the wait, so the outcome is applied to the state that was actually
    // switched.
    const bool wasPaused = paused_;
    try {
        if (wasPaused) co_await backend->resume();
        else co_await backend->pause();
    } catch (const VoiceRecorderFailure& f) {
        failure = f.text();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self) co_return;
    if (!failure.isEmpty()) {
        say(failure);
    } else if (stage_ == VoiceStage::locked) {
        if (wasPaused) {
            segmentStart_ = Clock::I().nowMs();
            paused_ = false;
            if (onSignal_) onSignal_(true);
        } else {
            // Folds the running segment into the total before closing it: 4000 stored and 2500
            // running become 6500, and resuming opens a new segment on top.
            accumulatedMs_ = elapsedMs();
            segmentStart_.reset();
            paused_ = true;
            if (onSignal_) onSignal_(false);
        }
    }
    emit changed();
}

// ---- stopping ----

QCoro::Task<std::optional<QString>> VoiceRecorderController::stopRecorder() {
    stopTimers();
    disconnect(levelConnection_);
    if (backend_) backend_->stopLevels();
    // Frozen before the wait, so the time the backend takes to finish the file does not lengthen
    // the note.
    accumulatedMs_ = elapsedMs();
    segmentStart_.reset();
    QPointer<VoiceRecorderController> self(this);
    QPointer<VoiceRecorderBackend> backend = backend_;
    std::optional<QString> out;
    if (backend) {
        try {
            out = co_await backend->stop();
        } catch (...) {
            out.reset();  // a failed stop: the stored path stands in
        }
    }
    // The path is returned even when the controller is gone, so that cancel() can still delete the
    // file.
    if (!self) co_return out;
    if (onSignal_) onSignal_(false);
    if (!out || out->isEmpty()) {
        // Without a usable answer from the backend, the path chosen in start() is taken instead.
        if (path_.isEmpty()) co_return std::nullopt;
        co_return std::optional<QString>(path_);
    }
    co_return out;
}

QCoro::Task<void> VoiceRecorderController::stopToPreview() {
    if (!recording() || finishing_) co_return;
    finishing_ = true;
    QPointer<VoiceRecorderController> self(this);
    const std::optional<QString> result = co_await stopRecorder();
    if (!self) co_return;
    // Neither the backend nor path_ gave a file, so there is nothing to play and the controller
    // returns to idle.
    if (!result) {
        reset();
        co_return;
    }
    // The backend may have written under another name; preview, sending and deletion go on with
    // that one.
    path_ = *result;
    stage_ = VoiceStage::preview;
    finishing_ = false;
    paused_ = false;
    previewPositionMs_ = 0;
    previewPlaying_ = false;
    emit changed();
}

// Works from a running recording, which is stopped first, or from the preview, whose file is
// already finished.
QCoro::Task<void> VoiceRecorderController::send() {
    if (stage_ == VoiceStage::idle || finishing_) co_return;
    finishing_ = true;
    QPointer<VoiceRecorderController> self(this);
    std::optional<QString> result;
    if (recording()) {
        result = co_await stopRecorder();
        if (!self) co_return;
    } else if (!path_.isEmpty()) {
        result = path_;
    }
    stopPreviewPlayer();
    VoiceSend note;
    // Duration and waveform are read before reset(), which zeroes the time. In preview,
    // elapsedMs() returns the total frozen by stopRecorder().
    note.durationMs = elapsedMs();
    note.waveform = waveform();
    // Back to idle before delivery, so a new recording can begin while this one is still being
    // handed over; from here on the note lives in locals.
    reset();
    if (!result || result->isEmpty()) co_return;
    note.path = *result;
    note.fileName = VoiceSend::fileNameAt(QDateTime::fromMSecsSinceEpoch(Clock::I().nowMs()).toLocalTime());
    // A local copy, so the function outlives the controller if that is destroyed during the
    // delivery.
    const SendFn deliver = onSend_;
    if (deliver) co_await deliver(note);
    // the outbox took its own copy; ours goes
    VoiceFiles::remove(note.path);
}

// During a start this only leaves a request for start() to carry out. Otherwise it stops a running
// recorder, or just the player in preview, and deletes the file.
QCoro::Task<void> VoiceRecorderController::cancel() {
    if (starting_) {
        cancelPending_ = true;
        co_return;
    }
    if (stage_ == VoiceStage::idle || finishing_) co_return;
    finishing_ = true;
    QPointer<VoiceRecorderController> self(this);
    std::optional<QString> result;
    if (recording()) {
        result = co_await stopRecorder();
        if (!self) {
            if (result) VoiceFiles::remove(*result);
            co_return;
        }
    }
    stopPreviewPlayer();
    // The backend's file and the requested path can differ, and then both have to go.
    if (result && *result != path_) VoiceFiles::remove(*result);
    VoiceFiles::remove(path_);
    reset();
}

// The levels are kept here; start() clears them before the next recording.
void VoiceRecorderController::reset() {
    finishing_ = false;
    stopTimers();
    stage_ = VoiceStage::idle;
    paused_ = false;
    dragOffset_ = {};
    path_.clear();
    accumulatedMs_ = 0;
    segmentStart_.reset();
    previewPositionMs_ = 0;
    previewPlaying_ = false;
    emit changed();
}

// Also called by the destructor, so disposed_ makes the second call do nothing. Unlike cancel() it
// cannot wait: the backend's cancel runs on detached, and release() frees the device at once.
void VoiceRecorderController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    if (recording()) {
        fireAndForget(voiceCancelQuietly(backend_));
        if (onSignal_) onSignal_(false);
    }
    // a recording that was never sent does not stay behind
    if (stage_ != VoiceStage::idle) VoiceFiles::remove(path_);
    stopTimers();
    disconnect(levelConnection_);
    if (backend_) backend_->stopLevels();
    // Disconnected before the pause, so the player's last state change no longer reaches this
    // object.
    for (const QMetaObject::Connection& c : playerConnections_) disconnect(c);
    playerConnections_.clear();
    if (player_) {
        player_->pause();
        player_->deleteLater();
    }
    player_ = nullptr;
    if (backend_) backend_->release();
    stage_ = VoiceStage::idle;
    segmentStart_.reset();
}

// ---- timers and levels ----

void VoiceRecorderController::armTick() {
    tick_ = Clock::I().startTimer(kTickMs, [this] {
        if (!recording()) return;
        emit changed();
        armTick();
    });
}

void VoiceRecorderController::armSignal() {
    signalTimer_ = Clock::I().startTimer(kSignalMs, [this] {
        if (!recording()) return;
        // Skipped while paused, but the timer goes on, so the repeats return after resuming.
        if (!paused_ && onSignal_) onSignal_(true);
        armSignal();
    });
}

void VoiceRecorderController::stopTimers() {
    tick_.reset();
    signalTimer_.reset();
}

void VoiceRecorderController::onLevel(double dbfs) {
    // Levels that arrive during a pause are dropped, so the waveform shows only recorded sound.
    if (paused_ || !recording()) return;
    levels_.append(levelFromDb(dbfs));
    emit changed();
}

// ---- preview ----

AudioPlayer* VoiceRecorderController::ensurePlayer() {
    if (player_) return player_;
    player_ = AudioPlayer::create(this);
    if (!player_) return nullptr;
    playerConnections_ << connect(player_, &AudioPlayer::positionChanged, this, [this](qint64 ms) {
        previewPositionMs_ = ms;
        emit changed();
    });
    playerConnections_ << connect(player_, &AudioPlayer::stateChanged, this, [this](AudioPlayer::State s) {
        previewPlaying_ = s == AudioPlayer::State::Playing;
        emit changed();
    });
    playerConnections_ << connect(player_, &AudioPlayer::completed, this, [this] {
        // Rewound at the end, so a fresh play() starts from the beginning.
        previewPositionMs_ = 0;
        previewPlaying_ = false;
        emit changed();
    });
    return player_;
}

void VoiceRecorderController::stopPreviewPlayer() {
    if (player_ && player_->state() != AudioPlayer::State::Stopped) player_->pause();
}

void VoiceRecorderController::togglePreview() {
    if (stage_ != VoiceStage::preview || path_.isEmpty() || disposed_) return;
    try {
        AudioPlayer* p = ensurePlayer();
        if (!p) return;
        if (previewPlaying_) p->pause();
        else if (p->state() == AudioPlayer::State::Paused) p->resume();
        else p->play(QUrl::fromLocalFile(path_), previewPositionMs_);
    } catch (const std::exception& e) {
        say(QString::fromUtf8(e.what()));
    }
}

void VoiceRecorderController::seekPreview(double fraction) {
    // std::clamp lets NaN through, and rounding it gives no usable position.
    if (std::isnan(fraction)) return;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // A fraction of 0.25 in an 8000 ms note gives 2000 ms. The position is kept even without a
    // player, and togglePreview() passes it to play().
    previewPositionMs_ = std::llround(double(elapsedMs()) * fraction);
    emit changed();
    if (player_) player_->seek(previewPositionMs_);
}

// ---- texts ----

namespace VoiceTexts {
// The three texts are in a fixed order: Portuguese, Japanese, English.
QString allowMicrophone() {
    return quilta::tr("Permita o microfone nos Ajustes para gravar áudio.", "音声を録音するには設定でマイクを許可してください。",
                      "Allow the microphone in Settings to record audio.");
}
QString recordLonger() {
    return quilta::tr("Segure para gravar um áudio mais longo.", "もう少し長く録音してください。", "Record a little longer.");
}
QString noMicrophone() {
    return quilta::tr("Nenhum microfone encontrado.", "マイクが見つかりません。", "No microphone found.");
}
QString clickToRecord() { return quilta::tr("Clique para gravar", "クリックで録音", "Click to record"); }
QString slideToCancel() { return quilta::tr("deslize p/ cancelar", "スライドでキャンセル", "slide to cancel"); }
QString discard() { return quilta::tr("Descartar", "破棄", "Discard"); }
QString pause() { return quilta::tr("Pausar", "一時停止", "Pause"); }
QString resumeRecording() { return quilta::tr("Continuar gravando", "録音を再開", "Resume recording"); }
QString stopAndListen() { return quilta::tr("Parar e ouvir", "停止して確認", "Stop and listen"); }
QString send() { return quilta::tr("Enviar", "送信", "Send"); }
QString listen() { return quilta::tr("Ouvir", "再生", "Listen"); }
}  // namespace VoiceTexts

// Whole seconds, rounded down: 65900 ms gives "1:05" and negative values give "0:00". Minutes do
// not roll over into hours, so 3700 s is "61:40".
QString fmtVoice(qint64 ms) {
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    return QString::number(total / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(total % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace quilta
