// The live work layer: construction on a world, the document handed to the section steps, the
// figures' records and the figure operations the steps share.
#include "office/live/live_layer.h"

#include "office/live/live_figures.h"

#include "office/live/live_text_p.h"
#include "office/sim/sim_elevators.h"
#include "office/sim/sim_trips.h"

#include "core/base/stable_hash.h"

#include <algorithm>
#include <cmath>

namespace quilta::office {

using namespace livetext;

namespace {

OSpotP liveSpot(ORoom* room, int tx, int ty, double x, double y, const QString& dir) {
    return OSpot::make(QStringLiteral("floor"), room, tx, ty, x, y, dir);
}

// A list whose entries must be maps: a list of another kind goes, entries of another kind go.
void liveCleanList(QJsonObject& obj, const char* key, const QString& where, QStringList& problems) {
    const QJsonValue v = obj.value(QLatin1String(key));
    if (oIsNone(v)) return;
    if (!v.isArray()) {
        problems << QStringLiteral("%1 \"%2\" is not a list").arg(where, QLatin1String(key));
        obj.remove(QLatin1String(key));
        return;
    }
    QJsonArray kept;
    for (const QJsonValue& e : v.toArray()) {
        if (e.isObject()) kept.append(e);
        else problems << QStringLiteral("an entry of %1 \"%2\" that is not a map was left out").arg(where, QLatin1String(key));
    }
    obj.insert(QLatin1String(key), kept);
}

// A value that must be a map when present.
void liveCleanMap(QJsonObject& obj, const char* key, const QString& where, QStringList& problems) {
    const QJsonValue v = obj.value(QLatin1String(key));
    if (oIsNone(v) || v.isObject()) return;
    problems << QStringLiteral("%1 \"%2\" is not a map").arg(where, QLatin1String(key));
    obj.remove(QLatin1String(key));
}

// Cleans every map of a list with `each`.
template <class F>
void liveCleanEach(QJsonObject& obj, const char* key, F each) {
    // Run liveCleanList on the same key first: toObject() would turn an entry that is not a map
    // into an empty map here. Qt's JSON values are copies, so each cleaned entry and then the list
    // itself must be written back.
    QJsonArray list = obj.value(QLatin1String(key)).toArray();
    if (list.isEmpty()) return;
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject e = list.at(i).toObject();
        each(e);
        list.replace(i, e);
    }
    obj.insert(QLatin1String(key), list);
}

// The section of the document: a missing one is empty, one that is not a map is left out.
std::optional<QJsonObject> liveSection(const QJsonObject& doc, const char* key, QStringList& problems) {
    const QJsonValue v = doc.value(QLatin1String(key));
    // An empty section and no section differ for apply(): with an empty one the step still runs
    // and sees no items, with nullopt it is skipped and its figures stay as they were.
    if (oIsNone(v)) return QJsonObject();
    if (!v.isObject()) {
        problems << QStringLiteral("section \"%1\" is not a map and was not applied").arg(QLatin1String(key));
        return std::nullopt;
    }
    return v.toObject();
}

void liveCleanVps(QJsonObject& vps, QStringList& p) {
    liveCleanList(vps, "tasks", QStringLiteral("vps"), p);
    liveCleanList(vps, "recent", QStringLiteral("vps"), p);
    liveCleanMap(vps, "slots", QStringLiteral("vps"), p);
    liveCleanEach(vps, "tasks", [&](QJsonObject& t) { liveCleanMap(t, "work", QStringLiteral("a task's"), p); });
}

void liveCleanBuilds(QJsonObject& b, QStringList& p) {
    liveCleanList(b, "machines", QStringLiteral("builds"), p);
    liveCleanList(b, "recent", QStringLiteral("builds"), p);
    liveCleanMap(b, "queues", QStringLiteral("builds"), p);
    liveCleanMap(b, "totals", QStringLiteral("builds"), p);
    liveCleanEach(b, "machines", [&](QJsonObject& m) {
        liveCleanList(m, "running", QStringLiteral("a machine's"), p);
        liveCleanList(m, "emulators", QStringLiteral("a machine's"), p);
        liveCleanMap(m, "build", QStringLiteral("a machine's"), p);
        liveCleanMap(m, "emu", QStringLiteral("a machine's"), p);
    });
    // The nested lists are cleaned on a copy that replaces the original. The test for the key
    // avoids adding "queues" to a section that came without it.
    if (b.contains(QLatin1String("queues"))) {
        QJsonObject q = b.value(QLatin1String("queues")).toObject();
        liveCleanList(q, "build", QStringLiteral("the queues'"), p);
        liveCleanList(q, "emu", QStringLiteral("the queues'"), p);
        b.insert(QLatin1String("queues"), q);
    }
}

void liveCleanReception(QJsonObject& r, QStringList& p) {
    liveCleanList(r, "serving", QStringLiteral("reception"), p);
    liveCleanList(r, "waiting", QStringLiteral("reception"), p);
    liveCleanMap(r, "totals", QStringLiteral("reception"), p);
    const QJsonValue ids = r.value(QLatin1String("attendants"));
    if (oIsNone(ids)) return;
    if (!ids.isArray()) {
        p << QStringLiteral("reception \"attendants\" is not a list");
        r.remove(QLatin1String("attendants"));
        return;
    }
    // Attendants are plain numbers, so liveCleanList, which keeps maps, would drop them; they get
    // a loop of their own.
    QJsonArray kept;
    for (const QJsonValue& e : ids.toArray()) {
        if (e.isDouble() && std::isfinite(e.toDouble())) kept.append(e);
        else p << QStringLiteral("an attendant that is not a number was left out");
    }
    r.insert(QLatin1String("attendants"), kept);
}

}  // namespace

