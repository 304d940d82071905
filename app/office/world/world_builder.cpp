// The building shell: reading the layout, the map's size, rooms, doors, wall faces and windows,
// then (after the furnisher's steps) the wall-decoration nudging,
// ceiling lights, walk grid and factory record. The steps run in the order of build().
#include "office/world/world_builder.h"

#include "office/art/office_color.h"
#include "office/art/office_errors.h"
#include "office/world/office_json.h"
#include "office/world/world_builder_p.h"

#include <algorithm>
#include <cmath>

namespace quilta::office {

using namespace Qt::Literals::StringLiterals;

namespace {

// A room colour mixed from a server colour text. One unreadable server colour must not blank the
// whole office: it is taken as the grey of texts of neither form.
QString mixServerColor(const QString& color, const QString& with, double t) {
    try {
        return mix(color, with, t);
    } catch (const OFormatError&) {
        return mix(u"#999999", with, t);
    }
}

// Halves away from zero, as every rounding of the build.
int roundAway(double v) { return int(std::round(v)); }

}  // namespace

// Keeps just the parts of the layout that the builder can place, and applies the size caps here,
// so that later steps can index their fixed tables without checking again.
OLayoutDoc OLayoutDoc::read(const QJsonObject& layout) {
    OLayoutDoc d;
    d.products = oObjects(oList(layout, "saasProducts"_L1), "saasProducts"_L1);

    const QJsonObject factory = oMap(layout, "factory"_L1);
    std::vector<QJsonObject> processes = oObjects(oList(factory, "processes"_L1), "processes"_L1);
    // An unavailable factory leaves processes empty, and that emptiness is what the rest of the
    // build tests for "no factory data".
    if (oIsTrue(factory.value("available"_L1)) && !processes.empty()) {
        // Eighteen processes fill three bands of six columns, which bounds the hall's width and
        // with it the map's.
        if (processes.size() > 18) processes.resize(18);
        d.processes = std::move(processes);
    }

    int considered = 0;
    for (const QJsonValue& v : oList(layout, "upper"_L1)) {
        if (!v.isObject()) continue;
        // Counts floor objects looked at, not floors accepted: if the first two are rejected
        // below, a third is still not read. Entries that are not objects do not count.
        if (considered == 2) break;
        ++considered;
        const QJsonObject floor = v.toObject();
        OLayoutUpper u;
        u.level = oTrunc(oNumber(floor, "level"_L1).value_or(0));
        for (const QJsonValue& r : oList(floor, "rooms"_L1))
            if (r.isObject()) u.rooms.push_back(r.toObject());
        u.cols = std::clamp(oTrunc(oNumber(floor, "cols"_L1).value_or(2)), 2, 4);
        if ((u.level != 3 && u.level != 4) || u.rooms.empty()) continue;
        oNumber(floor, "more"_L1);  // must be a number when present; nothing else
        // One place fewer than the 3 × cols grid, because the lobby takes the first: two columns
        // leave 5 rooms, four leave 11. upperFloors() indexes its places by room number and relies
        // on this cut.
        if (u.rooms.size() > size_t(3 * u.cols - 1)) u.rooms.resize(size_t(3 * u.cols - 1));
        d.uppers.push_back(std::move(u));
    }
    d.receptionLobby = oIsTrue(layout.value("v3"_L1));
    return d;
}

OWorldBuilder::OWorldBuilder(const QJsonObject& layout) : doc_(OLayoutDoc::read(layout)), w_(std::make_unique<OWorld>()) {}

// Each step reads what earlier ones left in the grids: rooms are carved out of solid wall, doors
// cut through what remains, faces are derived from the floor below them, and windows need faces.
// The walk grid comes late because it reads solid tiles and spots. The world is moved out at the
// end, so a builder serves one call.
std::unique_ptr<OWorld> OWorldBuilder::build() {
    makeGrids();
    groundRooms();
    outsideStrip();
    yardRooms();
    driveways();
    gapStrips();
    factoryRooms();
    productFloor();
    upperFloors();
    doors();
    wallFaces();
    windows();
    OWorldFurnisher(*w_, doc_, fixed_, stations_, L_).furnish(upperProductRooms_);
    nudgeWallDecor(*w_);
    ceilingLights();
    walkGrid();
    factoryRecord();
    return std::move(w_);
}

// ---- Dimensions, rooms and tiles -------------------------------------------------------------

void OWorldBuilder::makeGrids() {
    // Without process data the hall still gets twelve unnamed stations.
    n_ = doc_.processes.empty() ? 12 : int(doc_.processes.size());
    // Rounds n / 3 up, with at least four columns: 12 processes give 4, 13 give 5, 18 give 6.
    // Three bands of cols_ therefore hold all n_ stations.
    cols_ = std::max(4, (n_ + 2) / 3);
    L_ = 12 * cols_;
    // The width up to and including the factory's east wall. With four columns L_ is 48 and W0_ is
    // 192; the rest room ends at column 190 and column 191 stays wall.
    W0_ = L_ + 144;
    // Running left edge of the next upper floor. A block takes two gap columns and then its own
    // width, so a two-column floor starting at 192 has x = 194, w = 24, and the next one starts at
    // 218.
    int a = W0_;
    for (const OLayoutUpper& d : doc_.uppers) {
        OUpper u;
        u.level = d.level;
        u.cols = d.cols;
        u.x = a + 2;
        u.w = 11 * d.cols + 2;
        u.roomDocs = d.rooms;
        w_->uppers.push_back(std::move(u));
        a += 11 * d.cols + 4;
    }
    OWorld& w = *w_;
    w.W = doc_.uppers.empty() ? W0_ : a + 1;
    const size_t n = size_t(w.W) * size_t(w.H);
    // Everything starts as wall that belongs to no room and has no floor; the following steps
    // carve into it. Later passes index rows up to 71 directly, so H must be at least 72.
    w.type.assign(n, kTileWall);
    w.solid.assign(n, 0);
    w.room.assign(n, -1);
    w.fkind.assign(n, -1);
}

// Returns the position of a floor kind and colour pair, adding it on first use, so tiles with the
// same look share one small number in fkind.
qint16 OWorldBuilder::floorIndex(const QString& kind, const QString& color) {
    const OFloor f{kind, color};
    const auto it = std::find(w_->floors.begin(), w_->floors.end(), f);
    if (it != w_->floors.end()) return qint16(it - w_->floors.begin());
    w_->floors.push_back(f);
    return qint16(w_->floors.size() - 1);
}

// Overwrites type, room and floor together, so the last writer of a tile owns it. Coordinates off
// the map are ignored, and a null room is stored as -1.
void OWorldBuilder::setTile(int x, int y, quint8 type, ORoom* room, qint16 floor) {
    if (!w_->inside(x, y)) return;
    const size_t i = size_t(w_->idx(x, y));
    w_->type[i] = type;
    w_->room[i] = room ? qint16(room->index) : qint16(-1);
    w_->fkind[i] = floor;
}

// Registers the room and paints its rectangle at once. A room added later takes over the tiles it
// shares with an earlier one, which the factory hall and the yard depend on. Without a wall colour
// the room keeps its default.
ORoom* OWorldBuilder::addRoom(const QString& key, int x, int y, int w, int h, const QString& floorKind,
                              const QString& floorColor, const std::optional<QString>& wall) {
    ORoom r;
    r.key = key;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    r.floorKind = floorKind;
    r.floorColor = floorColor;
    if (wall) r.wall = *wall;
    // The index is the room's position in rooms, and the room grid stores that number, so rooms
    // must not be reordered or removed afterwards.
    r.index = int(w_->rooms.size());
    w_->rooms.push_back(std::move(r));
    // This pointer is kept in roomByKey, and by callers in fixed_, the stations and other lists,
    // while more rooms are appended. The container must therefore keep element addresses stable on
    // push_back.
    ORoom* room = &w_->rooms.back();
    w_->roomByKey.insert(key, room);
    const qint16 f = floorIndex(floorKind, floorColor);
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) setTile(xx, yy, kTileFloor, room, f);
    return room;
}

