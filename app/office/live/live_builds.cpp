// Builds and emulators: running jobs at the four machine benches of the server room, queued jobs
// in the corridor in front of it.
#include "office/live/live_figures.h"

#include "office/live/live_text_p.h"
#include "office/sim/sim_elevators.h"

#include <algorithm>

namespace quilta::office {

using namespace livetext;

namespace {

// Where and how one job of the current document should appear. `mode` is the pose handed to
// moveTo; `pos` stays 0 at a bench and holds the queue number for a waiting job.
struct BuildSlot {
    QJsonObject j;
    QString kind;
    QString mode;
    int pos = 0;
    OSpotP spot;
};

bool isBuildKind(const QString& k) { return k == u"build" || k == u"emu" || k == u"queue" || k == u"qemu"; }

}  // namespace

// Works in three passes: give the document's jobs a slot, finish the figures whose job has no
// slot, then make or move a figure for each slot. On the first document figures are placed at
// once; later ones arrive by elevator.
void OLiveBuildFigures::apply(const QJsonObject& section) {
    layer_.builds = section;
    const bool first = layer_.firstBuilds;
    layer_.firstBuilds = false;
    layer_.forgetRemoved();  // also when the task step did not run for this document
    // Without machine data nothing is known about the jobs, so the figures stay as they are
    // instead of being finished for lack of a slot.
    if (!isTrue(layer_.builds, "available")) return;

    const std::vector<QJsonObject> machines = maps(layer_.builds, "machines");
    for (size_t i = 0; i < layer_.benches.size(); ++i)
        layer_.benches[i].machine = i < machines.size() ? std::optional<QJsonObject>(machines[i]) : std::nullopt;

    std::vector<std::pair<QString, BuildSlot>> jobSlots;
    const auto put = [&jobSlots](const QString& key, BuildSlot slot) {
        const auto it = std::find_if(jobSlots.begin(), jobSlots.end(), [&](const auto& e) { return e.first == key; });
        if (it != jobSlots.end()) it->second = std::move(slot);
        else jobSlots.emplace_back(key, std::move(slot));
    };
    const auto hasSlot = [&jobSlots](const QString& key) {
        return std::any_of(jobSlots.begin(), jobSlots.end(), [&](const auto& e) { return e.first == key; });
    };
    for (size_t i = 0; i < machines.size() && i < layer_.benches.size(); ++i) {
        const QJsonObject& m = machines[i];
        const OLiveBench& bench = layer_.benches[i];
        int p = 0;
        const auto add = [&](const QJsonObject& job, const QString& kind, const QString& mode) {
            // A bench has three places, filled by builds first and then emulators. With two builds
            // and two emulators, the builds take places 0 and 1, the first emulator takes 2 and
            // the second gets no slot.
            if (p > 2) return;
            QJsonObject j{{QStringLiteral("machine"), m.value(QLatin1String("key"))}, {QStringLiteral("mlabel"), m.value(QLatin1String("label"))}};
            for (auto it = job.begin(); it != job.end(); ++it) j.insert(it.key(), it.value());
            put(str(job, "key", QStringLiteral("null")), BuildSlot{j, kind, mode, 0, bench.spots[size_t(p)]});
            ++p;
        };
        for (const QJsonObject& r : maps(m, "running")) add(r, QStringLiteral("build"), QStringLiteral("type"));
        for (const QJsonObject& e : maps(m, "emulators")) add(e, QStringLiteral("emu"), QStringLiteral("stand"));
    }
    const QJsonObject queues = map(layer_.builds, "queues");
    std::vector<QJsonObject> all = maps(queues, "build");
    // Marks where emulators begin in the joined list. With two queued builds, k = 2 is the first
    // emulator: it gets kind "qemu", and 3 as its default position.
    const size_t nBuild = all.size();
    for (const QJsonObject& e : maps(queues, "emu")) all.push_back(e);
    for (size_t k = 0; k < all.size() && k < layer_.queueSpots.size(); ++k) {
        const QJsonObject& q = all[k];
        const QString key = str(q, "key", QStringLiteral("null"));
        // A running job keeps its bench slot. The index still moves on, so the queue place of a
        // skipped entry stays empty.
        if (hasSlot(key)) continue;
        put(key, BuildSlot{q, k < nBuild ? QStringLiteral("queue") : QStringLiteral("qemu"), QStringLiteral("stand"),
                           int(num(q, "pos", qint64(k) + 1)), layer_.queueSpots[k]});
    }

    const std::vector<QJsonObject> recent = maps(layer_.builds, "recent");
    QHash<QString, QJsonObject> byKey;
    for (const QJsonObject& r : recent) byKey.insert(str(r, "key", QStringLiteral("null")), r);
    // The end time is part of the id, so a job that runs again under the same key counts as a new
    // finish.
    const auto finishId = [](const QJsonObject& r) -> QString {
        return QStringLiteral("b:") + str(r, "key", QStringLiteral("null")) + u':' + str(r, "ended", QStringLiteral("null"));
    };
    if (first)
        for (const QJsonObject& r : recent) layer_.seen.insert(finishId(r));

    QSet<QString> addedNow;
    const auto snapshot = layer_.actors;
    for (const auto& [key, figure] : snapshot) {
        OLiveFigure* v = layer_.figureData(*figure);
        if (!v || !isBuildKind(v->kind) || hasSlot(key) || v->finished) continue;
        // `seen` must be asked before the insert below: a finish not seen yet gets its celebration
        // or alarm, while one already seen, or a job without a record, leaves quietly.
        const auto rec = byKey.constFind(key);
        if (rec != byKey.constEnd() && !layer_.seen.contains(finishId(*rec))) finish(figure, *rec);
        else finish(figure, std::nullopt);
        if (rec != byKey.constEnd() && layer_.seen.insert(finishId(*rec))) addedNow.insert(finishId(*rec));
    }
    for (const QJsonObject& r : recent) {
        const QString id = finishId(r);
        // Finishes recorded in the loop above come through here again, but finish() has already
        // put their line into the layer's `fed` keys, so feed() drops the repeat. This loop also
        // announces jobs that ended with no figure on show.
        if (!addedNow.contains(id) && !layer_.seen.insert(id)) continue;
        addedNow.insert(id);
        const bool ok = isTrue(r, "ok");
        layer_.feed(ok ? QStringLiteral("ov3_feed_build_done") : QStringLiteral("ov3_feed_build_fail"), jobName(r, QStringLiteral("build")), r,
              ok ? QStringLiteral("#5af27a") : QStringLiteral("#ff6b5a"));
    }

    for (const auto& [key, slot] : jobSlots) {
        OActorP figure = layer_.figureOf(key);
        // The job is back while its old figure is still around, so that figure is reused. finish()
        // left its target at "leaving", which equals no target key, so the move below is issued.
        if (figure && layer_.figureData(*figure)->finished) {
            layer_.figureData(*figure)->finished = false;
            figure->bubble.reset();
        }
        if (!figure) {
            // The look depends on the key alone, so a job gets the same character whenever its
            // figure is made. A hash of 10 gives "bd2" for a build and "em0" for an emulator.
            const quint32 h = liveFnv(key);
            const bool emu = slot.kind == u"emu" || slot.kind == u"qemu";
            const QString charId = emu ? QStringLiteral("em") + QString::number(h % 2) : QStringLiteral("bd") + QString::number(h % 4);
            figure = layer_.make(key, slot.kind, slot.j, charId, jobShort(slot.j, slot.kind), first, QStringLiteral("server"));
            if (!first && slot.kind == u"build")
                layer_.feed(QStringLiteral("ov3_feed_build_start"), jobName(slot.j, QStringLiteral("build")), slot.j, QStringLiteral("#ff9f43"));
        }
        OLiveFigure& v = *layer_.figureData(*figure);
        if (v.kind != slot.kind && figure->bubble && figure->bubble->startsWith(u'#')) figure->bubble.reset();
        v.data = slot.j;
        v.kind = slot.kind;
        v.pos = slot.pos;
        figure->name = jobShort(slot.j, slot.kind);
        figure->tagColor = slot.kind == u"emu" || slot.kind == u"qemu" ? QStringLiteral("#7dd3fc")
                           : slot.kind == u"queue"                     ? QStringLiteral("#8fd6ff")
                                                                       : QStringLiteral("#ff9f43");
        // For example "build:1:42" for the left place of the first bench. An unchanged key means
        // no new walk, and since the kind is part of it, a job that changes kind is moved and
        // posed again.
        const QString targetKey = slot.kind + u':' + QString::number(slot.spot->tx) + u':' + QString::number(slot.spot->ty);
        if (v.target != targetKey) {
            v.target = targetKey;
            layer_.moveTo(figure, slot.spot, first, slot.mode);
        }
    }
}

void OLiveBuildFigures::finish(const OActorP& actor, const std::optional<QJsonObject>& record) {
    OLiveFigure& v = *layer_.figureData(*actor);
    v.finished = true;
    v.target = QStringLiteral("leaving");
    const auto leave = [this](const OActorP& a) { layer_.sim.elevators().leaveBuilding(a); };
    if (record && isTrue(*record, "ok")) {
        actor->dir = QStringLiteral("down");
        actor->pose = QStringLiteral("stand");
        layer_.balloon(actor, layer_.tr(QStringLiteral("ov3_b_done"), {}), QStringLiteral("ok"), 6);
        v.celebrateUntil = layer_.sim.t + 2.6;
        if (layer_.confetti) layer_.confetti(actor->x, actor->y - 20, 60);
        layer_.feed(QStringLiteral("ov3_feed_build_done"), jobName(*record, QStringLiteral("build")), *record, QStringLiteral("#5af27a"));
        layer_.later(actor, leave, 2.6);
        return;
    }
    // No news to show: the figure goes at once, without bubble, feed line or delay.
    if (!record) {
        layer_.sim.elevators().leaveBuilding(actor);
        return;
    }
    // The failed figure stays for 15 seconds while its bubble is set for 20, so the bubble does
    // not run out before it sets off. Failing at t = 100, it leaves from 115 and the bubble ends
    // at 120.
    v.failure = *record;
    actor->tagColor = QStringLiteral("#ff6b5a");
    layer_.balloon(actor, layer_.tr(QStringLiteral("ov3_b_failed"), {}), QStringLiteral("alert"), 20);
    layer_.alarm(actor);
    layer_.feed(QStringLiteral("ov3_feed_build_fail"), jobName(*record, QStringLiteral("build")), *record, QStringLiteral("#ff6b5a"));
    layer_.later(actor, leave, 15);
}

QString OLiveBuildFigures::jobName(const QJsonObject& job, const QString& kind) const {
    const QString n = str(job, "name");
    if (layer_.full() && !n.isEmpty()) return n;
    const bool emu = kind == u"emu" || kind == u"qemu";
    return layer_.tr(emu ? QStringLiteral("ov3_b_emu_actor") : QStringLiteral("ov3_b_builder"), {}) + u' ' + keyCode(str(job, "key"));
}

QString OLiveBuildFigures::jobShort(const QJsonObject& job, const QString& kind) const {
    QString t = jobName(job, kind);
    const qsizetype colon = t.indexOf(u':');
    if (colon >= 0) {
        // A prefix before a colon stands for the whole name if it has 2 to 24 characters: "web:
        // nightly" becomes "web", but "a: nightly" keeps its full text. A prefix of 23 or 24 is
        // still cut to 22 below.
        const qsizetype before = charCount(t.left(colon));
        if (before >= 2 && before <= 24) t = t.left(colon);
    }
    return charCount(t) <= 22 ? t : firstChars(t, 22);
}

}  // namespace quilta::office
