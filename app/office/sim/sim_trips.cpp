// Trips: choosing and reserving spots, starting walks, landing on arrival, elevator trips,
// entrances and exits.
#include "office/sim/office_sim.h"

#include "office/art/office_color.h"

#include <algorithm>
#include <cmath>

namespace quilta::office {

namespace {

OSpotP simMadeSpot(const QString& kind, ORoom* room, int tx, int ty, double x, double y, const QString& dir) {
    auto s = std::make_shared<OSpot>();
    s->kind = kind;
    s->room = room;
    s->tx = tx;
    s->ty = ty;
    s->x = x;
    s->y = y;
    s->dir = dir;
    s->transient = true;
    return s;
}

const std::vector<OSpotP>& simNoSpots() {
    static const std::vector<OSpotP> none;
    return none;
}

}  // namespace

const std::vector<OSpotP>& OSim::spotsIn(const QString& roomKey) const {
    const auto it = spotsByRoom.constFind(roomKey);
    return it == spotsByRoom.constEnd() ? simNoSpots() : *it;
}

OSpotP OSim::_floorSpot(const QString& roomKey) {
    ORoom* room = world.roomOf(roomKey);
    if (!room) room = world.roomOf(QStringLiteral("hub"));
    if (!room) return simMadeSpot(QStringLiteral("floor"), nullptr, 0, 0, 8, 11, QStringLiteral("down"));
    int cx = room->x + 1, cy = room->y + 1;
    for (int i = 0; i < 40; ++i) {
        const double r1 = rng.next();
        const double r2 = rng.next();
        const int x = room->x + 1 + int(std::floor(r1 * (room->w - 2)));
        const int y = room->y + 1 + int(std::floor(r2 * (room->h - 2)));
        if (x < 0 || x >= world.W || !world.walkable(x, y) || doorAt.contains(world.idx(x, y))) continue;
        cx = x;
        cy = y;
        break;
    }
    return simMadeSpot(QStringLiteral("floor"), room, cx, cy, cx * 16 + 8, cy * 16 + 11, QStringLiteral("down"));
}

OSpotP OSim::_pickSpot(const QString& roomKey, const QStringList& kinds, const OActor& a, const OSpotP& preferred) {
    const std::vector<OSpotP>& spots = spotsIn(roomKey);
    if (preferred && _free(*preferred, a) && std::find(spots.begin(), spots.end(), preferred) != spots.end())
        return preferred;
    OSpotP best;
    int bestKind = 0;
    int bestHome = 0;
    double bestDist = 0;
    for (const OSpotP& s : spots) {
        const int k = int(kinds.indexOf(s->kind));
        if (k < 0 || !_free(*s, a)) continue;
        const OActorP home = s->homeOf.lock();
        if (home && home.get() != &a) continue;
        const int isHome = home ? 1 : 0;
        const double d = std::hypot(s->x - a.x, s->y - a.y);
        if (!best || k < bestKind || (k == bestKind && (isHome < bestHome || (isHome == bestHome && d < bestDist)))) {
            best = s;
            bestKind = k;
            bestHome = isHome;
            bestDist = d;
        }
    }
    return best;
}

void OSim::_goTo(const OActorP& a, const OSpotP& spot, OActorFn onArrive) {
    if (!spot) return;
    if (a->ride) {
        a->ride->spot = spot;
        a->ride->onArrive = std::move(onArrive);
        if (!spot->transient) _claim(*spot, *a);
        return;
    }
    a->carWait.reset();
    a->pendingAction = nullptr;
    a->pendingAt = 0;
    const QPoint here = _tileOf(a->x, a->y);
    const int from = _floorOfTile(here.x());
    const int to = _floorOfTile(spot->tx);
    if (from != to && !spot->direct && !_elevatorsOn(from).empty() && !_elevatorsOn(to).empty()) {
        floorChange(a, spot, std::move(onArrive), from, to);
        return;
    }
    _leaveSpot(a);
    a->target = spot;
    a->onArrive = std::move(onArrive);
    if (!spot->transient) _claim(*spot, *a);
    auto way = pathfinder.find(here.x(), here.y(), spot->tx, spot->ty, _occupiedCost(a.get()));
    if (!way) way = pathfinder.find(here.x(), here.y(), spot->tx, spot->ty);
    a->path = way ? std::move(*way) : std::vector<QPoint>();
    a->pathIndex = 0;
    a->state = QStringLiteral("walking");
    a->pose = QStringLiteral("walk");
    a->blockedFor = 0;
    if (a->path.empty()) _arrive(a);
}

void OSim::_arrive(const OActorP& a) {
    const OSpotP tg = a->target;
    a->state = QStringLiteral("arrived");
    a->path.clear();
    if (!tg) return;
    a->x = tg->x;
    a->y = tg->y;
    a->dir = tg->dir;
    a->pose = QStringLiteral("stand");
    a->spot = tg;
    if (tg->kind == u"desk") {
        if (tg->chair) tg->chair->hidden = true;
        a->chair = tg->chair;
        a->seated = true;
        a->pose = QStringLiteral("sit");
    } else if (tg->kind == u"dining" || tg->kind == u"meeting" || tg->kind == u"sofa" || tg->kind == u"restseat") {
        a->pose = QStringLiteral("sit");
    }
    if (!tg->transient) _claim(*tg, *a);
    OActorFn cb = std::move(a->onArrive);
    a->onArrive = nullptr;
    if (cb) cb(a);
}

void OSim::_placeAt(const OActorP& a, const OSpotP& spot) {
    a->x = spot->x;
    a->y = spot->y;
    a->visible = true;
}

void OSim::placeAt(const OActorP& a, const OSpotP& spot) {
    _placeAt(a, spot);
    a->state = QStringLiteral("arrived");
    a->target = spot;
    a->spot = spot;
    a->dir = spot->dir;
    if (!spot->transient) _claim(*spot, *a);
}

void OSim::_leaveSpot(const OActorP& a) {
    if (!a->spot) return;
    OSpot& s = *a->spot;
    if (s.claimedBy && *s.claimedBy == _cid(*a)) s.claimedBy.reset();
    if (s.chair) {
        s.chair->hidden = false;
        s.chair->frame = 4;
        const double sign = rng.coin() ? -1 : 1;
        const double r = rng.next();
        s.chair->spin = sign * (6 + 6 * r);
    }
    if (s.monitor) s.monitor->screen = QStringLiteral("off");
    a->spot.reset();
    a->seated = false;
    a->chair = nullptr;
}

OPathfinder::ExtraCost OSim::_occupiedCost(const OActor* a) const {
    auto taken = std::make_shared<QHash<int, double>>();
    for (const OActorP& o : actors) {
        if (o.get() == a || !o->visible || o->state == u"walking") continue;
        const QPoint p = _tileOf(o->x, o->y);
        taken->insert(world.idx(p.x(), p.y()), 6.0);
    }
    const int W = world.W;
    return [taken, W](int x, int y) { return taken->value(x + y * W, 0.0); };
}

void OSim::_standArrive(const OActorP& a) {
    const QString k = a->spot ? a->spot->kind : QString();
    a->pose = k == u"cafe_sit" || k == u"coffee" ? QStringLiteral("drink") : k == u"terrace" ? QStringLiteral("phone") : QStringLiteral("stand");
}

void OSim::_seatedArrive(const OActorP& a) {
    const OIntentP intent = a->intent;
    const OSpotP spot = a->spot;
    if (!spot) return;
    const QString ik = intent ? intent->kind : QString();
    if (spot->monitor) {
        if (ik == u"work" || ik == u"recent") spot->monitor->screen = intent->what.value_or(QStringLiteral("task"));
        else spot->monitor->screen = a->kind == u"person" ? QStringLiteral("recent") : QStringLiteral("idle");
    }
    const QString& k = spot->kind;
    if (k != u"fabwork") a->benchKind.reset();
    if (k == u"bench") a->pose = QStringLiteral("bench");
    else if (k == u"fabwork") {
        a->pose = QStringLiteral("bench");
        a->benchKind = spot->fam.value_or(QStringLiteral("generic"));
    } else if (k == u"fabwork2") a->pose = QStringLiteral("bench");
    else if (k == u"restseat") a->pose = ik == u"lunch" && spot->dir == u"down" ? QStringLiteral("eat") : QStringLiteral("sit");
    else if (k == u"fabvend") a->pose = QStringLiteral("drink");
    else if (k == u"fabsmoke") a->pose = QStringLiteral("phone");
    else if (k == u"dining") a->pose = spot->dir == u"down" ? QStringLiteral("eat") : QStringLiteral("sit");
    else if (k == u"desk") a->pose = ik == u"work" ? QStringLiteral("type") : QStringLiteral("read");
    if (a->kind == u"person" && ik == u"present" && fabOn() && roleOf(*a) == u"office" &&
        a->data.value(QLatin1String("department_id")).isDouble() && a->data.value(QLatin1String("department_id")).toDouble() == 1) {
        if (k == u"desk") {
            a->pose = QStringLiteral("type");
            if (spot->monitor) spot->monitor->screen = QStringLiteral("cad");
        } else if (k == u"bench") {
            a->pose = QStringLiteral("stand");
        }
    }
}

void OSim::_onTalkArrive(const OActorP& a) {
    a->pose = QStringLiteral("stand");
    const OActorP p = a->intent ? a->intent->partner : nullptr;
    if (p && p->state == u"arrived" && p->intent && p->intent->key == a->intent->key) {
        _faceEach(*a, *p);
        a->talkSince = t;
        p->talkSince = t;
    }
}

void OSim::_faceTo(OActor& a, const OActor& other) {
    const double h = other.x - a.x, v = other.y - a.y;
    if (std::abs(h) >= std::abs(v)) a.dir = h > 0 ? QStringLiteral("right") : QStringLiteral("left");
    else a.dir = v > 0 ? QStringLiteral("down") : QStringLiteral("up");
}

void OSim::_faceEach(OActor& a, OActor& b) {
    if (std::abs(b.x - a.x) < 4) {
        a.dir = b.y > a.y ? QStringLiteral("down") : QStringLiteral("up");
        b.dir = b.y < a.y ? QStringLiteral("down") : QStringLiteral("up");
        return;
    }
    a.dir = b.x > a.x ? QStringLiteral("right") : QStringLiteral("left");
    b.dir = b.x < a.x ? QStringLiteral("right") : QStringLiteral("left");
}

// ---- elevators

int OSim::_floorOfTile(int column) const { return world.levelOfColumn(column); }

std::vector<OElevator*> OSim::_elevatorsOn(int level) const {
    std::vector<OElevator*> out;
    for (OElevator& e : world.elevators)
        if (e.level == level) out.push_back(&e);
    return out;
}

void OSim::floorChange(const OActorP& a, const OSpotP& spot, OActorFn onArrive, int from, int to) {
    const std::vector<OElevator*> A = _elevatorsOn(from);
    const std::vector<OElevator*> B = _elevatorsOn(to);
    const quint32 h = idHash(u'e', a->id);
    size_t i = h % A.size();
    if (upperElevators) {
        for (size_t k = 0; k < A.size(); ++k) {
            bool busy = A[k]->busyUntil > t;
            for (const OActorP& o : actors) {
                if (busy) break;
                busy = o != a && o->target && o->target->direct && o->target->tx == A[k]->tx && o->target->ty == 3;
            }
            if (busy) {
                i = k;
                break;
            }
        }
    }
    OElevator* origin = A[i];
    OElevator* dest = upperElevators ? B[i % B.size()] : B[h % B.size()];
    if (!spot->transient) _claim(*spot, *a);
    ORoom* room = world.roomAt(origin->tx, 3);
    if (!room) room = world.roomOf(QStringLiteral("lobby"));
    OSpotP stop = simMadeSpot(QStringLiteral("floor"), room, origin->tx, 3, origin->tx * 16 + 8, 56, QStringLiteral("up"));
    stop->direct = true;
    // The board action: into the origin car, out of the destination car after the ride.
    OActorFn board = [this, origin, dest, spot, onArrive](const OActorP& c) {
        c->visible = false;
        c->ride = ORide{onArrive, spot, origin, dest, t + 2.4};
        dest->target = dest->home;
        dest->hold = 3;
    };
    _goTo(a, stop, [this, origin, board](const OActorP& c) {
        origin->hold = 2;
        origin->target = origin->home;
        if (!upperElevators) {
            board(c);
            return;
        }
        origin->busyUntil = std::max(origin->busyUntil, t + 1.4);
        c->carWait = OCarWait{origin, board, t};
        c->pose = QStringLiteral("stand");
        c->dir = QStringLiteral("up");
    });
}

void OSim::_leaveToElevator(const OActorP& a) {
    const auto leavingIntent = [] {
        auto i = std::make_shared<OIntent>();
        i->kind = QStringLiteral("leaving");
        i->key = QStringLiteral("leaving");
        return i;
    };
    if (a->rideIn) {
        // Still inside the car that brought it: the car takes it away again.
        _removeActor(a);
        _pushFeed(QStringLiteral("leave"), a, nullptr);
        return;
    }
    if (a->x >= 2048 && a->y < 816) {
        _leaveSpot(a);
        a->intent = leavingIntent();
        const int gx = world.fab.restX + 5;
        OSpotP gate = simMadeSpot(QStringLiteral("floor"), world.roomOf(QStringLiteral("outside")), gx, 52, gx * 16 + 8, 843,
                               QStringLiteral("down"));
        _goTo(a, gate, [this](const OActorP& c) {
            c->leaveAt = t + 0.6;
            c->exitOnFoot = true;
        });
        return;
    }
    const std::vector<OElevator*> cars = _elevatorsOn(_floorOfTile(_tileOf(a->x, a->y).x()));
    if (cars.empty()) return;  // every floor of a built world has cars
    OElevator* car = cars[idHash(u'e', a->id) % cars.size()];
    _leaveSpot(a);
    a->intent = leavingIntent();
    ORoom* lobby = world.roomOf(QStringLiteral("lobby"));
    OSpotP stop = simMadeSpot(QStringLiteral("floor"), lobby, car->tx, 3, car->tx * 16 + 8, 56, QStringLiteral("up"));
    _goTo(a, stop, [this, car](const OActorP& c) {
        car->hold = 3;
        car->target = car->home;
        c->leaveAt = t + 1.2;
        c->rideOut = car;
        if (!upperElevators) return;
        car->busyUntil = std::max(car->busyUntil, t + 1.4);
        for (const OActorP& o : actors)
            if (o->rideOut == car) o->leaveAt = std::max(o->leaveAt, car->busyUntil);
        c->dir = QStringLiteral("up");
    });
}

void OSim::_arriveByElevator(const OActorP& a, const OIntentP& intent) {
    const std::vector<OElevator*> cars = _elevatorsOn(1);
    if (cars.empty()) return;
    OElevator* car = cars[idHash(u'e', a->id) % cars.size()];
    car->target = car->home;
    car->hold = 4;
    a->visible = false;
    a->rideIn = car;
    a->pendingIntent = intent;
}

void OSim::_arriveAtFactory(const OActorP& a, const OIntentP& intent) {
    a->visible = true;
    a->x = (world.fab.restX + 5) * 16 + 8;
    a->y = 843;
    a->dir = QStringLiteral("up");
    a->intent.reset();
    _applyIntent(a, intent);
    _pushFeed(QStringLiteral("arrive"), a, intent);
}

}  // namespace quilta::office
