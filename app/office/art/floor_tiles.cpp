#include "office/art/floor_tiles.h"

#include <cmath>
#include <unordered_map>

namespace quilta::office {
namespace {

// Draws the tile of one kind; r() is the tile's generator, drawn in the written order.
class FloorTilePainter {
public:
    FloorTilePainter(Px& px, const QString& c, int pattern, ARng rng) : px_(px), c_(c), pattern_(pattern), rng_(rng) {}

    double r() { return rng_.next(); }
    int r16() { return int(std::floor(r() * 16)); }

    void noise(const QString& c, double amount, int count) {
        for (int i = 0; i < count; ++i) {
            const int x = r16();
            const int y = r16();
            const double v = r();
            P1(px_, x, y, shade(c, (v - 0.5) * amount));
        }
    }

    void wood() {
        for (int i = 0; i < 4; ++i) {
            const QString p = shade(c_, (r() - 0.5) * 0.16);
            R(px_, 0, 4 * i, 16, 4, p);
            R(px_, 0, 4 * i + 3, 16, 1, shade(p, -0.2));
            R(px_, 0, 4 * i, 16, 1, shade(p, 0.08));
            R(px_, (pattern_ + i) % 2 == 1 ? 15 : 7, 4 * i, 1, 3, shade(p, -0.28));
            const QString grain = shade(p, -0.1);
            for (int k = 0; k < 3; ++k) {
                const int x = r16();
                const int y = 4 * i + 1 + int(std::floor(r() * 2));
                P1(px_, x, y, grain);
            }
        }
    }

    void carpet() {
        R(px_, 0, 0, 16, 16, c_);
        const QString dot = shade(c_, 0.05);
        for (int y = 0; y < 16; y += 2)
            for (int x = (y / 2) % 2; x < 16; x += 2) P1(px_, x, y, dot);
        noise(c_, 0.18, 18);
    }

    void tile() {
        const QString s = shade(c_, -0.08);
        R(px_, 0, 0, 16, 16, c_);
        R(px_, 8, 0, 8, 8, s);
        R(px_, 0, 8, 8, 8, s);
        const QString grout = shade(c_, -0.18), grout2 = shade(c_, -0.12);
        R(px_, 0, 0, 16, 1, grout);
        R(px_, 0, 0, 1, 16, grout);
        R(px_, 0, 8, 16, 1, grout2);
        R(px_, 8, 0, 1, 16, grout2);
        P1(px_, 3, 3, shade(c_, 0.3));
        P1(px_, 11, 11, shade(s, 0.3));
    }

    void tech() {
        R(px_, 0, 0, 16, 16, c_);
        R(px_, 0, 0, 16, 1, shade(c_, 0.18));
        R(px_, 0, 0, 1, 16, shade(c_, 0.12));
        R(px_, 0, 15, 16, 1, shade(c_, -0.35));
        R(px_, 15, 0, 1, 16, shade(c_, -0.3));
        if (pattern_ % 3 != 0) {
            const QString rivet = shade(c_, 0.3);
            P1(px_, 2, 2, rivet);
            P1(px_, 13, 2, rivet);
            P1(px_, 2, 13, rivet);
            P1(px_, 13, 13, rivet);
        } else {
            const QString slot = shade(c_, -0.25);
            for (int y = 3; y <= 11; y += 2) R(px_, 3, y, 10, 1, slot);
        }
    }

    void concrete() {
        R(px_, 0, 0, 16, 16, c_);
        noise(c_, 0.12, 26);
        if (pattern_ % 4 == 0) R(px_, 0, 15, 16, 1, shade(c_, -0.1));
        if (pattern_ % 5 == 0) {
            const QString light = shade(c_, 0.25);
            P1(px_, 6, 4, light);
            P1(px_, 7, 4, light);
        }
    }

    void epoxy() {
        R(px_, 0, 0, 16, 16, c_);
        noise(c_, 0.1, 16);
        const QString glint = shade(c_, 0.25);
        for (int k = 0; k < 2; ++k) {
            const int x = r16();
            const int y = r16();
            P1(px_, x, y, glint);
        }
    }

    void marble() {
        R(px_, 0, 0, 16, 16, c_);
        const QString vein = shade(c_, -0.12);
        int x = r16();
        for (int y = 0; y < 16; ++y) {
            x = ((x + int(std::floor(r() * 3)) - 1) % 16 + 16) % 16;
            P1(px_, x, y, vein);
        }
        const QString edge = shade(c_, -0.06);
        R(px_, 0, 0, 16, 1, edge);
        R(px_, 0, 0, 1, 16, edge);
    }

