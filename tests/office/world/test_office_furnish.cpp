// Furnishing facts of the built world: chairs, plants, the lobby, meeting rooms, talk pairs,
// product rooms and their clients, the factory, street and yard, lights and the nudging of wall
// decorations away from doors.
#include "office/office_test_util.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta::test::office;

namespace {

// Returns the first object at exactly this position, or null. The pointer leads into w.objs, so it
// holds only as long as the world lives and the vector does not grow.
const OObj* objAt(const OWorld& w, const QString& kind, double x, double y) {
    for (const OObj& o : w.objs)
        if (o.kind == kind && o.x == x && o.y == y) return &o;
    return nullptr;
}

// The seed is optional, so decorations without one are passed over before the comparison. Null
// means that no decoration carries this seed, which some tests expect.
const OWallDecor* decorWithSeed(const OWorld& w, const QString& seed) {
    for (const OWallDecor& d : w.decor)
        if (d.seed && *d.seed == seed) return &d;
    return nullptr;
}

}  // namespace

// Each slot builds its own world from a JSON layout. An empty object already yields the fixed
// parts such as lobby, client room and factory; products and games have to come from the layout.
class OfficeFurnishTest : public QObject {
    Q_OBJECT

private slots:
    // The frame is 3k modulo 8, where k runs over all desks of the building and does not restart
    // per room: 0, 3, 6, then 9 % 8 = 1. The test relies on spotsOf() returning the desks in the
    // order they were furnished.
    void deskChairsShareOneCounter() {
        const auto w = built(demoLayout());
        int k = 0;
        for (const OSpot* s : spotsOf(*w, "desk")) {
            QVERIFY(s->chair && s->monitor);
            QCOMPARE(s->chair->frame, double((3 * k) % 8));
            ++k;
        }
        // Without this floor the loop would also pass on a world with no desks.
        QVERIFY(k > 60);
        const auto desks = spotsOf(*w, "desk");
        QCOMPARE(desks[0]->chair->frame, 0.0);
        QCOMPARE(desks[1]->chair->frame, 3.0);
        QCOMPARE(desks[2]->chair->frame, 6.0);
        QCOMPARE(desks[3]->chair->frame, 1.0);
        QCOMPARE(desks[0]->chair->color.value(), QStringLiteral("#2b2028"));
        // Tile and pixel position belong together: x = 16 * 5 + 16 = 96 and y = 16 * (7 - 1) + 26
        // = 122. The client seats in productRoomClients() follow the same sums.
        QCOMPARE(desks[0]->tx, 5);
        QCOMPARE(desks[0]->ty, 7);
        QCOMPARE(desks[0]->x, 96.0);
        QCOMPARE(desks[0]->y, 122.0);
        const OObj* desk = objAt(*w, "desk", 80, 90);
        QVERIFY(desk);
        QCOMPARE(desk->deskImg.value(), QStringLiteral("deskDark"));
        // The depth lies 20 px below the desk's y of 90.
        QCOMPARE(desk->depth, 110.0);
        // The first desk's chair has a colour of its own; the second has none, so the optional has
        // to stay empty and not hold a default.
        QCOMPARE(desks[1]->chair->color.has_value(), false);
        // A monitor light is bound to its monitor object and carries no room, so code that walks
        // the lights must test l.room before using it.
        for (const OLight& l : w->lights)
            if (l.kind == QLatin1String("monitor")) QVERIFY(l.refObj && l.refObj->kind == QLatin1String("monitor") && !l.room);
    }

    void plantPhases() {
        const auto w = built(QJsonObject());
        // Each case is column, row and expected phase. The plant is placed 12 px above its tile
        // and sorted 13 px below the tile's top: for column 23, row 3 that is x 368, y 36, depth
        // 61.
        const int cases[4][3] = {{1, 7, 0}, {10, 6, 0}, {13, 11, 0}, {23, 3, 2}};
        for (const auto& c : cases) {
            const OObj* p = objAt(*w, "plant", 16.0 * c[0], 16.0 * c[1] - 12);
            QVERIFY(p);
            QCOMPARE(p->phase, c[2]);
            QCOMPARE(p->depth, 16.0 * c[1] + 13);
            QVERIFY(w->solid[size_t(w->idx(c[0], c[1]))]);
        }
    }

