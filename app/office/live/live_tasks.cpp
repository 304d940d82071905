// The AI work queue: one figure per task, working in its product's room or waiting in the hub.
#include "office/live/live_layer.h"

#include "office/live/live_text_p.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace quilta::office {

using namespace livetext;

namespace {

QString taskFold(const QString& s) { return s.toLower().replace(QChar(0x014D), QLatin1Char('o')); }

OIntentP taskIntent(const QString& targetKey, const QString& room) {
    auto i = std::make_shared<OIntent>();
    i->kind = QStringLiteral("vps");
    i->key = QStringLiteral("vps:") + targetKey;
    i->room = room;
    return i;
}

}  // namespace

void OLiveLayer::_applyTasks(const QJsonObject& section) {
    vps = section;
    const bool first = firstTasks;
    firstTasks = false;
    forgetRemoved();
    if (!isTrue(vps, "available")) return;

    const std::vector<QJsonObject> tasks = maps(vps, "tasks");
    QSet<QString> current;
    for (const QJsonObject& t : tasks) current.insert(str(t, "key", QStringLiteral("null")));
    QHash<QString, int> order;
    {
        const std::vector<QJsonObject> waiting = _waiting();
        for (int i = 0; i < int(waiting.size()); ++i) order.insert(str(waiting[size_t(i)], "key", QStringLiteral("null")), i);
    }
    const std::vector<QJsonObject> recent = maps(vps, "recent");
    QHash<QString, QJsonObject> byKey;
    for (const QJsonObject& r : recent) byKey.insert(str(r, "key", QStringLiteral("null")), r);
    const auto finishId = [](const QJsonObject& r) -> QString { return str(r, "key", QStringLiteral("null")) + u':' + str(r, "ended", QStringLiteral("null")); };
    if (first)
        for (const QJsonObject& r : recent) seen.insert(finishId(r));

    QSet<QString> addedNow;
    const auto snapshot = actors;
    for (const auto& [key, figure] : snapshot) {
        OLiveFigure* v = figureData(*figure);
        if (!v || v->kind != u"task" || current.contains(key) || v->finished) continue;
        const auto rec = byKey.constFind(key);
        if (rec != byKey.constEnd() && !seen.contains(finishId(*rec))) _finishTask(figure, *rec);
        else _finishTask(figure, std::nullopt);
        if (rec != byKey.constEnd() && seen.insert(finishId(*rec))) addedNow.insert(finishId(*rec));
    }
    for (const QJsonObject& r : recent) {
        const QString id = finishId(r);
        if (!addedNow.contains(id) && !seen.insert(id)) continue;
        addedNow.insert(id);
        const bool done = str(r, "outcome") == u"done";
        _feed(done ? QStringLiteral("ov3_feed_done") : QStringLiteral("ov3_feed_fail"), displayName(r), r,
              done ? QStringLiteral("#5af27a") : QStringLiteral("#ff6b5a"));
    }

    for (const QJsonObject& task : tasks) {
        const QString key = str(task, "key", QStringLiteral("null"));
        OActorP figure = figureOf(key);
        if (figure && figureData(*figure)->finished) {
            figureData(*figure)->finished = false;
            figure->leaveAt = 0;
            figure->rideOut = nullptr;
            figure->bubble.reset();
        }
        const int n = order.value(key, 0);
        if (!figure) {
            const QString charId = QStringLiteral("tk") + QString::number(liveFnv(key) % 8);
            figure = _make(key, QStringLiteral("task"), task, charId, displayName(task), first, _targetFor(task, n).second);
            if (!first) {
                _feed(QStringLiteral("ov3_feed_start"), displayName(task), task, QStringLiteral("#ffd166"));
            } else {
                _place(figure, task, true, n);
                figure->tagColor = phaseColor(task);
                continue;
            }
        }
        OLiveFigure& v = *figureData(*figure);
        const QJsonObject old = v.data;
        v.data = task;
        figure->data = task;
        figure->name = displayName(task);
        figure->tagColor = phaseColor(task);
        const auto [targetKey, room] = _targetFor(task, n);
        if (v.target == targetKey) continue;
        if (v.target == u"arriving" || figure->ride || figure->rideIn) continue;
        if (str(old, "state") != str(task, "state") && str(task, "state") == u"running")
            _balloon(figure, QStringLiteral("\u25B6 ") + this->tr(QStringLiteral("ov3_phase_reading"), {}), QString(), 3);
        _place(figure, task, false, n);
    }
}

