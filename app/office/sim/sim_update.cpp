// The per-frame step: doors, elevators, characters, room lights, particles and machines.
#include "office/sim/office_sim.h"

#include "office/sim/sim_behaviour.h"
#include "office/sim/sim_elevators.h"
#include "office/sim/sim_machines.h"
#include "office/sim/sim_trips.h"
#include "office/sim/sim_parts_p.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quilta::office {

// The order matters: doors move before the characters, so a walker meets this frame's door
// positions, and a door it asks for while walking is served on the next frame.
void OSim::update(double dt, double now, double darkness) {
    t = now;
    frameDt_ = dt;
    if (onTick) onTick(dt, now);
    for (auto& [id, a] : tasks)
        if (a->bubble && a->bubbleUntil > 0 && now > a->bubbleUntil) a->bubble.reset();
    stepDoors(dt);
    elevators_->step(dt);

    // Works on a copy of the list, so a character step that adds or removes actors cannot upset
    // the loop.
    const std::vector<OActorP> snapshot = actors;
    for (const OActorP& c : snapshot) behaviour_->characterStep(c, dt);

    for (OObj& o : world.objs) {
        if (o.spin == 0 || o.kind != u"chair") continue;
        const double s = o.spin > 0 ? 1 : -1;
        const double step = std::min(std::abs(o.spin), 14 * dt);
        // Adding 8 before the remainder keeps a backward turn in range: frame 0.1 less 0.2 becomes
        // 7.9, not -0.1.
        o.frame = std::fmod(o.frame + s * step + 8, 8.0);
        o.spin -= s * step;
        if (std::abs(o.spin) < 0.01) {
            o.spin = 0;
            o.frame = std::fmod(std::round(o.frame), 8.0);
        }
    }
    // `printing` counts down from its start value, a value of 1 lasting 2.6 seconds.
    for (OObj* p : world.printers)
        if (p->printing > 0) p->printing = std::max(0.0, p->printing - dt / 2.6);
    stepLightsAndStations(dt);
    machines_->emitCoffeeAndRacks(dt);
    stepParticles(dt);
    machines_->stepRobots(dt);
    machines_->stepCars(dt, darkness);
}

// Requests are rebuilt from nothing each frame: a walker asks for the doors on its next two path
// tiles and on the tile it stands on, a robot for the one on its own tile.
void OSim::stepDoors(double dt) {
    for (ODoor& d : world.doors) d.wanted = 0;
    const auto ask = [this](int tileIndex) {
        if (ODoor* d = doorAt.value(tileIndex, nullptr)) d->wanted = 1;
    };
    for (const OActorP& a : actors) {
        if (!a->visible || a->state != u"walking") continue;
        for (int k = a->pathIndex; k < a->pathIndex + 2 && k < int(a->path.size()); ++k)
            ask(world.idx(a->path[size_t(k)].x(), a->path[size_t(k)].y()));
        const QPoint p = tileOf(a->x, a->y);
        ask(world.idx(p.x(), p.y()));
    }
    for (const ORobot& r : robots) {
        const int cx = std::clamp(int(std::floor(r.x / 16)), 0, world.W - 1);
        const int cy = std::clamp(int(std::floor(r.y / 16)), 0, world.H - 1);
        ask(world.idx(cx, cy));
    }
    // Walkers held at a door add it to this list after this pass has run. Without the list, the
    // reset at the top would wipe their request before it took effect.
    for (ODoor* d : askedDoors_) d->wanted = 1;
    askedDoors_.clear();
    for (ODoor& d : world.doors)
        d.open = d.wanted ? simparts::approach(d.open, 1, 7, dt) : simparts::approach(d.open, 0, 3, dt);
}

void OSim::stepLightsAndStations(double dt) {
    QSet<QString> occupied;
    int inFactory = 0;
    for (const OActorP& a : actors) {
        if (!a->visible) continue;
        const QPoint p = tileOf(a->x, a->y);
        const ORoom* r = world.roomAt(p.x(), p.y());
        if (!r) continue;
        occupied.insert(r->key);
        inFactory += r->factory;
    }
    for (ORoom& r : world.rooms) {
        double goal;
        // Corridors are decided before occupancy is looked at: a factory corridor brightens when
        // anyone visible is in any factory room, and the other corridors stay at 0.7.
        if (r.corridor) goal = r.factory ? (inFactory >= 1 ? 0.85 : 0.15) : 0.7;
        else if (r.outdoor) goal = 0;
        else if (occupied.contains(r.key)) goal = 1;
        else if (r.key == u"lobby" || r.key == u"hub") goal = 0.4;
        else goal = r.dark ? 0.3 : 0;
        r.light = simparts::approach(r.light, goal, 1.5, dt);
    }
    // All counts are cleared before any worker is counted, because stations may share a room and a
    // reset in between would lose workers.
    for (const OFabStation& st : world.fab.stations)
        if (st.room) st.room->workers = 0;
    for (const OActorP& a : actors) {
        if (!a->visible || a->state != u"arrived" || !a->spot) continue;
        if (a->spot->kind != u"fabwork" && a->spot->kind != u"fabwork2") continue;
        if (a->spot->room) a->spot->room->workers += 1;
        if (a->spot->kind == u"fabwork") machines_->emitFactory(*a);
    }
    (void)dt;
}

void OSim::stepParticles(double dt) {
    // Runs from the back, so an erase only shifts particles that have already been stepped.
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

}  // namespace quilta::office
