// The layer's per-frame hook (delayed actions, attendants, cheering, bubbles and poses) and its
// arrival hook (a figure out of the elevator goes on to its item's current place).
#include "office/live/live_layer.h"

#include "office/live/live_figures.h"

#include "office/live/live_text_p.h"
#include "office/sim/sim_trips.h"

#include <cmath>

namespace quilta::office {

using namespace livetext;

namespace {

// A bubble that stays until replaced; set only when it differs.
void tickStanding(OActor& a, const QString& text) {
    if (a.bubble == text) return;
    a.bubble = text;
    a.bubbleKind = QString();
    a.bubbleUntil = 0;
}

void tickTimed(OActor& a, const QString& text, double until, const QString& style = QString()) {
    a.bubble = text;
    a.bubbleKind = style;
    a.bubbleUntil = until;
}

}  // namespace

// Order matters here. presence.restore() shows again what the last frame's cap hid,
// presence.tick() then hides actors that a figure stands for, and presence.cap() closes the frame.
// The attendant loop in between changes visibility, so capping any earlier would count a different
// set of actors.
void OLiveLayer::tick(double /*dt*/, double t) {
    forgetGoneRecords();
    presence.restore();
    presence.tick();

    // The list is split before anything runs, so an action that adds a new delayed entry appends
    // to the fresh list and not to the one being looped over. A due entry is dropped without
    // running when its actor is gone or removed, or when its figure is no longer finished.
    if (!delayed.empty()) {
        std::vector<Delayed> due;
        std::vector<Delayed> later;
        for (Delayed& d : delayed) (d.at <= t ? due : later).push_back(std::move(d));
        delayed = std::move(later);
        for (const Delayed& d : due) {
            const OLiveFigure* v = d.actor ? figureData(*d.actor) : nullptr;
            if (v && v->finished && !d.actor->removed && d.action) d.action(d.actor);
        }
    }

    for (const auto& [uid, fig] : attendants) {
        const auto agent = sim.agents.find(uid);
        if (agent != sim.agents.end()) agent->second->visible = false;
    }
    for (const auto& [uid, fig] : attendants) {
        fig->visible = true;
        if (fig->state == u"arrived") {
            // The cycle is 9 units at 0.7 units a second, about 12.9 seconds, of which the first
            // 1.2 units (about 1.7 seconds) are talking. The id shifts the cycle so that
            // neighbours don't move in step: id 4 at t = 10 gives 7 + 4 = 11, phase 2, so it sits.
            const double phase = std::fmod(t * 0.7 + double(fig->id % 9), 9.0);
            fig->pose = phase >= 1.2 ? QStringLiteral("sit") : QStringLiteral("talk");
            fig->dir = QStringLiteral("down");
        }
        if (fig->bubble && fig->bubbleUntil > 0 && fig->bubbleUntil < t) fig->bubble.reset();
    }

    // Cheering alternates "talk" with the pose the character had before ("sit" or "stand"), which it
    // takes again when the cheering ends.
    const bool oddFifth = qint64(std::floor(t * 5)) % 2 != 0;
    // Rebuilt from the current actors each frame, so actors that stopped cheering or left the
    // simulation drop out. The pointers serve only as keys and are not followed.
    QHash<const OActor*, QString> stillCheering;
    for (const OActorP& a : sim.actors) {
        if (a->cheerUntil <= 0) continue;
        const auto known = cheerBase_.constFind(a.get());
        // The pose can be read only on the first cheering frame; after that it may already be
        // "talk", so the remembered base is used.
        const QString base = known != cheerBase_.constEnd() ? *known : a->pose == u"sit" ? QStringLiteral("sit") : QStringLiteral("stand");
        if (t >= a->cheerUntil) {
            a->cheerUntil = 0;
            a->pose = base;
            continue;
        }
        a->pose = oddFifth ? QStringLiteral("talk") : base;
        stillCheering.insert(a.get(), base);
    }
    cheerBase_ = std::move(stillCheering);

    for (const auto& [key, fig] : actors) {
        OLiveFigure* v = figureData(*fig);
        if (!v || !fig->visible) continue;
        // A postponed move waits until the figure stands still outside the elevator. While the
        // target is "arriving" the move is left to arrived(), which clears that target. The record
        // is copied and reset before moveTo, so a new postponement made there would not be wiped.
        if (v->deferred && fig->state == u"arrived" && !fig->ride && !fig->rideIn && v->target != u"arriving") {
            const OLiveDeferred d = *v->deferred;
            v->deferred.reset();
            moveTo(fig, d.spot, false, d.pose);
        }
        if (v->celebrateUntil > 0 && t < v->celebrateUntil) {
            fig->pose = oddFifth ? QStringLiteral("talk") : QStringLiteral("stand");
            fig->dir = QStringLiteral("down");
            continue;
        }
        // Figures that are finished or still walking keep their pose and get no work bubble.
        if (v->finished || fig->state != u"arrived") continue;
        // A 12-second cycle shifted by the key's hash, so bubbles don't all pop up together. With
        // a shift of 5, t = 20 gives 25 mod 12 = 1, which is inside the 4-second window. fmod
        // keeps the sign of its input, hence the correction below.
        double phase = std::fmod(t + double(liveFnv(v->key) % 12), 12.0);
        if (phase < 0) phase += 12;
        const QString& kind = v->kind;
        if (kind == u"task") {
            const QString state = str(v->data, "state");
            if (state == u"queue") {
                tickStanding(*fig, u'#' + str(v->data, "queue_pos", QStringLiteral("?")));
            } else if (state == u"running") {
                const QString spotKind = fig->spot ? fig->spot->kind : QString();
                if (spotKind == u"desk" || spotKind == u"saasdesk") fig->pose = QStringLiteral("type");
                if (phase < 4 && !fig->bubble) {
                    const QJsonObject work = map(v->data, "work");
                    const QString nowText = str(work, "now");
                    const QString text = !nowText.isEmpty() ? nowText
                                                            : this->tr(QStringLiteral("ov3_phase_") + str(work, "phase", QStringLiteral("working")), {});
                    tickTimed(*fig, QStringLiteral("\u270E ") + text, t + 4);
                }
            } else if (!fig->bubble) {
                // Whatever is neither queued, running nor out of quota is shown as paused,
                // including an unknown state.
                const QString which = state == u"quota" ? QStringLiteral("quota") : QStringLiteral("paused");
                tickTimed(*fig, QStringLiteral("\u231B ") + this->tr(QStringLiteral("ov3_phase_") + which, {}), t + 6, QStringLiteral("alert"));
            }
        } else if (kind == u"queue" || kind == u"qemu") {
            tickStanding(*fig, u'#' + QString::number(v->pos));
        } else if (kind == u"build") {
            fig->pose = QStringLiteral("type");
            fig->dir = QStringLiteral("up");
            const QString step = str(v->data, "step");
            if (phase < 4 && !fig->bubble && full() && !step.isEmpty())
                tickTimed(*fig, QStringLiteral("\U0001F528 ") + firstChars(step, 34), t + 4);
        } else if (kind == u"emu") {
            fig->dir = QStringLiteral("up");
            if (phase < 3 && !fig->bubble)
                tickTimed(*fig, QStringLiteral("\U0001F4F1 ") + (isTrue(v->data, "booting") ? QStringLiteral("\u2026") : QStringLiteral("emu")), t + 3);
        } else if (kind == u"rclient") {
            if (!v->serving) {
                if (v->pos >= 1) tickStanding(*fig, u'#' + QString::number(v->pos));
            } else {
                fig->dir = QStringLiteral("up");
                // Within the 12-second cycle this is true for phases 0 to 2 and 7 to 9, so the
                // bubble can come up twice per cycle.
                if (!fig->bubble && std::fmod(phase, 7.0) < 2) tickTimed(*fig, QStringLiteral("\U0001F4AC"), t + 2);
            }
        }
    }

    presence.cap();
}

// A task's place is worked out anew from the present waiting order, since the queue may have moved
// during the ride; a key that isn't waiting counts as position 0. Other kinds go on to the spot
// postponed for them, or stay put if there is none.
void OLiveLayer::arrived(const OActorP& actor) {
    OLiveFigure* v = figureData(*actor);
    if (!v) return;
    if (v->kind == u"task") {
        QHash<QString, int> order;
        const std::vector<QJsonObject> waiting = taskFigures_->waiting();
        for (int i = 0; i < int(waiting.size()); ++i) order.insert(str(waiting[size_t(i)], "key", QStringLiteral("null")), i);
        v->target = QString();
        taskFigures_->place(actor, v->data, false, order.value(v->key, 0));
        return;
    }
    v->target = QString();
    if (!v->deferred) return;
    const OLiveDeferred d = *v->deferred;
    v->deferred.reset();
    // For tile 12, 7 the target becomes "12:7" for an rclient and, for example, "build:12:7" for a
    // build.
    const QString tile = QString::number(d.spot->tx) + u':' + QString::number(d.spot->ty);
    v->target = v->kind == u"rclient" ? tile : v->kind + u':' + tile;
    // Pose and direction are captured by value because d is a local that may be gone by the time
    // the walk ends.
    sim.trips().goTo(actor, d.spot, [pose = d.pose, dir = d.spot->dir](const OActorP& c) {
        c->pose = pose;
        c->dir = dir;
    });
}

}  // namespace quilta::office
