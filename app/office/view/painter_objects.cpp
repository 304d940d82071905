// The painter's items of one placed object: its atlas frame and the animated details drawn on it.
#include "office/view/office_painter.h"
#include "office/view/painter_walls.h"

#include "office/art/office_color.h"
#include "office/live/live_layer.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"

#include <cmath>

namespace quilta::office {

// Kinds are compared with literals of known length: no length count at every comparison.
using namespace Qt::Literals::StringLiterals;

namespace {

// Rounds down rather than towards zero: -0.5 gives -1, so frame numbers step evenly through zero.
long long objFloor(double v) { return (long long)std::floor(v); }
// The remainder lies in 0 to m - 1 for a positive m, even when a is negative: objMod(-3, 7) is 4,
// where % alone gives -3.
long long objMod(long long a, long long m) { return ((a % m) + m) % m; }
double objFmod(double a, double m) { return a - m * std::floor(a / m); }
// An absent value becomes the word null in the frame key: a sofa with neither colour nor width
// asks for "sofa:null:null".
QString objKeyPart(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }
QString objKeyPart(const std::optional<int>& v) { return v ? QString::number(*v) : QStringLiteral("null"); }
// A missing value counts as 0, and so does a number sent as text.
double objNum(const QJsonValue& v) { return v.isDouble() ? v.toDouble() : 0; }
// Frames 0, 1, 2, 1 repeating.
int objCycle(long long v) {
    // The low two bits give 0 to 3 for negative values as well: -1 becomes 3, which shows frame 1.
    const int f = int(v & 3);
    return f == 3 ? 1 : f;
}
// A missing key gives an empty object, so nested lookups can be chained without checks.
QJsonObject objMap(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toObject(); }

}  // namespace

// The first matching kind draws its frame, then its details over it; an unknown kind draws
// nothing. No counter is kept here between calls: motion is worked out afresh from t, the object's
// fields and the live data.
void OfficePainter::_object(const OObj& o, const OfficeEnv& env, const OSim& sim, double t) {
    const QString& k = o.kind;
    const double x = o.x, y = o.y;
    if (k == u"arcade"_s) {
        const QJsonObject game = o.room ? sim.games.value(o.room->key) : QJsonObject();
        const bool fireworks = game.value(QLatin1String("fireworks")) == QJsonValue(true);
        // Players keep the screen lit. Fireworks alone make it blink, lit for t from 0 to 0.5 and
        // dark from 0.5 to 1.
        const bool lit = objNum(game.value(QLatin1String("players"))) > 0 || (fireworks && objFloor(2 * t) % 2 == 0);
        _spr(QStringLiteral("arcade:") + objKeyPart(o.color) + (lit ? QStringLiteral(":1") : QStringLiteral(":0")), x, y);
        // The dot steps from x + 7 to x + 12 and starts over. An unlit cabinet instead shows a
        // faint line for 2 units of t in every 14, with x shifting the moment from one cabinet to
        // another.
        if (lit) _rect(x + 7 + objMod(objFloor(6 * t), 6), y + 14, 2, 2, 0xFFFFFFFFu);
        else if (objMod(objFloor(t / 2 + x), 7) == 0) _rect(x + 7, y + 18, 10, 1, 0x59788CC8u);
    } else if (k == u"desk"_s) {
        _spr(o.deskImg && *o.deskImg == u"deskDark"_s ? QStringLiteral("deskDark") : QStringLiteral("desk"), x, y);
    } else if (k == u"monitor"_s) {
        OfficeWallItems(*this).monitor(o, t);
    } else if (k == u"chair"_s) {
        // The mask keeps the frame in 0 to 7: 8 wraps to 0 and -1 to 7.
        _spr(QStringLiteral("chair:") + (o.color ? *o.color : QStringLiteral("#3b4a6b")) + u':' +
                 QString::number(objFloor(o.frame) & 7),
             x, y);
    } else if (k == u"plant"_s) {
        const int f = objCycle(objFloor(1.2 * t + o.phase));
        _spr(QStringLiteral("plant:") + o.species.value_or(QStringLiteral("monstera")) + u':' + QString::number(f), x, y);
    } else if (k == u"bookshelf"_s || k == u"cabinet"_s || k == u"roundTable"_s || k == u"coffee"_s || k == u"fridge"_s ||
               k == u"workbench"_s || k == u"shelfRack"_s || k == u"ashtray"_s || k == u"planter"_s || k == u"clientDesk"_s ||
               k == u"locker"_s) {
        // Here the kind itself is the frame key, so a kind added to this list needs a frame of
        // exactly that name.
        _spr(k, x, y);
    } else if (k == u"toolcart"_s) {
        _spr(QStringLiteral("toolCart"), x, y);
    } else if (k == u"printer"_s) {
        _spr(QStringLiteral("printer"), x - 4, y - 4);
        if (o.printing > 0) {
            // The sheet grows upwards as printing falls from 1 to 0, while its lower edge stays at
            // y + 8. At 0.25, s is 4.5: the top is at y + 1.5 and the height is 6.5.
            const double s = (1 - o.printing) * 6;
            _rect(x + 2, y + 6 - s, 12, s + 2, 0xFFFFFFFFu);
        }
    } else if (k == u"rack"_s) {
        _spr(QStringLiteral("rack"), x, y);
        std::optional<double> s;
        if (in_ && in_->layer) s = in_->layer->rackState(&o);
        // -1 and -2 are states, not loads: both show the plate without the blinking lights, and -2
        // adds a red pixel. They must be caught before the clamp below turns them into a load of
        // 0.05.
        if (s && (*s == -1 || *s == -2)) {
            if (*s == -2) _p1(x + 3, y + 4, _cc(QStringLiteral("#ff5e5e")));
            _benchPlate(o);
            return;
        }
        double load = 0;
        if (s) {
            load = std::max(*s, 0.05);
            _benchPlate(o);
        } else {
            // A rack without a state of its own takes the common load: 40 percent becomes 0.4, and
            // missing metrics give 0.
            load = objNum(objMap(sim.live, "metrics").value(QLatin1String("load_percent"))) / 100;
        }
        // The rack's position goes into each light's speed, so racks at different places need not
        // blink alike.
        const long long base = (long long)std::round(x);
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 3; ++j) {
                const long long a = 3 * i + j + base;
                // Load makes the lights both quicker and more often lit: from 0 to 1 the base rate
                // rises from 4 to 14 and the threshold falls from 0.2 to -0.3.
                const bool on = std::sin((10 * load + 4) * t * (0.3 * double(objMod(a, 5)) + 1) + 2.1 * i + j) > 0.2 - 0.5 * load;
                // Red needs a lit light in the last column, on rows 0, 3 or 6, with the load above
                // 0.85.
                const quint32 c = !on ? 0xFF1C3A26u : (j == 2 && load > 0.85 && i % 3 == 0) ? 0xFFFF5E5Eu : 0xFF5AF27Au;
                _p1(x + 3 + 2 * j, y + 4 + 4 * i, c);
            }
    } else if (k == u"sofa"_s) {
        _spr(QStringLiteral("sofa:") + objKeyPart(o.color) + u':' + objKeyPart(o.w), x, y);
    } else if (k == u"counter"_s) {
        _spr(QStringLiteral("counter:") + objKeyPart(o.w), x, y);
    } else if (k == u"vending"_s) {
        _spr(QStringLiteral("vending"), x - 1, y);
    } else if (k == u"cooler"_s) {
        _spr(QStringLiteral("cooler"), x + 2, y);
    } else if (k == u"machine"_s) {
        _spr(o.flip ? QStringLiteral("machineF") : QStringLiteral("machine"), x, y);
    } else if (k == u"pallet"_s) {
        _spr(QStringLiteral("pallet"), x - 2, y);
    } else if (k == u"gpu"_s) {
        _spr(QStringLiteral("gpu"), x - 4, y);
        const double calls = objNum(objMap(objMap(objMap(sim.live, "ai_usage"), "groups"), "ovik").value(QLatin1String("calls_1h")));
        // With calls in the last hour the bar swings between the two colours, x shifting its
        // phase; otherwise it rests at 0.15 of the way.
        const double u = calls > 0 ? (std::sin(5 * t + x) + 1) / 2 : 0.15;
        _rect(x - 2, y + 25, 20, 1, _cc(mix(u"#2a2f3d", u"#b9a6ff", u)));
    } else if (k == u"conveyor"_s) {
        _spr(QStringLiteral("conv:") + objKeyPart(o.w), x, y);
        double r = 1.2;
        if (o.room && o.room->key == u"cron"_s) {
            const QJsonObject m = objMap(sim.live, "metrics");
            // The belt follows recent jobs, capped at 3, plus 1 while any runs: 20 recent and one
            // running give 3, or 42 pixels per unit of t. With neither, it stands still.
            r = std::min(objNum(m.value(QLatin1String("cron_recent"))) / 10, 3.0) +
                (objNum(m.value(QLatin1String("cron_running"))) > 0 ? 1 : 0);
        }
        const double off = objFmod(14 * r * t, 18);
        const double width = o.w.value_or(32);
        // Boxes lie 18 apart, starting one gap before the belt so that new ones enter on the left.
        // The test below keeps each 8-pixel box within the belt: with width 32 and off 5, those at
        // 5 and 23 are drawn and the one at -13 is not.
        for (double p = off - 18; p < width; p += 18) {
            if (p > 0 && p < width - 8) {
                _rect(x + p, y - 3, 8, 6, 0xFFC9A06Au);
                _rect(x + p, y - 3, 8, 1, 0xFFE2C28Eu);
            }
        }
    } else if (k == u"meetingTable"_s) {
        _spr(QStringLiteral("mt:") + objKeyPart(o.w) + u':' + objKeyPart(o.h), x, y);
    } else if (k == u"longTable"_s) {
        _spr(QStringLiteral("lt:") + objKeyPart(o.w), x, y);
    } else if (k == u"bench"_s) {
        _spr(QStringLiteral("bn:") + objKeyPart(o.w), x, y);
    } else if (k == u"tree"_s) {
        _spr(QStringLiteral("tree:") + QString::number(objCycle(objFloor(0.6 * t + o.phase))), x, y);
    } else if (k == u"lamp"_s) {
        _spr(QStringLiteral("lamp"), x, y);
        if (env.darkness > 0.25) _rect(x + 3, y + 5, 6, 2, 0xFFFFF7D0u);
    } else if (k == u"booth"_s) {
        _spr(QStringLiteral("booth"), x, y);
        _text(QStringLiteral("TENKO"), x + 13, y + 1, 0xFFFFFFFFu);
    } else if (k == u"flag"_s) {
        _spr(QStringLiteral("flag:") + QString::number(objFloor(1.6 * t) & 3), x, y);
    } else if (k == u"dockBuilding"_s) {
        const double w = o.w.value_or(32);
        _rect(x, y, w, 6, 0xFF3B3F4Au);
        _rect(x, y + 6, w, 58, 0xFF8D93A0u);
        _rect(x, y + 6, w, 2, 0xFFA7AFBCu);
        // The doors stand at fixed world x positions; only their height follows the building.
        for (double dx : {768.0, 896.0, 1024.0}) _spr(QStringLiteral("dockDoor:0"), dx, y + 8);
        _text(QStringLiteral("UKEIRE"), x + 6, y + 42, 0xFF2B2F3Bu);
    } else if (k == u"fabmachine"_s) {
        const QString fam = o.fam.value_or(QStringLiteral("generic"));
        _spr(QStringLiteral("fab:") + fam, x, y);
        const bool running = o.stationRoom && o.stationRoom->workers > 0;
        if (running) {
            if (fam == u"saw"_s) {
                // Three sparks 8 apart wrap within 24 pixels: at t = 0.5 they are at 20, 4 and 12.
                for (int i = 0; i < 3; ++i) _rect(x + 13 + objFmod(8 * i + 40 * t, 24), y + 12, 3, 1, 0xFFFFFFFFu);
            } else if (fam == u"drill"_s) {
                _rect(x + 16, y + 13 + (objFloor(6 * t) & 3), 3, 7, 0xFFE8EEF4u);
            } else if (fam == u"brake"_s) {
                // The absolute sine brings the bar down by up to 4 pixels and back, never above
                // its rest position.
                _rect(x + 6, y + 17 + 4 * std::abs(std::sin(1.6 * t)), 36, 2, 0xFFE8EEF4u);
            } else if (fam == u"press"_s) {
                _rect(x + 21, y + 15 + 4 * std::abs(std::sin(1.6 * t)), 6, 2, 0xFFE8EEF4u);
            } else if (fam == u"generic"_s) {
                _rect(x + 7, y + 26 - (objFloor(6 * t) & 7), 20, 1, _cc(QStringLiteral("rgba(120,220,255,.6)")));
            }
        }
        // The lamp blinks for any running machine, including a family with no moving part above.
        _rect(x + 44, y + 30, 2, 2, running ? (objFloor(6 * t) % 2 != 0 ? 0xFF5AF27Au : 0xFF2FBF55u) : 0xFF3A4A3Eu);
    } else if (k == u"andon"_s) {
        _spr(QStringLiteral("andon"), x, y);
        const QJsonObject counts = o.stationRoom && o.stationRoom->counts ? *o.stationRoom->counts : QJsonObject();
        const double problem = objNum(counts.value(QLatin1String("problem")));
        const double paused = objNum(counts.value(QLatin1String("paused")));
        const double running = objNum(counts.value(QLatin1String("running")));
        const quint32 red = problem > 0 ? (objFloor(2.4 * t) % 2 != 0 ? 0xFFFF4D4Du : 0xFFA83232u) : 0xFF4A2A2Au;
        // Amber gives way to both other lamps, while red and green can show together: 1 problem, 2
        // paused and 3 running give blinking red, dark amber and lit green.
        const quint32 amber = (problem <= 0 && paused > 0 && !(running > 0)) ? 0xFFFFC23Du : 0xFF4A3F22u;
        const quint32 green = running > 0 ? 0xFF5AF27Au : 0xFF24402Cu;
        _rect(x + 3, y + 1, 4, 3, red);
        _rect(x + 3, y + 5, 4, 3, amber);
        _rect(x + 3, y + 9, 4, 3, green);
    } else if (k == u"wip"_s) {
        _rect(x, y + 14, 32, 3, 0xFFA0773Fu);
        const QJsonObject counts = o.stationRoom && o.stationRoom->counts ? *o.stationRoom->counts : QJsonObject();
        // At most six crates are shown, two rows of three: 5 waiting and 4 paused still give 6.
        const int n = std::min(int(objNum(counts.value(QLatin1String("waiting"))) + objNum(counts.value(QLatin1String("paused")))), 6);
        QString colour = QStringLiteral("#9aa3b0");
        if (o.stationRoom && o.stationRoom->station) {
            const QJsonValue c = o.stationRoom->station->value(QLatin1String("color"));
            if (c.isString()) colour = c.toString();
        }
        QString key = QStringLiteral("wip:") + colour;
        // A station colour with no frame in the atlas falls back to the grey crate.
        if (in_ && in_->frames && !in_->frames->contains(key)) key = QStringLiteral("wip:#9aa3b0");
        // Rows fill from the left and stack upwards: crate 4 lands at x + 11, y - 2.
        for (int i = 0; i < n; ++i) _spr(key, x + 1 + 10 * (i % 3), y + 6 - 8 * (i / 3));
    }
}

}  // namespace quilta::office
