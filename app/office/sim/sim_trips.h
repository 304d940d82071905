#pragma once
// Where characters go and how they get there: the spots of a room and the claims on them, walks
// along found paths (giving way to others and waiting for doors), landing on arrival, and facing.
#include "office/sim/office_sim.h"

namespace quilta::office {

class OSimTrips {
public:
    explicit OSimTrips(OSim& sim) : sim_(sim) {}
    OSimTrips(const OSimTrips&) = delete;
    OSimTrips& operator=(const OSimTrips&) = delete;

    // The world's spots of a room (none for an unknown key).
    const std::vector<OSpotP>& spotsIn(const QString& roomKey) const;
    // A free floor tile of the room (the hub's when the room is unknown), as a spot made for the trip.
    OSpotP floorSpot(const QString& roomKey);
    // A free spot of one of the kinds in the room: the preferred one when free, else a random one.
    OSpotP pickSpot(const QString& roomKey, const QStringList& kinds, const OActor& a, const OSpotP& preferred = {});
    // Reserves the spot for the actor.
    void claim(OSpot& spot, const OActor& a) { spot.claimedBy = OSim::claimId(a); }

    // Starts a walk to the spot (through the elevators when it is on another floor); `onArrive`
    // runs once on landing.
    void goTo(const OActorP& a, const OSpotP& spot, OActorFn onArrive);
    // Puts the actor on the spot at once, arrived and holding it.
    void placeAt(const OActorP& a, const OSpotP& spot);
    // Shows the actor at the spot's position without taking the spot.
    void showAt(const OActorP& a, const OSpotP& spot);
    // Gives up the spot the actor holds (its claim, its chair).
    void leaveSpot(const OActorP& a);
    // The path cost of tiles others stand or sit on, for the actor's walks.
    OPathfinder::ExtraCost occupiedCost(const OActor* a) const;

    // Landing steps handed to goTo.
    void standArrive(const OActorP& a);
    void seatedArrive(const OActorP& a);
    void talkArrive(const OActorP& a);
    static void faceTo(OActor& a, const OActor& other);
    static void faceEach(OActor& a, OActor& b);

    // One frame of a walking actor.
    void step(const OActorP& a, double dt);

private:
    void arrive(const OActorP& a);
    static void setDir(OActor& a, double mx, double my);
    static void animWalk(OActor& a, double d);

    OSim& sim_;
};

}  // namespace quilta::office
