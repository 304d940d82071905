#pragma once
// The building's machines: the corridor robots and the factory forklift, the street cars with their
// headlights, and the steam, sparks and bits the factory stations, coffee machines and racks give off.
#include "office/sim/office_sim.h"

namespace quilta::office {

class OSimMachines {
public:
    explicit OSimMachines(OSim& sim) : sim_(sim) {}
    OSimMachines(const OSimMachines&) = delete;
    OSimMachines& operator=(const OSimMachines&) = delete;

    void stepRobots(double dt);
    void stepCars(double dt, double darkness);
    // The sparks of a worker at a factory station.
    void emitFactory(const OActor& a);
    void emitCoffeeAndRacks(double dt);

private:
    std::optional<QPoint> forkliftTarget(const ORobot& r);

    OSim& sim_;
};

}  // namespace quilta::office
