// The office camera: reference zooms, wheel and pinch, camera targets and tours, room titles, the
// camera modes (floor, room, free) with the framing of floors and rooms in the part of the view
// the controls leave free, and the camera restored at start-up.
#include "office/view/office_scene.h"

#include "core/base/fire_and_forget.h"
#include "office/live/live_layer.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"

#include <QtCore/QJsonArray>

#include <algorithm>
#include <cmath>

namespace quilta::office {

namespace {

// Fire-and-forget preference write; a failure is ignored (the choice still applies).
QCoro::Task<void> camSavePrefTask(std::shared_ptr<OfficeSource> source, QString key, QString value) {
    // The parameters are taken by value, so they live in the coroutine's frame and the source
    // stays alive until the write ends, even if the scene has gone. Catching everything here keeps
    // a failure from leaving the task.
    try {
        co_await source->prefSet(key, value);
    } catch (...) {
    }
}

// The tile rows of the fixed floors (and of the whole office for any other key).
QRectF fixedFloorBox(const QString& key, const OWorld& world) {
    // Edges are in tiles, not pixels; an unknown key keeps the defaults, the full width and rows 0
    // to 72.
    const double W = world.W;
    double l = 0, t = 0, r = W, b = 72;
    // The right edge of "fab" depends on the upper floors: without them it reaches the end of the
    // world, otherwise it stops 2 tiles past the fab's end.
    if (key == u"1") l = 0, t = 1, r = 79, b = 50;
    else if (key == u"2") l = 80, t = 1, r = 127, b = 50;
    else if (key == u"fab") l = 128, t = 1, r = world.uppers.empty() ? W : world.fab.end + 2, b = 51;
    else if (key == u"yard") l = 0, t = 50, r = W, b = 72;
    return QRectF(QPointF(l, t), QPointF(r, b));
}

}  // namespace

// The zoom at which the whole office fits, with 60 units of height left free and a 2 percent
// margin; 1152 is 72 rows of 16. A view of 1280 by 780 and a world 2560 wide give min(0.5, 0.625)
// * 0.98 = 0.49. boundZoom() and frameTiles() derive their lower limit from it.
double OfficeScene::fitZoom() const {
    const double worldW = world_ ? world_->W * 16.0 : 2560.0;
    return std::min(size_.width() / worldW, (size_.height() - 60) / 1152.0) * 0.98;
}

// Chosen so that a world pixel covers a whole number of device pixels, at least one: a height of
// 800 at dpr 1.5 is 1200 device pixels, floor(3.33) = 3, so the zoom is 2.
double OfficeScene::roomZoom() const {
    const double dpr = dpr_ > 0 ? dpr_ : 1;
    return std::max(1.0, std::floor(size_.height() * dpr / 360)) / dpr;
}

// The lower limit wins over the upper one: on a view so large that 0.9 of the fitting zoom exceeds
// 7, that value is the maximum as well.
double OfficeScene::boundZoom(double z) const {
    const double low = 0.9 * fitZoom();
    if (z < low) return low;
    if (z > 7) return std::max(7.0, low);
    return z;
}

QPointF OfficeScene::clampCam(double x, double y, double z) const {
    // Without a world or a view there are no limits to apply, and a zoom of 0 would be divided by
    // below, so the point comes back unchanged.
    if (!world_ || z <= 0 || size_.isEmpty()) return QPointF(x, y);
    // The view stays over the building: an edge of the world may reach the view's edge but not
    // pass it, and a world narrower (or lower) than the view is centred.
    const double worldW = world_->W * 16.0, worldH = world_->H * 16.0;
    const double hw = size_.width() / 2 / z, hh = size_.height() / 2 / z;
    // The comparison also protects std::clamp, which needs its lower limit not to exceed the upper
    // one. For a world 2560 wide, a view of 1000 at zoom 2 has hw 250, so x is kept within 250 to
    // 2310.
    const double cx = worldW <= 2 * hw ? worldW / 2 : std::clamp(x, hw, worldW - hw);
    const double cy = worldH <= 2 * hh ? worldH / 2 : std::clamp(y, hh, worldH - hh);
    return QPointF(cx, cy);
}

// Uses the current zoom_, so a new zoom has to be stored before this is called.
void OfficeScene::keepCamOnWorld() {
    const QPointF c = clampCam(camX_, camY_, zoom_);
    camX_ = c.x();
    camY_ = c.y();
}

void OfficeScene::stopCamera() {
    // A negative start time means that no camera move is running; resize() tests for it.
    tweenT0_ = -1;
    target_.reset();
}

// Places the camera at once, without changing its mode or asking for a repaint. 576 is the middle
// of 72 rows of 16.
void OfficeScene::showOverview() {
    if (!world_) return;
    camX_ = world_->W * 16 / 2.0;
    camY_ = 576;
    zoom_ = fitZoom();
}

void OfficeScene::lookAt(double x, double y, double zoom) {
    camX_ = x;
    camY_ = y;
    // The zoom is used as a divisor elsewhere, so 0 and negative values become 1. The position is
    // taken as given, without the limits of clampCam().
    zoom_ = zoom > 0 ? zoom : 1;
    repaint();
}

QPointF OfficeScene::toWorld(QPointF p) const {
    const double z = zoom_ > 0 ? zoom_ : 1;
    // The camera position is the world point in the middle of the view: with camX_ 800, zoom 2 and
    // a view 1000 wide, x 700 is 200 right of the middle and gives 900.
    return {camX_ + (p.x() - size_.width() / 2) / z, camY_ + (p.y() - size_.height() / 2) / z};
}

void OfficeScene::resize(QSizeF next) {
    // Compared before size_ is overwritten; differences of up to one unit do not reframe the
    // floor.
    const bool changed = std::abs(next.width() - size_.width()) > 1 || std::abs(next.height() - size_.height()) > 1;
    // Stored before the floor is framed again, because frameTiles() reads size_.
    size_ = next;
    // The framed floor follows the view until the camera is moved by hand; a followed character
    // stays selected.
    if (changed && world_ && cam_ == u"floor" && tweenT0_ < 0 && !follow_) frameTiles(floorBox(floor_, *world_), 0, 0.5);
}

void OfficeScene::wheel(QPointF p, double dy) {
    if (!world_) return;
    cam_ = QStringLiteral("free");
    follow_ = false;
    stopCamera();
    // Limits what a single event can do: 240 changes the zoom by a factor of about 1.7.
    dy = std::clamp(dy, -240.0, 240.0);
    const double oldZ = zoom_;
    const double z = boundZoom(zoom_ * std::exp(-dy * 0.0022));
    // Keeps the world point under the pointer in place. 200 units right of the middle, going from
    // zoom 1 to 2 moves the camera by 200 - 100 = 100. It uses the limited z, so the camera does
    // not drift once the zoom has reached its limit.
    camX_ = camX_ + (p.x() - size_.width() / 2) / oldZ - (p.x() - size_.width() / 2) / z;
    camY_ = camY_ + (p.y() - size_.height() / 2) / oldZ - (p.y() - size_.height() / 2) / z;
    zoom_ = z;
    // Near the edge of the world this may shift the point under the pointer, as staying on the
    // world goes first.
    keepCamOnWorld();
    repaint();
}

void OfficeScene::pinchStart(QPointF focal) {
    cam_ = QStringLiteral("free");
    follow_ = false;
    stopCamera();
    // The state at the start of the gesture, from which pinchUpdate() computes each step; it has
    // to be stored before the first update, which divides by pinchZ_.
    pinchZ_ = zoom_;
    pinchX_ = camX_;
    pinchY_ = camY_;
    pinchFocal_ = focal;
}

void OfficeScene::pinchUpdate(double scale, QPointF focal) {
    // The scale counts from the start of the gesture, not from the last update, so rounding errors
    // do not add up.
    const double z = boundZoom(pinchZ_ * scale);
    zoom_ = z;
    // The world point first held under the fingers is placed under their present centre, so moving
    // both fingers without spreading them pans the view.
    camX_ = pinchX_ + (pinchFocal_.x() - size_.width() / 2) / pinchZ_ - (focal.x() - size_.width() / 2) / z;
    camY_ = pinchY_ + (pinchFocal_.y() - size_.height() / 2) / pinchZ_ - (focal.y() - size_.height() / 2) / z;
    keepCamOnWorld();
    repaint();
}

void OfficeScene::goTarget(const OfficeCamTarget& target) {
    target_ = target;
    // Worked out in locals first, since the move below needs both the present camera and the goal.
    double x = 0, y = 0, z = fitZoom();
    const double worldW = world_ ? world_->W * 16.0 : 0;
    if (target.kind == u"overview") {
        x = worldW / 2;
        y = 556;
    } else if (target.kind == u"actor" && target.actor) {
        x = target.actor->x;
        // Aims 20 units above the actor's position.
        y = target.actor->y - 20;
        z = roomZoom();
    } else if (target.kind == u"room" && target.room) {
        const ORoom& r = *target.room;
        x = (r.x + r.w / 2.0) * 16;
        y = (r.y + r.h / 2.0) * 16 - 8;
        if (r.outdoor) {
            z = roomZoom();
        } else {
            // The zoom that fits the room with 2 tiles around it on each side and 140 units of the
            // height left free.
            const double m = std::min(size_.width() / ((r.w + 4) * 16.0), (size_.height() - 140) / ((r.h + 4) * 16.0));
            // A large room is still shown at twice the fitting zoom or more, and a small one not
            // larger than roomZoom(), which has the last word if the two limits conflict.
            z = std::min(roomZoom(), std::max(2 * fitZoom(), m));
        }
        const double dpr = dpr_ > 0 ? dpr_ : 1;
        // Rounded down to whole device pixels per world pixel: z 1.7 at dpr 1.5 is 2.55, so 2 /
        // 1.5 = 1.33.
        z = std::max(1.0, std::floor(z * dpr)) / dpr;
    }
    // The camera itself does not change here; the start, the goal, the duration and the frame time
    // are recorded for the move.
    fromX_ = camX_;
    fromY_ = camY_;
    fromZ_ = zoom_;
    toX_ = x;
    toY_ = y;
    toZ_ = z;
    tweenDur_ = 1.8;
    tweenT0_ = frames_.t;
    repaint();
}

void OfficeScene::nextTarget() {
    if (!sim_ || !world_) return;
    std::vector<OActorP> busy;
    for (const OActorP& a : sim_->actors)
        if (a->visible && a->intent && (a->intent->kind == u"work" || a->intent->kind == u"talk" || a->intent->kind == u"fab"))
            busy.push_back(a);
    // Actors and rooms take turns: after an actor the tour goes on to a room, and after anything
    // else to a busy actor if there is one.
    const bool actorTarget = target_ && target_->kind == u"actor";
    if (!actorTarget && !busy.empty()) {
        // The list is built anew at each call, so the remainder keeps the running counter inside
        // its present length.
        const OActorP a = busy[size_t(tour_) % busy.size()];
        ++tour_;
        goTarget(OfficeCamTarget{QStringLiteral("actor"), nullptr, a, a->name});
        return;
    }
    // Reached from a room only when nobody is busy; the overview then breaks up the run of rooms.
    if (target_ && target_->kind == u"room" && tour_ % 5 == 4) {
        ++tour_;
        goTarget(OfficeCamTarget{QStringLiteral("overview"), nullptr, nullptr, QString()});
        return;
    }
    static const QStringList tour{QStringLiteral("hub"),     QStringLiteral("dept:15"), QStringLiteral("dept:8"),
                                  QStringLiteral("cafe"),    QStringLiteral("fab"),     QStringLiteral("dining"),
                                  QStringLiteral("dept:3"),  QStringLiteral("cascade"), QStringLiteral("dept:2"),
                                  QStringLiteral("saaslobby"), QStringLiteral("dept:1"), QStringLiteral("outside"),
                                  QStringLiteral("ovik"),    QStringLiteral("dept:10")};
    // Tries each stop once, starting at the counter, and passes over rooms this world does not
    // have.
    for (int i = 0; i < 14; ++i) {
        const QString& key = tour.at((tour_ + i) % 14);
        ORoom* room = world_->roomOf(key);
        if (!room) continue;
        // The fab is visited only while someone visible is there: x 2048 is tile 128 and y 816 is
        // row 51, the left and lower edges of its box in fixedFloorBox().
        if (key == u"fab") {
            bool someone = false;
            for (const OActorP& a : sim_->actors)
                if (a->visible && a->x >= 2048 && a->y < 816) someone = true;
            if (!someone) continue;
        }
        // Continues after the stop that was shown: from 3, with two stops passed over, stop 5 is
        // shown and the counter becomes 6.
        tour_ += i + 1;
        goTarget(OfficeCamTarget{QStringLiteral("room"), room, nullptr, roomName(*room)});
        return;
    }
    goTarget(OfficeCamTarget{QStringLiteral("overview"), nullptr, nullptr, QString()});
}

QString OfficeScene::roomName(const ORoom& room) const {
    const QString& key = room.key;
    if (key.startsWith(u"dept:")) {
        const QString id = key.mid(5);
        if (sim_) {
            for (const QJsonValue& d : sim_->live.value(QLatin1String("departments")).toArray()) {
                const QJsonObject o = d.toObject();
                // Compared as text, so an id sent as the number 15 matches the key "dept:15" too.
                if (o.value(QLatin1String("id")).toVariant().toString() != id) continue;
                // Names are stored under "ja" while the interface language is called "jp". An
                // empty name falls back to name_pt, then to the general word for a department.
                const QString own = o.value(QStringLiteral("name_") + (lang_ == u"jp" ? QStringLiteral("ja") : lang_)).toString();
                if (!own.isEmpty()) return own;
                const QString pt = o.value(QLatin1String("name_pt")).toString();
                if (!pt.isEmpty()) return pt;
                break;
            }
        }
        return this->tr(QStringLiteral("room_department"));
    }
    if (key.startsWith(u"zrc:")) return this->tr(QStringLiteral("room_clients"));
    if (key.startsWith(u"saas:")) {
        const QString n = room.product ? room.product->value(QLatin1String("name")).toString() : QString();
        return n.isEmpty() ? key : n;
    }
    if (key.startsWith(u"game:")) {
        const QString n = room.game ? room.game->value(QLatin1String("name")).toString() : QString();
        return n.isEmpty() ? key.mid(5) : n;
    }
    // Game and product rooms of the upper floors keep the key of their document: their name shows.
    if (room.game && !room.game->value(QLatin1String("name")).toString().isEmpty()) return room.game->value(QLatin1String("name")).toString();
    if (room.product && !room.product->value(QLatin1String("name")).toString().isEmpty())
        return room.product->value(QLatin1String("name")).toString();
    if (room.upper > 0 && key.startsWith(u"f")) {
        const QMap<QString, QString> f{{QStringLiteral("f"), QString::number(room.upper)}};
        return this->tr(key.endsWith(u"lobby") ? QStringLiteral("ov3_upper_lobby") : QStringLiteral("ov3_upper_corridor"), f);
    }
    if (key.startsWith(u"fabp:")) {
        if (!room.station) return this->tr(QStringLiteral("room_fab"));
        // The first of these that is not empty is the name; going through a variant lets a numeric
        // value serve as well.
        for (const char* k : {"label", "name", "key"}) {
            const QString v = room.station->value(QLatin1String(k)).toVariant().toString();
            if (!v.isEmpty()) return v;
        }
        return this->tr(QStringLiteral("room_fab"));
    }
    if (key == u"server" && layer_) return this->tr(QStringLiteral("ov3_room_builds"));
    return this->tr(QStringLiteral("room_") + key);
}

// ---- camera modes and framing

QRectF OfficeScene::freeArea() const {
    // A selection takes more of the top of the view, so the same floor or room is framed smaller
    // and lower while something is selected.
    const double top = hasSelection() ? 150 : 64;
    return QRectF(QPointF(8, top), QPointF(size_.width() - 8, size_.height() - 48));
}

QRectF OfficeScene::floorBox(const QString& key, const OWorld& world) {
    // Upper floors come from the world and are matched by their level written as text; other keys
    // go to the fixed floors, where an unknown one means the whole office.
    for (const OUpper& u : world.uppers)
        if (QString::number(u.level) == key) return QRectF(QPointF(u.x - 1, 1), QPointF(u.x + u.w, 50));
    return fixedFloorBox(key, world);
}

void OfficeScene::frameTiles(QRectF rect, double duration, double margin, double maxZ) {
    const QRectF F = freeArea();
    // The largest zoom at which the box and its margin, in tiles on each side, fit the free area.
    // 79 by 49 tiles with margin 0.5 make 1280 by 800 pixels, so a free area of that size gives 1.
    double z = std::min(F.width() / ((rect.width() + 2 * margin) * 16), F.height() / ((rect.height() + 2 * margin) * 16));
    // The lower limit is applied instead of maxZ, not before it, so a box too large to fit is
    // shown at this zoom and may run out of the free area.
    const double low = 0.9 * fitZoom();
    if (z < low) z = low;
    else z = std::min(z, maxZ);
    const QPointF c = rect.center() * 16;
    // The camera marks the middle of the whole view, so it is moved by the distance between that
    // and the middle of the free area. If the free area's centre lies 8 units lower, the camera
    // goes 8 / z higher.
    const double tx = c.x() - (F.center().x() - size_.width() / 2) / z;
    const double ty = c.y() - (F.center().y() - size_.height() / 2) / z;
    fromX_ = camX_;
    fromY_ = camY_;
    fromZ_ = zoom_;
    toX_ = tx;
    toY_ = ty;
    toZ_ = z;
    tweenDur_ = duration;
    if (duration > 0) {
        tweenT0_ = frames_.t;
    } else {
        // Without a duration the camera jumps, and a move still running is ended so that it cannot
        // pull the camera away again.
        tweenT0_ = -1;
        camX_ = tx;
        camY_ = ty;
        zoom_ = z;
    }
    repaint();
}

void OfficeScene::showFloor(const QString& key, double duration, bool remember) {
    if (!world_) return;
    cam_ = QStringLiteral("floor");
    // Must come before floor_ is overwritten, as only a changed choice is saved.
    if (remember && key != floor_) savePref(QStringLiteral("floor"), key);
    floor_ = key;
    follow_ = false;
    // Cleared before the framing below, because freeArea() keeps more of the top free while
    // something is selected.
    selActor_.reset();
    selRoom_ = nullptr;
    target_.reset();
    frameTiles(floorBox(key, *world_), duration, 0.5);
    uiTick();
}

void OfficeScene::showRoom(ORoom* room, double duration) {
    if (!room) return;
    cam_ = QStringLiteral("room");
    follow_ = false;
    // The selection is left to the callers, which set selRoom_ before calling.
    frameTiles(QRectF(room->x, room->y, room->w, room->h), duration, 1.2, 7);
}

void OfficeScene::setCamMode(const QString& mode) {
    camPref_ = mode;
    // Saved even when there is no world yet; the camera then stays as it is.
    savePref(QStringLiteral("cam"), mode);
    if (world_) {
        if (mode == u"floor") {
            // "all" is left in floor_ when the free camera is restored at start-up; floor mode
            // then begins with floor "1".
            showFloor(floor_ == u"all" ? QStringLiteral("1") : floor_, 0.45);
        } else if (mode == u"room") {
            ORoom* room = selRoom_;
            if (!room) {
                // With no room selected, the one under the middle of the view is taken.
                const QPointF w = toWorld(QPointF(size_.width() / 2, size_.height() / 2));
                const int tx = int(std::floor(w.x() / 16)), ty = int(std::floor(w.y() / 16));
                // The camera may look past the world's edge, so the tile is checked before the
                // lookup; 71 is the last of the 72 rows.
                if (tx >= 0 && tx < world_->W && ty >= 0 && ty <= 71) room = world_->roomAt(tx, ty);
            }
            // Corridors and the yard are not framed as rooms. Without a suitable room the camera
            // and cam_ stay as they were, though the preference has been stored.
            if (room && !room->corridor && !room->yard) {
                selRoom_ = room;
                roomKey_ = room->key;
                savePref(QStringLiteral("room"), room->key);
                showRoom(room, 0.45);
            }
        } else {
            // Free mode leaves the camera where it is.
            cam_ = QStringLiteral("free");
        }
    }
    uiTick();
}

void OfficeScene::restoreChoices(const std::optional<QString>& cam, const std::optional<QString>& floor,
                                 const std::optional<QString>& roomKey) {
    // Values that were not saved keep their defaults. The camera does not move here;
    // restoreCamera() uses these choices and so has to come afterwards.
    if (cam) camPref_ = *cam;
    if (floor) floor_ = *floor;
    if (roomKey) roomKey_ = *roomKey;
}

void OfficeScene::restoreCamera() {
    if (!world_) return;
    // A saved room that this world no longer has gives null, and the floor is shown instead.
    ORoom* room = camPref_ == u"room" ? world_->roomOf(roomKey_) : nullptr;
    if (room) {
        selRoom_ = room;
        showRoom(room, 0);
    } else {
        // Not remembered, so that showing the whole office for the free camera does not replace
        // the saved floor.
        showFloor(camPref_ == u"free" ? QStringLiteral("all") : floor_, 0, false);
        // Set again because showFloor() has just switched the mode to "floor".
        if (camPref_ == u"free") cam_ = QStringLiteral("free");
    }
    uiTick();
}

void OfficeScene::savePref(const QString& key, const QString& value) {
    if (!source_) return;
    // Keys are stored under a common prefix: "cam" becomes "office.cam". The call does not wait
    // for the write.
    fireAndForget(camSavePrefTask(source_, QStringLiteral("office.") + key, value));
}

}  // namespace quilta::office
