// The AI work queue: one figure per task, working in its product's room or waiting in the hub.
#include "office/live/live_figures.h"

#include "office/live/live_text_p.h"
#include "office/sim/sim_elevators.h"
#include "office/sim/sim_trips.h"

#include <algorithm>

namespace quilta::office {

using namespace livetext;

namespace {

// The intent key follows the target key, so "run:hub" becomes "vps:run:hub" and changes whenever
// the target does.
OIntentP taskIntent(const QString& targetKey, const QString& room) {
    auto i = std::make_shared<OIntent>();
    i->kind = QStringLiteral("vps");
    i->key = QStringLiteral("vps:") + targetKey;
    i->room = room;
    return i;
}

}  // namespace

// Compares the figures with the task list: figures whose task is gone are finished first, then
// each listed task gets a figure or has its own updated. The first call places figures at once
// instead of letting them walk in, and treats the recent endings as old news.
void OLiveTaskFigures::apply(const QJsonObject& section) {
    layer_.vps = section;
    const bool first = layer_.firstTasks;
    layer_.firstTasks = false;
    layer_.forgetRemoved();
    if (!isTrue(layer_.vps, "available")) return;

    const std::vector<QJsonObject> tasks = maps(layer_.vps, "tasks");
    QSet<QString> current;
    for (const QJsonObject& t : tasks) current.insert(str(t, "key", QStringLiteral("null")));
    QHash<QString, int> order;
    {
        const std::vector<QJsonObject> waiting = this->waiting();
        // Maps each waiting task to its place in line, from 0. Running tasks are absent and later
        // read as 0, which targetFor ignores for them.
        for (int i = 0; i < int(waiting.size()); ++i) order.insert(str(waiting[size_t(i)], "key", QStringLiteral("null")), i);
    }
    const std::vector<QJsonObject> recent = maps(layer_.vps, "recent");
    QHash<QString, QJsonObject> byKey;
    for (const QJsonObject& r : recent) byKey.insert(str(r, "key", QStringLiteral("null")), r);
    // The end time is part of the id, so a task that runs twice under one key has two separate
    // endings, such as "a7:100" and "a7:250".
    const auto finishId = [](const QJsonObject& r) -> QString { return str(r, "key", QStringLiteral("null")) + u':' + str(r, "ended", QStringLiteral("null")); };
    // Endings already listed at the start are marked as seen, so they are not announced as new.
    if (first)
        for (const QJsonObject& r : recent) layer_.seen.insert(finishId(r));

    QSet<QString> addedNow;
    const auto snapshot = layer_.actors;
    for (const auto& [key, figure] : snapshot) {
        OLiveFigure* v = layer_.figureData(*figure);
        if (!v || v->kind != u"task" || current.contains(key) || v->finished) continue;
        const auto rec = byKey.constFind(key);
        // A record counts only if its ending has not been seen. An old record for the same key
        // says nothing about this disappearance, so the figure then leaves without a result.
        if (rec != byKey.constEnd() && !layer_.seen.contains(finishId(*rec))) finish(figure, *rec);
        else finish(figure, std::nullopt);
        if (rec != byKey.constEnd() && layer_.seen.insert(finishId(*rec))) addedNow.insert(finishId(*rec));
    }
    for (const QJsonObject& r : recent) {
        const QString id = finishId(r);
        if (!addedNow.contains(id) && !layer_.seen.insert(id)) continue;
        addedNow.insert(id);
        const bool done = str(r, "outcome") == u"done";
        layer_.feed(done ? QStringLiteral("ov3_feed_done") : QStringLiteral("ov3_feed_fail"), layer_.displayName(r), r,
              done ? QStringLiteral("#5af27a") : QStringLiteral("#ff6b5a"));
    }

    for (const QJsonObject& task : tasks) {
        const QString key = str(task, "key", QStringLiteral("null"));
        OActorP figure = layer_.figureOf(key);
        // A task that comes back while its figure is leaving reuses the figure, so the planned
        // departure, the ride out and the bubble are cleared before it gets a place.
        if (figure && layer_.figureData(*figure)->finished) {
            layer_.figureData(*figure)->finished = false;
            figure->leaveAt = 0;
            figure->rideOut = nullptr;
            figure->bubble.reset();
        }
        const int n = order.value(key, 0);
        if (!figure) {
            const QString charId = QStringLiteral("tk") + QString::number(liveFnv(key) % 8);
            figure = layer_.make(key, QStringLiteral("task"), task, charId, layer_.displayName(task), first, targetFor(task, n).second);
            if (!first) {
                layer_.feed(QStringLiteral("ov3_feed_start"), layer_.displayName(task), task, QStringLiteral("#ffd166"));
            } else {
                place(figure, task, true, n);
                figure->tagColor = layer_.phaseColor(task);
                continue;
            }
        }
        OLiveFigure& v = *layer_.figureData(*figure);
        // The old data is copied before it is replaced, because the check for a change of state
        // below needs both versions.
        const QJsonObject old = v.data;
        v.data = task;
        figure->data = task;
        figure->name = layer_.displayName(task);
        figure->tagColor = layer_.phaseColor(task);
        const auto [targetKey, room] = targetFor(task, n);
        // A running task keeps its desk as long as its room is the same. A waiting one moves when
        // its place changes, for example from "wait:2" to "wait:1".
        if (v.target == targetKey) continue;
        // The target is left unchanged for a figure in transit, so a later update still sees the
        // difference and moves it then.
        if (v.target == u"arriving" || figure->ride || figure->rideIn) continue;
        // Only the change into "running" shows the balloon; a running task that merely changes
        // rooms moves without it.
        if (str(old, "state") != str(task, "state") && str(task, "state") == u"running")
            layer_.balloon(figure, QStringLiteral("\u25B6 ") + layer_.tr(QStringLiteral("ov3_phase_reading"), {}), QString(), 3);
        place(figure, task, false, n);
    }
}

// Returns the tasks that are not running, in the order in which they take the hub's places. Tasks
// in states other than "queue" are included too.
std::vector<QJsonObject> OLiveTaskFigures::waiting() const {
    std::vector<QJsonObject> out;
    for (const QJsonObject& t : maps(layer_.vps, "tasks"))
        if (str(t, "state") != u"running") out.push_back(t);
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        // Queued tasks go first, then lower queue_pos, with 99 for a missing one. Positions 2 and
        // 1 plus a task in another state come out as 1, 2, other. The stable sort keeps the
        // document's order for ties.
        const bool qa = str(a, "state") == u"queue", qb = str(b, "state") == u"queue";
        if (qa != qb) return qa;
        return num(a, "queue_pos", 99) < num(b, "queue_pos", 99);
    });
    return out;
}

