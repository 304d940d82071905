#pragma once
// The animated office: start-up against the host's data source, the polls that keep it current,
// the bake in a worker, the frame clock, day and night by Japan time, the camera with wheel and
// drag, the painted office and, until the first bake is in, the loading screen.
//
// Everything runs on the UI thread except the bake (and the decoding of its pixels), which runs in
// a worker; its result is swapped in on the UI thread at once. The periodic polls go on while
// frames are paused (page hidden); a resume after a pause polls live and v3 at once.
#include "office/bake/office_bake.h"
#include "office/view/ai_frame_clock.h"
#include "office/view/office_env.h"
#include "office/view/office_hud.h"
#include "office/view/office_painter.h"
#include "office/view/office_source.h"

#include <QCoro/QCoroTask>

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <functional>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;

namespace quilta {
class Overlay;
}

namespace quilta {
class Clock;
class ClockTimer;
}  // namespace quilta

namespace quilta::office {

class OWorld;
class OSim;
class OV3Layer;
struct OActor;
struct ORoom;
struct OFeedItem;

// A camera target.
struct _Target {
    QString kind;  // "actor", "room", "overview"
    ORoom* room = nullptr;
    std::shared_ptr<OActor> actor;
    QString title;
};

// A feed line: event time, text, the actor's status colour.
struct OfficeFeedLine {
    QDateTime time;
    QString text;
    QString color;
};

// The overlay's state (fields by their names in the office's documents).
struct _V3State {
    QStringList steps;
    QString cam = QStringLiteral("floor");
    QString camPref = QStringLiteral("floor");
    QString roomKey;
    QJsonObject worldDoc;
    QString floor = QStringLiteral("1");
    bool follow = false;
    std::shared_ptr<OActor> selActor;
    ORoom* selRoom = nullptr;
    bool showFps = false;
    // Pointer presses (taps are told from drags and pinches).
    int pointers = 0;
    std::optional<QPointF> downAt;
    qint64 downT = 0;
    bool dragged = false;
    qint64 selAt = 0;
    std::optional<QJsonArray> floors;
    std::optional<QJsonArray> products;
    QString mapRev, artRev;
    QMap<QString, QString> docFrom;
    QJsonObject ctl;
    bool rebuilding = false;
    QMap<QString, double> fireworksAt;
    OfficeFrameImages images;
    // Label cache, tag and plate images and what the last frame drew over the picture.
    OfficeOverlayPainter overlay;

    void step(const QString& name) {
        if (!steps.contains(name)) steps << name;
    }
    void dispose() {
        images.dispose();
        overlay.dispose();
    }
};

// The feed's "just now" of an event: the "st_recent" text without its minutes part.
QString feedJustNow(const QString& recentText);

class AiOfficeV2View : public QWidget {
    Q_OBJECT
public:
    // What tests and tools replace.
    struct Options {
        std::function<std::unique_ptr<VsyncSource>()> vsync;  // default: timerVsync()
        AiMicros micros;                                      // frame clock stopwatch
        Clock* clock = nullptr;                               // timers (default Clock::I())
        std::function<QDateTime()> now;                       // instant of the office clock
        bool autoBoot = true;                                 // start-up on construction
    };

    AiOfficeV2View(std::shared_ptr<OfficeV3Source> source, QString lang, PavoHost host, bool v3, bool active,
                   QWidget* parent = nullptr);
    AiOfficeV2View(std::shared_ptr<OfficeV3Source> source, QString lang, PavoHost host, bool v3, bool active,
                   Options options, QWidget* parent = nullptr);
    ~AiOfficeV2View() override;

    // ---- description
    // The data source the view was built with (the dialogs over the view call through it too).
    const std::shared_ptr<OfficeV3Source>& source() const { return source_; }
    QString key() const { return QStringLiteral("office-") + _lang(); }
    const QString lang;
    const PavoHost host;
    const bool v3;
    bool active() const { return active_; }
    // The host page became visible (true) or was hidden (false).
    void setActive(bool active);
    // Application life cycle: paused, hidden or detached (false) and resumed (true).
    void setAppResumed(bool resumed);