ORoom* OWorldBuilder::yardRoom(const QString& key, int x, int y, int w, int h, const QString& floorKind,
                               const QString& floorColor) {
    ORoom* room = addRoom(key, x, y, w, h, floorKind, floorColor, u"#000"_s);
    room->outdoor = true;
    room->yard = true;
    // addRoom() has painted plain floor; only the tile type is changed here, so room and floor
    // number stay. The write goes straight to the grid and needs its own bounds test.
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            if (w_->inside(xx, yy)) w_->type[size_t(w_->idx(xx, yy))] = kTileOutdoor;
    return room;
}

// Files a room under a key that later steps look up by name, and hands it back so that the call
// can wrap addRoom().
ORoom* OWorldBuilder::fixedRoom(const QString& key, ORoom* room) {
    fixed_.insert(key, room);
    return room;
}

void OWorldBuilder::groundRooms() {
    struct Row {
        const char16_t* key;
        int x, y, w, h;
        const char16_t* floor;
        const char16_t* color;
        const char16_t* wall;
        bool corridor, dark, client;
    };
    // Rooms lie in three bands, rows 3 to 12, 20 to 31 and 39 to 48, with corridors at rows 15 to
    // 17 and 34 to 36. The two wall rows left between a band and a corridor are exactly what
    // hDoor() cuts through, so moving a band means moving its doors. A null wall keeps the room's
    // default.
    static const Row rows[] = {
        {u"dept:10", 1, 3, 11, 10, u"carpet", u"#6e2f3a", u"#e7dccb", false, false, false},
        {u"dept:12", 13, 3, 9, 10, u"carpet", u"#2f5a4a", u"#e2e6dc", false, false, false},
        {u"dept:8", 23, 3, 18, 10, u"wood", u"#b98454", u"#e9e4da", false, false, false},
        {u"dept:3", 42, 3, 9, 10, u"carpet", u"#4c5f7a", u"#e6e1ef", false, false, false},
        {u"dept:2", 52, 3, 16, 10, u"concrete", u"#a8a59e", u"#d5dbe2", false, false, false},
        {u"lobby", 69, 3, 8, 10, u"marble", u"#e7e3dc", u"#ece8e1", false, false, false},
        {u"corridor1", 1, 15, 76, 3, u"concrete", u"#c4c1ba", nullptr, true, false, false},
        {u"dept:15", 1, 20, 21, 12, u"wood", u"#8f6a4a", u"#dfe5ee", false, false, false},
        {u"hub", 23, 20, 18, 12, u"wood", u"#c9a27a", u"#efe7d8", false, false, false},
        {u"cafe", 42, 20, 9, 12, u"tile", u"#efe6d2", u"#f1dfc8", false, false, false},
        {u"dining", 52, 20, 25, 12, u"tile", u"#e4ecf0", u"#e8efe9", false, false, false},
        {u"corridor2", 1, 34, 76, 3, u"concrete", u"#c4c1ba", nullptr, true, false, false},
        {u"server", 1, 39, 8, 10, u"tech", u"#323a4c", u"#3d4558", false, true, false},
        {u"cascade", 10, 39, 7, 10, u"tech", u"#3a3555", u"#433d60", false, true, false},
        {u"ovik", 18, 39, 7, 10, u"tech", u"#2f4a4a", u"#36524f", false, true, false},
        {u"cron", 26, 39, 6, 10, u"tech", u"#4a3f35", u"#54483b", false, true, false},
        {u"exit", 33, 39, 5, 10, u"marble", u"#ddd8cf", u"#e9e4dc", false, false, false},
        {u"clients", 39, 39, 19, 10, u"carpet", u"#5a4a6a", u"#ebe3f0", false, false, true},
        {u"dept:1", 59, 39, 18, 10, u"epoxy", u"#8fa392", u"#d6dcd2", false, false, false},
    };
    for (const Row& row : rows) {
        const QString key = QString::fromUtf16(row.key);
        std::optional<QString> wall;
        if (row.wall) wall = QString::fromUtf16(row.wall);
        ORoom* r = fixedRoom(key, addRoom(key, row.x, row.y, row.w, row.h, QString::fromUtf16(row.floor),
                                          QString::fromUtf16(row.color), wall));
        r->corridor = row.corridor;
        r->dark = row.dark;
        if (row.client) w_->clientRooms.push_back(r);
    }
}

