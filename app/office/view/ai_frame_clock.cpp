/*
 * Drives animation from a vsync source and measures how well frames keep up. Each vsync goes
 * through a minimum-gap gate into tick, which advances the time and calls the listeners. Frame
 * timings come in separately through addTiming and are turned into rates, averages and percentiles
 * once per window. Those figures then decide whether the quality drops a level. Pausing stops the
 * source and holds the time still.
 */
#include "office/view/ai_frame_clock.h"

#include <QtCore/QTimer>

#include <algorithm>
#include <cmath>

namespace quilta::office {

namespace {

class OfficeTimerVsync : public VsyncSource {
public:
    explicit OfficeTimerVsync(int ms) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(ms);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (callback_) callback_();
        });
    }
    void setCallback(std::function<void()> onVsync) override { callback_ = std::move(onVsync); }
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    bool running() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> callback_;
};

}  // namespace

QString aiQualityText(AiQuality q) {
    switch (q) {
    case AiQuality::low: return QStringLiteral("AiQuality.low");
    case AiQuality::mid: return QStringLiteral("AiQuality.mid");
    case AiQuality::high: break;
    }
    return QStringLiteral("AiQuality.high");
}

std::unique_ptr<VsyncSource> timerVsync(int intervalMs) { return std::make_unique<OfficeTimerVsync>(intervalMs); }

AiFrameClock::AiFrameClock(AiMicros micros, QObject* parent) : QObject(parent), micros_(std::move(micros)) {}

AiFrameClock::~AiFrameClock() { dispose(); }

// An injected time source takes precedence; without one, the time reads 0 until startVsync has
// started the stopwatch.
qint64 AiFrameClock::now() const {
    if (micros_) return micros_();
    return watchStarted_ ? watch_.nsecsElapsed() / 1000 : 0;
}

void AiFrameClock::startVsync(std::unique_ptr<VsyncSource> source) {
    // Only the first source is kept until dispose; a later one is destroyed on return. When the
    // clock is paused, the source is installed but left stopped, and pause(false) starts it.
    if (ticker_ || !source) return;
    watch_.start();
    watchStarted_ = true;
    lastUs_ = now();
    ticker_ = std::move(source);
    ticker_->setCallback([this] { onVsync(); });
    if (!paused) ticker_->start();
}

bool AiFrameClock::tickerRunning() const { return ticker_ && ticker_->running(); }

void AiFrameClock::onVsync() {
    if (now() - lastUs_ >= kGateUs) tick();
}

void AiFrameClock::tick() {
    if (paused) return;
    const qint64 n = now();
    // Two different steps are used: after a 0.25 second stall, `dt` is capped at 0.1 so that
    // animation does not jump, while the window still gets the full 250000 microseconds and the
    // frame rate stays honest. Gaps under 15 ms count as 15 ms.
    const double step = std::max(0.015, double(n - lastUs_) / 1e6);
    lastUs_ = n;
    dt = std::min(step, 0.1);
    t += dt;
    winUs_ += qint64(std::llround(step * 1e6));
    if (winUs_ >= kWindowUs) {
        // frames_ counts the calls to addTiming, not the ticks, so a window without timings gives
        // a rate of 0.
        fps = double(frames_) * 1e6 / double(winUs_);
        uiMs = frames_ ? uiSum_ / frames_ : 0;
        rasterMs = frames_ ? rasterSum_ / frames_ : 0;
        uiP50 = percentile(uiSamples_, 0.5);
        uiP90 = percentile(uiSamples_, 0.9);
        rasterP50 = percentile(rasterSamples_, 0.5);
        rasterP90 = percentile(rasterSamples_, 0.9);
        uiSamples_.clear();
        rasterSamples_.clear();
        winUs_ = 0;
        uiSum_ = rasterSum_ = 0;
        frames_ = 0;
        // Runs before the listeners, so they already see the new quality in this tick.
        adapt();
    }
    // A listener may remove itself: walk a copy.
    const auto snapshot = listeners_;
    for (const auto& l : snapshot) l.second();
}

void AiFrameClock::addTiming(double buildMs, double raster) {
    uiSum_ += buildMs;
    rasterSum_ += raster;
    ++frames_;
    // Past the cap, samples are dropped but the sums go on: averages cover the whole window,
    // percentiles only its first kSampleCap frames.
    if (int(uiSamples_.size()) < kSampleCap) {
        uiSamples_.push_back(buildMs);
        rasterSamples_.push_back(raster);
    }
}

double AiFrameClock::percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return samples[std::min(n - 1, size_t(std::floor(double(n) * p)))];
}

void AiFrameClock::adapt() {
    // A window is bad below 48 frames a second or when either average exceeds about 14.2 ms, 85
    // percent of a 60 Hz frame. Two bad windows in a row cost one level, so going from high to low
    // takes four; nothing here raises the quality again.
    const bool bad = fps < 48 || std::max(uiMs, rasterMs) > 0.85 * 1000.0 / 60.0;
    bad_ = bad ? bad_ + 1 : 0;
    if (bad_ >= 2 && quality != AiQuality::low) {
        quality = quality == AiQuality::high ? AiQuality::mid : AiQuality::low;
        bad_ = 0;
    }
}

void AiFrameClock::pause(bool p) {
    paused = p;
    // Restarting the measurement here keeps the paused time out of the first step after resuming.
    lastUs_ = now();
    if (!ticker_) return;
    if (p && ticker_->running()) ticker_->stop();
    if (!p && !ticker_->running()) ticker_->start();
}

// Can be called more than once, as the destructor calls it again after an explicit call.
void AiFrameClock::dispose() {
    if (ticker_) {
        ticker_->stop();
        ticker_.reset();
    }
    listeners_.clear();
}

int AiFrameClock::addListener(std::function<void()> listener) {
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void AiFrameClock::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

QColor aiHex(const QString& text) {
    QString s = text;
    const qsizetype hash = s.indexOf(u'#');
    if (hash >= 0) s.remove(hash, 1);
    bool ok = false;
    // Anything but exactly six characters left after removing the first # gives the fallback
    // colour: "#abc" fails because only three remain. Valid colours are made fully opaque.
    const uint v = s.size() == 6 ? s.toUInt(&ok, 16) : 0;
    if (!ok) return QColor::fromRgba(0xFF94A3B8u);
    return QColor::fromRgba(0xFF000000u | v);
}

}  // namespace quilta::office