    // ---- state
    AiFrameClock _clock;
    QJsonObject _copy;
    std::optional<QJsonObject> _layout;
    std::unique_ptr<OWorld> _world;
    std::unique_ptr<OSim> _sim;
    std::optional<OBaked> _baked;
    QPixmap _bg;
    std::vector<QPixmap> _atlas;
    QPixmap _skyNight, _skyDay;
    QSet<QString> _bakedIds;
    bool _live = false;
    bool _baking = false;
    QString _error;
    std::vector<OfficeFeedLine> _feed;
    double _fpsLogT = 0;
    std::unique_ptr<OV3Layer> _layer;
    QJsonObject _accessCopy;
    int _ui = 0;
    _V3State _v3;
    std::vector<OStatic> _statics;
    double _camX = 0, _camY = 0, _zoom = 1;
    double _fromX = 0, _fromY = 0, _fromZ = 1, _toX = 0, _toY = 0, _toZ = 1;
    double _tweenT0 = -1, _tweenDur = 1.6;
    QSizeF _size{1920, 1080};
    double _dpr = 1;
    std::optional<_Target> _target;
    int _tour = 0;
    bool _wasPaused = false;
    double _pinchZ = 1, _pinchX = 0, _pinchY = 0;
    QPointF _pinchFocal;

    // ---- operations
    QString tr(const QString& key, const QMap<QString, QString>& params = {}) const;
    QString _lang() const { return lang == u"ja" ? QStringLiteral("jp") : lang; }
    void _uiTick();
    double _t() const { return _clock.t; }
    OfficeEnv _env() const;

    QCoro::Task<void> _boot();
    QCoro::Task<void> _poll();
    QCoro::Task<void> _pollWorld();
    QCoro::Task<void> _rebake(QJsonObject live);
    QCoro::Task<void> _pollV3();
    QCoro::Task<void> _v3Access();
    QCoro::Task<void> _v3MapArt();
    QCoro::Task<std::optional<QJsonObject>> _v3Doc(QString name, QString rev);
    void _v3r4Apply(const QJsonObject& answer);
    // Rebuilds world, simulation, layer and pictures for a new map or art revision (started by
    // the v3 poll with `rebuilding` set; always clears it at its end).
    QCoro::Task<void> _v3Rebuild(QJsonObject manifest);
    // Rebuilds finished so far.
    int rebuildsDone = 0;
    void _v3ElevSetup(OSim& sim, OWorld& world);
    void _onFeed(const OFeedItem& item);
    QString _procName(const QString& key) const;
    void _frame();
    void _v3Frame();

    // Camera.
    double _fitZ() const;
    double _roomZ() const;
    double _boundZoom(double z) const;
    // The camera centre nearest to (x, y) at zoom z that keeps the view over the building.
    QPointF _clampCam(double x, double y, double z) const;
    void _keepCamOnWorld();
    void _input();
    void _onWheel(QPointF pos, double dy);
    void _onScaleStart(QPointF focal);
    void _onScaleUpdate(double scale, QPointF focal);
    void _goTarget(const _Target& target);
    void _nextTarget();
    QString _roomName(const ORoom& room) const;

    // Camera modes and framing.
    static constexpr double kTapSlop = 12;
    QPointF _v3World(QPointF viewPoint) const;
    QRectF _v3Free() const;
    // Tile rectangles of a floor key: an upper floor's level first, then the fixed rows.
    static QRectF _v3FloorBox(const QString& key, const OWorld& world);
    static QRectF _v3FloorBox0(const QString& key, const OWorld& world);
    void _v3Frame0(QRectF tiles, double duration, double margin, double maxZ = 6);
    void _v3Floor(const QString& key, double duration, bool remember = true);
    void _v3Room(ORoom* room, double duration);
    void _v3SetCam(const QString& mode);
    void _v3CamBoot();
    void _v3SavePref(const QString& key, const QString& value);

