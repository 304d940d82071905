// Trips: choosing and reserving spots, starting walks and landing on arrival.
#include "office/sim/sim_trips.h"

#include "office/sim/office_sim.h"
#include "office/sim/sim_parts_p.h"

#include "office/art/office_color.h"

#include <algorithm>
#include <cmath>

namespace quilta::office {

namespace {

// One shared empty list lets spotsIn return a reference for an unknown room key; a local vector
// would dangle as soon as the call returned.
const std::vector<OSpotP>& simNoSpots() {
    static const std::vector<OSpotP> none;
    return none;
}

}  // namespace

const std::vector<OSpotP>& OSimTrips::spotsIn(const QString& roomKey) const {
    const auto it = sim_.spotsByRoom.constFind(roomKey);
    return it == sim_.spotsByRoom.constEnd() ? simNoSpots() : *it;
}

// Draws up to 40 random tiles inside the room and takes the first that is walkable and not a
// doorway. When all the draws fail, the tile one step in from the room's top left corner is used,
// so the search always ends.
OSpotP OSimTrips::floorSpot(const QString& roomKey) {
    ORoom* room = sim_.world.roomOf(roomKey);
    if (!room) room = sim_.world.roomOf(QStringLiteral("hub"));
    if (!room) return simparts::madeSpot(QStringLiteral("floor"), nullptr, 0, 0, 8, 11, QStringLiteral("down"));
    int cx = room->x + 1, cy = room->y + 1;
    for (int i = 0; i < 40; ++i) {
        const double r1 = sim_.rng.next();
        const double r2 = sim_.rng.next();
        // The + 1 and the w - 2 keep the draw off the room's outer ring of tiles. With room->x 10,
        // w 8 and a draw of 0.5, the tile is 10 + 1 + 3 = 14.
        const int x = room->x + 1 + int(std::floor(r1 * (room->w - 2)));
        const int y = room->y + 1 + int(std::floor(r2 * (room->h - 2)));
        if (x < 0 || x >= sim_.world.W || !sim_.world.walkable(x, y) || sim_.doorAt.contains(sim_.world.idx(x, y))) continue;
        cx = x;
        cy = y;
        break;
    }
    // Tiles are 16 pixels wide, and a character stands at 8 across and 11 down in its tile: tile
    // (3, 2) gives (56, 43). The walking step uses the same offsets for its waypoints, so the two
    // have to agree.
    return simparts::madeSpot(QStringLiteral("floor"), room, cx, cy, cx * 16 + 8, cy * 16 + 11, QStringLiteral("down"));
}

// Nothing here is random: apart from the preferred spot, the candidates are ranked and the best
// one wins. The result is null when no spot qualifies, and goTo ignores a null spot. The spot is
// not claimed here; that happens in goTo or placeAt.
OSpotP OSimTrips::pickSpot(const QString& roomKey, const QStringList& kinds, const OActor& a, const OSpotP& preferred) {
    const std::vector<OSpotP>& spots = spotsIn(roomKey);
    // The preferred spot has to be free and belong to this room, but its kind and its home are not
    // compared with the request.
    if (preferred && OSim::spotFree(*preferred, a) && std::find(spots.begin(), spots.end(), preferred) != spots.end())
        return preferred;
    OSpotP best;
    int bestKind = 0;
    int bestHome = 0;
    double bestDist = 0;
    for (const OSpotP& s : spots) {
        const int k = int(kinds.indexOf(s->kind));
        if (k < 0 || !OSim::spotFree(*s, a)) continue;
        // The home link is weak, so a spot whose owner no longer exists counts as having none. A
        // spot that is another actor's home is passed over even while it is free.
        const OActorP home = s->homeOf.lock();
        if (home && home.get() != &a) continue;
        const int isHome = home ? 1 : 0;
        const double d = std::hypot(s->x - a.x, s->y - a.y);
        // The order in `kinds` outranks everything, then spots without a home come before the
        // actor's own, and distance only breaks ties. With kinds {sofa, dining}, a sofa 300 pixels
        // away beats a dining seat 20 pixels away.
        if (!best || k < bestKind || (k == bestKind && (isHome < bestHome || (isHome == bestHome && d < bestDist)))) {
            best = s;
            bestKind = k;
            bestHome = isHome;
            bestDist = d;
        }
    }
    return best;
}

void OSimTrips::goTo(const OActorP& a, const OSpotP& spot, OActorFn onArrive) {
    if (!spot) return;
    // An actor already on an elevator ride keeps riding: only the destination and the landing step
    // are swapped, and no path is searched from its present position.
    if (a->ride) {
        a->ride->spot = spot;
        a->ride->onArrive = std::move(onArrive);
        if (!spot->transient) claim(*spot, *a);
        return;
    }
    // A new order cancels the car wait and the pending action of the one before, so neither can
    // act on this trip.
    a->carWait.reset();
    a->pendingAction = nullptr;
    a->pendingAt = 0;
    const QPoint here = sim_.tileOf(a->x, a->y);
    const int from = sim_.elevators().floorOfTile(here.x());
    const int to = sim_.elevators().floorOfTile(spot->tx);
    // Elevators are used only when both floors have cars and the spot is not marked direct; in the
    // other cases the actor takes a found path, even between floors.
    if (from != to && !spot->direct && !sim_.elevators().carsOn(from).empty() && !sim_.elevators().carsOn(to).empty()) {
        sim_.elevators().floorChange(a, spot, std::move(onArrive), from, to);
        return;
    }
    // The old spot is released before the new one is claimed. When both are the same spot, the
    // opposite order would wipe the fresh claim.
    leaveSpot(a);
    a->target = spot;
    a->onArrive = std::move(onArrive);
    if (!spot->transient) claim(*spot, *a);
    // The first search makes occupied tiles expensive; if it yields no path, a second one ignores
    // the crowd.
    auto way = sim_.pathfinder.find(here.x(), here.y(), spot->tx, spot->ty, occupiedCost(a.get()));
    if (!way) way = sim_.pathfinder.find(here.x(), here.y(), spot->tx, spot->ty);
    a->path = way ? std::move(*way) : std::vector<QPoint>();
    a->pathIndex = 0;
    a->state = QStringLiteral("walking");
    a->pose = QStringLiteral("walk");
    a->blockedFor = 0;
    // An empty path, whether no way was found or none was needed, lands the actor on the spot at
    // once. The landing step then runs before goTo returns.
    if (a->path.empty()) arrive(a);
}

void OSimTrips::arrive(const OActorP& a) {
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
        // The world's chair is hidden while the actor holds it through a->chair; leaveSpot shows
        // it again.
        if (tg->chair) tg->chair->hidden = true;
        a->chair = tg->chair;
        a->seated = true;
        a->pose = QStringLiteral("sit");
    } else if (tg->kind == u"dining" || tg->kind == u"meeting" || tg->kind == u"sofa" || tg->kind == u"restseat") {
        a->pose = QStringLiteral("sit");
    }
    if (!tg->transient) claim(*tg, *a);
    // The landing step is moved out and the field cleared before the call, because it may call
    // goTo, which stores a new one. Clearing afterwards would lose that.
    OActorFn cb = std::move(a->onArrive);
    a->onArrive = nullptr;
    if (cb) cb(a);
}