// Built by hand instead of through addRoom(), because this one room has a different floor from row
// to row and its tiles are outdoor from the start.
void OWorldBuilder::outsideStrip() {
    OWorld& w = *w_;
    ORoom r;
    r.key = u"outside"_s;
    r.x = 0;
    r.y = 51;
    r.w = w.W;
    r.h = 8;
    r.floorKind = u"deck"_s;
    r.floorColor = u"#9a7650"_s;
    r.outdoor = true;
    r.wall = u"#000"_s;
    r.index = int(w.rooms.size());
    w.rooms.push_back(std::move(r));
    // The local room has been moved from, so the key is read from the stored one.
    ORoom* outside = fixedRoom(u"outside"_s, &w.rooms.back());
    w.roomByKey.insert(outside->key, outside);
    const qint16 deck = floorIndex(u"deck"_s, u"#9a7650"_s);
    const qint16 asphalt = floorIndex(u"asphalt"_s, u"#4b4d55"_s);
    const qint16 bay = floorIndex(u"asphalt"_s, u"#56585f"_s);
    const qint16 pavement = floorIndex(u"pavement"_s, u"#c9c3b8"_s);
    // Columns whose row 57 gets the bay floor; the rest of that row is pavement, as is all of row
    // 58.
    const auto isBay = [](int x) { return (x >= 44 && x <= 76) || (x >= 82 && x <= 123); };
    for (int y = 51; y <= 58; ++y) {
        for (int x = 0; x < w.W; ++x) {
            qint16 f = pavement;
            if (y <= 52) f = deck;
            else if (y <= 56) f = asphalt;
            else if (y == 57) f = isBay(x) ? bay : pavement;
            setTile(x, y, kTileOutdoor, outside, f);
        }
    }
}

