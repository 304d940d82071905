// Decisions: what an agent or a person should be doing now, from the documents alone.
#include "office/sim/sim_behaviour.h"

#include "office/sim/office_sim.h"
#include "office/sim/sim_json_p.h"

#include "office/art/office_color.h"

namespace quilta::office {

using namespace simjson;

namespace {

// Builds the common part of a decision. The key is its identity: syncActors applies an intent
// again when the key differs from the current one, so a change that should move somebody has to
// show in the key.
OIntentP simIntent(const char16_t* kind, QString key, std::optional<QString> room) {
    auto i = std::make_shared<OIntent>();
    i->kind = QString::fromUtf16(kind);
    i->key = std::move(key);
    i->room = std::move(room);
    return i;
}

}  // namespace

QString OSimBehaviour::roomKeyOfHome(const OActor& a) const {
    return a.home && a.home->room ? a.home->room->key : QStringLiteral("hub");
}

// Chooses by rank: current work, then a recent conversation, then the latest event, then idling.
// The first match returns, so an agent listed as working is not drawn into a talk. Nothing in the
// simulation is changed, which lets syncActors and characterTail ask repeatedly.
OIntentP OSimBehaviour::decideAgent(const OActorP& ap) const {
    const OActor& a = *ap;
    const qint64 uid = a.id;
    const std::vector<QJsonObject> working = objectList(sim_.live, "working", nullptr);
    for (const QJsonObject& e : working) {
        if (!numEq(e.value(QLatin1String("agent_uid")), uid)) continue;
        const QString room = roomForWork(e, a);
        const QString kind = oText(e.value(QLatin1String("kind")));
        // The room is part of the key, so the same job moved to another room sends the agent
        // there.
        auto i = simIntent(u"work", QStringLiteral("work:") + oText(e.value(QLatin1String("key"))) + u':' + room, room);
        i->what = kind == u"ocr" ? QStringLiteral("ocr") : kind == u"report" ? QStringLiteral("report") : QStringLiteral("task");
        const QJsonValue req = e.value(QLatin1String("requester"));
        if (req.isObject()) i->requester = req.toObject();
        return i;
    }
    for (const QJsonObject& c : objectList(sim_.live, "conversations", nullptr)) {
        const QJsonValue av = c.value(QLatin1String("a"));
        const QJsonValue bv = c.value(QLatin1String("b"));
        const bool isA = numEq(av, uid);
        if (!isA && !numEq(bv, uid)) continue;
        // Written as a negated test so that an age that is not a number would be skipped, as one
        // above 45 minutes is.
        if (!(sim_.minutesAgo(c.value(QLatin1String("created_at"))) <= 45)) continue;
        // Both sides build the same key from the conversation, and characterTail compares the two
        // before it starts the talk.
        const QString key = QStringLiteral("talk:") + oText(c.value(QLatin1String("key")));
        if (sim_.doneTalks.contains(key)) continue;
        const QJsonValue other = isA ? bv : av;
        if (!other.isDouble()) continue;
        const auto it = sim_.agents.find(qint64(other.toDouble()));
        if (it == sim_.agents.end()) continue;
        const OActorP partner = it->second;
        bool busy = false;
        // Work outranks talk for the partner too; without this check the agent would go and wait
        // for someone who is kept at work.
        for (const QJsonObject& e : working) busy = busy || numEq(e.value(QLatin1String("agent_uid")), partner->id);
        if (busy) continue;
        auto i = simIntent(u"talk", key, std::nullopt);
        i->partner = partner;
        i->talk = c;
        return i;
    }
    const auto ev = sim_.lastEvent.find(uid);
    // An event counts for 15 minutes. Its own room is tried first, then its department, then the
    // agent's home if the world has no such department.
    if (ev != sim_.lastEvent.end() && sim_.minutesAgo(ev->second.value(QLatin1String("created_at"))) <= 15) {
        const QJsonObject& e = ev->second;
        const QJsonValue roomV = e.value(QLatin1String("room"));
        std::optional<QString> room;
        if (!oIsNone(roomV)) room = mapRoom(oText(roomV), e.value(QLatin1String("report_id")));
        if (!room) {
            const QString dept = QStringLiteral("dept:") + oText(e.value(QLatin1String("department_id")));
            room = sim_.world.roomOf(dept) ? dept : roomKeyOfHome(a);
        }
        auto i = simIntent(u"recent", QStringLiteral("recent:") + oText(e.value(QLatin1String("event_key"))) + u':' + *room, room);
        i->what = oText(e.value(QLatin1String("action"))) == u"ai_reply" ? QStringLiteral("chat") : QStringLiteral("recent");
        return i;
    }
    return simIntent(u"idle", QStringLiteral("idle"), roomKeyOfHome(a));
}

// Tries the entry's room, then its department, then the agent's home. A report goes through
// mapRoom with its ref_id; for other work, a room the world does not have is dropped.
QString OSimBehaviour::roomForWork(const QJsonObject& entry, const OActor& a) const {
    std::optional<QString> r;
    const QJsonValue room = entry.value(QLatin1String("room"));
    if (oText(entry.value(QLatin1String("kind"))) == u"report") {
        r = mapRoom(oIsNone(room) ? std::nullopt : std::optional<QString>(oText(room)), entry.value(QLatin1String("ref_id")));
    } else if (!oIsNone(room) && sim_.world.roomOf(oText(room))) {
        r = oText(room);
    }
    if (!r) {
        const QJsonValue dept = entry.value(QLatin1String("department_id"));
        if (!oIsNone(dept) && sim_.roomOfDept(dept)) r = QStringLiteral("dept:") + oText(dept);
    }
    return r ? *r : roomKeyOfHome(a);
}

// Turns a room name or a report into a room that exists, or nullopt so that the caller can fall
// back. The report_rooms entry wins over the room passed in. Names without a room of their own are
// folded together: a mapped dxc:7 that the world lacks becomes clients, or the first client room
// if there is no clients room.
std::optional<QString> OSimBehaviour::mapRoom(const std::optional<QString>& room, const QJsonValue& reportId) const {
    QString mapped;
    if (sim_.worldDoc) {
        const QJsonValue rr = sim_.worldDoc->value(QLatin1String("report_rooms"));
        if (rr.isObject()) mapped = textOr(rr.toObject().value(oText(reportId)), QString());
    }
    if (!mapped.isEmpty() && sim_.world.roomOf(mapped)) return mapped;
    if (mapped == u"saas" || room == u"saas") {
        if (sim_.world.roomOf(QStringLiteral("saaslobby"))) return QStringLiteral("saaslobby");
        return std::nullopt;
    }
    if (room == u"clients" || mapped.startsWith(u"dxc:")) {
        if (sim_.world.roomOf(QStringLiteral("clients"))) return QStringLiteral("clients");
        if (!sim_.world.clientRooms.empty()) return sim_.world.clientRooms.front()->key;
        return std::nullopt;
    }
    if (room && sim_.world.roomOf(*room)) return room;
    return std::nullopt;
}

// Once the world document carries a roles table, a person missing from it counts as office; the
// rule that department 1 means floor applies when there is no table.
QString OSimBehaviour::roleOf(const OActor& a) const {
    if (sim_.worldDoc) {
        const QJsonValue f = sim_.worldDoc->value(QLatin1String("factory"));
        if (f.isObject() && f.toObject().value(QLatin1String("roles")).isObject()) {
            const QJsonValue r = f.toObject().value(QLatin1String("roles")).toObject().value(QString::number(a.id));
            if (!r.isObject()) return QStringLiteral("office");
            return textOr(r.toObject().value(QLatin1String("kind")), QStringLiteral("office"));
        }
    }
    return numEq(a.data.value(QLatin1String("department_id")), 1) ? QStringLiteral("floor") : QStringLiteral("office");
}

std::optional<QJsonObject> OSimBehaviour::visitOf(const OActor& a) const {
    if (!sim_.worldDoc) return std::nullopt;
    const QJsonValue f = sim_.worldDoc->value(QLatin1String("factory"));
    if (!f.isObject()) return std::nullopt;
    const QJsonValue visits = f.toObject().value(QLatin1String("visits"));
    if (!visits.isObject()) return std::nullopt;
    const QJsonValue v = visits.toObject().value(QString::number(a.id));
    if (!v.isObject()) return std::nullopt;
    return v.toObject();
}

// With the factory on, a station comes first, then the floor and lead roles, then a visit; whoever
// is left falls through to lunch, break or being present at home.
OIntentP OSimBehaviour::decidePerson(const OActorP& ap) const {
    const OActor& a = *ap;
    const QJsonValue attV = a.data.value(QLatin1String("attendance"));
    const QJsonObject att = attV.isObject() ? attV.toObject() : QJsonObject();
    const QString state = textOr(att.value(QLatin1String("state")), QString());
    // Derived from the id rather than drawn, so repeated decisions send the same person to the
    // same break room.
    const bool onBreakByHash = OSim::idHash(u'b', a.id) % 3 == 0;
    if (sim_.fabOn()) {
        // A pause is personal when it is neither marked scheduled nor taken from the company
        // schedule. Lunch with scheduled set therefore leaves a listed worker at the station,
        // while a personal lunch takes the worker away.
        const bool personalPause = (state == u"lunch" || state == u"break") && !oIsTrue(att.value(QLatin1String("scheduled"))) &&
                                   textOr(att.value(QLatin1String("source")), QString()) != u"company_schedule";
        const auto w = sim_.fabWorkers.find(a.id);
        if (w != sim_.fabWorkers.end() && !personalPause) {
            const QString process = oText(w->second.value(QLatin1String("process")));
            const QString room = QStringLiteral("fabp:") + process;
            if (sim_.world.roomOf(room)) {
                const QJsonValue ticket = w->second.value(QLatin1String("ticket"));
                // Zero fills the key when there is no ticket. A new ticket changes the key, so the
                // worker's intent is applied again even at the same process.
                QString ticketId = QStringLiteral("0");
                if (ticket.isObject() && !oIsNone(ticket.toObject().value(QLatin1String("id"))))
                    ticketId = oText(ticket.toObject().value(QLatin1String("id")));
                auto i = simIntent(u"fab", QStringLiteral("fab:") + process + u':' + ticketId, room);
                i->worker = w->second;
                return i;
            }
        }
        const QString role = roleOf(a);
        if (role == u"floor" || role == u"lead") {
            if (state == u"lunch") {
                auto i = simIntent(u"lunch", QStringLiteral("lunch-fab"), QStringLiteral("fabrest"));
                i->viaFactory = true;
                return i;
            }
            if (state == u"break") {
                auto i = simIntent(u"break", QStringLiteral("break-fab"),
                                   onBreakByHash ? QStringLiteral("outside") : QStringLiteral("fabrest"));
                // The room name outside does not start with fab, so this flag is what tells
                // syncActors that the person belongs to the factory side.
                i->viaFactory = true;
                return i;
            }
            if (role == u"lead") return simIntent(u"patrol", QStringLiteral("patrol"), QStringLiteral("fab"));
            return simIntent(u"fabidle", QStringLiteral("fabidle"), QStringLiteral("fabrest"));
        }
        const std::optional<QJsonObject> visit = visitOf(a);
        if (visit && state != u"lunch" && state != u"break") {
            const QString process = textOr(visit->value(QLatin1String("process")), QString());
            const QString pr = QStringLiteral("fabp:") + process;
            // An empty or unknown process falls back to the general fab room, so the visitor still
            // has somewhere to go.
            const QString room = !process.isEmpty() && sim_.world.roomOf(pr) ? pr : QStringLiteral("fab");
            return simIntent(u"fabvisit",
                             QStringLiteral("fabvisit:") + room + u':' + textOr(visit->value(QLatin1String("reason")), QString()),
                             room);
        }
    }
    if (state == u"lunch") return simIntent(u"lunch", QStringLiteral("lunch"), QStringLiteral("dining"));
    if (state == u"break")
        return simIntent(u"break", QStringLiteral("break"), onBreakByHash ? QStringLiteral("outside") : QStringLiteral("cafe"));
    return simIntent(u"present", QStringLiteral("present"), roomKeyOfHome(a));
}

}  // namespace quilta::office
