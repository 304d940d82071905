// Camera modes (floor, room, free), the framing of floors and rooms in the part of the view the
// overlays leave free, the start-up restore of the camera, and taps: the hit test, the selection
// and what a selected character opens.
#include "office/view/ai_office_view.h"

#include "core/base/fire_and_forget.h"
#include "office/live/office_v3.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"

#include <algorithm>
#include <cmath>

namespace quilta::office {

namespace {

// Fire-and-forget preference write; a failure is ignored (the choice still applies).
QCoro::Task<void> camSavePrefTask(std::shared_ptr<OfficeV3Source> source, QString key, QString value) {
    try {
        // The coroutine holds its own copies of the shared pointer and both strings, so the write
        // can outlast the view that started it. The await sits inside the try because a failed
        // write surfaces there.
        co_await source->prefSet(key, value);
    } catch (...) {
    }
}

}  // namespace

qint64 AiOfficeV2View::_watch() const { return options_.micros ? options_.micros() : watch_.nsecsElapsed() / 1000; }

// Inverse of the camera mapping, with the camera at the centre of the view. In a view 800 wide, at
// zoom 2 with _camX 100, the pixel x 500 maps to 100 + (500 - 400) / 2 = 150. A zoom of zero or
// less counts as 1, which keeps the division defined.
QPointF AiOfficeV2View::_v3World(QPointF p) const {
    const double z = _zoom > 0 ? _zoom : 1;
    return {_camX + (p.x() - _size.width() / 2) / z, _camY + (p.y() - _size.height() / 2) / z};
}

QRectF AiOfficeV2View::_v3Free() const {
    const bool selected = _v3.selActor || _v3.selRoom;
    // A selection takes more room at the top, so the same rectangle is framed smaller and lower
    // while something is selected. Callers therefore settle the selection before they frame.
    const double top = selected ? 150 : 64;
    return QRectF(QPointF(8, top), QPointF(_size.width() - 8, _size.height() - 48));
}

QRectF AiOfficeV2View::_v3FloorBox0(const QString& key, const OWorld& world) {
    const double W = world.W;
    // Bounds are in tiles of 16 world units. A key that matches no branch below, such as "all",
    // keeps the whole world, 72 rows high.
    double l = 0, t = 0, r = W, b = 72;
    if (key == u"1") l = 0, t = 1, r = 79, b = 50;
    else if (key == u"2") l = 80, t = 1, r = 127, b = 50;
    else if (key == u"fab") l = 128, t = 1, r = world.uppers.empty() ? W : world.fab.end + 2, b = 51;
    else if (key == u"yard") l = 0, t = 50, r = W, b = 72;
    return QRectF(QPointF(l, t), QPointF(r, b));
}

QRectF AiOfficeV2View::_v3FloorBox(const QString& key, const OWorld& world) {
    // Upper floors are matched first, by level number as decimal text. Their bounds come from the
    // world, whereas the fixed keys have set columns.
    for (const OUpper& u : world.uppers)
        if (QString::number(u.level) == key) return QRectF(QPointF(u.x - 1, 1), QPointF(u.x + u.w, 50));
    return _v3FloorBox0(key, world);
}

void AiOfficeV2View::_v3Frame0(QRectF rect, double duration, double margin, double maxZ) {
    const QRectF F = _v3Free();
    // The tighter axis decides. Floor "1" is 79 by 49 tiles, and a margin of 0.5 makes it 80 by
    // 50, or 1280 by 800 units. A view of 1296 by 912 with nothing selected leaves exactly 1280 by
    // 800 free, so z is 1 before the limits.
    double z = std::min(F.width() / ((rect.width() + 2 * margin) * 16), F.height() / ((rect.height() + 2 * margin) * 16));
    const double low = 0.9 * _fitZ();
    // The lower limit wins over maxZ, and a rectangle too large for it spills past the free area.
    if (z < low) z = low;
    else z = std::min(z, maxZ);
    const QPointF c = rect.center() * 16;
    // The free area is not centred in the view, so the camera shifts by the difference in world
    // units. In the example above its centre lies 8 pixels below the middle, and ty becomes 408 -
    // 8 = 400.
    const double tx = c.x() - (F.center().x() - _size.width() / 2) / z;
    const double ty = c.y() - (F.center().y() - _size.height() / 2) / z;
    _fromX = _camX;
    _fromY = _camY;
    _fromZ = _zoom;
    _toX = tx;
    _toY = ty;
    _toZ = z;
    _tweenDur = duration;
    if (duration > 0) {
        _tweenT0 = _clock.t;
    } else {
        // With no duration the camera is placed at once, and -1 drops a tween still under way,
        // which would otherwise move it again.
        _tweenT0 = -1;
        _camX = tx;
        _camY = ty;
        _zoom = z;
    }
    update();
}

void AiOfficeV2View::_v3Floor(const QString& key, double duration, bool remember) {
    if (!_world) return;
    _v3.cam = QStringLiteral("floor");
    // The comparison has to come before the assignment below, or the key would always look
    // unchanged and not be saved.
    if (remember && key != _v3.floor) _v3SavePref(QStringLiteral("floor"), key);
    _v3.floor = key;
    _v3.follow = false;
    // Cleared before framing, because _v3Free() reads the selection to choose the top edge.
    _v3.selActor.reset();
    _v3.selRoom = nullptr;
    _target.reset();
    _v3Frame0(_v3FloorBox(key, *_world), duration, 0.5);
    _uiTick();
}

void AiOfficeV2View::_v3Room(ORoom* room, double duration) {
    if (!room) return;
    _v3.cam = QStringLiteral("room");
    _v3.follow = false;
    _v3Frame0(QRectF(room->x, room->y, room->w, room->h), duration, 1.2, 7);
}

void AiOfficeV2View::_v3SetCam(const QString& mode) {
    _v3.camPref = mode;
    _v3SavePref(QStringLiteral("cam"), mode);
    if (_world) {
        if (mode == u"floor") {
            // "all" is what _v3CamBoot() leaves behind in free mode. It is no single floor, so
            // floor mode starts at "1", which is then saved as the new choice.
            _v3Floor(_v3.floor == u"all" ? QStringLiteral("1") : _v3.floor, 0.45);
        } else if (mode == u"room") {
            ORoom* room = _v3.selRoom;
            if (!room) {
                const QPointF w = _v3World(QPointF(_size.width() / 2, _size.height() / 2));
                // Rounding down matters left of and above the world: x = -8 gives tile -1, which
                // the range check rejects, while a plain cast would give tile 0.
                const int tx = int(std::floor(w.x() / 16)), ty = int(std::floor(w.y() / 16));
                if (tx >= 0 && tx < _world->W && ty >= 0 && ty <= 71) room = _world->roomAt(tx, ty);
            }
            // Without a proper room under the centre, the preference is still stored but the
            // camera stays as it was.
            if (room && !room->corridor && !room->yard) {
                _v3.selRoom = room;
                _v3.roomKey = room->key;
                _v3SavePref(QStringLiteral("room"), room->key);
                _v3Room(room, 0.45);
            }
        } else {
            _v3.cam = QStringLiteral("free");
        }
    }
    _uiTick();
}

void AiOfficeV2View::_v3CamBoot() {
    if (!_world) return;
    ORoom* room = nullptr;
    if (_v3.camPref == u"room") {
        // A remembered room that yields null here falls through to the floor framing below.
        room = _world->roomOf(_v3.roomKey);
    }
    if (room) {
        _v3.selRoom = room;
        _v3Room(room, 0);
    } else {
        // The last argument keeps this restore from overwriting the stored floor with "all".
        _v3Floor(_v3.camPref == u"free" ? QStringLiteral("all") : _v3.floor, 0, false);
        // Must follow _v3Floor(), which sets the mode to "floor".
        if (_v3.camPref == u"free") _v3.cam = QStringLiteral("free");
    }
    _uiTick();
}

void AiOfficeV2View::_v3SavePref(const QString& key, const QString& value) {
    if (!source_) return;
    fireAndForget(camSavePrefTask(source_, QStringLiteral("office.") + key, value));
}


// ---- taps

void AiOfficeV2View::_v3Down(QPointF pos) {
    ++_v3.pointers;
    if (_v3.pointers == 1) {
        _v3.downAt = pos;
        _v3.downT = _watch();
        _v3.dragged = false;
    } else {
        // A second pointer marks the whole gesture as a drag, so lifting both fingers does not
        // count as a tap.
        _v3.dragged = true;
    }
}

void AiOfficeV2View::_v3Move(QPointF pos) {
    if (!_v3.downAt) return;
    // The flag stays set even if the pointer comes back to where it went down.
    if (QLineF(pos, *_v3.downAt).length() > kTapSlop) _v3.dragged = true;
}

void AiOfficeV2View::_v3Up(QPointF pos) {
    _v3.pointers = std::max(0, _v3.pointers - 1);
    if (!_v3.downAt || _v3.dragged || _v3.pointers > 0) return;
    _v3.downAt.reset();
    const qint64 now = _watch();
    // Times are in microseconds, so a press of up to 0.45 s is a tap.
    if (now - _v3.downT <= 450000) _v3Tap(pos, now);
}

void AiOfficeV2View::_v3Cancel() {
    _v3.pointers = std::max(0, _v3.pointers - 1);
    _v3.downAt.reset();
}

OActorP AiOfficeV2View::_v3HitActor(QPointF w) const {
    if (!_sim) return nullptr;
    OActorP best;
    double bestScore = 1e9;
    for (const OActorP& a : _sim->actors) {
        if (!a->visible) continue;
        const double h = std::abs(w.x() - a->x);
        if (h > 10) continue;
        // Measured from a point 12 units above the actor's y, so the hit area runs from 28 above
        // that y to 3 below it.
        const double e = w.y() - (a->y - 12);
        if (e < -16 || e > 15) continue;
        // Vertical distance weighs half. An actor 8 units off vertically scores 32 and beats one 6
        // units off sideways, which scores 36. On a tie the earlier actor in the list stays.
        const double score = h * h + 0.5 * e * e;
        if (score < bestScore) {
            bestScore = score;
            best = a;
        }
    }
    return best;
}

void AiOfficeV2View::_v3Tap(QPointF pos, qint64 at) {
    if (!_world) return;
    const QPointF w = _v3World(pos);
    if (const OActorP hit = _v3HitActor(w)) {
        // Actors are tested before rooms. The first tap selects, and a second on the same actor
        // opens its details.
        if (hit == _v3.selActor) {
            if (onDetails) onDetails(hit, nullptr, at);
        } else {
            _v3Select(hit, at);
        }
        return;
    }
    const int tx = int(std::floor(w.x() / 16)), ty = int(std::floor(w.y() / 16));
    ORoom* room = (tx >= 0 && tx < _world->W && ty >= 0 && ty < 72) ? _world->roomAt(tx, ty) : nullptr;
    if (room && !room->corridor && !room->yard) {
        if (room == _v3.selRoom && !_v3.selActor) {
            if (onDetails) onDetails(nullptr, room, at);
            return;
        }
        _v3.selActor.reset();
        _target.reset();
        _v3.selRoom = room;
        _v3.selAt = at;
        // A tapped room is framed in every mode, but remembered for the next start only when room
        // mode is the preference.
        if (_v3.camPref == u"room") {
            _v3.roomKey = room->key;
            _v3SavePref(QStringLiteral("room"), room->key);
        }
        _v3Room(room, 0.45);
        _uiTick();
        return;
    }
    // Read before the selection is cleared, so a tap on empty ground moves the camera back to the
    // floor only if it ended a selection.
    const bool had = _v3.selActor || _v3.selRoom;
    _v3.selActor.reset();
    _v3.selRoom = nullptr;
    _target.reset();
    _v3.follow = false;
    if (had && _v3.camPref != u"free") _v3Floor(_v3.floor, 0.45);
    _uiTick();
}

void AiOfficeV2View::_v3Select(const OActorP& actor, qint64 at) {
    if (!actor) return;
    _v3.selActor = actor;
    _v3.selRoom = nullptr;
    _v3.selAt = at;
    _v3.follow = true;
    _target = _Target{QStringLiteral("actor"), nullptr, actor, actor->name};
    // Stops a running tween, whose target belongs to an earlier framing.
    _tweenT0 = -1;
    const double rz = _roomZ();
    // Zooms in only from well outside: with rz at 3, a zoom of 2.3 eases to 3, while 2.5 is left
    // alone.
    if (_zoom < 0.8 * rz) {
        _fromX = _camX;
        _fromY = _camY;
        _fromZ = _zoom;
        _toX = actor->x;
        _toY = actor->y - 20;
        _toZ = rz;
        _tweenDur = 0.45;
        _tweenT0 = _clock.t;
    }
    _uiTick();
    const QJsonValue cityV = _v3.worldDoc.value(QLatin1String("city"));
    const QJsonObject city = cityV.isObject() ? cityV.toObject() : QJsonObject();
    // Requires a JSON true. A missing key, 1 or "true" ends here, with the actor selected but no
    // conversation opened.
    if (city.value(QLatin1String("enabled")) != QJsonValue(true)) return;
    const QJsonValue copyV = city.value(QLatin1String("copy"));
    if (actor->kind == u"agent" && actor->id > 0) {
        if (onConversation)
            onConversation(copyV.isObject() ? copyV.toObject() : QJsonObject(), _lang(),
                           QJsonObject{{QStringLiteral("thread"), QString(QStringLiteral("agent:") + QString::number(actor->id))},
                                       {QStringLiteral("title"), QJsonValue(actor->name)}});
    } else if (actor->kind == u"person") {
        // Calling an empty std::function throws, hence the check.
        if (host.openChat) host.openChat(actor->id);
    } else if (actor->kind == u"task" && actor->v3 && actor->v3->kind == u"task") {
        if (onConversation) onConversation(copyV.isObject() ? copyV.toObject() : _copy, _lang(), actor->v3->data);
    }
}

}  // namespace quilta::office
