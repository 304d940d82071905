/*
 * Wraps a QMediaPlayer whose source may take time to open. play() records the wanted address,
 * start position and intent, open() waits for the source and starts it if playing is still wanted,
 * and the status handler applies the start position once the media is loaded. pause() and resume()
 * change that intent while opening_ is set.
 */
#include "screens/chat/bodies/audio_player.h"

#include "core/base/fire_and_forget.h"
#include "widgets/media/media_parts.h"

#include <QCoro/QCoroTask>

#include <QtMultimedia/QMediaPlayer>

namespace quilta {

// Empty by default, in which case create() builds the QtMultimedia player.
AudioPlayer::Factory& AudioPlayer::factory() {
    static Factory f;
    return f;
}

AudioPlayer* AudioPlayer::create(QObject* parent) {
    if (factory()) return factory()(parent);
    return new QtAudioPlayer(parent);
}

QtAudioPlayer::QtAudioPlayer(QObject* parent) : AudioPlayer(parent), player_(createMediaPlayer(this, false)) {
    connect(player_, &QMediaPlayer::positionChanged, this, &AudioPlayer::positionChanged);
    connect(player_, &QMediaPlayer::durationChanged, this, &AudioPlayer::durationChanged);
    connect(player_, &QMediaPlayer::playbackStateChanged, this, [this] { emit stateChanged(state()); });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        // A position can only take effect once the media is loaded, so play() leaves it in
        // startAt_. Resetting it to -1 keeps a later load from jumping there again.
        if (s == QMediaPlayer::LoadedMedia && startAt_ > 0) {
            player_->setPosition(startAt_);
            startAt_ = -1;
        }
        if (s == QMediaPlayer::EndOfMedia) emit completed();
    });
}

QtAudioPlayer::~QtAudioPlayer() { releaseMediaPlayer(player_, this); }

// A new address is opened; the same address still opening only has its start position and intent
// updated; an opened one is moved and played directly. A negative fromMs leaves the position alone
// in the last two cases.
void QtAudioPlayer::play(const QUrl& source, qint64 fromMs) {
    OnePlayer::claim(player_);
    if (requested_ != source) {
        requested_ = source;
        startAt_ = fromMs;
        opening_ = true;
        playWhenOpen_ = true;
        fireAndForget(open(QPointer<QtAudioPlayer>(this), source));
        return;
    }
    if (opening_) {
        if (fromMs >= 0) startAt_ = fromMs;
        playWhenOpen_ = true;
        return;
    }
    if (fromMs >= 0) player_->setPosition(fromMs);
    player_->play();
}

// If A is asked for and then B, A's result finds requested_ equal to B and is dropped, leaving B's
// opening untouched.
QCoro::Task<void> QtAudioPlayer::open(QPointer<QtAudioPlayer> self, QUrl source) {
    const MediaOpening opened = co_await openMediaSource(QPointer<QMediaPlayer>(self->player_), source);
    if (!self || self->requested_ != source || !self->opening_) co_return;  // gone, or asked for another
    self->opening_ = false;
    if (opened != MediaOpening::Opened) {
        // Forgetting the address makes the next play() of the same source take the opening path
        // again.
        self->requested_ = QUrl();
        emit self->failed();
        co_return;
    }
    if (self->playWhenOpen_) self->player_->play();
}

void QtAudioPlayer::pause() {
    // Without this, a source still opening would start by itself after the user had paused it.
    playWhenOpen_ = false;
    player_->pause();
}

void QtAudioPlayer::resume() {
    OnePlayer::claim(player_);
    if (opening_) {
        playWhenOpen_ = true;
        return;
    }
    player_->play();
}

void QtAudioPlayer::seek(qint64 ms) { player_->setPosition(ms); }
void QtAudioPlayer::setRate(double rate) { player_->setPlaybackRate(rate); }
qint64 QtAudioPlayer::position() const { return player_->position(); }
qint64 QtAudioPlayer::duration() const { return player_->duration(); }

AudioPlayer::State QtAudioPlayer::state() const {
    switch (player_->playbackState()) {
    case QMediaPlayer::PlayingState: return State::Playing;
    case QMediaPlayer::PausedState: return State::Paused;
    default: return State::Stopped;
    }
}

}  // namespace quilta
