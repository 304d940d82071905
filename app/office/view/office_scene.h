#pragma once
// The office scene: the world with its simulation and live layer, the baked pictures, the camera,
// the state of the controls over it (camera mode, floor, selection, presses) and the event feed.
//
// A plain object without a widget: the office view paints what the scene tells it to draw and
// forwards input to it; tests drive it without pixels. Time is the frame clock's (handed in, read
// only); "now" and the tap stopwatch come from the hooks. Everything runs on the UI thread.
#include "office/bake/office_bake.h"
#include "office/view/ai_frame_clock.h"
#include "office/view/office_env.h"
#include "office/view/office_hud.h"
#include "office/view/office_painter.h"
#include "office/view/office_source.h"
#include "office/view/painter_statics.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QSizeF>
#include <QtGui/QPixmap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quilta::office {

class OWorld;
class OSim;
class OLiveLayer;
struct OActor;
struct ORoom;
struct OFeedItem;

// Where the camera goes.
struct OfficeCamTarget {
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

// The feed's "just now" of an event: the "st_recent" text without its minutes part.
QString feedJustNow(const QString& recentText);
// The text key of the feed's line for a live event, by its "action": "feed_event_ai_reply" (an
// agent answered a chat), "feed_event_report" (a report), else "feed_event_other".
QString feedEventKey(const QJsonObject& event);

class OfficeScene {
public:
    // What the scene asks of the view that shows it.
    struct Hooks {
        std::function<void()> changed;   // the controls' state changed (one UI tick)
        std::function<void()> repaint;   // the camera moved outside a frame
        std::function<QDateTime()> now;  // the office clock (default: the system clock)
        std::function<qint64()> watch;   // microseconds, for tap timings
    };
    // `lang` is the page's language; `frames` must outlive the scene.
    OfficeScene(QString lang, PavoHost host, std::shared_ptr<OfficeSource> source, const AiFrameClock& frames, Hooks hooks);
    ~OfficeScene();
    OfficeScene(const OfficeScene&) = delete;
    OfficeScene& operator=(const OfficeScene&) = delete;

    // ---- description and texts
    const QString& pageLang() const { return lang_; }
    // The language key of the office's documents ("jp" for Japanese).
    QString docLang() const;
    const PavoHost& host() const { return host_; }
    QString tr(const QString& key, const QMap<QString, QString>& params = {}) const;
    const QJsonObject& texts() const { return copy_; }
    bool hasTexts() const { return !copy_.isEmpty() || !accessCopy_.isEmpty(); }
    // The texts of the access answer (they speak for the bar until the layout's arrive, and win
    // over them after).
    void setAccessTexts(const QJsonObject& copy);
    void setLayoutTexts(const QJsonObject& copy);
    QDateTime now() const;
    qint64 watch() const;

    // ---- the office
    // Puts a new world in (at start-up and at a rebuild): a simulation and a live layer are made
    // for it; the selection and the camera target are dropped.
    void install(std::unique_ptr<OWorld> world, quint64 seed);
    // Puts a world with a simulation and live layer made elsewhere in (tools and tests build them
    // with their own clocks, seeds and texts).
    void adopt(std::unique_ptr<OWorld> world, std::unique_ptr<OSim> sim, std::unique_ptr<OLiveLayer> layer);
    OWorld* world() const { return world_.get(); }
    OSim* sim() const { return sim_.get(); }
    OLiveLayer* layer() const { return layer_.get(); }
    // Counts installs: a call that started before one must not touch the new layer.
    int generation() const { return generation_; }
    // The live document; returns the problems of skipped malformed entries.
    QStringList applyLive(const QJsonObject& doc);
    void applyWorldDoc(const QJsonObject& doc);
    const QJsonObject& worldDoc() const { return worldDoc_; }
    // The work-queue document's figures; returns the problems of skipped malformed entries.
    QStringList applyQueue(const QJsonObject& doc);
    // The game rooms of the work-queue document (a game with fireworks sets them off at most
    // every 20 s); throws when the games section is malformed.
    void applyGames(const QJsonObject& doc);
    void setQueueOffline();
    // The connection dot of the bar.
    void setOnline(bool online);
    bool online() const { return online_; }

