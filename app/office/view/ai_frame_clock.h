#pragma once
// The office view's heartbeat: turns vertical-sync callbacks into a scene time `t` and a bounded
// step `dt` (0.015 to 0.1 s), notifies its listeners once per tick, and keeps frame statistics
// over 5-s windows (frames per second, build and raster times) from which it lowers the quality
// level when the machine cannot keep up. Widgets have no vertical sync: the production source is a
// 16-ms precise timer; tests hand in a source they drive themselves.
#include <QtGui/QColor>
#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace quilta::office {

enum class AiQuality { low, mid, high };
QString aiQualityText(AiQuality q);

// A source of vsync callbacks. `start` and `stop` may be called repeatedly.
class VsyncSource {
public:
    virtual ~VsyncSource() = default;
    virtual void setCallback(std::function<void()> onVsync) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;
};

// 16-ms Qt::PreciseTimer.
std::unique_ptr<VsyncSource> timerVsync(int intervalMs = 16);

// Microseconds of a monotonic stopwatch (replaceable in tests).
using AiMicros = std::function<qint64()>;

class AiFrameClock : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kGateUs = 15000;
    static constexpr qint64 kWindowUs = 5000000;
    static constexpr int kSampleCap = 2000;

    // `micros`: the stopwatch (a QElapsedTimer when empty).
    explicit AiFrameClock(AiMicros micros = {}, QObject* parent = nullptr);
    ~AiFrameClock() override;

    AiQuality quality = AiQuality::high;
    double t = 0;
    double dt = 0;
    double fps = 0;
    double uiMs = 0, rasterMs = 0;
    double uiP50 = 0, uiP90 = 0, rasterP50 = 0, rasterP90 = 0;
    bool paused = false;

    // Starts the ticks from the source (a second call does nothing).
    void startVsync(std::unique_ptr<VsyncSource> source);
    bool started() const { return ticker_ != nullptr; }
    bool tickerRunning() const;
    void pause(bool p);
    void dispose();
    // One rendered frame's build and raster times, in milliseconds.
    void addTiming(double buildMs, double rasterMs);
    // Listeners run after every tick, in the order added.
    int addListener(std::function<void()> listener);
    void removeListener(int id);

    // The vsync callback (public for tests): ticks when 15 ms have passed since the last tick.
    void onVsync();
    void tick();
    static double percentile(std::vector<double> samples, double p);

private:
    void adapt();
    qint64 now() const;

    AiMicros micros_;
    QElapsedTimer watch_;
    bool watchStarted_ = false;
    qint64 lastUs_ = 0;
    qint64 winUs_ = 0;
    int bad_ = 0;
    double uiSum_ = 0, rasterSum_ = 0;
    int frames_ = 0;
    std::unique_ptr<VsyncSource> ticker_;
    std::vector<double> uiSamples_, rasterSamples_;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextListener_ = 1;
};

// "#rrggbb" (the "#" optional) as an opaque colour; anything else 0xFF94A3B8.
QColor aiHex(const QString& text);

}  // namespace quilta::office
