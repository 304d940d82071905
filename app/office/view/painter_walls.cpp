// The items that lie on or in the walls, appended to the painter's list first after the baked
// background: lit south windows, wall items (screens with live figures, clocks, signs, ticket
// boards) and the elevator cars with their riders; and the desk monitors' pictures.
#include "office/view/office_painter.h"
#include "office/view/painter_walls.h"

#include "office/art/char_art.h"
#include "office/art/office_color.h"
#include "office/live/live_layer.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"

#include <QtCore/QJsonArray>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

namespace quilta::office {

// Kinds are compared with literals of known length: no length count at every comparison.
using namespace Qt::Literals::StringLiterals;

namespace {

// Rounds down for negative values too, so -0.5 gives -1 where a plain cast would give 0.
long long wallFloor(double v) { return (long long)std::floor(v); }
// The remainder takes the sign of m: -1 with m 24 gives 23, where std::fmod gives -1. The monitor
// animations rely on this to keep their offsets inside the picture.
double wallFmod(double a, double m) { return a - m * std::floor(a / m); }
int wallRound(double v) { return int(std::round(v)); }  // halves away from zero
// Anything that is not a map becomes an empty one, so a chain of lookups through missing levels
// ends in an undefined value instead of failing; wallNum0 and wallCount then turn that into 0.
QJsonObject wallMap(const QJsonValue& v) { return v.isObject() ? v.toObject() : QJsonObject(); }
QJsonArray wallList(const QJsonValue& v) { return v.isArray() ? v.toArray() : QJsonArray(); }
// A number read from the live document: anything else counts as 0.
double wallNum0(const QJsonValue& v) { return v.isDouble() ? v.toDouble() : 0; }
// The plain text form of a printed counter: integers without decimals, fractions as received,
// text as it is, anything else (missing, null, maps) as 0.
QString wallCount(const QJsonValue& v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The 1e15 limit keeps the cast within long long, with each integer still exact as a
        // double: 12.0 prints as "12".
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15) return QString::number((long long)d);
        return QString::number(d, 'g', 12);
    }
    if (v.isString()) return v.toString();
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QStringLiteral("0");
}
// Pads to two digits with a leading zero: 7 gives "07", while longer numbers stay whole.
QString wallTwo(int v) { return QString::number(v).rightJustified(2, u'0'); }

}  // namespace

void OfficeWallItems::printCapped(const QString& text, double x, double y, double screenW, quint32 argb) {
    // A counter is printed as it came; what cannot fit on the screen is not printed at all.
    const int cap = std::max(0, int(std::floor((screenW - 8) / 4)));
    out_.text(text.size() > cap ? text.left(cap) : text, x, y, argb);
}

