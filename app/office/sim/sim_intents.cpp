// Applying a decision: tag colour, start note, the spot the errand leads to; the factory lead's
// patrol and the places beside a working factory worker.
#include "office/sim/sim_behaviour.h"

#include "office/sim/office_sim.h"
#include "office/sim/sim_elevators.h"
#include "office/sim/sim_machines.h"
#include "office/sim/sim_trips.h"
#include "office/sim/sim_json_p.h"

#include "office/art/office_color.h"

#include <cmath>

namespace quilta::office {

using namespace simjson;

// Turns an intent into visible behaviour: it resets what the last errand left on the actor,
// colours the tag, may announce a start, then picks a spot and starts a walk to it. What happens
// at the spot is passed along as an action that runs on arrival, possibly much later, so other
// actors are held there by weak pointers and looked up again. Spot choices go from the best match
// down to a plain floor spot. Patrols and factory visits share the search for a free tile beside a
// worker.
QString OSimBehaviour::tagColorOf(const OActor& a, const OIntent& i) const {
    const QString& k = i.kind;
    if (k == u"work") return QStringLiteral("#ff9f43");
    if (k == u"recent") return QStringLiteral("#57b8ff");
    if (k == u"talk") return QStringLiteral("#c47dff");
    // A factory worker's own colour wins. Without a worker record, or with no colour in it, the
    // tag gets the same orange as office work.
    if (k == u"fab") {
        const QJsonValue c = i.worker ? i.worker->value(QLatin1String("color")) : QJsonValue();
        return oIsNone(c) ? QStringLiteral("#ff9f43") : oText(c);
    }
    if (k == u"fabidle") return QStringLiteral("#c9b48a");
    if (k == u"patrol") return QStringLiteral("#ffd166");
    if (k == u"fabvisit") return QStringLiteral("#7cc4ff");
    return a.kind == u"person" ? QStringLiteral("#f2c14e") : QStringLiteral("#5af2d6");
}

void OSimBehaviour::startNote(const OActor& a, const QString& color) {
    OParticle p;
    p.kind = QStringLiteral("note");
    p.x = a.x - 1;
    p.y = a.y - 36;
    p.vy = -8;
    p.life = 1.4;
    p.fade = 0.5;
    p.color = color;
    p.text = QStringLiteral("!");
    sim_.emitParticle(std::move(p));
}

// A null intent leaves the actor as it was. The order matters: the previous kind is read first,
// then the state is reset, and only then is a walk started.
void OSimBehaviour::applyIntent(const OActorP& a, const OIntentP& intent) {
    if (!intent) return;
    // Task actors only store the intent and pass it to the callback. They get no tag colour, note
    // or walk from here.
    if (a->kind == u"task") {
        a->intent = intent;
        if (sim_.onTaskIntent) sim_.onTaskIntent(a);
        return;
    }
    // This must be read before the intent is overwritten. An actor without an intent gives an
    // empty value, which differs from every kind, so its first job counts as a start.
    const std::optional<QString> prevKind = a->intent ? std::optional<QString>(a->intent->kind) : std::nullopt;
    a->intent = intent;
    a->routine.reset();
    a->carrying = false;
    // The stay and the peer of an earlier patrol are dropped, but patrolRoom is kept, so a resumed
    // patrol still avoids the room it chose last.
    a->patrolUntil = 0;
    a->patrolPeer.reset();
    a->tagColor = tagColorOf(*a, *intent);

    // Only a change of kind is announced: going from one "fab" intent to another with a different
    // key stays silent. Live data must have been applied before, and for factory work fabSeen must
    // be set as well.
    if (intent->kind == u"fab" && prevKind != u"fab" && sim_.liveApplied && sim_.fabSeen) {
        startNote(*a, a->tagColor);
        sim_.pushFeed(QStringLiteral("fab_start"), a, intent);
    } else if (intent->kind == u"work" && prevKind != u"work" && sim_.liveApplied) {
        startNote(*a, QStringLiteral("#ff9f43"));
        sim_.pushFeed(QStringLiteral("start"), a, intent);
    }

    const OActorFn talkArrive = [this](const OActorP& c) { sim_.trips().talkArrive(c); };
    const OActorFn seated = [this](const OActorP& c) { sim_.trips().seatedArrive(c); };

    if (intent->kind == u"talk" && intent->partner) {
        const OActorP p = intent->partner;
        // If the partner has already chosen a place for this same talk, take the other half of its
        // pair. Choosing again could send the two to different places.
        if (p->intent && p->intent->kind == u"talk" && p->intent->key == intent->key && p->talkSpot && p->talkSpot->pair) {
            sim_.trips().goTo(a, sim_.spotRef(p->talkSpot->pair), talkArrive);
            return;
        }
        std::vector<OSpotP> places;
        // Both halves must be free, this one for the actor and the paired one for the partner.
        for (const OSpotP& s : sim_.trips().spotsIn(QStringLiteral("hub")))
            if (s->kind == u"talk" && s->pair && OSim::spotFree(*s, *a) && OSim::spotFree(*s->pair, *p)) places.push_back(s);
        // The key's hash picks the place, so the same talk gets the same place as long as the list
        // of free pairs is unchanged. With no free pair the talk falls back to a floor spot in the
        // hub.
        const OSpotP place = places.empty() ? sim_.trips().floorSpot(QStringLiteral("hub"))
                                            : places[ahash(QStringView(intent->key)) % places.size()];
        a->talkSpot = place;
        sim_.trips().goTo(a, place, talkArrive);
        // The partner already follows this talk, so its intent and its walk are left alone.
        if (p->intent && p->intent->key == intent->key) return;
        // The partner needs its own copy because the partner field in it must point back to this
        // actor. Changing the shared intent would make this actor its own partner.
        auto pi = std::make_shared<OIntent>(*intent);
        pi->partner = a;
        p->intent = pi;
        p->routine.reset();
        p->tagColor = QStringLiteral("#c47dff");
        // Only the side that chose the place keeps talkSpot. A leftover from an earlier talk would
        // mislead the check at the top of this branch.
        p->talkSpot.reset();
        if (place->pair) sim_.trips().goTo(p, sim_.spotRef(place->pair), talkArrive);
        return;
    }

    const QString room = intent->room.value_or(QStringLiteral("hub"));
    const QString& kind = intent->kind;
    if (a->kind == u"person") {
        if (kind == u"fab") {
            OSpotP s;
            // A worker already on a usable spot in the right room stays there, whatever the spot's
            // kind, so a repeated intent does not make it change places.
            if (a->spot && a->spot->room && a->spot->room->key == room && OSim::spotFree(*a->spot, *a)) s = a->spot;
            if (!s)
                for (const char16_t* k : {u"fabwork", u"fabwork2"}) {
                    for (const OSpotP& c : sim_.trips().spotsIn(room))
                        if (c->kind == QStringView(k) && OSim::spotFree(*c, *a)) {
                            s = c;
                            break;
                        }
                    if (s) break;
                }
            if (!s) s = sim_.trips().floorSpot(room);
            sim_.trips().goTo(a, s, seated);
            return;
        }
        if (kind == u"patrol") {
            patrolNext(a);
            return;
        }
        if (kind == u"fabvisit") {
            // For the hall itself, "fab", no worker is looked for. A worker may also come back
            // without a free tile beside it: the visitor then goes to a floor spot and still turns
            // toward the worker.
            auto [worker, place] = room == u"fab" ? std::pair<OActorP, OSpotP>() : besideWorker(a, room);
            // The worker may be gone by the time the visitor arrives. The weak pointer then yields
            // null and the visitor simply stands.
            const std::weak_ptr<OActor> w = worker;
            sim_.trips().goTo(a, place ? place : sim_.trips().floorSpot(room), [w](const OActorP& c) {
                c->pose = QStringLiteral("stand");
                if (const OActorP wk = w.lock()) OSimTrips::faceTo(*c, *wk);
            });
            return;
        }
        if (kind == u"fabidle") {
            OSpotP s;
            if (a->home && a->home->room && a->home->room->key == u"fabrest" && OSim::spotFree(*a->home, *a)) s = a->home;
            if (!s) s = sim_.trips().pickSpot(QStringLiteral("fabrest"), {QStringLiteral("restseat"), QStringLiteral("fabvend")}, *a);
            if (!s) s = sim_.trips().floorSpot(QStringLiteral("fabrest"));
            sim_.trips().goTo(a, s, seated);
            return;
        }
        // Office staff and people routed through the factory take their breaks in different
        // places. This branch handles the office and everything that is not a factory errand.
        if (!intent->viaFactory) {
            if (kind == u"lunch") {
                OSpotP s = sim_.trips().pickSpot(QStringLiteral("dining"), {QStringLiteral("dining")}, *a);
                sim_.trips().goTo(a, s ? s : sim_.trips().floorSpot(QStringLiteral("dining")), seated);
            } else if (kind == u"break") {
                OSpotP s;
                if (room == u"outside") {
                    s = sim_.trips().pickSpot(QStringLiteral("outside"), {QStringLiteral("terrace")}, *a);
                    if (!s) s = sim_.trips().floorSpot(QStringLiteral("exit"));
                } else {
                    s = sim_.trips().pickSpot(room, {QStringLiteral("cafe_sit"), QStringLiteral("coffee")}, *a);
                    if (!s) s = sim_.trips().floorSpot(QStringLiteral("cafe"));
                }
                sim_.trips().goTo(a, s, [this](const OActorP& c) { sim_.trips().standArrive(c); });
            } else {
                // The own seat is used whenever it is free, even if the intent names another room.
                // For actors that are not persons, further down, home counts only inside the
                // intent's room.
                OSpotP s = a->home && OSim::spotFree(*a->home, *a) ? a->home : nullptr;
                if (!s) s = sim_.trips().pickSpot(room, {QStringLiteral("desk"), QStringLiteral("bench")}, *a);
                if (!s) s = sim_.trips().floorSpot(room);
                sim_.trips().goTo(a, s, seated);
            }
            return;
        }
        // The fallback is the floor of "fabrest", even for a break that was meant to be outside.
        OSpotP s;
        if (kind == u"lunch") {
            s = sim_.trips().pickSpot(QStringLiteral("fabrest"), {QStringLiteral("restseat")}, *a);
        } else {
            if (room == u"outside") s = sim_.trips().pickSpot(QStringLiteral("outside"), {QStringLiteral("fabsmoke")}, *a);
            if (!s) s = sim_.trips().pickSpot(QStringLiteral("fabrest"), {QStringLiteral("fabvend"), QStringLiteral("restseat")}, *a);
        }
        if (!s) s = sim_.trips().floorSpot(QStringLiteral("fabrest"));
        sim_.trips().goTo(a, s, seated);
        return;
    }
    const OSpotP preferred = a->home && a->home->room && a->home->room->key == room ? a->home : nullptr;
    OSpotP s = sim_.trips().pickSpot(room, {QStringLiteral("desk"), QStringLiteral("bench"), QStringLiteral("meeting"), QStringLiteral("saasdesk")},
                         *a, preferred);
    sim_.trips().goTo(a, s ? s : sim_.trips().floorSpot(room), seated);
}

// Judged by intent and not by position, so a visible worker still walking to the station already
// makes it busy.
bool OSimBehaviour::stationBusy(const ORoom& room) const {
    for (const OActorP& o : sim_.actors)
        if (o->visible && o->kind == u"person" && o->intent && o->intent->kind == u"fab" && o->intent->room == room.key) return true;
    return false;
}

// Returns a random visible worker of the room and a free tile near it. Both are null when the room
// is unknown or has no worker; only the spot is null when every candidate tile fails.
std::pair<OActorP, OSpotP> OSimBehaviour::besideWorker(const OActorP& a, const QString& roomKey) {
    ORoom* room = sim_.world.roomOf(roomKey);
    if (!room) return {};
    std::vector<OActorP> workers;
    for (const OActorP& o : sim_.actors)
        if (o != a && o->visible && o->kind == u"person" && o->intent && o->intent->kind == u"fab" && o->intent->room == roomKey)
            workers.push_back(o);
    if (workers.empty()) return {};
    const OActorP worker = workers[size_t(sim_.rng.below(int(workers.size())))];
    // Tried in this order, nearest sides first and never a tile above the worker. From (10,20) the
    // search goes to (11,20), (9,20), (10,21) and so on.
    static const int offsets[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {1, 1}, {-1, 1}, {2, 0}, {-2, 0}, {0, 2}};
    const QPoint base = sim_.tileOf(worker->x, worker->y);
    for (const auto& off : offsets) {
        const int x = base.x() + off[0], y = base.y() + off[1];
        if (x < room->x || x >= room->x + room->w || y < room->y || y >= room->y + room->h) continue;
        // Doorways are ruled out, so nobody stands chatting in an open door.
        if (!sim_.world.walkable(x, y) || sim_.doorAt.contains(sim_.world.idx(x, y))) continue;
        bool standing = false;
        for (const OActorP& o : sim_.actors) {
            // Walking and hidden actors do not block a tile, as they are not standing on it.
            if (o == a || !o->visible || o->state == u"walking") continue;
            if (sim_.tileOf(o->x, o->y) == QPoint(x, y)) {
                standing = true;
                break;
            }
        }
        if (standing) continue;
        auto s = OSpot::make(QStringLiteral("floor"), room, x, y, x * 16 + 8, y * 16 + 11, QStringLiteral("up"));
        return {worker, s};
    }
    return {worker, nullptr};
}

// Picks the next station, preferring one where somebody works. The room chosen last is skipped, so
// with a single station the second round finds nothing and leads to the floor of "fab".
void OSimBehaviour::patrolNext(const OActorP& a) {
    std::vector<ORoom*> busy, others;
    for (const OFabStation& st : sim_.world.fab.stations) {
        if (!st.room || (a->patrolRoom && st.room->key == *a->patrolRoom)) continue;
        others.push_back(st.room);
        if (stationBusy(*st.room)) busy.push_back(st.room);
    }
    const std::vector<ORoom*>& pool = busy.empty() ? others : busy;
    if (pool.empty()) {
        sim_.trips().goTo(a, sim_.trips().floorSpot(QStringLiteral("fab")), [this](const OActorP& c) {
            c->pose = QStringLiteral("stand");
            c->patrolSince = sim_.t;
            // The stay lasts 5 to 15 seconds: a draw of 0.4 gives 9.
            c->patrolUntil = sim_.t + 5 + 10 * sim_.rng.next();
        });
        return;
    }
    ORoom* room = pool[size_t(sim_.rng.below(int(pool.size())))];
    // Remembered when the choice is made, not on arrival, so an interrupted walk counts as a visit
    // too.
    a->patrolRoom = room->key;
    std::pair<OActorP, OSpotP> found;
    if (!busy.empty()) found = besideWorker(a, room->key);
    const std::weak_ptr<OActor> w = found.first;
    sim_.trips().goTo(a, found.second ? found.second : sim_.trips().floorSpot(room->key), [this, w](const OActorP& c) {
        c->pose = QStringLiteral("stand");
        OActorP peer = w.lock();
        // A worker who has become hidden during the walk is no longer a peer, so patrolPeer is
        // null unless there is someone to face.
        if (peer && !peer->visible) peer.reset();
        if (peer) OSimTrips::faceTo(*c, *peer);
        c->patrolPeer = peer;
        c->patrolSince = sim_.t;
        c->patrolUntil = sim_.t + 5 + 10 * sim_.rng.next();
    });
}

}  // namespace quilta::office
