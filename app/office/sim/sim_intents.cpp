// Applying a decision: tag colour, start note, the spot the errand leads to; the factory lead's
// patrol and the places beside a working factory worker.
#include "office/sim/office_sim.h"
#include "office/sim/sim_json_p.h"

#include "office/art/office_color.h"

#include <cmath>

namespace quilta::office {

using namespace simjson;

QString OSim::tagColorOf(const OActor& a, const OIntent& i) const {
    const QString& k = i.kind;
    if (k == u"work") return QStringLiteral("#ff9f43");
    if (k == u"recent") return QStringLiteral("#57b8ff");
    if (k == u"talk") return QStringLiteral("#c47dff");
    if (k == u"fab") {
        const QJsonValue c = i.worker ? i.worker->value(QLatin1String("color")) : QJsonValue();
        return oIsNone(c) ? QStringLiteral("#ff9f43") : oText(c);
    }
    if (k == u"fabidle") return QStringLiteral("#c9b48a");
    if (k == u"patrol") return QStringLiteral("#ffd166");
    if (k == u"fabvisit") return QStringLiteral("#7cc4ff");
    return a.kind == u"person" ? QStringLiteral("#f2c14e") : QStringLiteral("#5af2d6");
}

void OSim::startNote(const OActor& a, const QString& color) {
    OParticle p;
    p.kind = QStringLiteral("note");
    p.x = a.x - 1;
    p.y = a.y - 36;
    p.vy = -8;
    p.life = 1.4;
    p.fade = 0.5;
    p.color = color;
    p.text = QStringLiteral("!");
    emitParticle(std::move(p));
}

void OSim::_applyIntent(const OActorP& a, const OIntentP& intent) {
    if (!intent) return;
    if (a->kind == u"task") {
        a->intent = intent;
        if (onTaskIntent) onTaskIntent(a);
        return;
    }
    const std::optional<QString> prevKind = a->intent ? std::optional<QString>(a->intent->kind) : std::nullopt;
    a->intent = intent;
    a->routine.reset();
    a->carrying = false;
    a->patrolUntil = 0;
    a->patrolPeer.reset();
    a->tagColor = tagColorOf(*a, *intent);

    if (intent->kind == u"fab" && prevKind != u"fab" && liveApplied && fabSeen) {
        startNote(*a, a->tagColor);
        _pushFeed(QStringLiteral("fab_start"), a, intent);
    } else if (intent->kind == u"work" && prevKind != u"work" && liveApplied) {
        startNote(*a, QStringLiteral("#ff9f43"));
        _pushFeed(QStringLiteral("start"), a, intent);
    }

    const OActorFn talkArrive = [this](const OActorP& c) { _onTalkArrive(c); };
    const OActorFn seated = [this](const OActorP& c) { _seatedArrive(c); };

    if (intent->kind == u"talk" && intent->partner) {
        const OActorP p = intent->partner;
        if (p->intent && p->intent->kind == u"talk" && p->intent->key == intent->key && p->talkSpot && p->talkSpot->pair) {
            _goTo(a, spotRef(p->talkSpot->pair), talkArrive);
            return;
        }
        std::vector<OSpotP> places;
        for (const OSpotP& s : spotsIn(QStringLiteral("hub")))
            if (s->kind == u"talk" && s->pair && _free(*s, *a) && _free(*s->pair, *p)) places.push_back(s);
        const OSpotP place = places.empty() ? _floorSpot(QStringLiteral("hub"))
                                            : places[ahash(QStringView(intent->key)) % places.size()];
        a->talkSpot = place;
        _goTo(a, place, talkArrive);
        if (p->intent && p->intent->key == intent->key) return;
        auto pi = std::make_shared<OIntent>(*intent);
        pi->partner = a;
        p->intent = pi;
        p->routine.reset();
        p->tagColor = QStringLiteral("#c47dff");
        p->talkSpot.reset();
        if (place->pair) _goTo(p, spotRef(place->pair), talkArrive);
        return;
    }

    const QString room = intent->room.value_or(QStringLiteral("hub"));
    const QString& kind = intent->kind;
    if (a->kind == u"person") {
        if (kind == u"fab") {
            OSpotP s;
            if (a->spot && a->spot->room && a->spot->room->key == room && _free(*a->spot, *a)) s = a->spot;
            if (!s)
                for (const char16_t* k : {u"fabwork", u"fabwork2"}) {
                    for (const OSpotP& c : spotsIn(room))
                        if (c->kind == QStringView(k) && _free(*c, *a)) {
                            s = c;
                            break;
                        }
                    if (s) break;
                }
            if (!s) s = _floorSpot(room);
            _goTo(a, s, seated);
            return;
        }
        if (kind == u"patrol") {
            _patrolNext(a);
            return;
        }
        if (kind == u"fabvisit") {
            auto [worker, place] = room == u"fab" ? std::pair<OActorP, OSpotP>() : _besideWorker(a, room);
            const std::weak_ptr<OActor> w = worker;
            _goTo(a, place ? place : _floorSpot(room), [w](const OActorP& c) {
                c->pose = QStringLiteral("stand");
                if (const OActorP wk = w.lock()) _faceTo(*c, *wk);
            });
            return;
        }
        if (kind == u"fabidle") {
            OSpotP s;
            if (a->home && a->home->room && a->home->room->key == u"fabrest" && _free(*a->home, *a)) s = a->home;
            if (!s) s = _pickSpot(QStringLiteral("fabrest"), {QStringLiteral("restseat"), QStringLiteral("fabvend")}, *a);
            if (!s) s = _floorSpot(QStringLiteral("fabrest"));
            _goTo(a, s, seated);
            return;
        }
        if (!intent->viaFactory) {
            if (kind == u"lunch") {
                OSpotP s = _pickSpot(QStringLiteral("dining"), {QStringLiteral("dining")}, *a);
                _goTo(a, s ? s : _floorSpot(QStringLiteral("dining")), seated);
            } else if (kind == u"break") {
                OSpotP s;
                if (room == u"outside") {
                    s = _pickSpot(QStringLiteral("outside"), {QStringLiteral("terrace")}, *a);
                    if (!s) s = _floorSpot(QStringLiteral("exit"));
                } else {
                    s = _pickSpot(room, {QStringLiteral("cafe_sit"), QStringLiteral("coffee")}, *a);
                    if (!s) s = _floorSpot(QStringLiteral("cafe"));
                }
                _goTo(a, s, [this](const OActorP& c) { _standArrive(c); });
            } else {
                OSpotP s = a->home && _free(*a->home, *a) ? a->home : nullptr;
                if (!s) s = _pickSpot(room, {QStringLiteral("desk"), QStringLiteral("bench")}, *a);
                if (!s) s = _floorSpot(room);
                _goTo(a, s, seated);
            }
            return;
        }
        OSpotP s;
        if (kind == u"lunch") {
            s = _pickSpot(QStringLiteral("fabrest"), {QStringLiteral("restseat")}, *a);
        } else {
            if (room == u"outside") s = _pickSpot(QStringLiteral("outside"), {QStringLiteral("fabsmoke")}, *a);
            if (!s) s = _pickSpot(QStringLiteral("fabrest"), {QStringLiteral("fabvend"), QStringLiteral("restseat")}, *a);
        }
        if (!s) s = _floorSpot(QStringLiteral("fabrest"));
        _goTo(a, s, seated);
        return;
    }
    const OSpotP preferred = a->home && a->home->room && a->home->room->key == room ? a->home : nullptr;
    OSpotP s = _pickSpot(room, {QStringLiteral("desk"), QStringLiteral("bench"), QStringLiteral("meeting"), QStringLiteral("saasdesk")},
                         *a, preferred);
    _goTo(a, s ? s : _floorSpot(room), seated);
}

bool OSim::_stationBusy(const ORoom& room) const {
    for (const OActorP& o : actors)
        if (o->visible && o->kind == u"person" && o->intent && o->intent->kind == u"fab" && o->intent->room == room.key) return true;
    return false;
}

std::pair<OActorP, OSpotP> OSim::_besideWorker(const OActorP& a, const QString& roomKey) {
    ORoom* room = world.roomOf(roomKey);
    if (!room) return {};
    std::vector<OActorP> workers;
    for (const OActorP& o : actors)
        if (o != a && o->visible && o->kind == u"person" && o->intent && o->intent->kind == u"fab" && o->intent->room == roomKey)
            workers.push_back(o);
    if (workers.empty()) return {};
    const OActorP worker = workers[size_t(rng.below(int(workers.size())))];
    static const int offsets[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {1, 1}, {-1, 1}, {2, 0}, {-2, 0}, {0, 2}};
    const QPoint base = _tileOf(worker->x, worker->y);
    for (const auto& off : offsets) {
        const int x = base.x() + off[0], y = base.y() + off[1];
        if (x < room->x || x >= room->x + room->w || y < room->y || y >= room->y + room->h) continue;
        if (!world.walkable(x, y) || doorAt.contains(world.idx(x, y))) continue;
        bool standing = false;
        for (const OActorP& o : actors) {
            if (o == a || !o->visible || o->state == u"walking") continue;
            if (_tileOf(o->x, o->y) == QPoint(x, y)) {
                standing = true;
                break;
            }
        }
        if (standing) continue;
        auto s = std::make_shared<OSpot>();
        s->kind = QStringLiteral("floor");
        s->room = room;
        s->tx = x;
        s->ty = y;
        s->x = x * 16 + 8;
        s->y = y * 16 + 11;
        s->dir = QStringLiteral("up");
        s->transient = true;
        return {worker, s};
    }
    return {worker, nullptr};
}

void OSim::_patrolNext(const OActorP& a) {
    std::vector<ORoom*> busy, others;
    for (const OFabStation& st : world.fab.stations) {
        if (!st.room || (a->patrolRoom && st.room->key == *a->patrolRoom)) continue;
        others.push_back(st.room);
        if (_stationBusy(*st.room)) busy.push_back(st.room);
    }
    const std::vector<ORoom*>& pool = busy.empty() ? others : busy;
    if (pool.empty()) {
        _goTo(a, _floorSpot(QStringLiteral("fab")), [this](const OActorP& c) {
            c->pose = QStringLiteral("stand");
            c->patrolSince = t;
            c->patrolUntil = t + 5 + 10 * rng.next();
        });
        return;
    }
    ORoom* room = pool[size_t(rng.below(int(pool.size())))];
    a->patrolRoom = room->key;
    std::pair<OActorP, OSpotP> found;
    if (!busy.empty()) found = _besideWorker(a, room->key);
    const std::weak_ptr<OActor> w = found.first;
    _goTo(a, found.second ? found.second : _floorSpot(room->key), [this, w](const OActorP& c) {
        c->pose = QStringLiteral("stand");
        OActorP peer = w.lock();
        if (peer && !peer->visible) peer.reset();
        if (peer) _faceTo(*c, *peer);
        c->patrolPeer = peer;
        c->patrolSince = t;
        c->patrolUntil = t + 5 + 10 * rng.next();
    });
}

}  // namespace quilta::office
