#include "screens/chat/bodies/audio_player.h"

#include "widgets/media/media_parts.h"

#include <QtMultimedia/QMediaPlayer>

namespace quilta {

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
        if (s == QMediaPlayer::LoadedMedia && startAt_ > 0) {
            player_->setPosition(startAt_);
            startAt_ = -1;
        }
        if (s == QMediaPlayer::EndOfMedia) emit completed();
    });
}

QtAudioPlayer::~QtAudioPlayer() { releaseMediaPlayer(player_, this); }

void QtAudioPlayer::play(const QUrl& source, qint64 fromMs) {
    OnePlayer::claim(player_);
    if (player_->source() != source) {
        startAt_ = fromMs;
        player_->setSource(source);
    } else if (fromMs >= 0) {
        player_->setPosition(fromMs);
    }
    player_->play();
}

void QtAudioPlayer::pause() { player_->pause(); }

void QtAudioPlayer::resume() {
    OnePlayer::claim(player_);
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
