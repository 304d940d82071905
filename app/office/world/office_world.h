#pragma once
// The office map: every floor of the building side by side along x, the street and the yard along
// the bottom, as a grid of 16-pixel tiles (W columns × 72 rows) with the records placed on it.
//
// A world is built whole by buildWorld (world_builder.h) and then only read, except for the
// run-time fields marked below, which the simulation and the view write. The world owns every
// record; records point at one another with plain pointers that live as long as the world.
// Spots are held by shared_ptr so that the simulation can hold its own transient spots and the
// world's alike.
//
// Units: world pixels, x to the east, y to the south. The tile under a position (x, y) (a
// character's feet) is column floor(x / 16), row floor((y − 4) / 16), both clamped to the map;
// the point of tile (tx, ty) that characters walk to is (16·tx + 8, 16·ty + 11).
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QStringList>
#include <QtCore/QString>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace quilta::office {

struct OActor;  // the simulation's character record
struct OObj;
struct OSpot;

// Tile type codes of OWorld::type.
enum OTile : quint8 {
    kTileWall = 1,     // wall mass seen from above
    kTileFace = 2,     // wall face (a wall whose south neighbour is floor; the north facade is two high)
    kTileFloor = 3,    // indoor floor (room or door)
    kTileOutdoor = 4,  // outside strip, yard, yard rooms
    kTileGap = 5,      // gap strip between building blocks: nothing is drawn there
};

// A floor drawn on a tile: kind ("carpet", "wood", …) and colour ("#rrggbb").
struct OFloor {
    QString kind;
    QString color;
    bool operator==(const OFloor&) const = default;
};

struct ORoom {
    int index = 0;  // position in OWorld::rooms
    QString key;
    int x = 0, y = 0, w = 0, h = 0;  // tile rectangle
    QString floorKind;
    QString floorColor;
    QString wall = QStringLiteral("#d9d2c3");  // colour of the wall faces above the room
    bool corridor = false;  // corridor or hall: no grid of ceiling lights
    bool outdoor = false;
    bool yard = false;      // "yard", "garage", "rollcall", "dock"
    bool dark = false;      // dark technical room (blue ceiling lights)
    bool factory = false;
    bool floor2 = false;    // product floor (level 2)
    std::optional<QJsonObject> product;  // product document of a product room
    std::optional<QJsonObject> station;  // process document of a factory station room
    int upper = 0;                       // level of the upper floor it is on (3 or 4), else 0
    std::optional<QJsonObject> game;     // game document of an upper-floor game room
    std::optional<QString> accent;       // accent colour of an upper-floor room
    int rowIdx = 0;                      // row slot 0..2 of a product or upper-floor room
    int capacity = 0;                    // client desk places of a product room
    QString fam = QStringLiteral("generic");  // machine family of a station room
    std::vector<OSpot*> seats;           // client spots of a product room
    std::vector<OSpot*> workSpots;       // the three "fabwork" spots of a station room
    OObj* machine = nullptr;             // the "fabmachine" of a station room

    // Run time (simulation and view).
    int workers = 0;
    double light = 0;
    std::optional<QJsonObject> counts;
};

struct OObj {
    QString kind;
    double x = 0, y = 0;  // top-left pixel of the image
    double depth = 0;     // draw-order key: the pixel row of the object's foot
    ORoom* room = nullptr;
    std::optional<int> w, h;  // image size where sized per object
    std::optional<QString> deskImg;  // "desk" or "deskDark"
    std::optional<QString> color;
    std::optional<QString> species;  // plants: "monstera", "tall", "bush"
    std::optional<QString> fam;      // machine family of a "fabmachine"
    int phase = 0;                   // animation phase 0..3 (plants, trees)
    double frame = 0;                // chair facing frame 0..7
    bool floorDecor = false;         // flat on the floor, baked into the background
    bool flip = false;
    ORoom* stationRoom = nullptr;    // of a "fabmachine", "andon" or "wip"