    void lobbyWithAndWithoutReception() {
        const auto plain = built(QJsonObject());
        const auto v3 = built(QJsonObject{{"v3", true}});
        // Only the JSON boolean switches the reception on. The string "true" must leave the lobby
        // without reception seats.
        const auto text = built(QJsonObject{{"v3", "true"}});
        // The kind is tested before the room is followed, so a spot of another kind may lack a
        // room. The bool result is added as 0 or 1.
        const auto inLobby = [](const OWorld& w, const QString& kind) {
            int n = 0;
            for (const auto& s : w.spots) n += s->kind == kind && s->room->key == QLatin1String("lobby");
            return n;
        };
        const auto sofas = [](const OWorld& w) {
            int n = 0;
            for (const OObj& o : w.objs) n += o.kind == QLatin1String("sofa") && o.room->key == QLatin1String("lobby");
            return n;
        };
        QCOMPARE(inLobby(*plain, "lobby"), 2);
        QCOMPARE(inLobby(*plain, "recepsofa"), 0);
        QCOMPARE(sofas(*plain), 0);
        QCOMPARE(inLobby(*v3, "lobby"), 0);
        QCOMPARE(inLobby(*v3, "recepsofa"), 8);
        QCOMPARE(sofas(*v3), 2);
        QCOMPARE(inLobby(*text, "recepsofa"), 0);
        // The first and the last of the eight seats fix the order in which they are created: from
        // column 73, row 7 to column 76, row 11.
        const auto seats = spotsOf(*v3, "recepsofa");
        QCOMPARE(seats[0]->tx, 73);
        QCOMPARE(seats[0]->ty, 7);
        QCOMPARE(seats[0]->y, 16.0 * 7 + 3);
        QCOMPARE(seats[7]->tx, 76);
        QCOMPARE(seats[7]->ty, 11);
    }

    void clientMeetingRoom() {
        const auto w = built(QJsonObject());
        const ORoom* clients = w->roomOf("clients");
        QCOMPARE(int(w->clientRooms.size()), 1);
        QCOMPARE(w->clientRooms[0], clients);
        // Takes the first table in the world, so a meeting table furnished earlier than this one
        // would break the test.
        const OObj* table = objsOf(*w, "meetingTable").front();
        QCOMPARE(table->x, 16.0 * 46);
        QCOMPARE(table->w.value(), 80);
        QCOMPARE(table->h.value(), 26);
        // The table is 80 px wide, five tiles from column 46 to 50, with two seats per column.
        // Seats come in pairs column by column, so index 9 = 2 * 4 + 1 is the second seat of
        // column 46 + 4 = 50.
        const auto meeting = spotsOf(*w, "meeting");
        QCOMPARE(int(meeting.size()), 10);
        QCOMPARE(meeting[0]->tx, 46);
        QCOMPARE(meeting[0]->dir, QStringLiteral("down"));
        QCOMPARE(meeting[1]->ty, 44);
        QCOMPARE(meeting[9]->tx, 50);
        // Gathered as text in furnishing order, so the comparison checks number, place and order
        // of the desks at once.
        QStringList deskTiles;
        for (const OSpot* s : spotsOf(*w, "desk"))
            if (s->room == clients) deskTiles << QStringLiteral("%1,%2").arg(s->tx).arg(s->ty);
        QCOMPARE(deskTiles, QStringList({"40,47", "55,47"}));
        // The flag is needed because the checks inside the loop would not run at all if the screen
        // were absent.
        bool screen = false;
        for (const OWallDecor& d : w->decor)
            if (d.kind == QLatin1String("screen") && d.show == QStringLiteral("clients")) {
                screen = true;
                QCOMPARE(d.ww.value(), 64);
                QCOMPARE(d.room, clients);
            }
        QVERIFY(screen);
    }

    // The link has to be mutual: following pair twice leads back to the same spot. Directions need
    // only differ here. Other kinds must have no pair, and 10 spots make five pairs.
    void talkPairsPointAtEachOther() {
        const auto w = built(QJsonObject());
        int talk = 0;
        for (const auto& s : w->spots) {
            if (s->kind == QLatin1String("talk")) {
                ++talk;
                QVERIFY(s->pair);
                QCOMPARE(s->pair->pair, s.get());
                QCOMPARE(s->pair->kind, QStringLiteral("talk"));
                QVERIFY(s->dir != s->pair->dir);
            } else {
                QVERIFY(!s->pair);
            }
        }
        QCOMPARE(talk, 10);
    }

