// The scene as text: two runs that dump alike moved alike.
#include "office/sim/office_sim.h"

#include <algorithm>
#include <cmath>

namespace quilta::office {

namespace {

// Writes the state of a simulation as lines of text in a fixed order of sections: clock, actors,
// robots, cars, elevators, particle count and feed. Coordinates, speeds and times are rounded to
// two decimals, so 12.346 prints as 12.35 and smaller differences between two runs mostly vanish.
// Nothing in the simulation is changed.
QByteArray simNum(double v) { return QByteArray::number(std::round(v * 100) / 100, 'f', 2); }

// A null spot prints as "-". A spot without a room still prints, with nothing between '@' and '(',
// as in "floor@(12,3)".
QByteArray simSpotText(const OSpotP& s) {
    if (!s) return "-";
    return (s->kind + u'@' + (s->room ? s->room->key : QString()) + u'(' + QString::number(s->tx) + u',' +
            QString::number(s->ty) + u')')
        .toUtf8();
}

}  // namespace

QByteArray dumpSim(const OSim& sim) {
    QByteArray out;
    out += "t " + simNum(sim.t) + "\n";
    // Sorting a copy leaves the simulation's own list alone. Ordering by kind and then id keeps
    // the order in which actors joined out of the dump.
    std::vector<OActorP> list = sim.actors;
    std::stable_sort(list.begin(), list.end(), [](const OActorP& a, const OActorP& b) {
        return a->kind != b->kind ? a->kind < b->kind : a->id < b->id;
    });
    for (const OActorP& a : list) {
        out += a->kind.toUtf8() + ' ' + QByteArray::number(a->id) + " at " + simNum(a->x) + ',' + simNum(a->y) + ' ' +
               a->state.toUtf8() + ' ' + a->pose.toUtf8() + ' ' + a->dir.toUtf8() + (a->visible ? " shown" : " hidden") +
               " intent " + (a->intent ? a->intent->key.toUtf8() : QByteArray("-")) + " spot " + simSpotText(a->spot) +
               " target " + simSpotText(a->target) + " routine " + (a->routine ? a->routine->kind.toUtf8() : QByteArray("-")) +
               (a->leaving ? " leaving" : "") + "\n";
    }
    // Robots, cars, elevators and feed items keep their stored order, so a changed order shows as
    // a difference. "step 8/8" means that the path is used up.
    for (const ORobot& r : sim.robots)
        out += "robot " + r.base.toUtf8() + " at " + simNum(r.x) + ',' + simNum(r.y) + " step " + QByteArray::number(r.pathIndex) +
               '/' + QByteArray::number(qsizetype(r.path.size())) + "\n";
    for (const OCar& c : sim.cars)
        out += "car " + QByteArray::number(c.lane) + ' ' + QByteArray::number(c.paint) + " at " + simNum(c.x) + " speed " +
               simNum(c.speed) + "\n";
    for (const OElevator& e : sim.world.elevators)
        out += "elevator " + QByteArray::number(e.tx) + " pos " + simNum(e.pos) + " door " + simNum(e.door) + "\n";
    out += "particles " + QByteArray::number(qsizetype(sim.particles.size())) + "\n";
    // A feed item must hold an actor, while its intent may be null, as it is for a departure.
    for (const OFeedItem& f : sim.feed)
        out += "feed " + f.kind.toUtf8() + ' ' + f.actor->kind.toUtf8() + ' ' + QByteArray::number(f.actor->id) + ' ' +
               (f.intent ? f.intent->key.toUtf8() : QByteArray("-")) + "\n";
    return out;
}

}  // namespace quilta::office
