#pragma once
// Playing one audio file: the small interface the voice-note players use, and its QtMultimedia
// form. Tests put a fake in through `AudioPlayer::factory()`.
#include "app_export.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <functional>

class QMediaPlayer;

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
};

// QMediaPlayer with its QAudioOutput (the GStreamer backend fails without one). A start claims
// the process-wide player slot, so a video playing inline pauses too.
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

private:
    QMediaPlayer* player_ = nullptr;
    qint64 startAt_ = -1;
};

}  // namespace quilta