    void productRoomClients() {
        // Products 0 and 3 get seven clients each, the others none. Product 0 lies in band 0 with
        // 6 places, so one client is left out; product 3 lies in band 1 with 9 places and seats
        // all seven.
        QJsonObject layout{{"saasProducts", products(4, [](int i) { return i == 0 || i == 3 ? 7 : 0; })}};
        const auto w = built(layout);
        const ORoom* band0 = w->saasRooms[0];
        const ORoom* band1 = w->saasRooms[3];
        QCOMPARE(band0->rowIdx, 0);
        QCOMPARE(band0->capacity, 6);
        QCOMPARE(int(band0->seats.size()), 6);
        QCOMPARE(band1->rowIdx, 1);
        QCOMPARE(band1->capacity, 9);
        QCOMPARE(int(band1->seats.size()), 7);
        const OSpot* seventh = band1->seats[6];
        QCOMPARE(seventh->tx, 82);
        QCOMPARE(seventh->ty, 29);
        QCOMPARE(seventh->x, 16.0 * 82 + 16);
        QCOMPARE(seventh->y, 16.0 * 28 + 26);
        // The client chairs count within their own room: the seventh has index 6, so 18 % 8 = 2.
        QCOMPARE(seventh->chair->frame, double((3 * 6) % 8));
        // Rooms without clients get a second, tall plant.
        QVERIFY(objAt(*w, "plant", 16.0 * (w->saasRooms[1]->x + 3), 16.0 * (w->saasRooms[1]->y + 4) - 12));
        QVERIFY(!objAt(*w, "plant", 16.0 * (band0->x + 3), 16.0 * (band0->y + 4) - 12));
        int seatLights = 0;
        for (const OLight& l : w->lights)
            if (l.kind == QLatin1String("seat")) {
                ++seatLights;
                QVERIFY(l.refSpot && l.refSpot->kind == QLatin1String("client"));
                QCOMPARE(l.color, QStringLiteral("#7dffb0"));
            }
        // One light per seated client and none for the one left out: 6 + 7 = 13.
        QCOMPARE(seatLights, 13);
    }

    void clientChairsByTier() {
        const auto w = built(demoLayout());
        const ORoom* tegami = w->roomOf("saas:tegami");
        QCOMPARE(int(tegami->seats.size()), 9);  // the tenth client has no place
        const QStringList expected = {"#3a7bd5", "#3a7bd5", "#3a7bd5", "#f2c14e", "#f2c14e",
                                      "#9aa3b0", "#b06cff", "#d64545", "#9aa3b0"};
        // The colours are compared seat by seat, so the clients must be seated in the order of the
        // layout. value() throws if a chair has no colour.
        for (int k = 0; k < 9; ++k) QCOMPARE(tegami->seats[size_t(k)]->chair->color.value(), expected[k]);
        // Client chairs do not advance the desk chair counter: the room's own desk goes on from it.
        const auto desks = spotsOf(*w, "desk");
        // k counts the desks of all rooms and therefore advances outside the room test; when the
        // loop reaches this room, k is the desk's place in the whole building.
        int k = 0;
        for (const OSpot* s : desks) {
            if (s->room == tegami) QCOMPARE(s->chair->frame, double((3 * k) % 8));
            ++k;
        }
    }

    void gameRooms() {
        const auto w = built(demoLayout());
        const ORoom* game = w->roomOf("arcade_rush");
        // Stops here if the room is missing or holds no game, before the pointer is used below.
        QVERIFY(game && game->game);
        int arcades = 0;
        for (const OObj& o : w->objs)
            if (o.kind == QLatin1String("arcade") && o.room == game) {
                ++arcades;
                QCOMPARE(o.color.value(), QStringLiteral("#ff5a8a"));
            }
        QCOMPARE(arcades, 3);
        int signs = 0;
        for (const OWallDecor& d : w->decor)
            if (d.kind == QLatin1String("sign") && d.room == game) {
                ++signs;
                QCOMPARE(d.color.value(), QStringLiteral("#ff5a8a"));
                QCOMPARE(d.ww.value(), 30);  // band 0
                QCOMPARE(d.y, 20.0);
            }
        QCOMPARE(signs, 1);
        // A product room's sign takes the floor colour of its room, whereas the game's sign shares
        // its colour with the arcades.
        const ORoom* product = w->roomOf("saas:pirum");
        for (const OWallDecor& d : w->decor)
            if (d.kind == QLatin1String("sign") && d.room == product) QCOMPARE(d.color.value(), product->floorColor);
    }

