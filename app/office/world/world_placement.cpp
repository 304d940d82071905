// The placement operations every furnishing step uses: objects, blocked tiles, plants, desks,
// benches, spots, wall decorations, lights and elevators, always in the room being furnished.
#include "office/world/world_builder_p.h"

namespace quilta::office {

using namespace Qt::Literals::StringLiterals;

OWorldFurnisher::OWorldFurnisher(OWorld& world, const OLayoutDoc& doc, const QHash<QString, ORoom*>& fixedRooms,
                                 const std::vector<OFabStation>& stations, int hallLength)
    : w_(&world), doc_(doc), fixed_(fixedRooms), stations_(stations), L_(hallLength) {}

// The upper rooms must join `saasRooms` before furnishProductRooms() walks that list. A second
// call would append them again. The chair count also runs on through the steps, so reordering them
// changes the frames of the desk chairs.
void OWorldFurnisher::furnish(const std::vector<ORoom*>& upperProductRooms) {
    furnishGround();
    furnishClientRooms();
    furnishProductLobby();
    furnishUpperLobbies();
    for (ORoom* r : upperProductRooms) w_->saasRooms.push_back(r);
    furnishProductRooms();
    furnishFactory();
}

// An unknown key leaves `cur_` null, and whatever is placed next then belongs to no room.
void OWorldFurnisher::in(const QString& roomKey) { cur_ = fixed_.value(roomKey, nullptr); }

// Callers keep the address of the returned object while placing more (a seat points to its chair,
// a light to its monitor), so `objs` has to be a container whose push_back leaves existing
// elements where they are.
OObj& OWorldFurnisher::put(OObj o) {
    w_->objs.push_back(std::move(o));
    return w_->objs.back();
}

// Tiles outside the map are skipped, so furniture may overlap the edge. Tiles are only ever set
// here, so overlapping calls do no harm.
void OWorldFurnisher::block(int x, int y, int w, int h) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            if (w_->inside(xx, yy)) w_->solid[size_t(w_->idx(xx, yy))] = 1;
}

// Takes pixels and blocks no tiles; the caller calls block() where the object should stop walkers.
OObj& OWorldFurnisher::place(const QString& kind, double x, double y, double depth) {
    OObj o;
    o.kind = kind;
    o.x = x;
    o.y = y;
    o.depth = depth;
    o.room = cur_;
    return put(std::move(o));
}

// Takes tiles and blocks them. `dy` moves only the picture, while the depth follows the bottom of
// the footprint: a counter at row 9, one tile high, with dy = -8 has y = 136 and depth 159.
OObj& OWorldFurnisher::obj(const QString& kind, int tx, int ty, int tw, int th, double dy, const OObjOpts& opts) {
    OObj o;
    o.kind = kind;
    o.x = 16.0 * tx;
    o.y = 16.0 * ty + dy;
    o.depth = 16.0 * (ty + th) - 1;
    o.room = cur_;
    o.w = opts.wpx;
    o.color = opts.color;
    o.flip = opts.flip;
    OObj& placed = put(std::move(o));
    block(tx, ty, tw, th);
    return placed;
}

void OWorldFurnisher::plantAt(int tx, int ty, const QString& species) {
    OObj o;
    o.kind = u"plant"_s;
    o.x = 16.0 * tx;
    o.y = 16.0 * ty - 12;
    o.depth = 16.0 * ty + 13;
    o.room = cur_;
    o.species = species;
    // The second modulo keeps the phase within 0 to 3 even for negative tiles. The plant at (81,
    // 6) gets 585 % 4 = 1.
    o.phase = ((7 * tx + 3 * ty) % 4 + 4) % 4;
    put(std::move(o));
    block(tx, ty, 1, 1);
}

