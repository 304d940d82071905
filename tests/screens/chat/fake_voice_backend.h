#pragma once
// A recorder for tests: answers the permission as told, writes a few bytes where it is asked to
// record, can hold its start until the test lets it go, and lists what it was asked to do.
#include "core/media/voice_recording.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <qcoro/qcorosignal.h>

#include <stdexcept>

namespace quilta::test {

class FakeVoiceBackend : public VoiceRecorderBackend {
    Q_OBJECT
public:
    using VoiceRecorderBackend::VoiceRecorderBackend;

    bool granted = true;
    bool grantOnAsk = true;
    int asks = 0;
    bool holdStart = false;  // start waits for letStartGo()
    QString startFailure;    // start throws this text
    bool stopFails = false;
    bool levelsOn = false;
    QStringList calls;
    QString path;

    void letStartGo() {
        holdStart = false;
        emit startReleased();
    }
    void feed(double db) { emit level(db); }

    QCoro::Task<bool> hasPermission(bool ask) override {
        if (!ask) co_return granted;
        ++asks;
        granted = grantOnAsk;
        co_return granted;
    }
    QCoro::Task<void> start(QString target) override {
        calls << QString("start");
        path = target;
        if (holdStart) co_await qCoro(this, &FakeVoiceBackend::startReleased);
        if (!startFailure.isEmpty()) throw VoiceRecorderFailure(startFailure);
        QFile f(target);
        if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(2048, 'a'));
    }
    QCoro::Task<void> pause() override {
        calls << QString("pause");
        co_return;
    }
    QCoro::Task<void> resume() override {
        calls << QString("resume");
        co_return;
    }
    QCoro::Task<std::optional<QString>> stop() override {
        calls << QString("stop");
        if (stopFails) throw std::runtime_error("stop failed");
        co_return std::optional<QString>(path);
    }
    QCoro::Task<void> cancel() override {
        calls << QString("cancel");
        QFile::remove(path);
        co_return;
    }
    void startLevels(int) override { levelsOn = true; }
    void stopLevels() override { levelsOn = false; }
    void release() override { calls << QString("release"); }

signals:
    void startReleased();
};

}  // namespace quilta::test