void OWorldBuilder::yardRooms() {
    // The grass covers the full width first, and the other three repaint their parts of it. In
    // another order the grass would wipe them out.
    fixedRoom(u"yard"_s, yardRoom(u"yard"_s, 0, 59, w_->W, 13, u"grass"_s, u"#5f9a4c"_s));
    fixedRoom(u"garage"_s, yardRoom(u"garage"_s, 1, 60, 33, 11, u"concrete"_s, u"#9a9890"_s));
    fixedRoom(u"rollcall"_s, yardRoom(u"rollcall"_s, 35, 60, 7, 6, u"concrete"_s, u"#b0ada6"_s));
    fixedRoom(u"dock"_s, yardRoom(u"dock"_s, 44, 60, 33, 11, u"concrete"_s, u"#a5a29b"_s));
}

// Changes just the floor of rows 57 to 59, joining the asphalt that ends at row 56 to the garage
// and dock that begin at row 60. It must follow both painting steps, and the tiles keep their room
// and type.
void OWorldBuilder::driveways() {
    const qint16 asphalt = floorIndex(u"asphalt"_s, u"#4b4d55"_s);
    for (int x0 : {10, 58})
        for (int x = x0; x <= x0 + 2; ++x)
            for (int y = 57; y <= 59; ++y) w_->fkind[size_t(w_->idx(x, y))] = asphalt;
}

// Separates the ground floor, product floor and factory blocks. Gap tiles are neither wall nor
// floor, so they get no faces and cannot be walked on; the strips stop at row 50 so the outside
// runs on below them.
void OWorldBuilder::gapStrips() {
    for (int x : {78, 79, 126, 127})
        for (int y = 0; y <= 50; ++y) w_->type[size_t(w_->idx(x, y))] = kTileGap;
}

void OWorldBuilder::factoryRooms() {
    const QString hallGrey = u"#9aa49c"_s;
    const QString fabWall = u"#cfd6d3"_s;
    // The hall is painted before the stations, which then claim their squares. What stays with the
    // hall is the aisles between and around them.
    ORoom* hall = fixedRoom(u"fab"_s, addRoom(u"fab"_s, 129, 3, L_ + 1, 46, u"epoxy"_s, hallGrey, fabWall));
    hall->corridor = true;
    hall->factory = true;
    static const int bandRows[3] = {4, 19, 34};
    for (int i = 0; i < n_; ++i) {
        const int r = i / cols_;
        int k = i % cols_;
        // Odd bands run right to left, so consecutive stations stay neighbours. With four columns,
        // station 3 is at column 3 of band 0, station 4 right below it at column 3 of band 1, and
        // station 7 at column 0.
        if (r % 2 == 1) k = cols_ - 1 - k;
        std::optional<QJsonObject> process;
        // The number keeps the keys of unnamed stations distinct.
        QString key = u"fabp:#"_s + QString::number(i);
        QString colour = hallGrey;
        if (!doc_.processes.empty()) {
            process = doc_.processes[size_t(i)];
            key = u"fabp:"_s + oText(process->value("key"_L1));
            const QJsonValue c = process->value("color"_L1);
            colour = mixServerColor(oIsNone(c) ? hallGrey : oText(c), hallGrey, 0.8);
        }
        ORoom* room = addRoom(key, 130 + 12 * k, bandRows[r], 11, 11, u"epoxy"_s, colour, fabWall);
        room->factory = true;
        room->station = process;
        room->fam = fabFamily(process ? oText(process->value("key"_L1)) : QString());
        OFabStation st;
        st.room = room;
        st.process = process;
        st.x = 130 + 12 * k;
        st.y = bandRows[r];
        st.index = i;
        st.row = r;
        st.col = k;
        stations_.push_back(std::move(st));
    }
    // Column L_ + 130 is left as wall between the hall and these two rooms, and rows 23 and 24
    // between the rooms themselves; doors() opens them.
    ORoom* rest = fixedRoom(u"fabrest"_s, addRoom(u"fabrest"_s, L_ + 131, 3, 12, 20, u"tile"_s, u"#e6e9e2"_s, u"#e8eee6"_s));
    rest->factory = true;
    ORoom* entry = fixedRoom(u"fabentry"_s, addRoom(u"fabentry"_s, L_ + 131, 25, 12, 24, u"concrete"_s, u"#b8b5ae"_s, u"#dfe3e6"_s));
    entry->factory = true;
}

namespace {

// The eleven room places of a floor block: bands 0..2, columns 0..cols−1, without (0, 0).
struct OPlace {
    int x, y, h, band;
};

// Lists places band by band, left to right, at a pitch of 11: ten columns of room and one of wall.
// Place (0, 0) is left out for the lobby, so the result has 3 × cols − 1 entries.
std::vector<OPlace> roomPlaces(int firstX, int cols) {
    static const int ys[3] = {3, 20, 39};
    static const int hs[3] = {10, 12, 10};
    std::vector<OPlace> places;
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < cols; ++j)
            if (r != 0 || j != 0) places.push_back({firstX + 11 * j, ys[r], hs[r], r});
    return places;
}

}  // namespace

