#pragma once
// The world's static things (objects and doors) in the order they are drawn.
#include <vector>

namespace quilta::office {

class OWorld;
struct OObj;
struct ODoor;

// One static thing of the world in drawing order (an object or a door).
struct OStatic {
    double depth = 0;
    OObj* obj = nullptr;
    ODoor* door = nullptr;
};
// Objects and doors sorted by depth; at equal depth objects first, each in list order.
std::vector<OStatic> officeStaticDepth(OWorld& world);

}  // namespace quilta::office
