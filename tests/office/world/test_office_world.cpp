// The world built from the layout document: its size per layout, the reading of the document and
// its type errors, machine families, rooms, doors, windows, elevators, walk rules and the dump.
#include "office/office_test_util.h"
#include "support/test_registry.h"

#include <QtCore/QSet>
#include <QtTest/QtTest>

#include <thread>

using namespace quilta::test::office;

// Builds worlds from small layout documents and from the demo layout, then reads the finished
// OWorld's plain fields and lookups. Each method makes its own worlds, so no state passes between
// tests and their order doesn't matter. Qt Test pairs a slot with the one of the same name ending
// in _data and runs it once per row; QFETCH finds a column by its exact name and type. Most
// expected values are literal tile or pixel numbers at 16 pixels a tile, so a change to the floor
// plan has to be carried through several tests together.
class OfficeWorldTest : public QObject {
    Q_OBJECT

private slots:
    // The keys pin a match on parts of the text, not on whole words: "xcorte_laser" is a saw
    // because "corte" stands inside it. Keys that hold two known parts fix which of them is tried
    // first.
    void fabFamily_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("family");
        QTest::newRow("kagomori") << "kagomori_2" << "kago";
        QTest::newRow("corte anywhere") << "xcorte_laser" << "saw";
        QTest::newRow("serra") << "serra" << "saw";
        QTest::newRow("furo") << "furo" << "drill";
        QTest::newRow("dobra") << "dobra" << "brake";
        // Both "pintura" and "solda" occur here, and weld wins although "pintura" comes first in
        // the text. The order of the rules decides, not the position in the key.
        QTest::newRow("solda before pintura") << "pintura_solda" << "weld";
        QTest::newRow("straight") << "straight" << "press";
        QTest::newRow("acabamento") << "acabamento" << "grind";
        // The same with "check" and "pintura": paint has to be tried before inspect, or this key
        // would change family.
        QTest::newRow("pintura before check") << "check_pintura" << "paint";
        QTest::newRow("montagem") << "montagem" << "assy";
        QTest::newRow("inspec") << "inspecao" << "inspect";
        QTest::newRow("check") << "checklist" << "inspect";
        QTest::newRow("expedi") << "expedicao" << "ship";
        QTest::newRow("entrega") << "entrega" << "ship";
        QTest::newRow("usinag") << "usinagem" << "generic";
        QTest::newRow("torno") << "torno" << "generic";
        QTest::newRow("empty") << "" << "generic";
        QTest::newRow("case-sensitive") << "Solda" << "generic";
        QTest::newRow("nothing known") << "polimento" << "generic";
    }
    void fabFamily() {
        QFETCH(QString, key);
        QFETCH(QString, family);
        QCOMPARE(quilta::office::fabFamily(key), family);
        // The result must also be listed by fabFamilies(), so a family added to one and not to the
        // other fails here.
        QVERIFY(fabFamilies().contains(family));
    }

    // The width follows from the factory and the upper floors. Twelve stations give 192 columns,
    // and each factory column beyond four adds 12. An upper floor takes 2 gap columns and 2 + 11 *
    // cols of its own, and one closing column follows the last floor. For floors of 2 and 4
    // columns: 192 + (2 + 24) + (2 + 46) + 1 = 267.
    void widths_data() {
        QTest::addColumn<QJsonObject>("layout");
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("uppers");
        QTest::addColumn<int>("stations");
        QTest::addColumn<bool>("available");
        // Without a usable factory the hall still gets 12 stations, while available stays false.
        // The station count alone therefore doesn't tell whether there is factory data.
        QTest::newRow("nothing") << QJsonObject() << 192 << 0 << 12 << false;
        QTest::newRow("12 processes") << processesLayout(12) << 192 << 0 << 12 << true;
        QTest::newRow("13 processes") << processesLayout(13) << 204 << 0 << 13 << true;
        QTest::newRow("18 processes") << processesLayout(18) << 216 << 0 << 18 << true;
        QTest::newRow("19 cut to 18") << processesLayout(19) << 216 << 0 << 18 << true;
        QTest::newRow("one process") << processesLayout(1) << 192 << 0 << 1 << true;
        QTest::newRow("not available") << processesLayout(13, false) << 192 << 0 << 12 << false;
        // Only a JSON true makes the factory available. The text 'true' is no type error; it
        // counts as not available, and the process given with it is dropped.
        QTest::newRow("available as text") << jsonObject("{'factory':{'available':'true','processes':[{'key':'a'}]}}") << 192 << 0
                                           << 12 << false;
        QTest::newRow("available, no processes") << jsonObject("{'factory':{'available':true,'processes':[]}}") << 192 << 0 << 12
                                                 << false;
        QTest::newRow("one upper floor of 2 columns") << QJsonObject{{"upper", QJsonArray{upperFloor(3, 2, 3)}}} << 219 << 1 << 12
                                                      << false;
        // Only the first two floor objects are looked at. Level 5 isn't built but still uses up a
        // place, so level 4 in third place is lost.
        QTest::newRow("levels 5, 3, 4: only 3") << QJsonObject{{"upper", QJsonArray{upperFloor(5, 2, 3), upperFloor(3, 2, 3),
                                                                                    upperFloor(4, 2, 3)}}}
                                                << 219 << 1 << 12 << false;
        // The column count is held to 2 to 4: 9 becomes 4 here, and 1 becomes 2 in the next row.
        QTest::newRow("cols 9 is 4") << QJsonObject{{"upper", QJsonArray{upperFloor(4, 9, 14)}}} << 241 << 1 << 12 << false;
        QTest::newRow("cols 1 is 2") << QJsonObject{{"upper", QJsonArray{upperFloor(3, 1, 2)}}} << 219 << 1 << 12 << false;
        QTest::newRow("no rooms: not built") << QJsonObject{{"upper", QJsonArray{upperFloor(3, 3, 0)}}} << 192 << 0 << 12 << false;
        QTest::newRow("only non-object rooms") << jsonObject("{'upper':[{'level':3,'rooms':[1,'x',null]}]}") << 192 << 0 << 12
                                               << false;
        QTest::newRow("level 3.7 is 3") << jsonObject("{'upper':[{'level':3.7,'rooms':[{'key':'g','kind':'game'}]}]}") << 219 << 1
                                        << 12 << false;
        QTest::newRow("two floors of 2 and 4 columns")
            << QJsonObject{{"upper", QJsonArray{upperFloor(3, 2, 3), upperFloor(4, 4, 3)}}} << 267 << 2 << 12 << false;
        // Entries that aren't objects take no place among the two. After 7 and "x" are passed
        // over, level 5 is the first and level 4 the second, so level 4 is built.
        QTest::newRow("non-objects are not counted") << QJsonObject{{"upper", QJsonArray{7, upperFloor(5, 2, 1), "x", upperFloor(4, 2, 1)}}}
                                                     << 219 << 1 << 12 << false;
        QTest::newRow("the demo office") << demoLayout() << 242 << 1 << 13 << true;
    }
    void widths() {
        QFETCH(QJsonObject, layout);
        QFETCH(int, W);
        QFETCH(int, uppers);
        QFETCH(int, stations);
        QFETCH(bool, available);
        const auto w = built(layout);
        QVERIFY(w);
        QCOMPARE(w->W, W);
        QCOMPARE(w->H, 72);
        QCOMPARE(w->type.size(), size_t(W) * 72);
        QCOMPARE(w->walk.size(), size_t(W) * 72);
        QCOMPARE(int(w->uppers.size()), uppers);
        QCOMPARE(int(w->fab.stations.size()), stations);
        QCOMPARE(w->fab.available, available);
        // (stations + 2) / 3 rounds up to the columns needed for three rows, with at least 4
        // columns of 12 tiles. For 13 stations: 15 / 3 = 5 columns, so L = 60, hallEnd = 189 and
        // end = 202.
        const int L = 12 * std::max(4, (stations + 2) / 3);
        QCOMPARE(w->fab.hallEnd, L + 129);
        QCOMPARE(w->fab.restX, L + 131);
        QCOMPARE(w->fab.end, L + 142);
    }

    void upperFloorBlock() {
        const auto w = built(QJsonObject{{"upper", QJsonArray{upperFloor(3, 2, 5)}}});
        QVERIFY(w);
        const OUpper& u = w->uppers.front();
        QCOMPARE(u.level, 3);
        QCOMPARE(u.cols, 2);
        QCOMPARE(u.x, 194);
        QCOMPARE(u.w, 24);
        QCOMPARE(int(u.roomDocs.size()), 5);
        QCOMPARE(int(u.rooms.size()), 5);
        QCOMPARE(u.lobby->key, QStringLiteral("f3lobby"));
        QCOMPARE(u.lobby->x, 195);
        for (int y = 0; y <= 50; ++y) {
            QCOMPARE(w->typeAt(192, y), int(kTileGap));
            QCOMPARE(w->typeAt(193, y), int(kTileGap));
        }
        // Slots: (0,1), (1,0), (1,1), (2,0), (2,1) of the 2-column block.
        const int xs[5] = {206, 195, 206, 195, 206}, ys[5] = {3, 20, 20, 39, 39};
        // Slot (0,0) belongs to the lobby, so the rooms begin at row 0, column 1 and fill row by
        // row. A column's x is the block's x + 1 + 11 * column: 195 and 206 for the block at 194.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(u.rooms[size_t(i)]->x, xs[i]);
            QCOMPARE(u.rooms[size_t(i)]->y, ys[i]);
            QCOMPARE(u.rooms[size_t(i)]->upper, 3);
            QVERIFY(u.rooms[size_t(i)]->game.has_value());
        }
        QCOMPARE(w->roomOf("f3c1")->w, 21);
        // The two gap columns count to the floor on their right: the block starts at 194, yet 192
        // already reads as level 3. The product floor takes the gaps on both its sides, 78 and 127
        // included, and from 128 on the level is 1 again.
        QCOMPARE(w->levelOfColumn(191), 1);
        QCOMPARE(w->levelOfColumn(192), 3);
        QCOMPARE(w->levelOfColumn(78), 2);
        QCOMPARE(w->levelOfColumn(127), 2);
        QCOMPARE(w->levelOfColumn(128), 1);
    }

    // A value of the wrong type fails only where the builder reads it. Null counts as missing,
    // stray entries in the floor and room lists are skipped, but stray entries among products,
    // clients and processes are errors.
    void typeErrors_data() {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<bool>("fails");
        QTest::newRow("products not a list") << QByteArray("{'saasProducts':'x'}") << true;
        QTest::newRow("product not an object") << QByteArray("{'saasProducts':[1]}") << true;
        QTest::newRow("factory a list") << QByteArray("{'factory':[]}") << true;
        QTest::newRow("processes an object") << QByteArray("{'factory':{'processes':{}}}") << true;
        QTest::newRow("process not an object") << QByteArray("{'factory':{'available':true,'processes':[{'key':'a'},2]}}") << true;
        QTest::newRow("upper an object") << QByteArray("{'upper':{}}") << true;
        QTest::newRow("level a text") << QByteArray("{'upper':[{'level':'3','rooms':[{}]}]}") << true;
        QTest::newRow("rooms an object") << QByteArray("{'upper':[{'level':3,'rooms':{}}]}") << true;
        QTest::newRow("cols a text") << QByteArray("{'upper':[{'level':3,'cols':'2','rooms':[{'key':'g'}]}]}") << true;
        QTest::newRow("more a text on a built floor") << QByteArray("{'upper':[{'level':3,'more':'x','rooms':[{'key':'g'}]}]}") << true;
        QTest::newRow("clients an object") << QByteArray("{'saasProducts':[{'key':'a','clients':{}}]}") << true;
        QTest::newRow("client not an object") << QByteArray("{'saasProducts':[{'key':'a','clients':[3]}]}") << true;
        QTest::newRow("nulls are missing") << QByteArray("{'factory':null,'saasProducts':null,'upper':null}") << false;
        QTest::newRow("non-object floors skipped") << QByteArray("{'upper':['x',3,null]}") << false;
        // The same wrong "more" fails on level 3 above. Here the floor isn't built, so the field
        // isn't read.
        QTest::newRow("more ignored on a floor not built") << QByteArray("{'upper':[{'level':5,'more':'x','rooms':[{}]}]}") << false;
        QTest::newRow("more a number") << QByteArray("{'upper':[{'level':3,'more':2,'rooms':[{'key':'g'}]}]}") << false;
        QTest::newRow("non-object rooms skipped") << QByteArray("{'upper':[{'level':3,'rooms':[1,'x',{'key':'g'}]}]}") << false;
        QTest::newRow("other keys ignored") << QByteArray("{'v3':'yes','extra':[1],'factory':{'available':1}}") << false;
    }
    void typeErrors() {
        QFETCH(QByteArray, layout);
        QFETCH(bool, fails);
        QString error;
        const auto w = buildWorldOrError(jsonObject(layout), &error);
        // A null world and a non-empty error text must come together: either one without the other
        // fails the row.
        QCOMPARE(!w, fails);
        QCOMPARE(!error.isEmpty(), fails);
        // buildWorldOrError reports through its return value and the text, while buildWorld itself
        // throws, so its callers need a handler for OTypeError.
        if (fails) QVERIFY_THROWS_EXCEPTION(OTypeError, buildWorld(jsonObject(layout)));
    }

    void stationsSnakeByBand() {
        const auto none = built(QJsonObject());
        // Stations without a process are keyed by "#" and their index, which keeps the twelve keys
        // distinct.
        QCOMPARE(none->fab.stations[0].room->key, QStringLiteral("fabp:#0"));
        QCOMPARE(none->fab.stations[11].room->key, QStringLiteral("fabp:#11"));
        QVERIFY(!none->fab.stations[0].process);
        QCOMPARE(none->fab.stations[0].room->floorColor, QStringLiteral("#9aa49c"));
        QCOMPARE(none->fab.stations[0].room->fam, QStringLiteral("generic"));

        // Odd rows run backwards, so that consecutive stations stay neighbours. Station 4 ends the
        // first row at column 4 (x = 130 + 4 * 12 = 178), and station 5 sits right below it at the
        // same x, one row of 15 tiles further down. The columns of the table are x, y and col.
        const auto w = built(processesLayout(13));  // 5 columns: 5, 5, 3
        const int expected[13][3] = {{130, 4, 0}, {142, 4, 1}, {154, 4, 2}, {166, 4, 3}, {178, 4, 4},
                                     {178, 19, 4}, {166, 19, 3}, {154, 19, 2}, {142, 19, 1}, {130, 19, 0},
                                     {130, 34, 0}, {142, 34, 1}, {154, 34, 2}};
        for (int i = 0; i < 13; ++i) {
            const OFabStation& s = w->fab.stations[size_t(i)];
            QCOMPARE(s.x, expected[i][0]);
            QCOMPARE(s.y, expected[i][1]);
            QCOMPARE(s.col, expected[i][2]);
            QCOMPARE(s.row, i / 5);
            QCOMPARE(s.index, i);
            QCOMPARE(s.room->key, QStringLiteral("fabp:p%1").arg(i));
            QCOMPARE(s.room->station->value("key").toString(), QStringLiteral("p%1").arg(i));
            QCOMPARE(s.room->floorColor, mix(u"#3a7bd5", u"#9aa49c", 0.8));
        }
    }

    // A colour that can't be read becomes #999999 before it is mixed into the floor, and the build
    // goes on.
    void unreadableServerColourIsGrey() {
        const auto w = built(jsonObject("{'factory':{'available':true,'processes':[{'key':'solda','color':'#zz'}]},"
                                        "'upper':[{'level':3,'rooms':[{'key':'g','kind':'game','color':'rgb(x)'}]}]}"));
        QVERIFY(w);
        QCOMPARE(w->fab.stations[0].room->floorColor, mix(u"#999999", u"#9aa49c", 0.8));
        QCOMPARE(w->fab.stations[0].room->fam, QStringLiteral("weld"));
        QCOMPARE(w->uppers[0].rooms[0]->floorColor, mix(u"#999999", u"#2f3442", 0.55));
        // The accent keeps the document's text unchanged, unreadable or not, so whoever draws with
        // it has to cope with such a value.
        QCOMPARE(w->uppers[0].rooms[0]->accent.value(), QStringLiteral("rgb(x)"));
    }

    // saasRooms holds the product floor's rooms first and the upper floors' product rooms after
    // them: 11 with floor2 set, then Sora Forms on level 3. Its five clients give five seats.
    void upperProductRooms() {
        const auto w = built(demoLayout());
        QCOMPARE(int(w->saasRooms.size()), 12);
        ORoom* sora = w->saasRooms.back();
        QCOMPARE(sora->key, QStringLiteral("saas:sora_forms"));
        QCOMPARE(sora->upper, 3);
        QVERIFY(!sora->game);
        QCOMPARE(sora->product->value("key").toString(), QStringLiteral("sora_forms"));
        QCOMPARE(sora->product->value("name").toString(), QStringLiteral("Sora Forms"));
        QCOMPARE(sora->product->value("clients").toArray().size(), 5);
        QCOMPARE(int(sora->seats.size()), 5);
        QCOMPARE(sora->accent.value(), QStringLiteral("#3a7bd5"));
        for (size_t i = 0; i < 11; ++i) QVERIFY(w->saasRooms[i]->floor2);
    }

    void upperProductKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("product");
        QTest::newRow("saas: stripped") << "saas:abc" << "abc";
        // These two keys guard against cutting five characters blindly: "ab" is shorter than the
        // prefix, and "xyzw12" would shrink to "2".
        QTest::newRow("short key kept whole") << "ab" << "ab";
        QTest::newRow("long key without saas: kept whole") << "xyzw12" << "xyzw12";
        QTest::newRow("saas: alone") << "saas:" << "";
    }
    void upperProductKeys() {
        QFETCH(QString, key);
        QFETCH(QString, product);
        // The room gives neither kind nor colour. It becomes a product room, and the accent and
        // the floor each fall back to a default colour of their own.
        const auto w = built(QJsonObject{{"upper", QJsonArray{QJsonObject{{"level", 4}, {"rooms", QJsonArray{QJsonObject{{"key", key}}}}}}}});
        QVERIFY(w);
        const ORoom* r = w->uppers[0].rooms[0];
        QCOMPARE(r->key, key);
        QCOMPARE(r->product->value("key").toString(), product);
        QCOMPARE(r->accent.value(), QStringLiteral("#57b8ff"));
        QCOMPARE(r->floorColor, mix(u"#4a5a6e", u"#2f3442", 0.55));
    }

    // Room keys needn't be unique. Both rooms are built in their own slots, 11 tiles apart, but a
    // lookup by key finds only the later one, so code that must reach every room has to walk the
    // list.
    void repeatedProductKey() {
        const auto w = built(jsonObject("{'saasProducts':[{'key':'a'},{'key':'a'}]}"));
        QCOMPARE(int(w->saasRooms.size()), 2);
        QCOMPARE(w->roomOf("saas:a"), w->saasRooms[1]);
        QCOMPARE(w->saasRooms[0]->x, 92);
        QCOMPARE(w->saasRooms[1]->x, 103);
        int named = 0;
        for (const ORoom& r : w->rooms) named += r.key == QLatin1String("saas:a");
        QCOMPARE(named, 2);
    }

    // The product floor has 11 slots, taken by k0 to k10. k13 gets a room only because an upper
    // floor names it, and k11 gets none at all.
    void fourteenProducts() {
        QJsonObject layout{{"saasProducts", products(14)}};
        layout["upper"] = QJsonArray{QJsonObject{{"level", 3}, {"rooms", QJsonArray{QJsonObject{{"key", "saas:k13"}}}}}};
        const auto w = built(layout);
        QCOMPARE(int(w->saasRooms.size()), 12);
        QCOMPARE(w->saasRooms[10]->key, QStringLiteral("saas:k10"));
        QCOMPARE(w->saasRooms[11]->key, QStringLiteral("saas:k13"));
        QVERIFY(!w->roomOf("saas:k11"));
    }

    void elevators() {
        const auto plain = built(QJsonObject());
        QCOMPARE(int(plain->elevators.size()), 4);
        // The columns are tx, x, pos, level and home. In each pair the first cabin starts 2 pixels
        // left of its tile and the second 10: 70 * 16 - 2 = 1118 and 74 * 16 - 10 = 1174. pos and
        // home are on another scale than level, as the ground pair with level 1 and home 3 shows.
        const int rows[4][5] = {{70, 1118, 3, 1, 3}, {74, 1174, 7, 1, 3}, {82, 1310, 4, 2, 4}, {87, 1382, 6, 2, 4}};
        for (int i = 0; i < 4; ++i) {
            const OElevator& e = plain->elevators[size_t(i)];
            QCOMPARE(e.tx, rows[i][0]);
            QCOMPARE(e.x, double(rows[i][1]));
            QCOMPARE(e.pos, double(rows[i][2]));
            // An elevator starts with its target at its own position, so none has a trip pending
            // in a new world.
            QCOMPARE(e.target, e.pos);
            QCOMPARE(e.level, rows[i][3]);
            QCOMPARE(e.home, rows[i][4]);
            QCOMPARE(e.ty, 3);
            QCOMPARE(e.y, 16.0);
        }
        const auto upper = built(QJsonObject{{"upper", QJsonArray{upperFloor(4, 2, 1)}}});
        QCOMPARE(int(upper->elevators.size()), 6);
        // On an upper floor the pair stands 2 and 7 tiles into the block, with the same pixel
        // offsets: 196 * 16 - 2 equals 16 * 194 + 30.
        QCOMPARE(upper->elevators[4].tx, 196);
        QCOMPARE(upper->elevators[4].x, 16.0 * 194 + 30);
        QCOMPARE(upper->elevators[5].tx, 201);
        QCOMPARE(upper->elevators[5].x, 16.0 * 194 + 102);
        for (size_t i : {size_t(4), size_t(5)}) {
            QCOMPARE(upper->elevators[i].level, 4);
            QCOMPARE(upper->elevators[i].home, 4);
            QCOMPARE(upper->elevators[i].pos, 4.0);
        }
    }

    void tileTypes() {
        const auto w = built(demoLayout());
        for (int x : {78, 79, 126, 127, w->uppers[0].x - 2, w->uppers[0].x - 1})
            for (int y = 0; y <= 50; ++y) QCOMPARE(w->typeAt(x, y), int(kTileGap));
        QCOMPARE(w->typeAt(1, 2), int(kTileFace));   // above dept:10
        QCOMPARE(w->typeAt(1, 1), int(kTileFace));   // the north facade is two high
        QCOMPARE(w->typeAt(1, 0), int(kTileWall));
        QCOMPARE(w->typeAt(0, 20), int(kTileWall));  // west of dept:15
        // Row 13 is a wall row, but a door turns its tile into floor, and that tile belongs to the
        // corridor, not to the department.
        QCOMPARE(w->typeAt(5, 13), int(kTileFloor)); // a door through the wall
        QCOMPARE(w->roomAt(5, 13)->key, QStringLiteral("corridor1"));
        QCOMPARE(w->typeAt(34, 50), int(kTileFloor));  // the exit door
        QCOMPARE(w->typeAt(10, 55), int(kTileOutdoor));
        QCOMPARE(w->floorAt(10, 55)->kind, QStringLiteral("asphalt"));
        QCOMPARE(w->floorAt(11, 58)->kind, QStringLiteral("asphalt"));  // driveway
        QCOMPARE(w->floorAt(20, 58)->kind, QStringLiteral("pavement"));
        QCOMPARE(w->floorAt(50, 57)->color, QStringLiteral("#56585f"));   // parking bay
        QCOMPARE(w->roomAt(11, 59)->key, QStringLiteral("yard"));
        QCOMPARE(w->floorAt(11, 59)->kind, QStringLiteral("asphalt"));
        QCOMPARE(w->roomAt(2, 61)->key, QStringLiteral("garage"));
        // Tiles beyond the grid read as wall, so a look at a neighbour needs no range check at the
        // west and east edges.
        QCOMPARE(w->typeAt(-1, 5), int(kTileWall));
        QCOMPARE(w->typeAt(w->W, 5), int(kTileWall));
        QVERIFY(!w->floorAt(1, 0));
        QCOMPARE(w->roomOf("outside")->w, w->W);
        // outdoor and yard are separate flags: the street area has only the first.
        QVERIFY(w->roomOf("outside")->outdoor && !w->roomOf("outside")->yard);
        QVERIFY(w->roomOf("dock")->yard);
    }

    void doorsAndWindows() {
        const auto w = built(demoLayout());
        // The door stands in wall row 13 and is placed by the wall's lower edge: y = 14 * 16 =
        // 224. Its depth of 239 is the last pixel row of the tile below, and its width of 32
        // covers two tiles.
        const ODoor& first = w->doors.front();
        QCOMPARE(first.kind, QStringLiteral("h"));
        QCOMPARE(first.tx, 5);
        QCOMPARE(first.x, 80.0);
        QCOMPARE(first.y, 224.0);
        QCOMPARE(first.w, 32.0);
        QCOMPARE(first.depth, 16.0 * 13 + 31);
        const ODoor& last = w->doors.back();
        QCOMPARE(last.kind, QStringLiteral("v"));
        QCOMPARE(last.tx, 25);
        QCOMPARE(last.y, 16.0 * 44);
        QCOMPARE(last.depth, 16.0 * 44 + 14);
        for (const OWindow& win : w->windows) {
            // A window starts 2 pixels into its tile. Taking them off before the whole-number
            // division gives the column.
            const int col = int(win.x - 2) / 16;
            QVERIFY(col > 0 && col < w->W - 1);
            if (win.south) {
                // The exit door is in this part of the south wall, so columns 33 to 37 must stay
                // free of windows.
                QVERIFY(col < 33 || col > 37);
                QCOMPARE(win.y, 802.0);
                QCOMPARE(win.h, 10.0);
            } else {
                QCOMPARE(win.y, 9.0);
                // The lobby's two elevators stand at columns 70 and 74, and no window may come in
                // their place.
                QVERIFY(!(win.room->key == QLatin1String("lobby") && col >= 70 && col <= 75));
                // North windows fall on every fourth column, counted from the room's second:
                // offsets 1, 5, 9 and so on.
                QCOMPARE((col - win.room->x) % 4, 1);
            }
        }
    }

    // The walk grid is worked out again from type, solid and the spots, and compared tile by tile.
    // A change to the walk rules has to be made in the builder and here.
    void walkRules() {
        const auto w = built(demoLayout());
        QSet<int> spotTiles;
        for (const auto& s : w->spots) {
            // A spot's tile is walkable even where furniture makes it solid; otherwise nobody
            // could be sent to it.
            QVERIFY2(w->walkable(s->tx, s->ty), qPrintable(s->kind));
            spotTiles.insert(w->idx(s->tx, s->ty));
        }
        for (int y = 0; y < w->H; ++y) {
            for (int x = 0; x < w->W; ++x) {
                const size_t i = size_t(w->idx(x, y));
                const bool floor = (w->type[i] == kTileFloor || w->type[i] == kTileOutdoor) && !w->solid[i];
                bool expected = floor || spotTiles.contains(int(i));
                // Rows 53 to 56 are open only on the crossing, columns 34 to 36. Elsewhere in them
                // the type says outdoor, but only spots can be stepped on.
                if (y >= 53 && y <= 56 && (x < 34 || x > 36)) expected = spotTiles.contains(int(i));
                // From row 57 down the spots alone are walkable, whatever the ground is. That is
                // why (36,63) is open below and (36,64), right under it, is not.
                if (y >= 57) expected = spotTiles.contains(int(i));
                QVERIFY2(bool(w->walk[i]) == expected, qPrintable(QStringLiteral("tile %1,%2").arg(x).arg(y)));
            }
        }
        for (int y = 53; y <= 56; ++y)
            for (int x = 34; x <= 36; ++x) QVERIFY(w->walkable(x, y));  // the crossing
        QVERIFY(!w->walkable(30, 54));
        QVERIFY(w->walkable(36, 63));   // a roll-call spot in the yard
        QVERIFY(!w->walkable(36, 64));
    }

    void tileUnderAndTilePoint() {
        const auto w = built(QJsonObject());
        QCOMPARE(w->tileUnder(8, 15), QPoint(0, 0));
        QCOMPARE(w->tileUnder(8, 20), QPoint(0, 1));
        // Points outside the world are clamped to the nearest edge tile: y = 2000 would be row 125
        // and becomes 71, the last one.
        QCOMPARE(w->tileUnder(-5, 2000), QPoint(0, 71));
        QCOMPARE(w->tileUnder(16.0 * w->W + 100, 20), QPoint(w->W - 1, 1));
        // A tile's point is its middle across and 11 pixels down: 3 * 16 + 8 = 56 and 4 * 16 + 11
        // = 75. The next line checks that the point leads back to the same tile.
        QCOMPARE(OWorld::tilePoint(3, 4), QPointF(56, 75));
        QCOMPARE(w->tileUnder(56, 75), QPoint(3, 4));
    }

    // Equal layouts must give byte-equal dumps, so nothing that varies between runs, such as
    // addresses or hash order, may reach the dump. The threads also require that building and
    // dumping work side by side without disturbing each other.
    void dumpsAlikeTwiceAndOnTwoThreads() {
        const QJsonObject layout = demoLayout();
        const QByteArray first = dumpWorld(*built(layout));
        const QByteArray second = dumpWorld(*built(layout));
        QVERIFY(first.size() > 100000);
        QVERIFY(first == second);
        QByteArray a, b;
        // Each thread writes its own byte array, which is read only after join. An exception
        // leaving the lambda would end the whole program, so the layout used here has to be a
        // valid one.
        std::thread ta([&] { a = dumpWorld(*buildWorld(layout)); });
        std::thread tb([&] { b = dumpWorld(*buildWorld(layout)); });
        ta.join();
        tb.join();
        QVERIFY(a == first);
        QVERIFY(b == first);
        // A dump that ignored its world would pass the comparisons above; a different layout has
        // to give different bytes.
        QVERIFY(dumpWorld(*built(QJsonObject())) != first);
    }

    // The dump covers state that changes after the build, such as claims and door openings, so it
    // can also compare worlds in use. Resetting the claim must bring back the first bytes exactly:
    // the dump shows present values, not that something was once changed.
    void dumpShowsRunTimeFields() {
        auto w = built(QJsonObject());
        const QByteArray before = dumpWorld(*w);
        w->spots[0]->claimedBy = QStringLiteral("a7");
        QVERIFY(dumpWorld(*w) != before);
        w->spots[0]->claimedBy.reset();
        QVERIFY(dumpWorld(*w) == before);
        w->doors[0].open = 0.5;
        QVERIFY(dumpWorld(*w) != before);
    }
};

// The class carries Q_OBJECT inside a .cpp file, so the .moc include after this line has to stay;
// without it the class's meta-object code is missing and linking fails.
QUILTA_TEST(OfficeWorldTest)
#include "test_office_world.moc"
