// The character frame step (elevator exits, waits, departures, poses, patrols, talks) and the
// idle routines of agents.
#include "office/sim/sim_behaviour.h"

#include "office/sim/office_sim.h"
#include "office/sim/sim_elevators.h"
#include "office/sim/sim_trips.h"

#include "office/art/office_color.h"

#include <cmath>

namespace quilta::office {

// Runs one frame as a chain of gates. A character riding between floors, arriving in a car or
// still waiting for one returns early, so the walking, poses and routines of characterTail do not
// run for it. The others may fire their pending action, are removed if their departure time has
// passed, and are animated last if visible.
void OSimBehaviour::characterStep(const OActorP& c, double dt) {
    if (c->ride) {
        OElevator* car = c->ride->to;
        if (sim_.t > c->ride->at && std::abs(car->pos - car->home) < 0.05 && car->door > 0.7) {
            // The ride is moved out and cleared before goTo is called, so the new trip starts on
            // an actor that holds no ride, while the spot and callback stay available.
            ORide ride = std::move(*c->ride);
            c->ride.reset();
            c->visible = true;
            c->x = car->tx * 16 + 8;
            c->y = 56;
            c->dir = QStringLiteral("down");
            car->hold = 1.5;
            if (sim_.upperElevators) {
                // The hash picks one of three standing places around the door: h % 3 of 0, 1 or 2
                // gives -9, 0 or 9 pixels, so people stepping out of one car need not overlap.
                const quint32 h = OSim::idHash(u'x', c->id);
                c->x += double(h % 3) * 9 - 9;
                c->state = QStringLiteral("arrived");
                c->pose = QStringLiteral("wave");
                c->pendingAt = sim_.t + 1.3;
                OSpotP spot = ride.spot;
                OActorFn cb = ride.onArrive;
                c->pendingAction = [this, spot, cb](const OActorP& a) { sim_.trips().goTo(a, spot, cb); };
            } else {
                sim_.trips().goTo(c, ride.spot, ride.onArrive);
            }
        } else {
            car->target = car->home;
            car->hold = std::max(car->hold, 0.5);
        }
        return;
    }
    if (c->rideIn) {
        OElevator* car = c->rideIn;
        if (std::abs(car->pos - car->home) < 0.05 && car->door > 0.8) {
            c->rideIn = nullptr;
            c->visible = true;
            c->x = car->tx * 16 + 8;
            c->y = 54;
            c->dir = QStringLiteral("down");
            const OIntentP p = c->pendingIntent;
            c->pendingIntent.reset();
            // With no intent during the wave, the patrol, talk and idle branches of characterTail
            // do not match; the saved intent p takes effect when the action runs.
            c->intent.reset();
            if (sim_.upperElevators) {
                c->state = QStringLiteral("arrived");
                c->pose = QStringLiteral("wave");
                c->pendingAt = sim_.t + 1.3;
                c->pendingAction = [this, p](const OActorP& a) { applyIntent(a, p); };
            } else {
                applyIntent(c, p);
            }
            sim_.pushFeed(QStringLiteral("arrive"), c, p);
        } else {
            car->target = car->home;
        }
        return;
    }
    if (c->carWait) {
        OElevator* car = c->carWait->car;
        // The wait ends when the car is no longer busy or after 6 seconds, so a car that stays
        // busy cannot hold the character for good.
        if (sim_.t >= car->busyUntil || sim_.t - c->carWait->since > 6) {
            OActorFn start = std::move(c->carWait->start);
            c->carWait.reset();
            if (start) start(c);
        } else {
            car->hold = std::max(car->hold, 0.5);
            c->pose = QStringLiteral("stand");
        }
        // The start callback may have queued another wait or hidden the character, so both are
        // checked before the rest of the frame runs.
        if (c->carWait || !c->visible) return;
    }
    if (c->pendingAction && c->visible) {
        if (sim_.t >= c->pendingAt) {
            // Taking the action out first lets it schedule a follow-up in pendingAction without
            // having that wiped afterwards.
            OActorFn action = std::move(c->pendingAction);
            c->pendingAction = nullptr;
            c->pendingPose.reset();
            c->pose = QStringLiteral("stand");
            action(c);
        } else {
            c->pose = c->pendingPose.value_or(QStringLiteral("wave"));
        }
    }
    // A leaveAt of 0 means that no departure is timed. The check comes before the visibility test,
    // so it covers hidden characters too.
    if ((c->rideOut || c->exitOnFoot) && c->leaveAt > 0 && sim_.t > c->leaveAt) {
        if (c->rideOut) c->rideOut->hold = 1.2;
        sim_.removeActor(c);
        sim_.pushFeed(QStringLiteral("leave"), c, nullptr);
        return;
    }
    if (c->visible) characterTail(c, dt);
}

void OSimBehaviour::characterTail(const OActorP& c, double dt) {
    sim_.trips().step(c, dt);
    c->poseClock += dt;
    const QString& pose = c->pose;
    const double period = pose == u"wave" || pose == u"cheer" ? 0.22
                          : pose == u"type"                  ? 0.14
                          : pose == u"bench"                 ? 0.35
                          : pose == u"eat" || pose == u"drink" ? 1.3
                          : pose == u"talk"                  ? 0.45
                                                             : 0.8;
    if (c->poseClock > period) {
        // The clock restarts at zero and drops the remainder, so a long frame still gives a single
        // flip.
        c->poseClock = 0;
        c->poseFlip = 1 - c->poseFlip;
    }
    const QString ik = c->intent ? c->intent->kind : QString();
    if (ik == u"patrol" && c->state == u"arrived" && c->patrolUntil > 0) {
        const double e = sim_.t - c->patrolSince;
        c->pose = e > 1 && e < 4.5 && c->patrolPeer ? QStringLiteral("talk") : QStringLiteral("stand");
        if (sim_.t > c->patrolUntil) {
            // Cleared before patrolNext so that this stop ends once; the branch stays shut until
            // patrolUntil is positive again.
            c->patrolUntil = 0;
            patrolNext(c);
        }
    }
    if (ik == u"talk" && c->state == u"arrived") {
        const OIntentP intent = c->intent;
        const OActorP p = intent->partner;
        if (c->talkSince > 0 && p) {
            // Turns last 2.6 seconds: even ones belong to the lower id, odd ones to the higher.
            // Three seconds in, n is 1, so the higher id talks and the other stands.
            const int n = int(std::floor((sim_.t - c->talkSince) / 2.6));
            const bool hi = c->id >= p->id;
            c->pose = (n % 2 == 1 && hi) || (n % 2 == 0 && !hi) ? QStringLiteral("talk") : QStringLiteral("stand");
            // After 75 seconds the lower id ends the talk for both, so it is closed once. The key
            // goes into doneTalks before decideAgent runs, since a conversation from the last 45
            // minutes could otherwise be chosen again.
            if (sim_.t - c->talkSince > 75 && !hi) {
                sim_.doneTalks.insert(intent->key);
                p->talkSince = 0;
                c->talkSince = 0;
                applyIntent(c, decideAgent(c));
                applyIntent(p, decideAgent(p));
            }
        } else if (c->talkSince == 0 && p && p->state == u"arrived" && p->intent && p->intent->key == intent->key) {
            // Both clocks are set together, so the partner's own step finds the talk already
            // running and counts the same turns.
            OSimTrips::faceEach(*c, *p);
            c->talkSince = sim_.t;
            p->talkSince = sim_.t;
        }
    }
    if (c->kind == u"agent" && c->intent && c->intent->kind == u"idle") {
        if (!c->routine && c->state == u"arrived" && sim_.t > c->routineAt) {
            startRoutine(c);
        } else if (c->routine && c->routine->until > 0 && sim_.t > c->routine->until && c->state != u"walking") {
            // An until of 0 marks a routine that has not reached its place yet, so it cannot
            // expire on the way. The partner is copied before endRoutine drops the routine, and
            // its own routine ends here only if it still points back.
            const OActorP q = c->routine->partner;
            endRoutine(c);
            if (q && q->routine && q->routine->partner == c) endRoutine(q);
        }
        const ORoutineP r = c->routine;
        if (r && r->kind == u"chat" && c->state == u"arrived" && r->partner && r->partner->state == u"arrived" &&
            std::hypot(c->x - r->partner->x, c->y - r->partner->y) < 30) {
            const OActorP q = r->partner;
            OSimTrips::faceEach(*c, *q);
            // The shift of 1.6 seconds is half a turn of 3.2, so the two overlap: at t = 1 both
            // talk, at 2 the lower id alone, at 4 neither, at 5.5 the higher id alone.
            const double o = c->id < q->id ? 0 : 1.6;
            c->pose = int(std::floor((sim_.t + o) / 3.2)) % 2 == 1 ? QStringLiteral("stand") : QStringLiteral("talk");
        }
        if (r && r->kind == u"nap" && c->spot && c->spot->kind == u"desk") {
            c->pose = QStringLiteral("sleep");
            if (sim_.rng.next() < 0.7 * dt) {
                OParticle z;
                z.kind = QStringLiteral("z");
                z.x = c->x + 3;
                z.y = c->y - 26;
                z.vx = 2;
                z.vy = -6;
                z.life = 2.2;
                z.fade = 1;
                sim_.emitParticle(std::move(z));
            }
        }
    }
    // The idle block above does not see agents with another intent, so a printer errand started by
    // printFor is closed here, after arrival has set its timer and the time has run out.
    if (c->kind == u"agent" && c->intent && c->intent->kind != u"idle" && c->routine && c->routine->kind == u"printer" &&
        c->routine->until > 0 && sim_.t > c->routine->until) {
        c->carrying = false;
        endRoutine(c);
    }
    if (c->state == u"arrived") {
        if (c->pose == u"drink" && c->poseFlip == 1 && sim_.rng.next() < 2.5 * dt) {
            OParticle p;
            p.kind = QStringLiteral("steam");
            p.x = c->dir == u"left" ? c->x - 4 : c->x + 2;
            p.y = c->y - 16;
            p.vy = -7;
            p.life = 1.1;
            p.fade = 0.8;
            p.alpha = 0.7;
            p.wobble = sim_.rng.next() * 6;
            sim_.emitParticle(std::move(p));
        }
        if (c->pose == u"type" && c->spot && c->spot->monitor && sim_.rng.next() < 2.2 * dt) {
            static const char16_t* colours[] = {u"#5af27a", u"#57b8ff", u"#ffd08a", u"#c47dff"};
            const OObj* m = c->spot->monitor;
            OParticle p;
            p.kind = QStringLiteral("bit");
            p.x = m->x + 3 + sim_.rng.next() * 10;
            p.y = m->y + 1;
            p.vy = -9;
            p.life = 1;
            p.fade = 0.6;
            p.color = QString::fromUtf16(colours[sim_.rng.below(4)]);
            sim_.emitParticle(std::move(p));
        }
        if (c->pose == u"bench" && !c->benchKind && sim_.rng.next() < 0.8 * dt) {
            OParticle p;
            p.kind = QStringLiteral("spark");
            p.x = c->x - 4 + sim_.rng.next() * 8;
            p.y = c->y - 18;
            p.vx = (sim_.rng.next() - 0.5) * 30;
            p.vy = -20 - sim_.rng.next() * 20;
            p.gravity = 90;
            p.life = 0.5;
            p.fade = 0.4;
            sim_.emitParticle(std::move(p));
        }
    }
}

// Picks a pastime for an idle agent. A nap needs no walk, so it gets its end time at once; the
// kinds that look for a place turn into a stroll when none is found, and so does a chat without a
// partner.
void OSimBehaviour::startRoutine(const OActorP& c) {
    if (sim_.night && sim_.rng.coin()) {
        c->routine = std::make_shared<ORoutine>(ORoutine{QStringLiteral("nap"), sim_.t + 25 + sim_.rng.next() * 40, nullptr});
        if (c->spot && c->spot->kind == u"desk") c->pose = QStringLiteral("sleep");
        return;
    }
    static const char16_t* kinds[] = {u"coffee", u"stroll", u"cooler", u"sofa", u"window", u"terrace", u"chat"};
    QString kind = QString::fromUtf16(kinds[sim_.rng.below(7)]);
    OSpotP place;
    if (kind == u"coffee") {
        place = sim_.rng.coin() ? sim_.trips().pickSpot(QStringLiteral("cafe"), {QStringLiteral("coffee")}, *c)
                           : sim_.trips().pickSpot(QStringLiteral("cafe"), {QStringLiteral("cafe_sit"), QStringLiteral("coffee")}, *c);
    } else if (kind == u"cooler") {
        place = sim_.trips().pickSpot(roomKeyOfHome(*c), {QStringLiteral("cooler")}, *c);
        if (!place) place = sim_.trips().pickSpot(QStringLiteral("dept:8"), {QStringLiteral("cooler")}, *c);
    } else if (kind == u"sofa") {
        place = sim_.trips().pickSpot(QStringLiteral("hub"), {QStringLiteral("sofa")}, *c);
    } else if (kind == u"terrace") {
        place = sim_.trips().pickSpot(QStringLiteral("outside"), {QStringLiteral("terrace")}, *c);
    } else if (kind == u"window") {
        ORoom* room = c->home ? c->home->room : nullptr;
        if (room && room->y == 3) {
            // The column is drawn from the room's inner ones: with x = 10 and w = 8, a draw of 0.5
            // gives 10 + 1 + 3 = 14, and the edge columns 10 and 17 are left out.
            const int a = room->x + 1 + int(std::floor(sim_.rng.next() * (room->w - 2)));
            if (sim_.world.walkable(a, 3)) {
                auto s = OSpot::make(QStringLiteral("window"), room, a, 3, a * 16 + 8, 59, QStringLiteral("up"));
                place = s;
            }
        }
    } else if (kind == u"chat") {
        OActorP p;
        for (const OActorP& o : sim_.actors)
            if (o != c && o->kind == u"agent" && o->visible && o->intent && o->intent->kind == u"idle" && !o->routine &&
                o->state == u"arrived") {
                p = o;
                break;
            }
        if (p) {
            OSpotP spot = sim_.trips().pickSpot(QStringLiteral("hub"), {QStringLiteral("stroll")}, *c);
            if (!spot) spot = sim_.trips().floorSpot(QStringLiteral("hub"));
            // Each side gets a routine that names the other, and the 60 seconds include the walk.
            // The partner's usual place is 13 pixels to the right, well within the 30 that
            // characterTail asks for before it animates the chat.
            c->routine = std::make_shared<ORoutine>(ORoutine{QStringLiteral("chat"), sim_.t + 60, p});
            p->routine = std::make_shared<ORoutine>(ORoutine{QStringLiteral("chat"), sim_.t + 60, c});
            const OActorFn stand = [](const OActorP& a) { a->pose = QStringLiteral("stand"); };
            sim_.trips().goTo(c, spot, stand);
            OSpotP beside;
            if (sim_.world.inside(spot->tx + 1, spot->ty) && sim_.world.walkable(spot->tx + 1, spot->ty)) {
                beside = OSpot::make(QStringLiteral("floor"), spot->room, spot->tx + 1, spot->ty, spot->x + 13, spot->y, QStringLiteral("left"));
            } else {
                beside = sim_.trips().floorSpot(QStringLiteral("hub"));
            }
            sim_.trips().goTo(p, beside, stand);
            return;
        }
    }
    if (!place || kind == u"stroll" || kind == u"chat") {
        place = sim_.trips().pickSpot(QStringLiteral("hub"), {QStringLiteral("stroll")}, *c);
        if (!place) place = sim_.trips().pickSpot(QStringLiteral("corridor1"), {QStringLiteral("stroll")}, *c);
        if (!place) place = sim_.trips().floorSpot(QStringLiteral("hub"));
        // The kind is renamed so that the arrival pose fits: a failed coffee trip must not end
        // with drinking in the hub.
        kind = QStringLiteral("stroll");
    }
    // The routine is stored before the walk because the arrival callback looks for it; if it was
    // ended on the way, arriving changes nothing.
    c->routine = std::make_shared<ORoutine>(ORoutine{kind, 0, nullptr});
    sim_.trips().goTo(c, place, [this, kind](const OActorP& a) {
        if (!a->routine) return;
        a->routine->until = sim_.t + (kind == u"sofa" ? 25 : 10) + sim_.rng.next() * 14;
        a->pose = kind == u"coffee" || kind == u"cooler" ? QStringLiteral("drink")
                  : kind == u"terrace"                    ? QStringLiteral("phone")
                                                          : QStringLiteral("stand");
    });
}

// Puts the next routine 25 to 85 seconds ahead. A desk nap ends in reading without a new trip,
// since the sleeper stayed in place; otherwise the current intent is applied again to undo the
// detour.
void OSimBehaviour::endRoutine(const OActorP& c) {
    c->routine.reset();
    c->routineAt = sim_.t + 25 + sim_.rng.next() * 60;
    if (c->pose == u"sleep") {
        c->pose = QStringLiteral("read");
        return;
    }
    if (c->intent) applyIntent(c, c->intent);
}

}  // namespace quilta::office