    void factoryStations() {
        const auto w = built(QJsonObject());
        // With an empty layout every third station gets a bush, starting at #1. The list also
        // fixes the order in which they are placed.
        QStringList bushes;
        for (const OObj& o : w->objs)
            if (o.kind == QLatin1String("plant") && o.species == QStringLiteral("bush")) bushes << o.room->key;
        QCOMPARE(bushes, QStringList({"fabp:#1", "fabp:#4", "fabp:#7", "fabp:#10"}));
        for (const OFabStation& st : w->fab.stations) {
            QCOMPARE(int(st.room->workSpots.size()), 3);
            QVERIFY(st.room->machine && st.room->machine->kind == QLatin1String("fabmachine"));
            QCOMPARE(st.room->machine->stationRoom, st.room);
            int second = 0;
            // The second row of places is found only among the world's spots. It must stay out of
            // workSpots, which is held to exactly three; the world owns the spots, so raw pointers
            // are compared.
            for (const auto& s : w->spots)
                if (s->kind == QLatin1String("fabwork2") && s->room == st.room) {
                    ++second;
                    QVERIFY(std::find(st.room->workSpots.begin(), st.room->workSpots.end(), s.get()) == st.room->workSpots.end());
                    QCOMPARE(s->fam.value(), QStringLiteral("generic"));
                }
            QCOMPARE(second, 2);
        }
        // With the demo layout the first station has a family of its own, and the machine and its
        // first work spot have to agree on it.
        const auto demo = built(demoLayout());
        QCOMPARE(demo->fab.stations[0].room->machine->fam.value(), QStringLiteral("kago"));
        QCOMPARE(demo->fab.stations[0].room->workSpots[0]->fam.value(), QStringLiteral("kago"));
    }

    void hallLightsAndPosters() {
        const auto w = built(QJsonObject());
        QStringList hall;
        // Dividing by 16 turns pixels into tiles. A light off the tile grid would print a
        // fraction, such as 133.5, and fail the comparison.
        for (const OLight& l : w->lights)
            if (l.room && l.room->key == QLatin1String("fab")) hall << QStringLiteral("%1/%2").arg(l.x / 16).arg(l.y / 16);
        QCOMPARE(hall.size(), 15);
        QCOMPARE(hall.first(), QStringLiteral("133/16"));
        QCOMPARE(hall.last(), QStringLiteral("173/46"));
        // The seed ends in the column, which tells the posters apart: 132 and 164 are there, while
        // 148, halfway between, must stay empty.
        QVERIFY(decorWithSeed(*w, "fab132"));
        QVERIFY(decorWithSeed(*w, "fab164"));
        QVERIFY(!decorWithSeed(*w, "fab148"));
        QVERIFY(objAt(*w, "longTable", 16.0 * 181, 16.0 * 8 - 6));  // rest room tables at column 181
    }

    void streetAndYard() {
        const auto w = built(QJsonObject());
        for (const OObj& o : w->objs) {
            // A lamp stands 2 px right of its tile's edge and a tree 6 px left of it, so the
            // offset is undone before dividing. Column 60 must have no lamp, and column 11 no tree
            // in the row at y 904.
            if (o.kind == QLatin1String("lamp")) QVERIFY(int(o.x - 2) / 16 != 60);
            if (o.kind == QLatin1String("tree") && o.y == 904) QVERIFY(int(o.x + 6) / 16 != 11);
        }
        int streetLights = 0;
        for (const OLight& l : w->lights) streetLights += l.kind == QLatin1String("street");
        // One street light per lamp, so a lamp that is left out must not leave its light behind.
        QCOMPARE(streetLights, countObjs(*w, "lamp"));
        QVERIFY(!w->solid[size_t(w->idx(2, 56))]);  // street trees do not block
        for (int x : {31, 32, 33, 38, 39, 44}) QVERIFY(w->solid[size_t(w->idx(x, 51))]);
        const auto strolls = spotsOf(*w, "stroll");
        for (const OSpot* s : strolls) {
            if (s->tx == 40 && s->ty == 16) QCOMPARE(s->room->key, QStringLiteral("corridor1"));
            if (s->tx == 15 && s->ty == 35) QCOMPARE(s->room->key, QStringLiteral("corridor2"));
        }
        QCOMPARE(int(spotsOf(*w, "booth").size()), 5);
        QCOMPARE(int(spotsOf(*w, "fabsmoke").size()), 3);
    }