void OWorldBuilder::productFloor() {
    const QString marble = u"marble"_s, concrete = u"concrete"_s, corridorGrey = u"#c4c1ba"_s;
    fixedRoom(u"saaslobby"_s, addRoom(u"saaslobby"_s, 81, 3, 10, 10, marble, u"#e7e3dc"_s, u"#ece8e1"_s))->floor2 = true;
    for (const auto& [key, y] : {std::pair{u"f2c1"_s, 15}, std::pair{u"f2c2"_s, 34}}) {
        ORoom* c = fixedRoom(key, addRoom(key, 81, y, 43, 3, concrete, corridorGrey));
        c->corridor = true;
        c->floor2 = true;
    }
    static const char16_t* palette[8] = {u"#2f5a6e", u"#3a4a6a", u"#4a3a5a", u"#2f5a4a",
                                         u"#5a4a2f", u"#4a2f3a", u"#2f4a5a", u"#3f5a3a"};
    const std::vector<OPlace> places = roomPlaces(81, 4);
    // Four columns offer eleven places. Products beyond that get no room here, but upperFloors()
    // can still find them in the document.
    const size_t count = std::min<size_t>(11, doc_.products.size());
    for (size_t i = 0; i < count; ++i) {
        const QJsonObject& p = doc_.products[i];
        const OPlace& s = places[i];
        ORoom* room = addRoom(u"saas:"_s + oText(p.value("key"_L1)), s.x, s.y, 10, s.h, u"carpet"_s,
                              QString::fromUtf16(palette[i % 8]), u"#e0eef2"_s);
        room->floor2 = true;
        room->product = p;
        // bandDoors() picks the corridor from this band number.
        room->rowIdx = s.band;
        w_->saasRooms.push_back(room);
    }
}

void OWorldBuilder::upperFloors() {
    for (OUpper& u : w_->uppers) {
        const int x0 = u.x, c = u.cols;
        const QString level = QString::number(u.level);
        // The two columns that makeGrids() reserved to the left of the block.
        for (int x : {x0 - 2, x0 - 1})
            for (int y = 0; y <= 50; ++y) w_->type[size_t(w_->idx(x, y))] = kTileGap;
        u.lobby = addRoom(u"f"_s + level + u"lobby"_s, x0 + 1, 3, 10, 10, u"marble"_s, u"#e7e3dc"_s, u"#ece8e1"_s);
        u.lobby->upper = u.level;
        for (const auto& [name, y] : {std::pair{u"c1"_s, 15}, std::pair{u"c2"_s, 34}}) {
            ORoom* corridor = addRoom(u"f"_s + level + name, x0 + 1, y, 11 * c - 1, 3, u"concrete"_s, u"#c4c1ba"_s);
            corridor->corridor = true;
            corridor->upper = u.level;
            // Pushed as a pair for each floor, c1 before c2. doors() finds them at 2i and 2i + 1,
            // so neither count nor order may change.
            upperCorridors_.push_back(corridor);
        }
        const std::vector<OPlace> places = roomPlaces(x0 + 1, c);
        for (size_t i = 0; i < u.roomDocs.size(); ++i) {
            const QJsonObject& d = u.roomDocs[i];
            const OPlace& s = places[i];
            const QJsonValue kind = d.value("kind"_L1);
            const bool game = kind.isString() && kind.toString() == u"game"_s;
            const QString key = oText(d.value("key"_L1));
            const QJsonValue colorValue = d.value("color"_L1);
            // A null string marks a missing colour, so that the floor and the accent can each fall
            // back to their own default.
            const QString colorText = oIsNone(colorValue) ? QString() : oText(colorValue);
            const QString floor = mixServerColor(colorText.isNull() ? u"#4a5a6e"_s : colorText, u"#2f3442"_s, 0.55);
            ORoom* room = addRoom(key, s.x, s.y, 10, s.h, u"carpet"_s, floor, game ? u"#e9e4f2"_s : u"#e0eef2"_s);
            room->upper = u.level;
            room->rowIdx = s.band;
            if (game) room->game = d;
            room->accent = colorText.isNull() ? u"#57b8ff"_s : colorText;
            if (!game) {
                // The product key: the room key without "saas:" (a key without it is kept whole).
                QJsonObject product;
                // The literal has five characters: "saas:abc" becomes "abc".
                product.insert("key"_L1, key.startsWith(u"saas:"_s) ? key.mid(5) : key);
                product.insert("name"_L1, d.value("name"_L1));
                product.insert("icon"_L1, d.value("icon"_L1));
                product.insert("clients"_L1, QJsonArray());
                // The first product with the same prefixed key overrides the values set above,
                // field by field; name, icon and the empty client list remain only where it has
                // none. A room key without the prefix matches no product.
                for (const QJsonObject& p : doc_.products) {
                    if (u"saas:"_s + oText(p.value("key"_L1)) != key) continue;
                    for (auto it = p.begin(); it != p.end(); ++it) product.insert(it.key(), it.value());
                    break;
                }
                room->product = product;
                // Game rooms are left out of this list, which build() passes to the furnisher.
                upperProductRooms_.push_back(room);
            }
            u.rooms.push_back(room);
        }
    }
}

