// Presses and taps on the office: the hit test, the selection and what a selected character
// opens.
#include "office/view/office_scene.h"

#include "office/live/live_layer.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"

#include <QtCore/QLineF>

#include <algorithm>
#include <cmath>

namespace quilta::office {

// Only the first pointer starts a possible tap. A second one sets dragged_, so a gesture with
// several fingers cannot end as a tap when they lift.
void OfficeScene::press(QPointF pos) {
    ++pointers_;
    if (pointers_ == 1) {
        downAt_ = pos;
        downT_ = watch();
        dragged_ = false;
    } else {
        dragged_ = true;
    }
}

void OfficeScene::drag(QPointF pos) {
    if (!downAt_) return;
    // The flag is only ever set here, so moving out past the slop and back to the start still
    // counts as a drag.
    if (QLineF(pos, *downAt_).length() > kTapSlop) dragged_ = true;
}

void OfficeScene::release(QPointF pos) {
    // Held at zero so that a release without a matching press cannot make the count negative and
    // spoil the `pointers_ == 1` test of the next press.
    pointers_ = std::max(0, pointers_ - 1);
    if (!downAt_ || dragged_ || pointers_ > 0) return;
    downAt_.reset();
    const qint64 at = watch();
    // The limit is in the units of watch(), and a press held longer selects nothing. The same
    // reading goes on to tap() as the time of the selection.
    if (at - downT_ <= 450000) tap(pos, at);
}

// Forgetting the down point is what stops a later release from becoming a tap.
void OfficeScene::cancelPress() {
    pointers_ = std::max(0, pointers_ - 1);
    downAt_.reset();
}

// The box reaches 10 to each side and from 28 above the actor's y to 3 below it. Among overlapping
// actors the lowest score wins, with vertical distance at half weight: 4 aside scores 16, 5 up or
// down scores 12.5 and wins. On a tie the earlier actor stays.
OActorP OfficeScene::hitActor(QPointF w) const {
    if (!sim_) return nullptr;
    OActorP best;
    double bestScore = 1e9;
    for (const OActorP& a : sim_->actors) {
        if (!a->visible) continue;
        const double h = std::abs(w.x() - a->x);
        if (h > 10) continue;
        const double e = w.y() - (a->y - 12);
        if (e < -16 || e > 15) continue;
        const double score = h * h + 0.5 * e * e;
        if (score < bestScore) {
            bestScore = score;
            best = a;
        }
    }
    return best;
}

// Actors are tried before rooms, since they stand inside them. A first tap selects and a second on
// the same target opens its details; a tap on anything else, corridors and yard included, clears
// the selection.
void OfficeScene::tap(QPointF pos, qint64 at) {
    if (!world_) return;
    const QPointF w = toWorld(pos);
    if (const OActorP hit = hitActor(w)) {
        if (hit == selActor_) {
            if (onDetails_) onDetails_(hit, nullptr, at);
        } else {
            select(hit, at);
        }
        return;
    }
    // Floor rather than a plain cast: a point at −0.5 must give tile −1 and fail the range check,
    // where truncation would give tile 0.
    const int tx = int(std::floor(w.x() / 16)), ty = int(std::floor(w.y() / 16));
    ORoom* room = (tx >= 0 && tx < world_->W && ty >= 0 && ty < 72) ? world_->roomAt(tx, ty) : nullptr;
    if (room && !room->corridor && !room->yard) {
        if (room == selRoom_ && !selActor_) {
            if (onDetails_) onDetails_(nullptr, room, at);
            return;
        }
        selActor_.reset();
        target_.reset();
        selRoom_ = room;
        selAt_ = at;
        if (camPref_ == u"room") {
            roomKey_ = room->key;
            savePref(QStringLiteral("room"), room->key);
        }
        showRoom(room, 0.45);
        uiTick();
        return;
    }
    // Read before the fields are cleared, as the camera returns to the floor only if this tap
    // really dropped a selection.
    const bool had = hasSelection();
    selActor_.reset();
    selRoom_ = nullptr;
    target_.reset();
    follow_ = false;
    if (had && camPref_ != u"free") showFloor(floor_, 0.45);
    uiTick();
}

void OfficeScene::select(const OActorP& actor, qint64 at) {
    if (!actor) return;
    selActor_ = actor;
    selRoom_ = nullptr;
    selAt_ = at;
    follow_ = true;
    target_ = OfficeCamTarget{QStringLiteral("actor"), nullptr, actor, actor->name};
    // Drops any camera move under way. A new one starts only when the view is well below room
    // zoom: with a room zoom of 3, a zoom of 2 moves to 3, while 2.5 is kept.
    tweenT0_ = -1;
    const double rz = roomZoom();
    if (zoom_ < 0.8 * rz) {
        fromX_ = camX_;
        fromY_ = camY_;
        fromZ_ = zoom_;
        toX_ = actor->x;
        toY_ = actor->y - 20;
        toZ_ = rz;
        tweenDur_ = 0.45;
        tweenT0_ = frames_.t;
    }
    uiTick();
    const QJsonValue cityV = worldDoc_.value(QLatin1String("city"));
    const QJsonObject city = cityV.isObject() ? cityV.toObject() : QJsonObject();
    // The selection and camera are already set by now; without an exact true in "enabled" the
    // actor is still selected, but no chat or conversation opens.
    if (city.value(QLatin1String("enabled")) != QJsonValue(true)) return;
    const QJsonValue copyV = city.value(QLatin1String("copy"));
    const OLiveFigure* rec = layer_ ? layer_->figureData(*actor) : nullptr;
    if (actor->kind == u"agent" && actor->id > 0) {
        if (onConversation_)
            onConversation_(copyV.isObject() ? copyV.toObject() : QJsonObject(), docLang(),
                            QJsonObject{{QStringLiteral("thread"), QString(QStringLiteral("agent:") + QString::number(actor->id))},
                                        {QStringLiteral("title"), QJsonValue(actor->name)}});
    } else if (actor->kind == u"person") {
        if (host_.openChat) host_.openChat(actor->id);
    } else if (actor->kind == u"task" && rec && rec->kind == u"task") {
        if (onConversation_) onConversation_(copyV.isObject() ? copyV.toObject() : copy_, docLang(), rec->data);
    }
}

// A null room clears the selection and its time. Unlike a tap, this leaves the camera where it is.
void OfficeScene::selectRoom(ORoom* room, qint64 at) {
    selActor_.reset();
    target_.reset();
    follow_ = false;
    selRoom_ = room;
    selAt_ = room ? at : 0;
    uiTick();
}

// Hands the time over once: a second call returns 0 until something is selected again.
qint64 OfficeScene::takeSelectedAt() {
    const qint64 at = selAt_;
    selAt_ = 0;
    return at;
}

void OfficeScene::closeCard() {
    selActor_.reset();
    selRoom_ = nullptr;
    target_.reset();
    follow_ = false;
    if (cam_ != u"free") showFloor(floor_, 0.45);
    uiTick();
}

// Follows the same precedence as card(), so the details belong to what the card shows.
void OfficeScene::openDetails(qint64 at) { openDetailsOf(selActor_, selActor_ ? nullptr : selRoom_, at); }

void OfficeScene::openDetailsOf(std::shared_ptr<OActor> actor, ORoom* room, qint64 at) {
    if (onDetails_) onDetails_(std::move(actor), room, at);
}

}  // namespace quilta::office