    void ceilingLights() {
        const auto w = built(demoLayout());
        QStringList dept3;
        int corridor1 = 0, f3c1 = 0;
        for (const OLight& l : w->lights) {
            // Lights without a room are skipped here, which is what lets the lines below use
            // l.room without a test.
            if (l.kind != QLatin1String("ceiling") || !l.room) continue;
            if (l.room->key == QLatin1String("dept:3")) dept3 << QStringLiteral("%1,%2").arg(l.x).arg(l.y);
            if (l.room->key == QLatin1String("corridor1")) {
                ++corridor1;
                QCOMPARE(l.y, 264.0);
                QCOMPARE(l.r, 44.0);
            }
            if (l.room->key == QLatin1String("f3c1")) ++f3c1;
            if (l.room->key == QLatin1String("server")) QCOMPARE(l.color, QStringLiteral("#9ab8ff"));
            QVERIFY(l.room->key != QLatin1String("f2c1") && !l.room->outdoor);
        }
        // The order is column by column, top before bottom, with 72 px between columns and 80 px
        // between rows.
        QCOMPARE(dept3, QStringList({"708,88", "708,168", "780,88", "780,168"}));
        QCOMPARE(corridor1, 9);
        QCOMPARE(f3c1, 4);
    }

    void decorationsStepAsideForDoors() {
        const auto w = built(QJsonObject{{"saasProducts", products(4)}});
        // The unmoved place is 16 * 32 + 82 = 594; one step of 16 px to the right gives 610. The
        // decoration of column 8 has no door near it and keeps 16 * 8 + 82 = 210.
        QCOMPARE(decorWithSeed(*w, "c232")->x, 16.0 * 32 + 82 + 16);  // clears the door at column 35
        QCOMPARE(decorWithSeed(*w, "c28")->x, 16.0 * 8 + 82);
        const ORoom* band1 = w->saasRooms[3];
        for (const OWallDecor& d : w->decor) {
            if (d.room != band1) continue;
            // Moves go both ways in steps of 16: this sign ends two steps to the left, the screen
            // one step to the right.
            if (d.kind == QLatin1String("sign")) QCOMPARE(d.x, 16.0 * (band1->x + 1) + 1 - 32);
            if (d.kind == QLatin1String("screen")) QCOMPARE(d.x, 16.0 * (band1->x + 6) + 16);
        }
        for (const OWallDecor& d : w->decor) {
            // Decorations without a width of their own are measured by kind, 14 px for the rest.
            // These widths have to agree with those that nudgeWallDecor() uses, or the check
            // measures other boxes than it moved.
            const double width = d.ww ? *d.ww : d.kind == QLatin1String("bigclock") ? 28 : d.kind == QLatin1String("frame") ? 24
                                 : d.kind == QLatin1String("whiteboard") ? 56 : 14;
            // A decoration counts as 30 px high. The door's zone reaches 16 px above and below
            // door.y and 4 px past each side; the comparisons are strict, so touching the zone's
            // edge is allowed.
            for (const ODoor& door : w->doors)
                if (door.kind == QLatin1String("h"))
                    QVERIFY(!(d.y < door.y + 16 && d.y + 30 > door.y - 16 && d.x < door.x + door.w + 4 && d.x + width > door.x - 4));
        }
    }

    // Built by hand so that one door is too wide to step around. It spans 0 to 600, with its zone
    // up to 604, and the clock at 300 is removed because no nudge clears it.
    void nudgingRemovesWhatCannotMove() {
        OWorld w;
        ODoor wide;
        wide.kind = "h";
        wide.x = 0;
        wide.y = 100;
        wide.w = 600;
        w.doors.push_back(wide);
        ODoor side;
        side.kind = "v";
        side.x = 700;
        side.y = 100;
        side.w = side.h = 16;
        w.doors.push_back(side);
        const auto decor = [](const QString& kind, double x, double y) {
            OWallDecor d;
            d.kind = kind;
            d.x = x;
            d.y = y;
            return d;
        };
        // Four go in and the first is dropped, the rest keeping their order, so the poster moves
        // up to index 0. The last clock hangs at y 200, below the zone's end at 116, and stays
        // put.
        w.decor = {decor("clock", 300, 90), decor("poster", 702, 95), decor("frame", 590, 90), decor("clock", 300, 200)};
        nudgeWallDecor(w);
        QCOMPARE(int(w.decor.size()), 3);
        QCOMPARE(w.decor[0].x, 702.0);  // "v" doors are not in the way
        // 590 is less than 604 and so overlaps; 606 is past it.
        QCOMPARE(w.decor[1].x, 590.0 + 16);  // a frame 24 wide at 590 touches the door's end; +16 clears it
        QCOMPARE(w.decor[2].y, 200.0);
        QCOMPARE(w.decor[2].x, 300.0);
    }
};

QUILTA_TEST(OfficeFurnishTest)
#include "test_office_furnish.moc"
