// Furnishing of the product floor and the upper floors: their lobbies and elevators, the game
// rooms' arcade cabinets, and every product room's client desks (one per client, chair in the
// colour of its billing tier, with a small seat light).
#include "office/art/office_errors.h"
#include "office/world/office_json.h"
#include "office/world/world_builder_p.h"

namespace quilta::office {

using namespace Qt::Literals::StringLiterals;

namespace {

// The match is exact, case included: "Paid" would get the grey of an unknown tier.
QString tierColor(const QString& tier) {
    if (tier == u"paid"_s) return u"#3a7bd5"_s;
    if (tier == u"trial"_s) return u"#f2c14e"_s;
    if (tier == u"pending"_s) return u"#b06cff"_s;
    if (tier == u"overdue"_s) return u"#d64545"_s;
    return u"#9aa3b0"_s;  // "free" and any other tier
}

// Where the sign of a product or game room hangs: band 0 over the door side, else the west wall.
struct OSignPlace {
    double x, y;
    int width;
};

// Clamping the row keeps the index into `ys` valid, so a negative row counts as 0 and row 5 as 2.
// A room at x = 10 gets its sign at 16 * 13 + 1 = 209 in band 0, and at 16 * 11 + 1 = 177 in the
// others.
OSignPlace signPlace(const ORoom& r) {
    static const double ys[3] = {20, 294, 598};
    const int band = std::clamp(r.rowIdx, 0, 2);
    if (band == 0) return {16.0 * (r.x + 3) + 1, ys[0], 30};
    return {16.0 * (r.x + 1) + 1, ys[band], 62};
}

}  // namespace

void OWorldFurnisher::furnishProductLobby() {
    in(u"saaslobby"_s);
    // An elevator takes its tile column and its pixel x separately; 1310 is 16 * 82 - 2, the
    // offset the upper lobbies use too. This car starts at 4, its home, although its level is 2.
    elevator(82, 1310, 4, 2, 4);
    elevator(87, 1382, 6, 2, 4);
    obj(u"counter"_s, 82, 9, 3, 1, -8, {.wpx = 48});
    plantAt(90, 8, u"tall"_s);
    plantAt(81, 6, u"monstera"_s);
    standSpot(86, 6, u"down"_s, u"lobby"_s);
    standSpot(88, 10, u"left"_s, u"lobby"_s);
    for (int x : {83, 84}) standSpot(x, 11, u"up"_s, u"saasdesk"_s);
    obj(u"sofa"_s, 87, 11, 3, 1, -6, {.color = u"#3a7bd5"_s, .wpx = 48});
}

void OWorldFurnisher::furnishUpperLobbies() {
    for (OUpper& u : w_->uppers) {
        const int x0 = u.x, L = u.level;
        // Set again for each floor, because the game room loop below leaves `cur_` on a game room.
        cur_ = u.lobby;
        elevator(x0 + 2, 16.0 * x0 + 30, L, L, L);
        elevator(x0 + 7, 16.0 * x0 + 102, L, L, L);
        obj(u"counter"_s, x0 + 2, 9, 3, 1, -8, {.wpx = 48});
        plantAt(x0 + 10, 8, u"tall"_s);
        plantAt(x0 + 1, 6, u"monstera"_s);
        standSpot(x0 + 6, 6, u"down"_s, u"lobby"_s);
        standSpot(x0 + 8, 10, u"left"_s, u"lobby"_s);
        obj(u"sofa"_s, x0 + 7, 11, 3, 1, -6, {.color = L == 3 ? u"#8a5cd6"_s : u"#3f8f4a"_s, .wpx = 48});
        for (ORoom* g : u.rooms) {
            if (!g->game) continue;
            cur_ = g;
            const int x = g->x, y = g->y, h = g->h;
            // Cabinets are two tiles wide, so columns x + 3 and x + 6 stay open between them; row
            // y + 2 stays open between cabinet and player.
            for (int c : {x + 1, x + 4, x + 7}) {
                obj(u"arcade"_s, c, y + 1, 2, 1, -14, {.color = g->accent});
                standSpot(c, y + 3, u"up"_s, u"arcade"_s);
            }
            workDesk(x + 2, y + h - 3);
            workDesk(x + 6, y + h - 3);
            plantAt(x + 9, y + h - 1, u"monstera"_s);
            const OSignPlace sign = signPlace(*g);
            wall(u"sign"_s, sign.x, sign.y, {.ww = sign.width, .color = g->accent, .room = g});
        }
    }
}

void OWorldFurnisher::furnishProductRooms() {
    for (ORoom* r : w_->saasRooms) {
        cur_ = r;
        const int x = r->x, y = r->y, h = r->h;
        // A room without a product is not skipped: it still gets its work desk, plant and sign.
        const QJsonObject product = r->product.value_or(QJsonObject());
        const std::vector<QJsonObject> clients = oObjects(oList(product, "clients"_L1), "clients"_L1);
        // Rows lie three tiles apart: desk, seat, then a free row to walk in. A third row makes
        // the capacity 9 instead of 6.
        std::vector<int> rows = {y + 2, y + 5};
        if (h >= 12) rows.push_back(y + 8);
        const int columns[3] = {x + 1, x + 3, x + 5};
        r->capacity = int(rows.size()) * 3;
        // Clients past the capacity get no desk: with 8 clients and 6 places, the first six are
        // seated.
        const size_t m = std::min(size_t(r->capacity), clients.size());
        for (size_t k = 0; k < m; ++k) {
            // Seats fill row by row: k = 4 gives column x + 3 and row y + 5.
            const int c = columns[k % 3];
            const int ry = rows[k / 3];
            place(u"clientDesk"_s, 16.0 * c, 16.0 * ry - 6, 16.0 * ry + 14);
            block(c, ry, 2, 1);
            OObj& chair = place(u"chair"_s, 16.0 * c + 8, 16.0 * ry + 8, 16.0 * ry + 25);
            // Steps of 3 modulo 8 give neighbouring chairs different frames: 0, 3, 6, 1, 4, 7 for
            // the first six.
            chair.frame = double((3 * k) % 8);
            chair.color = tierColor(oText(clients[k].value("tier"_L1)));
            OSpot* seat = spot(u"client"_s, c, ry + 1, u"up"_s, 16.0 * c + 16, 16.0 * ry + 26);
            seat->chair = &chair;
            r->seats.push_back(seat);
            // The light gets no room; `refSpot` ties it to its seat instead.
            OLight& l = light(16.0 * c + 16, 16.0 * ry + 18, 22, u"#7dffb0"_s, u"seat"_s, nullptr);
            l.refSpot = seat;
        }
        workDesk(x + 7, y + 2);
        plantAt(x + 9, y + h - 1, u"monstera"_s);
        // This tile lies in the walkway between the first seat row and the second desk row, so
        // only a room without clients has a plant there.
        if (clients.empty()) plantAt(x + 3, y + 4, u"tall"_s);
        const OSignPlace sign = signPlace(*r);
        wall(u"sign"_s, sign.x, sign.y, {.ww = sign.width, .color = r->floorColor, .room = r});
        // The test uses the unclamped row, and the screen hangs 2 pixels above the sign's y.
        if (r->rowIdx == 1 || r->rowIdx == 2)
            wall(u"screen"_s, 16.0 * (x + 6), sign.y - 2, {.ww = 48, .hh = 22, .show = u"saasp"_s, .room = r});
    }
}

}  // namespace quilta::office
