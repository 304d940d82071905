#pragma once
// The items on and in the walls, appended to a painter's list.
#include "office/view/office_env.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace quilta::office {

class OfficePainter;
struct OfficePaintInput;
struct OWallDecor;
class OSim;
struct OObj;
class OLiveLayer;
struct OElevator;

// The items on and in the walls, appended to a painter's list through its primitives (see
// painter_walls.cpp): lit south windows, wall screens with live figures, clocks, signs and ticket
// boards, the elevator cars with their riders, and the desk monitors' pictures.
class OfficeWallItems {
public:
    explicit OfficeWallItems(OfficePainter& out) : out_(out) {}
    // Lit south windows, wall items and elevator cars in the painter's view (appended first,
    // behind everything else).
    void walls(const OfficePaintInput& in);
    // One wall screen with the live figures of its kind ("server", "hub", "cascade", "ovik",
    // anything else: the room operations of that room, "zr" reading room "15").
    void screen(const OWallDecor& item, const OSim& sim, const OfficeEnv& env, double t);
    // One desk monitor by its screen state; the frame is drawn over the picture.
    void monitor(const OObj& obj, double t);
    void sign(const OWallDecor& item, const OSim& sim, const OLiveLayer* layer);
    void elevator(const OElevator& car, const OSim& sim);
    // Pixel text cut to the characters that fit on a screen of width `screenW` ((W − 8) / 4).
    void printCapped(const QString& text, double x, double y, double screenW, quint32 argb);

private:
    OfficePainter& out_;
};

}  // namespace quilta::office