void OfficeWallItems::screen(const OWallDecor& item, const OSim& sim, const OfficeEnv& env, double t) {
    // Without a size of its own a screen is 48 by 22; the positions below are derived from these
    // two values.
    const double W = item.ww.value_or(48), H = item.hh.value_or(22);
    const double x = item.x, y = item.y;
    // a and b are the corner of the dark panel, g the left edge of the text, R the right edge for
    // right-aligned text, and bottom the line from which the lowest rows are measured upwards.
    const double a = x + 2, b = y + 2, g = x + 4, bottom = y + H - 3, R = x + W - 4;
    out_.rect(a, b, W - 4, H - 5, officeColourWord(QStringLiteral("#0e1424")));
    // Draws a percentage as a dark track with the coloured part on top. The value is held to
    // 0..100 and the coloured part is at least 1 unit wide, so 0 still shows a sliver; with w 26,
    // 50 percent fills 13.
    const auto bar = [this](double bx, double by, double w, double value, quint32 colour) {
        out_.rect(bx, by, w, 3, 0xFF26304Au);
        const double f = std::min(value / 100.0, 1.0);
        out_.rect(bx, by, std::max(wallRound(w * std::max(f, 0.0)), 1), 3, colour);
    };
    const QJsonObject& live = sim.live;
    const QString show = item.show.value_or(QString());
    if (show == u"server"_s) {
        const QJsonObject m = wallMap(live.value(QLatin1String("metrics")));
        const double load = wallNum0(m.value(QLatin1String("load_percent")));
        out_.text(QStringLiteral("CPU"), g, y + 4, 0xFFCFE6FFu);
        out_.text(QStringLiteral("MEM"), g, y + 10, 0xFFCFE6FFu);
        // On low screens the third row moves up to stay on the panel: with H 22 the label lands at
        // y + 14 and its bar at y + 15, keeping the one-unit step between label and bar that the
        // other rows have.
        out_.text(QStringLiteral("DSK"), g, std::min(y + 16, bottom - 5), 0xFFCFE6FFu);
        // The bar turns red only above 85; exactly 85 is still green.
        bar(x + 17, y + 5, W - 22, load, load > 85 ? 0xFFFF5E5Eu : 0xFF5AF27Au);
        bar(x + 17, y + 11, W - 22, wallNum0(m.value(QLatin1String("memory_percent"))), 0xFF57B8FFu);
        bar(x + 17, std::min(y + 17, bottom - 4), W - 22, wallNum0(m.value(QLatin1String("disk_percent"))), 0xFFF2C14Eu);
    } else if (show == u"hub"_s) {
        // A set, so an agent with several entries in the list counts once. The uid is compared in
        // its printed form, which makes the number 7 and the text "7" the same agent; entries
        // without a uid are left out.
        QSet<QString> busy;
        for (const QJsonValue& w : wallList(live.value(QLatin1String("working")))) {
            const QJsonValue uid = wallMap(w).value(QLatin1String("agent_uid"));
            if (!uid.isUndefined() && !uid.isNull()) busy.insert(wallCount(uid));
        }
        const qsizetype agents = wallList(live.value(QLatin1String("agents"))).size();
        printCapped(QStringLiteral("AI ") + QString::number(busy.size()) + u'/' + QString::number(agents), x + 5, y + 5, W,
                     0xFF5AF2D6u);
        // A missing level anywhere on this path leaves total undefined, and the line then reads "Q
        // 0".
        const QJsonValue total =
            wallMap(wallMap(live.value(QLatin1String("processing"))).value(QLatin1String("resolver"))).value(QLatin1String("total"));
        printCapped(QStringLiteral("Q ") + wallCount(total), x + 5, y + 13, W, 0xFFF2C14Eu);
        int people = 0;
        for (const OActorP& c : sim.actors)
            if (c->kind == u"person"_s) ++people;
        const QString on = QStringLiteral("ON ") + QString::number(people);
        // Aligned to the right by counting 4 units per character: "ON 3" starts 16 units left of
        // R.
        out_.text(on, R - 4 * on.size(), y + 5, 0xFFCFE6FFu);
        const QString hm = wallTwo(env.hour) + u':' + wallTwo(env.minute);
        out_.text(hm, R - 4 * hm.size(), y + 13, 0xFFFFD08Au);
        const double load = wallNum0(wallMap(live.value(QLatin1String("metrics"))).value(QLatin1String("load_percent")));
        bar(g, bottom - 4, W - 8, load, load > 85 ? 0xFFFF5E5Eu : 0xFF36C2A4u);
    } else if (show == u"cascade"_s) {
        const QJsonArray engines = wallList(wallMap(live.value(QLatin1String("ai_usage"))).value(QLatin1String("engines")));
        const qsizetype n = engines.size();
        if (n > 0) {
            // Starts at 1 rather than 0 because the bar heights are divided by it; when no engine
            // had calls, the division still works.
            double m = 1;
            for (const QJsonValue& e : engines) m = std::max(m, wallNum0(wallMap(e).value(QLatin1String("calls_24h"))));
            // Whole units per column keep the bars evenly spaced: with W 48 and 5 engines each
            // column is 8 wide, a bar of 6 and a gap of 2.
            const double c = std::floor((W - 8) / double(std::max<qsizetype>(n, 1)));
            const double B = H - 13;
            for (qsizetype i = 0; i < n; ++i) {
                const QJsonObject e = wallMap(engines.at(i));
                // Only a real true counts as active; a missing value, a 1 or a text leaves the
                // engine grey with a red lamp.
                const bool active = e.value(QLatin1String("active")) == QJsonValue(true);
                const bool ovik = e.value(QLatin1String("group")) == QJsonValue(QStringLiteral("ovik"));
                // Heights are relative to the busiest engine, which fills B. With B 9 and m 200,
                // 50 calls give round(2.25) = 2; an engine without calls keeps a height of 1 so
                // that its column stays visible.
                const int k = std::max(wallRound(B * wallNum0(e.value(QLatin1String("calls_24h"))) / m), 1);
                const quint32 colour = active ? (ovik ? 0xFF7A5CFFu : 0xFF57B8FFu) : 0xFF4A4F5Cu;
                // The bar grows upwards from bottom - 2, which leaves one free row above the lamp
                // drawn at bottom - 1.
                out_.rect(g + c * double(i), bottom - 2 - k, c - 2, k, colour);
                out_.rect(g + c * double(i), bottom - 1, c - 2, 1, active ? 0xFF5AF27Au : 0xFFFF5E5Eu);
            }
        }
    } else if (show == u"ovik"_s) {
        const QJsonValue v = wallMap(wallMap(wallMap(live.value(QLatin1String("ai_usage"))).value(QLatin1String("groups")))
                                         .value(QLatin1String("ovik")))
                                 .value(QLatin1String("calls_1h"));
        out_.text(QStringLiteral("OVIK"), g, y + 4, 0xFFB9A6FFu);
        printCapped(wallCount(v), g, y + 11, W, 0xFFFFFFFFu);
        // The sine is mapped to 0..1, one pulse in about 1.6 seconds. Without calls in the last
        // hour p stays 0 and the lamp holds one colour.
        const double p = wallNum0(v) > 0 ? (std::sin(4 * t) + 1) / 2 : 0;
        out_.rect(x + W - 10, y + 5, 6, 6, officeColourWord(mix(u"#2a2f3d", u"#7a5cff", p)));
    } else {
        const QString key = show == u"zr"_s ? QStringLiteral("15") : show;
        // If the document has no such room, r is empty and the counters in the rows below print 0.
        const QJsonObject r =
            wallMap(wallMap(wallMap(live.value(QLatin1String("room_operations"))).value(QLatin1String("rooms"))).value(key));
        // Prints one line of counters: the letter, the open count and, further right, the done
        // count. The name in what selects the map inside r that both counts are read from.
        const auto row = [&](const char* letter, quint32 colour, const char* what, double ry) {
            const QJsonObject o = wallMap(r.value(QLatin1String(what)));
            out_.text(QString::fromLatin1(letter), g, ry, colour);
            printCapped(wallCount(o.value(QLatin1String("open"))), x + 12, ry, W, 0xFFFFFFFFu);
            printCapped(QStringLiteral("OK ") + wallCount(o.value(QLatin1String("done"))), x + 28, ry, W, 0xFF5AF27Au);
        };
        row("R", 0xFFFF9F43u, "reports", y + 4);
        if (show == u"zr"_s) row("T", 0xFF57B8FFu, "tasks", y + 11);
    }
}

