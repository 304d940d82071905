/*
 * Plans the tags of one frame in screen pixels, from world positions shifted by left and top and
 * scaled by zoom. Actors near the view are gathered, sorted, then placed one by one, and a placed
 * tag never moves again, so the sort order decides who gets the space. A tag takes the first free
 * of five spots with its name, then of the same five as a bare dot. The plans point at the actors
 * and label layouts instead of copying them, so both must outlive the drawing.
 */
#include "office/overlay/office_tags.h"

#include "office/overlay/ai_label_cache.h"
#include "office/sim/office_char_req.h"
#include "office/sim/office_sim.h"


#include <algorithm>
#include <cmath>

namespace quilta::office {

OTagSizes officeTagSizes(double s, double zoom) {
    OTagSizes z;
    z.compact = zoom < 0.8;
    z.F = std::clamp(13 * s, 10.0, 18.0);
    // A compact tag carries no text, so its dot has its own range instead of following F. At scale
    // 1, zoom 1 gives F 13 and T 18.85, while zoom 0.7 gives T 9.
    z.T = z.compact ? std::clamp(9 * s, 7.0, 12.0) : 1.45 * z.F;
    z.P = 3 * s;
    z.G = 2 * s;
    return z;
}

QString officeTagWord(const QString& text) {
    // The first run of characters that are neither white space nor the ideographic space.
    const auto blank = [](QChar c) { return c.isSpace() || c == QChar(0x3000); };
    qsizetype b = 0;
    while (b < text.size() && blank(text.at(b))) ++b;
    qsizetype e = b;
    while (e < text.size() && !blank(text.at(e))) ++e;
    const QString word = text.mid(b, e - b);
    if (word.size() <= 9) return word;  // nine UTF-16 units are at most nine characters
    // Counts whole code points, so a character stored as a surrogate pair counts once and is never
    // split. "abcdefghij" has ten and becomes "abcdefgh…", while a word of nine stays as it is.
    const QList<uint> cps = word.toUcs4();
    if (cps.size() <= 9) return word;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), 8) + QStringLiteral("…");
}

QString officeInitial(const QString& name) {
    const QString t = name.trimmed();
    if (t.isEmpty()) return QStringLiteral("?");
    const QList<uint> cps = t.toUcs4();
    // Taken as a code point, so a first character outside the 16-bit range comes through whole.
    const char32_t first = cps.value(0);
    return QString::fromUcs4(&first, 1).toUpper();
}

QString officeTagColor(const OActor& a) {
    if (a.kind == u"agent") {
        const QJsonValue c = a.data.value(QLatin1String("color"));
        return c.isString() ? c.toString() : QStringLiteral("#3a4152");
    }
    const QJsonValue d = a.data.value(QLatin1String("department_id"));
    // A department id that is missing or not a number is looked up as 0.
    return oDeptColor(d.isDouble() ? qint64(d.toDouble()) : 0);
}

