// The painter's primitives (sprites, fills, pixel text, lines, clocks) and the items of doors,
// characters, bench plates and placed objects: their atlas frames and the animated details drawn
// on them.
#include "office/view/office_painter.h"
#include "office/view/painter_statics.h"
#include "office/view/painter_walls.h"

#include "office/art/char_art.h"
#include "office/art/office_color.h"
#include "office/art/pixel_text.h"
#include "office/live/live_layer.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"

#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace quilta::office {

namespace {

// Halves away from zero.
double roundAway(double v) { return std::round(v); }

QString colourOr(const std::optional<QString>& c, const char* fallback) {
    return c ? *c : QString::fromLatin1(fallback);
}


// Anything but a JSON number, a missing value included, counts as 0.
double numberOf(const QJsonValue& v) { return v.isDouble() ? v.toDouble() : 0; }

}  // namespace

// Parses each colour text once and keeps the word. A text `pxColor` throws on is cached as opaque
// grey, so a bad colour neither stops the painting nor is parsed again at the next use.
quint32 officeColourWord(const QString& text) {
    static QHash<QString, quint32> cache;
    const auto it = cache.constFind(text);
    if (it != cache.constEnd()) return *it;
    quint32 word = 0xFF999999u;
    try {
        word = pxColor(text);
    } catch (...) {
        word = 0xFF999999u;
    }
    // Bounds the cache when colour texts keep changing: it is emptied as a whole and fills again
    // from the texts still in use.
    if (cache.size() >= 4096) cache.clear();
    cache.insert(text, word);
    return word;
}

// Merges objects and doors into one list by rising depth. The entries point into `world`, so the
// list holds only while its objects and doors stay where they are.
std::vector<OStatic> officeStaticDepth(OWorld& world) {
    struct Entry {
        double depth;
        size_t order;
        OStatic s;
    };
    std::vector<Entry> all;
    size_t i = 0;
    for (OObj& o : world.objs) all.push_back({o.depth, i++, OStatic{o.depth, &o, nullptr}});
    // Door numbers start far above the object numbers, so at equal depth an object comes before a
    // door.
    i = 100000;
    for (ODoor& d : world.doors) all.push_back({d.depth, i++, OStatic{d.depth, nullptr, &d}});
    std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.order < b.order;
    });
    std::vector<OStatic> out;
    out.reserve(all.size());
    for (const Entry& e : all) out.push_back(e.s);
    return out;
}

// The live layer is not required here, which is why the code that reads `in_->layer` checks it
// first.
bool OfficePainter::ready(const OfficePaintInput& in) {
    return in.world && in.sim && in.frames && in.atlas && !in.atlas->empty() && in.bg && !in.bg->isNull();
}

void OfficePainter::sprite(const QString& key, double x, double y, quint32 argb) {
    items.push_back(OfficePaintItem{x, y, key, argb, 0, 0});
}

void OfficePainter::rect(double x, double y, double w, double h, quint32 argb) {
    // Written as a negated comparison so that a NaN size is dropped too, along with zero and
    // negative ones.
    if (!(w > 0) || !(h > 0)) return;
    static const QString white = QStringLiteral("white");
    // The fill is cut into pieces of at most 64 by 64: a width of 150 becomes 64, 64 and 22.
    for (double py = 0; py < h; py += 64) {
        const double ph = std::min(64.0, h - py);
        for (double px = 0; px < w; px += 64) {
            const double pw = std::min(64.0, w - px);
            items.push_back(OfficePaintItem{x + px, y + py, white, argb, pw, ph});
        }
    }
}

void OfficePainter::line(double x0, double y0, int x1, int y1, const QString& colour) {
    const quint32 c = officeColourWord(colour);
    // One step per pixel of the longer axis leaves no gaps. From (0,0) to (4,2) there are 4 steps,
    // and the pixels are (0,0), (1,1), (2,1), (3,2) and (4,2).
    const int steps = int(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0))));
    // Start and end coincide: a single pixel, and no division by zero steps below.
    if (steps <= 0) {
        pixel(roundAway(x0), roundAway(y0), c);
        return;
    }
    for (int i = 0; i <= steps; ++i)
        pixel(roundAway(x0 + (x1 - x0) * i / steps), roundAway(y0 + (y1 - y0) * i / steps), c);
}