quint32 liveFnv(const QString& text) { return fnv1a32Utf8(text); }

// The steps receive a layer still under construction, which works because their constructors just
// store the reference. `presence` is given the member `tr`, not the parameter `t` that was moved
// from, and relies on `tr` being declared before it. Its clock callback captures `this`, so the
// layer must stay at its address.
OLiveLayer::OLiveLayer(OSim& s, OTr t, OLiveConfetti c, OLiveFeed f, OWallNow n)
    : sim(s),
      tr{std::move(t)},
      onFeed(std::move(f)),
      confetti(std::move(c)),
      now(std::move(n)),
      presence(s, tr, [this] { return wallNow(); }),
      taskFigures_(std::make_unique<OLiveTaskFigures>(*this)),
      buildFigures_(std::make_unique<OLiveBuildFigures>(*this)),
      receptionFigures_(std::make_unique<OLiveReceptionFigures>(*this)) {
    OWorld& world = sim.world;
    for (const ORoom& r : world.rooms)
        if (r.key.startsWith(QLatin1String("saas:"))) productRooms.emplace_back(r.key, r.key.mid(5));

    if (ORoom* server = world.roomOf(QStringLiteral("server"))) {
        // The benches keep plain pointers into world.objs, so those objects must not move or be
        // destroyed while the layer uses them.
        std::vector<OObj*> racks;
        for (OObj& o : world.objs)
            if (o.kind == u"rack" && o.room == server) racks.push_back(&o);
        static constexpr int kCells[4][2] = {{41, 1}, {41, 5}, {44, 1}, {44, 5}};  // (row, column)
        for (const auto& cell : kCells) {
            const int row = cell[0], col = cell[1];
            OLiveBench bench;
            for (OObj* r : racks) {
                // Turns a rack's depth in pixels into a tile row: depth 671 gives 672 / 16 - 1 =
                // 41, which matches the first bench. That bench starts at column 1 and spans three
                // tiles, so it takes racks with x from 16 up to but not including 64.
                const int depthRow = int(std::round((r->depth + 1) / 16.0)) - 1;
                if (depthRow == row && col * 16 <= r->x && r->x < (col + 3) * 16) bench.racks.push_back(r);
            }
            // The places lie one row below the racks and face up to them. For the bench at row 41,
            // column 1 they are tiles 1 to 3 of row 42, at x 24, 40 and 56 and y 683.
            for (int k = 0; k < 3; ++k)
                bench.spots.push_back(liveSpot(server, col + k, row + 1, 16.0 * (col + k) + 8, 16.0 * (row + 1) + 11, QStringLiteral("up")));
            benches.push_back(std::move(bench));
        }
        ORoom* corridor = world.roomOf(QStringLiteral("corridor2"));
        if (!corridor) corridor = server;
        // Built from the head of the queue backwards: column 8 comes first and faces down, the
        // others face right towards it. The build step takes places by index, so a tile that is
        // not walkable closes the gap and shortens the queue instead of leaving a hole.
        for (int c = 8; c >= 1; --c)
            if (world.walkable(c, 36))
                queueSpots.push_back(liveSpot(corridor, c, 36, 16.0 * c + 8, 587, c == 8 ? QStringLiteral("down") : QStringLiteral("right")));
    }

    if (ORoom* lobby = world.roomOf(QStringLiteral("lobby"))) {
        const QString down = QStringLiteral("down"), up = QStringLiteral("up");
        attendantSeats = {liveSpot(lobby, 69, 8, 1112, 134, down), liveSpot(lobby, 71, 8, 1144, 134, down)};
        servingSpots = {liveSpot(lobby, 70, 10, 1128, 171, up), liveSpot(lobby, 69, 10, 1112, 171, up), liveSpot(lobby, 71, 10, 1144, 171, up)};
        for (const OSpotP& sp : sim.trips().spotsIn(QStringLiteral("lobby")))
            if (sp->kind == u"recepsofa") lobbySofas.push_back(sp);
        // Orders the sofa places row by row and from left to right, so the list does not depend on
        // the order in which spotsIn returns them.
        std::stable_sort(lobbySofas.begin(), lobbySofas.end(),
                         [](const OSpotP& a, const OSpotP& b) { return a->ty != b->ty ? a->ty < b->ty : a->tx < b->tx; });
        static constexpr int kFloorTiles[8][2] = {{69, 11}, {70, 11}, {71, 11}, {69, 12}, {70, 12}, {71, 12}, {72, 12}, {72, 11}};
        for (const auto& tile : kFloorTiles)
            if (world.walkable(tile[0], tile[1]))
                lobbyFloor.push_back(liveSpot(lobby, tile[0], tile[1], 16.0 * tile[0] + 8, 16.0 * tile[1] + 11, up));
    }

    sim.onTaskIntent = [this](const OActorP& a) { arrived(a); };
    sim.onTick = [this](double dt, double t) { tick(dt, t); };
}

