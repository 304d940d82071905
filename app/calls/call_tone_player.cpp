/*
 * Plays a WAV clip held in memory through a QAudioSink. play stops what is sounding, reads the
 * format from the header, wraps the samples in a CallLoopingPcm and hands that to the sink, which
 * pulls bytes from it. halt takes the sink down for play, stop and the destructor alike. A clip or
 * output that cannot be used makes play throw CallEngineError.
 */
#include "calls/call_tone_player.h"

#include "calls/media/call_engine_types.h"

#include <QtCore/QIODevice>
#include <QtCore/QPointer>
#include <QtCore/QtEndian>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioFormat>
#include <QtMultimedia/QAudioSink>
#include <QtMultimedia/QMediaDevices>

namespace quilta {

namespace {

// PCM bytes read from memory; from the start again at the end while looping.
class CallLoopingPcm : public QIODevice {
public:
    CallLoopingPcm(QByteArray pcm, bool loop, QObject* parent) : QIODevice(parent), pcm_(std::move(pcm)), loop_(loop) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        // A looping clip has no end, so a large fixed amount stands for what is left.
        return (loop_ ? qint64(1) << 30 : pcm_.size() - position_) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 max) override {
        qint64 written = 0;
        // With 1000 bytes, position 900 and 300 asked for, a looping clip copies 100, returns to
        // the start and copies 200; a single pass gives 100 and then 0. The empty check keeps a
        // looping empty clip from spinning forever.
        while (written < max && !pcm_.isEmpty()) {
            if (position_ >= pcm_.size()) {
                if (!loop_) break;
                position_ = 0;
            }
            const qint64 n = std::min(max - written, pcm_.size() - position_);
            memcpy(data + written, pcm_.constData() + position_, size_t(n));
            position_ += n;
            written += n;
        }
        return written;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray pcm_;
    bool loop_;
    qint64 position_ = 0;
};

class CallAudioSinkTonePlayer : public CallTonePlayer {
public:
    ~CallAudioSinkTonePlayer() override { halt(); }

    QCoro::Task<void> stop() override {
        halt();
        co_return;
    }
    // Takes effect at the next play, as the running clip has its own copy of the flag.
    void setLooping(bool loop) override { looping_ = loop; }
    QCoro::Task<void> play(QByteArray bytes, QString mimeType) override {
        halt();
        // The length check also keeps the header reads at 22 and 24 in bounds. The bit depth is
        // not read, so clips have to hold 16-bit samples from byte 44 on.
        if (mimeType != QLatin1String("audio/wav") || bytes.size() < 44 || !bytes.startsWith("RIFF"))
            throw CallEngineError(QStringLiteral("not a WAV clip"));
        QAudioFormat format;
        format.setSampleRate(int(qFromLittleEndian<quint32>(bytes.constData() + 24)));
        format.setChannelCount(qFromLittleEndian<quint16>(bytes.constData() + 22));
        format.setSampleFormat(QAudioFormat::Int16);
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) throw CallEngineError(QStringLiteral("no sound output"));
        sink_ = new QAudioSink(device, format);
        // The sink is the parent, so deleting it in halt deletes the reader as well.
        pcm_ = new CallLoopingPcm(bytes.mid(44), looping_, sink_);
        pcm_->open(QIODevice::ReadOnly);
        sink_->start(pcm_);
        if (sink_->error() != QAudio::NoError) {
            halt();
            throw CallEngineError(QStringLiteral("the sound output could not start"));
        }
        co_return;
    }

private:
    void halt() {
        if (!sink_) return;
        sink_->stop();
        delete sink_.data();
        sink_ = nullptr;
    }

    QPointer<QAudioSink> sink_;
    CallLoopingPcm* pcm_ = nullptr;
    bool looping_ = false;
};

}  // namespace

std::unique_ptr<CallTonePlayer> makeAudioSinkTonePlayer() { return std::make_unique<CallAudioSinkTonePlayer>(); }

}  // namespace quilta