// The key names a room for a running task but a place in line for a waiting one, so n matters only
// in the second case.
std::pair<QString, QString> OLiveTaskFigures::targetFor(const QJsonObject& task, int n) const {
    if (str(task, "state") == u"running") {
        const QString r = layer_.roomForTask(task);
        return {QStringLiteral("run:") + r, r};
    }
    return {QStringLiteral("wait:") + QString::number(n), QStringLiteral("hub")};
}

void OLiveTaskFigures::place(const OActorP& actor, const QJsonObject& task, bool instant, int n) {
    OLiveFigure* v = layer_.figureData(*actor);
    if (!v) return;
    const auto [targetKey, room] = targetFor(task, n);
    v->target = targetKey;
    actor->intent = taskIntent(targetKey, room);
    OSpotP spot;
    if (str(task, "state") == u"running") {
        spot = layer_.sim.trips().pickSpot(room, {QStringLiteral("desk"), QStringLiteral("saasdesk"), QStringLiteral("bench"), QStringLiteral("meeting")}, *actor);
        // The overflow into "cascade" applies to dept:15 alone. Target and intent go on naming
        // dept:15, so the next update sees no change and leaves the figure at that desk.
        if (!spot && room == u"dept:15") spot = layer_.sim.trips().pickSpot(QStringLiteral("cascade"), {QStringLiteral("desk")}, *actor);
        if (!spot) spot = layer_.sim.trips().floorSpot(room);
    } else {
        const auto& [sofas, row] = waitSpots();
        // With 4 sofas and a row of 10, n = 2 gets sofa 2, n = 5 gets row tile 1, and n = 14 wraps
        // round to tile 0. If sofa 2 is taken, 2 - 4 is raised to 0, which keeps the index from
        // going negative.
        if (n < int(sofas.size()) && OSim::spotFree(*sofas[size_t(n)], *actor)) spot = sofas[size_t(n)];
        else if (!row.empty()) spot = row[size_t(std::max(0, n - int(sofas.size())) % int(row.size()))];
        else spot = layer_.sim.trips().floorSpot(QStringLiteral("hub"));
    }
    if (instant) {
        layer_.sim.trips().placeAt(actor, spot);
        // No walk takes place here, so the chair is hidden and tied to the actor by hand.
        if (spot->kind == u"desk" && spot->chair) {
            spot->chair->hidden = true;
            actor->chair = spot->chair;
            actor->seated = true;
        }
        seat(actor);
        return;
    }
    // The pose is set by the callback, so seat reads the task's state as it is at that moment, not
    // as it was when the walk began.
    layer_.sim.trips().goTo(actor, spot, [this](const OActorP& a) { seat(a); });
}

