#pragma once
// The animated office page: the painting of the office scene with the controls over it (or, until
// the first bake is in, the loading screen), the frame clock, and the input it hands to the scene.
// What fills the scene (start-up, polls, bakes, rebuilds, the data source) is its loader's.
//
// Frames are paused while the page is inactive, the application paused or the view hidden; the
// loader's polls go on meanwhile, and a resume after a pause of the application polls the live and
// work-queue documents at once.
#include "office/view/ai_frame_clock.h"
#include "office/view/office_hud.h"
#include "office/view/office_loader.h"
#include "office/view/office_painter.h"
#include "office/view/office_scene.h"
#include "office/view/office_source.h"
#include "office/view/painter_pan.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonObject>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;

namespace quilta {
class Overlay;
class Clock;
}  // namespace quilta

namespace quilta::office {

class OfficeView : public QWidget {
    Q_OBJECT
public:
    // What tests and tools replace.
    struct Options {
        std::function<std::unique_ptr<VsyncSource>()> vsync;  // default: timerVsync()
        AiMicros micros;                                      // frame clock stopwatch
        Clock* clock = nullptr;                               // timers (default Clock::I())
        std::function<QDateTime()> now;                       // instant of the office clock
        bool autoBoot = true;                                 // start-up on construction
        std::optional<quint64> seed;                          // the simulation's (default: the wall clock's ms)
    };

    OfficeView(std::shared_ptr<OfficeSource> source, QString lang, PavoHost host, bool active, QWidget* parent = nullptr);
    OfficeView(std::shared_ptr<OfficeSource> source, QString lang, PavoHost host, bool active, Options options,
               QWidget* parent = nullptr);
    ~OfficeView() override;

    // ---- description
    // The data source the view was built with (the dialogs over the view call through it too).
    const std::shared_ptr<OfficeSource>& source() const { return loader_->source(); }
    QString key() const;
    const QString& lang() const { return scene_->pageLang(); }
    const PavoHost& host() const { return scene_->host(); }
    bool active() const { return active_; }
    // The host page became visible (true) or was hidden (false).
    void setActive(bool active);
    // Application life cycle: paused, hidden or detached (false) and resumed (true).
    void setAppResumed(bool resumed);

    // The office shown: world, simulation, camera, selection, controls' state and feed.
    OfficeScene& scene() { return *scene_; }
    const OfficeScene& scene() const { return *scene_; }
    const AiFrameClock& frameClock() const { return clock_; }
    AiFrameClock& frameClock() { return clock_; }
    // What fills the scene: start-up, polls, bakes, rebuilds and the loading screen's state.
    OfficeLoader& loader() { return *loader_; }
    const OfficeLoader& loader() const { return *loader_; }

    // Hooks of the dialogs built on the selection: `onDetails` opens the details of the selected
    // character or room (a second tap, a tap on the card); `onConversation` opens the
    // conversation panel; `onBell` the office notification settings (`openPushSettings` unless set).
    void setOnDetails(std::function<void(std::shared_ptr<OActor> actor, ORoom* room, qint64 at)> fn);
    void setOnConversation(std::function<void(QJsonObject copy, QString lang, QJsonObject target)> fn);
    void setOnBell(std::function<void()> fn) { onBell_ = std::move(fn); }
    // Opens the notification settings over the window: a dialog from 720 px wide, a sheet below.
    Overlay* openPushSettings();

    // ---- controls
    // Pressable controls of the last drawn overlay (tests press them by name).
    const std::vector<OfficeChromeHit>& chromeHits() const { return chromeHits_; }
    // Presses a control at a view point; true when the press was taken by the overlay.
    bool chromePress(QPointF pos);
    // Draws a card's avatar: the baked face, else the photo or badge, else the initial.
    void paintAvatar(QPainter& p, const OfficeCardModel& card, QRectF box);
    // Tap-to-card and tap-to-dialog times in milliseconds (newest last, at most 60).
    const std::vector<double>& cardMs() const { return cardMs_; }
    const std::vector<double>& modalMs() const { return modalMs_; }
    // A dialog opened by a tap at `start` (of the scene's stopwatch): its time joins `modalMs`
    // once the next frame is on the screen.
    void measureTapToDialog(qint64 start);

    // ---- frames
    // The last frame's build and raster times (milliseconds), for tools.
    double lastBuildMs() const { return lastBuildMs_; }
    double lastRasterMs() const { return lastRasterMs_; }
    // What the last frame tick asked to have repainted (logical pixels).
    const QRegion& presented() const { return presented_; }

signals:
    void uiTicked(int tick);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Touchpad and touch-screen pinches arrive as native zoom gestures.
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Frames start once the loader has booted the office.
    void startFrames();
    // Frames run while the page is active, the application resumed and the view not hidden.
    void followPause();
    void onUiTick();
    void frame();

    // Painting.
    QRegion renderScreen();
    void present();
    void paintLoading(QPainter& p);
    void rebuildChrome();
    void paintChrome(QPainter& p);
    // The controls as pictures to put on the screen (rebuilt first when they changed).
    std::vector<OfficeScreenBlit> chromeBlits();
    // Right after the next frame is on the screen, the time since `start` joins `samples` and one
    // "[ov3-perf] <label> <ms> ms" line is logged.
    void measure(std::vector<double>& samples, qint64 start, const QString& label);
    qint64 watch() const;

    Options options_;
    AiFrameClock clock_;
    std::unique_ptr<OfficeScene> scene_;
    // Fills the scene (and goes before it).
    std::unique_ptr<OfficeLoader> loader_;
    std::function<void()> onBell_;
    bool active_;
    bool disposed_ = false;
    bool appPaused_ = false;
    bool wasPaused_ = false;
    bool hidden_ = false;  // hidden after having been shown
    int frameListener_ = 0;

    // The screen kept between frames: each frame tick brings it up to date and asks for a
    // repaint of only what changed; a repaint puts the kept pixels on screen.
    OfficePainter painter_;
    OfficeKeptScreen screen_;
    QRegion pending_;
    bool screenFresh_ = false;
    // The camera of the last frame tick, whether its frame goes straight on the window, and
    // whether that frame keeps the painter's view (the camera only moved: the view moves with
    // it; a new zoom or size draws everything).
    std::array<double, 5> lastCamera_{};
    bool direct_ = false, directPans_ = false, directKeeps_ = false;
    OfficePanChoice panChoice_;
    double lastBuildMs_ = 0, lastRasterMs_ = 0;
    QRegion presented_;
    QPushButton* retryButton_ = nullptr;
    bool dragging_ = false;
    double pinchScale_ = 0;  // the pinch's scale so far; 0 while no pinch runs
    QPointF pressAt_;
    bool pressTaken_ = false;

    // The controls over the office, drawn into one image.
    QImage chromeImg_;
    std::vector<OfficeChromeHit> chromeHits_;
    std::vector<QRectF> chromeRects_;
    int chromeTick_ = -1;
    QSizeF chromeSize_;
    double chromeDpr_ = 0;
    bool chromeDirty_ = false;
    std::vector<double> cardMs_, modalMs_;
    // Work to run once the next frame has been painted.
    std::vector<std::function<void()>> afterFrame_;
    bool painting_ = false;
    QElapsedTimer watch_;
};

}  // namespace quilta::office