void OSimTrips::showAt(const OActorP& a, const OSpotP& spot) {
    a->x = spot->x;
    a->y = spot->y;
    a->visible = true;
}

void OSimTrips::placeAt(const OActorP& a, const OSpotP& spot) {
    showAt(a, spot);
    a->state = QStringLiteral("arrived");
    a->target = spot;
    a->spot = spot;
    a->dir = spot->dir;
    if (!spot->transient) claim(*spot, *a);
}

void OSimTrips::leaveSpot(const OActorP& a) {
    if (!a->spot) return;
    OSpot& s = *a->spot;
    // The claim is cleared only if it is still this actor's, since another actor may have claimed
    // the spot in the meantime.
    if (s.claimedBy && *s.claimedBy == OSim::claimId(*a)) s.claimedBy.reset();
    if (s.chair) {
        s.chair->hidden = false;
        s.chair->frame = 4;
        const double sign = sim_.rng.coin() ? -1 : 1;
        const double r = sim_.rng.next();
        // `spin` is the number of frames the chair still has to turn, and OSim::update uses up 14
        // a second. A spin of 6 is three quarters of an eight-frame turn and lasts about 0.43
        // seconds.
        s.chair->spin = sign * (6 + 6 * r);
    }
    if (s.monitor) s.monitor->screen = QStringLiteral("off");
    a->spot.reset();
    a->seated = false;
    a->chair = nullptr;
}