void OfficeWallItems::monitor(const OObj& o, double t) {
    const double x = o.x, y = o.y;
    // The picture is a 14 by 9 area one unit inside the object's corner; the offsets in each state
    // are chosen to stay within it.
    const double a = x + 1, b = y + 1;
    const QString& s = o.screen;
    if (s == u"off"_s) {
        out_.rect(a, b, 14, 9, 0xFF141821u);
        out_.rect(a + 2, b + 1, 3, 1, 0xFF262C3Au);
    } else if (s == u"idle"_s) {
        out_.rect(a, b, 14, 9, 0xFF16223Eu);
        // A saw from 0 to 24 folded at 12 gives a movement there and back: p 15 becomes 9. Adding
        // a, and b for the vertical movement, shifts the phase by position, so desks standing
        // apart do not move in step.
        double p = wallFmod(3 * t + a, 24);
        if (p >= 12) p = 24 - p;
        // Folding at exactly 12 leaves 12, which the remainder turns into 0; the offset stays
        // within 0..11 and the 2-unit block inside the picture.
        out_.rect(a + (wallFloor(p) % 12), b + 2 + wallFloor(wallFmod(2 * t + b, 5)), 2, 2, 0xFF5AD1E6u);
    } else if (s == u"task"_s) {
        out_.rect(a, b, 14, 9, 0xFF0F1A14u);
        static constexpr quint32 kCode[4] = {0xFF5AF27Au, 0xFFF2C14Eu, 0xFF57B8FFu, 0xFFC47DFFu};
        const long long F = wallFloor(6 * t);
        for (int i = 0; i < 4; ++i) {
            // The line shown in row i at one step moves to row i - 1 at the next, so the code
            // seems to scroll upwards six rows a second. The second remainder keeps k in 0..8 for
            // a negative t too.
            const long long k = (((F + i) % 9) + 9) % 9;
            // Indent, length and colour all come from k, so a line keeps its look while it
            // scrolls: k 5 gives indent 2, length 3 + 35 % 9 = 11 and colour 1.
            out_.rect(a + 1 + double(k % 3), b + 1 + 2 * i, double(std::min<long long>(3 + (7 * k) % 9, 12)), 1, kCode[k & 3]);
        }
    } else if (s == u"report"_s) {
        out_.rect(a, b, 14, 9, 0xFFF2EFE8u);
        out_.rect(a, b, 14, 2, 0xFFFF8A3Du);
        const long long G = wallFloor(4 * t);
        // Each line is 6 to 11 units long, and the 3 * i puts the middle line half a cycle away
        // from the other two: with G 4 the lengths are 10, 7 and 10.
        for (int i = 0; i < 3; ++i) out_.rect(a + 1, b + 3 + 2 * i, double(6 + (((G + 3 * i) % 6) + 6) % 6), 1, 0xFF6B7280u);
    } else if (s == u"ocr"_s) {
        out_.rect(a, b, 14, 9, 0xFF1D2533u);
        out_.rect(a + 3, b + 1, 8, 8, 0xFFF4F1E8u);
        // The scan line steps through the 8 rows of the page and starts again at the top, one pass
        // in about 1.3 seconds.
        out_.rect(a + 2, b + 1 + wallFloor(wallFmod(6 * t, 8)), 10, 1, 0xFF7A5CFFu);
    } else if (s == u"cad"_s) {
        out_.rect(a, b, 14, 9, 0xFF0C1F33u);
        for (int gx : {2, 6, 10}) out_.rect(a + gx, b, 1, 9, 0xFF13304Du);
        out_.rect(a + 2, b + 2, 7, 1, 0xFF7FD3FFu);
        out_.rect(a + 2, b + 2, 1, 5, 0xFF7FD3FFu);
        out_.rect(a + 8, b + 2, 1, 5, 0xFF7FD3FFu);
        out_.rect(a + 2, b + 6, 7, 1, 0xFF7FD3FFu);
        // Held at 0 or above because the plain remainders below would give negative offsets for a
        // negative L.
        const long long L = std::max(0LL, wallFloor(1.2 * t));
        out_.rect(a + 4 + double(L % 3), b + 4, 2, 1, 0xFFFFD08Au);
        out_.rect(a + 10, b + 1 + double(L % 6), 3, 1, 0xFFE8FBFFu);
    } else if (s == u"chat"_s) {
        out_.rect(a, b, 14, 9, 0xFFEEF2F7u);
        // The lowest bit alternates between 0 and 1; one bubble adds it and the other subtracts
        // it, so they bob in opposite directions.
        const long long f = wallFloor(1.5 * t) & 1;
        out_.rect(a + 1, b + 1 + double(f), 7, 2, 0xFF57B8FFu);
        out_.rect(a + 6, b + 5 - double(f), 7, 2, 0xFFC9D1DCu);
    } else {
        out_.rect(a, b, 14, 9, 0xFFE8EDF3u);
        out_.rect(a, b, 14, 1, 0xFF57B8FFu);
        for (int i = 0; i < 3; ++i) out_.rect(a + 1, b + 2 + 2 * i, 9 - 2 * i, 1, 0xFF8A93A3u);
    }
    out_.sprite(QStringLiteral("monitor"), x, y);
}