std::vector<QJsonObject> OLiveLayer::_waiting() const {
    std::vector<QJsonObject> out;
    for (const QJsonObject& t : maps(vps, "tasks"))
        if (str(t, "state") != u"running") out.push_back(t);
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        const bool qa = str(a, "state") == u"queue", qb = str(b, "state") == u"queue";
        if (qa != qb) return qa;
        return num(a, "queue_pos", 99) < num(b, "queue_pos", 99);
    });
    return out;
}

QString OLiveLayer::roomForTask(const QJsonObject& task) const {
    const OWorld& world = sim.world;
    const QString fallback = world.roomOf(QStringLiteral("dept:15")) ? QStringLiteral("dept:15") : QStringLiteral("hub");
    static const QRegularExpression dorvexHome(QStringLiteral("dorvex[ \\-_]?home"));
    const auto hit = [&](const QString& text) -> QString {
        for (const auto& [roomKey, product] : _productRooms) {
            if (product == u"dorvex" || product == u"dorvex_home") continue;
            QString dashed = product, spaced = product;
            dashed.replace(u'_', u'-');
            spaced.replace(u'_', u' ');
            if (text.contains(product) || text.contains(dashed) || text.contains(spaced)) return roomKey;
        }
        if (dorvexHome.match(text).hasMatch() && world.roomOf(QStringLiteral("saas:dorvex_home")))
            return QStringLiteral("saas:dorvex_home");
        return {};
    };
    const QJsonObject work = map(task, "work");
    QString room = hit(taskFold(str(task, "name")));
    if (!room.isEmpty()) return room;
    const QString project = str(work, "project");
    room = hit(taskFold(project.isEmpty() ? str(task, "title") : project));
    return room.isEmpty() ? fallback : room;
}

std::pair<QString, QString> OLiveLayer::_targetFor(const QJsonObject& task, int n) const {
    if (str(task, "state") == u"running") {
        const QString r = roomForTask(task);
        return {QStringLiteral("run:") + r, r};
    }
    return {QStringLiteral("wait:") + QString::number(n), QStringLiteral("hub")};
}

void OLiveLayer::_place(const OActorP& actor, const QJsonObject& task, bool instant, int n) {
    OLiveFigure* v = figureData(*actor);
    if (!v) return;
    const auto [targetKey, room] = _targetFor(task, n);
    v->target = targetKey;
    actor->intent = taskIntent(targetKey, room);
    OSpotP spot;
    if (str(task, "state") == u"running") {
        spot = sim._pickSpot(room, {QStringLiteral("desk"), QStringLiteral("saasdesk"), QStringLiteral("bench"), QStringLiteral("meeting")}, *actor);
        if (!spot && room == u"dept:15") spot = sim._pickSpot(QStringLiteral("cascade"), {QStringLiteral("desk")}, *actor);
        if (!spot) spot = sim._floorSpot(room);
    } else {
        const auto& [sofas, row] = _waitSpots();
        if (n < int(sofas.size()) && OSim::_free(*sofas[size_t(n)], *actor)) spot = sofas[size_t(n)];
        else if (!row.empty()) spot = row[size_t(std::max(0, n - int(sofas.size())) % int(row.size()))];
        else spot = sim._floorSpot(QStringLiteral("hub"));
    }
    if (instant) {
        sim.placeAt(actor, spot);
        if (spot->kind == u"desk" && spot->chair) {
            spot->chair->hidden = true;
            actor->chair = spot->chair;
            actor->seated = true;
        }
        _seat(actor);
        return;
    }
    sim._goTo(actor, spot, [this](const OActorP& a) { _seat(a); });
}

