// Corridor robots, the forklift, street cars and the machine emitters.
#include "office/sim/sim_machines.h"

#include "office/sim/office_sim.h"
#include "office/sim/sim_json_p.h"

#include <algorithm>
#include <cmath>

namespace quilta::office {

// Moves robots and street cars and throws out the particles of machines, coffee makers and racks.
// A robot does one thing per frame: it waits, plans a path or takes a step along it, and planning
// ends in a wait. Rates are multiplied by the frame time, so they hold at different frame rates.
// Random draws come from the simulation's shared generator, so adding, dropping or reordering one
// changes everything drawn after it. Each street car holds a pointer to its own light in the
// world's light list, and the two must be added and removed together.
void OSimMachines::stepRobots(double dt) {
    for (ORobot& r : sim_.robots) {
        if (r.wait > 0) {
            r.wait -= dt;
            continue;
        }
        // A forklift plans its own trips inside its hall and does not reach the room choice at the
        // end of the loop. Without a target or a way the path stays empty, and it tries again
        // after 2 to 6 seconds.
        if (r.forklift && r.pathIndex >= int(r.path.size())) {
            const std::optional<QPoint> g = forkliftTarget(r);
            const QPoint from = sim_.tileOf(r.x, r.y);
            std::optional<std::vector<QPoint>> way;
            if (g) {
                const ORoom* hall = r.fabRoom;
                // Tiles outside the hall cost 30 extra, so the route leaves it only when staying
                // inside would be a much longer way.
                way = sim_.pathfinder.find(from.x(), from.y(), g->x(), g->y(), [this, hall](int x, int y) {
                    return sim_.world.roomAt(x, y) == hall ? 0.0 : 30.0;
                });
            }
            r.path = way ? std::move(*way) : std::vector<QPoint>();
            r.pathIndex = 0;
            r.wait = 2 + sim_.rng.next() * 4;
            continue;
        }
        if (r.pathIndex < int(r.path.size())) {
            const QPoint s = r.path[size_t(r.pathIndex)];
            const double px = s.x() * 16 + 8, py = s.y() * 16 + 11;
            const double mx = px - r.x, my = py - r.y;
            bool inFront = false;
            for (const OActorP& a : sim_.actors) {
                if (!a->visible) continue;
                const double rx = a->x - r.x, ry = a->y - r.y;
                // The two axis tests are cheap and spare most actors the distance calculation.
                if (std::abs(rx) >= 13 || std::abs(ry) >= 13 || std::hypot(rx, ry) >= 13) continue;
                // The dot product tells whether the actor lies in the direction of travel. Heading
                // right with mx 10 and my 0, an actor at rx 5 gives 50 and stops the robot; one at
                // rx -5 gives -50 and is ignored.
                if (rx * mx + ry * my > 0) {
                    inFront = true;
                    break;
                }
            }
            if (inFront) {
                r.wait = 0.6;
                continue;
            }
            ODoor* door = sim_.doorAt.value(sim_.world.idx(s.x(), s.y()), nullptr);
            // The robot stands before a door that is less than 0.6 open and asks again every
            // frame. No wait is set, so it goes on as soon as the door is wide enough.
            if (door && door->open < 0.6) {
                door->wanted = 1;
                sim_.askedDoors_.push_back(door);
                continue;
            }
            const double dist = std::hypot(mx, my);
            // Guards the division by dist when the robot is already on the point. The step is
            // capped at the distance left, so it can't run past.
            if (dist > 0.01) {
                const double v = r.forklift ? 26 : 18;
                const double m = std::min(dist, v * dt);
                r.x += mx / dist * m;
                r.y += my / dist * m;
                // Small sideways remainders are ignored, or the robot would flip left and right
                // while moving straight up or down.
                if (std::abs(mx) > 0.3) r.facing = mx > 0 ? 1 : -1;
            }
            // dist was measured before this frame's move, so the step is ticked off once the robot
            // started the frame within one pixel of it.
            if (dist < 1) r.pathIndex += 1;
            continue;
        }
        static const char16_t* rooms[] = {u"corridor1", u"corridor2", u"hub", u"cafe", u"dining", u"exit", u"lobby"};
        // A little over half of the trips lead back to the robot's base, the others to one of the
        // seven rooms. If no way is found, the empty path brings the robot back here after its
        // wait.
        const QString next = sim_.rng.next() < 0.55 ? r.base : QString::fromUtf16(rooms[sim_.rng.below(7)]);
        const OSpotP spot = sim_.trips().floorSpot(next);
        const QPoint from = sim_.tileOf(r.x, r.y);
        auto way = sim_.pathfinder.find(from.x(), from.y(), spot->tx, spot->ty);
        r.path = way ? std::move(*way) : std::vector<QPoint>();
        r.pathIndex = 0;
        r.wait = 1 + sim_.rng.next() * 3;
    }
}

// Draws up to 40 random tiles and takes the first that belongs to the hall, is walkable and has no
// door. About 60 percent of the draws use rows 45 to 48, the rest the hall's full height. The
// result is empty when none fits or the robot has no hall.
std::optional<QPoint> OSimMachines::forkliftTarget(const ORobot& r) {
    const ORoom* hall = r.fabRoom;
    if (!hall) return std::nullopt;
    for (int i = 0; i < 40; ++i) {
        const int x = hall->x + int(std::floor(sim_.rng.next() * hall->w));
        int y;
        if (sim_.rng.next() < 0.6) y = 45 + sim_.rng.below(4);
        else y = hall->y + int(std::floor(sim_.rng.next() * hall->h));
        if (sim_.world.roomAt(x, y) == hall && sim_.world.walkable(x, y) && !sim_.doorAt.contains(sim_.world.idx(x, y))) return QPoint(x, y);
    }
    return std::nullopt;
}

void OSimMachines::stepCars(double dt, double darkness) {
    sim_.carTimer -= dt;
    // With four cars on the street the timer keeps falling below zero, so a new car enters as soon
    // as one has gone.
    if (sim_.carTimer < 0 && sim_.cars.size() < 4) {
        sim_.carTimer = 2.5 + sim_.rng.next() * 5;
        const int lane = sim_.rng.coin() ? 1 : -1;
        OLight light;
        light.r = 34;
        light.color = QStringLiteral("#fff3c0");
        light.kind = QStringLiteral("dyn");
        // The car keeps the address of this entry, so the light list must be a container that
        // leaves existing entries in place when one is appended.
        sim_.world.lights.push_back(light);
        OCar car;
        car.lane = lane;
        // Cars start 40 pixels outside the picture and are removed at 60, so a new one is not
        // taken away at once.
        car.x = lane == 1 ? -40 : sim_.world.W * 16 + 40;
        car.y = lane == 1 ? 876 : 904;
        car.cruise = 45 + sim_.rng.next() * 35;
        car.paint = sim_.rng.below(7);
        car.light = &sim_.world.lights.back();
        sim_.cars.push_back(car);
    }
    // Going backwards lets a car be erased without skipping the next one.
    for (size_t i = sim_.cars.size(); i-- > 0;) {
        OCar& car = sim_.cars[i];
        const OCar* leader = nullptr;
        for (const OCar& o : sim_.cars) {
            // Multiplying by the lane makes the gap positive for a car ahead in either direction.
            // In lane -1 a car at 100 is ahead of one at 130: (100 - 130) * -1 is 30, which is
            // under 48.
            const double gap = (o.x - car.x) * car.lane;
            if (&o != &car && o.lane == car.lane && gap > 0 && gap < 48) leader = &o;
        }
        const double goal = leader ? std::min(car.cruise, leader->cruise) : car.cruise;
        // Zero marks a car that has just entered: it starts at full speed and does not accelerate
        // at the edge.
        if (car.speed == 0) car.speed = goal;
        // The blend is capped at 1, so after a long frame the speed lands on the goal and does not
        // swing past it.
        car.speed += (goal - car.speed) * std::min(1.0, 2 * dt);
        car.x += car.lane * car.speed * dt;
        car.light->x = car.x + car.lane * 26;
        car.light->y = car.y - 6;
        car.light->power = darkness > 0.2 ? 0.9 : 0;
        if (car.x < -60 || car.x > sim_.world.W * 16 + 60) {
            // Erasing from the middle of the light list moves the others: find them again by position.
            std::vector<qsizetype> at(sim_.cars.size(), -1);
            for (size_t k = 0; k < sim_.cars.size(); ++k)
                for (qsizetype j = 0; j < qsizetype(sim_.world.lights.size()); ++j)
                    if (&sim_.world.lights[size_t(j)] == sim_.cars[k].light) at[k] = j;
            const qsizetype gone = at[i];
            if (gone >= 0) sim_.world.lights.erase(sim_.world.lights.begin() + gone);
            for (size_t k = 0; k < sim_.cars.size(); ++k) {
                if (k == i || at[k] < 0) continue;
                // Lights behind the erased one have moved down by one: with entry 5 gone, 7
                // becomes 6 and 3 stays.
                sim_.cars[k].light = &sim_.world.lights[size_t(at[k] > gone ? at[k] - 1 : at[k])];
            }
            // This must come last, because `car` refers to the erased element and is invalid from
            // here on.
            sim_.cars.erase(sim_.cars.begin() + qsizetype(i));
        }
    }
}

// Emits only for an actor working at a bench whose room has a machine. The frame time comes from
// the simulation, so frameDt_ must be set for the current frame before this is called.
void OSimMachines::emitFactory(const OActor& a) {
    if (a.pose != u"bench" || !a.benchKind || !a.spot || !a.spot->room || !a.spot->room->machine) return;
    const OObj* m = a.spot->room->machine;
    const QString& k = *a.benchKind;
    const double dt = sim_.frameDt_;
    if (k == u"weld") {
        // About nine bursts a second, three sparks each: at 60 frames a second the chance is 0.15
        // per frame.
        if (sim_.rng.next() < 9 * dt) {
            for (int i = 0; i < 3; ++i) {
                OParticle p;
                p.kind = QStringLiteral("spark");
                p.x = m->x + 24 + sim_.rng.next() * 6;
                p.y = m->y + 18;
                p.vx = (sim_.rng.next() - 0.5) * 50;
                p.vy = -25 - sim_.rng.next() * 30;
                p.gravity = 120;
                p.life = 0.45;
                p.fade = 0.35;
                sim_.emitParticle(std::move(p));
            }
        }
    } else if (k == u"saw" || k == u"grind") {
        if (sim_.rng.next() < 5 * dt) {
            OParticle p;
            p.kind = QStringLiteral("spark");
            p.x = m->x + (k == u"saw" ? 24 : 26);
            p.y = m->y + (k == u"saw" ? 13 : 14);
            // Subtracting 0.2 gives speeds from -8 to 32, so most sparks fly to the right.
            p.vx = (sim_.rng.next() - 0.2) * 40;
            p.vy = -10 - sim_.rng.next() * 20;
            p.gravity = 110;
            p.life = 0.35;
            p.fade = 0.3;
            sim_.emitParticle(std::move(p));
        }
    } else if (k == u"paint") {
        if (sim_.rng.next() < 6 * dt) {
            OParticle p;
            p.kind = QStringLiteral("steam");
            p.x = m->x + 18 + sim_.rng.next() * 12;
            p.y = m->y + 22;
            p.vx = (sim_.rng.next() - 0.5) * 8;
            p.vy = -4;
            p.life = 1.2;
            p.fade = 1;
            p.alpha = 0.45;
            p.wobble = sim_.rng.next() * 6;
            sim_.emitParticle(std::move(p));
        }
    }
}

void OSimMachines::emitCoffeeAndRacks(double dt) {
    bool anyCoffee = false;
    for (const OObj& o : sim_.world.objs) {
        if (o.kind != u"coffee") continue;
        anyCoffee = true;
        bool used = false;
        for (const OActorP& a : sim_.actors) {
            if (a->visible && a->state == u"arrived" && a->spot && a->spot->kind == u"coffee" && std::abs(a->spot->x - (o.x + 8)) < 20) {
                used = true;
                break;
            }
        }
        // A coffee maker with a visible actor standing at it steams ten times as often, about 6
        // puffs a second against 0.6.
        if (sim_.rng.next() < (used ? 6 : 0.6) * dt) {
            OParticle p;
            p.kind = QStringLiteral("steam");
            p.x = o.x + 7 + sim_.rng.next() * 3;
            p.y = o.y + 9;
            p.vy = -8;
            p.life = 1.3;
            p.fade = 1;
            p.alpha = 0.8;
            p.wobble = sim_.rng.next() * 6;
            sim_.emitParticle(std::move(p));
        }
    }
    (void)anyCoffee;
    const QJsonValue metrics = sim_.live.value(QLatin1String("metrics"));
    const QJsonValue load = metrics.isObject() ? metrics.toObject().value(QLatin1String("load_percent")) : QJsonValue();
    // Racks spark only while the live data reports a numeric load above 85. Missing metrics or a
    // value that is not a number count as no load. The return skips the rest of the method, so
    // further emitters belong above it.
    if (!(load.isDouble() && load.toDouble() > 85)) return;
    for (const OObj& o : sim_.world.objs) {
        if (o.kind != u"rack") continue;
        // Each rack gets its own draw and bursts about once every four seconds.
        if (!(sim_.rng.next() < 0.25 * dt)) continue;
        for (int i = 0; i < 4; ++i) {
            OParticle p;
            p.kind = QStringLiteral("spark");
            p.x = o.x + 13;
            p.y = o.y + 6 + sim_.rng.below(24);
            p.vx = 10 + sim_.rng.next() * 20;
            p.vy = -15 - sim_.rng.next() * 20;
            p.gravity = 110;
            p.life = 0.45;
            p.fade = 0.35;
            sim_.emitParticle(std::move(p));
        }
    }
}

}  // namespace quilta::office
