// The office camera: reference zooms, wheel and drag, camera targets and tours, room titles.
#include "office/view/ai_office_view.h"

#include "office/sim/office_sim.h"
#include "office/world/office_world.h"

#include <QtCore/QJsonArray>

#include <algorithm>
#include <cmath>

namespace quilta::office {

// Keeps the camera as a centre point in world units, 16 to a tile, and a zoom in view pixels per
// unit. Wheel and pinch change these at once, cancel any target and hold the view over the
// building. _nextTarget chooses busy people and rooms in turn, and _goTarget records the start and
// end of a timed move to them. _roomName gives the title of a room.
double AiOfficeV2View::_fitZ() const {
    const double worldW = _world ? _world->W * 16.0 : 2560.0;
    return std::min(_size.width() / worldW, (_size.height() - 60) / 1152.0) * 0.98;
}

// Picks a whole number of device pixels per world unit, at least 1, so that pixel art stays even.
// A height of 720 at ratio 1.5 gives floor(1080 / 360) = 3 device pixels, a zoom of 2.
double AiOfficeV2View::_roomZ() const {
    const double dpr = _dpr > 0 ? _dpr : 1;
    return std::max(1.0, std::floor(_size.height() * dpr / 360)) / dpr;
}

// In a 1280 x 720 view of a 2560-wide world _fitZ is min(0.5, 0.573) * 0.98 = 0.49, so the lowest
// zoom is 0.441. On a view so large that this limit passes 7, the lower limit wins.
double AiOfficeV2View::_boundZoom(double z) const {
    const double low = 0.9 * _fitZ();
    if (z < low) return low;
    if (z > 7) return std::max(7.0, low);
    return z;
}

QPointF AiOfficeV2View::_clampCam(double x, double y, double z) const {
    if (!_world || z <= 0 || _size.isEmpty()) return QPointF(x, y);
    // The view stays over the building: an edge of the world may reach the view's edge but not
    // pass it, and a world narrower (or lower) than the view is centred.
    const double worldW = _world->W * 16.0, worldH = _world->H * 16.0;
    const double hw = _size.width() / 2 / z, hh = _size.height() / 2 / z;
    // At zoom 1 a 1280-wide view has hw = 640, so x stays within 640 to 1920 in a 2560-wide world.
    // At 0.4 the view spans 3200 and x is 1280. The test also keeps std::clamp from getting a low
    // bound above the high one.
    const double cx = worldW <= 2 * hw ? worldW / 2 : std::clamp(x, hw, worldW - hw);
    const double cy = worldH <= 2 * hh ? worldH / 2 : std::clamp(y, hh, worldH - hh);
    return QPointF(cx, cy);
}

void AiOfficeV2View::_keepCamOnWorld() {
    const QPointF c = _clampCam(_camX, _camY, _zoom);
    _camX = c.x();
    _camY = c.y();
}

// Hand input takes the camera over from a running move, so the wheel and pinch handlers call this
// before they change anything.
void AiOfficeV2View::_input() {
    _tweenT0 = -1;
    _target.reset();
}

void AiOfficeV2View::_onWheel(QPointF p, double dy) {
    _input();
    // Limits one event to a zoom factor between about 0.59 and 1.70, as 240 * 0.0022 = 0.528.
    // Positive dy zooms out.
    dy = std::clamp(dy, -240.0, 240.0);
    const double oldZ = _zoom;
    const double z = _boundZoom(_zoom * std::exp(-dy * 0.0022));
    // Keeps the world point under the pointer in place. With the pointer 250 right of the middle,
    // a camera at 800 and zoom 1 to 2, the result is 800 + 250 - 125 = 925, and the pointer is
    // over 1050 before and after.
    _camX = _camX + (p.x() - _size.width() / 2) / oldZ - (p.x() - _size.width() / 2) / z;
    _camY = _camY + (p.y() - _size.height() / 2) / oldZ - (p.y() - _size.height() / 2) / z;
    _zoom = z;
    _keepCamOnWorld();
    update();
}

void AiOfficeV2View::_onScaleStart(QPointF focal) {
    _input();
    // Updates are computed from these start values and not from the last frame, because scale
    // counts from the start of the gesture; rounding and clamping then do not add up.
    _pinchZ = _zoom;
    _pinchX = _camX;
    _pinchY = _camY;
    _pinchFocal = focal;
}

void AiOfficeV2View::_onScaleUpdate(double scale, QPointF focal) {
    const double z = _boundZoom(_pinchZ * scale);
    _zoom = z;
    // A plain drag has scale 1: moving the focal point 100 to the left at zoom 2 moves the camera
    // 50 to the right.
    _camX = _pinchX + (_pinchFocal.x() - _size.width() / 2) / _pinchZ - (focal.x() - _size.width() / 2) / z;
    _camY = _pinchY + (_pinchFocal.y() - _size.height() / 2) / _pinchZ - (focal.y() - _size.height() / 2) / z;
    _keepCamOnWorld();
    update();
}

void AiOfficeV2View::_goTarget(const _Target& target) {
    _target = target;
    double x = 0, y = 0, z = _fitZ();
    const double worldW = _world ? _world->W * 16.0 : 0;
    if (target.kind == u"overview") {
        x = worldW / 2;
        y = 556;
    } else if (target.kind == u"actor" && target.actor) {
        x = target.actor->x;
        y = target.actor->y - 20;
        z = _roomZ();
    } else if (target.kind == u"room" && target.room) {
        const ORoom& r = *target.room;
        x = (r.x + r.w / 2.0) * 16;
        y = (r.y + r.h / 2.0) * 16 - 8;
        if (r.outdoor) {
            z = _roomZ();
        } else {
            // Fits the room with two tiles of margin on each side and 140 pixels kept free in
            // height. A 20 x 12 room in a 1280 x 720 view gives min(3.33, 2.27) = 2.27, which
            // _roomZ then limits to 2 at ratio 1.
            const double m = std::min(_size.width() / ((r.w + 4) * 16.0), (_size.height() - 140) / ((r.h + 4) * 16.0));
            z = std::min(_roomZ(), std::max(2 * _fitZ(), m));
        }
        const double dpr = _dpr > 0 ? _dpr : 1;
        // Rounds down to whole device pixels again, since the fitted value can be a fraction.
        z = std::max(1.0, std::floor(z * dpr)) / dpr;
    }
    // Starts from the camera as it is now, so a move that interrupts another one does not jump.
    _fromX = _camX;
    _fromY = _camY;
    _fromZ = _zoom;
    _toX = x;
    _toY = y;
    _toZ = z;
    _tweenDur = 1.8;
    _tweenT0 = _clock.t;
    update();
}

void AiOfficeV2View::_nextTarget() {
    if (!_sim || !_world) return;
    std::vector<OActorP> busy;
    for (const OActorP& a : _sim->actors)
        if (a->visible && a->intent && (a->intent->kind == u"work" || a->intent->kind == u"talk" || a->intent->kind == u"fab"))
            busy.push_back(a);
    // After a person the next target is a place, so people and places alternate while someone is
    // busy.
    const bool actorTarget = _target && _target->kind == u"actor";
    if (!actorTarget && !busy.empty()) {
        const OActorP a = busy[size_t(_tour) % busy.size()];
        ++_tour;
        _goTarget(_Target{QStringLiteral("actor"), nullptr, a, a->name});
        return;
    }
    // Reached after a room only when nobody is busy; about every fifth step then shows the whole
    // building.
    if (_target && _target->kind == u"room" && _tour % 5 == 4) {
        ++_tour;
        _goTarget(_Target{QStringLiteral("overview"), nullptr, nullptr, QString()});
        return;
    }
    static const QStringList tour{QStringLiteral("hub"),     QStringLiteral("dept:15"), QStringLiteral("dept:8"),
                                  QStringLiteral("cafe"),    QStringLiteral("fab"),     QStringLiteral("dining"),
                                  QStringLiteral("dept:3"),  QStringLiteral("cascade"), QStringLiteral("dept:2"),
                                  QStringLiteral("saaslobby"), QStringLiteral("dept:1"), QStringLiteral("outside"),
                                  QStringLiteral("ovik"),    QStringLiteral("dept:10")};
    // Looks through the list once, starting at _tour, and skips rooms this world lacks. The 14
    // must match the length of the list. If _tour is 3 and "cafe" is missing, "fab" is tried at i
    // = 1, and choosing it sets _tour to 5.
    for (int i = 0; i < 14; ++i) {
        const QString& key = tour.at((_tour + i) % 14);
        ORoom* room = _world->roomOf(key);
        if (!room) continue;
        // This room is worth a visit only with a visible actor in its area, from tile column 128
        // (2048 / 16) and above row 51 (816 / 16).
        if (key == u"fab") {
            bool someone = false;
            for (const OActorP& a : _sim->actors)
                if (a->visible && a->x >= 2048 && a->y < 816) someone = true;
            if (!someone) continue;
        }
        _tour += i + 1;
        _goTarget(_Target{QStringLiteral("room"), room, nullptr, _roomName(*room)});
        return;
    }
    _goTarget(_Target{QStringLiteral("overview"), nullptr, nullptr, QString()});
}

QString AiOfficeV2View::_roomName(const ORoom& room) const {
    const QString& key = room.key;
    if (key.startsWith(u"dept:")) {
        const QString id = key.mid(5);
        if (_sim) {
            for (const QJsonValue& d : _sim->live.value(QLatin1String("departments")).toArray()) {
                const QJsonObject o = d.toObject();
                // Compared as text, so a numeric 15 and the text "15" both match the key
                // "dept:15".
                if (o.value(QLatin1String("id")).toVariant().toString() != id) continue;
                // The documents use "ja" where the view's language is "jp". An empty name falls
                // back to name_pt and then to the general department title.
                const QString own = o.value(QStringLiteral("name_") + (lang == u"jp" ? QStringLiteral("ja") : lang)).toString();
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
    // Tested after the game and product names, so a named room on an upper floor does not get the
    // lobby or corridor title.
    if (room.upper > 0 && key.startsWith(u"f")) {
        const QMap<QString, QString> f{{QStringLiteral("f"), QString::number(room.upper)}};
        return this->tr(key.endsWith(u"lobby") ? QStringLiteral("ov3_upper_lobby") : QStringLiteral("ov3_upper_corridor"), f);
    }
    if (key.startsWith(u"fabp:")) {
        if (!room.station) return this->tr(QStringLiteral("room_fab"));
        // The first field that is not empty gives the title.
        for (const char* k : {"label", "name", "key"}) {
            const QString v = room.station->value(QLatin1String(k)).toVariant().toString();
            if (!v.isEmpty()) return v;
        }
        return this->tr(QStringLiteral("room_fab"));
    }
    if (key == u"server" && _layer) return this->tr(QStringLiteral("ov3_room_builds"));
    return this->tr(QStringLiteral("room_") + key);
}

}  // namespace quilta::office