    // Run time.
    double spin = 0;
    double printing = 0;
    bool hidden = false;
    QString screen = QStringLiteral("off");
};

struct OSpot {
    QString kind;
    ORoom* room = nullptr;
    int tx = 0, ty = 0;   // tile (always walkable)
    double x = 0, y = 0;  // where a character stands or sits
    QString dir;          // "up", "down", "left", "right"
    OObj* chair = nullptr;
    OObj* monitor = nullptr;
    OObj* obj = nullptr;   // object served at the spot (the printer of a "printer" spot)
    OSpot* pair = nullptr; // partner of a "talk" spot
    std::optional<QString> fam;  // machine family of a "fabwork"/"fabwork2" spot
    bool transient = false;  // made on the fly by the simulation; never reserved
    bool direct = false;     // walked to without an elevator trip

    // Run time.
    std::optional<QString> claimedBy;
    std::weak_ptr<OActor> homeOf;

    // A spot of `kind` in `room` on tile (tx, ty), stood on at (x, y) facing `dir`; `transient`
    // for one made on the fly by the simulation rather than laid out with the world.
    static std::shared_ptr<OSpot> make(const QString& kind, ORoom* room, int tx, int ty, double x, double y,
                                       const QString& dir, bool transient = true) {
        auto s = std::make_shared<OSpot>();
        s->kind = kind;
        s->room = room;
        s->tx = tx;
        s->ty = ty;
        s->x = x;
        s->y = y;
        s->dir = dir;
        s->transient = transient;
        return s;
    }
};

struct ODoor {
    QString kind;  // "h": through a horizontal wall, two rows high; "v": one tile in a vertical wall
    double x = 0, y = 0, w = 0, h = 0;  // pixel rectangle of the leaf
    double depth = 0;
    int tx = 0, ty = 0, tw = 1;

    // Run time.
    double open = 0;
    int wanted = 0;
};

struct OLight {
    double x = 0, y = 0;  // pixel centre
    double r = 0;         // radius in pixels
    QString color;
    QString kind;         // "ceiling", "monitor", "seat", "street" ("dyn" for the simulation's)
    ORoom* room = nullptr;
    OObj* refObj = nullptr;    // the object the light belongs to (a monitor), if any
    OSpot* refSpot = nullptr;  // the spot the light belongs to (a client seat), if any

    // Run time.
    double power = 0;
};

struct OWindow {
    double x = 0, y = 0, w = 0, h = 0;
    ORoom* room = nullptr;
    bool south = false;  // in the south facade rather than the north one
};

struct OWallDecor {
    QString kind;  // "frame", "clock", "whiteboard", "poster", "screen", "bigclock", "tickets", "sign", "timeclock"
    double x = 0, y = 0;  // pixel top-left
    std::optional<int> ww, hh;
    std::optional<QString> show;   // what a screen shows
    std::optional<QString> color;
    std::optional<QString> seed;   // picks a poster's picture
    ORoom* room = nullptr;
};

struct OElevator {
    double x = 0;   // pixel x of the car's frame in the wall above its lobby
    double y = 16;
    int tx = 0;     // door tile column; identifies the car
    int ty = 3;
    int level = 1;  // world floor whose lobby holds the car
    int home = 3;   // floor number of the car's own stop

    // Run time.
    double door = 0;
    double pos = 0;     // current floor position
    double target = 0;  // floor the car travels to
    double hold = 0;
    double busyUntil = 0;
    int dir = 0;
};

struct OUpper {
    int level = 0;  // 3 or 4
    int cols = 2;   // 2..4 columns of room slots
    int x = 0;      // first tile column of the block (its gap strip is x − 2, x − 1)
    int w = 0;      // block width in tiles, 11·cols + 2
    std::vector<QJsonObject> roomDocs;  // at most 3·cols − 1
    std::vector<ORoom*> rooms;          // built from roomDocs, in order
    ORoom* lobby = nullptr;
};

