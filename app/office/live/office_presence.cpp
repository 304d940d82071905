/*
 * Turns an occupancy document into walking figures and room title counts. apply() stores the rooms
 * and people and forces a new plan; tick() asks presencePlan() for one whenever the 12-second
 * window changes, then creates, moves or removes figures to match it. Between plans tick() still
 * runs each frame to hide the simulation's own actor of a person who has a figure. The per-frame
 * order is restore(), tick(), cap(): restore() undoes the previous cap, and cap() hides the
 * surplus and recounts the figures that suffix() reports.
 */
#include "office/live/office_presence.h"

#include "core/base/stable_hash.h"
#include "office/sim/sim_trips.h"
#include "office/world/office_json.h"

#include <QtCore/QJsonArray>

#include <algorithm>
#include <cmath>
#include <map>

namespace quilta::office {

namespace {

QString presText(const QJsonValue& v, const QString& fallback = QString()) { return oIsNone(v) ? fallback : oText(v); }

// The clamp comes before the cast because converting a double outside the integer's range is
// undefined. The bound 9e15 lies just below 2^53, where doubles still hold whole numbers exactly.
// Fractions are cut towards zero, so -2.7 gives -2; text and other non-numbers give the fallback.
qint64 presInt(const QJsonValue& v, qint64 fallback) {
    if (!v.isDouble()) return fallback;
    const double d = v.toDouble();
    if (!std::isfinite(d)) return fallback;
    return qint64(std::trunc(std::clamp(d, -9e15, 9e15)));
}

double presNum(const QJsonValue& v) { return v.isDouble() && std::isfinite(v.toDouble()) ? v.toDouble() : 0.0; }

}  // namespace

quint32 presenceHash(const QString& text) { return fnv1a32Utf8(text); }

// Depends on nothing but its arguments, so the same people, rooms and window give the same plan. A
// person gets at most one entry. People are taken in ascending key order, and that order decides
// who gets in when a room or floor is nearly full.
std::vector<OPresencePlanEntry> presencePlan(const std::vector<QJsonObject>& people, const std::vector<QJsonObject>& rooms,
                                             qint64 now) {
    QHash<QString, QJsonObject> roomByKey;
    for (const QJsonObject& r : rooms) roomByKey.insert(presText(r.value(QLatin1String("key")), QStringLiteral("null")), r);
    std::map<QString, QJsonObject> byKey;  // ascending key text; a later record wins
    for (const QJsonObject& p : people) {
        const QJsonValue k = p.value(QLatin1String("key"));
        if (oIsNone(k)) continue;
        byKey[oText(k)] = p;
    }
    // Seconds 1200 to 1211 all give window 100, so the plan holds still for 12 seconds.
    const qint64 window = qint64(std::floor(double(now) / 12.0));
    QHash<QString, int> perRoom;
    QHash<int, int> perFloor;
    std::vector<OPresencePlanEntry> out;
    for (const auto& [key, person] : byKey) {
        struct Candidate {
            QJsonObject membership;
            qint64 w = 0;
        };
        // A membership counts only if its room was passed in, the room isn't explicitly
        // unavailable (no boolean there counts as available) and the weight is above zero. Weights
        // are rounded down and limited to 60, so 2.9 counts as 2 and 0.5 as 0.
        std::vector<Candidate> candidates;
        const QJsonValue list = person.value(QLatin1String("rooms"));
        if (list.isArray()) {
            for (const QJsonValue& e : list.toArray()) {
                if (!e.isObject()) continue;
                const QJsonObject m = e.toObject();
                const QString rk = presText(m.value(QLatin1String("key")), QStringLiteral("null"));
                const auto it = roomByKey.constFind(rk);
                if (it == roomByKey.constEnd()) continue;
                const QJsonValue avail = it->value(QLatin1String("available"));
                if (avail.isBool() && !avail.toBool()) continue;
                const double weight = presNum(m.value(QLatin1String("weight")));
                if (!(weight > 0)) continue;
                candidates.push_back({m, std::min<qint64>(qint64(std::floor(weight)), 60)});
            }
        }
        if (candidates.empty()) continue;
        qint64 sum = 0;
        for (const Candidate& c : candidates) sum += c.w;
        if (sum <= 0) continue;  // only weights below 1: nobody to divide among
        // The remainder moves on by one per window, so with unchanged input a person spends as
        // many windows in a room as its weight, out of every sum of windows. With weights 2 and 1
        // the remainder runs 0, 1, 2: for 0 and 1 the first subtraction goes below zero and picks
        // the first room; for 2 it leaves 0, and the second room brings it to -1. A weight of 0
        // can't push the value below zero, so such a room is not picked.
        qint64 pick = qint64((quint64(presenceHash(key)) + quint64(window)) % quint64(sum));
        const Candidate* chosen = &candidates.back();
        for (const Candidate& c : candidates) {
            pick -= c.w;
            if (pick < 0) {
                chosen = &c;
                break;
            }
        }
        const QString room = presText(chosen->membership.value(QLatin1String("key")), QStringLiteral("null"));
        const int floor = int(presInt(roomByKey.value(room).value(QLatin1String("floor")), 2));
        // Someone whose chosen room or floor is full is left out for this window and not tried in
        // another room.
        if (perRoom.value(room) >= OPresenceLayer::kRoomCap || perFloor.value(floor) >= OPresenceLayer::kFloorCap) continue;
        out.push_back({chosen->membership, person, room, perRoom.value(room)});
        perRoom[room] += 1;
        perFloor[floor] += 1;
    }
    return out;
}

OPresenceLayer::OPresenceLayer(OSim& s, OTr t, OWallNow n) : sim(s), tr{std::move(t)}, now(std::move(n)) {}

OActorP OPresenceLayer::figureOf(const QString& key) const {
    for (const auto& [k, a] : figures)
        if (k == key) return a;
    return nullptr;
}

// Replaces the stored rooms and people completely. Malformed parts are reported and left out while
// the rest is still used; toArray() on something that isn't a list gives an empty one, so the
// loops then do nothing.
QStringList OPresenceLayer::apply(const QJsonObject& occupancy) {
    QStringList problems;
    rooms.clear();
    roomOrder.clear();
    const QJsonValue roomList = occupancy.value(QLatin1String("rooms"));
    if (!oIsNone(roomList) && !roomList.isArray()) problems << QStringLiteral("occupancy \"rooms\" is not a list");
    for (const QJsonValue& e : roomList.toArray()) {
        if (!e.isObject()) {
            problems << QStringLiteral("an occupancy room that is not a map was left out");
            continue;
        }
        const QString key = presText(e.toObject().value(QLatin1String("key")), QStringLiteral("null"));
        // A repeated key keeps its first position in the order but takes the content of the last
        // record.
        if (!rooms.contains(key)) roomOrder.push_back(key);
        rooms.insert(key, e.toObject());
    }
    people.clear();
    const QJsonValue peopleList = occupancy.value(QLatin1String("people"));
    if (!oIsNone(peopleList) && !peopleList.isArray()) problems << QStringLiteral("occupancy \"people\" is not a list");
    for (const QJsonValue& e : peopleList.toArray()) {
        if (e.isObject()) people.push_back(e.toObject());
        else problems << QStringLiteral("an occupancy person who is not a map was left out");
    }
    const QJsonValue stamp = occupancy.value(QLatin1String("at"));
    // Without a numeric stamp the document counts as made now. A stamp of zero or less switches
    // off the age check in tick(), which asks for at > 0.
    at = stamp.isDouble() ? presInt(stamp, 0) : qint64(std::floor(now()));
    // No real window is -1, so the tick below plans again even if the current window was already
    // planned.
    slot = -1;
    tick();
    return problems;
}

int OPresenceLayer::floorOf(const ORoom& room) const { return room.upper >= 1 ? room.upper : room.floor2 ? 2 : 1; }

// The seats are worked out once per room key and kept, also when the list is empty because the
// world has no such room. The reference points into the hash, so use it before the next call,
// which may insert and move the entries.
const std::vector<OSpotP>& OPresenceLayer::seatsOf(const QString& roomKey) {
    const auto it = seatCache.constFind(roomKey);
    if (it != seatCache.constEnd()) return *it;
    std::vector<OSpotP> seats;
    if (ORoom* room = sim.world.roomOf(roomKey)) {
        int walkable = 0;
        // The scan skips the top three rows, the bottom row and the outermost columns, then keeps
        // each third walkable tile. A 10 by 8 room at 0, 0 covers columns 1 to 8 and rows 3 to 6;
        // if all 32 tiles are walkable, that makes 11 seats.
        for (int r = room->y + 3; r <= room->y + room->h - 2; ++r) {
            for (int c = room->x + 1; c <= room->x + room->w - 2; ++c) {
                if (!sim.world.walkable(c, r)) continue;
                if (walkable++ % 3 != 0) continue;
                auto s = OSpot::make(QStringLiteral("floor"), room, c, r, c * 16 + 8, r * 16 + 11, QStringLiteral("down"));
                seats.push_back(std::move(s));
            }
        }
    }
    return *seatCache.insert(roomKey, std::move(seats));
}

void OPresenceLayer::tick() {
    const double nowSec = now();
    // Data more than 180 seconds old hides the figures but keeps them, so that later data can show
    // the same ones again. At exactly 180 seconds it still counts as fresh.
    if (at > 0 && nowSec - double(at) > kStaleSeconds) {
        for (const auto& [k, f] : figures) f->visible = false;
        return;
    }
    // Last frame's hiding is undone first and worked out again at the end, so an actor whose
    // figure has gone comes back into view.
    for (const auto& [uid, a] : shadowed)
        if (!a->removed) a->visible = true;
    shadowed.clear();

    const qint64 window = qint64(std::floor(nowSec / 12.0));
    if (window != slot) {
        slot = window;
        std::vector<QJsonObject> candidates;
        for (const QString& key : roomOrder) {
            ORoom* room = sim.world.roomOf(key);
            if (!room) continue;
            QJsonObject r = rooms.value(key);
            // The floor comes from the world's room and overwrites whatever the document says, so
            // that the plan's floor cap and cap() count by the same floors.
            r.insert(QStringLiteral("floor"), floorOf(*room));
            candidates.push_back(r);
        }
        const std::vector<OPresencePlanEntry> plan = presencePlan(people, candidates, qint64(std::floor(nowSec)));
        QSet<QString> planned;
        for (const OPresencePlanEntry& e : plan) planned.insert(presText(e.person.value(QLatin1String("key"))));
        // Figures of people without a place in the new plan are removed, whether they went offline
        // or met a full room. Those still planned keep their figure and can walk to the next room.
        for (auto it = figures.begin(); it != figures.end();) {
            if (planned.contains(it->first)) {
                ++it;
                continue;
            }
            sim.removeActor(it->second);
            it = figures.erase(it);
        }
        shownCount.clear();
        for (const OPresencePlanEntry& e : plan) {
            const QString key = presText(e.person.value(QLatin1String("key")));
            OActorP fig = figureOf(key);
            bool made = false;
            if (!fig) {
                const quint32 h = presenceHash(key);
                const QString name = presText(e.person.value(QLatin1String("name")));
                // The complement of the hash taken as a wide integer is always negative (−h − 1), so
                // a presence figure never shares an id with the live layer's task figures (≥ 0).
                fig = sim.makeActor(QStringLiteral("task"), ~qint64(h), QJsonObject{{QStringLiteral("name"), name}});
                fig->charId = QStringLiteral("rc") + QString::number(h & 7u);
                figures.emplace_back(key, fig);
                made = true;
            }
            fig->name = oIsTrue(e.person.value(QLatin1String("anonymous"))) ? this->tr(QStringLiteral("ov3_p_user"), {})
                                                                             : presText(e.person.value(QLatin1String("name")));
            const QJsonValue lastRoom = fig->data.value(QLatin1String("room"));
            QJsonObject data{{QStringLiteral("presence"), e.person}, {QStringLiteral("membership"), e.membership}};
            // The data is replaced as a whole, so the room the figure was last sent to is carried
            // over. Without it the comparison below would fail in each new window and send the
            // figure off again.
            if (!lastRoom.isUndefined()) data.insert(QStringLiteral("room"), lastRoom);
            fig->data = data;
            fig->tagColor = QStringLiteral("#5af27a");
            fig->speed = 40;
            if (presText(lastRoom) != e.room) {
                // During an elevator ride, or when the room has no seats, the recorded room stays
                // as it was, so the move is tried again in the next window.
                if (!fig->ride && !fig->rideIn) {
                    const std::vector<OSpotP>& seats = seatsOf(e.room);
                    if (!seats.empty()) {
                        // Slots wrap round when there are more people than seats: slot 5 with 4
                        // seats takes seat 1.
                        const OSpotP seat = seats[size_t(e.slot) % seats.size()];
                        sim.trips().leaveSpot(fig);
                        auto intent = std::make_shared<OIntent>();
                        intent->kind = QStringLiteral("occupant");
                        intent->key = QStringLiteral("presence:") + e.room;
                        intent->room = e.room;
                        fig->intent = intent;
                        fig->data.insert(QStringLiteral("room"), e.room);
                        // A new figure appears right at its seat, while one that already exists
                        // walks there.
                        if (made) {
                            sim.trips().placeAt(fig, seat);
                            fig->visible = true;
                            fig->pose = QStringLiteral("stand");
                        } else {
                            sim.trips().goTo(fig, seat, [](const OActorP& c) {
                                c->pose = QStringLiteral("stand");
                                c->dir = QStringLiteral("down");
                            });
                        }
                    }
                }
            }
            // A figure hidden by stale data shows again with the next fresh plan.
            if (fig->data.contains(QLatin1String("room"))) fig->visible = true;
            // This counts planned figures; cap() replaces it with the number actually visible in
            // the room.
            shownCount[e.room] += 1;
        }
    }

    for (const auto& [key, fig] : figures) {
        const QJsonObject pres = fig->data.value(QLatin1String("presence")).toObject();
        const qint64 uid = presInt(pres.value(QLatin1String("actor_uid")), 0);
        OActorP actor;
        if (const auto it = sim.people.find(uid); it != sim.people.end()) actor = it->second;
        const QJsonValue hex = pres.value(QLatin1String("actor_key"));
        // When the uid finds nobody, the person is looked up by a hash of "u:" and the id, written
        // in lower-case hexadecimal without leading zeros. The document's key must have exactly
        // that form to match.
        if (!actor && !oIsNone(hex)) {
            const QString want = oText(hex);
            for (const auto& [id, p] : sim.people) {
                if (QString::number(presenceHash(QStringLiteral("u:") + QString::number(id)), 16) == want) {
                    actor = p;
                    break;
                }
            }
        }
        if (actor) {
            shadowed.emplace_back(uid, actor);
            actor->visible = false;
        }
    }
}

// Must run before tick(). An actor capped in the last frame may now have a figure standing for it,
// and showing it after tick() would put both on screen.
void OPresenceLayer::restore() {
    for (const OActorP& a : capped)
        if (!a->removed) a->visible = true;
    capped.clear();
    overflow.clear();
}

// Counts visible actors by the tile they stand on, in the order of sim.actors, so the earlier ones
// stay. With 10 in one room the first 8 remain and its overflow is 2. Actors outside rooms are
// neither counted nor hidden, and a full floor hides actors even in a room that has space.
void OPresenceLayer::cap() {
    QHash<QString, int> perRoom;
    QHash<int, int> perFloor;
    const OWorld& world = sim.world;
    for (const OActorP& a : sim.actors) {
        if (!a->visible) continue;
        const QPoint tile = world.tileUnder(a->x, a->y);
        const ORoom* room = world.roomAt(tile.x(), tile.y());
        if (!room) continue;
        const int floor = floorOf(*room);
        if (perRoom.value(room->key) >= kRoomCap || perFloor.value(floor) >= kFloorCap) {
            a->visible = false;
            capped.push_back(a);
            overflow[room->key] += 1;
        } else {
            perRoom[room->key] += 1;
            perFloor[floor] += 1;
        }
    }
    shownCount.clear();
    // Counted only after the capping, so hidden figures drop out. A walking figure counts for the
    // room it is crossing, not the one it is heading for.
    for (const auto& [key, fig] : figures) {
        if (!fig->visible) continue;
        const QPoint tile = world.tileUnder(fig->x, fig->y);
        if (const ORoom* room = world.roomAt(tile.x(), tile.y())) shownCount[room->key] += 1;
    }
}

QString OPresenceLayer::suffix(const QString& roomKey) const {
    // Rooms that aren't in the occupancy data show only how many actors the cap hid, or nothing if
    // none were.
    const auto it = rooms.constFind(roomKey);
    if (it == rooms.constEnd()) {
        const int n = overflow.value(roomKey);
        return n < 1 ? QString() : QStringLiteral("+") + QString::number(n);
    }
    if (!oIsTrue(it->value(QLatin1String("available")))) return this->tr(QStringLiteral("ov3_p_unavailable"), {});
    const QJsonValue online = it->value(QLatin1String("online"));
    const QJsonValue today = it->value(QLatin1String("today"));
    const QString dash = QStringLiteral("\u2014");
    QString text = this->tr(QStringLiteral("ov3_p_counts"),
                      {{QStringLiteral("n"), presText(online, dash)}, {QStringLiteral("d"), presText(today, dash)}});
    // The remainder is the people online without a visible figure here: 12 online and 8 shown adds
    // " +4". Zero or less adds nothing.
    const qint64 extra = presInt(online, 0) - shownCount.value(roomKey);
    if (extra >= 1) text += QStringLiteral(" +") + QString::number(extra);
    return text;
}

}  // namespace quilta::office
