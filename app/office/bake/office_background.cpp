// The background bake (floors, street and yard markings, factory lines, walls, windows, doors,
// wall decorations and shadows) and the skyline strips.
#include "office/art/floor_tiles.h"
#include "office/art/furniture_art.h"
#include "office/art/pixel_text.h"
#include "office/bake/office_bake.h"
#include "office/world/office_json.h"
#include "office/world/office_world.h"

#include <cmath>

namespace quilta::office {

// Dashes of 6 px repeat each 10 px, 2 px thick and centred on the edge. The last one is cut to
// what remains: a side of 92 px ends with a dash of 2 px at offset 90.
void _dashRect(Px& px, double x, double y, double w, double h, PxInk colour) {
    for (double f = 0; f < w; f += 10) {
        const double s = std::min(6.0, w - f);
        px.rect(x + f - 1, y - 1, s, 2, colour);
        px.rect(x + f - 1, y + h - 1, s, 2, colour);
    }
    for (double f = 0; f < h; f += 10) {
        const double s = std::min(6.0, h - f);
        px.rect(x - 1, y + f - 1, 2, s, colour);
        px.rect(x + w - 1, y + f - 1, 2, s, colour);
    }
}

// The upright sides start below the top bar and stop above the bottom one, so no pixel is painted
// twice and a translucent colour does not darken at the corners.
void _strokeRect(Px& px, double x, double y, double w, double h, PxInk colour) {
    px.rect(x - 1, y - 1, w + 2, 2, colour);
    px.rect(x - 1, y + h - 1, w + 2, 2, colour);
    px.rect(x - 1, y + 1, 2, h - 2, colour);
    px.rect(x + w - 1, y + 1, 2, h - 2, colour);
}

namespace {

struct BgRect {
    double x, y, w, h;
};
// Tiles to pixels, at 16 px a tile.
BgRect roomPixels(const ORoom& r) { return {r.x * 16.0, r.y * 16.0, r.w * 16.0, r.h * 16.0}; }

bool isWallType(int t) { return t == kTileWall || t == kTileFace; }

// Paints one tile and stays inside its 16 × 16 px, so the order of the tiles does not matter. Its
// look depends on the neighbours, and typeAt is asked about positions one step outside the grid as
// well (column -1, row 72).
void paintWallTile(Px& px, const OWorld& w, int c, int k) {
    const int t = w.typeAt(c, k);
    const int X = c * 16, Y = k * 16;
    const bool lower = k >= 49;
    // A wall tile directly above a face tile is the top of that front and is drawn as part of it.
    const bool cap = t == kTileWall && w.typeAt(c, k + 1) == kTileFace;
    if (t == kTileFace || cap) {
        // i becomes the last face row of this vertical run and tp its top row, cap included. With
        // a cap in row 10 and faces in rows 11 and 12, the three tiles all find tp = 10 and i =
        // 12, which lets them share one gradient.
        int i = cap ? k + 1 : k;
        while (w.typeAt(c, i + 1) == kTileFace) ++i;
        int tp = k;
        if (!cap) {
            int j = k;
            while (w.typeAt(c, j - 1) == kTileFace) --j;
            tp = w.typeAt(c, j - 1) == kTileWall ? j - 1 : j;
        }
        // A run ending in row 50 gets a fixed grey and asks for no room. Other runs take the wall
        // colour of the room just below them, or a beige when there is no room or it names no
        // colour.
        const bool south = i == 50;
        const ORoom* room = south ? nullptr : w.roomAt(c, std::min(i + 1, 71));
        QString wall = south ? QStringLiteral("#8d93a0")
                             : (room && !room->wall.isEmpty() ? artColour(room->wall) : QStringLiteral("#d9d2c3"));
        const QString light = shade(wall, 0.07), dark = shade(wall, -0.14);
        for (int g = 0; g < 16; ++g) {
            // Counts pixel rows from below the 4 px top strip of the whole run. A run of three
            // tiles has 48 - 4 = 44 such rows, and the divisor is 16 · 2 + 12 = 44, so the blend
            // runs from 0 to 43/44 without a jump between tiles.
            const int e = Y + g - tp * 16 - 4;
            if (e >= 0) px.rect(X, Y + g, 16, 1, mix(light, dark, double(e) / (16.0 * (i - tp) + 12)));
        }
        // The top strip goes on the first tile of the run, followed by a dark and a light line.
        if (k == tp) {
            px.rect(X, Y, 16, 4, lower ? "#3b3f4a" : "#2f2a3a");
            px.rect(X, Y, 16, 1, lower ? "#5a5f6c" : "#4a4358");
            px.rect(X, Y + 4, 16, 1, shade(wall, -0.35));
            px.rect(X, Y + 5, 16, 1, shade(wall, 0.18));
        }
        // The foot of the run: a plain band on the south front, a skirting board in ordinary rooms
        // or where there is no room, and a bright line in rooms marked dark.
        if (k == i) {
            if (south) {
                px.rect(X, Y + 13, 16, 3, "#5d636e");
            } else if (!room || !room->dark) {
                px.rect(X, Y + 12, 16, 4, shade(wall, -0.45));
                px.rect(X, Y + 12, 16, 1, shade(wall, -0.15));
            } else {
                px.rect(X, Y + 12, 16, 4, shade(wall, -0.5));
                px.rect(X, Y + 12, 16, 1, "#5af2d6");
            }
            // The panel fills rows 4 to 11 of the last tile, down to the skirting. In a run of one
            // tile it would cover the lines just drawn under the top strip, hence the test on i -
            // tp.
            if (room && !room->dark && !room->corridor && !south && i - tp > 0) {
                px.rect(X, Y + 4, 16, 8, shade(wall, -0.08));
                px.rect(X, Y + 4, 16, 1, shade(wall, 0.2));
                px.rect(X + 3, Y + 5, 1, 7, shade(wall, -0.16));
                px.rect(X + 11, Y + 5, 1, 7, shade(wall, -0.16));
            }
            if (south) px.rect(X, Y + 6, 16, 1, "#7a808c");
        }
        return;
    }
    px.rect(X, Y, 16, 16, lower ? "#3b3f4a" : "#2f2a3a");
    const char* edge = lower ? "#5a5f6c" : "#4a4358";
    // Edges are drawn only toward tiles that are not wall, so adjoining wall tiles merge into one
    // block; light edges lie at the top and left, dark ones at the right and bottom.
    if (!isWallType(w.typeAt(c, k - 1))) px.rect(X, Y, 16, 2, edge);
    if (!isWallType(w.typeAt(c - 1, k))) px.rect(X, Y, 2, 16, edge);
    if (!isWallType(w.typeAt(c + 1, k))) px.rect(X + 14, Y, 2, 16, "#221e2b");
    if (!isWallType(w.typeAt(c, k + 1))) px.rect(X, Y + 14, 16, 2, "#221e2b");
    px.rect(X + 3, Y + 6, 1, 1, "#3a3446");
}

void paintFactory(Px& px, const OWorld& w) {
    for (const OFabStation& s : w.fab.stations) {
        // A station without a room gets no outline or number here, but the connecting lines below
        // still pass through it.
        if (!s.room) continue;
        const BgRect r = roomPixels(*s.room);
        QString colour = QStringLiteral("#c9ced8");
        if (s.process) {
            const QJsonValue v = s.process->value(QLatin1StringView("color"));
            // Two different defaults: yellow for a process that names no colour, grey for a
            // station with no process.
            colour = oIsNone(v) ? QStringLiteral("#e8c547") : artColour(oText(v));
        }
        _dashRect(px, r.x + 2, r.y + 2, r.w - 4, r.h - 4, colour);
        if (s.process) {
            const QString label = QString::number(s.index + 1);
            // The plate follows the 4 px advance of pixelText: "12" gives 13 px, which leaves 3 px
            // on both sides of its 7 px of ink.
            px.rect(r.x + 5, r.y + r.h - 14, 4.0 * label.size() + 5, 9, colour);
            pixelText(px, label, r.x + 8, r.y + r.h - 12, "#ffffff");
        }
    }
    static const int bands[3] = {4, 19, 34};
    // The clamp keeps the index inside the table for any row number.
    const auto band = [](int row) { return bands[std::clamp(row, 0, 2)]; };
    // The height of the connecting line in pixels: 264, 504 and 744 for rows 0, 1 and 2.
    const auto base = [&](int row) { return band(row) * 16.0 + 200; };
    const auto centre = [](const OFabStation& s) { return (s.x + 5.5) * 16; };
    const PxInk line("rgba(242,193,78,.75)");
    // Written as n + 1 < size() because size() - 1 would wrap around for an empty list.
    for (size_t n = 0; n + 1 < w.fab.stations.size(); ++n) {
        const OFabStation& a = w.fab.stations[n];
        const OFabStation& b = w.fab.stations[n + 1];
        const double ca = centre(a), cb = centre(b);
        if (a.row == b.row) {
            const double y = base(a.row);
            px.rect(std::min(ca, cb), y, std::max(ca, cb) - std::min(ca, cb), 2, line);
            const double m = (ca + cb) / 2;
            const int d = ca < cb ? 1 : -1;
            // An arrow head of four columns, 8, 6, 4 and 2 px high, with its tip at the middle of
            // the line and pointing toward the next station; d mirrors it for stations that run
            // right to left.
            for (int k = 0; k < 4; ++k) px.rect(m + d * (k - 3), y - 3 + k, 1, 8 - 2 * k, line);
        } else {
            // To change rows the line leaves sideways by 6 tiles, to the left from column 0 and
            // otherwise to the right, then goes down and back to the next station.
            const double turn = a.col != 0 ? ca + 96 : ca - 96;
            px.rect(std::min(ca, turn), base(a.row), std::abs(turn - ca), 2, line);
            // Needs the next station in a later row: with a zero or negative height rect draws
            // nothing.
            px.rect(turn, base(a.row), 2, (band(b.row) - band(a.row)) * 16.0, line);
            // The extra 2 px cover the thickness of the upright piece, so the corner is closed
            // when the line returns to the left.
            px.rect(std::min(turn, cb), base(b.row), std::abs(turn - cb) + 2, 2, line);
        }
    }
    for (int x = 2064; x < (w.fab.hallEnd + 1) * 16; x += 8) {
        px.rect(x, 720, 4, 3, "#f2c14e");
        px.rect(x + 4, 720, 4, 3, "#2b2f3b");
    }
    // Ends at the same place as the stripes above: 2064 is column 129, so with hallEnd = 200 the
    // width is 72 · 16 = 1152 and the right edge 3216 = 201 · 16.
    px.rect(2064, 723, (w.fab.hallEnd - 128) * 16.0, 61, "rgba(255,255,255,.08)");
}

void paintOutside(Px& px, const OWorld& w) {
    const int bgW = px.w;
    for (int t = 44; t <= 122; t += 3) {
        if (t >= 77 && t <= 81) continue;
        px.rect(t * 16 - 4, 913, 2, 14, "#e9e9e2");
    }
    for (int x = 0; x < bgW; x += 8) {
        const int col = x / 16;
        // Leaves two gaps of three tiles. The yellow posts drawn next stand at both ends of these
        // gaps, so columns 10 and 58 have to change together in both places.
        if ((col >= 10 && col <= 12) || (col >= 58 && col <= 60)) continue;
        px.rect(x, 947, 6, 2, "#6b7383");
        px.rect(x, 952, 6, 2, "#6b7383");
        px.rect(x, 945, 2, 12, "#4a5361");
    }
    for (int c : {10, 58}) {
        px.rect(c * 16 - 3, 942, 3, 16, "#f2c14e");
        px.rect(c * 16 + 48, 942, 3, 16, "#f2c14e");
    }
    if (const ORoom* g = w.roomOf(QStringLiteral("garage"))) {
        const BgRect r = roomPixels(*g);
        _strokeRect(px, r.x + 2, r.y + 2, r.w - 4, r.h - 4, "rgba(40,44,56,.55)");
        px.rect(r.x, r.y, r.w, 3, "rgba(60,70,90,.45)");
        // Left tile column of each bay, counted from the edge of the map and not from the garage
        // room, so moving the room does not move the bays.
        static const int bays[14] = {1, 3, 5, 7, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31};
        for (int row = 0; row < 2; ++row) {
            const int s = row == 0 ? 994 : 1082;
            const int top = row == 0 ? s - 26 : s - 22;
            for (int b = 0; b < 14; ++b) {
                // Numbers run 1 to 14 in the upper row and 15 to 28 in the lower one.
                const int v = bays[b], n = row * 14 + b + 1;
                px.rect(v * 16, top, 1, 30, "#e9e9e2");
                px.rect(v * 16 + 31, top, 1, 30, "#e9e9e2");
                // The shift centres the number between the bay lines: one digit has 3 px of ink
                // and starts at 15, two digits have 7 px and start at 13, so both are centred on
                // 16.5.
                pixelText(px, QString::number(n), v * 16 + 16 - (n > 9 ? 3 : 1), row == 0 ? top - 1 : s + 4,
                          "rgba(240,240,232,.8)");
            }
        }
        px.rect(160, 1030, 352, 1, "rgba(242,193,78,.6)");
    }
    if (const ORoom* d = w.roomOf(QStringLiteral("dock")))
        for (int x = d->x * 16; x < (d->x + d->w) * 16; x += 12) px.rect(x, 1066, 6, 3, "#f2c14e");
}

}  // namespace

// Paints in layers, each over the ones before: floors, ground markings, rugs, walls, windows,
// doors, decorations and then the translucent shadows. Swapping layers changes what covers what;
// rugs, for example, come before the walls so that a wall hides the part beneath it. Tiles that no
// layer touches stay transparent.
Px _bakeBackground(const OWorld& w) {
    Px px(w.W * 16, 72 * 16);
    const int bgW = px.w;
    for (int r = 0; r < 72; ++r)
        for (int c = 0; c < w.W; ++c) {
            const int t = w.typeAt(c, r);
            const OFloor* f = w.floorAt(c, r);
            // The second argument varies the tile by its position alone, so a bake of the same map
            // repeats it: row 2, column 3 gives 47 ^ 6 = 41.
            if ((t == kTileFloor || t == kTileOutdoor) && f)
                px.draw(floorPx(f->kind, (r * 13 + c * 7) ^ (r * c), artColour(f->color)), c * 16, r * 16);
        }
    px.rect(0, 848, bgW, 2, "#9a9a96");
    px.rect(0, 910, bgW, 2, "#9a9a96");
    for (int x = 0; x < bgW; x += 24) px.rect(x, 879, 12, 2, "#e8e2c8");
    for (int m = 0; m < 6; ++m) px.rect(546, 852 + 10 * m, 44, 5, "#e9e9e2");
    if (const ORoom* d = w.roomOf(QStringLiteral("dept:1"))) {
        const BgRect r = roomPixels(*d);
        _strokeRect(px, r.x + 3, r.y + 3, r.w - 6, r.h - 6, "#e8c547");
        // These dark dashes lie directly above the lower bar of the yellow frame.
        for (double u = r.x + 6; u < r.x + r.w - 6; u += 10) px.rect(u, r.y + r.h - 6, 5, 2, "#2b2f3b");
    }
    paintFactory(px, w);
    paintOutside(px, w);
    for (const OObj& o : w.objs)
        if (o.floorDecor) px.draw(rug(o.w.value_or(32), o.h.value_or(32), o.color ? *o.color : QString()), o.x, o.y);
    for (int k = 0; k < 72; ++k)
        for (int c = 0; c < w.W; ++c)
            if (isWallType(w.typeAt(c, k))) paintWallTile(px, w, c, k);
    for (const OWindow& win : w.windows) {
        if (win.south) {
            px.rect(win.x - 1, win.y - 1, win.w + 2, win.h + 2, "#4a505c");
            px.rect(win.x, win.y, win.w, win.h, "#27324a");
        } else {
            px.rect(win.x - 2, win.y - 2, win.w + 4, win.h + 4, "#f2efe8");
            px.rect(win.x - 2, win.y + win.h + 1, win.w + 4, 2, "#b9b2a6");
            // The frame is painted as a full rectangle first, then the pane is cut out to
            // transparent and the bars are laid over the hole. Clearing after the bars would erase
            // them. South windows are filled with a dark colour instead and stay opaque.
            px.clear(win.x, win.y, win.w, win.h);
            px.rect(win.x + win.w / 2 - 1, win.y, 2, win.h, "#f2efe8");
            px.rect(win.x, win.y + 9, win.w, 1, "#f2efe8");
        }
    }
    for (const ODoor& d : w.doors) {
        // Any kind other than "h" is drawn as the second form, one tile wide with a jamb above and
        // below the opening.
        if (d.kind == QLatin1String("h")) {
            px.rect(d.x - 3, d.y - 12, 3, 28, "#4a4458");
            px.rect(d.x + d.w, d.y - 12, 3, 28, "#4a4458");
            px.rect(d.x - 3, d.y - 16, d.w + 6, 4, "#2f2a3a");
            px.rect(d.x - 3, d.y - 12, d.w + 6, 2, "#5a5464");
            px.rect(d.x, d.y + 14, d.w, 2, "rgba(0,0,0,.18)");
        } else {
            px.rect(d.x, d.y - 3, 16, 3, "#2f2a3a");
            px.rect(d.x, d.y + 16, 16, 3, "#2f2a3a");
            px.rect(d.x, d.y - 3, 16, 1, "#4a4358");
        }
    }
    // A decoration of an unknown kind is skipped silently; missing sizes, seeds and colours fall
    // back to the defaults given here.
    for (const OWallDecor& d : w.decor) {
        if (d.kind == QLatin1String("poster")) px.draw(poster(d.seed.value_or(QString(""))), d.x, d.y);
        else if (d.kind == QLatin1String("whiteboard")) px.draw(whiteboard(d.ww.value_or(56)), d.x, d.y);
        else if (d.kind == QLatin1String("screen")) px.draw(wallScreen(d.ww.value_or(48), d.hh.value_or(22)), d.x, d.y);
        else if (d.kind == QLatin1String("timeclock")) px.draw(timeClock(), d.x, d.y);
        else if (d.kind == QLatin1String("frame")) {
            px.rect(d.x, d.y, 24, 18, artColour(d.color.value_or(QStringLiteral("#c9a24a"))));
            px.rect(d.x + 2, d.y + 2, 20, 14, "#2f5a4a");
            px.rect(d.x + 4, d.y + 9, 16, 5, "#5f9a4c");
            px.rect(d.x + 14, d.y + 4, 4, 4, "#f2e6a0");
        }
    }
    // Row 0 is left out because the test looks at the tile above. Shadows fall on floor and
    // outdoor tiles: two bands of 3 px under a wall or face, the second one weaker, and a strip
    // beside a wall tile that is wider and darker when the wall stands on the left.
    for (int j = 1; j < 72; ++j)
        for (int c = 0; c < w.W; ++c) {
            const int t = w.typeAt(c, j);
            if (t != kTileFloor && t != kTileOutdoor) continue;
            if (isWallType(w.typeAt(c, j - 1))) {
                px.rect(c * 16, j * 16, 16, 3, "rgba(20,16,30,.22)");
                px.rect(c * 16, j * 16 + 3, 16, 3, "rgba(20,16,30,.10)");
            }
            if (c > 0 && w.typeAt(c - 1, j) == kTileWall) px.rect(c * 16, j * 16, 3, 16, "rgba(20,16,30,.16)");
            if (c < w.W - 1 && w.typeAt(c + 1, j) == kTileWall) px.rect(c * 16 + 14, j * 16, 2, 16, "rgba(20,16,30,.10)");
        }
    for (const OObj& o : w.objs) {
        // Rugs lie flat, and the other kinds listed get no contact shadow from this bake.
        if (o.floorDecor || o.kind == QLatin1String("monitor") || o.kind == QLatin1String("chair") ||
            o.kind == QLatin1String("tree") || o.kind == QLatin1String("lamp"))
            continue;
        const double ow = o.w.value_or(32);
        // A flat ellipse around the point one pixel above the object's depth line, reaching one
        // pixel past both sides: without a width, 32 is assumed and the half-width is 17.
        px.ellipse(o.x + ow / 2, o.depth - 1, ow / 2 + 1, 3, "rgba(20,16,30,.18)");
    }
    return px;
}

// Draws a row of blocks with lit windows for the night and derives the day strip from it, so both
// have the same outline. Returns the width in pixels, then night, then day.
std::tuple<int, Px, Px> _skyline(const OWorld& w) {
    const int width = w.W * 16;
    Px night(width, kSkyH);
    // A fixed seed gives the same skyline each time. The draws must keep their order (width,
    // height, colour, then one per window): one more or one fewer changes everything to the right.
    ARng g = arng(7);
    static const char* const blocks[4] = {"#4a5878", "#55628a", "#3e4a68", "#5d6b92"};
    for (int x = 0; x < width;) {
        const int bw = int(std::floor(g() * 26));
        const int bh = int(std::floor(g() * 30));
        const char* colour = blocks[std::min(3, int(std::floor(g() * 4)))];
        // Blocks are 14 to 39 px wide and have their lower edge at row 48 whatever their height,
        // since 38 - bh + bh + 10 = 48.
        night.rect(x, 38 - bh, bw + 14, bh + 10, colour);
        // Windows sit on a 4 px grid that starts 3 px below the roof and 2 px in from the left;
        // about 55 % of them are lit.
        for (int wy = 41 - bh; wy < 46; wy += 4)
            for (int wx = x + 2; wx < x + bw + 12; wx += 4)
                if (g() < 0.55) night.rect(wx, wy, 2, 2, "rgba(255,230,150,1)");
        // The block's width plus a gap of 1 px. It is at least 15, so the loop always ends.
        x += bw + 15;
    }
    Px day(width, kSkyH);
    for (size_t i = 0; i < night.data.size(); ++i) {
        const quint32 v = night.data[i];
        if (!(v >> 24)) continue;
        // A quarter of the night colour plus three quarters of the pale blue (150, 170, 200),
        // which fades the blocks and their windows: "#4a5878" (74, 88, 120) becomes 131, 150, 180.
        // Empty sky was skipped above and stays transparent.
        const int r = _cl(((v >> 16) & 255) * 0.25 + 112.5), gg = _cl(((v >> 8) & 255) * 0.25 + 127.5),
                  b = _cl((v & 255) * 0.25 + 150);
        day.data[i] = 0xff000000u | quint32(r) << 16 | quint32(gg) << 8 | quint32(b);
    }
    return {width, std::move(night), std::move(day)};
}

}  // namespace quilta::office