struct OFabStation {
    ORoom* room = nullptr;
    std::optional<QJsonObject> process;
    int x = 0, y = 0;  // tile of the room's top-left corner
    int index = 0;     // 0-based station number in process order
    int row = 0;       // row band 0..2
    int col = 0;       // column within the band, from the west
};

struct OFab {
    int hallX = 129;
    int hallEnd = 0;
    int restX = 0;
    int end = 0;
    bool available = false;  // the layout's processes are used
    std::vector<OFabStation> stations;
};

class OWorld {
public:
    OWorld() = default;
    OWorld(const OWorld&) = delete;
    OWorld& operator=(const OWorld&) = delete;

    int W = 0;
    int H = 72;
    std::vector<quint8> type;   // OTile codes
    std::vector<quint8> solid;  // 1 where an object blocks the tile
    std::vector<quint8> walk;   // 1 where characters may walk
    std::vector<qint16> room;   // index into rooms of the room owning the tile (the last room or door
                                // that painted it), −1 for none; roomAt() gives the room
    std::vector<qint16> fkind;  // index into floors of the floor drawn on the tile, −1 for none
    std::vector<OFloor> floors; // the distinct floors, in order of first use

    std::deque<ORoom> rooms;    // creation order
    QHash<QString, ORoom*> roomByKey;  // a later room with the same key replaces the entry
    std::deque<OObj> objs;
    std::vector<std::shared_ptr<OSpot>> spots;
    std::deque<ODoor> doors;
    std::deque<OLight> lights;
    std::vector<OWindow> windows;
    std::vector<OWallDecor> decor;
    std::vector<OObj*> printers;       // also in objs
    std::deque<OElevator> elevators;
    std::vector<ORoom*> clientRooms;   // client meeting rooms ("clients")
    std::vector<ORoom*> saasRooms;     // product rooms: floor 2 first, then the upper floors'
    OFab fab;
    std::deque<OUpper> uppers;         // at most 2, in document order

    int idx(int x, int y) const { return y * W + x; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H; }
    // Tile type; a tile off the grid counts as wall mass.
    int typeAt(int x, int y) const { return inside(x, y) ? type[size_t(idx(x, y))] : int(kTileWall); }
    bool walkable(int x, int y) const { return inside(x, y) && walk[size_t(idx(x, y))] == 1; }
    ORoom* roomAt(int x, int y) {
        const qint16 r = inside(x, y) ? room[size_t(idx(x, y))] : qint16(-1);
        return r < 0 ? nullptr : &rooms[size_t(r)];
    }
    const ORoom* roomAt(int x, int y) const { return const_cast<OWorld*>(this)->roomAt(x, y); }
    const OFloor* floorAt(int x, int y) const {
        if (!inside(x, y)) return nullptr;
        const qint16 f = fkind[size_t(idx(x, y))];
        return f < 0 ? nullptr : &floors[size_t(f)];
    }
    ORoom* roomOf(const QString& key) const { return roomByKey.value(key, nullptr); }

    // World level (1, 2, 3 or 4) of a tile column.
    int levelOfColumn(int x) const;
    // The tile under a position (the feet), clamped to the map.
    QPoint tileUnder(double px, double py) const;
    // The point of a tile that characters walk to.
    static QPointF tilePoint(int tx, int ty) { return QPointF(16.0 * tx + 8, 16.0 * ty + 11); }
};

// Machine family of a factory process key: the first of sixteen case-sensitive patterns the key
// contains ("kagomori" → "kago", "corte"/"serra" → "saw", …), else "generic".
QString fabFamily(QStringView processKey);
// The twelve families, in their order.
const QStringList& fabFamilies();

// Every grid and record of the world in order, as text: two worlds built alike dump alike.
QByteArray dumpWorld(const OWorld& world);

}  // namespace quilta::office