    // ---- pictures
    void installBake(OBaked baked, std::vector<QImage> images, QSet<QString> ids);
    const std::optional<OBaked>& baked() const { return baked_; }
    const std::vector<QPixmap>& atlas() const { return atlas_; }
    const QSet<QString>& bakedIds() const { return bakedIds_; }
    int bakesDone() const { return bakesDone_; }
    // Built and baked: the office can be drawn.
    bool shown() const;
    // The painter's pictures of the old world go (after a rebuild).
    void dropPictures();
    // What the painter draws now.
    OfficePaintInput paintInput();
    // The painter's pictures kept between frames.
    const OfficeFrameImages& frameImages() const { return images_; }
    // The overlay's laid-out texts and pictures kept between frames.
    const OfficeOverlayPainter& overlay() const { return overlay_; }

    // ---- frames
    // One frame of `dt` seconds (at the frame clock's time): the simulation, the camera's tween or
    // follow, a selection whose character left.
    void advance(double dt);
    double time() const { return frames_.t; }
    OfficeEnv env() const;

    // ---- camera
    // A new view size (logical pixels): a framed floor follows it unless the camera was moved.
    void resize(QSizeF size);
    void setDpr(double dpr) { dpr_ = dpr > 0 ? dpr : 1; }
    QSizeF size() const { return size_; }
    double dpr() const { return dpr_; }
    double camX() const { return camX_; }
    double camY() const { return camY_; }
    double zoom() const { return zoom_; }
    bool tweening() const { return tweenT0_ >= 0; }
    // Where the running (or last) tween ends: centre and zoom.
    QPointF tweenTo() const { return {toX_, toY_}; }
    double tweenZoom() const { return toZ_; }
    // The whole building in view, centred.
    void showOverview();
    // The camera at a centre and zoom at once (the next frame keeps it over the building; a running
    // tween or a followed character moves it on).
    void lookAt(double x, double y, double zoom);
    QPointF toWorld(QPointF viewPoint) const;
    double fitZoom() const;
    double roomZoom() const;
    double boundZoom(double z) const;
    // The camera centre nearest to (x, y) at zoom z that keeps the view over the building.
    QPointF clampCam(double x, double y, double z) const;
    // Wheel and pinch free the camera; the wheel zooms about `pos` (dy in pixels, up negative).
    void wheel(QPointF pos, double dy);
    void pinchStart(QPointF focal);
    void pinchUpdate(double scale, QPointF focal);
    void goTarget(const OfficeCamTarget& target);
    void nextTarget();
    const std::optional<OfficeCamTarget>& target() const { return target_; }
    QString roomName(const ORoom& room) const;

    // Camera modes and framing: "floor" frames a floor, "room" a room, "free" leaves it to the user.
    const QString& camMode() const { return cam_; }
    const QString& camChoice() const { return camPref_; }
    const QString& floor() const { return floor_; }
    const QString& roomKey() const { return roomKey_; }
    bool following() const { return follow_; }
    // The choices remembered from an earlier session (before the office is built).
    void restoreChoices(const std::optional<QString>& cam, const std::optional<QString>& floor,
                        const std::optional<QString>& roomKey);
    // The part of the view the controls leave free.
    QRectF freeArea() const;
    // Tile rectangles of a floor key: an upper floor's level first, then the fixed rows.
    static QRectF floorBox(const QString& key, const OWorld& world);
    void frameTiles(QRectF tiles, double duration, double margin, double maxZ = 6);
    void showFloor(const QString& key, double duration, bool remember = true);
    void showRoom(ORoom* room, double duration);
    void setCamMode(const QString& mode);
    // The camera of the remembered choices, at once (start-up).
    void restoreCamera();

    // ---- presses, taps and the selection
    static constexpr double kTapSlop = 12;
    void press(QPointF pos);
    void drag(QPointF pos);
    void release(QPointF pos);
    void cancelPress();
    // The press moved past the slop (or a second pointer came): no tap.
    bool dragged() const { return dragged_; }
    void tap(QPointF pos, qint64 at);
    std::shared_ptr<OActor> hitActor(QPointF worldPoint) const;
    void select(const std::shared_ptr<OActor>& actor, qint64 at);
    // Selects a room (none: clears the selection) without moving the camera.
    void selectRoom(ORoom* room, qint64 at);
    const std::shared_ptr<OActor>& selectedActor() const { return selActor_; }
    ORoom* selectedRoom() const { return selRoom_; }
    bool hasSelection() const { return selActor_ || selRoom_; }
    // The instant of the last selection not measured yet (0 when none); clears it.
    qint64 takeSelectedAt();
    // The card's close button: clears the selection and, unless the camera is free, frames the floor.
    void closeCard();
    // A second tap on the selection or a tap on the card: the details of a character or a room.
    void setOnDetails(std::function<void(std::shared_ptr<OActor> actor, ORoom* room, qint64 at)> fn) { onDetails_ = std::move(fn); }
    void openDetails(qint64 at);
    // The details of a character or (without one) a room, as a tap would open them.
    void openDetailsOf(std::shared_ptr<OActor> actor, ORoom* room, qint64 at);
    bool opensDetails() const { return bool(onDetails_); }
    bool opensConversations() const { return bool(onConversation_); }
    // A selected agent or task: the conversation panel with its copy texts, language and target
    // ({"thread", "title"} of an agent, or a task record).
    void setOnConversation(std::function<void(QJsonObject copy, QString lang, QJsonObject target)> fn) {
        onConversation_ = std::move(fn);
    }

