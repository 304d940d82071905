// The reception desk: two attendants behind the counter, clients served at the counter or waiting
// on the lobby sofas, and the sales flashes handed to the office view.
#include "office/live/live_layer.h"

#include "office/live/live_text_p.h"

#include <algorithm>

namespace quilta::office {

using namespace livetext;

namespace {

struct RecepSlot {
    QJsonObject client;
    OSpotP spot;
    QString pose;
    int pos = 0;
    bool serving = false;
};

}  // namespace

void OLiveLayer::_applyReception(const QJsonObject& recep, const QJsonObject& frontsSection) {
    reception = recep;
    fronts = frontsSection;
    const bool first = firstReception;
    firstReception = false;
    OWorld& world = sim.world;

    if (isTrue(fronts, "available")) {
        for (const QJsonObject& f : maps(fronts, "flash")) {
            const QString key = str(f, "key", QStringLiteral("null"));
            if (!flashSeen.insert(key) || first) continue;
            ORoom* room = world.roomOf(str(f, "room", QStringLiteral("null")));
            if (!room) room = world.roomOf(QStringLiteral("dept:15"));
            if (!room) room = world.roomOf(QStringLiteral("hub"));
            if (!room) continue;
            const QJsonValue amount = f.value(QLatin1String("amount"));
            if (onSale) onSale(*room, str(f, "product"), amount.isDouble() ? std::optional<double>(amount.toDouble()) : std::nullopt);
        }
    }

    forgetRemoved();
    if (!isTrue(reception, "available")) return;

    std::vector<qint64> ids;
    const QJsonValue idList = reception.value(QLatin1String("attendants"));
    if (oIsNone(idList)) ids = {35, 120};
    else
        for (const QJsonValue& e : idList.toArray()) ids.push_back(num(e));
    for (size_t i = 0; i < ids.size() && i < 2; ++i) {
        const qint64 id = ids[i];
        if (attendantOf(id) || i >= attendantSeats.size()) continue;
        const QJsonObject data{{QStringLiteral("uid"), id}};
        OActorP fig = sim._makeActor(QStringLiteral("task"), qint64(liveFnv(QStringLiteral("att") + QString::number(id)) & 0x3FFFFFFFu), data);
        fig->charId = id == 35 ? QStringLiteral("ra35") : QStringLiteral("ra120");
        fig->speed = 50;
        const auto agent = sim.agents.find(id);
        fig->name = agent != sim.agents.end() ? agent->second->name
                    : id == 35                ? QStringLiteral("Pexo")
                                              : QStringLiteral("QUILTA AI");
        adopt(fig, OLiveFigure(QStringLiteral("att") + QString::number(id), QStringLiteral("ratt"), data));
        fig->tagColor = QStringLiteral("#c47dff");
        sim.placeAt(fig, attendantSeats[i]);
        fig->pose = QStringLiteral("sit");
        fig->visible = true;
        attendants.emplace_back(id, fig);
    }

    std::vector<std::pair<QString, RecepSlot>> clientSlots;
    const auto slotOf = [&clientSlots](const QString& key) -> RecepSlot* {
        for (auto& e : clientSlots)
            if (e.first == key) return &e.second;
        return nullptr;
    };
    {
        const std::vector<QJsonObject> serving = maps(reception, "serving");
        for (size_t i = 0; i < serving.size() && i < servingSpots.size(); ++i) {
            const QString key = str(serving[i], "key", QStringLiteral("null"));
            RecepSlot s{serving[i], servingSpots[i], QStringLiteral("stand"), 0, true};
            if (RecepSlot* old = slotOf(key)) *old = s;
            else clientSlots.emplace_back(key, s);
        }
        const std::vector<QJsonObject> waiting = maps(reception, "waiting");
        for (size_t i = 0; i < waiting.size(); ++i) {
            const QJsonObject& c = waiting[i];
            const QString key = str(c, "key", QStringLiteral("null"));
            if (slotOf(key)) continue;
            OSpotP spot;
            QString pose;
            if (i < lobbySofas.size()) {
                spot = lobbySofas[i];
                pose = QStringLiteral("sit");
            } else if (i - lobbySofas.size() < lobbyFloor.size()) {
                spot = lobbyFloor[i - lobbySofas.size()];
                pose = QStringLiteral("stand");
            } else {
                continue;
            }
            clientSlots.emplace_back(key, RecepSlot{c, spot, pose, int(num(c, "pos", qint64(i) + 1)), false});
        }
    }

    const auto snapshot = actors;
    for (const auto& [key, figure] : snapshot) {
        OLiveFigure* v = figureData(*figure);
        if (!v || v->kind != u"rclient" || slotOf(key) || v->finished) continue;
        v->finished = true;
        v->target = QStringLiteral("leaving");
        figure->bubble = QStringLiteral("\U0001F44B");
        figure->bubbleKind = QStringLiteral("ok");
        figure->bubbleUntil = sim.t + 3;
        delayed.push_back({sim.t + 1.2, figure, [this](const OActorP& a) { sim._leaveToElevator(a); }});
    }

    bool called = false;
    for (const auto& [key, slot] : clientSlots) {
        OActorP figure = figureOf(key);
        if (figure && figureData(*figure)->finished) {
            figureData(*figure)->finished = false;
            figure->bubble.reset();
        }
        const QString targetKey = QString::number(slot.spot->tx) + u':' + QString::number(slot.spot->ty);
        if (!figure) {
            const QString charId = QStringLiteral("rc") + QString::number(liveFnv(key) % 8);
            figure = _make(key, QStringLiteral("rclient"), slot.client, charId, clientName(slot.client), first, QStringLiteral("lobby"));
            if (first) {
                sim.placeAt(figure, slot.spot);
                figure->pose = slot.pose;
                figureData(*figure)->target = targetKey;
            }
        }
        OLiveFigure& v = *figureData(*figure);
        if (slot.serving && !v.serving && !first) called = true;
        v.data = slot.client;
        v.pos = slot.pos;
        v.serving = slot.serving;
        figure->name = clientName(slot.client);
        figure->tagColor = slot.serving ? QStringLiteral("#5af27a") : QStringLiteral("#8fd6ff");
        if (v.target == targetKey) continue;
        if (v.target == u"arriving") {
            v.deferred = OLiveDeferred{slot.spot, slot.pose};
            continue;
        }
        v.target = targetKey;
        _moveTo(figure, slot.spot, false, slot.pose);
    }

    if (called) {
        OActorP caller = attendantOf(35);
        if (!caller && !attendants.empty()) caller = attendants.front().second;
        if (caller) _balloon(caller, this->tr(QStringLiteral("ov3_recep_call"), {}), QString(), 4);
    }

    const int w = int(num(map(reception, "totals"), "waiting"));
    if (!first && lastWaiting >= 0 && lastWaiting < w && onFeed)
        onFeed(this->tr(QStringLiteral("ov3_feed_recep"), {{QStringLiteral("n"), QString::number(w)}}), QStringLiteral("#8fd6ff"));
    lastWaiting = w;
}

QString OLiveLayer::clientName(const QJsonObject& client) const {
    const QString f = str(client, "first");
    if (full() && !f.isEmpty()) return f;
    return this->tr(QStringLiteral("ov3_recep_team_name"), {{QStringLiteral("k"), keyCode(str(client, "key"))}});
}

}  // namespace quilta::office