std::vector<OTagPlan> officeTagPlan(const std::vector<OActorP>& actors, const QJsonObject& nicks, double left, double top,
                                    double zoom, QSizeF view, double s, AiLabelCache& labels) {
    const OTagSizes z = officeTagSizes(s, zoom);
    // Every name of the office must fit in the cache, or each frame lays them all out again.
    labels.fitFor(int(actors.size()));
    std::vector<OTagPlan> out;
    for (const OActorP& a : actors) {
        if (!a->visible) continue;
        OTagPlan t;
        t.actor = a.get();
        t.sx = (a->x - left) * zoom;
        t.sy = (a->y + 2 - top) * zoom;
        // The margins are screen pixels: a foot point up to 60 px past either side still counts,
        // since part of its tag may reach into the view, but one less than 30 px from the top does
        // not.
        if (t.sx < -60 || t.sx > view.width() + 60 || t.sy < 30 || t.sy > view.height()) continue;
        const QString ik = a->intent ? a->intent->kind : QString();
        // Actors with one of these intents are placed before the others and so lose their name or
        // tag last when space is short.
        t.priority = (ik == u"work" || ik == u"talk" || ik == u"fab" || ik == u"patrol") ? 0 : 1;
        out.push_back(std::move(t));
    }
    // Stable, so actors that tie on all three values keep the order of the input list and do not
    // swap places between frames.
    std::stable_sort(out.begin(), out.end(), [](const OTagPlan& a, const OTagPlan& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        if (a.sy != b.sy) return a.sy < b.sy;
        return a.sx < b.sx;
    });
    // Placed tags, listed in the cells of a coarse grid over the view they may touch (a tag off
    // the grid in the nearest edge cells), so a try looks only at the tags near it.
    std::vector<QRectF> placed;
    placed.reserve(out.size());
    constexpr double kCell = 64;
    // The grid starts 256 px left of the view and 64 px above it. A view 800 px wide gets int(1312
    // / 64) = 20 columns, and cellsOf clamps whatever lies beyond into the last one.
    const double gridLeft = -kCell * 4, gridTop = -kCell;
    const int cols = std::max(1, int((view.width() + 8 * kCell) / kCell)), rows = std::max(1, int((view.height() + 4 * kCell) / kCell));
    std::vector<std::vector<int>> cells(size_t(cols) * size_t(rows));
    const auto cellsOf = [&](const QRectF& r, int& c0, int& c1, int& r0, int& r1) {
        // A cell to spare for edges that only touch.
        c0 = std::clamp(int(std::floor((r.left() - gridLeft) / kCell)) - 1, 0, cols - 1);
        c1 = std::clamp(int(std::floor((r.right() - gridLeft) / kCell)) + 1, 0, cols - 1);
        r0 = std::clamp(int(std::floor((r.top() - gridTop) / kCell)) - 1, 0, rows - 1);
        r1 = std::clamp(int(std::floor((r.bottom() - gridTop) / kCell)) + 1, 0, rows - 1);
    };
    std::vector<OTagPlan> kept;
    kept.reserve(out.size());
    for (OTagPlan& t : out) {
        const OActor& a = *t.actor;
        if (!z.compact) {
            QString text = a.name;
            // A nickname changes only the label; the initial below still comes from the actor's
            // own name.
            if (a.kind == u"person") {
                const QJsonValue nick = nicks.value(QString::number(a.id));
                if (nick.isString() && !nick.toString().isEmpty()) text = nick.toString();
            }
            t.label = officeTagWord(text);
            t.initial = officeInitial(a.name);
        }
        double wf = z.T;
        const AiLabel* layout = nullptr;
        if (!t.label.isEmpty()) {
            AiTextStyle style{z.F, a.kind == u"agent" ? 0xFFE8FBFFu : 0xFFFFF3C4u, 700};
            layout = &labels.get(t.label, style, 160);
            wf = z.T + z.P + layout->width() + 6 * s;
        }
        // With its name when there is room, else the dot alone.
        const double widths[2] = {t.label.isEmpty() ? z.T : wf, z.T};
        const int tries = t.label.isEmpty() ? 1 : 2;
        bool found = false;
        for (int wi = 0; wi < tries; ++wi) {
            const double w = widths[wi];
            // Tried in this order: at the feet, one row down, right, left, two rows down. At scale
            // 1 and zoom 1 a row is 18.85 + 2 = 20.85 px. The widths form the outer loop, so a
            // full name two rows down wins over a bare dot at the feet.
            const std::pair<double, double> offs[5] = {
                {0, 0}, {0, z.T + z.G}, {w / 2 + z.G, 0}, {-w / 2 - z.G, 0}, {0, 2 * (z.T + z.G)}};
            for (const auto& [ox, oy] : offs) {
                const QRectF r(t.sx - w / 2 + ox, t.sy + oy, w, z.T);
                // Growing only the new tag by G keeps a gap of G to those placed. A tag moved down
                // by exactly T + G then just touches the one above it, which is why the test below
                // needs its tolerance.
                const QRectF grown = r.adjusted(-z.G, -z.G, z.G, z.G);
                bool clash = false;
                int c0, c1, r0, r1;
                cellsOf(grown, c0, c1, r0, r1);
                for (int row = r0; row <= r1 && !clash; ++row)
                    for (int col = c0; col <= c1 && !clash; ++col)
                        for (int i : cells[size_t(row) * size_t(cols) + size_t(col)]) {
                            const QRectF& o = placed[size_t(i)];
                            // Touching edges are no overlap. Edges are sums of the sizes above, so two
                            // that touch may differ by a rounding step: they must cross by more than that.
                            constexpr double kTouch = 1e-6;
                            if (grown.left() < o.right() - kTouch && o.left() < grown.right() - kTouch &&
                                grown.top() < o.bottom() - kTouch && o.top() < grown.bottom() - kTouch) {
                                clash = true;
                                break;
                            }
                        }
                if (clash) continue;
                t.rect = r;
                // The exact comparison holds because w is a copy of wf on the first pass; on the
                // second it is the narrower T.
                t.labelShown = !t.label.isEmpty() && w == wf;
                found = true;
                break;
            }
            if (found) break;
        }
        // With every spot taken the actor gets no tag this frame, and it blocks nothing for those
        // after it.
        if (!found) continue;
        {
            int c0, c1, r0, r1;
            cellsOf(t.rect, c0, c1, r0, r1);
            for (int row = r0; row <= r1; ++row)
                for (int col = c0; col <= c1; ++col) cells[size_t(row) * size_t(cols) + size_t(col)].push_back(int(placed.size()));
        }
        // Must come after the loop above, which stored placed.size() as the index this rectangle
        // is about to get.
        placed.push_back(t.rect);
        if (t.labelShown) t.layout = layout;
        t.tagColor = officeTagColor(a);
        kept.push_back(std::move(t));
    }
    return kept;
}

}  // namespace quilta::office
