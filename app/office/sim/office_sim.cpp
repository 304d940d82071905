/*
 * Sets up the simulation over a world, and creates, tracks and removes its actors. The constructor
 * indexes doors and spots and places the robots; makeActor then enters each actor in the shared
 * list, in a map by kind and in a weak list of everything ever made. removeActor undoes this step
 * by step and clears references that would keep removed actors alive in a cycle. Spots are claimed
 * by a text of id and kind rather than by pointer, so a newer record of the same person can hold
 * the claims of the older one.
 */
#include "office/sim/office_sim.h"

#include "office/sim/sim_behaviour.h"
#include "office/sim/sim_elevators.h"
#include "office/sim/sim_machines.h"
#include "office/sim/sim_trips.h"

#include "office/art/office_color.h"
#include "office/art/office_errors.h"
#include "office/world/office_json.h"

#include <algorithm>

namespace quilta::office {

// Set and queue hold the same keys, one for lookup and one for age. Inserting a known key does not
// renew its age: with a limit of 2, the sequence a, b, a, c drops a. A lowered limit takes effect
// at the next new key.
bool OBoundedKeys::insert(const QString& key) {
    if (set_.contains(key)) return false;
    set_.insert(key);
    order_.push_back(key);
    while (int(order_.size()) > limit_) {
        set_.remove(order_.front());
        order_.pop_front();
    }
    return true;
}

OSim::OSim(OWorld& w, OSimRng r, OClock c)
    : world(w),
      pathfinder(w),
      rng(r),
      clock(std::move(c)),
      trips_(std::make_unique<OSimTrips>(*this)),
      elevators_(std::make_unique<OSimElevators>(*this)),
      behaviour_(std::make_unique<OSimBehaviour>(*this)),
      machines_(std::make_unique<OSimMachines>(*this)) {
    if (!clock) clock = [] { return QDateTime::currentDateTime(); };
    for (ODoor& d : world.doors) {
        for (int j = 0; j < d.tw; ++j) {
            // The key is the tile's linear index, x + y * W. An "h" door also covers the row
            // below: with W = 100, tx = 10, ty = 5 and tw = 2 it is found under 510, 511, 610 and
            // 611. The values are addresses of the world's doors, which must stay in place while
            // the simulation lives.
            doorAt.insert((d.tx + j) + d.ty * world.W, &d);
            if (d.kind == u"h") doorAt.insert((d.tx + j) + (d.ty + 1) * world.W, &d);
        }
    }
    for (const OSpotP& s : world.spots) {
        // Spots without a room are collected under the empty key.
        spotsByRoom[s->room ? s->room->key : QString()].push_back(s);
        spotRef_.insert(s.get(), s);
    }
    // Both corridors are required, as newRobot throws without them and construction fails; the
    // factory room is optional and only brings the forklift.
    newRobot(QStringLiteral("corridor1"));
    newRobot(QStringLiteral("corridor2"));
    if (ORoom* fab = world.roomOf(QStringLiteral("fab"))) {
        ORobot f;
        f.base = QStringLiteral("fab");
        f.x = 2104;
        f.y = 747;
        f.forklift = true;
        f.fabRoom = fab;
        f.wait = 2;
        robots.push_back(std::move(f));
    }
}

OSim::~OSim() {
    // Break the references between actors (partners, peers, callbacks) so every record goes.
    for (const auto& weak : everMade_) {
        // The weak list is walked instead of actors because removed actors are no longer in
        // actors, yet may still hold each other through shared pointers.
        if (OActorP a = weak.lock()) {
            a->intent.reset();
            a->pendingIntent.reset();
            a->routine.reset();
            a->patrolPeer.reset();
            a->onArrive = nullptr;
            a->pendingAction = nullptr;
            a->carWait.reset();
            a->ride.reset();
        }
    }
    for (const OSpotP& s : world.spots) s->homeOf.reset();
    // The cars' headlights leave the world with the simulation.
    QSet<const OLight*> mine;
    for (const OCar& car : cars) mine.insert(car.light);
    // The lights are matched by address, so the world's other lights stay.
    std::erase_if(world.lights, [&](const OLight& l) { return mine.contains(&l); });
}

OCharReq OSim::charReq(const QString& kind, qint64 id, const QJsonObject& data) {
    // The full qualification is needed: a plain charReq would find this member first and call
    // itself without end.
    return ::quilta::office::charReq(kind, id, data);
}

void OSim::newRobot(const QString& roomKey) {
    ORoom* room = world.roomOf(roomKey);
    if (!room) throw OTypeError(QStringLiteral("the world has no room \"%1\"").arg(roomKey));
    ORobot r;
    r.base = roomKey;
    // Tiles are 16 units wide, and the robot starts in the middle of the room's fourth column: a
    // room at x = 10, y = 20 gives x = 216 and y = 347.
    r.x = (room->x + 3) * 16 + 8;
    r.y = (room->y + 1) * 16 + 11;
    robots.push_back(std::move(r));
}

OActorP OSim::makeActor(const QString& kind, qint64 id, const QJsonObject& data) {
    auto a = std::make_shared<OActor>(kind, id, data);
    // The phase is drawn before the routine time. Swapping the two draws, or adding one, shifts
    // the later random choices and changes the scene for a given seed.
    a->phase = rng.next() * 6;
    a->speed = kind == u"agent" ? 54 : 44;
    a->routineAt = t + 8 + rng.next() * 30;
    actors.push_back(a);
    // A second actor with the same kind and id replaces the first in the map, while the first
    // stays in actors until it is removed.
    if (kind == u"agent") agents[id] = a;
    else if (kind == u"task") tasks[id] = a;
    else people[id] = a;
    // Expired entries are swept only when the vector is full and would have to grow, so the cost
    // is spread over many insertions.
    if (everMade_.size() >= 64 && everMade_.size() == everMade_.capacity()) {
        std::erase_if(everMade_, [](const std::weak_ptr<OActor>& w) { return w.expired(); });
    }
    everMade_.push_back(a);
    return a;
}

OActorP OSim::makeTask(qint64 id, const QJsonObject& data, const QString& charId) {
    OActorP a = makeActor(QStringLiteral("task"), id, data);
    a->charId = charId;
    a->speed = 50;
    return a;
}

quint32 OSim::idHash(char16_t prefix, qint64 id) {
    const QString text = QString(QChar(prefix)) + QString::number(id);
    return ahash(QStringView(text));
}

// The kind is part of the claim because agents, people and tasks may share a number.
QString OSim::claimId(const OActor& a) { return QString::number(a.id) + u':' + a.kind; }

bool OSim::spotFree(const OSpot& spot, const OActor& a) { return !spot.claimedBy || *spot.claimedBy == claimId(a); }

void OSim::emitParticle(OParticle p) {
    if (particles.size() > 400) particles.pop_front();
    particles.push_back(std::move(p));
}

void OSim::pushFeed(const QString& kind, const OActorP& actor, const OIntentP& intent, const QJsonObject& event) {
    if (!actor || actor->kind == u"task") return;
    OFeedItem item{clock(), kind, actor, intent, event};
    feed.push_front(item);
    if (feed.size() > 30) feed.pop_back();
    // The callback gets the local item, not the one in the deque, so it stays valid even if the
    // callback changes the feed.
    if (onFeed) onFeed(item);
}

bool OSim::fabOn() const {
    if (!world.fab.available || !worldDoc) return false;
    const QJsonValue f = worldDoc->value(QLatin1String("factory"));
    if (!f.isObject()) return false;
    const QJsonObject fo = f.toObject();
    // Only an explicit false in "ok" switches the factory off; a missing or non-boolean "ok" does
    // not.
    return oIsTrue(fo.value(QLatin1String("available"))) &&
           !(fo.value(QLatin1String("ok")).isBool() && !fo.value(QLatin1String("ok")).toBool());
}

double OSim::minutesAgo(const QJsonValue& value) const {
    QString s = oIsNone(value) ? QString() : oText(value);
    if (s.isEmpty()) return 1e9;
    // A stamp of the form "YYYY-MM-DD HH:MM:SS" has 19 characters and no zone, so it gets the "T"
    // and the Tokyo offset. With a closing "Z" it has 20 and is parsed unchanged. A stamp ahead of
    // the clock gives negative minutes.
    if (s.size() < 20) {
        const qsizetype blank = s.indexOf(u' ');
        if (blank >= 0) s[blank] = u'T';
        s += QStringLiteral("+09:00");
    }
    const QDateTime then = QDateTime::fromString(s, Qt::ISODate);
    if (!then.isValid()) return 1e9;
    const qint64 secs = then.secsTo(clock());
    return double(secs) / 60.0;
}

int OSim::claimsOf(const OActor& a) const {
    const QString cid = claimId(a);
    int n = 0;
    for (const OSpotP& s : world.spots) n += s->claimedBy && *s->claimedBy == cid;
    return n;
}

int OSim::liveActorRecords() const {
    int n = 0;
    for (const auto& w : everMade_) n += !w.expired();
    return n;
}

void OSim::releaseClaims(const OActor& a) {
    // Another live actor may carry the same claim id (a newer record of the same person).
    const QString cid = claimId(a);
    for (const OActorP& o : actors)
        if (o.get() != &a && !o->removed && o->kind == a.kind && o->id == a.id) return;
    for (const OSpotP& s : world.spots)
        if (s->claimedBy && *s->claimedBy == cid) s->claimedBy.reset();
}

void OSim::forgetRefs(const OActorP& a) {
    // What only the removed actor itself reads goes now; its intent and routine stay readable for
    // a partner that still refers to it, except where that partner is gone as well.
    a->onArrive = nullptr;
    a->pendingAction = nullptr;
    a->carWait.reset();
    a->ride.reset();
    a->pendingIntent.reset();
    // Acts only on a peer that has been removed as well; a live peer keeps its references until it
    // decides again.
    const auto dropMutual = [&](OActorP& ref) {
        if (!ref || !ref->removed) return;
        OActor& o = *ref;
        if (o.intent && o.intent->partner.get() == a.get()) o.intent.reset();
        if (o.routine && o.routine->partner.get() == a.get()) o.routine.reset();
        if (o.patrolPeer.get() == a.get()) o.patrolPeer.reset();
        ref.reset();
    };
    // Two removed partners pointing at each other would never be freed; dropping one side is
    // enough to break the cycle.
    if (a->intent && a->intent->partner && a->intent->partner->removed) a->intent.reset();
    if (a->routine && a->routine->partner && a->routine->partner->removed) a->routine.reset();
    dropMutual(a->patrolPeer);
    for (const OActorP& o : {a->intent ? a->intent->partner : OActorP(), a->routine ? a->routine->partner : OActorP()})
        if (o) {
            OActorP copy = o;
            dropMutual(copy);
        }
}

// A second call does nothing. Pass a pointer held outside actors and the maps, since the erasures
// below shift or destroy the elements there.
void OSim::removeActor(const OActorP& a) {
    if (a->removed) return;
    trips_->leaveSpot(a);
    std::erase(actors, a);
    auto& map = a->kind == u"agent" ? agents : a->kind == u"task" ? tasks : people;
    auto it = map.find(a->id);
    // The entry may already belong to a newer actor with the same id, which must stay registered.
    if (it != map.end() && it->second == a) map.erase(it);
    a->removed = true;
    releaseClaims(*a);
    for (const OSpotP& s : world.spots)
        if (s->homeOf.lock() == a) s->homeOf.reset();
    forgetRefs(a);
}

}  // namespace quilta::office