void OLiveLayer::_seat(const OActorP& actor) {
    OLiveFigure* v = figureData(*actor);
    if (!v || v->kind != u"task") return;
    const QString kind = actor->spot ? actor->spot->kind : QString();
    if (str(v->data, "state") == u"running") {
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

std::pair<std::vector<OSpotP>, std::vector<OSpotP>>& OLiveLayer::_waitSpots() {
    if (hubWait) return *hubWait;
    std::vector<OSpotP> sofas;
    for (const OSpotP& s : sim.spotsIn(QStringLiteral("hub")))
        if (s->kind == u"sofa") sofas.push_back(s);
    std::stable_sort(sofas.begin(), sofas.end(), [](const OSpotP& a, const OSpotP& b) { return a->ty != b->ty ? a->ty < b->ty : a->tx < b->tx; });
    std::vector<OSpotP> row;
    if (ORoom* hub = sim.world.roomOf(QStringLiteral("hub"))) {
        const int r = hub->y + hub->h - 2;
        for (int c = hub->x + 2; c <= hub->x + hub->w - 3; ++c) {
            if (!sim.world.walkable(c, r)) continue;
            auto s = std::make_shared<OSpot>();
            s->kind = QStringLiteral("floor");
            s->room = hub;
            s->tx = c;
            s->ty = r;
            s->x = 16.0 * c + 8;
            s->y = 16.0 * r + 11;
            s->dir = QStringLiteral("up");
            s->transient = true;
            row.push_back(std::move(s));
        }
    }
    hubWait.emplace(std::move(sofas), std::move(row));
    return *hubWait;
}

void OLiveLayer::_finishTask(const OActorP& actor, const std::optional<QJsonObject>& record) {
    OLiveFigure& v = *figureData(*actor);
    v.finished = true;
    v.target = QStringLiteral("leaving");
    const auto leave = [this](const OActorP& a) { sim._leaveToElevator(a); };
    if (record && str(*record, "outcome") == u"done") {
        sim._leaveSpot(actor);
        actor->dir = QStringLiteral("down");
        actor->pose = QStringLiteral("stand");
        _balloon(actor, this->tr(QStringLiteral("ov3_done"), {}), QStringLiteral("ok"), 6);
        v.celebrateUntil = sim.t + 2.6;
        if (confetti) confetti(actor->x, actor->y - 20, 70);
        _feed(QStringLiteral("ov3_feed_done"), actor->name, *record, QStringLiteral("#5af27a"));
        _later(actor, leave, 2.6);
        return;
    }
    if (!record) {
        sim._leaveToElevator(actor);
        return;
    }
    v.failure = *record;
    const QString reason = str(*record, "reason");
    const QString r = this->tr(QStringLiteral("ov3_reason_") + (reason.isEmpty() ? QStringLiteral("error") : reason), {});
    _balloon(actor, this->tr(QStringLiteral("ov3_fail"), {{QStringLiteral("r"), r}}), QStringLiteral("alert"), 30);
    actor->tagColor = QStringLiteral("#ff6b5a");
    _alarm(actor);
    _feed(QStringLiteral("ov3_feed_fail"), actor->name, *record, QStringLiteral("#ff6b5a"));
    const auto& row = _waitSpots().second;
    const OSpotP spot = row.empty() ? sim._floorSpot(QStringLiteral("hub")) : row.back();
    sim._goTo(actor, spot, [this, leave](const OActorP& a) {
        a->pose = QStringLiteral("stand");
        _later(a, leave, 25);
    });
}

QString OLiveLayer::phaseColor(const QJsonObject& task) const {
    const QString state = str(task, "state");
    if (state == u"running") return str(map(task, "work"), "phase") == u"editing" ? QStringLiteral("#ff9f43") : QStringLiteral("#ffd166");
    if (state == u"queue") return QStringLiteral("#8fd6ff");
    return QStringLiteral("#ff6b5a");
}

QString OLiveLayer::displayName(const QJsonObject& task) const {
    const QString s = str(task, "short");
    if (full() && !s.isEmpty()) return s;
    return this->tr(QStringLiteral("ov3_team_name"), {{QStringLiteral("k"), keyCode(str(task, "key"))}});
}

}  // namespace quilta::office
