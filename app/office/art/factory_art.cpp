/*
 * Draws the hall, yard and street props, each function filling a new picture from fixed
 * coordinates and returning it by value. Later shapes cover earlier ones, so line order is part of
 * each drawing. Most props finish with an outline; the conveyor, andon pole, dock door, flag,
 * robot and elevator frame are returned without one. Motion comes from the arguments or from a
 * list of frames, never from stored state, so equal arguments give equal pictures.
 */
#include "office/art/factory_art.h"

#include "office/art/furniture_art.h"

#include <QtCore/QStringList>

#include <cmath>

namespace quilta::office {

const QStringList& carColours() {
    // Built on the first call and kept, so the returned reference stays valid for callers.
    static const QStringList colours = {"#d64545", "#3a7bd5", "#f2f2f2", "#2b2f3b", "#f2c14e", "#3fbf7f", "#8a5cd6"};
    return colours;
}

// Only the belt stretches with W; the two feet stay pinned to the ends. Below a width of 4 they
// would overlap.
Px conveyor(int W) {
    Px p(W, 12);
    R(p, 0, 2, W, 7, "#3a3f4c");
    R(p, 0, 2, W, 1, "#5d6474");
    R(p, 0, 9, W, 1, "#1f2229");
    R(p, 0, 10, 2, 2, "#2b2f3b");
    R(p, W - 2, 10, 2, 2, "#2b2f3b");
    return p;
}

Px forklift(int direction) {
    Px p(26, 22);
    R(p, 6, 8, 14, 9, "#f2c14e");
    R(p, 6, 8, 14, 1, "#ffe08a");
    R(p, 8, 2, 9, 7, "rgba(160,210,232,.55)");
    // The frame lines follow the translucent pane so that they stay solid along its edges.
    R(p, 8, 2, 9, 1, "#2b2f3b");
    R(p, 16, 2, 1, 7, "#2b2f3b");
    R(p, 8, 2, 1, 7, "#2b2f3b");
    R(p, 20, 1, 2, 16, "#3a3f4c");
    R(p, 22, 15, 4, 2, "#5d636e");
    R(p, 3, 10, 3, 6, "#3a3f4c");
    R(p, 10, 11, 4, 2, "#2b2f3b");
    p.disc(9, 18, 3, "#1b1d22");
    p.disc(18, 18, 3, "#1b1d22");
    R(p, 8, 17, 2, 2, "#888");
    R(p, 17, 17, 2, 2, "#888");
    p.outline(0.5);
    return direction < 0 ? p.flipX() : p;
}

Px toolCart() {
    Px p(16, 20);
    R(p, 1, 3, 14, 13, "#d64545");
    R(p, 1, 3, 14, 1, "#f07a6a");
    for (int y : {6, 10, 14}) {
        R(p, 2, y, 12, 1, "#8a2f2f");
        // Each handle sits two rows above its drawer's lower seam: seams 6, 10 and 14 give handles
        // on rows 4, 8 and 12.
        R(p, 6, y - 2, 4, 1, "#e8eef4");
    }
    p.disc(4, 18, 1.6, "#1b1d22");
    p.disc(12, 18, 1.6, "#1b1d22");
    p.outline(0.5);
    return p;
}

Px andonPole() {
    Px p(10, 26);
    R(p, 4, 12, 2, 12, "#5f6b78");
    R(p, 2, 23, 6, 3, "#3a3f4c");
    // The housing reaches down to row 12 and covers the top of the pole. No lit lamp is painted
    // here.
    R(p, 2, 0, 6, 13, "#2b2f3b");
    R(p, 2, 0, 6, 1, "#5d6474");
    return p;
}

Px dockDoor(double open) {
    Px p(40, 30);
    R(p, 0, 0, 40, 30, "#5d636e");
    R(p, 2, 2, 36, 28, "#27324a");
    // Number of rows still covered by the door. Closed gives 26 and nine slats, half open gives 13
    // and five slats, fully open gives 0 and none. Slats are drawn whole, so the door moves in
    // steps of three rows.
    const int n = pxRound(26 * (1 - open));
    for (int y = 0; y < n; y += 3) {
        R(p, 2, y + 2, 36, 2, "#aab4c3");
        R(p, 2, y + 4, 36, 1, "#7d8798");
    }
    R(p, 0, 0, 40, 2, "#f2c14e");
    for (int x = 0; x <= 36; x += 6) R(p, x, 0, 3, 2, "#2b2f3b");
    return p;
}

Px pallet() {
    Px p(20, 18);
    R(p, 0, 13, 20, 3, "#a0773f");
    R(p, 0, 16, 3, 2, "#7a5a2e");
    R(p, 8, 16, 4, 2, "#7a5a2e");
    R(p, 17, 16, 3, 2, "#7a5a2e");
    R(p, 1, 3, 9, 10, "#c9a06a");
    R(p, 10, 5, 9, 8, "#b98d58");
    R(p, 4, 0, 10, 6, "#d9b47e");
    R(p, 4, 0, 10, 1, "#ead1a5");
    R(p, 1, 3, 9, 1, "#ddb985");
    R(p, 6, 7, 3, 1, "#6a4e30");
    p.outline(0.5);
    return p;
}

Px shelfRack() {
    // Seeded from a fixed text, so the rack looks the same on each call. Every carton takes three
    // values in the order width, height, colour; adding, dropping or swapping a draw changes all
    // cartons after it.
    ARng r = arng(ahash(QLatin1StringView("rack")));
    const char* const cartons[4] = {"#c9a06a", "#b98d58", "#d9b47e", "#a8794a"};
    Px p(32, 36);
    R(p, 0, 0, 2, 36, "#3f6fb5");
    R(p, 30, 0, 2, 36, "#3f6fb5");
    for (int i = 0; i < 3; ++i) {
        // Shelf boards start on rows 12, 23 and 34. Cartons stand on them and are at most 7 high,
        // so on the middle shelf they reach up to row 16 and stay clear of the board above, which
        // ends on row 13.
        const int b = 11 * i + 12;
        R(p, 0, b, 32, 2, "#f08a24");
        for (int x = 3; x < 28;) {
            const int cw = int(std::floor(5 * r())) + 6;
            const int ch = int(std::floor(3 * r())) + 5;
            const QString c = QLatin1String(cartons[int(std::floor(4 * r()))]);
            // Cuts the last carton off at column 28, before the right upright. Since x is below
            // 28, at least two columns remain.
            const int shown = std::min(cw, 29 - x);
            R(p, x, b - ch, shown, ch, c);
            R(p, x, b - ch, shown, 1, shade(c, 0.2));
            R(p, x + 2, b - ch + 2, 2, 1, "#6a4e30");
            // Moves on by the uncut width plus a one-pixel gap: a carton 8 wide at column 3 puts
            // the next one at column 12.
            x += cw + 1;
        }
    }
    p.outline(0.5);
    return p;
}

Px machine() {
    Px p(32, 34);
    R(p, 0, 6, 32, 26, "#d6dbe2");
    R(p, 0, 6, 32, 2, "#f1f3f6");
    R(p, 3, 10, 18, 14, "#2b303c");
    R(p, 4, 11, 16, 12, "#3a4a5c");
    R(p, 23, 10, 7, 8, "#3a3f4c");
    P1(p, 24, 11, "#5af27a");
    P1(p, 26, 11, "#f2c14e");
    P1(p, 28, 11, "#ff5e5e");
    R(p, 23, 20, 7, 3, "#f2c14e");
    R(p, 0, 30, 32, 2, "#7d8592");
    R(p, 2, 0, 6, 6, "#c3c9d2");
    P1(p, 4, 1, "#ff5e5e");
    // Alternates by x % 8, starting dark at 0 and turning yellow at 4, the reverse of the order
    // _hazard uses.
    for (int x = 0; x <= 28; x += 4) R(p, x, 26, 2, 3, x % 8 == 0 ? "#2b2f3b" : "#f2c14e");
    p.outline(0.5);
    return p;
}

Px workbench() {
    Px p(32, 22);
    R(p, 0, 3, 32, 8, "#8b9aa8");
    R(p, 0, 3, 32, 1, "#b5c2ce");
    R(p, 0, 11, 32, 2, "#5e6b78");
    R(p, 1, 13, 2, 9, "#4a5561");
    R(p, 29, 13, 2, 9, "#4a5561");
    R(p, 2, 17, 28, 1, "#4a5561");
    R(p, 4, 4, 6, 4, "#c96f4a");
    R(p, 13, 5, 8, 2, "#d8dce4");
    R(p, 23, 4, 3, 5, "#f2c14e");
    R(p, 26, 6, 4, 2, "#3a3f4c");
    p.outline(0.5);
    return p;
}

Px wipBox(const QString& label) {
    const QString C = artColour(label, QLatin1String(kWipDefaultColour));
    Px p(12, 9);
    R(p, 0, 1, 12, 8, "#c9a06a");
    R(p, 0, 1, 12, 1, "#e2c28e");
    R(p, 0, 8, 12, 1, "#8a6a3a");
    R(p, 3, 3, 6, 3, C);
    // Leaves a one-pixel frame of the label colour around the white line; a larger line would hide
    // the colour that tells boxes apart.
    R(p, 4, 4, 4, 1, "#ffffff");
    p.outline(0.4);
    return p;
}

Px locker() {
    Px p(32, 36);
    R(p, 0, 2, 32, 34, "#7d8fa3");
    R(p, 0, 2, 32, 2, "#a9b8c8");
    // Doors 6 wide at a spacing of 8 leave two pixels between neighbours and one at each side.
    for (int x : {1, 9, 17, 25}) {
        R(p, x, 5, 6, 29, "#8fa1b5");
        R(p, x, 5, 6, 1, "#b8c6d4");
        for (int y : {8, 10, 12}) R(p, x + 1, y, 4, 1, "#6a7b8e");
        R(p, x + 4, 20, 1, 3, "#2b2f3b");
    }
    R(p, 0, 34, 32, 2, "#55657a");
    p.outline(0.5);
    return p;
}

Px booth() {
    Px p(48, 40);
    R(p, 0, 6, 48, 34, "#d6dbe2");
    R(p, 0, 6, 48, 2, "#f1f3f6");
    // Covers the first row of the wall highlight, so only row 7 of it still shows below the eave.
    R(p, 0, 0, 48, 7, "#3e5878");
    R(p, 0, 6, 48, 1, "#2b3a50");
    R(p, 6, 14, 14, 10, "#9fd0f0");
    R(p, 28, 14, 14, 10, "#9fd0f0");
    R(p, 20, 26, 8, 14, "#5b6b7d");
    p.outline(0.5);
    return p;
}

Px car(const QString& colour, int direction) {
    const QString C = artColour(colour, QStringLiteral("#999999"));
    // Shadow and highlight are derived from the body colour, so a new car colour needs no tones of
    // its own.
    const QString D = shade(C, -0.3), L = shade(C, 0.25);
    Px p(36, 18);
    R(p, 2, 7, 32, 7, C);
    R(p, 2, 7, 32, 1, L);
    // The cabin is painted over the highlight on row 7, which then remains only in front of and
    // behind it.
    R(p, 9, 2, 16, 6, C);
    R(p, 10, 3, 6, 4, "#9fd0f0");
    R(p, 18, 3, 6, 4, "#9fd0f0");
    R(p, 2, 12, 32, 2, D);
    p.disc(9, 14, 3, "#1b1d22");
    p.disc(27, 14, 3, "#1b1d22");
    R(p, 8, 13, 2, 2, "#888");
    R(p, 26, 13, 2, 2, "#888");
    R(p, 33, 8, 2, 2, "#fff3b0");
    R(p, 1, 8, 2, 2, "#ff4d4d");
    p.outline(0.5);
    return direction < 0 ? p.flipX() : p;
}

Px tree(int frame) {
    // Sideways shift of the crown: frames 0 to 3 give 0, 1, 0, -1 and then repeat. The trunk
    // ignores it, so only the leaves sway. Rounding also removes the tiny remainder sin leaves at
    // multiples of pi.
    const int s = pxRound(std::sin(frame * M_PI / 2));
    Px p(28, 40);
    R(p, 12, 24, 4, 14, "#6b4a33");
    R(p, 13, 24, 1, 14, "#8a6446");
    p.disc(s + 14, 16, 11, "#2f5f38");
    p.disc(s + 10, 13, 8, "#3f7f45");
    p.disc(s + 18, 12, 8, "#4f9a52");
    p.disc(s + 14, 8, 7, "#6bb460");
    p.disc(s + 12, 18, 6, "#4f9a52");
    R(p, s + 10, 6, 2, 2, "#8fd07a");
    R(p, s + 17, 10, 2, 1, "#8fd07a");
    p.outline(0.45);
    return p;
}

Px streetLamp() {
    Px p(12, 40);
    R(p, 5, 6, 2, 34, "#3a3f4c");
    R(p, 2, 2, 8, 4, "#2b2f3b");
    R(p, 3, 5, 6, 2, "#fff3b0");
    R(p, 3, 38, 6, 2, "#2b2f3b");
    p.outline(0.5);
    return p;
}

Px ashtray() {
    Px p(8, 16);
    R(p, 3, 4, 2, 10, "#5d6474");
    R(p, 1, 2, 6, 3, "#8a919d");
    R(p, 2, 2, 4, 1, "#3a3f4c");
    R(p, 1, 14, 6, 2, "#3a3f4c");
    p.outline(0.5);
    return p;
}

Px planter() {
    const char* const greens[3] = {"#4f9a52", "#3f7f45", "#6bb460"};
    Px p(32, 14);
    R(p, 0, 6, 32, 8, "#7d8592");
    R(p, 0, 6, 32, 1, "#a7afbc");
    // Height and colour both repeat every three leaves. Even the highest leaf reaches row 6, the
    // top of the box, so no gap opens between them.
    for (int i = 0; i <= 8; ++i) R(p, 1 + 3.4 * i, 1 + i % 3, 4, 6, greens[i % 3]);
    p.outline(0.5);
    return p;
}

std::vector<Px> flagFrames() {
    std::vector<Px> frames;
    for (int i = 0; i < 4; ++i) {
        Px p(26, 44);
        R(p, 2, 2, 2, 42, "#c9ced8");
        R(p, 2, 2, 1, 42, "#ffffff");
        R(p, 1, 0, 4, 3, "#f2c14e");
        for (int j = 0; j < 20; ++j) {
            // The wave grows from nothing at the pole to almost 2 pixels at the free end, and each
            // frame shifts it by a quarter turn, so frame 3 leads back to frame 0. In frame 1,
            // column j = 10 gives 2 × 0.5 × -1 = -1, one row up. Dividing by 20.0 matters: integer
            // division would give 0 everywhere and a flat flag.
            const int o = pxRound(2 * (j / 20.0) * std::sin(2 * M_PI * j / 20 + i * M_PI / 2));
            R(p, j + 4, o + 4, 1, 12, j < 2 ? "#e9eef6" : "#ffffff");
            // Uses the same offset as the cloth, so the red mark bends with it.
            if (j > 6 && j < 13) R(p, j + 4, o + 8, 1, 4, "#d64545");
        }
        frames.push_back(std::move(p));
    }
    return frames;
}

std::vector<Px> robot() {
    std::vector<Px> frames;
    for (int i = 0; i < 2; ++i) {
        Px p(14, 10);
        p.ellipse(7, 6, 7, 4, "#2b2f3b");
        p.ellipse(7, 5, 6, 3.5, "#d8dde6");
        R(p, 5, 3, 4, 1, "#aab3c2");
        // The only difference between the two frames; alternating them makes the light blink.
        P1(p, 7, 5, i == 0 ? "#2a8f7e" : "#5af2d6");
        frames.push_back(std::move(p));
    }
    return frames;
}

Px elevatorFrame() {
    Px p(36, 32);
    R(p, 0, 0, 36, 32, "#7e8796");
    R(p, 0, 0, 36, 2, "#a7afbc");
    // The opening runs to the bottom row, and the dark panel above it ends on row 4, leaving one
    // row of frame between them.
    R(p, 2, 6, 32, 26, "#2b2f3b");
    R(p, 13, 1, 10, 4, "#1a1d26");
    return p;
}

}  // namespace quilta::office
