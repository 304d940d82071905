// Furnishing of the ground floor: the departments, lobby, hub, café, dining room, technical rooms,
// exit and the client meeting rooms. Every coordinate is fixed; the order of the calls is the order
// of the world's records.
#include "office/world/world_builder_p.h"

namespace quilta::office {

using namespace Qt::Literals::StringLiterals;

// Furnishes the fixed ground-floor rooms one after another and, in a second method, the client
// meeting rooms, whose furniture is fitted to their width. Each block here selects its room with
// in() before placing anything, because the placement calls use the current room. Desks, cabinets
// and plants are given in tiles, while place() and wall() take pixels at 16 per tile. Objects that
// others refer to, such as printers, are created before the spots that serve them. The layout
// document affects only the lobby in the first method.
void OWorldFurnisher::furnishGround() {
    const QString monstera = u"monstera"_s, tall = u"tall"_s;
    const QString down = u"down"_s, up = u"up"_s, left = u"left"_s, right = u"right"_s;

    // "dept:10"
    in(u"dept:10"_s);
    {
        // The rug lies flat: it has depth 0 and no block() call, so the desk placed at tile (5, 6)
        // can share its area.
        OObj& rug = place(u"rug"_s, 48, 96, 0);
        rug.w = 112;
        rug.h = 80;
        rug.color = u"#8a3b3b"_s;
        rug.floorDecor = true;
    }
    workDesk(5, 6, u"#2b2028"_s, u"deskDark"_s);
    workDesk(2, 10);
    workDesk(8, 10);
    obj(u"bookshelf"_s, 1, 3, 2, 1, -18, {.wpx = 32});
    obj(u"bookshelf"_s, 9, 3, 2, 1, -18, {.wpx = 32});
    plantAt(10, 6, tall);
    plantAt(1, 7, monstera);
    wall(u"frame"_s, 68, 16, {.color = u"#c9a24a"_s});
    wall(u"clock"_s, 138, 18);

    // "dept:12"
    in(u"dept:12"_s);
    // The chair comes before the desk image in the argument list, so nullopt leaves the chair at
    // its default while the desk is replaced.
    workDesk(14, 6, std::nullopt, u"deskDark"_s);
    workDesk(18, 6);
    workDesk(16, 10);
    obj(u"cabinet"_s, 13, 3, 1, 1, -8);
    obj(u"cabinet"_s, 21, 3, 1, 1, -8);
    plantAt(13, 11, tall);
    wall(u"whiteboard"_s, 258, 18, {.ww = 28});

    // "dept:8"
    in(u"dept:8"_s);
    for (int y : {5, 9})
        for (int x : {24, 27, 30, 33, 36}) workDesk(x, y);
    {
        OObj& printer = obj(u"printer"_s, 39, 5, 1, 1, -8);
        // The world keeps the address of the listed object, and the spot below refers to the same
        // one, so objects added afterwards must not move it.
        w_->printers.push_back(&printer);
        obj(u"cabinet"_s, 39, 8, 1, 1, -8);
        obj(u"cabinet"_s, 40, 8, 1, 1, -8);
        plantAt(23, 3, tall);
        plantAt(40, 3, monstera);
        obj(u"cooler"_s, 39, 11, 1, 1, -10);
        standSpot(38, 11, right, u"cooler"_s);
        standSpot(38, 5, right, u"printer"_s, &printer);
    }
    wall(u"whiteboard"_s, 418, 18, {.ww = 28});
    wall(u"clock"_s, 490, 20);
    wall(u"poster"_s, 554, 18, {.seed = u"adm"_s});
    wall(u"poster"_s, 618, 18, {.seed = u"adm2"_s});

    // "dept:3"
    in(u"dept:3"_s);
    workDesk(43, 6);
    workDesk(47, 6);
    workDesk(43, 10);
    workDesk(47, 10);
    plantAt(50, 3, monstera);
    plantAt(42, 3, tall);
    wall(u"poster"_s, 722, 18, {.seed = u"sales1"_s});
    wall(u"poster"_s, 738, 18, {.seed = u"sales2"_s});
    wall(u"clock"_s, 794, 20);

    // "dept:2"
    in(u"dept:2"_s);
    // Each rack is two tiles wide, so steps of two put them side by side over tiles 52 to 57.
    for (int x : {52, 54, 56}) obj(u"shelfRack"_s, x, 3, 2, 1, -20);
    obj(u"pallet"_s, 58, 4, 1, 1, -2);
    obj(u"pallet"_s, 60, 4, 1, 1, -2);
    for (const auto& [x, y] : {std::pair{53, 8}, std::pair{57, 8}, std::pair{61, 8}, std::pair{53, 11}, std::pair{57, 11}}) benchSpot(x, y);
    workDesk(64, 6);
    workDesk(64, 10);
    obj(u"shelfRack"_s, 64, 3, 2, 1, -20);
    plantAt(67, 12, tall);

    // "lobby"
    in(u"lobby"_s);
    elevator(70, 1118, 3, 1, 3);
    elevator(74, 1174, 7, 1, 3);
    obj(u"counter"_s, 69, 9, 3, 1, -8, {.wpx = 48});
    plantAt(76, 8, tall);
    plantAt(69, 6, monstera);
    // The two variants exclude each other: the sofas take tiles 73 to 76 in rows 6 and 10, which
    // are the rows where the plain lobby has its standing spots at (74, 6) and (75, 10).
    if (doc_.receptionLobby) {
        obj(u"sofa"_s, 73, 6, 4, 1, -6, {.color = u"#4f7a5a"_s, .wpx = 64});
        obj(u"sofa"_s, 73, 10, 4, 1, -6, {.color = u"#4f7a5a"_s, .wpx = 64});
        for (int r : {7, 11})
            for (int x : {73, 74, 75, 76}) spot(u"recepsofa"_s, x, r, down, 16.0 * x + 8, 16.0 * r + 3);
    } else {
        standSpot(74, 6, down, u"lobby"_s);
        standSpot(75, 10, left, u"lobby"_s);
    }

    // "dept:15"
    in(u"dept:15"_s);
    for (int y : {22, 26})
        for (int x : {2, 5, 8, 11, 14, 17}) workDesk(x, y);
    {
        OObj& printer = obj(u"printer"_s, 20, 29, 1, 1, -8);
        w_->printers.push_back(&printer);
        standSpot(19, 29, right, u"printer"_s, &printer);
    }
    obj(u"cooler"_s, 1, 30, 1, 1, -10);
    standSpot(2, 30, left, u"cooler"_s);
    plantAt(21, 20, tall);
    plantAt(1, 20, monstera);
    obj(u"bookshelf"_s, 13, 30, 2, 1, -18, {.wpx = 32});
    obj(u"cabinet"_s, 16, 30, 1, 1, -8);
    wall(u"screen"_s, 48, 293, {.ww = 64, .hh = 22, .show = u"zr"_s});
    wall(u"whiteboard"_s, 192, 296, {.ww = 56});
    wall(u"clock"_s, 304, 300);

    // "hub"
    in(u"hub"_s);
    {
        OObj& rug = place(u"rug"_s, 416, 368, 0);
        rug.w = 192;
        rug.h = 96;
        rug.color = u"#4a6a8a"_s;
        rug.floorDecor = true;
    }
    obj(u"sofa"_s, 27, 26, 3, 1, -6, {.color = u"#c0504d"_s, .wpx = 48});
    obj(u"sofa"_s, 33, 26, 3, 1, -6, {.color = u"#c0504d"_s, .wpx = 48});
    // Here 435 is row 27 plus 3 px (27 · 16 + 3). Tile 30 to 32 are left out because the two sofas
    // cover 27 to 29 and 33 to 35.
    for (int x : {27, 28, 29, 33, 34, 35}) spot(u"sofa"_s, x, 27, down, 16.0 * x + 8, 435);
    place(u"roundTable"_s, 486, 384, 402);
    block(31, 24, 1, 1);
    plantAt(23, 20, tall);
    plantAt(40, 20, tall);
    plantAt(23, 31, monstera);
    plantAt(40, 31, monstera);
    // Each entry holds two neighbouring tiles, the left one first: the first spot looks right and
    // the second left, so the two face each other.
    static const int talkPairs[][4] = {{25, 23, 26, 23}, {37, 23, 38, 23}, {25, 29, 26, 29}, {37, 29, 38, 29}, {31, 29, 32, 29}};
    for (const auto& p : talkPairs) {
        OSpot* s = standSpot(p[0], p[1], right, u"talk"_s);
        OSpot* t = standSpot(p[2], p[3], left, u"talk"_s);
        // The link is set in both directions, so the partner can be found from either spot. It
        // needs both spots to exist first.
        s->pair = t;
        t->pair = s;
    }
    {
        OObj& printer = obj(u"printer"_s, 39, 29, 1, 1, -8);
        w_->printers.push_back(&printer);
        standSpot(38, 30, up, u"printer"_s, &printer);
    }
    for (const auto& [x, y] : {std::pair{24, 25}, std::pair{39, 25}, std::pair{28, 30}, std::pair{34, 30}, std::pair{31, 22}}) standSpot(x, y, down, u"stroll"_s);
    wall(u"screen"_s, 472, 291, {.ww = 80, .hh = 28, .show = u"hub"_s});
    wall(u"clock"_s, 400, 300);
    wall(u"poster"_s, 624, 298, {.seed = u"hub"_s});

    // "cafe"
    in(u"cafe"_s);
    obj(u"counter"_s, 42, 20, 5, 1, -8, {.wpx = 80});
    // The machines stand over the counter's tiles 42 to 46 (688 px is tile 43, 724 px tile 45), so
    // they need no block() of their own.
    place(u"coffee"_s, 688, 306, 336);
    place(u"coffee"_s, 724, 306, 336);
    obj(u"fridge"_s, 49, 20, 1, 1, -16);
    obj(u"vending"_s, 50, 20, 1, 1, -16);
    for (int x : {43, 44, 45, 46}) standSpot(x, 21, up, u"coffee"_s);
    // Each table blocks one tile and has a seat on either side, facing it: the table at (43, 25)
    // gets spots at (42, 25) and (44, 25).
    for (const auto& [x, y] : {std::pair{43, 25}, std::pair{48, 25}, std::pair{43, 29}, std::pair{48, 29}}) {
        place(u"roundTable"_s, 16.0 * x - 2, 16.0 * y, 16.0 * y + 15);
        block(x, y, 1, 1);
        standSpot(x - 1, y, right, u"cafe_sit"_s);
        standSpot(x + 1, y, left, u"cafe_sit"_s);
    }
    plantAt(50, 31, monstera);
    wall(u"poster"_s, 692, 298, {.seed = u"cafe"_s});

    // "dining"
    in(u"dining"_s);
    for (const auto& [x, y] : {std::pair{54, 23}, std::pair{54, 28}, std::pair{65, 23}, std::pair{65, 28}}) {
        place(u"longTable"_s, 16.0 * x, 16.0 * y - 6, 16.0 * y + 15).w = 144;
        block(x, y, 9, 1);
        // The benches are drawn in the rows above and below the table without being blocked, since
        // the seats use those tiles.
        place(u"bench"_s, 16.0 * x, 16.0 * (y - 1) + 4, 16.0 * (y - 1) + 6).w = 144;
        place(u"bench"_s, 16.0 * x, 16.0 * (y + 1) + 4, 16.0 * (y + 1) + 14).w = 144;
        // Upper and lower seats are staggered by one tile, eight per table. For the table at (54,
        // 23) and k = 0 the spots are tile (54, 24) at 876, 390 px and tile (55, 22) at 884, 362
        // px. The ninth table tile has no seat.
        for (int k : {0, 2, 4, 6}) {
            spot(u"dining"_s, x + k, y + 1, up, 16.0 * (x + k) + 12, 16.0 * (y + 1) + 6);
            spot(u"dining"_s, x + k + 1, y - 1, down, 16.0 * (x + k) + 20, 16.0 * (y - 1) + 10);
        }
    }
    obj(u"counter"_s, 70, 20, 6, 1, -8, {.wpx = 96});
    plantAt(52, 31, tall);
    plantAt(76, 31, monstera);
    wall(u"clock"_s, 960, 300);
    wall(u"poster"_s, 896, 298, {.seed = u"menu"_s});

    // "server"
    in(u"server"_s);
    for (int row : {41, 44})
        for (int x : {1, 2, 3, 5, 6, 7}) obj(u"rack"_s, x, row, 1, 1, -20);
    workDesk(3, 47, u"#2b2f3b"_s);
    wall(u"screen"_s, 32, 599, {.ww = 48, .hh = 22, .show = u"server"_s});

    // "cascade"
    in(u"cascade"_s);
    workDesk(10, 43);
    workDesk(13, 43);
    workDesk(11, 46);
    wall(u"screen"_s, 162, 597, {.ww = 88, .hh = 26, .show = u"cascade"_s});
    plantAt(16, 47, tall);

    // "ovik"
    in(u"ovik"_s);
    obj(u"gpu"_s, 18, 41, 1, 1, -16);
    obj(u"gpu"_s, 23, 41, 1, 1, -16);
    workDesk(19, 44);
    workDesk(21, 47);
    wall(u"screen"_s, 312, 599, {.ww = 40, .hh = 22, .show = u"ovik"_s});

    // "cron"
    in(u"cron"_s);
    // 416 px is tile 26 and 64 px is four tiles, matching the strip blocked next.
    place(u"conveyor"_s, 416, 672, 683).w = 64;
    block(26, 42, 4, 1);
    workDesk(28, 45);
    wall(u"bigclock"_s, 450, 596);
    plantAt(26, 47, tall);

    // "exit"
    in(u"exit"_s);
    plantAt(33, 40, tall);
    plantAt(37, 40, tall);
    standSpot(35, 44, down, u"stroll"_s);
}

// Fits a meeting table, desks and wall pieces to each client room by its left edge and width. The
// rooms come straight from the world's list, so cur_ is set directly instead of by key.
void OWorldFurnisher::furnishClientRooms() {
    for (ORoom* r : w_->clientRooms) {
        cur_ = r;
        const int x0 = r->x, w = r->w;
        // The table is two tiles narrower than the room on either side, but at least 2 and at most
        // 5 tiles long: width 5 gives 2, width 8 gives 4 and width 12 gives 5.
        const int n = std::max(2, std::min(5, w - 4));
        // Centres the table; an odd remainder is rounded down, so the spare tile ends up on the
        // right. Width 8 gives x0 + 2, width 5 gives x0 + 1.
        const int t = x0 + (w - n) / 2;
        OObj& table = place(u"meetingTable"_s, 16.0 * t, 660, 692);
        table.w = 16 * n;
        table.h = 26;
        block(t, 42, n, 2);
        // One seat above and one below for each table tile, in rows 41 and 44 around the blocked
        // rows 42 and 43, so a table of 4 tiles seats 8.
        for (int k = 0; k < n; ++k) {
            spot(u"meeting"_s, t + k, 41, u"down"_s, 16.0 * (t + k) + 8, 668);
            spot(u"meeting"_s, t + k, 44, u"up"_s, 16.0 * (t + k) + 8, 714);
        }
        workDesk(x0 + 1, 46);
        // The second desk needs a room of at least 8 tiles; at width 8 the desks start at x0 + 1
        // and x0 + 5.
        if (w > 7) workDesk(x0 + w - 3, 46);
        plantAt(x0, 39, u"monstera"_s);
        // The screen shrinks in narrow rooms: width 5 gives 32 px, width 6 gives 48, and from
        // width 7 on it stays at 64.
        wall(u"screen"_s, 16.0 * x0 + 24, 598, {.ww = std::min(64, 16 * (w - 3)), .hh = 22, .show = u"clients"_s, .room = r});
        wall(u"tickets"_s, 16.0 * (x0 + w - 2), 597, {.ww = 26, .room = r});
    }
}

}  // namespace quilta::office
