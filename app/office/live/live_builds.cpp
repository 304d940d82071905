// Builds and emulators: running jobs at the four machine benches of the server room, queued jobs
// in the corridor in front of it.
#include "office/live/live_layer.h"

#include "office/live/live_text_p.h"

#include <algorithm>

namespace quilta::office {

using namespace livetext;

namespace {

struct BuildSlot {
    QJsonObject j;
    QString kind;
    QString mode;
    int pos = 0;
    OSpotP spot;
};

bool isBuildKind(const QString& k) { return k == u"build" || k == u"emu" || k == u"queue" || k == u"qemu"; }

}  // namespace

void OLiveLayer::_applyBuilds(const QJsonObject& section) {
    builds = section;
    const bool first = firstBuilds;
    firstBuilds = false;
    forgetRemoved();  // also when the task step did not run for this document
    if (!isTrue(builds, "available")) return;

    const std::vector<QJsonObject> machines = maps(builds, "machines");
    for (size_t i = 0; i < benches.size(); ++i)
        benches[i].machine = i < machines.size() ? std::optional<QJsonObject>(machines[i]) : std::nullopt;

    std::vector<std::pair<QString, BuildSlot>> jobSlots;
    const auto put = [&jobSlots](const QString& key, BuildSlot slot) {
        const auto it = std::find_if(jobSlots.begin(), jobSlots.end(), [&](const auto& e) { return e.first == key; });
        if (it != jobSlots.end()) it->second = std::move(slot);
        else jobSlots.emplace_back(key, std::move(slot));
    };
    const auto hasSlot = [&jobSlots](const QString& key) {
        return std::any_of(jobSlots.begin(), jobSlots.end(), [&](const auto& e) { return e.first == key; });
    };
    for (size_t i = 0; i < machines.size() && i < benches.size(); ++i) {
        const QJsonObject& m = machines[i];
        const OLiveBench& bench = benches[i];
        int p = 0;
        const auto add = [&](const QJsonObject& job, const QString& kind, const QString& mode) {
            if (p > 2) return;
            QJsonObject j{{QStringLiteral("machine"), m.value(QLatin1String("key"))}, {QStringLiteral("mlabel"), m.value(QLatin1String("label"))}};
            for (auto it = job.begin(); it != job.end(); ++it) j.insert(it.key(), it.value());
            put(str(job, "key", QStringLiteral("null")), BuildSlot{j, kind, mode, 0, bench.spots[size_t(p)]});
            ++p;
        };
        for (const QJsonObject& r : maps(m, "running")) add(r, QStringLiteral("build"), QStringLiteral("type"));
        for (const QJsonObject& e : maps(m, "emulators")) add(e, QStringLiteral("emu"), QStringLiteral("stand"));
    }
    const QJsonObject queues = map(builds, "queues");
    std::vector<QJsonObject> all = maps(queues, "build");
    const size_t nBuild = all.size();
    for (const QJsonObject& e : maps(queues, "emu")) all.push_back(e);
    for (size_t k = 0; k < all.size() && k < queueSpots.size(); ++k) {
        const QJsonObject& q = all[k];
        const QString key = str(q, "key", QStringLiteral("null"));
        if (hasSlot(key)) continue;
        put(key, BuildSlot{q, k < nBuild ? QStringLiteral("queue") : QStringLiteral("qemu"), QStringLiteral("stand"),
                           int(num(q, "pos", qint64(k) + 1)), queueSpots[k]});
    }

    const std::vector<QJsonObject> recent = maps(builds, "recent");
    QHash<QString, QJsonObject> byKey;
    for (const QJsonObject& r : recent) byKey.insert(str(r, "key", QStringLiteral("null")), r);
    const auto finishId = [](const QJsonObject& r) -> QString {
        return QStringLiteral("b:") + str(r, "key", QStringLiteral("null")) + u':' + str(r, "ended", QStringLiteral("null"));
    };
    if (first)
        for (const QJsonObject& r : recent) seen.insert(finishId(r));

    QSet<QString> addedNow;
    const auto snapshot = actors;
    for (const auto& [key, figure] : snapshot) {
        OLiveFigure* v = figureData(*figure);
        if (!v || !isBuildKind(v->kind) || hasSlot(key) || v->finished) continue;
        const auto rec = byKey.constFind(key);
        if (rec != byKey.constEnd() && !seen.contains(finishId(*rec))) _finishBuild(figure, *rec);
        else _finishBuild(figure, std::nullopt);
        if (rec != byKey.constEnd() && seen.insert(finishId(*rec))) addedNow.insert(finishId(*rec));
    }
    for (const QJsonObject& r : recent) {
        const QString id = finishId(r);
        if (!addedNow.contains(id) && !seen.insert(id)) continue;
        addedNow.insert(id);
        const bool ok = isTrue(r, "ok");
        _feed(ok ? QStringLiteral("ov3_feed_build_done") : QStringLiteral("ov3_feed_build_fail"), _bName(r, QStringLiteral("build")), r,
              ok ? QStringLiteral("#5af27a") : QStringLiteral("#ff6b5a"));
    }

    for (const auto& [key, slot] : jobSlots) {
        OActorP figure = figureOf(key);
        if (figure && figureData(*figure)->finished) {
            figureData(*figure)->finished = false;
            figure->bubble.reset();
        }
        if (!figure) {
            const quint32 h = liveFnv(key);
            const bool emu = slot.kind == u"emu" || slot.kind == u"qemu";
            const QString charId = emu ? QStringLiteral("em") + QString::number(h % 2) : QStringLiteral("bd") + QString::number(h % 4);
            figure = _make(key, slot.kind, slot.j, charId, _bShort(slot.j, slot.kind), first, QStringLiteral("server"));
            if (!first && slot.kind == u"build")
                _feed(QStringLiteral("ov3_feed_build_start"), _bName(slot.j, QStringLiteral("build")), slot.j, QStringLiteral("#ff9f43"));
        }
        OLiveFigure& v = *figureData(*figure);
        if (v.kind != slot.kind && figure->bubble && figure->bubble->startsWith(u'#')) figure->bubble.reset();
        v.data = slot.j;
        v.kind = slot.kind;
        v.pos = slot.pos;
        figure->name = _bShort(slot.j, slot.kind);
        figure->tagColor = slot.kind == u"emu" || slot.kind == u"qemu" ? QStringLiteral("#7dd3fc")
                           : slot.kind == u"queue"                     ? QStringLiteral("#8fd6ff")
                                                                       : QStringLiteral("#ff9f43");
        const QString targetKey = slot.kind + u':' + QString::number(slot.spot->tx) + u':' + QString::number(slot.spot->ty);
        if (v.target != targetKey) {
            v.target = targetKey;
            _moveTo(figure, slot.spot, first, slot.mode);
        }
    }
}

void OLiveLayer::_finishBuild(const OActorP& actor, const std::optional<QJsonObject>& record) {
    OLiveFigure& v = *figureData(*actor);
    v.finished = true;
    v.target = QStringLiteral("leaving");
    const auto leave = [this](const OActorP& a) { sim._leaveToElevator(a); };
    if (record && isTrue(*record, "ok")) {
        actor->dir = QStringLiteral("down");
        actor->pose = QStringLiteral("stand");
        _balloon(actor, this->tr(QStringLiteral("ov3_b_done"), {}), QStringLiteral("ok"), 6);
        v.celebrateUntil = sim.t + 2.6;
        if (confetti) confetti(actor->x, actor->y - 20, 60);
        _feed(QStringLiteral("ov3_feed_build_done"), _bName(*record, QStringLiteral("build")), *record, QStringLiteral("#5af27a"));
        _later(actor, leave, 2.6);
        return;
    }
    if (!record) {
        sim._leaveToElevator(actor);
        return;
    }
    v.failure = *record;
    actor->tagColor = QStringLiteral("#ff6b5a");
    _balloon(actor, this->tr(QStringLiteral("ov3_b_failed"), {}), QStringLiteral("alert"), 20);
    _alarm(actor);
    _feed(QStringLiteral("ov3_feed_build_fail"), _bName(*record, QStringLiteral("build")), *record, QStringLiteral("#ff6b5a"));
    _later(actor, leave, 15);
}

QString OLiveLayer::_bName(const QJsonObject& job, const QString& kind) const {
    const QString n = str(job, "name");
    if (full() && !n.isEmpty()) return n;
    const bool emu = kind == u"emu" || kind == u"qemu";
    return this->tr(emu ? QStringLiteral("ov3_b_emu_actor") : QStringLiteral("ov3_b_builder"), {}) + u' ' + keyCode(str(job, "key"));
}

QString OLiveLayer::_bShort(const QJsonObject& job, const QString& kind) const {
    QString t = _bName(job, kind);
    const qsizetype colon = t.indexOf(u':');
    if (colon >= 0) {
        const qsizetype before = charCount(t.left(colon));
        if (before >= 2 && before <= 24) t = t.left(colon);
    }
    return charCount(t) <= 22 ? t : firstChars(t, 22);
}

std::optional<double> OLiveLayer::rackState(const OObj* rack) const {
    for (const OLiveBench& b : benches) {
        if (std::find(b.racks.begin(), b.racks.end(), rack) == b.racks.end()) continue;
        if (!b.machine) return -1.0;
        const QJsonObject& m = *b.machine;
        if (!isTrue(m, "online")) return -2.0;
        const QJsonObject bu = map(m, "build"), em = map(m, "emu");
        const double used = double(num(bu, "used") + num(em, "used"));
        const double total = double(std::max<qint64>(1, num(bu, "total") + num(em, "total")));
        return std::min(1.0, used / total);
    }
    return std::nullopt;
}

}  // namespace quilta::office