void OfficeWallItems::walls(const OfficePaintInput& in) {
    const OWorld& world = *in.world;
    const OSim& sim = *in.sim;
    const OfficeEnv& env = in.env;
    // An overlap test against the painter's view, in the same units as the items, widened by 8 on
    // three sides and by 40 at the top. An item that fails it adds nothing to the list.
    const auto seen = [this](double bx, double by, double bw, double bh) {
        return bx < out_.right + 8 && bx + bw > out_.left - 8 && by < out_.bottom + 8 && by + bh > out_.top - 40;
    };
    // South windows: slate by day, warm yellow as the room's light and the darkness rise.
    for (const OWindow& w : world.windows) {
        if (!w.south || !seen(w.x, w.y, w.w, w.h)) continue;
        // A window without a room counts as unlit and stays slate.
        const double L = w.room ? w.room->light : 0;
        // Light and darkness multiply, so either being 0 keeps the slate. Light 0.5 at darkness
        // 0.5 gives a weight of 0.35; light 1 at darkness 0.8 would give 1.12 and is held at 1.
        out_.rect(w.x, w.y, w.w, w.h, officeColourWord(mix(u"#27324a", u"#ffd98a", std::min(1.0, L * env.darkness * 1.4))));
        out_.rect(w.x + 2, w.y + 1, 3, w.h - 2, 0x2EFFFFFFu);
    }
    // Wall items.
    for (const OWallDecor& d : world.decor) {
        // The item's height is taken as 40 for each kind, and its width as 30 when it has none.
        if (!seen(d.x, d.y, d.ww.value_or(30), 40)) continue;
        const QString& k = d.kind;
        if (k == u"screen"_s) {
            screen(d, sim, env, in.t);
        } else if (k == u"clock"_s) {
            out_.sprite(QStringLiteral("wallclock"), d.x, d.y);
            out_.clock(5, env.hour, env.minute, env.second, d.x + 6, d.y + 6);
        } else if (k == u"bigclock"_s) {
            out_.sprite(QStringLiteral("bigclock"), d.x, d.y);
            out_.clock(11, env.hour, env.minute, env.second, d.x + 14, d.y + 14);
        } else if (k == u"sign"_s) {
            sign(d, sim, in.layer);
        } else if (k == u"tickets"_s) {
            const double w = d.ww.value_or(26);
            out_.rect(d.x, d.y, w, 18, 0xFF8A6A4Au);
            out_.rect(d.x + 1, d.y + 1, w - 2, 16, 0xFFD9C8A8u);
            out_.text(QStringLiteral("OK"), d.x + 8, d.y + 6, 0xFF3F9A5Au);
        }
    }
    // Elevator cars.
    for (const OElevator& e : world.elevators) {
        // The height does not depend on the car: what elevator() draws lies between y 15 and 48,
        // which 14 plus 34 covers.
        if (!seen(e.x, 14, 36, 34)) continue;
        elevator(e, sim);
    }
}

