// The live and world documents: who is on duty and present, what happened, how the factory runs.
#include "office/sim/office_sim.h"
#include "office/sim/sim_behaviour.h"
#include "office/sim/sim_elevators.h"
#include "office/sim/sim_trips.h"
#include "office/sim/sim_json_p.h"

#include "office/art/office_errors.h"
#include "office/world/office_json.h"

#include <algorithm>
#include <set>

namespace quilta::office {

using namespace simjson;

// Takes in a new live document and brings the cast into line with it: agents are made, refreshed
// or removed here, people in syncActors, and new events are announced last, when intents have been
// updated. Malformed entries are skipped and described in the returned list instead of failing the
// whole document.
QStringList OSim::applyData(const QJsonObject& doc) {
    QStringList problems;
    // Read before liveApplied is set below: the first document puts people in place and stays
    // quiet about its events.
    const bool first = !liveApplied;
    live = doc;
    lastEvent.clear();

    const std::vector<QJsonObject> events = objectList(live, "events", &problems);
    for (const QJsonObject& e : events) {
        const qint64 uid = intOr(e.value(QLatin1String("agent_uid")), 0);
        const auto held = lastEvent.find(uid);
        // The latest created_at wins and a tie keeps the earlier entry. The stamps are compared as
        // text, so they have to sort in time order as written.
        if (held != lastEvent.end() &&
            !(oText(e.value(QLatin1String("created_at"))) > oText(held->second.value(QLatin1String("created_at")))))
            continue;
        lastEvent[uid] = e;
    }

    for (const QJsonObject& p : objectList(live, "people", &problems))
        if (!p.value(QLatin1String("id")).isDouble()) problems << QStringLiteral("a person without a numeric \"id\" was skipped");

    std::set<qint64> seen;
    for (const QJsonObject& entry : objectList(live, "agents", &problems)) {
        const QJsonValue u = entry.value(QLatin1String("uid"));
        if (!u.isDouble()) {
            problems << QStringLiteral("an agent without a numeric \"uid\" was skipped");
            continue;
        }
        const qint64 uid = qint64(u.toDouble());
        seen.insert(uid);
        auto it = agents.find(uid);
        // A known agent keeps its actor, and with it its place and routine; just the data and name
        // are replaced.
        OActorP a = it != agents.end() ? it->second : makeActor(QStringLiteral("agent"), uid, entry);
        a->data = entry;
        a->name = textOr(entry.value(QLatin1String("name")), QString());
    }
    const std::vector<OActorP> snapshot = actors;
    for (const OActorP& a : snapshot)
        if (a->kind == u"agent" && !seen.count(a->id)) removeActor(a);

    syncActors(first, false);

    for (const QJsonObject& e : events) {
        const QString key = oText(e.value(QLatin1String("event_key")));
        // Keys are recorded before the first-document test, so the backlog at start is marked as
        // seen without printing or feed entries.
        const bool isNew = seenEvents.insert(key);
        if (!isNew || first) continue;
        const qint64 uid = intOr(e.value(QLatin1String("agent_uid")), -1);
        auto it = agents.find(uid);
        if (it == agents.end()) continue;
        const OActorP a = it->second;
        printFor(a);
        pushFeed(QStringLiteral("event"), a, nullptr, e);
    }
    liveApplied = true;
    return problems;
}

// Replaces the world document and the factory data drawn from it. Workers and station counts are
// emptied before the factory is checked, so a document with no usable factory leaves no old
// figures behind.
QStringList OSim::applyWorld(const QJsonObject& doc) {
    QStringList problems;
    worldDoc = doc;
    fabWorkers.clear();
    for (const OFabStation& st : world.fab.stations)
        if (st.room) st.room->counts.reset();
    const QJsonValue f = doc.value(QLatin1String("factory"));
    if (world.fab.available && f.isObject() && oIsTrue(f.toObject().value(QLatin1String("available"))) &&
        !isFalse(f.toObject().value(QLatin1String("ok")))) {
        const QJsonObject factory = f.toObject();
        for (const QJsonObject& w : objectList(factory, "workers", &problems)) {
            const QJsonValue u = w.value(QLatin1String("uid"));
            // A missing uid or a stale worker is skipped silently; a uid that is there but is not
            // a number gets reported.
            if (oIsNone(u) || oIsTrue(w.value(QLatin1String("stale")))) continue;
            if (!u.isDouble()) {
                problems << QStringLiteral("a worker with a non-numeric \"uid\" was skipped");
                continue;
            }
            fabWorkers[qint64(u.toDouble())] = w;
        }
        QHash<QString, QJsonObject> byKey;
        for (const QJsonObject& p : objectList(factory, "processes", &problems))
            byKey.insert(oText(p.value(QLatin1String("key"))), p);
        for (const OFabStation& st : world.fab.stations) {
            if (!st.room || !st.process) continue;
            const auto it = byKey.constFind(oText(st.process->value(QLatin1String("key"))));
            if (it == byKey.constEnd()) continue;
            const QJsonValue c = it->value(QLatin1String("counts"));
            QJsonObject counts = c.isObject() ? c.toObject() : QJsonObject();
            counts.insert(QLatin1String("proc"), *it);
            st.room->counts = counts;
        }
    }
    // Without a live document there is nobody to match yet. The second argument is true just for
    // the first world with the factory on, which is why fabSeen is set after this call.
    if (liveApplied) syncActors(false, fabSeen ? false : fabOn());
    if (fabOn()) fabSeen = true;
    return problems;
}

// Works in a fixed order: gather who is present, create and refresh them, send the others out,
// assign homes, then decide and apply intents. Homes come before intents because hidden actors are
// placed at home. The two flags mark loads where new people are put in place at once instead of
// coming in.
std::map<qint64, QJsonObject> OSim::syncActors(bool first, bool fabFirstOn) {
    // Present people in the order of the live list, then the workers.
    std::vector<qint64> order;
    std::map<qint64, QJsonObject> present;
    const std::vector<QJsonObject> livePeople = objectList(live, "people", nullptr);
    for (const QJsonObject& p : livePeople) {
        const QJsonValue idv = p.value(QLatin1String("id"));
        if (!idv.isDouble()) continue;  // reported by applyData
        const qint64 id = qint64(idv.toDouble());
        // The first entry for an id wins, and order keeps the sequence of the list, which the map,
        // sorted by id, would lose.
        if (oIsTrue(p.value(QLatin1String("present"))) && !present.count(id)) {
            present[id] = p;
            order.push_back(id);
        }
    }
    if (fabOn()) {
        const QJsonObject factory = worldDoc->value(QLatin1String("factory")).toObject();
        for (const QJsonObject& w : objectList(factory, "workers", nullptr)) {
            const QJsonValue u = w.value(QLatin1String("uid"));
            if (!u.isDouble() || oIsTrue(w.value(QLatin1String("stale")))) continue;
            const qint64 uid = qint64(u.toDouble());
            if (present.count(uid)) continue;
            // A worker at a station counts as present even if the live list says otherwise. The
            // record is layered: defaults, then the live entry for that id, then present and
            // attendance, which have to come last to override the live values.
            QJsonObject rec{{QStringLiteral("id"), uid}, {QStringLiteral("department_id"), 1}};
            const QJsonValue name = w.value(QLatin1String("name"));
            if (!name.isUndefined()) rec.insert(QLatin1String("name"), name);
            for (auto it = livePeople.rbegin(); it != livePeople.rend(); ++it) {
                const QJsonValue idv = it->value(QLatin1String("id"));
                if (idv.isDouble() && idv.toDouble() == double(uid)) {
                    for (auto k = it->begin(); k != it->end(); ++k) rec.insert(k.key(), k.value());
                    break;
                }
            }
            rec.insert(QLatin1String("present"), true);
            rec.insert(QLatin1String("attendance"),
                       QJsonObject{{QStringLiteral("state"), QStringLiteral("working")}, {QStringLiteral("source"), QStringLiteral("process")}});
            rec.insert(QLatin1String("offClock"), true);
            present[uid] = rec;
            order.push_back(uid);
        }
    }

    for (qint64 id : order) {
        const QJsonObject& rec = present[id];
        auto it = people.find(id);
        OActorP a;
        if (it != people.end()) {
            a = it->second;
        } else {
            a = makeActor(QStringLiteral("person"), id, rec);
            // Set when the actor is made, so newcomers after the opening load come in by elevator
            // or gate, while people already known are left as they are.
            a->entering = !(first || fabFirstOn);
        }
        a->data = rec;
        a->name = textOr(rec.value(QLatin1String("name")), QString());
    }

    std::vector<OActorP> snapshot = actors;
    for (const OActorP& a : snapshot) {
        // The leaving flag is set as the exit starts, so the next document does not start it a
        // second time.
        if (a->kind == u"person" && !present.count(a->id) && !a->leaving) {
            a->leaving = true;
            elevators_->leaveBuilding(a);
        }
    }

    bool needHomes = first || fabFirstOn;
    // One actor without a home is enough to deal the homes again for the whole cast.
    for (const OActorP& a : actors)
        if (!a->leaving && a->kind != u"task" && !a->home) needHomes = true;
    if (needHomes) assignHomes();

    snapshot = actors;
    for (const OActorP& a : snapshot) {
        if (a->leaving || a->kind == u"task" || a->removed) continue;
        const OIntentP intent = a->kind == u"agent" ? behaviour_->decideAgent(a) : behaviour_->decidePerson(a);
        // An actor inside the elevators between two floors is on its way, not off stage: placing
        // it at home would show it twice (at home, then stepping out of the car).
        if (!a->visible && !a->ride) {
            if (a->entering) {
                // Newcomers bound for the factory use its gate: fabrest qualifies by its prefix, a
                // factory break outside through viaFactory. The intent is handed to the arrival,
                // so it is not applied here.
                const bool viaGate = a->kind == u"person" &&
                                     ((intent->room && intent->room->startsWith(u"fab")) || intent->viaFactory);
                if (viaGate) elevators_->arriveAtFactory(a, intent);
                else elevators_->arriveByElevator(a, intent);
                continue;
            }
            OSpotP at = a->home ? a->home : trips_->floorSpot(intent->room.value_or(QStringLiteral("hub")));
            a->x = at->x;
            a->y = at->y;
            a->visible = true;
            a->intent.reset();
        }
        // An unchanged key normally means nothing to do. When the factory first comes on, homes
        // have just been dealt again, so a person whose key is still present may need sending to a
        // new one.
        const bool apply = !a->intent || a->intent->key != intent->key ||
                           (fabFirstOn && a->kind == u"person" && intent->kind == u"present" && a->home &&
                            a->home != a->spot && a->state == u"arrived");
        if (!apply) continue;
        if (a->routine && intent->kind == u"idle" && a->intent && a->intent->kind == u"idle") continue;
        if (fabFirstOn && a->kind == u"person" && a->visible && !a->ride && !a->rideIn) {
            const bool sideFab = (intent->room && intent->room->startsWith(u"fab")) || intent->viaFactory;
            // The factory side starts at x 2048 and ends above y 816. A person at x 600 whose room
            // is fabrest is on the wrong side, so it is set down there at once; the old path is
            // dropped, or it would be followed from the new place.
            const bool inFab = a->x >= 2048 && a->y < 816;
            if (sideFab != inFab) {
                trips_->leaveSpot(a);
                QString room = intent->room.value_or(QStringLiteral("fabrest"));
                if (room == u"outside") room = QStringLiteral("fabentry");
                const OSpotP s = trips_->floorSpot(room);
                a->x = s->x;
                a->y = s->y;
                a->visible = true;
                a->state = QStringLiteral("arrived");
                a->path.clear();
            }
        }
        behaviour_->applyIntent(a, intent);
    }

    // A second pass for people whose new home was still occupied when their turn came; now that
    // the others have been handled, it may be free.
    if (fabFirstOn) {
        snapshot = actors;
        for (const OActorP& a : snapshot) {
            if (a->kind != u"person" || a->leaving || !a->intent || a->intent->kind != u"present") continue;
            if (!a->home || a->home == a->spot || a->home == a->target || !spotFree(*a->home, *a)) continue;
            behaviour_->applyIntent(a, a->intent);
        }
    }
    return present;
}

// Deals out homes from scratch, by id, so the order of actors does not matter. Agents choose
// before people, and taken keeps a spot from going to two. Whoever finds nothing left has a null
// home.
void OSim::assignHomes() {
    for (const OSpotP& s : world.spots) s->homeOf.reset();
    QSet<const OSpot*> taken;
    const auto homeFor = [&](const OActorP& a, const QString& roomKey, std::initializer_list<const char16_t*> kinds) {
        // The kinds are a ranking: a free spot of the first kind anywhere in the room beats one of
        // the second.
        for (const char16_t* kind : kinds) {
            for (const OSpotP& s : trips_->spotsIn(roomKey)) {
                if (s->kind != QStringView(kind) || taken.contains(s.get())) continue;
                taken.insert(s.get());
                s->homeOf = a;
                return s;
            }
        }
        return OSpotP();
    };
    const auto byId = [this](const QString& kind) {
        std::vector<OActorP> list;
        for (const OActorP& a : actors)
            if (a->kind == kind) list.push_back(a);
        std::stable_sort(list.begin(), list.end(), [](const OActorP& x, const OActorP& y) { return x->id < y->id; });
        return list;
    };
    for (const OActorP& a : byId(QStringLiteral("agent"))) {
        QString room = QStringLiteral("dept:") + oText(a->data.value(QLatin1String("base_department_id")));
        if (!world.roomOf(room)) room = QStringLiteral("dept:15");
        OSpotP home = homeFor(a, room, {u"desk"});
        if (!home) home = homeFor(a, QStringLiteral("dept:15"), {u"desk"});
        if (!home) home = homeFor(a, QStringLiteral("cascade"), {u"desk"});
        a->home = home;
    }
    const bool fab = fabOn();
    for (const OActorP& a : byId(QStringLiteral("person"))) {
        const QString role = fab ? behaviour_->roleOf(*a) : QString();
        if (role == u"floor" || role == u"lead") {
            a->home = homeFor(a, QStringLiteral("fabrest"), {u"restseat"});
            continue;
        }
        const QJsonValue dept = a->data.value(QLatin1String("department_id"));
        QString room = QStringLiteral("dept:") + oText(dept);
        if (!world.roomOf(room)) room = QStringLiteral("hub");
        // With the factory off the role is empty, so departments 1 and 2 look for a bench first;
        // with it on, an office role there looks for a desk first.
        const bool benchFirst = role != u"office" && dept.isDouble() && (dept.toDouble() == 1 || dept.toDouble() == 2);
        a->home = benchFirst ? homeFor(a, room, {u"bench", u"desk"}) : homeFor(a, room, {u"desk", u"bench"});
    }
}

ORoom* OSim::roomOfDept(const QJsonValue& id) const { return world.roomOf(QStringLiteral("dept:") + oText(id)); }

// Looks for a printer in the room of the agent's spot, or else its home room, and then in the hub.
// The printer runs even if the agent stays put: one who works, talks, has a routine or has no
// intent is not sent to it.
void OSim::printFor(const OActorP& a) {
    const QString room = a->spot && a->spot->room ? a->spot->room->key
                         : a->home && a->home->room ? a->home->room->key
                                                    : QStringLiteral("hub");
    OSpotP printer;
    for (const QString& key : {room, QStringLiteral("hub")}) {
        for (const OSpotP& s : trips_->spotsIn(key))
            if (s->kind == u"printer") {
                printer = s;
                break;
            }
        if (printer) break;
    }
    if (!printer || !printer->obj) return;
    printer->obj->printing = 1;
    if (!a->intent || a->intent->kind == u"work" || a->intent->kind == u"talk" || a->routine) return;
    // The end time of 0 keeps the errand open during the walk; arrival swaps in a routine that
    // ends 1.5 seconds later, which characterTail watches.
    a->routine = std::make_shared<ORoutine>(ORoutine{QStringLiteral("printer"), 0, nullptr});
    trips_->goTo(a, printer, [this](const OActorP& c) {
        c->pose = QStringLiteral("stand");
        c->routine = std::make_shared<ORoutine>(ORoutine{QStringLiteral("printer"), t + 1.5, nullptr});
        c->carrying = true;
    });
}

}  // namespace quilta::office
