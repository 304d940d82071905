#pragma once
// The props of the factory hall, the loading dock, the yard and the street, the vehicles and the
// building's fixtures, drawn by code like the office furniture. Vehicles are drawn facing right;
// a negative direction returns the mirror of the finished (outlined) picture.
#include "office/art/px.h"

#include <QtCore/QString>

#include <vector>

namespace quilta::office {

Px conveyor(int width);                        // width × 12
Px forklift(int direction);                    // 26 × 22
Px toolCart();                                 // 16 × 20
Px andonPole();                                // 10 × 26
Px dockDoor(double open);                      // 40 × 30, open fraction 0 (closed) to 1
Px pallet();                                   // 20 × 18
Px shelfRack();                                // 32 × 36
Px machine();                                  // 32 × 34 (the bake also stores its mirror)
Px workbench();                                // 32 × 22
Px wipBox(const QString& label);               // 12 × 9
Px locker();                                   // 32 × 36
Px booth();                                    // 48 × 40
Px car(const QString& colour, int direction);  // 36 × 18
Px tree(int frame);                            // 28 × 40
Px streetLamp();                               // 12 × 40
Px ashtray();                                  // 8 × 16
Px planter();                                  // 32 × 14
std::vector<Px> flagFrames();                  // 4 frames, 26 × 44
std::vector<Px> robot();                       // 2 frames, 14 × 10
Px elevatorFrame();                            // 36 × 32

// The street's car colours, by index 0–6.
const QStringList& carColours();
// The label colour of stations without a process colour.
inline constexpr const char* kWipDefaultColour = "#9aa3b0";

}  // namespace quilta::office