// Both hooks capture `this`, so they must be cleared before the layer is gone or the next tick
// would call into a destroyed object. The simulation therefore has to outlive the layer.
OLiveLayer::~OLiveLayer() {
    sim.onTaskIntent = nullptr;
    sim.onTick = nullptr;
}

// The clock passed in wins, then the simulation's, then the system's. The last two count
// milliseconds and are divided, so 1500 ms becomes 1.5 s.
double OLiveLayer::wallNow() const {
    if (now) return now();
    if (sim.clock) return double(sim.clock().toMSecsSinceEpoch()) / 1000.0;
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

OActorP OLiveLayer::figureOf(const QString& key) const {
    for (const auto& [k, a] : actors)
        if (k == key) return a;
    return nullptr;
}

OActorP OLiveLayer::attendantOf(qint64 uid) const {
    for (const auto& [id, a] : attendants)
        if (id == uid) return a;
    return nullptr;
}

// An expired record counts as none, even before it is erased. The pointer survives the adding of
// other figures, because unordered_map does not move its elements, but not the erasing of this
// record.
OLiveFigure* OLiveLayer::figureData(const OActor& actor) {
    const auto it = records_.find(&actor);
    return it == records_.end() || it->second.actor.expired() ? nullptr : &it->second.record;
}

const OLiveFigure* OLiveLayer::figureData(const OActor& actor) const {
    const auto it = records_.find(&actor);
    return it == records_.end() || it->second.actor.expired() ? nullptr : &it->second.record;
}

OLiveFigure& OLiveLayer::adopt(const OActorP& actor, OLiveFigure record) {
    // A new character may get the address of one that is gone, whose record can still be in the
    // map. insert_or_assign replaces that record; a plain insert would keep the old one.
    Held& held = records_.insert_or_assign(actor.get(), Held{actor, std::move(record)}).first->second;
    return held.record;
}

void OLiveLayer::forgetGoneRecords() {
    std::erase_if(records_, [](const auto& entry) { return entry.second.actor.expired(); });
}

void OLiveLayer::forgetRemoved() {
    // Once a removed figure is out of the list, figureOf no longer finds it, so a job that returns
    // under the same key gets a new figure. The record is not touched here; it expires with the
    // character.
    std::erase_if(actors, [](const std::pair<QString, OActorP>& e) { return e.second->removed; });
}

QStringList OLiveLayer::apply(const QJsonObject& doc) {
    QStringList problems;
    const QJsonValue v = doc.value(QLatin1String("view"));
    view = oIsNone(v) ? QStringLiteral("none") : oText(v);

    // Every section is checked and cleaned before any step runs, so a step sees a whole section.
    std::optional<QJsonObject> vpsSec = liveSection(doc, "vps", problems);
    std::optional<QJsonObject> buildSec = liveSection(doc, "builds", problems);
    std::optional<QJsonObject> recepSec = liveSection(doc, "reception", problems);
    std::optional<QJsonObject> frontSec = liveSection(doc, "fronts", problems);
    const std::optional<QJsonObject> occSec = liveSection(doc, "occupancy", problems);
    if (vpsSec) liveCleanVps(*vpsSec, problems);
    if (buildSec) liveCleanBuilds(*buildSec, problems);
    if (recepSec) liveCleanReception(*recepSec, problems);
    if (frontSec) liveCleanList(*frontSec, "flash", QStringLiteral("fronts"), problems);

    if (vpsSec) taskFigures_->apply(*vpsSec);
    if (buildSec) buildFigures_->apply(*buildSec);
    // The reception step needs both sections, so a "fronts" that is not a map holds back the
    // reception too. A missing one does not, since it counts as empty.
    if (recepSec && frontSec) receptionFigures_->apply(*recepSec, *frontSec);
    if (occSec) problems << presence.apply(*occSec);
    loaded = true;
    offline = false;
    return problems;
}

OActorP OLiveLayer::make(const QString& key, const QString& kind, const QJsonObject& data, const QString& charId,
                        const QString& name, bool instant, const QString& roomKey) {
    // The mask keeps the low 30 bits of the hash, so the id is never negative and stays below
    // 1,073,741,824. Two keys may share an id; figures are told apart by key.
    OActorP actor = sim.makeTask(qint64(liveFnv(key) & 0x3FFFFFFFu), data, charId);
    actor->name = name;
    adopt(actor, OLiveFigure(key, kind, data));
    // An existing entry is replaced in its place, so a key appears once in `actors` and the order
    // of the list holds.
    if (const auto it = std::find_if(actors.begin(), actors.end(), [&](const auto& e) { return e.first == key; }); it != actors.end())
        it->second = actor;
    else actors.emplace_back(key, actor);
    // An instant figure becomes visible but has no place yet; the caller has to follow up with
    // moveTo.
    if (instant) {
        actor->visible = true;
        return actor;
    }
    auto intent = std::make_shared<OIntent>();
    intent->kind = QStringLiteral("vps");
    intent->key = QStringLiteral("vps:") + key;
    intent->room = roomKey;
    sim.elevators().arriveByElevator(actor, intent);
    // Relies on adopt() having run above, since figureData would otherwise return null. The value
    // tells moveTo to hold back a walk until the figure has arrived.
    figureData(*actor)->target = QStringLiteral("arriving");
    return actor;
}

void OLiveLayer::moveTo(const OActorP& actor, const OSpotP& spot, bool instant, const QString& pose) {
    if (instant) {
        sim.trips().placeAt(actor, spot);
        actor->pose = pose;
        return;
    }
    OLiveFigure* v = figureData(*actor);
    // A walk starts at once unless the character is in an elevator trip or still marked
    // "arriving". The build step overwrites that mark with its target key before it calls here, so
    // for its new figures `ride` and `rideIn` alone decide.
    if (!actor->ride && !actor->rideIn && (!v || v->target != u"arriving")) {
        sim.trips().goTo(actor, spot, [pose, dir = spot->dir](const OActorP& c) {
            c->pose = pose;
            c->dir = dir;
        });
        return;
    }
    // One move is remembered, so a newer one replaces it and the figure later heads for its latest
    // place.
    if (v) v->deferred = OLiveDeferred{spot, pose};
}

// A red "!" rising over a figure whose task or build failed.
void OLiveLayer::alarm(const OActorP& actor) {
    OParticle note;
    note.kind = QStringLiteral("note");
    note.x = actor->x - 1;
    note.y = actor->y - 36;
    note.vy = -8;
    note.life = 1.6;
    note.gravity = 0;
    note.fade = 0.6;
    note.alpha = 1;
    note.wobble = 0;
    note.color = QStringLiteral("#ff6b5a");
    note.text = QStringLiteral("!");
    sim.emitParticle(std::move(note));
}

void OLiveLayer::balloon(const OActorP& actor, const QString& text, const QString& style, double seconds) {
    actor->bubble = text;
    actor->bubbleKind = style;
    // The end is in simulation time: 6 seconds at t = 100 gives 106. Zero or less is stored as 0,
    // not as a time already reached.
    actor->bubbleUntil = seconds > 0 ? sim.t + seconds : 0;
}

void OLiveLayer::later(const OActorP& actor, OActorFn action, double seconds) {
    // The entry shares ownership of the character, which therefore stays alive until the entry is
    // dropped. The delay counts in simulation time, not wall time.
    delayed.push_back({sim.t + seconds, actor, std::move(action)});
}

void OLiveLayer::feed(const QString& textKey, const QString& name, const QJsonObject& record, const QString& color) {
    // A line is told once per text key, item and end time. The start and the finish of one build
    // differ in the text key and both appear, while the same finish reported by two loops or by
    // several documents appears once.
    const QString feedKey = textKey + u':' + str(record, "key", QStringLiteral("null")) + u':' + str(record, "ended");
    if (!fed.insert(feedKey)) return;
    const QString reason = str(record, "reason");
    // A reason selects its own text, for example "timeout" asks for "ov3_reason_timeout". Without
    // one, `r` is passed as an empty string.
    const QString r = reason.isEmpty() ? QString() : this->tr(QStringLiteral("ov3_reason_") + reason, {});
    if (onFeed) onFeed(this->tr(textKey, {{QStringLiteral("name"), name}, {QStringLiteral("r"), r}}), color);
}

}  // namespace quilta::office
