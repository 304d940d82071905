// Furnishing of the yard rooms, the production hall "dept:1", the corridors, the terrace, street
// and yard, the factory stations and hall, its rest room and entrance and the smokers' corner.
#include "office/world/world_builder_p.h"

namespace quilta::office {

using namespace Qt::Literals::StringLiterals;

// Furnishes the outdoor areas, the production hall, the corridors and the factory in one fixed
// sequence. A step usually picks its room with in(), and the placement calls after it work in that
// room until the next switch, so moving a step can put its records in another room. Positions are
// pixels for place(), wall() and light() but tiles of 16 px for block(), obj() and the spot calls;
// place() blocks nothing by itself, so solid things pair it with block(). The stations and the
// rest area have their own methods, which run near the end and change the current room too.
void OWorldFurnisher::furnishFactory() {
    const QString tall = u"tall"_s, monstera = u"monstera"_s;
    const QString down = u"down"_s, up = u"up"_s, left = u"left"_s, right = u"right"_s;
    const int W = w_->W;

    // 1. Roll-call booth.
    in(u"rollcall"_s);
    place(u"booth"_s, 576, 954, 1000);
    block(36, 60, 3, 2);
    for (int x = 36; x <= 40; ++x) standSpot(x, 63, up, u"booth"_s);

    // 2. Dock.
    in(u"dock"_s);
    // The drawing and the blocked tiles must agree: 704 px is tile 44 and 528 px is 33 tiles, and
    // the depth 1136 is the lower edge of the last blocked row (71 · 16).
    place(u"dockBuilding"_s, 704, 1072, 1136).w = 528;
    block(44, 67, 33, 4);
    for (int x : {46, 52, 60, 68, 72}) place(u"pallet"_s, 16.0 * x, 1052, 1070);

    // 3. Production hall "dept:1".
    in(u"dept:1"_s);
    obj(u"machine"_s, 59, 39, 2, 1, -18);
    obj(u"machine"_s, 74, 39, 2, 1, -18);
    obj(u"machine"_s, 62, 39, 2, 1, -18, {.flip = true});
    // The belt starts at tile 65 (1040 / 16) and is 8 tiles long (128 / 16), which is the strip
    // blocked below.
    place(u"conveyor"_s, 1040, 640, 651).w = 128;
    block(65, 40, 8, 1);
    for (int y : {42, 45})
        for (int x : {59, 62, 65, 68, 71, 74}) benchSpot(x, y);
    for (int x : {60, 63, 66, 69, 72}) workDesk(x, 47);

    // 4. Corridors.
    in(u"corridor1"_s);
    plantAt(1, 15, tall);
    plantAt(76, 15, tall);
    in(u"corridor2"_s);
    plantAt(1, 34, tall);
    plantAt(76, 34, tall);
    obj(u"vending"_s, 40, 34, 1, 1, -16);
    for (const auto& [x, y] : {std::pair{20, 16}, std::pair{40, 16}, std::pair{56, 16}, std::pair{15, 35},
                               std::pair{48, 35}, std::pair{62, 35}}) {
        // The list mixes both corridors, so the room is chosen again for every spot: row 16 lies
        // in corridor1 and row 35 in corridor2.
        in(y < 30 ? u"corridor1"_s : u"corridor2"_s);
        standSpot(x, y, down, u"stroll"_s);
    }

    // 5. Corridor posters.
    for (int c : {8, 20, 32, 44, 56, 68}) {
        wall(u"poster"_s, 16.0 * c + 2, 218, {.seed = u"c1"_s + QString::number(c)});
        wall(u"poster"_s, 16.0 * c + 82, 522, {.seed = u"c2"_s + QString::number(c)});
    }

    // 6. Terrace.
    in(u"outside"_s);
    for (int x : {31, 39}) {
        place(u"bench"_s, 16.0 * x, 820, 830).w = 48;
        block(x, 51, 3, 1);
    }
    place(u"ashtray"_s, 708, 812, 827);
    block(44, 51, 1, 1);
    // Three spots surround the ashtray on tile 44 and face it from the left, the right and below.
    standSpot(43, 51, right, u"terrace"_s);
    standSpot(45, 51, left, u"terrace"_s);
    standSpot(44, 52, up, u"terrace"_s);
    for (int x : {32, 33, 40, 41}) standSpot(x, 52, up, u"terrace"_s);

    // 7. Street trees (not blocking).
    for (int c = 2; c < W; c += 9) {
        // Starting at 2 in steps of 9, this leaves out column 11. The phase comes from the column,
        // not from chance: column 20 gives 0 and column 29 gives 1.
        if (c >= 9 && c <= 13) continue;
        place(u"tree"_s, 16.0 * c - 6, 904, 946).phase = c % 4;
    }

    // 8. Street lamps.
    for (int c = 6; c < W; c += 9) {
        // The columns run 6, 15, 24 and so on; 60 is left out. The light is skipped together with
        // its lamp.
        if ((c > 8 && c < 14) || (c > 56 && c < 62)) continue;
        place(u"lamp"_s, 16.0 * c + 2, 902, 945);
        // The light belongs to no room, although a current room is set.
        light(16.0 * c + 8, 906, 60, u"#ffd98a"_s, u"street"_s, nullptr);
    }

    // 9. Flag.
    place(u"flag"_s, 612, 782, 826);
    block(38, 51, 1, 1);

    // 10. Yard trees (not blocking).
    in(u"yard"_s);
    for (int c = 84; c < W - 2; c += 7) place(u"tree"_s, 16.0 * c - 6, 1056, 1096).phase = c % 4;
    for (int c : {3, 20, 30}) place(u"tree"_s, 16.0 * c - 6, 1098, 1136).phase = c % 4;

    // 11. Planters (not blocking).
    in(u"outside"_s);
    for (int c = 4; c < W - 4; c += 11) {
        // Column 37 falls out here, keeping planters off the stretch with the terrace benches,
        // flag and ashtray.
        if (c >= 30 && c <= 46) continue;
        place(u"planter"_s, 16.0 * c, 816, 828);
    }

    // 12. Factory stations.
    furnishStations();

    // 13. Hall lights.
    ORoom* hall = fixed_.value(u"fab"_s);
    // The columns follow the hall's length: with L_ at 48 they are 133, 143, 153, 163 and 173,
    // which gives 15 lights over the three rows.
    for (int c = 133; c < L_ + 129; c += 10)
        for (int r : {16, 31, 46}) light(16.0 * c, 16.0 * r, 60, u"#e8f2ff"_s, u"ceiling"_s, hall);

    // 14. Hall posters and the big clock.
    for (int c = 132; c < L_ + 127; c += 16) {
        // The big clock hangs at 2370 px, within tile 148, so no poster goes there.
        if (c == 148) continue;
        wall(u"poster"_s, 16.0 * c + 9, 20, {.seed = u"fab"_s + QString::number(c)});
    }
    wall(u"bigclock"_s, 2370, 12);

    // 15–17. Rest room, entrance, smokers' corner.
    furnishFactoryRest();
}

// Gives each station the same set of equipment, placed relative to its corner tile (x, y). The
// room keeps pointers to its machine and to its three main work spots.
void OWorldFurnisher::furnishStations() {
    for (const OFabStation& st : stations_) {
        ORoom* S = st.room;
        cur_ = S;
        const int x = st.x, y = st.y;
        OObj& m = place(u"fabmachine"_s, 16.0 * (x + 1), 16.0 * y + 4, 16.0 * y + 47);
        m.fam = S->fam;
        m.stationRoom = S;
        // The room points at the object in the world's list, so objects added later must not move
        // the earlier ones.
        S->machine = &m;
        block(x + 1, y + 1, 3, 2);
        place(u"andon"_s, 16.0 * x + 147, 16.0 * y + 4, 16.0 * y + 31).stationRoom = S;
        block(x + 9, y + 1, 1, 1);
        place(u"toolcart"_s, 16.0 * (x + 5), 16.0 * y + 12, 16.0 * y + 31);
        block(x + 5, y + 1, 1, 1);
        OObj& wip = place(u"wip"_s, 16.0 * (x + 7), 16.0 * y + 110, 16.0 * y + 127);
        wip.w = 32;
        wip.stationRoom = S;
        block(x + 7, y + 7, 2, 1);
        // These spots stand in row y + 3, right below the machine's blocked rows y + 1 and y + 2,
        // and enter workSpots from left to right. The workbench spots further down are not added
        // to that list.
        for (int k = 0; k < 3; ++k) S->workSpots.push_back(standSpot(x + 1 + k, y + 3, u"up"_s, u"fabwork"_s, nullptr, S->fam));
        place(u"workbench"_s, 16.0 * (x + 1), 16.0 * y + 106, 16.0 * y + 126);
        block(x + 1, y + 7, 2, 1);
        for (int k = 0; k < 2; ++k) standSpot(x + 1 + k, y + 8, u"up"_s, u"fabwork2"_s, nullptr, S->fam);
        obj(u"shelfRack"_s, x + 4, y + 7, 2, 1, -20);
        // Stations with index 1, 4, 7 and 10 get a plant.
        if (st.index % 3 == 1) plantAt(x + 10, y + 10, u"bush"_s);
    }
}

void OWorldFurnisher::furnishFactoryRest() {
    const int L = L_;
    in(u"fabrest"_s);
    // Everything here is offset by the hall length, so the rest area moves along when the hall
    // grows; with L at 48 the tables start at tile 181.
    const int r0 = L + 133;
    for (int y : {8, 15}) {
        place(u"longTable"_s, 16.0 * r0, 16.0 * y - 6, 16.0 * y + 15).w = 128;
        block(r0, y, 8, 1);
        place(u"bench"_s, 16.0 * r0, 16.0 * y - 12, 16.0 * y - 10).w = 128;
        place(u"bench"_s, 16.0 * r0, 16.0 * y + 20, 16.0 * y + 30).w = 128;
        // Seats alternate along the table: even offsets sit below it facing up, odd ones above it
        // facing down, eight per table. With L at 48, y = 8 and k = 0, the spots are tile (181, 9)
        // at 2908, 150 px and tile (182, 7) at 2916, 122 px.
        for (int k : {0, 2, 4, 6}) {
            spot(u"restseat"_s, r0 + k, y + 1, u"up"_s, 16.0 * (r0 + k) + 12, 16.0 * y + 22);
            spot(u"restseat"_s, r0 + k + 1, y - 1, u"down"_s, 16.0 * (r0 + k + 1) + 4, 16.0 * y - 6);
        }
    }
    obj(u"vending"_s, L + 141, 3, 1, 1, -16);
    obj(u"vending"_s, L + 142, 3, 1, 1, -16);
    obj(u"cooler"_s, L + 131, 3, 1, 1, -10);
    standSpot(L + 141, 4, u"up"_s, u"fabvend"_s);
    standSpot(L + 142, 4, u"up"_s, u"fabvend"_s);
    standSpot(L + 132, 4, u"left"_s, u"fabvend"_s);
    plantAt(L + 131, 21, u"tall"_s);
    plantAt(L + 142, 21, u"monstera"_s);
    wall(u"clock"_s, 16.0 * (L + 134) + 9, 20);
    wall(u"poster"_s, 16.0 * (L + 138) + 9, 18, {.seed = u"rest"_s});

    in(u"fabentry"_s);
    for (int x : {L + 131, L + 133, L + 139, L + 141}) obj(u"locker"_s, x, 25, 2, 1, -20);
    wall(u"timeclock"_s, 16.0 * (L + 135) + 7, 376);
    obj(u"bench"_s, L + 132, 33, 3, 1, -4, {.wpx = 48});
    obj(u"bench"_s, L + 139, 33, 3, 1, -4, {.wpx = 48});
    plantAt(L + 131, 47, u"tall"_s);
    plantAt(L + 142, 47, u"monstera"_s);
    standSpot(L + 136, 29, u"up"_s, u"stroll"_s);

    // The smokers' corner is outdoors, so the room changes again before its spots are made.
    in(u"outside"_s);
    place(u"ashtray"_s, 16.0 * (L + 140) + 4, 812, 827);
    block(L + 140, 51, 1, 1);
    standSpot(L + 139, 51, u"right"_s, u"fabsmoke"_s);
    standSpot(L + 141, 51, u"left"_s, u"fabsmoke"_s);
    standSpot(L + 140, 52, u"up"_s, u"fabsmoke"_s);
}

}  // namespace quilta::office