// Each glyph is a 15-bit mask of 3 columns by 5 rows, read row by row from the top left: bit 7 is
// column 1, row 2, the centre. Characters advance by 4, which leaves a gap of one pixel. The loop
// runs over the upper-cased text, which can be longer than the one passed in.
void OfficePainter::text(const QString& text, double x, double y, quint32 argb) {
    const QString up = text.toUpper();
    for (qsizetype k = 0; k < up.size(); ++k) {
        const quint16 mask = pixelGlyph(up.at(k).unicode());
        for (int j = 0; j < 15; ++j)
            if (mask & (1u << j)) pixel(x + 4 * k + j % 3, y + j / 3, argb);
    }
}

void OfficePainter::clock(int r, int hour, int minute, int second, double cx, double cy) {
    const auto hand = [&](double angle, double length, const QString& colour) {
        // Angle 0 points up and grows clockwise, hence sine for x and minus cosine for y, as y
        // runs downwards.
        line(cx, cy, int(roundAway(cx + std::sin(angle) * length)), int(roundAway(cy - std::cos(angle) * length)), colour);
    };
    static const QString dark = QStringLiteral("#2b2f3b");
    // The hour hand moves on with the minutes: 15:30 gives (3 + 0.5) / 12 of a turn, 105 degrees.
    hand(((hour % 12) + minute / 60.0) / 12 * 2 * M_PI, 0.5 * r, dark);
    hand((minute + second / 60.0) / 60 * 2 * M_PI, 0.8 * r, dark);
    hand(second / 60.0 * 2 * M_PI, 0.85 * r, QStringLiteral("#d64545"));
}

// A door of a kind other than "h" is one pane that gets shorter as it opens: 18 high at `open` 0
// and 3 high at 1. An "h" door has two panes that slide apart.
void OfficePainter::door(const ODoor& d) {
    if (d.kind != QLatin1String("h")) {
        rect(d.x + 5, d.y - 1, 6, roundAway((1 - d.open * 0.85) * 18), officeColourWord(QStringLiteral("rgba(160,210,232,.55)")));
        rect(d.x + 5, d.y - 1, 6, 1, officeColourWord(QStringLiteral("#e8f6ff")));
        return;
    }
    const double half = d.w / 2;
    // With a width of 32 and `open` at 1, each half of 16 moves outwards by 15.
    const double shift = roundAway(half * d.open * 0.92);
    const double paneTop = d.y - 10;
    const auto pane = [&](double l, double width) {
        if (width <= 0) return;
        // Clipping to one pixel beyond the doorway hides the part of a pane that has slid into the
        // wall. In the fully open door of width 32, a strip 2 wide stays visible at each side.
        const double a = std::max(l, d.x - 1);
        const double b = std::min(l + width, d.x + d.w + 1);
        if (b <= a) return;
        rect(a, paneTop, b - a, 24, officeColourWord(QStringLiteral("rgba(160,210,232,.5)")));
        rect(a, paneTop, b - a, 1, officeColourWord(QStringLiteral("#e8f6ff")));
    };
    pane(d.x - shift, half);
    pane(d.x + half + shift, half);
    rect(d.x - 3, d.y - 12, d.w + 6, 2, officeColourWord(QStringLiteral("#5a5464")));
    pixel(d.x + d.w / 2, d.y - 14, officeColourWord(d.open > 0.05 ? QStringLiteral("#5af27a") : QStringLiteral("#ff9f43")));
}

void OfficePainter::actor(const OActor& a) {
    QString id;
    if (a.charId) id = *a.charId;
    else id = (a.kind == QLatin1String("agent") ? QStringLiteral("a") : QStringLiteral("p")) + QString::number(a.id);
    const int frame = charPoseIndex(a.dir, a.pose, a.walkFrame, a.poseFlip);
    sprite(QStringLiteral("ch:") + id + u':' + QString::number(frame), roundAway(a.x - 8), roundAway(a.y - 25));
    // The chair is added after the figure, so it comes later in the item list than the person
    // sitting on it. Its fallback colour matches the one `object` uses for chairs.
    if (a.seated && a.chair)
        sprite(QStringLiteral("chair:") + colourOr(a.chair->color, "#3b4a6b") + QStringLiteral(":4"), a.chair->x, a.chair->y);
}