void OfficeWallItems::sign(const OWallDecor& d, const OSim& sim, const OLiveLayer* layer) {
    // Width and colour are part of the sprite's name. An absent width is written as "null", not as
    // the 30 assumed for the text below, so the two give different names.
    const QString key = QStringLiteral("sign:") + (d.ww ? QString::number(*d.ww) : QStringLiteral("null")) + u':' +
                        d.color.value_or(QStringLiteral("null"));
    out_.sprite(key, d.x, d.y);
    const int w = d.ww.value_or(30);
    // Signs narrower than 41 leave room for 4 characters of the name, wider ones for 11.
    const qsizetype nameCap = w < 41 ? 4 : 11;
    const ORoom* room = d.room;
    // A sign that belongs to no room shows just its board.
    if (!room) return;
    if (room->game) {
        const QJsonValue gk = room->game->value(QLatin1String("key"));
        QString name = gk.isString() ? gk.toString() : gk.isDouble() ? wallCount(gk) : QString();
        // The prefix and the separators are removed before the cut, so they use up none of the few
        // characters: "game:space-run" reads "SPACE RUN" on a wide sign and "SPAC" on a narrow
        // one.
        const qsizetype at = name.indexOf(QLatin1String("game:"));
        if (at >= 0) name.remove(at, 5);
        name.replace(u'-', u' ').replace(u'_', u' ');
        name = name.toUpper().left(nameCap);
        out_.text(name, d.x + 6, d.y + 4, 0xFF2B2F3Bu);
        const QJsonObject liveGame = sim.games.value(room->key);
        QJsonValue ver = liveGame.value(QLatin1String("version"));
        // The running game's version goes first; the one in the room's own document is used when
        // the live one is missing or null.
        if (ver.isUndefined() || ver.isNull()) ver = room->game->value(QLatin1String("version"));
        QString v;
        // Keeps digits and points only, so "v2.10-beta" prints as "2.10".
        for (QChar c : (ver.isUndefined() || ver.isNull()) ? QString() : wallCount(ver))
            if (c.isDigit() || c == u'.') v += c;
        v = v.left(5);
        // Narrow signs show no version. It ends 3 units before the right edge: "2.10" on a sign 48
        // wide starts at 29. It turns red while the live game's fireworks value is true.
        if (w > 40 && !v.isEmpty())
            out_.text(v, d.x + w - 3 - 4 * v.size(), d.y + 4,
                  liveGame.value(QLatin1String("fireworks")) == QJsonValue(true) ? 0xFFD64545u : 0xFF3A7BD5u);
    } else if (room->product) {
        const QJsonValue pk = room->product->value(QLatin1String("key"));
        QString name = pk.isString() ? pk.toString() : pk.isDouble() ? wallCount(pk) : QString();
        name.replace(u'_', u' ');
        out_.text(name.toUpper().left(nameCap), d.x + 6, d.y + 4, 0xFF2B2F3Bu);
        QString count;
        // A room known to the presence data shows its online number, or a dash if that is missing.
        // Without a layer, or for a room it does not know, the number of clients listed in the
        // product is shown instead.
        if (layer && layer->presence.rooms.contains(room->key)) {
            const QJsonValue online = layer->presence.rooms.value(room->key).value(QLatin1String("online"));
            count = (online.isUndefined() || online.isNull()) ? QStringLiteral("—") : wallCount(online);
        } else {
            count = QString::number(wallList(room->product->value(QLatin1String("clients"))).size());
        }
        // A count too long for the sign is not printed beyond its width.
        const int cap = std::max(0, (w - 8) / 4);
        if (count.size() > cap) count = count.left(cap);
        out_.text(count, d.x + w - 3 - 4 * count.size(), d.y + 4, 0xFFD64545u);
    }
}