// Takes a snapshot of the visible actors that are not walking; walkers are left out because they
// will have moved on. The returned function shares ownership of the table, so it stays valid after
// this call, and its key x + y * W has to match world.idx.
OPathfinder::ExtraCost OSimTrips::occupiedCost(const OActor* a) const {
    auto taken = std::make_shared<QHash<int, double>>();
    for (const OActorP& o : sim_.actors) {
        if (o.get() == a || !o->visible || o->state == u"walking") continue;
        const QPoint p = sim_.tileOf(o->x, o->y);
        taken->insert(sim_.world.idx(p.x(), p.y()), 6.0);
    }
    const int W = sim_.world.W;
    return [taken, W](int x, int y) { return taken->value(x + y * W, 0.0); };
}

void OSimTrips::standArrive(const OActorP& a) {
    const QString k = a->spot ? a->spot->kind : QString();
    a->pose = k == u"cafe_sit" || k == u"coffee" ? QStringLiteral("drink") : k == u"terrace" ? QStringLiteral("phone") : QStringLiteral("stand");
}

void OSimTrips::seatedArrive(const OActorP& a) {
    const OIntentP intent = a->intent;
    const OSpotP spot = a->spot;
    if (!spot) return;
    const QString ik = intent ? intent->kind : QString();
    if (spot->monitor) {
        if (ik == u"work" || ik == u"recent") spot->monitor->screen = intent->what.value_or(QStringLiteral("task"));
        else spot->monitor->screen = a->kind == u"person" ? QStringLiteral("recent") : QStringLiteral("idle");
    }
    const QString& k = spot->kind;
    // Only a fabwork spot sets benchKind, so the value from an earlier station is dropped
    // everywhere else.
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
    // This case comes last because it overrides the pose and screen chosen above.
    if (a->kind == u"person" && ik == u"present" && sim_.fabOn() && sim_.behaviour().roleOf(*a) == u"office" &&
        a->data.value(QLatin1String("department_id")).isDouble() && a->data.value(QLatin1String("department_id")).toDouble() == 1) {
        if (k == u"desk") {
            a->pose = QStringLiteral("type");
            if (spot->monitor) spot->monitor->screen = QStringLiteral("cad");
        } else if (k == u"bench") {
            a->pose = QStringLiteral("stand");
        }
    }
}

void OSimTrips::talkArrive(const OActorP& a) {
    a->pose = QStringLiteral("stand");
    const OActorP p = a->intent ? a->intent->partner : nullptr;
    // The first of the pair to land finds its partner still on the way and just stands. The second
    // one turns both and gives them the same start time; the key check makes sure both still
    // belong to the same talk.
    if (p && p->state == u"arrived" && p->intent && p->intent->key == a->intent->key) {
        faceEach(*a, *p);
        a->talkSince = sim_.t;
        p->talkSince = sim_.t;
    }
}

void OSimTrips::faceTo(OActor& a, const OActor& other) {
    const double h = other.x - a.x, v = other.y - a.y;
    if (std::abs(h) >= std::abs(v)) a.dir = h > 0 ? QStringLiteral("right") : QStringLiteral("left");
    else a.dir = v > 0 ? QStringLiteral("down") : QStringLiteral("up");
}

void OSimTrips::faceEach(OActor& a, OActor& b) {
    // Less than 4 pixels apart sideways counts as one above the other. With a at (100, 50) and b
    // at (103, 80), a looks down and b up; with b at (110, 80) they look right and left, although
    // the vertical gap is larger.
    if (std::abs(b.x - a.x) < 4) {
        a.dir = b.y > a.y ? QStringLiteral("down") : QStringLiteral("up");
        b.dir = b.y < a.y ? QStringLiteral("down") : QStringLiteral("up");
        return;
    }
    a.dir = b.x > a.x ? QStringLiteral("right") : QStringLiteral("left");
    b.dir = b.x < a.x ? QStringLiteral("right") : QStringLiteral("left");
}

}  // namespace quilta::office