void OfficePainter::benchPlate(const OObj& rack) {
    if (!in_ || !in_->layer) return;
    for (const OLiveBench& b : in_->layer->benches) {
        // A bench with several racks gets its plate on the first one only. The match is by
        // address, so `rack` must be the very object the layer points to, not a copy.
        if (!b.machine || b.racks.empty() || b.racks.front() != &rack) continue;
        const QJsonObject& m = *b.machine;
        // Long labels would run over the neighbouring racks: at most 32 characters.
        const QString label = m.value(QLatin1String("label")).toVariant().toString().toUpper().left(32);
        // Four pixels per character plus 4 for the margins: ten characters give 44. The label is
        // upper-cased before it is cut, so the width counts the same characters that `text` draws.
        rect(rack.x, rack.y - 8, 4 * label.size() + 4, 7, officeColourWord(QStringLiteral("rgba(12,16,28,.86)")));
        // Only a JSON `true` counts as online; a missing value or a number shows the machine as
        // offline, and the offline grey wins over any use.
        const bool online = m.value(QLatin1String("online")) == QJsonValue(true);
        const double used = numberOf(m.value(QLatin1String("build")).toObject().value(QLatin1String("used"))) +
                            numberOf(m.value(QLatin1String("emu")).toObject().value(QLatin1String("used")));
        const char* colour = !online ? "#8a8f9c" : used > 0 ? "#ffd08a" : "#9fe7b5";
        text(label, rack.x + 2, rack.y - 7, officeColourWord(QLatin1String(colour)));
    }
}

// ---- the items of one placed object: its atlas frame and the animated details drawn on it

// Kinds are compared with literals of known length: no length count at every comparison.
using namespace Qt::Literals::StringLiterals;

namespace {

long long objFloor(double v) { return (long long)std::floor(v); }
// C++ keeps the sign of the dividend in `%`; this result is never negative for a positive `m`: -1
// modulo 7 gives 6.
long long objMod(long long a, long long m) { return ((a % m) + m) % m; }
double objFmod(double a, double m) { return a - m * std::floor(a / m); }
// A missing part is spelled "null" within the frame key, as in "sofa:null:32".
QString objKeyPart(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }
QString objKeyPart(const std::optional<int>& v) { return v ? QString::number(*v) : QStringLiteral("null"); }
double objNum(const QJsonValue& v) { return v.isDouble() ? v.toDouble() : 0; }
// Frames 0, 1, 2, 1 repeating.
int objCycle(long long v) {
    const int f = int(v & 3);
    return f == 3 ? 1 : f;
}
QJsonObject objMap(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toObject(); }

}  // namespace