void OLiveTaskFigures::seat(const OActorP& actor) {
    OLiveFigure* v = layer_.figureData(*actor);
    if (!v || v->kind != u"task") return;
    const QString kind = actor->spot ? actor->spot->kind : QString();
    if (str(v->data, "state") == u"running") {
        // Only the two desk kinds give the typing pose. On a bench, at a meeting spot or on the
        // floor a running task stands, and the monitor is optional even at a desk.
        if (kind == u"desk" || kind == u"saasdesk") {
            actor->pose = QStringLiteral("type");
            if (actor->spot->monitor) actor->spot->monitor->screen = QStringLiteral("task");
        } else {
            actor->pose = QStringLiteral("stand");
        }
    } else {
        actor->pose = kind == u"sofa" ? QStringLiteral("sit") : QStringLiteral("stand");
    }
}

// Finds the hub's sofas and standing row once and keeps them in layer_.hubWait. Callers get a
// reference into that cache, so it must not be held after hubWait is reset.
std::pair<std::vector<OSpotP>, std::vector<OSpotP>>& OLiveTaskFigures::waitSpots() {
    if (layer_.hubWait) return *layer_.hubWait;
    std::vector<OSpotP> sofas;
    for (const OSpotP& s : layer_.sim.trips().spotsIn(QStringLiteral("hub")))
        if (s->kind == u"sofa") sofas.push_back(s);
    // Place n must mean the same sofa each time, so they are ordered by row and then column: tiles
    // (2,5), (6,4), (3,4) become (3,4), (6,4), (2,5).
    std::stable_sort(sofas.begin(), sofas.end(), [](const OSpotP& a, const OSpotP& b) { return a->ty != b->ty ? a->ty < b->ty : a->tx < b->tx; });
    std::vector<OSpotP> row;
    if (ORoom* hub = layer_.sim.world.roomOf(QStringLiteral("hub"))) {
        // The row lies one tile above the room's last one. A hub at x 10, y 5 with w 12 and h 8
        // gives row 11 and columns 12 to 19.
        const int r = hub->y + hub->h - 2;
        for (int c = hub->x + 2; c <= hub->x + hub->w - 3; ++c) {
            if (!layer_.sim.world.walkable(c, r)) continue;
            // A tile is 16 units wide, so tile (12, 11) gives the point (200, 187): centred
            // across, slightly below the middle.
            auto s = OSpot::make(QStringLiteral("floor"), hub, c, r, 16.0 * c + 8, 16.0 * r + 11, QStringLiteral("up"));
            row.push_back(std::move(s));
        }
    }
    layer_.hubWait.emplace(std::move(sofas), std::move(row));
    return *layer_.hubWait;
}

// Three endings: success celebrates and then leaves, no record leaves at once, and any other
// outcome shows the reason and waits in the hub. Marking the figure finished first keeps later
// updates from finishing it again.
void OLiveTaskFigures::finish(const OActorP& actor, const std::optional<QJsonObject>& record) {
    OLiveFigure& v = *layer_.figureData(*actor);
    v.finished = true;
    v.target = QStringLiteral("leaving");
    const auto leave = [this](const OActorP& a) { layer_.sim.elevators().leaveBuilding(a); };
    if (record && str(*record, "outcome") == u"done") {
        // The spot is given up before the celebration, so the figure no longer holds it during the
        // 2.6 it stays on.
        layer_.sim.trips().leaveSpot(actor);
        actor->dir = QStringLiteral("down");
        actor->pose = QStringLiteral("stand");
        layer_.balloon(actor, layer_.tr(QStringLiteral("ov3_done"), {}), QStringLiteral("ok"), 6);
        v.celebrateUntil = layer_.sim.t + 2.6;
        if (layer_.confetti) layer_.confetti(actor->x, actor->y - 20, 70);
        layer_.feed(QStringLiteral("ov3_feed_done"), actor->name, *record, QStringLiteral("#5af27a"));
        layer_.later(actor, leave, 2.6);
        return;
    }
    if (!record) {
        layer_.sim.elevators().leaveBuilding(actor);
        return;
    }
    // Kept on the figure because statusLine takes the failure reason from here while the figure is
    // still about.
    v.failure = *record;
    const QString reason = str(*record, "reason");
    const QString r = layer_.tr(QStringLiteral("ov3_reason_") + (reason.isEmpty() ? QStringLiteral("error") : reason), {});
    layer_.balloon(actor, layer_.tr(QStringLiteral("ov3_fail"), {{QStringLiteral("r"), r}}), QStringLiteral("alert"), 30);
    actor->tagColor = QStringLiteral("#ff6b5a");
    layer_.alarm(actor);
    layer_.feed(QStringLiteral("ov3_feed_fail"), actor->name, *record, QStringLiteral("#ff6b5a"));
    const auto& row = waitSpots().second;
    const OSpotP spot = row.empty() ? layer_.sim.trips().floorSpot(QStringLiteral("hub")) : row.back();
    // The wait of 25 is set in the arrival callback, so the length of the walk does not shorten
    // it. The callback outlives this method, hence leave is captured by value.
    layer_.sim.trips().goTo(actor, spot, [this, leave](const OActorP& a) {
        a->pose = QStringLiteral("stand");
        layer_.later(a, leave, 25);
    });
}

}  // namespace quilta::office
