/*
 * Turns each playback call into recorded fields and immediate signals. install() replaces the
 * AudioPlayer factory, so players created through it land in the static players() list, where a
 * test picks them up. No clock moves the position: the test does so with advance() and ends
 * playback with finish(). uninstall() clears both the factory and the list.
 */
#pragma once
// An audio player for tests: records what it was asked to do and reports state changes at once,
// without any sound. Install with `FakeAudioPlayer::install()`; `players()` lists the live ones.
#include "screens/chat/bodies/audio_player.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

namespace quilta::test {

class FakeAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    using AudioPlayer::AudioPlayer;

    // The entries are QPointers: a deleted player stays in the list as a null entry, so check
    // before use.
    static QList<QPointer<FakeAudioPlayer>>& players() {
        static QList<QPointer<FakeAudioPlayer>> list;
        return list;
    }
    static void install() {
        players().clear();
        AudioPlayer::factory() = [](QObject* parent) -> AudioPlayer* {
            auto* p = new FakeAudioPlayer(parent);
            players().append(p);
            return p;
        };
    }
    static void uninstall() {
        AudioPlayer::factory() = {};
        players().clear();
    }

    void play(const QUrl& source, qint64 fromMs) override {
        source_ = source;
        ++plays;
        startedAt = fromMs;
        setState(State::Playing);
        // The duration follows the Playing state and is announced once; with `reportDuration` left
        // at 0 it is not announced.
        if (duration_ == 0 && reportDuration > 0) {
            duration_ = reportDuration;
            emit durationChanged(duration_);
        }
    }
    void pause() override { setState(State::Paused); }
    void resume() override { setState(State::Playing); }
    void seek(qint64 ms) override {
        seeks.append(ms);
        position_ = ms;
        emit positionChanged(ms);
    }
    void setRate(double r) override { rate = r; }
    qint64 position() const override { return position_; }
    qint64 duration() const override { return duration_; }
    State state() const override { return state_; }

    // Test controls.
    void advance(qint64 ms) {
        position_ = ms;
        emit positionChanged(ms);
    }
    void finish() {
        setState(State::Stopped);
        emit completed();
    }

    QUrl source_;
    int plays = 0;
    qint64 startedAt = -1;
    double rate = 1.0;
    QList<qint64> seeks;
    qint64 reportDuration = 0;

private:
    void setState(State s) {
        // Repeating a state emits nothing, so a second play() while playing raises `plays` without
        // another stateChanged.
        if (s == state_) return;
        state_ = s;
        emit stateChanged(s);
    }
    State state_ = State::Stopped;
    qint64 position_ = 0;
    qint64 duration_ = 0;
};

}  // namespace quilta::test