// Adds the items of one object, chosen by its kind; a kind without a branch adds nothing. The
// moving details are computed from `t` and the current data, without state kept between calls. The
// order matters within a branch: the frame goes in first, the details over it.
void OfficePainter::object(const OObj& o, const OfficeEnv& env, const OSim& sim, double t) {
    const QString& k = o.kind;
    const double x = o.x, y = o.y;
    if (k == u"arcade"_s) {
        const QJsonObject game = o.room ? sim.games.value(o.room->key) : QJsonObject();
        const bool fireworks = game.value(QLatin1String("fireworks")) == QJsonValue(true);
        // Players keep the machine lit steadily. Fireworks alone make it blink: lit while `t` is
        // in 0 to 0.5, dark from 0.5 to 1.
        const bool lit = objNum(game.value(QLatin1String("players"))) > 0 || (fireworks && objFloor(2 * t) % 2 == 0);
        sprite(QStringLiteral("arcade:") + objKeyPart(o.color) + (lit ? QStringLiteral(":1") : QStringLiteral(":0")), x, y);
        if (lit) rect(x + 7 + objMod(objFloor(6 * t), 6), y + 14, 2, 2, 0xFFFFFFFFu);
        else if (objMod(objFloor(t / 2 + x), 7) == 0) rect(x + 7, y + 18, 10, 1, 0x59788CC8u);
    } else if (k == u"desk"_s) {
        sprite(o.deskImg && *o.deskImg == u"deskDark"_s ? QStringLiteral("deskDark") : QStringLiteral("desk"), x, y);
    } else if (k == u"monitor"_s) {
        OfficeWallItems(*this).monitor(o, t);
    } else if (k == u"chair"_s) {
        sprite(QStringLiteral("chair:") + (o.color ? *o.color : QStringLiteral("#3b4a6b")) + u':' +
                 QString::number(objFloor(o.frame) & 7),
             x, y);
    } else if (k == u"plant"_s) {
        const int f = objCycle(objFloor(1.2 * t + o.phase));
        sprite(QStringLiteral("plant:") + o.species.value_or(QStringLiteral("monstera")) + u':' + QString::number(f), x, y);
    } else if (k == u"bookshelf"_s || k == u"cabinet"_s || k == u"roundTable"_s || k == u"coffee"_s || k == u"fridge"_s ||
               k == u"workbench"_s || k == u"shelfRack"_s || k == u"ashtray"_s || k == u"planter"_s || k == u"clientDesk"_s ||
               k == u"locker"_s) {
        // For these kinds the frame key is the kind itself; the tool cart below is spelled
        // differently in its key.
        sprite(k, x, y);
    } else if (k == u"toolcart"_s) {
        sprite(QStringLiteral("toolCart"), x, y);
    } else if (k == u"printer"_s) {
        sprite(QStringLiteral("printer"), x - 4, y - 4);
        if (o.printing > 0) {
            // The sheet's lower edge stays at y + 8 while its top rises: `printing` at 1 gives a
            // height of 2, at 0.5 a height of 5.
            const double s = (1 - o.printing) * 6;
            rect(x + 2, y + 6 - s, 12, s + 2, 0xFFFFFFFFu);
        }
    } else if (k == u"rack"_s) {
        sprite(QStringLiteral("rack"), x, y);
        std::optional<double> s;
        if (in_ && in_->layer) s = in_->layer->rackState(&o);
        // States -1 and -2 show the rack without its lights, -2 with a red dot added. Other states
        // are a load, and a rack without a state takes the load of the server metrics.
        if (s && (*s == -1 || *s == -2)) {
            if (*s == -2) pixel(x + 3, y + 4, officeColourWord(QStringLiteral("#ff5e5e")));
            benchPlate(o);
            return;
        }
        double load = 0;
        if (s) {
            load = std::max(*s, 0.05);
            benchPlate(o);
        } else {
            load = objNum(objMap(sim.live, "metrics").value(QLatin1String("load_percent"))) / 100;
        }
        const long long base = (long long)std::round(x);
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 3; ++j) {
                const long long a = 3 * i + j + base;
                // A higher load makes the lights flicker faster and stay on longer: the threshold
                // falls from 0.2 at load 0 to -0.3 at load 1. The factor from `a` gives the lights
                // different rates, and `base` varies them between racks.
                const bool on = std::sin((10 * load + 4) * t * (0.3 * double(objMod(a, 5)) + 1) + 2.1 * i + j) > 0.2 - 0.5 * load;
                // Red appears only in the third column, on rows 0, 3 and 6, and only above a load
                // of 0.85.
                const quint32 c = !on ? 0xFF1C3A26u : (j == 2 && load > 0.85 && i % 3 == 0) ? 0xFFFF5E5Eu : 0xFF5AF27Au;
                pixel(x + 3 + 2 * j, y + 4 + 4 * i, c);
            }
    } else if (k == u"sofa"_s) {
        sprite(QStringLiteral("sofa:") + objKeyPart(o.color) + u':' + objKeyPart(o.w), x, y);
    } else if (k == u"counter"_s) {
        sprite(QStringLiteral("counter:") + objKeyPart(o.w), x, y);
    } else if (k == u"vending"_s) {
        sprite(QStringLiteral("vending"), x - 1, y);
    } else if (k == u"cooler"_s) {
        sprite(QStringLiteral("cooler"), x + 2, y);
    } else if (k == u"machine"_s) {
        sprite(o.flip ? QStringLiteral("machineF") : QStringLiteral("machine"), x, y);
    } else if (k == u"pallet"_s) {
        sprite(QStringLiteral("pallet"), x - 2, y);
    } else if (k == u"gpu"_s) {
        sprite(QStringLiteral("gpu"), x - 4, y);
        const double calls = objNum(objMap(objMap(objMap(sim.live, "ai_usage"), "groups"), "ovik").value(QLatin1String("calls_1h")));
        // Without calls in the data the strip keeps a steady tint; with calls it pulses, shifted
        // by `x`.
        const double u = calls > 0 ? (std::sin(5 * t + x) + 1) / 2 : 0.15;
        rect(x - 2, y + 25, 20, 1, officeColourWord(mix(u"#2a2f3d", u"#b9a6ff", u)));
    } else if (k == u"conveyor"_s) {
        sprite(QStringLiteral("conv:") + objKeyPart(o.w), x, y);
        double r = 1.2;
        if (o.room && o.room->key == u"cron"_s) {
            const QJsonObject m = objMap(sim.live, "metrics");
            // In the cron room the belt follows the jobs: 12 recent ones and one running give 1.2
            // + 1 = 2.2. With neither, the belt stands still.
            r = std::min(objNum(m.value(QLatin1String("cron_recent"))) / 10, 3.0) +
                (objNum(m.value(QLatin1String("cron_running"))) > 0 ? 1 : 0);
        }
        const double off = objFmod(14 * r * t, 18);
        const double width = o.w.value_or(32);
        // Starts one spacing before the belt so that boxes enter at its left end, and draws only
        // those that lie wholly on it. With width 32 and offset 10, p is -8, 10 and 28, and only
        // the box at 10 is drawn.
        for (double p = off - 18; p < width; p += 18) {
            if (p > 0 && p < width - 8) {
                rect(x + p, y - 3, 8, 6, 0xFFC9A06Au);
                rect(x + p, y - 3, 8, 1, 0xFFE2C28Eu);
            }
        }
    } else if (k == u"meetingTable"_s) {
        sprite(QStringLiteral("mt:") + objKeyPart(o.w) + u':' + objKeyPart(o.h), x, y);
    } else if (k == u"longTable"_s) {
        sprite(QStringLiteral("lt:") + objKeyPart(o.w), x, y);
    } else if (k == u"bench"_s) {
        sprite(QStringLiteral("bn:") + objKeyPart(o.w), x, y);
    } else if (k == u"tree"_s) {
        sprite(QStringLiteral("tree:") + QString::number(objCycle(objFloor(0.6 * t + o.phase))), x, y);
    } else if (k == u"lamp"_s) {
        sprite(QStringLiteral("lamp"), x, y);
        if (env.darkness > 0.25) rect(x + 3, y + 5, 6, 2, 0xFFFFF7D0u);
    } else if (k == u"booth"_s) {
        sprite(QStringLiteral("booth"), x, y);
        text(QStringLiteral("TENKO"), x + 13, y + 1, 0xFFFFFFFFu);
    } else if (k == u"flag"_s) {
        sprite(QStringLiteral("flag:") + QString::number(objFloor(1.6 * t) & 3), x, y);
    } else if (k == u"dockBuilding"_s) {
        const double w = o.w.value_or(32);
        rect(x, y, w, 6, 0xFF3B3F4Au);
        rect(x, y + 6, w, 58, 0xFF8D93A0u);
        rect(x, y + 6, w, 2, 0xFFA7AFBCu);
        // These x positions are absolute, not relative to the object: moving the building leaves
        // its doors where they are.
        for (double dx : {768.0, 896.0, 1024.0}) sprite(QStringLiteral("dockDoor:0"), dx, y + 8);
        text(QStringLiteral("UKEIRE"), x + 6, y + 42, 0xFF2B2F3Bu);
    } else if (k == u"fabmachine"_s) {
        const QString fam = o.fam.value_or(QStringLiteral("generic"));
        sprite(QStringLiteral("fab:") + fam, x, y);
        const bool running = o.stationRoom && o.stationRoom->workers > 0;
        if (running) {
            if (fam == u"saw"_s) {
                // Three dashes 8 apart share a run of 24, so they stay evenly spaced as they wrap
                // round.
                for (int i = 0; i < 3; ++i) rect(x + 13 + objFmod(8 * i + 40 * t, 24), y + 12, 3, 1, 0xFFFFFFFFu);
            } else if (fam == u"drill"_s) {
                rect(x + 16, y + 13 + (objFloor(6 * t) & 3), 3, 7, 0xFFE8EEF4u);
            } else if (fam == u"brake"_s) {
                rect(x + 6, y + 17 + 4 * std::abs(std::sin(1.6 * t)), 36, 2, 0xFFE8EEF4u);
            } else if (fam == u"press"_s) {
                rect(x + 21, y + 15 + 4 * std::abs(std::sin(1.6 * t)), 6, 2, 0xFFE8EEF4u);
            } else if (fam == u"generic"_s) {
                // The line climbs from y + 26 to y + 19 in eight steps and then starts again at
                // the bottom. A family not named in this chain shows only the status lamp below.
                rect(x + 7, y + 26 - (objFloor(6 * t) & 7), 20, 1, officeColourWord(QStringLiteral("rgba(120,220,255,.6)")));
            }
        }
        rect(x + 44, y + 30, 2, 2, running ? (objFloor(6 * t) % 2 != 0 ? 0xFF5AF27Au : 0xFF2FBF55u) : 0xFF3A4A3Eu);
    } else if (k == u"andon"_s) {
        sprite(QStringLiteral("andon"), x, y);
        const QJsonObject counts = o.stationRoom && o.stationRoom->counts ? *o.stationRoom->counts : QJsonObject();
        const double problem = objNum(counts.value(QLatin1String("problem")));
        const double paused = objNum(counts.value(QLatin1String("paused")));
        const double running = objNum(counts.value(QLatin1String("running")));
        const quint32 red = problem > 0 ? (objFloor(2.4 * t) % 2 != 0 ? 0xFFFF4D4Du : 0xFFA83232u) : 0xFF4A2A2Au;
        // Amber needs paused work with no problem and nothing running, while red and green are
        // independent. One problem, two paused and one running give a blinking red, a dim amber
        // and a lit green.
        const quint32 amber = (problem <= 0 && paused > 0 && !(running > 0)) ? 0xFFFFC23Du : 0xFF4A3F22u;
        const quint32 green = running > 0 ? 0xFF5AF27Au : 0xFF24402Cu;
        rect(x + 3, y + 1, 4, 3, red);
        rect(x + 3, y + 5, 4, 3, amber);
        rect(x + 3, y + 9, 4, 3, green);
    } else if (k == u"wip"_s) {
        rect(x, y + 14, 32, 3, 0xFFA0773Fu);
        const QJsonObject counts = o.stationRoom && o.stationRoom->counts ? *o.stationRoom->counts : QJsonObject();
        // At most six boxes, two rows of three: 3 waiting and 5 paused still show 6.
        const int n = std::min(int(objNum(counts.value(QLatin1String("waiting"))) + objNum(counts.value(QLatin1String("paused")))), 6);
        QString colour = QStringLiteral("#9aa3b0");
        if (o.stationRoom && o.stationRoom->station) {
            const QJsonValue c = o.stationRoom->station->value(QLatin1String("color"));
            if (c.isString()) colour = c.toString();
        }
        QString key = QStringLiteral("wip:") + colour;
        // A station colour without a frame of its own falls back to the grey box.
        if (in_ && in_->frames && !in_->frames->contains(key)) key = QStringLiteral("wip:#9aa3b0");
        // The second row lies 8 above the first: box 4 goes to x + 11, y - 2.
        for (int i = 0; i < n; ++i) sprite(key, x + 1 + 10 * (i % 3), y + 6 - 8 * (i / 3));
    }
}

}  // namespace quilta::office
