// Corridor robots, the forklift, street cars and the machine emitters.
#include "office/sim/office_sim.h"
#include "office/sim/sim_json_p.h"

#include <algorithm>
#include <cmath>

namespace quilta::office {

void OSim::_stepRobots(double dt) {
    for (ORobot& r : robots) {
        if (r.wait > 0) {
            r.wait -= dt;
            continue;
        }
        if (r.forklift && r.pathIndex >= int(r.path.size())) {
            const std::optional<QPoint> g = _forkliftTarget(r);
            const QPoint from = _tileOf(r.x, r.y);
            std::optional<std::vector<QPoint>> way;
            if (g) {
                const ORoom* hall = r.fabRoom;
                way = pathfinder.find(from.x(), from.y(), g->x(), g->y(), [this, hall](int x, int y) {
                    return world.roomAt(x, y) == hall ? 0.0 : 30.0;
                });
            }
            r.path = way ? std::move(*way) : std::vector<QPoint>();
            r.pathIndex = 0;
            r.wait = 2 + rng.next() * 4;
            continue;
        }
        if (r.pathIndex < int(r.path.size())) {
            const QPoint s = r.path[size_t(r.pathIndex)];
            const double px = s.x() * 16 + 8, py = s.y() * 16 + 11;
            const double mx = px - r.x, my = py - r.y;
            bool inFront = false;
            for (const OActorP& a : actors) {
                if (!a->visible) continue;
                const double rx = a->x - r.x, ry = a->y - r.y;
                if (std::abs(rx) >= 13 || std::abs(ry) >= 13 || std::hypot(rx, ry) >= 13) continue;
                if (rx * mx + ry * my > 0) {
                    inFront = true;
                    break;
                }
            }
            if (inFront) {
                r.wait = 0.6;
                continue;
            }
            ODoor* door = doorAt.value(world.idx(s.x(), s.y()), nullptr);
            if (door && door->open < 0.6) {
                door->wanted = 1;
                askedDoors_.push_back(door);
                continue;
            }
            const double dist = std::hypot(mx, my);
            if (dist > 0.01) {
                const double v = r.forklift ? 26 : 18;
                const double m = std::min(dist, v * dt);
                r.x += mx / dist * m;
                r.y += my / dist * m;
                if (std::abs(mx) > 0.3) r.facing = mx > 0 ? 1 : -1;
            }
            if (dist < 1) r.pathIndex += 1;
            continue;
        }
        static const char16_t* rooms[] = {u"corridor1", u"corridor2", u"hub", u"cafe", u"dining", u"exit", u"lobby"};
        const QString next = rng.next() < 0.55 ? r.base : QString::fromUtf16(rooms[rng.below(7)]);
        const OSpotP spot = _floorSpot(next);
        const QPoint from = _tileOf(r.x, r.y);
        auto way = pathfinder.find(from.x(), from.y(), spot->tx, spot->ty);
        r.path = way ? std::move(*way) : std::vector<QPoint>();
        r.pathIndex = 0;
        r.wait = 1 + rng.next() * 3;
    }
}

std::optional<QPoint> OSim::_forkliftTarget(const ORobot& r) {
    const ORoom* hall = r.fabRoom;
    if (!hall) return std::nullopt;
    for (int i = 0; i < 40; ++i) {
        const int x = hall->x + int(std::floor(rng.next() * hall->w));
        int y;
        if (rng.next() < 0.6) y = 45 + rng.below(4);
        else y = hall->y + int(std::floor(rng.next() * hall->h));
        if (world.roomAt(x, y) == hall && world.walkable(x, y) && !doorAt.contains(world.idx(x, y))) return QPoint(x, y);
    }
    return std::nullopt;
}

void OSim::_stepCars(double dt, double darkness) {
    carTimer -= dt;
    if (carTimer < 0 && cars.size() < 4) {
        carTimer = 2.5 + rng.next() * 5;
        const int lane = rng.coin() ? 1 : -1;
        OLight light;
        light.r = 34;
        light.color = QStringLiteral("#fff3c0");
        light.kind = QStringLiteral("dyn");
        world.lights.push_back(light);
        OCar car;
        car.lane = lane;
        car.x = lane == 1 ? -40 : world.W * 16 + 40;
        car.y = lane == 1 ? 876 : 904;
        car.cruise = 45 + rng.next() * 35;
        car.paint = rng.below(7);
        car.light = &world.lights.back();
        cars.push_back(car);
    }
    for (size_t i = cars.size(); i-- > 0;) {
        OCar& car = cars[i];
        const OCar* leader = nullptr;
        for (const OCar& o : cars) {
            const double gap = (o.x - car.x) * car.lane;
            if (&o != &car && o.lane == car.lane && gap > 0 && gap < 48) leader = &o;
        }
        const double goal = leader ? std::min(car.cruise, leader->cruise) : car.cruise;
        if (car.speed == 0) car.speed = goal;
        car.speed += (goal - car.speed) * std::min(1.0, 2 * dt);
        car.x += car.lane * car.speed * dt;
        car.light->x = car.x + car.lane * 26;
        car.light->y = car.y - 6;
        car.light->power = darkness > 0.2 ? 0.9 : 0;
        if (car.x < -60 || car.x > world.W * 16 + 60) {
            // Erasing from the middle of the light list moves the others: find them again by position.
            std::vector<qsizetype> at(cars.size(), -1);
            for (size_t k = 0; k < cars.size(); ++k)
                for (qsizetype j = 0; j < qsizetype(world.lights.size()); ++j)
                    if (&world.lights[size_t(j)] == cars[k].light) at[k] = j;
            const qsizetype gone = at[i];
            if (gone >= 0) world.lights.erase(world.lights.begin() + gone);
            for (size_t k = 0; k < cars.size(); ++k) {
                if (k == i || at[k] < 0) continue;
                cars[k].light = &world.lights[size_t(at[k] > gone ? at[k] - 1 : at[k])];
            }
            cars.erase(cars.begin() + qsizetype(i));
        }
    }
}

void OSim::emitFactory(const OActor& a) {
    if (a.pose != u"bench" || !a.benchKind || !a.spot || !a.spot->room || !a.spot->room->machine) return;
    const OObj* m = a.spot->room->machine;
    const QString& k = *a.benchKind;
    const double dt = frameDt_;
    if (k == u"weld") {
        if (rng.next() < 9 * dt) {
            for (int i = 0; i < 3; ++i) {
                OParticle p;
                p.kind = QStringLiteral("spark");
                p.x = m->x + 24 + rng.next() * 6;
                p.y = m->y + 18;
                p.vx = (rng.next() - 0.5) * 50;
                p.vy = -25 - rng.next() * 30;
                p.gravity = 120;
                p.life = 0.45;
                p.fade = 0.35;
                emitParticle(std::move(p));
            }
        }
    } else if (k == u"saw" || k == u"grind") {
        if (rng.next() < 5 * dt) {
            OParticle p;
            p.kind = QStringLiteral("spark");
            p.x = m->x + (k == u"saw" ? 24 : 26);
            p.y = m->y + (k == u"saw" ? 13 : 14);
            p.vx = (rng.next() - 0.2) * 40;
            p.vy = -10 - rng.next() * 20;
            p.gravity = 110;
            p.life = 0.35;
            p.fade = 0.3;
            emitParticle(std::move(p));
        }
    } else if (k == u"paint") {
        if (rng.next() < 6 * dt) {
            OParticle p;
            p.kind = QStringLiteral("steam");
            p.x = m->x + 18 + rng.next() * 12;
            p.y = m->y + 22;
            p.vx = (rng.next() - 0.5) * 8;
            p.vy = -4;
            p.life = 1.2;
            p.fade = 1;
            p.alpha = 0.45;
            p.wobble = rng.next() * 6;
            emitParticle(std::move(p));
        }
    }
}

void OSim::emitCoffeeAndRacks(double dt) {
    bool anyCoffee = false;
    for (const OObj& o : world.objs) {
        if (o.kind != u"coffee") continue;
        anyCoffee = true;
        bool used = false;
        for (const OActorP& a : actors) {
            if (a->visible && a->state == u"arrived" && a->spot && a->spot->kind == u"coffee" && std::abs(a->spot->x - (o.x + 8)) < 20) {
                used = true;
                break;
            }
        }
        if (rng.next() < (used ? 6 : 0.6) * dt) {
            OParticle p;
            p.kind = QStringLiteral("steam");
            p.x = o.x + 7 + rng.next() * 3;
            p.y = o.y + 9;
            p.vy = -8;
            p.life = 1.3;
            p.fade = 1;
            p.alpha = 0.8;
            p.wobble = rng.next() * 6;
            emitParticle(std::move(p));
        }
    }
    (void)anyCoffee;
    const QJsonValue metrics = live.value(QLatin1String("metrics"));
    const QJsonValue load = metrics.isObject() ? metrics.toObject().value(QLatin1String("load_percent")) : QJsonValue();
    if (!(load.isDouble() && load.toDouble() > 85)) return;
    for (const OObj& o : world.objs) {
        if (o.kind != u"rack") continue;
        if (!(rng.next() < 0.25 * dt)) continue;
        for (int i = 0; i < 4; ++i) {
            OParticle p;
            p.kind = QStringLiteral("spark");
            p.x = o.x + 13;
            p.y = o.y + 6 + rng.below(24);
            p.vx = 10 + rng.next() * 20;
            p.vy = -15 - rng.next() * 20;
            p.gravity = 110;
            p.life = 0.45;
            p.fade = 0.35;
            emitParticle(std::move(p));
        }
    }
}

}  // namespace quilta::office