    // Taps and the selection.
    qint64 _watch() const;
    void _v3Down(QPointF pos);
    void _v3Move(QPointF pos);
    void _v3Up(QPointF pos);
    void _v3Cancel();
    void _v3Tap(QPointF pos, qint64 at);
    std::shared_ptr<OActor> _v3HitActor(QPointF worldPoint) const;
    void _v3Select(const std::shared_ptr<OActor>& actor, qint64 at);

    // Hooks of the dialogs built on the selection. `onDetails` opens the details of the selected
    // character or room (a second tap, a tap on the card); `onConversation` opens the
    // conversation panel with its copy texts, language and target ({"thread", "title"} of an
    // agent, or a task record).
    std::function<void(std::shared_ptr<OActor> actor, ORoom* room, qint64 at)> onDetails;
    std::function<void(QJsonObject copy, QString lang, QJsonObject target)> onConversation;
    // Celebrations.
    void _v3Feed(const QString& text, const QString& colour);
    void _v3Flash(const ORoom& room, const QString& product, std::optional<double> amount);
    void _confetti(double x, double y, int count);
    void _v3Fireworks(const ORoom* room);
    // A character stands in a room when its feet (4 px up) lie on one of the room's tiles.
    bool _standsIn(const OActor& actor, const ORoom& room) const;

    // The bell of the bar: opens the office notification settings (`_v3PushSheet` unless set).
    std::function<void()> onBell;
    // Opens the notification settings over the window: a dialog from 720 px wide, a sheet below.
    Overlay* _v3PushSheet();

    // The controls over the office, as records (rebuilt at each UI tick).
    OfficeHudModel _v3Hud() const;
    OfficeCardModel _v3Card() const;
    // The card of a character (or, without one, of a room) as the selection shows it.
    OfficeCardModel _v3CardOf(const OActor* actor, const ORoom* room) const;
    // Draws a card's avatar: the baked face, else the photo or badge, else the initial.
    void paintAvatar(QPainter& p, const OfficeCardModel& card, QRectF box);
    // The instant of the office clock (tests replace it through the options).
    QDateTime officeNow() const { return options_.now ? options_.now() : QDateTime::currentDateTimeUtc(); }
    std::vector<OfficeFeedRow> _v3FeedBox() const;
    // The card's close button: clears the selection and, unless the camera is free, frames the floor.
    void _v3CloseCard();
    static QString officeInitialOf(const QString& name);
    // Pressable controls of the last drawn overlay (tests press them by name).
    const std::vector<OfficeChromeHit>& chromeHits() const { return chromeHits_; }
    // Presses a control at a view point; true when the press was taken by the overlay.
    bool chromePress(QPointF pos);
    // Tap-to-card and tap-to-dialog times in milliseconds (newest last, at most 60).
    const std::vector<double>& cardMs() const { return cardMs_; }
    const std::vector<double>& modalMs() const { return modalMs_; }
    std::vector<double>& modalMs() { return modalMs_; }
    // Tap latency: right after the next frame is on the screen, the time since `start` (of
    // `_watch`) joins `samples` and one "[ov3-perf] <label> <ms> ms" line is logged.
    void _v3Measure(std::vector<double>& samples, qint64 start, const QString& label);

    // Character requests for a bake of this live document (malformed entries skipped).
    std::vector<OCharReq> charRequests(const QJsonObject& live);
    // UI scale of the overlays for a view size.
    static double uiScale(QSizeF size);
    // Loading progress (0 … 1) and the phrase shown at a second of the minute.
    double loadingProgress() const;
    QString loadingPhrase(int secondOfMinute) const;
    QString loadingTitle() const;
    bool retryOffered() const;
    // The retry control of the loading screen.
    void retry();