// Only the two desk tiles are blocked; the chair's tiles in the row below stay open, since the
// returned spot lies there. Depth grows from desk to monitor to chair, the monitor just half a
// unit past the desk so that the two never tie.
OSpot* OWorldFurnisher::workDesk(int tx, int ty, const std::optional<QString>& chair, const std::optional<QString>& deskImg) {
    const double Y = 16.0 * ty;
    OObj& desk = place(u"desk"_s, 16.0 * tx, Y - 6, Y + 14);
    desk.deskImg = deskImg.value_or(u"desk"_s);
    OObj& monitor = place(u"monitor"_s, 16.0 * tx + 8, Y - 10, Y + 14.5);
    block(tx, ty, 2, 1);
    OObj& seat = place(u"chair"_s, 16.0 * tx + 8, Y + 8, Y + 25);
    // `chairs_` counts the work desks of all rooms, so the frames vary from one room to the next.
    seat.frame = (3 * chairs_) % 8;
    ++chairs_;
    seat.color = chair;
    OSpot* s = spot(u"desk"_s, tx, ty + 1, u"up"_s, 16.0 * tx + 16, Y + 26);
    s->chair = &seat;
    s->monitor = &monitor;
    OLight& l = light(16.0 * tx + 16, Y - 4, 22, u"#8fd6ff"_s, u"monitor"_s, nullptr);
    l.refObj = &monitor;
    return s;
}

// Unlike a work desk, the spot gets no chair, monitor or light.
OSpot* OWorldFurnisher::benchSpot(int tx, int ty) {
    place(u"workbench"_s, 16.0 * tx, 16.0 * ty - 6, 16.0 * ty + 14);
    block(tx, ty, 2, 1);
    return spot(u"bench"_s, tx, ty + 1, u"up"_s, 16.0 * tx + 16, 16.0 * ty + 25);
}

OSpot* OWorldFurnisher::standSpot(int tx, int ty, const QString& dir, const QString& kind, OObj* served,
                                const std::optional<QString>& fam) {
    // The point is the middle of the tile across and 11 pixels down: tile (86, 6) gives (1384,
    // 107).
    OSpot* s = spot(kind, tx, ty, dir, 16.0 * tx + 8, 16.0 * ty + 11);
    s->obj = served;
    s->fam = fam;
    return s;
}

OSpot* OWorldFurnisher::spot(const QString& kind, int tx, int ty, const QString& dir, double px, double py) {
    auto s = OSpot::make(kind, cur_, tx, ty, px, py, dir, false);
    w_->spots.push_back(std::move(s));
    // The world owns the spot through a smart pointer, so the raw pointer stays valid while
    // `spots` grows.
    return w_->spots.back().get();
}

// The room comes from the options and not from `cur_`, so a caller that wants one has to pass it.
void OWorldFurnisher::wall(const QString& kind, double x, double y, const OWallOpts& opts) {
    OWallDecor d;
    d.kind = kind;
    d.x = x;
    d.y = y;
    d.ww = opts.ww;
    d.hh = opts.hh;
    d.show = opts.show;
    d.color = opts.color;
    d.seed = opts.seed;
    d.room = opts.room;
    w_->decor.push_back(std::move(d));
}

// Use the returned reference at once, as the callers here do to set `refObj` or `refSpot`, before
// another light is added.
OLight& addLight(OWorld& world, double x, double y, double r, const QString& color, const QString& kind, ORoom* room) {
    OLight l;
    l.x = x;
    l.y = y;
    l.r = r;
    l.color = color;
    l.kind = kind;
    l.room = room;
    world.lights.push_back(std::move(l));
    return world.lights.back();
}

OLight& OWorldFurnisher::light(double x, double y, double r, const QString& color, const QString& kind, ORoom* room) {
    return addLight(*w_, x, y, r, color, kind, room);
}

OElevator& OWorldFurnisher::elevator(int tx, double x, double pos, int level, int home) {
    OElevator e;
    e.tx = tx;
    e.x = x;
    e.pos = pos;
    // With the target equal to the position, the car starts at rest.
    e.target = pos;
    e.level = level;
    e.home = home;
    w_->elevators.push_back(e);
    return w_->elevators.back();
}

}  // namespace quilta::office
