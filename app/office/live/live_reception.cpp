// The reception desk: two attendants behind the counter, clients served at the counter or waiting
// on the lobby sofas, and the sales flashes handed to the office view.
#include "office/live/live_figures.h"

#include "office/live/live_text_p.h"
#include "office/sim/sim_elevators.h"
#include "office/sim/sim_trips.h"

#include <algorithm>

namespace quilta::office {

using namespace livetext;

namespace {

// One client's planned place for this update. All slots are worked out before any figure is
// touched, so departures, arrivals and moves are decided against one complete list.
struct RecepSlot {
    QJsonObject client;
    OSpotP spot;
    QString pose;
    int pos = 0;
    bool serving = false;
};

}  // namespace

// Runs in a fixed order: flashes, attendants, client slots, departures, then arrivals and moves.
// The first call uses up firstReception even when the section is unavailable. During that call
// clients are put straight on their spots, and no flash, call or feed line is raised.
void OLiveReceptionFigures::apply(const QJsonObject& recep, const QJsonObject& frontsSection) {
    layer_.reception = recep;
    layer_.fronts = frontsSection;
    const bool first = layer_.firstReception;
    layer_.firstReception = false;
    OWorld& world = layer_.sim.world;

    // Flashes come from their own section, so they are handled before the check that may end the
    // method for the reception.
    if (isTrue(layer_.fronts, "available")) {
        for (const QJsonObject& f : maps(layer_.fronts, "flash")) {
            const QString key = str(f, "key", QStringLiteral("null"));
            // The insert stands before the test of first, so flashes already listed at the start
            // are remembered and not announced by a later update.
            if (!layer_.flashSeen.insert(key) || first) continue;
            ORoom* room = world.roomOf(str(f, "room", QStringLiteral("null")));
            if (!room) room = world.roomOf(QStringLiteral("dept:15"));
            if (!room) room = world.roomOf(QStringLiteral("hub"));
            if (!room) continue;
            const QJsonValue amount = f.value(QLatin1String("amount"));
            // An amount that is not a number is passed as nullopt, which keeps "no amount" apart
            // from an amount of zero.
            if (layer_.onSale) layer_.onSale(*room, str(f, "product"), amount.isDouble() ? std::optional<double>(amount.toDouble()) : std::nullopt);
        }
    }

    layer_.forgetRemoved();
    // Returning here skips the departure pass, so a gap in the data does not send the clients
    // away.
    if (!isTrue(layer_.reception, "available")) return;

    std::vector<qint64> ids;
    const QJsonValue idList = layer_.reception.value(QLatin1String("attendants"));
    // Only a missing or null list brings in the default pair; an empty list adds no attendants.
    if (oIsNone(idList)) ids = {35, 120};
    else
        for (const QJsonValue& e : idList.toArray()) ids.push_back(num(e));
    for (size_t i = 0; i < ids.size() && i < 2; ++i) {
        const qint64 id = ids[i];
        // The index picks the seat, so the order of the ids matters. With {35, 120} and a single
        // seat, only 35 is created.
        if (layer_.attendantOf(id) || i >= layer_.attendantSeats.size()) continue;
        const QJsonObject data{{QStringLiteral("uid"), id}};
        // The mask keeps the low 30 bits of the hash, so the number is positive and the same for
        // the same id.
        OActorP fig = layer_.sim.makeActor(QStringLiteral("task"), qint64(liveFnv(QStringLiteral("att") + QString::number(id)) & 0x3FFFFFFFu), data);
        fig->charId = id == 35 ? QStringLiteral("ra35") : QStringLiteral("ra120");
        fig->speed = 50;
        const auto agent = layer_.sim.agents.find(id);
        fig->name = agent != layer_.sim.agents.end() ? agent->second->name
                    : id == 35                ? QStringLiteral("Pexo")
                                              : QStringLiteral("QUILTA AI");
        layer_.adopt(fig, OLiveFigure(QStringLiteral("att") + QString::number(id), QStringLiteral("ratt"), data));
        fig->tagColor = QStringLiteral("#c47dff");
        layer_.sim.trips().placeAt(fig, layer_.attendantSeats[i]);
        fig->pose = QStringLiteral("sit");
        fig->visible = true;
        layer_.attendants.emplace_back(id, fig);
    }

    std::vector<std::pair<QString, RecepSlot>> clientSlots;
    // The pointer points into clientSlots, so it must not be kept across an emplace_back.
    const auto slotOf = [&clientSlots](const QString& key) -> RecepSlot* {
        for (auto& e : clientSlots)
            if (e.first == key) return &e.second;
        return nullptr;
    };
    {
        const std::vector<QJsonObject> serving = maps(layer_.reception, "serving");
        for (size_t i = 0; i < serving.size() && i < layer_.servingSpots.size(); ++i) {
            const QString key = str(serving[i], "key", QStringLiteral("null"));
            RecepSlot s{serving[i], layer_.servingSpots[i], QStringLiteral("stand"), 0, true};
            // A repeated key overwrites its slot in place: the last entry wins but keeps the
            // earlier turn.
            if (RecepSlot* old = slotOf(key)) *old = s;
            else clientSlots.emplace_back(key, s);
        }
        const std::vector<QJsonObject> waiting = maps(layer_.reception, "waiting");
        for (size_t i = 0; i < waiting.size(); ++i) {
            const QJsonObject& c = waiting[i];
            const QString key = str(c, "key", QStringLiteral("null"));
            // A client listed in both places stays at the counter. The index still advances, so
            // the sofa of that index is left empty.
            if (slotOf(key)) continue;
            OSpotP spot;
            QString pose;
            // Sofas fill first, then the floor. With 4 sofas and 3 floor spots, index 3 sits on
            // the last sofa, index 5 stands on floor spot 1, and index 7 gets no slot.
            if (i < layer_.lobbySofas.size()) {
                spot = layer_.lobbySofas[i];
                pose = QStringLiteral("sit");
            } else if (i - layer_.lobbySofas.size() < layer_.lobbyFloor.size()) {
                spot = layer_.lobbyFloor[i - layer_.lobbySofas.size()];
                pose = QStringLiteral("stand");
            } else {
                continue;
            }
            clientSlots.emplace_back(key, RecepSlot{c, spot, pose, int(num(c, "pos", qint64(i) + 1)), false});
        }
    }

    // A copy is walked, so changes to layer_.actors cannot disturb the loop.
    const auto snapshot = layer_.actors;
    for (const auto& [key, figure] : snapshot) {
        OLiveFigure* v = layer_.figureData(*figure);
        // Figures of other kinds share this container. Clients already finished are skipped, or
        // each update would restart their goodbye.
        if (!v || v->kind != u"rclient" || slotOf(key) || v->finished) continue;
        v->finished = true;
        v->target = QStringLiteral("leaving");
        figure->bubble = QStringLiteral("\U0001F44B");
        figure->bubbleKind = QStringLiteral("ok");
        figure->bubbleUntil = layer_.sim.t + 3;
        layer_.delayed.push_back({layer_.sim.t + 1.2, figure, [this](const OActorP& a) { layer_.sim.elevators().leaveBuilding(a); }});
    }

    bool called = false;
    for (const auto& [key, slot] : clientSlots) {
        OActorP figure = layer_.figureOf(key);
        // A client who returns while leaving keeps the same figure. Its target is still "leaving",
        // which equals no tile key, so the code below sends it to its new spot.
        if (figure && layer_.figureData(*figure)->finished) {
            layer_.figureData(*figure)->finished = false;
            figure->bubble.reset();
        }
        // The tile as text, such as "12:7" for tx 12 and ty 7, tells a changed spot from an
        // unchanged one.
        const QString targetKey = QString::number(slot.spot->tx) + u':' + QString::number(slot.spot->ty);
        if (!figure) {
            const QString charId = QStringLiteral("rc") + QString::number(liveFnv(key) % 8);
            figure = layer_.make(key, QStringLiteral("rclient"), slot.client, charId, layer_.clientName(slot.client), first, QStringLiteral("lobby"));
            if (first) {
                layer_.sim.trips().placeAt(figure, slot.spot);
                figure->pose = slot.pose;
                layer_.figureData(*figure)->target = targetKey;
            }
        }
        OLiveFigure& v = *layer_.figureData(*figure);
        // Must come before v.serving is overwritten: only the change from not serving to serving
        // counts as a call.
        if (slot.serving && !v.serving && !first) called = true;
        v.data = slot.client;
        v.pos = slot.pos;
        v.serving = slot.serving;
        figure->name = layer_.clientName(slot.client);
        figure->tagColor = slot.serving ? QStringLiteral("#5af27a") : QStringLiteral("#8fd6ff");
        if (v.target == targetKey) continue;
        // An arriving figure is not redirected. The newest spot and pose replace those deferred
        // earlier, and the target stays "arriving".
        if (v.target == u"arriving") {
            v.deferred = OLiveDeferred{slot.spot, slot.pose};
            continue;
        }
        v.target = targetKey;
        layer_.moveTo(figure, slot.spot, false, slot.pose);
    }

    if (called) {
        // One balloon per update, however many clients were called: from 35 if present, else from
        // the first attendant.
        OActorP caller = layer_.attendantOf(35);
        if (!caller && !layer_.attendants.empty()) caller = layer_.attendants.front().second;
        if (caller) layer_.balloon(caller, layer_.tr(QStringLiteral("ov3_recep_call"), {}), QString(), 4);
    }

    const int w = int(num(map(layer_.reception, "totals"), "waiting"));
    // Only a rise is reported: going from 3 to 5 gives a line with n = 5, going from 5 to 3 gives
    // none. A negative lastWaiting means there is no count to compare with.
    if (!first && layer_.lastWaiting >= 0 && layer_.lastWaiting < w && layer_.onFeed)
        layer_.onFeed(layer_.tr(QStringLiteral("ov3_feed_recep"), {{QStringLiteral("n"), QString::number(w)}}), QStringLiteral("#8fd6ff"));
    layer_.lastWaiting = w;
}

}  // namespace quilta::office
