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
    return OSpot::make(kind, room, tx, ty, x, y, dir);
}

// Moves a value toward a goal by a share of the distance that grows with the frame time.
inline double approach(double value, double goal, double rate, double dt) {
    return value + (goal - value) * std::min(1.0, rate * dt);
}

}  // namespace quilta::office::simparts
