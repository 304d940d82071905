// The world as text, every grid and record in order, with references written as list positions
// (room 12, obj 40, spot 7): two worlds built from the same layout dump byte for byte alike.
#include "office/world/office_json.h"
#include "office/world/office_world.h"

#include <QtCore/QJsonDocument>

#include <unordered_map>

namespace quilta::office {
namespace {

// Turns a world into text that can be compared byte by byte. The constructor first maps the
// addresses of rooms, objects and spots to their list positions, and dump() then walks the grids
// and record lists in a fixed order, adding one line at a time to out_. Pointers go through ref(),
// so no memory address reaches the text and two separately built worlds can match. Values that
// describe a moment, such as door opening, light power and elevator position, are written too, so
// two worlds match only when they are in the same state. The world must stay alive and unchanged
// while it is dumped.
class OWorldDumper {
public:
    explicit OWorldDumper(const OWorld& w) : w_(w) {
        // The positions are keyed by element address, so they hold only while these lists neither
        // grow nor move their elements. Rooms and objects are taken by the address of the list
        // element, spots by the pointer that the list entry holds.
        for (size_t i = 0; i < w.rooms.size(); ++i) roomIdx_[&w.rooms[i]] = int(i);
        for (size_t i = 0; i < w.objs.size(); ++i) objIdx_[&w.objs[i]] = int(i);
        for (size_t i = 0; i < w.spots.size(); ++i) spotIdx_[w.spots[i].get()] = int(i);
    }

