// Elevators: the cars' movement and doors, trips between floors, arrivals and departures by car,
// and the factory gate.
#include "office/sim/sim_elevators.h"

#include "office/sim/office_sim.h"
#include "office/sim/sim_behaviour.h"
#include "office/sim/sim_parts_p.h"
#include "office/sim/sim_trips.h"

#include <algorithm>
#include <cmath>

namespace quilta::office {

// Drives the elevator cars frame by frame and sends actors to, into and out of them. The trip
// methods only write wishes: a target, a hold time and a busy time on the car, and ride or wait
// records on the actor. The frame step reads these to move the car and to decide about its door.
// Trips keep raw pointers to the cars, so the world's elevator list must not be reallocated while
// one is under way.
void OSimElevators::step(double dt) {
    for (OElevator& e : sim_.world.elevators) {
        if (e.hold > 0) e.hold -= dt;
        const double gap = e.target - e.pos;
        if (std::abs(gap) > 0.02) {
            // The move is capped at the remaining gap, so the car can't overshoot: at 0.8 levels a
            // second a gap of 2 takes 2.5 seconds.
            e.pos += (gap > 0 ? 1 : -1) * std::min(std::abs(gap), 0.8 * dt);
            e.dir = gap > 0 ? 1 : -1;
            e.door = std::max(0.0, e.door - 3 * dt);
        } else {
            e.dir = 0;
            e.pos = e.target;
            // A standing car keeps its door open while it is held or busy, or while some actor
            // waits for it, arrives in it, leaves in it or has a ride that starts or ends there.
            // The search stops at the first such actor.
            bool needed = e.hold > 0 || sim_.t < e.busyUntil;
            for (size_t i = 0; !needed && i < sim_.actors.size(); ++i) {
                const OActor& a = *sim_.actors[i];
                needed = (a.carWait && a.carWait->car == &e) || a.rideIn == &e || a.rideOut == &e ||
                         (a.ride && (a.ride->from == &e || a.ride->to == &e));
            }
            e.door = simparts::approach(e.door, needed ? 1 : 0, 4, dt);
        }
        if (e.hold > 0 || std::abs(e.target - e.pos) >= 0.02) continue;
        // The chance grows with dt, so an idle car picks a new target about every 45 seconds at
        // any frame rate. The lower bound of 1 keeps the range valid when the top level is 0.
        if (sim_.rng.next() < dt / 45) {
            const int n = sim_.upperElevators ? sim_.topLevel : 9;
            e.target = 1 + sim_.rng.below(std::max(1, n));
        }
    }
}

int OSimElevators::floorOfTile(int column) const { return sim_.world.levelOfColumn(column); }

std::vector<OElevator*> OSimElevators::carsOn(int level) const {
    std::vector<OElevator*> out;
    for (OElevator& e : sim_.world.elevators)
        if (e.level == level) out.push_back(&e);
    return out;
}

// Both floors need at least one car, because the hash is taken modulo each list's size. The hash
// depends only on the id, so an actor keeps its car as long as the list stays the same: hash 7
// with three cars gives index 1.
void OSimElevators::floorChange(const OActorP& a, const OSpotP& spot, OActorFn onArrive, int from, int to) {
    const std::vector<OElevator*> A = carsOn(from);
    const std::vector<OElevator*> B = carsOn(to);
    const quint32 h = OSim::idHash(u'e', a->id);
    size_t i = h % A.size();
    if (sim_.upperElevators) {
        // With upper elevators the first car already in use replaces the hashed choice, so that
        // actors gather in one car. In use means busy for a while yet, or another actor is on its
        // way to the stop in front of it.
        for (size_t k = 0; k < A.size(); ++k) {
            bool busy = A[k]->busyUntil > sim_.t;
            for (const OActorP& o : sim_.actors) {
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
    // With upper elevators the ride ends at the same position in the other floor's list, wrapped
    // if that list is shorter: index 2 of two cars becomes 0.
    OElevator* dest = sim_.upperElevators ? B[i % B.size()] : B[h % B.size()];
    // The final spot is claimed before the walk and the ride begin, not on arrival. Transient
    // spots are left unclaimed.
    if (!spot->transient) sim_.trips().claim(*spot, *a);
    ORoom* room = sim_.world.roomAt(origin->tx, 3);
    if (!room) room = sim_.world.roomOf(QStringLiteral("lobby"));
    OSpotP stop = simparts::madeSpot(QStringLiteral("floor"), room, origin->tx, 3, origin->tx * 16 + 8, 56, QStringLiteral("up"));
    // The busy test above recognises actors heading for a car by this mark together with row 3.
    stop->direct = true;
    // The board action: into the origin car, out of the destination car after the ride.
    OActorFn board = [this, origin, dest, spot, onArrive](const OActorP& c) {
        c->visible = false;
        // The ride carries the spot and the arrival action along, because the walk on the other
        // floor can start only after the 2.4 seconds are over.
        c->ride = ORide{onArrive, spot, origin, dest, sim_.t + 2.4};
        dest->target = dest->home;
        dest->hold = 3;
    };
    sim_.trips().goTo(a, stop, [this, origin, board](const OActorP& c) {
        origin->hold = 2;
        origin->target = origin->home;
        if (!sim_.upperElevators) {
            board(c);
            return;
        }
        // Boarding is put off for at least 1.4 seconds. Taking the maximum means that a late
        // passenger can extend the wait but not shorten it.
        origin->busyUntil = std::max(origin->busyUntil, sim_.t + 1.4);
        c->carWait = OCarWait{origin, board, sim_.t};
        c->pose = QStringLiteral("stand");
        c->dir = QStringLiteral("up");
    });
}

// There are three ways out: an actor still in its arriving car is removed at once, one in the
// factory area walks to the gate, and the others walk to a car on their floor.
void OSimElevators::leaveBuilding(const OActorP& a) {
    const auto leavingIntent = [] {
        auto i = std::make_shared<OIntent>();
        i->kind = QStringLiteral("leaving");
        i->key = QStringLiteral("leaving");
        return i;
    };
    if (a->rideIn) {
        // Still inside the car that brought it: the car takes it away again.
        sim_.removeActor(a);
        sim_.pushFeed(QStringLiteral("leave"), a, nullptr);
        return;
    }
    // In tiles of 16 pixels this is column 128 and beyond, above row 51.
    if (a->x >= 2048 && a->y < 816) {
        sim_.trips().leaveSpot(a);
        a->intent = leavingIntent();
        const int gx = sim_.world.fab.restX + 5;
        OSpotP gate = simparts::madeSpot(QStringLiteral("floor"), sim_.world.roomOf(QStringLiteral("outside")), gx, 52, gx * 16 + 8, 843,
                               QStringLiteral("down"));
        sim_.trips().goTo(a, gate, [this](const OActorP& c) {
            c->leaveAt = sim_.t + 0.6;
            c->exitOnFoot = true;
        });
        return;
    }
    const std::vector<OElevator*> cars = carsOn(floorOfTile(sim_.tileOf(a->x, a->y).x()));
    if (cars.empty()) return;  // every floor of a built world has cars
    OElevator* car = cars[OSim::idHash(u'e', a->id) % cars.size()];
    sim_.trips().leaveSpot(a);
    a->intent = leavingIntent();
    ORoom* lobby = sim_.world.roomOf(QStringLiteral("lobby"));
    OSpotP stop = simparts::madeSpot(QStringLiteral("floor"), lobby, car->tx, 3, car->tx * 16 + 8, 56, QStringLiteral("up"));
    sim_.trips().goTo(a, stop, [this, car](const OActorP& c) {
        car->hold = 3;
        car->target = car->home;
        c->leaveAt = sim_.t + 1.2;
        c->rideOut = car;
        if (!sim_.upperElevators) return;
        car->busyUntil = std::max(car->busyUntil, sim_.t + 1.4);
        // Everyone leaving in this car gets the same earliest departure. If one actor arrives at
        // 10.0 and another at 10.5, the busy time moves from 11.4 to 11.9 and both leave no
        // earlier than 11.9. The car must already be in rideOut, or the actor that just arrived
        // would be missed.
        for (const OActorP& o : sim_.actors)
            if (o->rideOut == car) o->leaveAt = std::max(o->leaveAt, car->busyUntil);
        c->dir = QStringLiteral("up");
    });
}

// The intent is only parked here and the actor stays hidden in the car. Setting rideIn makes the
// frame step keep the door open once the car has reached its home level.
void OSimElevators::arriveByElevator(const OActorP& a, const OIntentP& intent) {
    const std::vector<OElevator*> cars = carsOn(1);
    if (cars.empty()) return;
    OElevator* car = cars[OSim::idHash(u'e', a->id) % cars.size()];
    car->target = car->home;
    car->hold = 4;
    a->visible = false;
    a->rideIn = car;
    a->pendingIntent = intent;
}

void OSimElevators::arriveAtFactory(const OActorP& a, const OIntentP& intent) {
    a->visible = true;
    a->x = (sim_.world.fab.restX + 5) * 16 + 8;
    a->y = 843;
    a->dir = QStringLiteral("up");
    // Clearing the old intent makes the new one count as a change of kind, which the start note
    // depends on. The position must be set before the intent is applied, since the walk starts
    // from there.
    a->intent.reset();
    sim_.behaviour().applyIntent(a, intent);
    sim_.pushFeed(QStringLiteral("arrive"), a, intent);
}

}  // namespace quilta::office
