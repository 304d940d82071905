#include "office/view/office_painter.h"
#include "office/view/painter_statics.h"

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


double numberOf(const QJsonValue& v) { return v.isDouble() ? v.toDouble() : 0; }

}  // namespace

quint32 _cc(const QString& text) {
    static QHash<QString, quint32> cache;
    const auto it = cache.constFind(text);
    if (it != cache.constEnd()) return *it;
    quint32 word = 0xFF999999u;
    try {
        word = pxColor(text);
    } catch (...) {
        word = 0xFF999999u;
    }
    if (cache.size() >= 4096) cache.clear();
    cache.insert(text, word);
    return word;
}

std::vector<OStatic> _staticDepth(OWorld& world) {
    struct Entry {
        double depth;
        size_t order;
        OStatic s;
    };
    std::vector<Entry> all;
    size_t i = 0;
    for (OObj& o : world.objs) all.push_back({o.depth, i++, OStatic{o.depth, &o, nullptr}});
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

bool OfficePainter::ready(const OfficePaintInput& in) {
    return in.world && in.sim && in.frames && in.atlas && !in.atlas->empty() && in.bg && !in.bg->isNull();
}

void OfficePainter::_spr(const QString& key, double x, double y, quint32 argb) {
    items.push_back(OfficePaintItem{x, y, key, argb, 0, 0});
}

void OfficePainter::_rect(double x, double y, double w, double h, quint32 argb) {
    if (!(w > 0) || !(h > 0)) return;
    static const QString white = QStringLiteral("white");
    for (double py = 0; py < h; py += 64) {
        const double ph = std::min(64.0, h - py);
        for (double px = 0; px < w; px += 64) {
            const double pw = std::min(64.0, w - px);
            items.push_back(OfficePaintItem{x + px, y + py, white, argb, pw, ph});
        }
    }
}

void OfficePainter::_line(double x0, double y0, int x1, int y1, const QString& colour) {
    const quint32 c = _cc(colour);
    const int steps = int(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0))));
    if (steps <= 0) {
        _p1(roundAway(x0), roundAway(y0), c);
        return;
    }
    for (int i = 0; i <= steps; ++i)
        _p1(roundAway(x0 + (x1 - x0) * i / steps), roundAway(y0 + (y1 - y0) * i / steps), c);
}

void OfficePainter::_text(const QString& text, double x, double y, quint32 argb) {
    const QString up = text.toUpper();
    for (qsizetype k = 0; k < up.size(); ++k) {
        const quint16 mask = pixelGlyph(up.at(k).unicode());
        for (int j = 0; j < 15; ++j)
            if (mask & (1u << j)) _p1(x + 4 * k + j % 3, y + j / 3, argb);
    }
}

void OfficePainter::_clock(int r, int hour, int minute, int second, double cx, double cy) {
    const auto hand = [&](double angle, double length, const QString& colour) {
        _line(cx, cy, int(roundAway(cx + std::sin(angle) * length)), int(roundAway(cy - std::cos(angle) * length)), colour);
    };
    static const QString dark = QStringLiteral("#2b2f3b");
    hand(((hour % 12) + minute / 60.0) / 12 * 2 * M_PI, 0.5 * r, dark);
    hand((minute + second / 60.0) / 60 * 2 * M_PI, 0.8 * r, dark);
    hand(second / 60.0 * 2 * M_PI, 0.85 * r, QStringLiteral("#d64545"));
}

void OfficePainter::_door(const ODoor& d) {
    if (d.kind != QLatin1String("h")) {
        _rect(d.x + 5, d.y - 1, 6, roundAway((1 - d.open * 0.85) * 18), _cc(QStringLiteral("rgba(160,210,232,.55)")));
        _rect(d.x + 5, d.y - 1, 6, 1, _cc(QStringLiteral("#e8f6ff")));
        return;
    }
    const double half = d.w / 2;
    const double shift = roundAway(half * d.open * 0.92);
    const double paneTop = d.y - 10;
    const auto pane = [&](double l, double width) {
        if (width <= 0) return;
        const double a = std::max(l, d.x - 1);
        const double b = std::min(l + width, d.x + d.w + 1);
        if (b <= a) return;
        _rect(a, paneTop, b - a, 24, _cc(QStringLiteral("rgba(160,210,232,.5)")));
        _rect(a, paneTop, b - a, 1, _cc(QStringLiteral("#e8f6ff")));
    };
    pane(d.x - shift, half);
    pane(d.x + half + shift, half);
    _rect(d.x - 3, d.y - 12, d.w + 6, 2, _cc(QStringLiteral("#5a5464")));
    _p1(d.x + d.w / 2, d.y - 14, _cc(d.open > 0.05 ? QStringLiteral("#5af27a") : QStringLiteral("#ff9f43")));
}

void OfficePainter::_actor(const OActor& a) {
    QString id;
    if (a.charId) id = *a.charId;
    else id = (a.kind == QLatin1String("agent") ? QStringLiteral("a") : QStringLiteral("p")) + QString::number(a.id);
    const int frame = charPoseIndex(a.dir, a.pose, a.walkFrame, a.poseFlip);
    _spr(QStringLiteral("ch:") + id + u':' + QString::number(frame), roundAway(a.x - 8), roundAway(a.y - 25));
    if (a.seated && a.chair)
        _spr(QStringLiteral("chair:") + colourOr(a.chair->color, "#3b4a6b") + QStringLiteral(":4"), a.chair->x, a.chair->y);
}

void OfficePainter::_benchPlate(const OObj& rack) {
    if (!in_ || !in_->layer) return;
    for (const OLiveBench& b : in_->layer->benches) {
        if (!b.machine || b.racks.empty() || b.racks.front() != &rack) continue;
        const QJsonObject& m = *b.machine;
        // Long labels would run over the neighbouring racks: at most 32 characters.
        const QString label = m.value(QLatin1String("label")).toVariant().toString().toUpper().left(32);
        _rect(rack.x, rack.y - 8, 4 * label.size() + 4, 7, _cc(QStringLiteral("rgba(12,16,28,.86)")));
        const bool online = m.value(QLatin1String("online")) == QJsonValue(true);
        const double used = numberOf(m.value(QLatin1String("build")).toObject().value(QLatin1String("used"))) +
                            numberOf(m.value(QLatin1String("emu")).toObject().value(QLatin1String("used")));
        const char* colour = !online ? "#8a8f9c" : used > 0 ? "#ffd08a" : "#9fe7b5";
        _text(label, rack.x + 2, rack.y - 7, _cc(QLatin1String(colour)));
    }
}

}  // namespace quilta::office
