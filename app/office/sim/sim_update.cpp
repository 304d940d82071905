// The per-frame step and walking.
#include "office/sim/office_sim.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quilta::office {

namespace {

inline double simApproach(double value, double goal, double rate, double dt) {
    return value + (goal - value) * std::min(1.0, rate * dt);
}

}  // namespace

void OSim::update(double dt, double now, double darkness) {
    t = now;
    frameDt_ = dt;
    if (onTick) onTick(dt, now);
    for (auto& [id, a] : tasks)
        if (a->bubble && a->bubbleUntil > 0 && now > a->bubbleUntil) a->bubble.reset();
    stepDoors(dt);
    stepElevators(dt);

    const std::vector<OActorP> snapshot = actors;
    for (const OActorP& c : snapshot) characterStep(c, dt);

    for (OObj& o : world.objs) {
        if (o.spin == 0 || o.kind != u"chair") continue;
        const double s = o.spin > 0 ? 1 : -1;
        const double step = std::min(std::abs(o.spin), 14 * dt);
        o.frame = std::fmod(o.frame + s * step + 8, 8.0);
        o.spin -= s * step;
        if (std::abs(o.spin) < 0.01) {
            o.spin = 0;
            o.frame = std::fmod(std::round(o.frame), 8.0);
        }
    }
    for (OObj* p : world.printers)
        if (p->printing > 0) p->printing = std::max(0.0, p->printing - dt / 2.6);
    stepLightsAndStations(dt);
    emitCoffeeAndRacks(dt);
    stepParticles(dt);
    _stepRobots(dt);
    _stepCars(dt, darkness);
}

void OSim::stepDoors(double dt) {
    for (ODoor& d : world.doors) d.wanted = 0;
    const auto ask = [this](int tileIndex) {
        if (ODoor* d = doorAt.value(tileIndex, nullptr)) d->wanted = 1;
    };
    for (const OActorP& a : actors) {
        if (!a->visible || a->state != u"walking") continue;
        for (int k = a->pathIndex; k < a->pathIndex + 2 && k < int(a->path.size()); ++k)
            ask(world.idx(a->path[size_t(k)].x(), a->path[size_t(k)].y()));
        const QPoint p = _tileOf(a->x, a->y);
        ask(world.idx(p.x(), p.y()));
    }
    for (const ORobot& r : robots) {
        const int cx = std::clamp(int(std::floor(r.x / 16)), 0, world.W - 1);
        const int cy = std::clamp(int(std::floor(r.y / 16)), 0, world.H - 1);
        ask(world.idx(cx, cy));
    }
    for (ODoor* d : askedDoors_) d->wanted = 1;
    askedDoors_.clear();
    for (ODoor& d : world.doors)
        d.open = d.wanted ? simApproach(d.open, 1, 7, dt) : simApproach(d.open, 0, 3, dt);
}

void OSim::stepElevators(double dt) {
    for (OElevator& e : world.elevators) {
        if (e.hold > 0) e.hold -= dt;
        const double gap = e.target - e.pos;
        if (std::abs(gap) > 0.02) {
            e.pos += (gap > 0 ? 1 : -1) * std::min(std::abs(gap), 0.8 * dt);
            e.dir = gap > 0 ? 1 : -1;
            e.door = std::max(0.0, e.door - 3 * dt);
        } else {
            e.dir = 0;
            e.pos = e.target;
            bool needed = e.hold > 0 || t < e.busyUntil;
            for (size_t i = 0; !needed && i < actors.size(); ++i) {
                const OActor& a = *actors[i];
                needed = (a.carWait && a.carWait->car == &e) || a.rideIn == &e || a.rideOut == &e ||
                         (a.ride && (a.ride->from == &e || a.ride->to == &e));
            }
            e.door = simApproach(e.door, needed ? 1 : 0, 4, dt);
        }
        if (e.hold > 0 || std::abs(e.target - e.pos) >= 0.02) continue;
        if (rng.next() < dt / 45) {
            const int n = upperElevators ? topLevel : 9;
            e.target = 1 + rng.below(std::max(1, n));
        }
    }
}

void OSim::stepLightsAndStations(double dt) {
    QSet<QString> occupied;
    int inFactory = 0;
    for (const OActorP& a : actors) {
        if (!a->visible) continue;
        const QPoint p = _tileOf(a->x, a->y);
        const ORoom* r = world.roomAt(p.x(), p.y());
        if (!r) continue;
        occupied.insert(r->key);
        inFactory += r->factory;
    }
    for (ORoom& r : world.rooms) {
        double goal;
        if (r.corridor) goal = r.factory ? (inFactory >= 1 ? 0.85 : 0.15) : 0.7;
        else if (r.outdoor) goal = 0;
        else if (occupied.contains(r.key)) goal = 1;
        else if (r.key == u"lobby" || r.key == u"hub") goal = 0.4;
        else goal = r.dark ? 0.3 : 0;
        r.light = simApproach(r.light, goal, 1.5, dt);
    }
    for (const OFabStation& st : world.fab.stations)
        if (st.room) st.room->workers = 0;
    for (const OActorP& a : actors) {
        if (!a->visible || a->state != u"arrived" || !a->spot) continue;
        if (a->spot->kind != u"fabwork" && a->spot->kind != u"fabwork2") continue;
        if (a->spot->room) a->spot->room->workers += 1;
        if (a->spot->kind == u"fabwork") emitFactory(*a);
    }
    (void)dt;
}

