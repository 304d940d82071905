#pragma once
// Small helpers shared by the simulation's sources.
#include "office/world/office_world.h"

#include <QtCore/QString>

#include <algorithm>
#include <memory>
#include <vector>

namespace quilta::office::simparts {

// A spot made for one trip (not one of the world's).
inline OSpotP madeSpot(const QString& kind, ORoom* room, int tx, int ty, double x, double y, const QString& dir) {
    auto s = std::make_shared<OSpot>();
    s->kind = kind;
    s->room = room;
    s->tx = tx;
    s->ty = ty;
    s->x = x;
    s->y = y;
    s->dir = dir;
    s->transient = true;
    return s;
}

// Moves a value toward a goal by a share of the distance that grows with the frame time.
inline double approach(double value, double goal, double rate, double dt) {
    return value + (goal - value) * std::min(1.0, rate * dt);
}

}  // namespace quilta::office::simparts