    // Appends to out_ without clearing it, so a dumper is good for one dump; dumpWorld() makes a
    // new one for each call.
    QByteArray dump() {
        line("W " + num(w_.W) + " H " + num(w_.H));
        grid("type", w_.type);
        grid("solid", w_.solid);
        grid("walk", w_.walk);
        // Room numbers can have several digits, so the cells are separated by spaces here, unlike
        // the one-character cells of grid().
        for (int y = 0; y < w_.H; ++y) {
            QByteArray row = "room " + num(y) + ":";
            for (int x = 0; x < w_.W; ++x) row += ' ' + num(w_.room[size_t(w_.idx(x, y))]);
            line(row);
        }
        for (size_t i = 0; i < w_.floors.size(); ++i)
            line("floor " + num(int(i)) + ' ' + w_.floors[i].kind.toUtf8() + ' ' + w_.floors[i].color.toUtf8());
        for (int y = 0; y < w_.H; ++y) {
            QByteArray row = "fkind " + num(y) + ":";
            for (int x = 0; x < w_.W; ++x) row += ' ' + num(w_.fkind[size_t(w_.idx(x, y))]);
            line(row);
        }
        for (size_t i = 0; i < w_.rooms.size(); ++i) room(int(i), w_.rooms[i]);
        // Sorting makes these lines depend on the key texts alone and not on the order in which
        // the map hands out its keys.
        QStringList keys = w_.roomByKey.keys();
        keys.sort();
        for (const QString& k : keys) line("roomByKey " + k.toUtf8() + " -> " + ref(roomIdx_, w_.roomByKey.value(k)));
        for (size_t i = 0; i < w_.objs.size(); ++i) obj(int(i), w_.objs[i]);
        // Spots are dereferenced here without a check, so the list must hold no null entry.
        for (size_t i = 0; i < w_.spots.size(); ++i) spot(int(i), *w_.spots[i]);
        for (const ODoor& d : w_.doors)
            line("door " + d.kind.toUtf8() + ' ' + real(d.x) + ' ' + real(d.y) + ' ' + real(d.w) + ' ' + real(d.h) + " depth " +
                 real(d.depth) + " tile " + num(d.tx) + ',' + num(d.ty) + " tw " + num(d.tw) + " open " + real(d.open) +
                 " wanted " + num(d.wanted));
        for (const OLight& l : w_.lights)
            line("light " + real(l.x) + ' ' + real(l.y) + " r " + real(l.r) + ' ' + l.color.toUtf8() + ' ' + l.kind.toUtf8() +
                 " room " + ref(roomIdx_, l.room) + " obj " + ref(objIdx_, l.refObj) + " spot " + ref(spotIdx_, l.refSpot) +
                 " power " + real(l.power));
        for (const OWindow& win : w_.windows)
            line("window " + real(win.x) + ' ' + real(win.y) + ' ' + real(win.w) + ' ' + real(win.h) + " room " +
                 ref(roomIdx_, win.room) + (win.south ? " south" : ""));
        for (const OWallDecor& d : w_.decor)
            line("decor " + d.kind.toUtf8() + ' ' + real(d.x) + ' ' + real(d.y) + " ww " + opt(d.ww) + " hh " + opt(d.hh) +
                 " show " + opt(d.show) + " color " + opt(d.color) + " seed " + opt(d.seed) + " room " + ref(roomIdx_, d.room));
        for (const OObj* p : w_.printers) line("printer obj " + ref(objIdx_, p));
        for (const OElevator& e : w_.elevators)
            line("elevator " + real(e.x) + ' ' + real(e.y) + " tile " + num(e.tx) + ',' + num(e.ty) + " level " + num(e.level) +
                 " home " + num(e.home) + " door " + real(e.door) + " pos " + real(e.pos) + " target " + real(e.target) +
                 " hold " + real(e.hold) + " busy " + real(e.busyUntil) + " dir " + num(e.dir));
        for (const ORoom* r : w_.clientRooms) line("clientRoom " + ref(roomIdx_, r));
        for (const ORoom* r : w_.saasRooms) line("saasRoom " + ref(roomIdx_, r));
        const OFab& f = w_.fab;
        line("fab hall " + num(f.hallX) + ".." + num(f.hallEnd) + " rest " + num(f.restX) + ".." + num(f.end) +
             (f.available ? " available" : " unavailable"));
        for (const OFabStation& s : f.stations)
            line("station " + num(s.index) + " room " + ref(roomIdx_, s.room) + " process " + map(s.process) + " tile " +
                 num(s.x) + ',' + num(s.y) + " row " + num(s.row) + " col " + num(s.col));
        for (const OUpper& u : w_.uppers) {
            // The room references and documents are gathered first, in stored order, so that one
            // upper floor stays on one line however many rooms it has.
            QByteArray rooms;
            for (const ORoom* r : u.rooms) rooms += ' ' + ref(roomIdx_, r);
            QByteArray docs;
            for (const QJsonObject& d : u.roomDocs) docs += ' ' + map(d);
            line("upper level " + num(u.level) + " cols " + num(u.cols) + " x " + num(u.x) + " w " + num(u.w) + " lobby " +
                 ref(roomIdx_, u.lobby) + " rooms" + rooms + " docs" + docs);
        }
        return out_;
    }

private:
    static QByteArray num(qint64 v) { return QByteArray::number(v); }
    // Seventeen significant digits are enough to tell any two different doubles apart, so even a
    // difference in the last bit shows up in the text: 0.1 is written as 0.10000000000000001.
    static QByteArray real(double v) { return QByteArray::number(v, 'g', 17); }
    static QByteArray opt(const std::optional<int>& v) { return v ? num(*v) : QByteArray("-"); }
    // Quotes keep a present text apart from a missing one: an empty string gives "" and a text
    // consisting of a dash gives "-" in quotes, while no value gives the bare dash.
    static QByteArray opt(const std::optional<QString>& v) { return v ? QByteArray('"' + v->toUtf8() + '"') : QByteArray("-"); }
    static QByteArray map(const std::optional<QJsonObject>& m) {
        // Compact JSON has no line breaks, so a document fits inside its record's line. An empty
        // object gives {} and a missing one a dash. QJsonObject keeps its keys sorted, so the
        // order in which they were inserted does not matter.
        return m ? QJsonDocument(*m).toJson(QJsonDocument::Compact) : QByteArray("-");
    }
    template <class T>
    static QByteArray ref(const std::unordered_map<const T*, int>& index, const T* p) {
        // Null gives a dash, a listed element its position, and a pointer that is not in the list
        // a question mark. The pointer is only looked up and never followed, so a reference into
        // another world shows as a question mark instead of being read.
        if (!p) return "-";
        const auto it = index.find(p);
        return it == index.end() ? QByteArray("?") : num(it->second);
    }