// Cuts an opening w tiles wide through the two wall rows y and y + 1 and gives those tiles to the
// room passed in, with its floor.
void OWorldBuilder::hDoor(int x, int y, int w, ORoom* room) {
    const qint16 f = floorIndex(room->floorKind, room->floorColor);
    for (int xx = x; xx < x + w; ++xx)
        for (int yy = y; yy <= y + 1; ++yy) setTile(xx, yy, kTileFloor, room, f);
    ODoor d;
    d.kind = u"h"_s;
    d.tx = x;
    d.ty = y;
    d.tw = w;
    d.x = 16.0 * x;
    // Pixels at 16 per tile. The door's box is the lower of the two rows, and depth is the last
    // pixel row of that tile: y = 13 gives 224 and 239.
    d.y = 16.0 * (y + 1);
    d.w = 16.0 * w;
    d.h = 16;
    d.depth = 16.0 * y + 31;
    w_->doors.push_back(std::move(d));
}

// Opens a single tile in a one-column wall between rooms side by side.
void OWorldBuilder::vDoor(int x, int y, ORoom* room) {
    setTile(x, y, kTileFloor, room, floorIndex(room->floorKind, room->floorColor));
    ODoor d;
    d.kind = u"v"_s;
    d.tx = x;
    d.ty = y;
    d.tw = 1;
    d.x = 16.0 * x;
    d.y = 16.0 * y;
    d.w = 16;
    d.h = 16;
    d.depth = 16.0 * y + 14;
    w_->doors.push_back(std::move(d));
}

void OWorldBuilder::bandDoors(const ORoom& r, ORoom* c1, ORoom* c2) {
    // Columns 4 and 5 of a ten-wide room, its middle: a room at x = 92 gets its door at 96 and 97.
    const int d = r.x + 4;
    if (r.rowIdx == 0) {
        hDoor(d, 13, 2, c1);
    } else if (r.rowIdx == 1) {
        // The middle band lies between both corridors and opens to each.
        hDoor(d, 18, 2, c1);
        hDoor(d, 32, 2, c2);
    } else {
        hDoor(d, 37, 2, c2);
    }
}

void OWorldBuilder::doors() {
    ORoom* c1 = fixed_.value(u"corridor1"_s);
    ORoom* c2 = fixed_.value(u"corridor2"_s);
    // Each entry is column, upper row and width in tiles.
    static const int corridor1Doors[][3] = {{5, 13, 2},  {16, 13, 1}, {31, 13, 2}, {46, 13, 1}, {59, 13, 2},
                                            {72, 13, 2}, {10, 18, 2}, {36, 18, 2}, {48, 18, 1}, {63, 18, 2}};
    static const int corridor2Doors[][3] = {{4, 32, 2},  {35, 32, 2}, {70, 32, 2}, {8, 37, 1}, {16, 37, 1},
                                            {24, 37, 1}, {31, 37, 1}, {35, 37, 2}, {67, 37, 2}};
    for (const auto& d : corridor1Doors) hDoor(d[0], d[1], d[2], c1);
    for (const auto& d : corridor2Doors) hDoor(d[0], d[1], d[2], c2);
    // Client rooms get a door near their middle, by whole-number division: width 19 gives offset 8
    // and two tiles. Below width 8 the door is one tile wide.
    for (ORoom* r : w_->clientRooms) hDoor(r->x + std::max(1, r->w / 2 - 1), 37, r->w < 8 ? 1 : 2, c2);

    ORoom* f2c1 = fixed_.value(u"f2c1"_s);
    ORoom* f2c2 = fixed_.value(u"f2c2"_s);
    hDoor(85, 13, 2, f2c1);
    for (ORoom* r : w_->saasRooms) bandDoors(*r, f2c1, f2c2);

    for (size_t i = 0; i < w_->uppers.size(); ++i) {
        const OUpper& u = w_->uppers[i];
        ORoom* uc1 = upperCorridors_[2 * i];
        ORoom* uc2 = upperCorridors_[2 * i + 1];
        hDoor(u.x + 5, 13, 2, uc1);
        for (ORoom* r : u.rooms) bandDoors(*r, uc1, uc2);
    }

    ORoom* hall = fixed_.value(u"fab"_s);
    ORoom* entry = fixed_.value(u"fabentry"_s);
    // Rows 49 and 50 are the south wall, so these three doors lead out to the strip at row 51.
    // walkGrid() leaves its crossing open at the same columns, 34 to 36, as the first.
    hDoor(34, 49, 3, fixed_.value(u"exit"_s));
    hDoor(L_ + 135, 49, 2, entry);
    // Near the hall's middle whatever its length: L_ = 48 gives columns 151 to 154 of a hall from
    // 129 to 177.
    hDoor((L_ + 1) / 2 + 127, 49, 4, hall);
    vDoor(L_ + 130, 12, hall);
    vDoor(L_ + 130, 41, hall);
    hDoor(L_ + 137, 23, 2, entry);
    vDoor(41, 26, fixed_.value(u"hub"_s));
    vDoor(51, 26, fixed_.value(u"cafe"_s));
    vDoor(9, 44, fixed_.value(u"server"_s));
    vDoor(17, 44, fixed_.value(u"cascade"_s));
    vDoor(25, 44, fixed_.value(u"ovik"_s));
}

