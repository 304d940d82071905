// Walking: one frame of a character's walk along its path, giving way to others and waiting for doors.
#include "office/sim/sim_trips.h"

#include "office/sim/office_sim.h"
#include "office/sim/sim_parts_p.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quilta::office {

void OSimTrips::setDir(OActor& a, double mx, double my) {
    // Sideways wins only when it is over a tenth larger, which stops near-diagonal walks from
    // flickering: (10, 9.5) faces down, since 10 is below 10.45. Tiny moves keep the old
    // direction.
    if (std::abs(mx) > std::abs(my) * 1.1) a.dir = mx > 0 ? QStringLiteral("right") : QStringLiteral("left");
    else if (std::abs(my) > 0.01) a.dir = my > 0 ? QStringLiteral("down") : QStringLiteral("up");
}

void OSimTrips::animWalk(OActor& a, double d) {
    a.pose = a.carrying ? QStringLiteral("carry") : QStringLiteral("walk");
    a.walkDist += d;
    if (a.carrying && (a.dir == u"up" || a.dir == u"down")) a.pose = QStringLiteral("walk");
    // The legs follow distance, not time: one frame per 5 pixels, four frames in a cycle, so 23
    // pixels gives floor(4.6) = 4 and wraps to frame 0.
    a.walkFrame = int(std::fmod(std::floor(a.walkDist / 5), 4.0));
}

// Follows the waypoints first, with door waits, sidesteps and detours, and then walks the last
// stretch straight to the target, where arrive takes over. Each early return ends the actor's
// frame.
void OSimTrips::step(const OActorP& ap, double dt) {
    OActor& c = *ap;
    if (c.state != u"walking") return;
    if (c.pathIndex < int(c.path.size())) {
        const QPoint s = c.path[size_t(c.pathIndex)];
        const bool last = c.pathIndex == int(c.path.size()) - 1;
        // The last waypoint is replaced by the spot's exact position, which need not be the usual
        // standing point of its tile.
        const double px = last && c.target ? c.target->x : s.x() * 16 + 8;
        const double py = last && c.target ? c.target->y : s.y() * 16 + 11;
        ODoor* door = sim_.doorAt.value(sim_.world.idx(s.x(), s.y()), nullptr);
        if (door && door->open < 0.65) {
            door->wanted = 1;
            sim_.askedDoors_.push_back(door);
            c.pose = QStringLiteral("stand");
            c.doorWait += dt;
            // Below 2.5 seconds of waiting the walker stands still; after that it goes on with
            // this step even though the door is not open enough.
            if (c.doorWait < 2.5) return;
        }
        c.doorWait = 0;
        const double hx = px - c.x, hy = py - c.y;
        // The lower bound avoids a division by zero when the walker stands exactly on the
        // waypoint.
        const double hl = std::max(std::hypot(hx, hy), 1e-6);
        const double ux = hx / hl, uy = hy / hl;
        const auto scanStart = sim_.walkScanNanos ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
        int vote = 0;
        OActor* blocker = nullptr;
        for (const OActorP& op : sim_.actors) {
            OActor& o = *op;
            if (&o == &c || !o.visible) continue;
            const double rx = o.x - c.x, ry = o.y - c.y;
            if (std::abs(rx) > 14 || std::abs(ry) > 14) continue;
            const double dist = std::sqrt(rx * rx + ry * ry);
            if (dist > 14) continue;
            const double ahead = rx * ux + ry * uy;
            if (ahead <= 2) continue;
            // `ahead` is the distance along the heading and `side` the offset across it. Heading
            // right, a walker at (10, 3) has ahead 10 and side 3, which votes -1; the goal of -4.5
            // then shifts the aim up the screen, away from it. Two walkers meeting head-on each do
            // this and so pass on opposite sides.
            const double side = rx * -uy + ry * ux;
            if (o.state == u"walking") {
                const bool headOn = o.dirX * ux + o.dirY * uy < 0;
                if (headOn || std::abs(side) < 5) vote += side >= 0 ? -1 : 1;
                if (ahead < 7 && !headOn && std::abs(side) < 5) blocker = &o;
            } else if (dist < 11 && std::abs(side) < 6) {
                blocker = &o;
            }
        }
        if (sim_.walkScanNanos)
            *sim_.walkScanNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - scanStart).count();
        const double goal = vote == 0 ? 0 : 4.5 * (vote > 0 ? 1 : -1);
        c.sidestep = simparts::approach(c.sidestep, goal, 6, dt);
        if (blocker) {
            c.blockedFor += dt;
            c.pose = QStringLiteral("stand");
            // A walking blocker may clear the way by itself, so it gets 0.9 seconds before a
            // detour is tried, a standing one only 0.5.
            const double limit = blocker->state == u"walking" ? 0.9 : 0.5;
            if (c.blockedFor <= limit) return;
            c.blockedFor = 0;
            const QPoint from = sim_.tileOf(c.x, c.y);
            const QPoint b = sim_.tileOf(blocker->x, blocker->y);
            const int bIdx = sim_.world.idx(b.x(), b.y());
            const OPathfinder::ExtraCost base = occupiedCost(&c);
            const int W = sim_.world.W;
            const auto way = c.target ? sim_.pathfinder.find(from.x(), from.y(), c.target->tx, c.target->ty,
                                                        [&](int x, int y) { return base(x, y) + (x + y * W == bIdx ? 40.0 : 0.0); })
                                      : std::nullopt;
            if (way && !way->empty()) {
                c.path = *way;
                c.pathIndex = 0;
                return;
            }
            // With no other route, the walker is nudged 1 pixel sideways (5 * 0.2), and the wait
            // starts over.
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
            setDir(c, vx, vy);
        }
        animWalk(c, std::min(len, step));
        // The reach grows with the sidestep because the walker aims beside the waypoint. At a
        // sidestep of 4.5 it is 6.55 pixels; a fixed 2.5 would never be met and the walker would
        // hang there.
        if (std::hypot(px - c.x, py - c.y) < std::abs(c.sidestep) * 0.9 + 2.5) c.pathIndex += 1;
        return;
    }
    // Without a target the walk just ends: arrive is not called, so no landing step runs.
    if (!c.target) {
        c.state = QStringLiteral("arrived");
        return;
    }
    const double dx = c.target->x - c.x, dy = c.target->y - c.y;
    const double d = std::hypot(dx, dy);
    // Arrive snaps the actor onto the spot, so the last 1.2 pixels are skipped. This also keeps d
    // well above zero for the divisions below.
    if (d < 1.2) {
        arrive(ap);
        return;
    }
    const double m = std::min(d, c.speed * dt);
    c.x += dx / d * m;
    c.y += dy / d * m;
    setDir(c, dx, dy);
    animWalk(c, m);
}

}  // namespace quilta::office