    // ---- controls, as records
    OfficeHudModel hud() const;
    OfficeCardModel card() const;
    // The card of a character (or, without one, of a room) as the selection shows it.
    OfficeCardModel cardOf(const OActor* actor, const ORoom* room) const;
    std::vector<OfficeFeedRow> feedRows() const;
    const std::vector<OfficeFeedLine>& feed() const { return feed_; }
    void addFeedLine(const QString& text, const QString& colour);
    bool fpsShown() const { return showFps_; }
    void toggleFps();
    // UI ticks so far (the controls are rebuilt at each).
    int uiTicks() const { return ui_; }
    void uiTick();
    static QString initialOf(const QString& name);
    static double uiScale(QSizeF size);

    // ---- celebrations (particles of the simulation)
    void saleFlash(const ORoom& room, const QString& product, std::optional<double> amount);
    void confetti(double x, double y, int count);
    void fireworks(const ORoom* room);
    // A character stands in a room when its feet (4 px up) lie on one of the room's tiles.
    bool standsIn(const OActor& actor, const ORoom& room) const;

private:
    void onFeed(const OFeedItem& item);
    QString procName(const QString& key) const;
    void setUpElevators(OSim& sim, OWorld& world);
    std::unique_ptr<OLiveLayer> makeLayer();
    void keepCamOnWorld();
    void stopCamera();
    void savePref(const QString& key, const QString& value);
    void repaint();

    QString lang_;
    PavoHost host_;
    std::shared_ptr<OfficeSource> source_;
    const AiFrameClock& frames_;
    // Frame time of the last return of freed memory to the system.
    static constexpr double kReleaseEvery = 30;
    double releasedAt_ = -1;
    Hooks hooks_;
    std::function<void(std::shared_ptr<OActor>, ORoom*, qint64)> onDetails_;
    std::function<void(QJsonObject, QString, QJsonObject)> onConversation_;

    QJsonObject copy_, accessCopy_;
    QJsonObject worldDoc_;
    bool online_ = false;

    std::unique_ptr<OWorld> world_;
    std::unique_ptr<OSim> sim_;
    std::unique_ptr<OLiveLayer> layer_;
    std::vector<OStatic> statics_;
    int generation_ = 0;
    QMap<QString, double> fireworksAt_;

    std::optional<OBaked> baked_;
    QPixmap bg_, skyNight_, skyDay_;
    std::vector<QPixmap> atlas_;
    QSet<QString> bakedIds_;
    int bakesDone_ = 0;
    OfficeFrameImages images_;
    // Label cache, tag and plate images and what the last frame drew over the picture.
    OfficeOverlayPainter overlay_;

    // Camera.
    double camX_ = 0, camY_ = 0, zoom_ = 1;
    double fromX_ = 0, fromY_ = 0, fromZ_ = 1, toX_ = 0, toY_ = 0, toZ_ = 1;
    double tweenT0_ = -1, tweenDur_ = 1.6;
    QSizeF size_{1920, 1080};
    double dpr_ = 1;
    std::optional<OfficeCamTarget> target_;
    int tour_ = 0;
    double pinchZ_ = 1, pinchX_ = 0, pinchY_ = 0;
    QPointF pinchFocal_;
    QString cam_ = QStringLiteral("floor");
    QString camPref_ = QStringLiteral("floor");
    QString roomKey_;
    QString floor_ = QStringLiteral("1");
    bool follow_ = false;

    // Selection and presses (taps are told from drags and pinches).
    std::shared_ptr<OActor> selActor_;
    ORoom* selRoom_ = nullptr;
    qint64 selAt_ = 0;
    int pointers_ = 0;
    std::optional<QPointF> downAt_;
    qint64 downT_ = 0;
    bool dragged_ = false;

    // Controls and feed.
    bool showFps_ = false;
    int ui_ = 0;
    std::vector<OfficeFeedLine> feed_;
    double fpsLogT_ = 0;
};

}  // namespace quilta::office