void OfficeWallItems::elevator(const OElevator& e, const OSim& sim) {
    const double x = e.x;
    out_.sprite(QStringLiteral("elevator"), x, 16);
    // The door moves in sixths. Rounding to a whole number first makes a nearly closed door
    // exactly 0 (0.05 gives round(0.3) = 0), which the comparisons with 0 below depend on.
    const double q = wallRound(6 * std::clamp(e.door, 0.0, 1.0)) / 6.0;
    // How far each door leaf has slid aside, from 0 (closed) to 15 (fully open); half open gives
    // 8.
    const int gap = wallRound(15 * q);
    const OActor* riders[4] = {nullptr, nullptr, nullptr, nullptr};
    int n = 0;
    for (const OActorP& c : sim.actors) {
        // An actor whose ride goes from one car to another matches in both, so both cars show it.
        const bool rides = (c->ride && (c->ride->from == &e || c->ride->to == &e)) || c->rideIn == &e || c->rideOut == &e;
        if (!rides) continue;
        // Only the first four are kept, while n goes on counting. Loops over riders therefore have
        // to be limited to 4 or fewer, as both below are.
        if (n < 4) riders[n] = c.get();
        ++n;
    }
    // The inside is lit while the door is open at all or someone rides.
    const bool lit = q > 0 || n > 0;
    out_.rect(x + 3, 23, 30, 25, lit ? 0xFFFFF1C9u : 0xFFC9B98Fu);
    if (lit) {
        out_.rect(x + 5, 23, 26, 1, 0xFFFFFFFFu);
        out_.rect(x + 3, 45, 30, 3, 0xFFD8C79Cu);
    }
    if (q > 0) {
        static const int face = charPoseIndex(u"down", u"stand", 0, 0);
        for (int i = 0; i < std::min(n, 3); ++i) {
            const OActor& c = *riders[i];
            // An actor without a character of its own gets a name from its kind and number: agent
            // 12 becomes "a12", any other kind "p12".
            const QString id = c.charId ? *c.charId : (c.kind == u"agent"_s ? QStringLiteral("a") : QStringLiteral("p")) + QString::number(c.id);
            // Riders stand 9 units apart, and a single one is moved 6 to the right, towards the
            // middle of the car.
            out_.sprite(QStringLiteral("ch:") + id + u':' + QString::number(face), x + 4 + 9 * i + (n == 1 ? 6 : 0), 22);
        }
    }
    // The leaves come after the riders so that they cover them. With gap 8 the left leaf spans x +
    // 3 to x + 10 and the right one x + 26 to x + 33, leaving the opening between them.
    out_.rect(x + 3, 23, 15 - gap, 25, 0xFFAAB4C3u);
    out_.rect(x + 18 + gap, 23, 15 - gap, 25, 0xFFAAB4C3u);
    // Fully open leaves have no width, so their inner edges and the highlight are left out.
    if (15 - gap > 0) {
        out_.rect(x + 17 - gap, 23, 1, 25, 0xFF7D8798u);
        out_.rect(x + 18 + gap, 23, 1, 25, 0xFF7D8798u);
        out_.rect(x + 4, 24, std::max(13 - gap, 0), 1, 0x59FFFFFFu);
    }
    out_.rect(x + 9, 15, 19, 7, 0xFF141822u);
    // The position is rounded to the nearest floor, so the number changes halfway between two, and
    // it does not go below 1. It is orange while hold is above 0.
    out_.text(QString::number(std::max(1, wallRound(e.pos))), x + 11, 16, e.hold > 0 ? 0xFFFF9F43u : 0xFF5AF27Au);
    // With dir 0 both arrows stay dim. Each arrow is built from three rows of 1, 3 and 5 units.
    const quint32 up = e.dir >= 1 ? 0xFFFFCF5Au : 0xFF3A3F4Cu, down = e.dir < 0 ? 0xFFFFCF5Au : 0xFF3A3F4Cu;
    out_.rect(x + 19, 16, 1, 1, up);
    out_.rect(x + 18, 17, 3, 1, up);
    out_.rect(x + 17, 18, 5, 1, up);
    out_.rect(x + 22, 18, 5, 1, down);
    out_.rect(x + 23, 19, 3, 1, down);
    out_.rect(x + 24, 20, 1, 1, down);
    // Behind closed doors the riders are shown as small marks under the floor number, at most
    // four; with the door open their figures are drawn instead.
    if (q == 0)
        for (int i = 0; i < std::min(n, 4); ++i) out_.rect(x + 12 + 3 * i, 20, 2, 1, 0xFFFFE08Au);
}

}  // namespace quilta::office