void OSim::stepParticles(double dt) {
    for (size_t i = particles.size(); i-- > 0;) {
        OParticle& p = particles[i];
        p.life -= dt;
        if (p.life > 0) {
            p.x += p.vx * dt;
            p.y += p.vy * dt;
            p.vy += p.gravity * dt;
        } else {
            particles.erase(particles.begin() + qsizetype(i));
        }
    }
}

void OSim::_setDir(OActor& a, double mx, double my) {
    if (std::abs(mx) > std::abs(my) * 1.1) a.dir = mx > 0 ? QStringLiteral("right") : QStringLiteral("left");
    else if (std::abs(my) > 0.01) a.dir = my > 0 ? QStringLiteral("down") : QStringLiteral("up");
}

void OSim::_animWalk(OActor& a, double d) {
    a.pose = a.carrying ? QStringLiteral("carry") : QStringLiteral("walk");
    a.walkDist += d;
    if (a.carrying && (a.dir == u"up" || a.dir == u"down")) a.pose = QStringLiteral("walk");
    a.walkFrame = int(std::fmod(std::floor(a.walkDist / 5), 4.0));
}

void OSim::_stepMove(const OActorP& ap, double dt) {
    OActor& c = *ap;
    if (c.state != u"walking") return;
    if (c.pathIndex < int(c.path.size())) {
        const QPoint s = c.path[size_t(c.pathIndex)];
        const bool last = c.pathIndex == int(c.path.size()) - 1;
        const double px = last && c.target ? c.target->x : s.x() * 16 + 8;
        const double py = last && c.target ? c.target->y : s.y() * 16 + 11;
        ODoor* door = doorAt.value(world.idx(s.x(), s.y()), nullptr);
        if (door && door->open < 0.65) {
            door->wanted = 1;
            askedDoors_.push_back(door);
            c.pose = QStringLiteral("stand");
            c.doorWait += dt;
            if (c.doorWait < 2.5) return;
        }
        c.doorWait = 0;
        const double hx = px - c.x, hy = py - c.y;
        const double hl = std::max(std::hypot(hx, hy), 1e-6);
        const double ux = hx / hl, uy = hy / hl;
        const auto scanStart = walkScanNanos ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
        int vote = 0;
        OActor* blocker = nullptr;
        for (const OActorP& op : actors) {
            OActor& o = *op;
            if (&o == &c || !o.visible) continue;
            const double rx = o.x - c.x, ry = o.y - c.y;
            if (std::abs(rx) > 14 || std::abs(ry) > 14) continue;
            const double dist = std::sqrt(rx * rx + ry * ry);
            if (dist > 14) continue;
            const double ahead = rx * ux + ry * uy;
            if (ahead <= 2) continue;
            const double side = rx * -uy + ry * ux;
            if (o.state == u"walking") {
                const bool headOn = o.dirX * ux + o.dirY * uy < 0;
                if (headOn || std::abs(side) < 5) vote += side >= 0 ? -1 : 1;
                if (ahead < 7 && !headOn && std::abs(side) < 5) blocker = &o;
            } else if (dist < 11 && std::abs(side) < 6) {
                blocker = &o;
            }
        }
        if (walkScanNanos)
            *walkScanNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - scanStart).count();
        const double goal = vote == 0 ? 0 : 4.5 * (vote > 0 ? 1 : -1);
        c.sidestep = simApproach(c.sidestep, goal, 6, dt);
        if (blocker) {
            c.blockedFor += dt;
            c.pose = QStringLiteral("stand");
            const double limit = blocker->state == u"walking" ? 0.9 : 0.5;
            if (c.blockedFor <= limit) return;
            c.blockedFor = 0;
            const QPoint from = _tileOf(c.x, c.y);
            const QPoint b = _tileOf(blocker->x, blocker->y);
            const int bIdx = world.idx(b.x(), b.y());
            const OPathfinder::ExtraCost base = _occupiedCost(&c);
            const int W = world.W;
            const auto way = c.target ? pathfinder.find(from.x(), from.y(), c.target->tx, c.target->ty,
                                                        [&](int x, int y) { return base(x, y) + (x + y * W == bIdx ? 40.0 : 0.0); })
                                      : std::nullopt;
            if (way && !way->empty()) {
                c.path = *way;
                c.pathIndex = 0;
                return;
            }
            c.sidestep = c.sidestep > 0 ? 5 : -5;
            c.x += -uy * c.sidestep * 0.2;
            c.y += ux * c.sidestep * 0.2;
            return;
        }
        c.blockedFor = 0;
        const double step = c.speed * dt * (door ? 0.85 : 1.0);
        const double ax = px - uy * c.sidestep, ay = py + ux * c.sidestep;
        const double vx = ax - c.x, vy = ay - c.y;
        const double len = std::hypot(vx, vy);
        if (len > 0.01) {
            const double m = std::min(len, step);
            c.x += vx / len * m;
            c.y += vy / len * m;
            c.dirX = vx / len;
            c.dirY = vy / len;
            _setDir(c, vx, vy);
        }
        _animWalk(c, std::min(len, step));
        if (std::hypot(px - c.x, py - c.y) < std::abs(c.sidestep) * 0.9 + 2.5) c.pathIndex += 1;
        return;
    }
    if (!c.target) {
        c.state = QStringLiteral("arrived");
        return;
    }
    const double dx = c.target->x - c.x, dy = c.target->y - c.y;
    const double d = std::hypot(dx, dy);
    if (d < 1.2) {
        _arrive(ap);
        return;
    }
    const double m = std::min(d, c.speed * dt);
    c.x += dx / d * m;
    c.y += dy / d * m;
    _setDir(c, dx, dy);
    _animWalk(c, m);
}

}  // namespace quilta::office