    void line(const QByteArray& text) {
        out_ += text;
        out_ += '\n';
    }

    void grid(const char* name, const std::vector<quint8>& g) {
        for (int y = 0; y < w_.H; ++y) {
            QByteArray row = QByteArray(name) + ' ' + num(y) + ": ";
            // One character per tile: 0 gives '0', 3 gives '3', and values above 9 continue
            // through the character table, so 10 gives ':'. Different values still give different
            // characters.
            for (int x = 0; x < w_.W; ++x) row += char('0' + g[size_t(w_.idx(x, y))]);
            line(row);
        }
    }

    void room(int i, const ORoom& r) {
        // Spot references keep the order of the room's own lists, so two rooms with the same spots
        // in another order dump differently.
        QByteArray seats, work;
        for (const OSpot* s : r.seats) seats += ' ' + ref(spotIdx_, s);
        for (const OSpot* s : r.workSpots) work += ' ' + ref(spotIdx_, s);
        // Both the list position and the room's own index are written, so a mismatch between them
        // is visible. Flags appear only when set, in a fixed order.
        line("room " + num(i) + " index " + num(r.index) + ' ' + r.key.toUtf8() + ' ' + num(r.x) + ',' + num(r.y) + ' ' + num(r.w) + 'x' + num(r.h) + ' ' +
             r.floorKind.toUtf8() + ' ' + r.floorColor.toUtf8() + " wall " + r.wall.toUtf8() + (r.corridor ? " corridor" : "") +
             (r.outdoor ? " outdoor" : "") + (r.yard ? " yard" : "") + (r.dark ? " dark" : "") + (r.factory ? " factory" : "") +
             (r.floor2 ? " floor2" : "") + " product " + map(r.product) + " station " + map(r.station) + " upper " +
             num(r.upper) + " game " + map(r.game) + " accent " + opt(r.accent) + " row " + num(r.rowIdx) + " capacity " +
             num(r.capacity) + " workers " + num(r.workers) + " fam " + r.fam.toUtf8() + " light " + real(r.light) +
             " counts " + map(r.counts) + " seats" + seats + " workSpots" + work + " machine " + ref(objIdx_, r.machine));
    }

    void obj(int i, const OObj& o) {
        line("obj " + num(i) + ' ' + o.kind.toUtf8() + ' ' + real(o.x) + ',' + real(o.y) + " depth " + real(o.depth) + " room " +
             ref(roomIdx_, o.room) + " w " + opt(o.w) + " h " + opt(o.h) + " deskImg " + opt(o.deskImg) + " color " +
             opt(o.color) + " species " + opt(o.species) + " fam " + opt(o.fam) + " phase " + num(o.phase) + " frame " +
             real(o.frame) + " spin " + real(o.spin) + " printing " + real(o.printing) + (o.hidden ? " hidden" : "") +
             (o.floorDecor ? " floorDecor" : "") + (o.flip ? " flip" : "") + " screen " + o.screen.toUtf8() + " station " +
             ref(roomIdx_, o.stationRoom));
    }

    void spot(int i, const OSpot& s) {
        line("spot " + num(i) + ' ' + s.kind.toUtf8() + " room " + ref(roomIdx_, s.room) + " tile " + num(s.tx) + ',' +
             num(s.ty) + " at " + real(s.x) + ',' + real(s.y) + ' ' + s.dir.toUtf8() + " chair " + ref(objIdx_, s.chair) +
             " monitor " + ref(objIdx_, s.monitor) + " obj " + ref(objIdx_, s.obj) + " pair " + ref(spotIdx_, s.pair) +
             " claimedBy " + opt(s.claimedBy) + " fam " + opt(s.fam) + (s.homeOf.expired() ? "" : " home") +
             (s.transient ? " transient" : "") + (s.direct ? " direct" : ""));
    }

    const OWorld& w_;
    std::unordered_map<const ORoom*, int> roomIdx_;
    std::unordered_map<const OObj*, int> objIdx_;
    std::unordered_map<const OSpot*, int> spotIdx_;
    QByteArray out_;
};

}  // namespace

QByteArray dumpWorld(const OWorld& world) { return OWorldDumper(world).dump(); }

}  // namespace quilta::office
