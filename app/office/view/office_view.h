#pragma once
// The animated office page: start-up against the host's data source, the polls that keep it
// current, the bake in a worker, the frame clock, and the painting of the office scene with the
// controls over it (or, until the first bake is in, the loading screen). Input goes to the scene.
//
// Everything runs on the UI thread except the bake (and the decoding of its pixels), which runs in
// a worker; its result is swapped in on the UI thread at once. The periodic polls go on while
// frames are paused (page hidden); a resume after a pause polls the live and work-queue documents
// at once.
#include "office/view/ai_frame_clock.h"
#include "office/view/office_hud.h"
#include "office/view/office_loading.h"
#include "office/view/office_painter.h"
#include "office/view/office_scene.h"
#include "office/view/office_source.h"

#include <QCoro/QCoroTask>

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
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
class ClockTimer;
}  // namespace quilta

namespace quilta::office {

struct OCharReq;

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
    const std::shared_ptr<OfficeSource>& source() const { return source_; }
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

    // Hooks of the dialogs built on the selection: `onDetails` opens the details of the selected
    // character or room (a second tap, a tap on the card); `onConversation` opens the
    // conversation panel; `onBell` the office notification settings (`openPushSettings` unless set).
    void setOnDetails(std::function<void(std::shared_ptr<OActor> actor, ORoom* room, qint64 at)> fn);
    void setOnConversation(std::function<void(QJsonObject copy, QString lang, QJsonObject target)> fn);
    void setOnBell(std::function<void()> fn) { onBell_ = std::move(fn); }
    // Opens the notification settings over the window: a dialog from 720 px wide, a sheet below.
    Overlay* openPushSettings();

    // ---- loading
    // What the loading screen shows.
    const OfficeLoadState& loading() const { return load_; }
    bool retryOffered() const;
    // The retry control of the loading screen.
    void retry();
    bool booting() const { return booting_; }
    bool retryPending() const;
    // Calls running per kind: "live", "v3", "world".
    bool inFlight(const QString& kind) const { return inFlight_.contains(kind); }
    // Character requests for a bake of this live document (malformed entries skipped).
    std::vector<OCharReq> charRequests(const QJsonObject& live);

    // ---- revisions of the map and art documents
    const QString& mapRev() const { return mapRev_; }
    const QString& artRev() const { return artRev_; }
    // Where a document was last taken from: "cache" or "fetch" (empty when never).
    QString docSource(const QString& name) const { return docFrom_.value(name); }
    const QJsonObject& queueControls() const { return ctl_; }
    // The queue controls document (start-up reads it from the server).
    void setQueueControls(const QJsonObject& ctl) { ctl_ = ctl; }
    bool rebuilding() const { return rebuilding_; }
    int rebuildsDone() const { return rebuildsDone_; }
    // A work-queue answer: the figures, the game rooms and, for new map or art revisions, a
    // rebuild (one at a time).
    void applyQueueAnswer(const QJsonObject& answer);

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
    friend struct OfficeClockDelay;

    // Start-up, polls, bake and documents.
    QCoro::Task<void> boot();
    QCoro::Task<void> runBoot();
    QCoro::Task<void> guardedPoll(QString kind);
    QCoro::Task<void> pollLive();
    QCoro::Task<void> pollWorld();
    QCoro::Task<void> pollQueue();
    QCoro::Task<void> rebake(QJsonObject live);
    QCoro::Task<void> readAccess();
    QCoro::Task<void> readMapAndArt();
    QCoro::Task<std::optional<QJsonObject>> revisionDoc(QString name, QString rev);
    // Rebuilds world, simulation, layer and pictures for a new map or art revision (started by a
    // work-queue answer with `rebuilding_` set; always clears it at its end).
    QCoro::Task<void> rebuild(QJsonObject manifest);
    void bootFailed(const QString& text);
    // A text of the office's own chrome: the server's, else (before its texts arrive) the app's.
    QString chromeText(const QString& key) const;
    void logMalformed(const QString& what);
    void startPeriodic(std::unique_ptr<ClockTimer>& slot, qint64 ms, std::function<void()> fire);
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

    std::shared_ptr<OfficeSource> source_;
    Options options_;
    Clock* timers_;
    AiFrameClock clock_;
    std::unique_ptr<OfficeScene> scene_;
    std::function<void()> onBell_;
    bool active_;
    bool disposed_ = false;
    bool booting_ = false;
    bool appPaused_ = false;
    bool wasPaused_ = false;
    bool hidden_ = false;  // hidden after having been shown
    OfficeLoadState load_;

    // Documents and revisions.
    std::optional<QJsonObject> layout_;
    std::optional<QJsonArray> floors_, products_;
    QString mapRev_, artRev_;
    QMap<QString, QString> docFrom_;
    QJsonObject ctl_;
    bool rebuilding_ = false;
    int rebuildsDone_ = 0;
    bool baking_ = false;
    // A bake asked for while one runs: baked again with the latest live data when it ends.
    bool bakePending_ = false;
    QJsonObject pendingLive_;
    std::unique_ptr<ClockTimer> retryTimer_, rebuildTimer_;
    std::unique_ptr<ClockTimer> liveTimer_, worldTimer_, queueTimer_;
    QSet<QString> inFlight_;
    QSet<QString> loggedMalformed_;
    QMap<QString, qint64> docBackoffUntil_;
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
