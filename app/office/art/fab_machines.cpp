/*
 * Draws one picture per machine family from hard-coded coordinates on a 48 × 44 grid. fabMachine
 * looks the family name up in a table of drawing functions, runs the one it finds on a fresh
 * picture and outlines the result once. The drawing functions paint back to front, so the order of
 * their lines decides what is visible. They share _hazard for warning strips and _feet for the
 * feet, and the only state kept between calls is the constant table.
 */
#include "office/art/fab_machines.h"

#include <QtCore/QHash>

#include <functional>

namespace quilta::office {

// The colour comes from the parity of o / 4, so it depends on the place in the strip and not on x.
// Width 44 gives 11 squares at offsets 0 to 40, yellow at both ends. A width of zero or less draws
// nothing; one that leaves remainder 1 when divided by 4 lets the last square stick out by a
// pixel.
void _hazard(Px& px, int x, int y, int width) {
    for (int o = 0; o < width; o += 4) R(px, x + o, y, 2, 2, (o / 4) % 2 == 0 ? "#f2c14e" : "#2b2f3b");
}

// Rows 41 to 43 are the last three of the 44-row picture, so the row is fixed here and a caller
// picks only the columns. With a width of 4, x may go up to 44.
void _feet(Px& px, std::initializer_list<int> xs) {
    for (int x : xs) R(px, x, 41, 4, 3, "#3a3f4c");
}

namespace {

// Drawn for "generic" and also for each family missing from the table, so it should stay neutral
// enough to stand for an unknown machine.
void fabGeneric(Px& p) {
    R(p, 2, 8, 44, 32, "#d6dbe2");
    R(p, 2, 8, 44, 2, "#f1f3f6");
    R(p, 5, 13, 24, 18, "#2b303c");
    R(p, 6, 14, 22, 16, "#3a4a5c");
    R(p, 7, 15, 9, 3, "rgba(255,255,255,.25)");
    R(p, 32, 13, 11, 10, "#3a3f4c");
    P1(p, 34, 15, "#5af27a");
    P1(p, 36, 15, "#f2c14e");
    P1(p, 38, 15, "#ff5e5e");
    R(p, 33, 18, 9, 3, "#1b2236");
    R(p, 2, 36, 44, 4, "#7d8592");
    _hazard(p, 2, 33, 44);
    _feet(p, {4, 40});
}

void fabKago(Px& p) {
    R(p, 4, 12, 40, 26, "rgba(120,130,140,.18)");
    for (int x = 4; x <= 44; x += 4) R(p, x, 12, 1, 26, "#8d97a3");
    // The bars are 41 wide, not 40, so that they reach the last upright at column 44. The two
    // rails below then cover the ends of the uprights.
    for (int y = 12; y <= 36; y += 4) R(p, 4, y, 41, 1, "#8d97a3");
    R(p, 4, 12, 41, 2, "#c6d0da");
    R(p, 4, 37, 41, 2, "#5f6b78");
    // The load is painted after the mesh and so stands in front of it.
    R(p, 8, 26, 14, 10, "#b98d58");
    R(p, 8, 26, 14, 1, "#d9b47e");
    R(p, 24, 22, 16, 4, "#8a95a3");
    R(p, 24, 22, 16, 1, "#c6d0da");
    R(p, 26, 28, 10, 8, "#6b7787");
    R(p, 12, 20, 6, 6, "#c96f4a");
    p.disc(8, 41, 2.5, "#1b1d22");
    p.disc(38, 41, 2.5, "#1b1d22");
}

void fabSaw(Px& p) {
    R(p, 0, 26, 48, 4, "#5f6b78");
    for (int x = 1; x <= 46; x += 5) R(p, x, 27, 3, 2, "#c6d0da");
    // The bar lies on rows 24 and 25, directly on the roller bed that starts at row 26. The saw
    // body is painted later over columns 14 to 35, which makes the bar seem to run through it.
    R(p, 0, 24, 48, 2, "#b0763e");
    R(p, 0, 24, 48, 1, "#d29a5a");
    R(p, 14, 10, 22, 20, "#3f7fb5");
    R(p, 14, 10, 22, 2, "#6aa3d6");
    R(p, 16, 14, 18, 3, "#2b2f3b");
    R(p, 12, 6, 26, 6, "#2f5f8a");
    R(p, 12, 6, 26, 1, "#5a8fc2");
    R(p, 13, 12, 24, 1, "#e8eef4");
    R(p, 16, 30, 18, 10, "#2f5f8a");
    R(p, 18, 32, 6, 4, "#1b2236");
    P1(p, 30, 33, "#5af27a");
    _hazard(p, 16, 38, 18);
    _feet(p, {2, 42});
}

void fabDrill(Px& p) {
    R(p, 14, 4, 4, 34, "#5f6b78");
    R(p, 15, 4, 1, 34, "#c6d0da");
    R(p, 8, 4, 20, 9, "#d64545");
    R(p, 8, 4, 20, 2, "#f07a6a");
    R(p, 25, 6, 5, 3, "#2b2f3b");
    R(p, 16, 13, 3, 7, "#c9ced8");
    R(p, 17, 20, 1, 4, "#e8eef4");
    R(p, 8, 25, 22, 3, "#9aa6b2");
    R(p, 8, 25, 22, 1, "#c6d0da");
    // Painted after the bit, whose last row is 23, so the bit seems to enter the workpiece.
    R(p, 10, 23, 14, 2, "#7a5a3a");
    R(p, 6, 36, 26, 4, "#5f6b78");
    R(p, 33, 26, 12, 12, "#3f6fb5");
    R(p, 33, 26, 12, 2, "#6aa3d6");
    for (int x : {35, 37, 39, 41}) R(p, x, 29, 1, 6, "#c9ced8");
    _feet(p, {8, 26, 34, 41});
}

void fabBrake(Px& p) {
    R(p, 0, 4, 6, 36, "#3f9a5a");
    R(p, 42, 4, 6, 36, "#3f9a5a");
    R(p, 0, 4, 6, 2, "#6cc487");
    R(p, 42, 4, 6, 2, "#6cc487");
    R(p, 4, 8, 40, 9, "#2f7a48");
    R(p, 4, 8, 40, 2, "#5aab73");
    R(p, 6, 17, 36, 2, "#c9ced8");
    R(p, 6, 24, 36, 3, "#c9ced8");
    R(p, 4, 27, 40, 9, "#2f7a48");
    R(p, 4, 27, 40, 1, "#5aab73");
    // Fills rows 21 to 23 and rests on the lower tool at row 24. Rows 19 and 20 stay open below
    // the upper tool; move these parts together to keep that gap.
    R(p, 10, 21, 28, 3, "#9aa6b2");
    _hazard(p, 4, 36, 40);
    R(p, 20, 10, 8, 4, "#2b2f3b");
    P1(p, 22, 11, "#5af27a");
    P1(p, 24, 11, "#f2c14e");
    _feet(p, {1, 43});
}

void fabWeld(Px& p) {
    R(p, 0, 4, 2, 34, "#5f6b78");
    R(p, 0, 4, 18, 2, "#5f6b78");
    // Strips 3 wide at a spacing of 3 touch without gaps and fill columns 2 to 19. The table comes
    // later, so it stands in front of them.
    for (int x : {2, 5, 8, 11, 14, 17}) R(p, x, 6, 3, 22, "#c0504d");
    R(p, 10, 22, 30, 4, "#5d636e");
    R(p, 10, 22, 30, 1, "#8a909c");
    for (int x = 12; x <= 36; x += 4) P1(p, x, 24, "#3a3f4c");
    R(p, 12, 26, 2, 12, "#5f6b78");
    R(p, 36, 26, 2, 12, "#5f6b78");
    R(p, 16, 18, 16, 4, "#8a6a4a");
    R(p, 38, 14, 10, 14, "#3a6ea5");
    R(p, 38, 14, 10, 2, "#6aa3d6");
    P1(p, 41, 18, "#5af27a");
    R(p, 40, 21, 6, 2, "#1b2236");
    R(p, 34, 28, 1, 10, "#2b2f3b");
    R(p, 30, 37, 6, 1, "#2b2f3b");
    _feet(p, {10, 36});
}

void fabPress(Px& p) {
    R(p, 6, 2, 6, 38, "#a16207");
    R(p, 36, 2, 6, 38, "#a16207");
    R(p, 6, 2, 36, 7, "#b8790f");
    R(p, 6, 2, 36, 2, "#e0a84a");
    R(p, 20, 9, 8, 6, "#c9ced8");
    R(p, 21, 15, 6, 4, "#5f6b78");
    R(p, 4, 28, 40, 8, "#6b4a1a");
    R(p, 4, 28, 40, 2, "#a07434");
    // Sits on the table top at row 28. The ram ends on row 18, which leaves rows 19 to 24 open.
    R(p, 12, 25, 24, 3, "#8a95a3");
    R(p, 12, 25, 24, 1, "#c6d0da");
    R(p, 40, 12, 6, 8, "#2b2f3b");
    P1(p, 42, 14, "#5af27a");
    _hazard(p, 4, 36, 40);
    _feet(p, {6, 38});
}

void fabGrind(Px& p) {
    R(p, 2, 18, 44, 6, "#8b9aa8");
    R(p, 2, 18, 44, 1, "#b5c2ce");
    R(p, 2, 24, 44, 2, "#5e6b78");
    R(p, 4, 26, 2, 12, "#4a5561");
    R(p, 42, 26, 2, 12, "#4a5561");
    R(p, 6, 32, 36, 1, "#4a5561");
    R(p, 6, 12, 8, 6, "#3f6fb5");
    R(p, 4, 14, 12, 2, "#2f5f8a");
    R(p, 9, 16, 2, 2, "#2b2f3b");
    R(p, 26, 10, 14, 8, "#3a3f4c");
    // Both discs are centred on the ends of the housing and painted after it, so they overlap it
    // on either side.
    p.disc(26, 13, 4, "#9aa0ac");
    p.disc(40, 13, 4, "#9aa0ac");
    P1(p, 33, 12, "#5af27a");
    R(p, 18, 15, 6, 3, "#c96f4a");
    R(p, 6, 34, 10, 4, "#d64545");
}

void fabPaint(Px& p) {
    R(p, 0, 2, 48, 36, "#cfd6dc");
    R(p, 0, 2, 48, 2, "#eef2f5");
    R(p, 3, 6, 42, 28, "#e6ebef");
    // Ten columns by four rows of 3 × 3 cells, one pixel apart. The fan, the hook and the hanging
    // part are painted afterwards and cover some of them.
    for (int x = 5; x <= 41; x += 4)
        for (int y = 8; y <= 20; y += 4) R(p, x, y, 3, 3, "#b8c2cc");
    p.disc(40, 10, 4, "#5d636e");
    R(p, 39, 9, 2, 2, "#9aa0ac");
    // Ends on row 17, just above the part that starts on row 18, so the part looks hung from it.
    R(p, 22, 4, 1, 14, "#2b2f3b");
    R(p, 16, 18, 14, 10, "#3730a3");
    R(p, 16, 18, 14, 1, "#6d68d8");
    R(p, 3, 34, 42, 2, "#9aa6b2");
    R(p, 0, 38, 48, 2, "#5f6b78");
    R(p, 6, 30, 6, 4, "#c9ced8");
}

void fabAssy(Px& p) {
    R(p, 2, 22, 44, 5, "#6b7787");
    R(p, 2, 22, 44, 1, "#9aa6b2");
    R(p, 4, 27, 2, 11, "#5f6b78");
    R(p, 42, 27, 2, 11, "#5f6b78");
    R(p, 4, 33, 40, 1, "#5f6b78");
    // The posts end on row 21, right above the bench top; a change to the bench height has to move
    // them too.
    R(p, 10, 8, 2, 14, "#0369a1");
    R(p, 30, 8, 2, 14, "#0369a1");
    R(p, 10, 8, 22, 2, "#0369a1");
    R(p, 10, 15, 22, 2, "#0e7ab8");
    R(p, 10, 8, 22, 1, "#4aa8de");
    R(p, 34, 16, 10, 6, "#d64545");
    R(p, 34, 16, 10, 1, "#f07a6a");
    R(p, 37, 14, 4, 2, "#2b2f3b");
    R(p, 16, 19, 3, 3, "#c9ced8");
    R(p, 22, 19, 3, 3, "#c9ced8");
    _feet(p, {4, 42});
}

void fabInspect(Px& p) {
    R(p, 4, 18, 40, 9, "#3a3f4c");
    R(p, 4, 18, 40, 2, "#5d6474");
    R(p, 6, 20, 36, 1, "#4a505c");
    R(p, 8, 27, 4, 11, "#5d636e");
    R(p, 36, 27, 4, 11, "#5d636e");
    R(p, 8, 33, 32, 2, "#5d636e");
    R(p, 30, 6, 2, 12, "#c9ced8");
    R(p, 28, 16, 6, 2, "#9aa6b2");
    R(p, 31, 10, 4, 2, "#e8eef4");
    // The workpiece, the probe, the lamp post and the sheet on the right all end on row 17, one
    // above the plate.
    R(p, 10, 14, 12, 4, "#8a6a4a");
    R(p, 10, 14, 12, 1, "#b08a64");
    R(p, 6, 2, 2, 16, "#5f6b78");
    R(p, 6, 2, 12, 2, "#5f6b78");
    R(p, 14, 4, 6, 2, "#f2c14e");
    R(p, 38, 14, 5, 4, "#f6f2e8");
    R(p, 39, 15, 3, 1, "#6b7280");
}

void fabShip(Px& p) {
    R(p, 6, 34, 36, 4, "#a0773f");
    for (int x : {6, 22, 38}) R(p, x, 38, 4, 3, "#7a5a2e");
    R(p, 8, 12, 32, 22, "#c9a06a");
    R(p, 8, 12, 32, 1, "#e2c28e");
    R(p, 8, 22, 32, 1, "#a8794a");
    // The film is a translucent colour one pixel larger than the cartons on the left, right and
    // bottom. The label comes after it and so keeps its full colour.
    R(p, 7, 10, 34, 25, "rgba(220,235,250,.45)");
    R(p, 7, 10, 34, 1, "rgba(255,255,255,.7)");
    R(p, 12, 16, 10, 4, "#f6f2e8");
    R(p, 13, 17, 6, 1, "#2b2f3b");
}

using FabDrawFn = void (*)(Px&);

// Built once per thread on first use; constant afterwards.
const QHash<QString, FabDrawFn>& _fabDraw() {
    // Keys must match the family text exactly, case included. A new drawing function is reached
    // only once it has an entry here; until then its family gets the generic machine.
    thread_local const QHash<QString, FabDrawFn> table = {
        {QStringLiteral("generic"), fabGeneric}, {QStringLiteral("kago"), fabKago},
        {QStringLiteral("saw"), fabSaw},         {QStringLiteral("drill"), fabDrill},
        {QStringLiteral("brake"), fabBrake},     {QStringLiteral("weld"), fabWeld},
        {QStringLiteral("press"), fabPress},     {QStringLiteral("grind"), fabGrind},
        {QStringLiteral("paint"), fabPaint},     {QStringLiteral("assy"), fabAssy},
        {QStringLiteral("inspect"), fabInspect}, {QStringLiteral("ship"), fabShip},
    };
    return table;
}

}  // namespace

Px fabMachine(const QString& family) {
    Px p(48, 44);
    const auto& table = _fabDraw();
    const auto it = table.constFind(family);
    (it == table.constEnd() ? fabGeneric : it.value())(p);
    // Done once here for all families, so a drawing function must not outline its own picture.
    p.outline(0.5);
    return p;
}

}  // namespace quilta::office