    // The last frame's build and raster times (milliseconds), for tools.
    double lastBuildMs = 0, lastRasterMs = 0;
    // What the last frame tick asked to have repainted (logical pixels).
    QRegion presented;
    // Bakes installed so far (the first one included).
    int bakesDone = 0;
    // Calls started per kind (tests read them): "live", "v3", "world".
    bool inFlight(const QString& kind) const { return inFlight_.contains(kind); }
    bool retryPending() const;
    bool booting() const { return booting_; }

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
    // Frames run while the page is active, the application resumed and the view not hidden.
    void followPause();
    bool hidden_ = false;  // hidden after having been shown
    void startPeriodic(std::unique_ptr<ClockTimer>& slot, qint64 ms, std::function<void()> fire);
    QCoro::Task<void> runBoot();
    QCoro::Task<void> guardedPoll(QString kind);
    void bootFailed(const QString& text);
    void installBake(OBaked baked, std::vector<QImage> images, QSet<QString> ids);
    // The live layer wired to this view (texts, confetti, feed, sales).
    std::unique_ptr<OV3Layer> makeLayer();
    friend struct OfficeClockDelay;
    std::unique_ptr<ClockTimer> rebuildTimer_;
    // A bake asked for while one runs: baked again with the latest live data when it ends.
    bool bakePending_ = false;
    QJsonObject pendingLive_;
    OfficePaintInput paintInput();
    void paintLoading(QPainter& p);
    void logMalformed(const QString& what);

    std::shared_ptr<OfficeV3Source> source_;
    Options options_;
    Clock* clock_;
    bool active_;
    bool disposed_ = false;
    bool booting_ = false;
    bool appPaused_ = false;
    std::unique_ptr<ClockTimer> retryTimer_;
    std::unique_ptr<ClockTimer> liveTimer_, worldTimer_, v3Timer_;
    QSet<QString> inFlight_;
    QSet<QString> loggedMalformed_;
    QMap<QString, qint64> docBackoffUntil_;
    int frameListener_ = 0;
    _OfficePainter painter_;
    // The screen kept between frames: each frame tick brings it up to date and asks for a
    // repaint of only what changed; a repaint puts the kept pixels on screen.
    OfficeKeptScreen screen_;
    QRegion pending_;
    bool screenFresh_ = false;
    // The camera of the last frame tick, whether its frame goes straight on the window, and
    // whether that frame keeps the painter's view (the camera only moved: the view moves with
    // it; a new zoom or size draws everything).
    std::array<double, 5> lastCamera_{};
    bool direct_ = false, directPans_ = false, directKeeps_ = false;
    OfficePanChoice panChoice_;
    QRegion renderScreen();
    void present();
    // True once the office is built (else the loading screen shows).
    bool officeShown() const;
    QPushButton* retryButton_ = nullptr;
    bool dragging_ = false;
    double pinchScale_ = 0;  // the pinch's scale so far; 0 while no pinch runs
    QPointF pressAt_;
    void rebuildChrome();
    void paintChrome(QPainter& p);
    // The controls as pictures to put on the screen (rebuilt first when they changed).
    std::vector<OfficeScreenBlit> chromeBlits();
    QImage chromeImg_;
    std::vector<OfficeChromeHit> chromeHits_;
    std::vector<QRectF> chromeRects_;
    int chromeTick_ = -1;
    QSizeF chromeSize_;
    double chromeDpr_ = 0;
    bool chromeDirty_ = false;
    OfficeHudModel hudModel_;
    OfficeCardModel cardModel_;
    std::vector<double> cardMs_, modalMs_;
    // Work to run once the next frame has been painted.
    std::vector<std::function<void()>> afterFrame_;
    bool painting_ = false;
    bool pressTaken_ = false;
    QElapsedTimer watch_;
};

}  // namespace quilta::office