// Turns a wall tile into a face where floor or outdoor lies directly below. Faces themselves do
// not count as floor, so one row is converted per wall. Doors must already be cut, or faces would
// be set in their openings.
void OWorldBuilder::wallFaces() {
    OWorld& w = *w_;
    for (int y = 0; y <= 70; ++y) {
        for (int x = 0; x < w.W; ++x) {
            const size_t i = size_t(w.idx(x, y));
            if (w.type[i] != kTileWall) continue;
            const quint8 below = w.type[size_t(w.idx(x, y + 1))];
            if (below == kTileFloor || below == kTileOutdoor) w.type[i] = kTileFace;
        }
    }
    // The north wall shows two rows of face, which windows() requires.
    for (int x = 0; x < w.W; ++x)
        if (w.type[size_t(w.idx(x, 2))] == kTileFace) w.type[size_t(w.idx(x, 1))] = kTileFace;
}

void OWorldBuilder::windows() {
    OWorld& w = *w_;
    for (int x = 1; x <= w.W - 2; ++x) {
        if (typeAt(x, 2) != kTileFace || typeAt(x, 1) != kTileFace) continue;
        ORoom* r = w.roomAt(x, 3);
        if (!r) continue;
        // Together with the spacing rule below, these three exclusions leave the lobbies without
        // north windows.
        if (r->key == u"lobby"_s && x >= 70 && x <= 75) continue;
        if (r->key == u"saaslobby"_s && x >= 82 && x <= 89) continue;
        if (r->upper > 0 && r->key.endsWith(u"lobby"_s) && x >= r->x + 1 && x <= r->x + 8) continue;
        // A window every fourth column, starting one in from the room's left edge. It is 28 pixels
        // wide and reaches into the next column, so the last column is refused: a ten-wide room
        // has offsets 1 and 5 but not 9.
        if (((x - r->x) % 4 + 4) % 4 == 1 && x < r->x + r->w - 1) {
            OWindow win;
            win.room = r;
            win.x = 16.0 * x + 2;
            win.y = 9;
            win.w = 28;
            win.h = 30;
            w.windows.push_back(win);
        }
    }
    for (int x = 1; x < w.W - 2; x += 3) {
        // The columns of the exit room, whose door is in this wall.
        if (x >= 33 && x <= 37) continue;
        if (typeAt(x, 50) != kTileFace) continue;
        OWindow win;
        win.room = w.roomAt(x, 48);
        win.x = 16.0 * x + 2;
        win.y = 802;
        win.w = 28;
        win.h = 10;
        win.south = true;
        w.windows.push_back(win);
    }
}

// ---- Closing passes --------------------------------------------------------------------------

