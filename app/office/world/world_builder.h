#pragma once
// Builds the office map from the layout document. Nothing in the build is random: the same
// layout always gives the same world, tile for tile and record for record (the background bake
// builds its own copy in its worker and relies on that).
//
// The layout document (other keys are ignored):
//   "saasProducts"        list of product objects; the first 11 get rooms on the product floor
//   "factory"             object: "available" exactly true and "processes" (objects, first 18 used)
//   "upper"               list; the first two objects are upper floors {"level" 3|4, "rooms", "cols" 2..4}
//   "v3"                  exactly true: the lobby is furnished for the reception
#include "office/world/office_world.h"

#include <QtCore/QJsonObject>

#include <memory>

namespace quilta::office {

// The world of a layout. A list, object or number of the wrong kind throws OTypeError and gives
// no world (the caller treats it as a failed start).
std::unique_ptr<OWorld> buildWorld(const QJsonObject& layout);

// The same, answering null and the reason instead of throwing.
std::unique_ptr<OWorld> buildWorldOrError(const QJsonObject& layout, QString* error = nullptr);

// One closing step of the build, open for tests: moves each wall decoration (last to first)
// sideways by the first of 0, +16, −16, +32, −32, +48 px that clears every "h" door, or removes it.
void nudgeWallDecor(OWorld& world);

}  // namespace quilta::office
