#pragma once
// The world builder, which lays out the building's floors, rooms and doors, and the furnisher,
// which fills the rooms (its placement operations and the files that furnish the ground floor, the
// product and upper floors, and the factory, street and yard).
#include "office/world/office_world.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>

#include <memory>
#include <optional>
#include <vector>

namespace quilta::office {

// What the build reads from the layout document.
struct OLayoutUpper {
    int level = 0;
    int cols = 2;
    std::vector<QJsonObject> rooms;  // the room documents taken (at most 3·cols − 1)
};

struct OLayoutDoc {
    std::vector<QJsonObject> products;
    std::vector<QJsonObject> processes;  // the ones used: at most 18, none unless available
    std::vector<OLayoutUpper> uppers;    // the floors that are built
    bool receptionLobby = false;  // the layout's "v3"

    static OLayoutDoc read(const QJsonObject& layout);
};

// Optional fields of obj(…).
struct OObjOpts {
    std::optional<QString> color{};
    bool flip = false;
    std::optional<int> wpx{};
};

// Optional fields of wall(…).
struct OWallOpts {
    std::optional<int> ww{};
    std::optional<int> hh{};
    std::optional<QString> show{};
    std::optional<QString> color{};
    std::optional<QString> seed{};
    ORoom* room = nullptr;
};

// Adds a light to the world and answers it.
OLight& addLight(OWorld& world, double x, double y, double r, const QString& color, const QString& kind, ORoom* room);

// Lays out the building: the map's size, rooms, doors, wall faces and windows, then hands the
// rooms to the furnisher and closes with the wall-decoration nudging, ceiling lights, walk grid and
// factory record.
class OWorldBuilder {
public:
    explicit OWorldBuilder(const QJsonObject& layout);
    std::unique_ptr<OWorld> build();

private:
    // Shell (steps 1–13 and 15–18).
    void makeGrids();
    void groundRooms();
    void outsideStrip();
    void yardRooms();
    void driveways();
    void gapStrips();
    void factoryRooms();
    void productFloor();
    void upperFloors();
    void doors();
    void bandDoors(const ORoom& r, ORoom* c1, ORoom* c2);
    void wallFaces();
    void windows();
    void ceilingLights();
    void walkGrid();
    void factoryRecord();

    // Rooms, doors and tiles.
    ORoom* addRoom(const QString& key, int x, int y, int w, int h, const QString& floorKind, const QString& floorColor,
                   const std::optional<QString>& wall = std::nullopt);
    ORoom* yardRoom(const QString& key, int x, int y, int w, int h, const QString& floorKind, const QString& floorColor);
    void hDoor(int x, int y, int w, ORoom* room);
    void vDoor(int x, int y, ORoom* room);
    // The fixed rooms of the building by key. Furnishing and doors find rooms here, not through
    // roomByKey, where a server's room key could stand in for a fixed room.
    ORoom* fixedRoom(const QString& key, ORoom* room);
    qint16 floorIndex(const QString& kind, const QString& color);
    void setTile(int x, int y, quint8 type, ORoom* room, qint16 floor);
    int typeAt(int x, int y) const { return w_->inside(x, y) ? w_->type[size_t(w_->idx(x, y))] : int(kTileWall); }

    OLayoutDoc doc_;
    std::unique_ptr<OWorld> w_;
    int n_ = 12;          // stations
    int cols_ = 4;        // station columns
    int L_ = 48;          // hall length beyond its first column
    int W0_ = 192;
    std::vector<OFabStation> stations_;
    std::vector<ORoom*> upperProductRooms_;
    std::vector<ORoom*> upperCorridors_;  // c1 and c2 of each upper floor, in order
    QHash<QString, ORoom*> fixed_;
};

// Furnishes the rooms of a laid-out building (step 14): desks, plants, machines, wall decorations,
// lights, elevators and the spots characters use, always in the fixed room being furnished.
class OWorldFurnisher {
public:
    // `fixedRooms` are the building's fixed rooms by key; `stations` and `hallLength` the factory's.
    OWorldFurnisher(OWorld& world, const OLayoutDoc& doc, const QHash<QString, ORoom*>& fixedRooms,
                    const std::vector<OFabStation>& stations, int hallLength);
    OWorldFurnisher(const OWorldFurnisher&) = delete;
    OWorldFurnisher& operator=(const OWorldFurnisher&) = delete;

    // Every furnishing step in order, with one chair counter for every desk; the upper floors'
    // product rooms join the world's product rooms before the product rooms are furnished.
    void furnish(const std::vector<ORoom*>& upperProductRooms);

private:
    void furnishGround();
    void furnishClientRooms();
    void furnishProductLobby();
    void furnishUpperLobbies();
    void furnishProductRooms();
    void furnishFactory();
    void furnishStations();
    void furnishFactoryRest();

    // Placement operations, in the room being furnished (set by in() or cur_).
    void in(const QString& roomKey);
    OObj& put(OObj o);
    void block(int x, int y, int w, int h);
    OObj& place(const QString& kind, double x, double y, double depth);
    OObj& obj(const QString& kind, int tx, int ty, int tw, int th, double dy, const OObjOpts& opts = {});
    void plantAt(int tx, int ty, const QString& species);
    OSpot* workDesk(int tx, int ty, const std::optional<QString>& chair = std::nullopt,
                    const std::optional<QString>& deskImg = std::nullopt);
    OSpot* benchSpot(int tx, int ty);
    OSpot* standSpot(int tx, int ty, const QString& dir, const QString& kind, OObj* served = nullptr,
                     const std::optional<QString>& fam = std::nullopt);
    OSpot* spot(const QString& kind, int tx, int ty, const QString& dir, double px, double py);
    void wall(const QString& kind, double x, double y, const OWallOpts& opts = {});
    OLight& light(double x, double y, double r, const QString& color, const QString& kind, ORoom* room);
    OElevator& elevator(int tx, double x, double pos, int level, int home);

    OWorld* w_;
    const OLayoutDoc& doc_;
    const QHash<QString, ORoom*>& fixed_;
    const std::vector<OFabStation>& stations_;
    const int L_;
    ORoom* cur_ = nullptr;
    int chairs_ = 0;  // the desk chair counter shared by every workDesk
};

}  // namespace quilta::office