void nudgeWallDecor(OWorld& world) {
    // Tried in this order, so a piece stays where it is if it can and otherwise moves by as few
    // whole tiles as will do, right before left.
    static const double shifts[] = {0, 16, -16, 32, -32, 48};
    std::vector<const ODoor*> hDoors;
    for (const ODoor& door : world.doors)
        if (door.kind == u"h"_s) hDoors.push_back(&door);
    // Runs backwards so that erasing a piece does not shift the ones still to be visited.
    for (qsizetype i = qsizetype(world.decor.size()) - 1; i >= 0; --i) {
        OWallDecor& d = world.decor[size_t(i)];
        // An explicit width wins over the width by kind.
        double width = 14;
        if (d.ww) width = *d.ww;
        else if (d.kind == u"bigclock"_s) width = 28;
        else if (d.kind == u"frame"_s) width = 24;
        else if (d.kind == u"whiteboard"_s) width = 56;
        bool placed = false;
        for (double shift : shifts) {
            bool hit = false;
            for (const ODoor* door : hDoors) {
                // Overlap of the piece, 30 pixels high, with both tile rows of the door and 4
                // pixels on either side. A door at x = 80, 32 wide, blocks 76 to 116: a 14-wide
                // piece at x = 100 hits, and after a shift of 16 it starts at 116 and is clear.
                if (d.y < door->y + 16 && d.y + 30 > door->y - 16 && d.x + shift < door->x + door->w + 4 &&
                    d.x + shift + width > door->x - 4) {
                    hit = true;
                    break;
                }
            }
            if (!hit) {
                d.x += shift;
                placed = true;
                break;
            }
        }
        // No shift cleared the doors, so the piece is dropped.
        if (!placed) world.decor.erase(world.decor.begin() + i);
    }
}

void OWorldBuilder::ceilingLights() {
    OWorld& w = *w_;
    for (ORoom& r : w.rooms) {
        if (r.corridor || r.outdoor) continue;
        // About one light per six columns and five rows, at least one each way. A room of 21 by 12
        // gives 3.5, rounded to 4, by 2.4, rounded to 2, so eight lights, each centred in its
        // share of the room.
        const int nx = std::max(1, roundAway(r.w / 6.0));
        const int ny = std::max(1, roundAway(r.h / 5.0));
        const QString colour = r.dark ? u"#9ab8ff"_s : u"#ffe2b0"_s;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                addLight(*w_, ((i + 0.5) * r.w / nx + r.x) * 16, ((j + 0.5) * r.h / ny + r.y) * 16, 58, colour, u"ceiling"_s, &r);
    }
    for (const QString& key : {u"corridor1"_s, u"corridor2"_s}) {
        ORoom* c = fixed_.value(key);
        // Nine lights along the middle of the corridor's three rows.
        for (int col = 4; col <= 68; col += 8) addLight(*w_, 16.0 * col, (c->y + 1.5) * 16, 44, u"#fff0d0"_s, u"ceiling"_s, c);
    }
    for (ORoom* c : upperCorridors_)
        for (int col = c->x + 3; col < c->x + c->w; col += 8)
            addLight(*w_, 16.0 * col, (c->y + 1.5) * 16, 44, u"#fff0d0"_s, u"ceiling"_s, c);
}

void OWorldBuilder::walkGrid() {
    OWorld& w = *w_;
    const size_t n = w.type.size();
    std::vector<quint8> walk(n, 0);
    for (size_t i = 0; i < n; ++i)
        walk[i] = (w.type[i] == kTileFloor || w.type[i] == kTileOutdoor) && w.solid[i] == 0 ? 1 : 0;
    // Forces the tile of each spot open, even if something solid stands on it.
    const auto spotsWalkable = [&] {
        for (const auto& s : w.spots)
            if (w.inside(s->tx, s->ty)) walk[size_t(w.idx(s->tx, s->ty))] = 1;
    };
    spotsWalkable();
    // The asphalt rows are closed except for a three-tile crossing in line with the exit door.
    for (int y = 53; y <= 56; ++y)
        for (int x = 0; x < w.W; ++x)
            if (x < 34 || x > 36) walk[size_t(w.idx(x, y))] = 0;
    for (int y = 57; y <= 71; ++y)
        for (int x = 0; x < w.W; ++x) walk[size_t(w.idx(x, y))] = 0;
    // Repeated because the rows just closed may contain spots, which have to stay reachable as
    // targets.
    spotsWalkable();
    w.walk = std::move(walk);
}

void OWorldBuilder::factoryRecord() {
    OFab& f = w_->fab;
    f.hallX = 129;
    // The last column of the hall, not one past it; end is likewise the last column of the rest
    // room. With L_ = 48 they are 177 and 190.
    f.hallEnd = L_ + 129;
    f.restX = L_ + 131;
    f.end = L_ + 142;
    // Tells real processes from the twelve unnamed stations, which are in the list either way.
    f.available = !doc_.processes.empty();
    f.stations = stations_;
}

// ---- Entry points ----------------------------------------------------------------------------

std::unique_ptr<OWorld> buildWorld(const QJsonObject& layout) { return OWorldBuilder(layout).build(); }

// Turns a standard exception into a null result and its text. On success the error string is left
// untouched, so callers must test the pointer; error itself may be null.
std::unique_ptr<OWorld> buildWorldOrError(const QJsonObject& layout, QString* error) {
    try {
        return buildWorld(layout);
    } catch (const std::exception& e) {
        if (error) *error = QString::fromStdString(e.what());
        return nullptr;
    }
}

}  // namespace quilta::office
