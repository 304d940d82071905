#pragma once
// Playing one audio file: the small interface the voice-note players use, and its QtMultimedia
// form. Tests put a fake in through `AudioPlayer::factory()`.
#include "app_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>

class QMediaPlayer;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class QUILTA_APP_EXPORT AudioPlayer : public QObject {
    Q_OBJECT
public:
    enum class State { Stopped, Playing, Paused };
    using QObject::QObject;

    // Starts `source` (a local file or a network address) at `fromMs`.
    virtual void play(const QUrl& source, qint64 fromMs) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void seek(qint64 ms) = 0;
    virtual void setRate(double rate) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual State state() const = 0;

    // Makes the players (default: the QtMultimedia one); tests replace it.
    using Factory = std::function<AudioPlayer*(QObject* parent)>;
    static Factory& factory();
    static AudioPlayer* create(QObject* parent);

signals:
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void stateChanged(quilta::AudioPlayer::State state);
    void completed();
    // The source could not be made ready (an Ogg file's local copy not fetched); the next play
    // tries again.
    void failed();
};

// QMediaPlayer with its QAudioOutput (the GStreamer backend fails without one). A start claims
// the process-wide player slot, so a video playing inline pauses too. An Ogg file read over HTTP
// plays from its local copy (openMediaSource); until it is there the player stays stopped.
class QUILTA_APP_EXPORT QtAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    explicit QtAudioPlayer(QObject* parent = nullptr);
    ~QtAudioPlayer() override;
    void play(const QUrl& source, qint64 fromMs) override;
    void pause() override;
    void resume() override;
    void seek(qint64 ms) override;
    void setRate(double rate) override;
    qint64 position() const override;
    qint64 duration() const override;
    State state() const override;
    QMediaPlayer* mediaPlayer() const { return player_; }
    // Whether the asked source is still being made ready.
    bool opening() const { return opening_; }

private:
    static QCoro::Task<void> open(QPointer<QtAudioPlayer> self, QUrl source);
    QMediaPlayer* player_ = nullptr;
    QUrl requested_;  // the address asked for (the player may play its local copy)
    qint64 startAt_ = -1;
    bool opening_ = false;
    bool playWhenOpen_ = false;
};

}  // namespace quilta
