#pragma once
// The elevators: the cars' movement and doors, trips between floors, characters who come up by
// car or leave by car, and the factory gate on the street.
#include "office/sim/office_sim.h"

namespace quilta::office {

class OSimElevators {
public:
    explicit OSimElevators(OSim& sim) : sim_(sim) {}
    OSimElevators(const OSimElevators&) = delete;
    OSimElevators& operator=(const OSimElevators&) = delete;

    // One frame of every car: moving toward its target, its door, now and then a new target.
    void step(double dt);

    // The floor of a tile column.
    int floorOfTile(int column) const;
    // The cars that stop on a floor.
    std::vector<OElevator*> carsOn(int level) const;
    // A walk to a spot on another floor: to a car, up or down, then on to the spot.
    void floorChange(const OActorP& a, const OSpotP& spot, OActorFn onArrive, int from, int to);
    // The actor leaves the building: by car, or on foot through the factory gate.
    void leaveBuilding(const OActorP& a);
    // The actor comes up by car on the ground floor and then follows the intent.
    void arriveByElevator(const OActorP& a, const OIntentP& intent);
    // The actor comes in through the factory gate and then follows the intent.
    void arriveAtFactory(const OActorP& a, const OIntentP& intent);

private:
    OSim& sim_;
};

}  // namespace quilta::office