    void deck() {
        for (int i = 0; i < 4; ++i) {
            const QString p = shade(c_, (r() - 0.5) * 0.14);
            R(px_, 4 * i, 0, 4, 16, p);
            R(px_, 4 * i + 3, 0, 1, 16, shade(p, -0.3));
            P1(px_, 4 * i + 1, (7 * i + 5 * pattern_) % 16, shade(p, -0.2));
        }
    }

    void pavement() {
        R(px_, 0, 0, 16, 16, c_);
        const QString joint = shade(c_, -0.15), seam = shade(c_, -0.1);
        R(px_, 0, 0, 16, 1, joint);
        R(px_, 0, 0, 1, 16, joint);
        R(px_, 0, 8, 16, 1, seam);
        R(px_, 8, 0, 1, 8, seam);
        R(px_, 4, 8, 1, 8, seam);
        noise(c_, 0.1, 10);
    }

    void asphalt() {
        R(px_, 0, 0, 16, 16, c_);
        noise(c_, 0.22, 34);
    }

    void grass() {
        R(px_, 0, 0, 16, 16, c_);
        const QString light = shade(c_, 0.2), dark = shade(c_, -0.15);
        for (int k = 0; k < 22; ++k) {
            const int x = r16();
            const int y = int(std::floor(r() * 15));
            P1(px_, x, y, light);
            P1(px_, x, y + 1, dark);
        }
    }

private:
    Px& px_;
    const QString& c_;
    int pattern_;
    ARng rng_;
};

struct FloorKind {
    QLatin1StringView name;
    QLatin1StringView color;
    void (FloorTilePainter::*paint)();
};

const FloorKind kFloorKinds[] = {
    {QLatin1StringView("wood"), QLatin1StringView("#b98454"), &FloorTilePainter::wood},
    {QLatin1StringView("carpet"), QLatin1StringView("#4c5f7a"), &FloorTilePainter::carpet},
    {QLatin1StringView("tile"), QLatin1StringView("#efe6d2"), &FloorTilePainter::tile},
    {QLatin1StringView("tech"), QLatin1StringView("#3a4256"), &FloorTilePainter::tech},
    {QLatin1StringView("concrete"), QLatin1StringView("#b7b4ae"), &FloorTilePainter::concrete},
    {QLatin1StringView("epoxy"), QLatin1StringView("#8fa392"), &FloorTilePainter::epoxy},
    {QLatin1StringView("marble"), QLatin1StringView("#e7e3dc"), &FloorTilePainter::marble},
    {QLatin1StringView("deck"), QLatin1StringView("#9a7650"), &FloorTilePainter::deck},
    {QLatin1StringView("pavement"), QLatin1StringView("#c9c3b8"), &FloorTilePainter::pavement},
    {QLatin1StringView("asphalt"), QLatin1StringView("#4b4d55"), &FloorTilePainter::asphalt},
    {QLatin1StringView("grass"), QLatin1StringView("#5f9a4c"), &FloorTilePainter::grass},
};

using FloorCache = std::unordered_map<QString, Px>;

}  // namespace

Px floorTile(const QString& kind, int pattern, const QString& colour) {
    Px px(16, 16);
    // The seed text joins kind, pattern and colour (a missing colour joins as the empty text).
    ARng rng = arng(ahash(QString(kind + QString::number(pattern) + colour)));
    for (const FloorKind& k : kFloorKinds) {
        if (kind != k.name) continue;
        const QString c = colour.isNull() ? QString(k.color) : colour;
        FloorTilePainter painter(px, c, pattern, rng);
        (painter.*k.paint)();
        return px;
    }
    R(px, 0, 0, 16, 16, "#999");
    return px;
}

namespace {

FloorCache& floorCache() {
    thread_local FloorCache cache;
    return cache;
}

}  // namespace

void dropFloorTiles() { FloorCache().swap(floorCache()); }

int floorTilesKept() { return int(floorCache().size()); }

const Px& floorPx(const QString& kind, int n, const QString& colour) {
    FloorCache& cache = floorCache();
    const int pattern = n & 7;
    const QString key = kind + QLatin1Char('|') + QString::number(pattern) + QLatin1Char('|') + colour;
    const auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    Px tile = floorTile(kind, pattern, colour);  // throws before anything is stored
    return cache.emplace(key, std::move(tile)).first->second;
}

}  // namespace quilta::office
